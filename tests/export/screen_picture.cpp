/*
 * Test support that draws an equation as the screen would and compares pictures. screen_frame_of
 * fixes a pixel frame around the equation's bounds with a margin. screen_picture paints the
 * equation into that frame at k_screen_supersample times the resolution, band by band, and
 * averages each s-by-s block down to one pixel. stretchy_boxes and blank find the grown boxes of
 * chosen stretchy nodes and whiten them. read_png_picture, placed_on_white and shrink bring a
 * reference PNG to the same size and scale, and compare_pictures counts the pixels that differ
 * beyond a channel tolerance.
 */
#include "screen_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
// Stretchy boxes are grown by two points, in screen units, on every side before blanking.
constexpr int k_left_out_growth = 2 * k_screen_units_per_point;

// Two colours count as the same when each channel differs by at most k_screen_channel_tolerance.
bool close(rgb_color a, rgb_color b) {
    return std::abs(a.red - b.red) <= k_screen_channel_tolerance &&
           std::abs(a.green - b.green) <= k_screen_channel_tolerance &&
           std::abs(a.blue - b.blue) <= k_screen_channel_tolerance;
}

// Walks the painted tree, turning each node's parent-relative box into absolute layout units by
// adding the parent's corner and the node's nudge.
void collect(const ceqn& eqn, const ceq* node, int x, int y, const std::vector<int>& codes, std::vector<myrect>& out) {
    myrect at = node->box;
    at.offset(x + nudge_to_layout(node->nudge.x, eqn.scale), y + nudge_to_layout(node->nudge.y, eqn.scale));
    // Only stretchy nodes whose subkind is listed in codes are recorded; their children are walked
    // either way.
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
    // Rounds toward negative infinity to a multiple of s: with s = 4, 5 goes to 4 and -5 to -8, so
    // the frame's left and top edges fall on whole pixels.
    auto down = [](int v) { return v >= 0 ? v / s * s : -((-v + s - 1) / s) * s; };
    screen_frame f;
    f.left = down(b.all.left) - margin;
    f.top = down(b.all.top) - margin;
    // Width and height in pixels are rounded up, so the right and bottom margins are never cut
    // short.
    f.width = (b.all.right + margin - f.left + s - 1) / s;
    f.height = (b.all.bottom + margin - f.top + s - 1) / s;
    return f;
}

bitmap screen_picture(ceqn& eqn, const screen_frame& f) {
    constexpr int s = k_screen_supersample;
    constexpr long n = s * s;
    bitmap out(f.width, f.height);
    const int full_width = f.width * s;
    // Three running sums per output pixel, one per channel, for one output row at a time.
    std::vector<long> sums(static_cast<std::size_t>(f.width) * 3);
    // One band, painted over again for each stretch of rows: pixels are read through the rows, since a
    // call per pixel costs more than the painting itself at this size.
    bitmap picture(full_width, k_band_rows);
    // Bands step through the full-resolution height. The inner loop reads rows row to row + s - 1,
    // which stays inside a band only while k_band_rows is a multiple of s.
    for (int band = 0; band < f.height * s; band += k_band_rows) {
        // The band bitmap is reused, so it is cleared to white before each paint.
        picture.fill(qv::platform::rgb_white);
        qv::platform::memory_dc dc;
        dc.select_bitmap(&picture);
        ceqn_draw painter;
        painter.eqn = &eqn;
        myrect origin;
        // Moving the origin up by band makes the band show full-resolution rows band to band +
        // k_band_rows - 1 of the frame.
        origin.set(-f.left, -f.top - band, -f.left + full_width, -f.top - band + k_band_rows);
        myrect clip;
        clip.set(0, 0, full_width, k_band_rows);
        painter.draw_equation_plain(&dc, origin, &clip);
        // Drawing is ended and the bitmap flushed before its rows are read directly.
        dc.select_bitmap(nullptr);
        picture.flush();
        for (int row = 0; row < k_band_rows; row += s) {
            const int y = (band + row) / s;
            // The last band may run past the frame's height; the rows beyond it are skipped.
            if (y >= f.height) break;
            std::fill(sums.begin(), sums.end(), 0);
            for (int dy = 0; dy < s; ++dy) {
                const std::uint32_t* in = picture.row(row + dy);
                for (int x = 0; x < full_width; ++x) {
                    const rgb_color c = rgb_color::from_pixel(in[x]);
                    long* sum = &sums[static_cast<std::size_t>(x / s) * 3];
                    sum[0] += c.red;
                    sum[1] += c.green;
                    sum[2] += c.blue;
                }
            }
            std::uint32_t* to = out.row(y);
            for (int x = 0; x < f.width; ++x) {
                const long* sum = &sums[static_cast<std::size_t>(x) * 3];
                // Each channel is the rounded mean of the s * s samples; adding n / 2 before
                // dividing rounds halves up.
                to[x] = rgb_color{static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                                  static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                                  static_cast<std::uint8_t>((sum[2] + n / 2) / n)}
                            .pixel();
            }
        }
    }
    out.mark_dirty();
    return out;
}

// The boxes are in layout units from the equation's origin; an equation without a root gives none.
std::vector<myrect> stretchy_boxes(const ceqn& eqn, const std::vector<int>& codes) {
    std::vector<myrect> out;
    if (eqn.root != nullptr) collect(eqn, eqn.root, 0, 0, codes, out);
    return out;
}

void blank(bitmap& b, const screen_frame& f, const std::vector<myrect>& rects) {
    constexpr int s = k_screen_supersample;
    b.flush();
    for (const myrect& r : rects) {
        // Layout units become pixel columns and rows from the frame's corner; the + 1 covers a
        // partly touched last pixel, and the ranges are clamped to the bitmap.
        const int x0 = std::max(0, (r.left - f.left) / s), x1 = std::min(b.width(), (r.right - f.left) / s + 1);
        const int y0 = std::max(0, (r.top - f.top) / s), y1 = std::min(b.height(), (r.bottom - f.top) / s + 1);
        // std::max(x0, x1) stops the fill range from running backwards when a box lies outside the
        // bitmap's columns.
        for (int y = y0; y < y1; ++y)
            std::fill(b.row(y) + x0, b.row(y) + std::max(x0, x1), qv::platform::rgb_white.pixel());
    }
    b.mark_dirty();
}

// Returns no picture when cairo cannot load the file; the surface is destroyed on both paths.
std::optional<bitmap> read_png_picture(const std::string& path) {
    std::optional<bitmap> picture;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        bitmap bm(w, h);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y) {
            std::uint32_t* to = bm.row(y);
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = 0;
                // Each pixel is four bytes at y * stride + 4 * x; memcpy reads it as one 32-bit
                // word, and the rgb_color round trip stores it in the bitmap's own pixel form.
                std::memcpy(&p, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, sizeof p);
                to[x] = rgb_color::from_pixel(p).pixel();
            }
        }
        bm.mark_dirty();
        picture = std::move(bm);
    }
    cairo_surface_destroy(s);
    return picture;
}

bitmap placed_on_white(const bitmap& from, int width, int height, int x, int y) {
    bitmap out(width, height);
    out.fill(qv::platform::rgb_white);
    from.flush();
    // The source is clipped to the destination: a negative x or y drops its leading columns or
    // rows, and any part past width or height is cut off.
    const int x0 = std::max(0, x), x1 = std::min(width, x + from.width());
    for (int row = std::max(0, y); row < std::min(height, y + from.height()); ++row)
        if (x0 < x1) std::copy(from.row(row - y) + (x0 - x), from.row(row - y) + (x1 - x), out.row(row) + x0);
    out.mark_dirty();
    return out;
}

// Averages each factor-by-factor block with rounding; rows and columns past the last whole block
// are dropped, so a width of 10 shrunk by 3 gives 3 pixels.
bitmap shrink(const bitmap& b, int factor) {
    bitmap out(b.width() / factor, b.height() / factor);
    b.flush();
    const long n = static_cast<long>(factor) * factor;
    for (int y = 0; y < out.height(); ++y) {
        std::uint32_t* to = out.row(y);
        for (int x = 0; x < out.width(); ++x) {
            long r = 0, g = 0, bl = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint32_t* in = b.row(y * factor + dy) + x * factor;
                for (int dx = 0; dx < factor; ++dx) {
                    const rgb_color c = rgb_color::from_pixel(in[dx]);
                    r += c.red;
                    g += c.green;
                    bl += c.blue;
                }
            }
            to[x] = rgb_color{static_cast<std::uint8_t>((r + n / 2) / n), static_cast<std::uint8_t>((g + n / 2) / n),
                              static_cast<std::uint8_t>((bl + n / 2) / n)}
                        .pixel();
        }
    }
    out.mark_dirty();
    return out;
}

picture_comparison compare_pictures(const bitmap& ours, const bitmap& theirs, bitmap* difference) {
    picture_comparison c;
    // Sizes come from ours; where theirs is smaller, its missing pixels are taken as black and so
    // differ from any pixel of ours that is not near black.
    c.pixels = ours.width() * ours.height();
    if (difference != nullptr) *difference = bitmap(ours.width(), ours.height());
    const rgb_color white = qv::platform::rgb_white;
    ours.flush();
    theirs.flush();
    for (int y = 0; y < ours.height(); ++y) {
        const std::uint32_t* row_a = ours.row(y);
        const std::uint32_t* row_b = y < theirs.height() ? theirs.row(y) : nullptr;
        std::uint32_t* marks = difference != nullptr ? difference->row(y) : nullptr;
        for (int x = 0; x < ours.width(); ++x) {
            const rgb_color a = rgb_color::from_pixel(row_a[x]);
            const rgb_color b =
                row_b != nullptr && x < theirs.width() ? rgb_color::from_pixel(row_b[x]) : qv::platform::rgb_black;
            const bool differs = !close(a, b);
            c.differing += differs;
            c.inked_ours += a != white;
            // The inked counts take every pixel that is not exactly white, with no tolerance.
            c.inked_theirs += b != white;
            // The difference picture marks differing pixels red, matching inked ones grey and the
            // rest white.
            if (marks != nullptr)
                marks[x] = (differs ? rgb_color{255, 0, 0} : (a != white ? rgb_color{160, 160, 160} : white)).pixel();
        }
    }
    if (difference != nullptr) difference->mark_dirty();
    return c;
}

}  // namespace qv::test
