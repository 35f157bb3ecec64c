#include "support/repaint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "editing/editor/ceqn_editor.h"
#include "layout/paint/ceqn_draw.h"
#include "support/ink_box.h"

namespace qv::test {

bool full_repaint(ceqn_editor& e, qv::platform::bitmap& out) {
    // A fresh painter has drawn nothing yet, so it draws every node; what a painter drew is its own
    // record, so the incremental painter's state is left as it was.
    ceqn_draw fresh;
    fresh.eqn = &e;
    fresh.state = &e;
    const bool painted = fresh.resize_buffers(nullptr) && fresh.paint() != 0;
    if (painted) out = copy_of(*fresh.work_bitmap);
    return painted;
}

std::string picture_difference(const qv::platform::bitmap& a, const qv::platform::bitmap& b) {
    constexpr int k_fringe_tolerance = 64;
    constexpr int k_max_differing_permille = 2;
    if (a.width() != b.width() || a.height() != b.height()) {
        return "sizes differ: " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    }
    if (!a.is_valid() || !b.is_valid()) return a.is_valid() == b.is_valid() ? "" : "one picture has no pixels";
    a.flush();
    b.flush();
    int differing = 0, beyond = 0;
    std::ostringstream first;
    // Rows as they lie in memory (0x00RRGGBB, the top byte unused): the fuzz target compares a
    // picture at every step.
    for (int y = 0; y < a.height(); ++y) {
        const std::uint32_t* row_a = a.row(y);
        const std::uint32_t* row_b = b.row(y);
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = row_a[x] & 0xffffffu, q = row_b[x] & 0xffffffu;
            if (p == q) continue;
            ++differing;
            const auto channel = [](std::uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xffu); };
            const int off =
                std::max({std::abs(channel(p, 16) - channel(q, 16)), std::abs(channel(p, 8) - channel(q, 8)),
                          std::abs(channel(p, 0) - channel(q, 0))});
            if (off > k_fringe_tolerance && beyond++ < 4)
                first << " (" << x << ", " << y << ") " << std::hex << p << " vs " << q << std::dec;
        }
    }
    if (beyond == 0 && differing * 1000 <= k_max_differing_permille * a.width() * a.height()) return "";
    return std::to_string(differing) + " pixels differ, " + std::to_string(beyond) + " beyond a fringe" + first.str();
}

}  // namespace qv::test
