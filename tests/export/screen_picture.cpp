#include "screen_picture.h"

#include <algorithm>
#include <cstdlib>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceq_walk.h"
#include "export/body/picture_bounds.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/draw/memory_dc.h"

namespace qv::test {

namespace {

using qv::platform::bitmap;
using qv::platform::rgb_color;

constexpr int k_margin_pixels = 8;
constexpr int k_band_rows = 256;  // rows of the full-resolution render painted at once
constexpr int k_left_out_growth = 2 * k_screen_units_per_point;

bool close(rgb_color a, rgb_color b) {
    return std::abs(a.red - b.red) <= k_screen_channel_tolerance &&
           std::abs(a.green - b.green) <= k_screen_channel_tolerance &&
           std::abs(a.blue - b.blue) <= k_screen_channel_tolerance;
}

void collect(const ceqn& eqn, const ceq* node, int x, int y, const std::vector<int>& codes, std::vector<myrect>& out) {
    myrect at = node->box;
    at.offset(x + nudge_to_layout(node->nudge.x, eqn.scale), y + nudge_to_layout(node->nudge.y, eqn.scale));
    if (node->kind == ceq_kind_stretchy && std::find(codes.begin(), codes.end(), node->subkind) != codes.end()) {
        myrect r;
        r.set(at.left - k_left_out_growth, at.top - k_left_out_growth, at.right + k_left_out_growth,
              at.bottom + k_left_out_growth);
        out.push_back(r);
    }
    ceq_for_each_child(node, ceq_walk::painted,
                       [&](const ceq* child) { collect(eqn, child, at.left, at.top, codes, out); });
}

}  // namespace

screen_frame screen_frame_of(const ceqn& eqn) {
    const picture_bounds b = picture_bounds_of(eqn);
    constexpr int s = k_screen_supersample;
    const int margin = k_margin_pixels * s;
    auto down = [](int v) { return v >= 0 ? v / s * s : -((-v + s - 1) / s) * s; };
    screen_frame f;
    f.left = down(b.all.left) - margin;
    f.top = down(b.all.top) - margin;
    f.width = (b.all.right + margin - f.left + s - 1) / s;
    f.height = (b.all.bottom + margin - f.top + s - 1) / s;
    return f;
}

bitmap screen_picture(ceqn& eqn, const screen_frame& f) {
    constexpr int s = k_screen_supersample;
    bitmap out(f.width, f.height);
    const int full_width = f.width * s;
    std::vector<long> sums(static_cast<std::size_t>(f.width) * 3);
    for (int band = 0; band < f.height * s; band += k_band_rows) {
        bitmap picture(full_width, k_band_rows);
        picture.fill(qv::platform::rgb_white);
        qv::platform::memory_dc dc;
        dc.select_bitmap(&picture);
        ceqn_draw painter;
        painter.eqn = &eqn;
        myrect origin;
        origin.set(-f.left, -f.top - band, -f.left + full_width, -f.top - band + k_band_rows);
        myrect clip;
        clip.set(0, 0, full_width, k_band_rows);
        painter.draw_equation_plain(&dc, origin, &clip);
        dc.select_bitmap(nullptr);
        for (int row = 0; row < k_band_rows; row += s) {
            std::fill(sums.begin(), sums.end(), 0);
            for (int dy = 0; dy < s; ++dy)
                for (int x = 0; x < full_width; ++x) {
                    const rgb_color c = picture.pixel(x, row + dy);
                    long* sum = &sums[static_cast<std::size_t>(x / s) * 3];
                    sum[0] += c.red;
                    sum[1] += c.green;
                    sum[2] += c.blue;
                }
            const int y = (band + row) / s;
            if (y >= f.height) break;
            constexpr long n = s * s;
            for (int x = 0; x < f.width; ++x) {
                const long* sum = &sums[static_cast<std::size_t>(x) * 3];
                out.set_pixel(x, y,
                              rgb_color{static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                                        static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                                        static_cast<std::uint8_t>((sum[2] + n / 2) / n)});
            }
        }
    }
    return out;
}

std::vector<myrect> stretchy_boxes(const ceqn& eqn, const std::vector<int>& codes) {
    std::vector<myrect> out;
    if (eqn.root != nullptr) collect(eqn, eqn.root, 0, 0, codes, out);
    return out;
}

void blank(bitmap& b, const screen_frame& f, const std::vector<myrect>& rects) {
    constexpr int s = k_screen_supersample;
    for (const myrect& r : rects) {
        const int x0 = std::max(0, (r.left - f.left) / s), x1 = std::min(b.width(), (r.right - f.left) / s + 1);
        const int y0 = std::max(0, (r.top - f.top) / s), y1 = std::min(b.height(), (r.bottom - f.top) / s + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) b.set_pixel(x, y, qv::platform::rgb_white);
    }
}

bitmap shrink(const bitmap& b, int factor) {
    bitmap out(b.width() / factor, b.height() / factor);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            long r = 0, g = 0, bl = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const rgb_color c = b.pixel(x * factor + dx, y * factor + dy);
                    r += c.red;
                    g += c.green;
                    bl += c.blue;
                }
            const long n = static_cast<long>(factor) * factor;
            out.set_pixel(
                x, y,
                rgb_color{static_cast<std::uint8_t>((r + n / 2) / n), static_cast<std::uint8_t>((g + n / 2) / n),
                          static_cast<std::uint8_t>((bl + n / 2) / n)});
        }
    return out;
}

picture_comparison compare_pictures(const bitmap& ours, const bitmap& theirs, bitmap* difference) {
    picture_comparison c;
    c.pixels = ours.width() * ours.height();
    if (difference != nullptr) *difference = bitmap(ours.width(), ours.height());
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const rgb_color a = ours.pixel(x, y), b = theirs.pixel(x, y);
            const bool differs = !close(a, b);
            c.differing += differs;
            c.inked_ours += a != qv::platform::rgb_white;
            c.inked_theirs += b != qv::platform::rgb_white;
            if (difference != nullptr)
                difference->set_pixel(
                    x, y,
                    differs ? rgb_color{255, 0, 0}
                            : (a != qv::platform::rgb_white ? rgb_color{160, 160, 160} : qv::platform::rgb_white));
        }
    return c;
}

}  // namespace qv::test
