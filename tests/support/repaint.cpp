#include "support/repaint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/services/ceq_walk.h"
#include "editing/editor/ceqn_editor.h"
#include "layout/paint/ceqn_draw.h"
#include "support/ink_box.h"

namespace qv::test {

namespace {

// The painted state of a tree and its equation: what a paint compares against and then rewrites.
class painted_snapshot {
public:
    explicit painted_snapshot(ceqn_editor& e) : editor_(e) {
        collect(e.root);
        painted_bounds_ = e.painted_bounds;
        painted_scale_ = e.painted_scale;
        painted_origin_ = e.painted_origin;
    }
    void restore() {
        for (const node_state& s : nodes_) {
            s.node->set_flag(CEQ_PAINTED, s.painted);
            s.node->painted_box = s.box;
            s.node->painted_nudge = s.nudge;
            s.node->painted_ink = s.ink;
        }
        editor_.painted_bounds = painted_bounds_;
        editor_.painted_scale = painted_scale_;
        editor_.painted_origin = painted_origin_;
    }

private:
    struct node_state {
        ceq* node;
        bool painted;
        myrect box;
        mypoint nudge;
        myrect ink;
    };
    void collect(ceq* n) {
        if (n == nullptr) return;
        nodes_.push_back({n, n->has_flag(CEQ_PAINTED), n->painted_box, n->painted_nudge, n->painted_ink});
        ceq_for_each_child(n, ceq_walk::all, [&](ceq* c) { collect(c); });
    }
    ceqn_editor& editor_;
    std::vector<node_state> nodes_;
    myrect painted_bounds_;
    int painted_scale_ = 0;
    mypoint painted_origin_;
};

}  // namespace

bool full_repaint(ceqn_editor& e, qv::platform::bitmap& out) {
    painted_snapshot saved(e);
    e.set_flag_recursive(e.root, CEQ_PAINTED, false);
    ceqn_draw fresh;
    fresh.eqn = &e;
    fresh.state = &e;
    const bool painted = fresh.resize_buffers(nullptr) && fresh.paint() != 0;
    if (painted) out = copy_of(*fresh.work_bitmap);
    saved.restore();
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
