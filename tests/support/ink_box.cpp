/*
 * Measures and copies bitmaps for painting tests. ink_box scans every pixel for the bounds of the
 * non-white ones. copy_of duplicates a bitmap row by row with memcpy. previous_picture_caught_up
 * copies the painter's previous bitmap, then overwrites each rectangle from
 * previous_picture_behind with the work bitmap's pixels.
 */
#include "support/ink_box.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "layout/paint/ceqn_draw.h"

namespace qv::test {

qv::platform::pixel_rect ink_box(const qv::platform::bitmap& bm) {
    // Starts inverted (left and top at the far edges, right and bottom at zero), so the first
    // inked pixel sets all four sides. Right and bottom are exclusive, hence the +1.
    qv::platform::pixel_rect r{bm.width(), bm.height(), 0, 0};
    for (int y = 0; y < bm.height(); ++y)
        for (int x = 0; x < bm.width(); ++x)
            if (bm.pixel(x, y) != qv::platform::rgb_white) {
                r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
            }
    // With no inked pixel the inverted box is empty and a default rectangle is returned.
    return r.is_empty() ? qv::platform::pixel_rect{} : r;
}

qv::platform::bitmap copy_of(const qv::platform::bitmap& bm) {
    qv::platform::bitmap out(bm.width(), bm.height());
    if (!bm.is_valid() || !out.is_valid()) return out;
    // Row by row: the fuzz targets copy a picture at every step.
    bm.flush();
    out.flush();
    // A row is copied as width times four bytes, one uint32_t per pixel.
    const std::size_t bytes = static_cast<std::size_t>(bm.width()) * sizeof(std::uint32_t);
    for (int y = 0; y < bm.height(); ++y) std::memcpy(out.row(y), bm.row(y), bytes);
    out.mark_dirty();
    return out;
}

qv::platform::bitmap previous_picture_caught_up(const ceqn_draw& painter) {
    qv::platform::bitmap caught_up = copy_of(*painter.previous_bitmap);
    const qv::platform::bitmap& work = *painter.work_bitmap;
    if (!caught_up.is_valid() || !work.is_valid()) return caught_up;
    work.flush();
    caught_up.flush();
    for (const qv::platform::pixel_rect& behind : painter.previous_picture_behind()) {
        // Clipping to both bitmaps keeps every row and column copied inside each of them.
        const qv::platform::pixel_rect r = behind.intersect(work.bounds()).intersect(caught_up.bounds());
        for (int y = r.top; y < r.bottom; ++y)
            std::copy(work.row(y) + r.left, work.row(y) + r.right, caught_up.row(y) + r.left);
    }
    caught_up.mark_dirty();
    return caught_up;
}

}  // namespace qv::test
