/*
 * Tests for the memory drawing context and its bitmap. They cover mix modes against their truth
 * tables and by drawing self-inverting figures twice, how lines are stepped (last pixel left out,
 * dot pattern phase, clipping, width), filled shapes, paths and smooth paths (checked against
 * cairo itself), the window origin, block copies, and bitmap resize, crop and PNG output. Nearly
 * every test draws through a canvas, a bitmap selected into its own context, and then reads the
 * pixels back from the bitmap. Where the context has a faster route for a figure, the same figure
 * is also forced down the general path, and the two pictures, bounds and recorded areas must
 * agree.
 */
#include "platform/draw/memory_dc.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace qv::platform {
namespace {

// Every canvas has this size. Several cases deliberately place figures past these edges to
// exercise clipping, so changing the size changes what those cases test.
constexpr int canvas_w = 64;
constexpr int canvas_h = 48;

// bm is declared before dc, so it is built first and destroyed last. The context therefore never
// outlives the bitmap it has selected.
struct canvas {
    bitmap bm{canvas_w, canvas_h};
    memory_dc dc;
    // The bitmap is filled before it is selected, so the context starts with an empty drawn
    // record. A canvas built with another background must pass that same colour to painted().
    explicit canvas(rgb_color background = rgb_white) {
        bm.fill(background);
        dc.select_bitmap(&bm);
    }
    // Row-major order, so the pixel at (x, y) sits at index y * width + x. Tests use that index to
    // look up a pixel's earlier colour in a saved copy.
    std::vector<rgb_color> pixels() const {
        std::vector<rgb_color> out;
        for (int y = 0; y < bm.height(); ++y)
            for (int x = 0; x < bm.width(); ++x) out.push_back(bm.pixel(x, y));
        return out;
    }
    // Random colours everywhere, so that mixing shows on every bit.
    void scramble(unsigned seed) {
        // The same seed gives the same pixels, so two canvases scrambled with one seed start
        // identical. The fast-versus-general comparisons rely on this.
        std::mt19937 gen(seed);
        for (int y = 0; y < bm.height(); ++y)
            for (int x = 0; x < bm.width(); ++x)
                bm.set_pixel(x, y, rgb_color::from_pixel(static_cast<std::uint32_t>(gen())));
    }
    // The pixels that are not the background, as a set of (x, y).
    std::vector<pixel_point> painted(rgb_color background = rgb_white) const {
        // Collected row by row. A non-white background must be passed in, or every pixel counts as
        // painted.
        std::vector<pixel_point> out;
        for (int y = 0; y < bm.height(); ++y)
            for (int x = 0; x < bm.width(); ++x)
                if (bm.pixel(x, y) != background) out.push_back({x, y});
        return out;
    }
};

// Returns the smallest rectangle holding every point, with right and bottom exclusive. For
// example, points (5, 6) and (8, 7) give {5, 6, 9, 8}. An empty list gives a default-constructed
// rectangle.
pixel_rect box_of(const std::vector<pixel_point>& pts) {
    if (pts.empty()) return {};
    // The box starts as the first point's own one-pixel rectangle, so the min and max below never
    // have to handle an empty box.
    pixel_rect r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
    for (auto p : pts) {
        r.left = std::min(r.left, p.x), r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x + 1), r.bottom = std::max(r.bottom, p.y + 1);
    }
    return r;
}

// A one-pixel solid black pen. Tests that count painted pixels assume it paints exactly one pixel
// per step.
const pen black_pen{pen_style::solid, 1, rgb_black};
const brush black_brush{brush_style::solid, rgb_black};

// Figures drawn under an inverting mode; each must leave the picture as it was when drawn twice.
struct figure {
    // Shown in failure messages, so a failing figure can be told apart.
    const char* name;
    // Read by the test when it selects its pen, so each figure also checks wide strokes under the
    // inverting modes.
    int pen_width;
    // Draws through the base draw_context interface with whatever pen and brush are selected.
    std::function<void(draw_context&)> draw;
};

// A fresh list is built on each call. The point lists are copied into vectors captured by value,
// so each lambda owns its points after this function returns.
std::vector<figure> figures() {
    // Ends on its first point and crosses itself, so segments meet and overlap.
    const pixel_point zigzag[] = {{5, 5}, {30, 20}, {10, 40}, {50, 3}, {5, 5}};
    const pixel_point star[] = {{32, 2}, {44, 40}, {12, 16}, {52, 16}, {20, 40}};
    // Two touching rectangles that form an L-shaped selection.
    region sel(pixel_rect{3, 3, 40, 12});
    sel.unite(region(pixel_rect{3, 12, 20, 30}));
    // The vectors are what the polyline and polygon lambdas capture.
    std::vector<pixel_point> zz(std::begin(zigzag), std::end(zigzag)), st(std::begin(star), std::end(star));
    return {
        {"vertical caret", 1,
         [](draw_context& dc) {
             // A one-pixel vertical line. Its end point is left out.
             dc.move_to({20, 4});
             dc.line_to({20, 30});
         }},
        {"thick caret", 3,
         [](draw_context& dc) {
             // With a three-pixel pen the stroke spreads sideways and gets round ends.
             dc.move_to({20, 4});
             dc.line_to({20, 27});
         }},
        {"two-pixel underline", 2,
         [](draw_context& dc) {
             dc.move_to({4, 30});
             dc.line_to({50, 30});
         }},
        {"diagonal", 1,
         [](draw_context& dc) {
             // A steep-ish diagonal running corner to corner across nearly the whole canvas.
             dc.move_to({60, 2});
             dc.line_to({3, 45});
         }},
        {"self-crossing polyline", 1, [zz](draw_context& dc) { dc.polyline(zz); }},
        {"wide polyline", 4, [zz](draw_context& dc) { dc.polyline(zz); }},
        {"rectangle", 1,
         [](draw_context& dc) {
             dc.rectangle({8, 8, 40, 30});
         }},
        {"ellipse", 2,
         [](draw_context& dc) {
             dc.ellipse({8, 8, 50, 40});
         }},
        {"star polygon", 1, [st](draw_context& dc) { dc.polygon(st, fill_mode::winding); }},
        {"selection region", 1, [sel](draw_context& dc) { dc.fill_region(sel, dc.current_brush()); }},
        {"rounded rectangle", 3,
         [](draw_context& dc) {
             // Corner ellipse of 16 by 12 inside a 3-pixel outline.
             dc.round_rect({4, 4, 60, 44}, 16, 12);
         }},
    };
}

// Each of these modes undoes itself per pixel: xor with the same pen twice, not-xor twice, and
// not-dest twice all give the original value. So a second identical draw must restore the picture
// exactly, as long as the figure touches the same pixels the same way on both passes.
TEST(MixModes, InvertingTwiceRestoresEveryPixel) {
    for (rop2 mode : {rop2::not_xor_pen, rop2::xor_pen, rop2::not_dest}) {
        for (const auto& f : figures()) {
            canvas c;
            // Random colours make every bit of every channel matter, so a mode that leaves any bit
            // unrestored is caught.
            c.scramble(7);
            const auto before = c.pixels();
            c.dc.set_rop2(mode);
            c.dc.select_pen({pen_style::solid, f.pen_width, rgb_color{200, 60, 10}});
            c.dc.select_brush({brush_style::solid, rgb_color{40, 90, 200}});
            f.draw(c.dc);
            // Guards the restore check below: a figure that changed nothing would pass it without
            // testing anything.
            EXPECT_FALSE(c.pixels() == before) << f.name << " drew nothing";
            f.draw(c.dc);
            EXPECT_TRUE(c.pixels() == before) << f.name << " in mode " << int(mode);
        }
    }
}

// Under not-xor the result is ~(pen ^ dest). A black pen (all zero bits) therefore inverts the
// destination, and a white pen (all one bits) leaves it as it was.
TEST(MixModes, BlackInvertsAndWhiteKeepsUnderNotXor) {
    canvas c;
    c.bm.set_pixel(5, 5, rgb_color{10, 200, 30});
    c.dc.set_rop2(rop2::not_xor_pen);
    c.dc.fill_rect({0, 0, 10, 10}, black_brush);
    // 255 − 10 = 245, 255 − 200 = 55, 255 − 30 = 225: each channel inverted.
    EXPECT_EQ(c.bm.pixel(5, 5), (rgb_color{245, 55, 225}));
    // A white pixel inverted becomes black.
    EXPECT_EQ(c.bm.pixel(0, 0), rgb_black);
    // The rectangle's right and bottom edges are exclusive, so (10, 10) lies just outside it.
    EXPECT_EQ(c.bm.pixel(10, 10), rgb_white) << "outside the rectangle";
    const auto inverted = c.pixels();
    // A white brush under not-xor leaves every pixel as it was.
    c.dc.fill_rect({0, 0, 10, 10}, brush{brush_style::solid, rgb_white});
    EXPECT_TRUE(c.pixels() == inverted);
}

// With pen 0x00F0F0 and dest 0x00FF00: xor gives 0x000FF0, and not-xor is its complement in 24
// bits, 0xFFF00F. Not-dest is 0xFF00FF, and (0x00F000) and or (0x00FFF0) follow bitwise. Results
// stay within the low 24 bits, with nothing in the top byte.
TEST(MixModes, TruthTablesOfTheNamedModes) {
    const std::uint32_t pen_bits = 0x00F0F0u, dest = 0x00FF00u;
    EXPECT_EQ(mix_pixel(rop2::copy_pen, pen_bits, dest), pen_bits);
    EXPECT_EQ(mix_pixel(rop2::xor_pen, pen_bits, dest), 0x000FF0u);
    EXPECT_EQ(mix_pixel(rop2::not_xor_pen, pen_bits, dest), 0xFFF00Fu);
    EXPECT_EQ(mix_pixel(rop2::not_dest, pen_bits, dest), 0xFF00FFu);
    EXPECT_EQ(mix_pixel(rop2::mask_pen, pen_bits, dest), 0x00F000u);
    EXPECT_EQ(mix_pixel(rop2::merge_pen, pen_bits, dest), 0x00FFF0u);
    EXPECT_EQ(mix_pixel(rop2::black, pen_bits, dest), 0u);
    EXPECT_EQ(mix_pixel(rop2::white, pen_bits, dest), 0xFFFFFFu);
    EXPECT_EQ(mix_pixel(rop2::nop, pen_bits, dest), dest);
}

// Modes that paint one plain colour are filled by cairo, the others pixel by pixel: both must give
// what the truth table gives, inside the region only.
TEST(MixModes, RegionFillsFollowTheTruthTableInEveryMode) {
    // An L of two rectangles with a hole cut across both, so the region has several bands and an
    // inner edge.
    region r(pixel_rect{3, 3, 40, 20});
    r.unite(region(pixel_rect{20, 15, 60, 44})).subtract(region(pixel_rect{10, 8, 30, 12}));
    const rgb_color colour{0xC3, 0x5A, 0x0F};
    // Walks every enumerator whose value lies from black up to white inclusive. Each mode gets its
    // own scramble seed.
    for (int m = static_cast<int>(rop2::black); m <= static_cast<int>(rop2::white); ++m) {
        const auto mode = static_cast<rop2>(m);
        canvas c;
        c.scramble(static_cast<unsigned>(m));
        const auto before = c.pixels();
        c.dc.set_rop2(mode);
        c.dc.fill_region(r, brush{brush_style::solid, colour});
        for (int y = 0; y < canvas_h; ++y)
            for (int x = 0; x < canvas_w; ++x) {
                const rgb_color was = before[static_cast<std::size_t>(y) * canvas_w + x];
                // Inside the region the expected colour is the truth table applied to the brush
                // colour and the old pixel. Outside it, the old pixel must be untouched.
                const rgb_color want =
                    r.contains(x, y) ? rgb_color::from_pixel(mix_pixel(mode, colour.pixel(), was.pixel())) : was;
                ASSERT_EQ(c.bm.pixel(x, y), want) << "mode " << m << " at " << x << "," << y;
            }
    }
}

// A line paints one pixel per step and leaves out its end point. The painted count must therefore
// equal the larger of |dx| and |dy|. For example, (2, 5) to (12, 5) paints x = 2 to 11, ten
// pixels. A line from (9, 9) to itself paints nothing.
TEST(Lines, LastPixelIsLeftOut) {
    struct line_case {
        pixel_point from, to;
    };
    const line_case cases[] = {
        {{2, 5}, {12, 5}},  {{12, 5}, {2, 5}},  {{7, 1}, {7, 30}}, {{7, 30}, {7, 1}},
        {{1, 1}, {21, 21}}, {{40, 3}, {5, 20}}, {{3, 3}, {4, 3}},  {{9, 9}, {9, 9}},
    };
    for (const auto& lc : cases) {
        canvas c;
        c.dc.select_pen(black_pen);
        c.dc.move_to(lc.from);
        c.dc.line_to(lc.to);
        // Steps along the major axis, which is also the number of pixels a one-pixel pen paints.
        const int steps = std::max(std::abs(lc.to.x - lc.from.x), std::abs(lc.to.y - lc.from.y));
        const auto painted = c.painted();
        EXPECT_EQ(int(painted.size()), steps) << lc.to.x << "," << lc.to.y;
        EXPECT_EQ(c.bm.pixel(lc.to.x, lc.to.y), rgb_white);
        // The start pixel is only checked when the line has length, because a zero-length line
        // paints nothing at all.
        if (steps > 0) {
            EXPECT_EQ(c.bm.pixel(lc.from.x, lc.from.y), rgb_black);
        }
        // The current position moves to the end point even when nothing was painted.
        EXPECT_EQ(c.dc.current_position(), lc.to);
    }
}

TEST(Lines, PolylineJoinsSegmentsAndLeavesOutOnlyTheLastPoint) {
    canvas c;
    c.dc.select_pen(black_pen);
    const pixel_point pts[] = {{2, 2}, {10, 2}, {10, 8}};
    c.dc.polyline(pts);
    // The first segment paints x = 2 to 9 (8 pixels). The second starts at the corner (10, 2) and
    // paints y = 2 to 7 (6 pixels). So the corner is painted once, and only (10, 8) is left out.
    EXPECT_EQ(c.painted().size(), 8u + 6u);
    EXPECT_EQ(c.bm.pixel(10, 2), rgb_black) << "the corner";
    EXPECT_EQ(c.bm.pixel(10, 8), rgb_white);
}

// Each segment goes into its own subpath through move_to, so the general path strokes them
// separately and restarts nothing between them. The polyline must give the same pixels and the
// same bounds.
TEST(Lines, LevelAndUprightPolylinesPaintAsTheirSegmentsStrokedOneByOne) {
    // Polylines of level and upright lines are stepped from their own points; each segment stroked as
    // a figure of its own goes through the general path. Lines carried on in the same direction, lines
    // of no length, turning back, dots and a picture that shows only part of the figure all agree.
    const std::vector<std::vector<pixel_point>> figures = {
        {{2, 2}, {20, 2}, {20, 30}, {2, 30}, {2, 2}},
        {{5, 5}, {12, 5}, {30, 5}, {30, 5}, {30, 20}},
        {{40, 10}, {10, 10}, {25, 10}, {25, 40}},
        {{7, 7}, {7, 7}},
        {{-20, 12}, {90, 12}, {90, -5}},
    };
    for (const pen_style style : {pen_style::solid, pen_style::dot}) {
        for (const auto& pts : figures) {
            canvas fast, general;
            // Both canvases get the same window origin, so the origin shift itself is part of what
            // must agree.
            fast.dc.set_window_origin({-3, 1});
            general.dc.set_window_origin({-3, 1});
            for (canvas* c : {&fast, &general}) c->dc.select_pen({style, 1, rgb_black});
            fast.dc.polyline(pts);
            draw_path apart;
            for (std::size_t i = 1; i < pts.size(); ++i) {
                apart.move_to(pts[i - 1].x, pts[i - 1].y);
                apart.line_to(pts[i].x, pts[i].y);
            }
            general.dc.stroke_path(apart);
            EXPECT_EQ(fast.pixels(), general.pixels()) << pts.size() << " points";
            EXPECT_EQ(fast.dc.take_drawn_bounds(), general.dc.take_drawn_bounds());
        }
    }
}

// The xor and not-dest modes show any edge pixel mixed twice, because a second mix would undo the
// first.
TEST(Lines, RectangleOutlinesMixEachEdgePixelOnceAsTheGeneralPathDoes) {
    // A closed rectangle outline is drawn side by side; the same outline with one more point on its
    // top side goes through the general path. Under a mode that shows a pixel mixed twice, over
    // scrambled pixels, with the window moved and the rectangle cut at the picture's edges, thin or
    // one pixel across, they agree, and so do the bounds they note.
    struct outline_case {
        // Both corners are inclusive, so a width of 1 gives two columns of outline.
        pixel_rect r;  // corners (left, top) and (right, bottom), both on the outline
        pixel_point origin;
    };
    // These include one-pixel-thin rectangles, a shifted origin, rectangles cut by the picture
    // (the canvas is 64 by 48), and one wholly outside it.
    const outline_case cases[] = {
        {{4, 3, 20, 17}, {0, 0}},     {{4, 3, 20, 17}, {-3, 2}},  {{10, 10, 11, 30}, {0, 0}},
        {{10, 10, 40, 11}, {0, 0}},   {{-5, -4, 30, 20}, {0, 0}}, {{50, 30, 90, 70}, {0, 0}},
        {{-30, 5, 100, 40}, {7, -3}}, {{2, 2, 3, 3}, {0, 0}},     {{70, 60, 80, 90}, {0, 0}},
    };
    for (const rop2 mode : {rop2::xor_pen, rop2::not_dest, rop2::copy_pen, rop2::merge_pen}) {
        for (const outline_case& oc : cases) {
            canvas fast, general;
            fast.scramble(11);
            general.scramble(11);
            const pixel_rect r = oc.r;
            const pixel_point corners[] = {
                {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
            // The added midpoint on the top side sends the outline down the general path. For {2,
            // 2, 3, 3} the midpoint equals the first corner, so a repeated point has to be handled
            // too.
            const pixel_point split[] = {{r.left, r.top},    {(r.left + r.right) / 2, r.top},
                                         {r.right, r.top},   {r.right, r.bottom},
                                         {r.left, r.bottom}, {r.left, r.top}};
            for (canvas* c : {&fast, &general}) {
                c->dc.set_window_origin(oc.origin);
                c->dc.select_pen({pen_style::solid, 1, rgb_color{0x35, 0xA7, 0x5C}});
                c->dc.set_rop2(mode);
                // Taking the bounds first clears any earlier ones, so the bounds compared below
                // hold only the outline.
                c->dc.take_drawn_bounds();
            }
            fast.dc.polyline(corners);
            general.dc.polyline(split);
            const std::string label = std::to_string(static_cast<int>(mode)) + " at " + std::to_string(r.left) + "," +
                                      std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
                                      std::to_string(r.bottom);
            EXPECT_EQ(fast.pixels(), general.pixels()) << label;
            EXPECT_EQ(fast.dc.take_drawn_bounds(), general.dc.take_drawn_bounds()) << label;
            EXPECT_EQ(fast.dc.drawn_area().rects(), general.dc.drawn_area().rects()) << label;
        }
    }
}

// The dot pattern is three pixels on, three off, and its phase carries across successive line_to
// calls. The first segment paints x = 0 to 9 and ends mid-gap. The second continues so that x = 10
// and 11 stay blank. Had the pattern restarted, x = 10 would be painted. Pixels 24 and 25 stay
// white because 24 is the end point.
TEST(Lines, DottedPenPaintsRunsOfThreeAcrossSegments) {
    canvas c;
    c.dc.select_pen({pen_style::dot, 1, rgb_color{0, 0, 255}});
    c.dc.move_to({0, 4});
    c.dc.line_to({10, 4});
    c.dc.line_to({24, 4});
    std::string seen;
    for (int x = 0; x < 26; ++x) seen += c.bm.pixel(x, 4) == rgb_white ? '.' : '#';
    EXPECT_EQ(seen, "###...###...###...###.....");
    // A new line starts the pattern again.
    c.dc.move_to({0, 6});
    c.dc.line_to({5, 6});
    seen.clear();
    for (int x = 0; x < 6; ++x) seen += c.bm.pixel(x, 6) == rgb_white ? '.' : '#';
    EXPECT_EQ(seen, "###...");
}

// The big bitmap's origin of −150 maps logical (x, y) to pixel (x + 150, y + 150), so the canvas
// shows the same window of logical space. Lines that start far off the picture must still land on
// the same pixels with the same dot phase. That means clipping must not shift the stepping or
// restart the pattern.
TEST(Lines, LinesCutAtTheEdgesKeepTheirPixelsAndDots) {
    // The same lines on a bitmap that holds them whole and on one that shows only a window of them.
    struct line_case {
        pixel_point from, to;
        pen_style style;
    };
    const line_case cases[] = {
        {{-100, -50}, {200, 120}, pen_style::solid},
        {{150, 7}, {-90, 30}, pen_style::dot},
        {{13, -70}, {40, 200}, pen_style::dot},
        {{-3, 90}, {70, -17}, pen_style::solid},
    };
    for (const auto& lc : cases) {
        bitmap whole(400, 400);
        whole.fill(rgb_white);
        memory_dc big;
        big.select_bitmap(&whole);
        big.set_window_origin({-150, -150});
        canvas part;
        // Cast to the base type so the initializer list has one element type. Both contexts are
        // then driven through draw_context.
        for (draw_context* dc : {static_cast<draw_context*>(&big), static_cast<draw_context*>(&part.dc)}) {
            dc->select_pen({lc.style, 1, rgb_black});
            dc->move_to(lc.from);
            dc->line_to(lc.to);
        }
        for (int y = 0; y < canvas_h; ++y)
            for (int x = 0; x < canvas_w; ++x)
                ASSERT_EQ(part.bm.pixel(x, y), whole.pixel(x + 150, y + 150)) << x << "," << y;
    }
    canvas c;
    c.dc.select_pen(black_pen);
    c.dc.move_to({-4000000, 10});
    // Coordinates far outside the picture still yield exactly one pixel per canvas column on that
    // row.
    c.dc.line_to({4000000, 10});
    EXPECT_EQ(c.painted().size(), std::size_t(canvas_w));
}

// The horizontal line is measured down column 25, the vertical one across row 22, both away from
// the ends. Each must be exactly the pen width and must cover the line's own row or column.
TEST(Lines, WidePenIsThatWideAcrossTheLine) {
    for (int width : {2, 3, 4, 5, 8}) {
        canvas h;
        h.dc.select_pen({pen_style::solid, width, rgb_black});
        h.dc.move_to({10, 20});
        h.dc.line_to({40, 20});
        canvas v;
        v.dc.select_pen({pen_style::solid, width, rgb_black});
        v.dc.move_to({30, 5});
        v.dc.line_to({30, 40});
        int across_h = 0, across_v = 0;
        for (int y = 0; y < canvas_h; ++y) across_h += h.bm.pixel(25, y) == rgb_black;
        for (int x = 0; x < canvas_w; ++x) across_v += v.bm.pixel(x, 22) == rgb_black;
        EXPECT_EQ(across_h, width);
        EXPECT_EQ(across_v, width);
        EXPECT_EQ(h.bm.pixel(25, 20), rgb_black);
        EXPECT_EQ(v.bm.pixel(30, 22), rgb_black);
        // Round ends reach past the end points by about half the width.
        EXPECT_NEAR(box_of(h.painted()).right, 41 + width / 2, 1) << width;
    }
}

TEST(Shapes, FillRectCoversExactlyItsPixels) {
    canvas c;
    // The right and bottom edges are exclusive: 4 columns by 2 rows, 8 pixels.
    c.dc.fill_rect({5, 6, 9, 8}, black_brush);
    EXPECT_EQ(box_of(c.painted()), (pixel_rect{5, 6, 9, 8}));
    EXPECT_EQ(c.painted().size(), 8u);
}

TEST(Shapes, RegionFillUnderCopyPaintsTheRegionOnly) {
    canvas c;
    // The whole canvas minus two overlapping rectangles. Exactly the kept pixels must stay white.
    region r(pixel_rect{0, 0, canvas_w, canvas_h});
    region keep(pixel_rect{10, 10, 20, 20});
    keep.unite(region(pixel_rect{15, 15, 40, 25}));
    r.subtract(keep);
    c.dc.fill_region(r, black_brush);
    for (int y = 0; y < canvas_h; ++y)
        for (int x = 0; x < canvas_w; ++x)
            ASSERT_EQ(c.bm.pixel(x, y) == rgb_white, keep.contains(x, y)) << x << "," << y;
}

TEST(Shapes, FiguresStayInsideTheirBounds) {
    canvas c;
    c.dc.select_pen(black_pen);
    c.dc.select_brush(black_brush);
    // The bounding rectangle is exclusive on the right and bottom, so the ellipse's inked box must
    // equal it exactly.
    c.dc.ellipse({10, 12, 41, 30});
    EXPECT_EQ(box_of(c.painted()), (pixel_rect{10, 12, 41, 30})) << "an ellipse touches all four sides";
    EXPECT_EQ(c.bm.pixel(10, 12), rgb_white) << "but not the corners";

    canvas r;
    r.dc.select_pen(black_pen);
    r.dc.select_brush(brush{brush_style::null, rgb_black});
    r.dc.rectangle({3, 4, 13, 9});
    EXPECT_EQ(box_of(r.painted()), (pixel_rect{3, 4, 13, 9}));
    EXPECT_EQ(r.bm.pixel(8, 6), rgb_white) << "a null brush leaves the inside";
    // The top and bottom rows have 10 pixels each (x = 3 to 12). Each side adds 3 more (y = 5 to
    // 7), so 26 in all.
    EXPECT_EQ(r.painted().size(), std::size_t(2 * 10 + 2 * 3));

    canvas p;
    // A null pen outlines nothing, so only the brush fill is measured, and it must start at the
    // first vertex and stay within the others.
    p.dc.select_pen(pen{pen_style::null, 0, rgb_black});
    p.dc.select_brush(black_brush);
    const pixel_point tri[] = {{4, 4}, {24, 4}, {4, 24}};
    p.dc.polygon(tri, fill_mode::alternate);
    const pixel_rect inked = box_of(p.painted());
    EXPECT_EQ(inked.left, 4);
    EXPECT_EQ(inked.top, 4);
    EXPECT_LE(inked.right, 24);
    EXPECT_LE(inked.bottom, 24);
}

TEST(Shapes, RoundedCornersAndArcs) {
    canvas c;
    c.dc.select_pen(black_pen);
    c.dc.select_brush(black_brush);
    // With corner ellipses 20 by 16, the pixels one in from each corner lie outside the rounding
    // and stay white, while the centre is filled.
    c.dc.round_rect({5, 6, 45, 36}, 20, 16);
    EXPECT_EQ(box_of(c.painted()), (pixel_rect{5, 6, 45, 36}));
    for (pixel_point corner : {pixel_point{6, 7}, pixel_point{43, 7}, pixel_point{6, 34}, pixel_point{43, 34}})
        EXPECT_EQ(c.bm.pixel(corner.x, corner.y), rgb_white) << corner.x << "," << corner.y;
    EXPECT_EQ(c.bm.pixel(25, 20), rgb_black);

    // A quarter arc turning clockwise on the screen from the right to the bottom of its centre.
    canvas a;
    a.dc.select_pen(black_pen);
    draw_path quarter;
    // The arc is centred on (20, 20) with radius 10, from angle 0 to π/2. With y growing downward
    // it runs from (30, 20) to (20, 30).
    quarter.arc(20, 20, 10, 10, 0, std::numbers::pi / 2);
    a.dc.stroke_path(quarter);
    const pixel_rect inked = box_of(a.painted());
    EXPECT_EQ(inked.top, 20);
    // The arc's right edge is 31 because the pixel at x = 30 is painted.
    EXPECT_EQ(inked.right, 31);
    EXPECT_EQ(inked.bottom, 31);
    EXPECT_EQ(a.bm.pixel(20, 30), rgb_white) << "the end point itself is left out";
    EXPECT_LE(inked.left, 21);
    EXPECT_EQ(a.bm.pixel(30, 20), rgb_black);
    EXPECT_EQ(a.bm.pixel(27, 27), rgb_black) << "the middle of the arc";
}

// The five-pointed star's middle pentagon is wound twice. The alternate rule therefore leaves it
// empty and the winding rule fills it, while the spikes are covered once under both.
TEST(Shapes, FillModeDecidesTheInsideOfAStar) {
    const pixel_point star[] = {{32, 2}, {44, 40}, {12, 16}, {52, 16}, {20, 40}};
    for (fill_mode mode : {fill_mode::alternate, fill_mode::winding}) {
        canvas c;
        c.dc.select_pen(pen{pen_style::null, 0, rgb_black});
        c.dc.select_brush(black_brush);
        c.dc.polygon(star, mode);
        EXPECT_EQ(c.bm.pixel(32, 24) == rgb_black, mode == fill_mode::winding);
        EXPECT_EQ(c.bm.pixel(32, 8), rgb_black) << "a point of the star";
    }
}

TEST(Shapes, FilledPathOfABarCoversItsPixelEdges) {
    canvas c;
    draw_path bar;
    bar.move_to(5, 10);
    bar.line_to(25, 10);
    bar.line_to(25, 13);
    bar.line_to(5, 13);
    bar.close();
    c.dc.select_brush(black_brush);
    c.dc.fill_path(bar, fill_mode::winding);
    EXPECT_EQ(box_of(c.painted()), (pixel_rect{5, 10, 25, 13}));
    // All edges lie on whole pixel boundaries, so the fill covers exactly 20 columns by 3 rows, 60
    // pixels, with nothing partial.
    EXPECT_EQ(c.painted().size(), 60u);
}

// Smooth shapes cover pixels by their share: a bar from y 10.25 to 12.5 fills row 11 and gives row 10
// three quarters and row 12 half of its colour; along whole pixel edges it is crisp. They are
// painted whatever the mix mode and record the pixels they may change.
TEST(Shapes, SmoothShapesCoverPixelsByTheirShare) {
    canvas c;
    draw_path bar;
    bar.move_to(5, 10.25);
    bar.line_to(25, 10.25);
    bar.line_to(25, 12.5);
    bar.line_to(5, 12.5);
    bar.close();
    c.dc.select_brush(black_brush);
    c.dc.set_rop2(rop2::not_xor_pen);
    c.dc.fill_path_smooth(bar, fill_mode::winding);
    EXPECT_EQ(c.bm.pixel(15, 9), rgb_white);
    // Row 10 is covered from 10.25 to 11, three quarters. Black at three quarters over white
    // leaves about 255 × 0.25 ≈ 64.
    EXPECT_NEAR(c.bm.pixel(15, 10).red, 64, 8);  // three quarters covered
    EXPECT_EQ(c.bm.pixel(15, 11), rgb_black);
    // Row 12 is covered from 12 to 12.5, half, giving about 128.
    EXPECT_NEAR(c.bm.pixel(15, 12).red, 128, 8);  // half covered
    EXPECT_EQ(c.bm.pixel(15, 13), rgb_white);
    EXPECT_EQ(c.bm.pixel(4, 11), rgb_white);
    EXPECT_EQ(c.bm.pixel(5, 11), rgb_black);
    // The right edge at 25 falls on a pixel boundary, so column 25 gets no share.
    EXPECT_EQ(c.bm.pixel(25, 11), rgb_white);
    // The recorded bounds may be generous but must contain the bar's whole pixel box.
    const pixel_rect drawn = c.dc.take_drawn_bounds();
    EXPECT_LE(drawn.left, 5);
    EXPECT_LE(drawn.top, 10);
    EXPECT_GE(drawn.right, 25);
    EXPECT_GE(drawn.bottom, 13);

    // A stroke half a pixel wide along a row's middle takes half its colour.
    canvas s;
    s.dc.select_pen(black_pen);
    draw_path line;
    line.move_to(5, 20.5);
    line.line_to(25, 20.5);
    // A 0.5-wide stroke centred on y = 20.5 covers 20.25 to 20.75, half of row 20, and nothing of
    // the rows beside it.
    s.dc.stroke_path_smooth(line, 0.5);
    EXPECT_NEAR(s.bm.pixel(15, 20).red, 128, 8);
    EXPECT_EQ(s.bm.pixel(15, 19), rgb_white);
    EXPECT_EQ(s.bm.pixel(15, 21), rgb_white);
}

// A smooth fill of a rectangle along whole pixel edges is painted without cairo: every word of the
// picture, the fourth byte too, must be what cairo itself paints, whichever way round the corners
// go, wherever the window origin puts them and wherever the picture cuts them.
TEST(Shapes, WholePixelRectanglesFillAsCairoFillsThem) {
    struct rectangle_case {
        const char* name;
        std::vector<std::pair<double, double>> corners;  // closed after the last
        pixel_point origin;
    };
    // The first cases are whole-pixel rectangles that the context fills itself. The
    // half-pixel-edge case and the non-rectangle case exercise the other route, and both routes
    // must match cairo.
    const rectangle_case cases[] = {
        {"clockwise bar", {{5, 10}, {25, 10}, {25, 11}, {5, 11}}, {0, 0}},
        {"anticlockwise, upright first", {{40, 3}, {40, 30}, {20, 30}, {20, 3}}, {0, 0}},
        {"first corner repeated", {{2, 2}, {9, 2}, {9, 7}, {2, 7}, {2, 2}}, {0, 0}},
        {"moved by the origin", {{105, 210}, {130, 210}, {130, 214}, {105, 214}}, {100, 200}},
        {"cut by the picture",
         {{-6, 40}, {canvas_w + 9, 40}, {canvas_w + 9, canvas_h + 3}, {-6, canvas_h + 3}},
         {0, 0}},
        {"wholly outside", {{canvas_w + 2, 1}, {canvas_w + 8, 1}, {canvas_w + 8, 5}, {canvas_w + 2, 5}}, {0, 0}},
        {"of no height", {{5, 9}, {25, 9}, {25, 9}, {5, 9}}, {0, 0}},
        {"half-pixel edge (cairo's own)", {{5, 10}, {25, 10}, {25, 11.5}, {5, 11.5}}, {0, 0}},
        {"not a rectangle", {{5, 10}, {25, 12}, {25, 20}, {5, 20}}, {0, 0}},
    };
    // Black and white are the extreme channel values. The middle colour has unequal channels, so a
    // swapped byte would show.
    const rgb_color colours[] = {rgb_black, rgb_color{10, 200, 77}, rgb_white};
    for (const auto& k : cases)
        for (const rgb_color colour : colours) {
            draw_path path;
            for (std::size_t i = 0; i < k.corners.size(); ++i) {
                const auto [x, y] = k.corners[i];
                if (i == 0)
                    path.move_to(x, y);
                else
                    path.line_to(x, y);
            }
            path.close();
            canvas ours, cairos;
            ours.scramble(11);
            cairos.scramble(11);
            ours.dc.set_window_origin(k.origin);
            ours.dc.select_brush(brush{brush_style::solid, colour});
            ours.dc.set_rop2(rop2::xor_pen);  // smooth shapes ignore the mix mode
            ours.dc.fill_path_smooth(path, fill_mode::alternate);

            // The reference is drawn directly with cairo in grey antialiasing onto an identically
            // scrambled bitmap. Its coordinates have the window origin subtracted so they match
            // what the context maps.
            cairo_t* cr = cairo_create(cairos.bm.surface());
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
            cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
            for (std::size_t i = 0; i < k.corners.size(); ++i) {
                const auto [x, y] = k.corners[i];
                (i == 0 ? cairo_move_to : cairo_line_to)(cr, x - k.origin.x, y - k.origin.y);
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_destroy(cr);

            // Both bitmaps are flushed before their rows are read as raw words. The byte
            // comparison then covers all four bytes of each pixel.
            ours.bm.flush();
            cairos.bm.flush();
            for (int y = 0; y < canvas_h; ++y)
                ASSERT_EQ(std::memcmp(ours.bm.row(y), cairos.bm.row(y), canvas_w * sizeof(std::uint32_t)), 0)
                    << k.name << ", row " << y << ", colour " << colour.ref();
            // What changed lies within what was recorded.
            const region recorded = ours.dc.drawn_area().to_region();
            // A third canvas with the same seed shows which pixels the smooth fill changed. Every
            // one of them must lie in the area the context recorded.
            canvas untouched;
            untouched.scramble(11);
            untouched.bm.flush();
            for (int y = 0; y < canvas_h; ++y)
                for (int x = 0; x < canvas_w; ++x) {
                    if (ours.bm.row(y)[x] != untouched.bm.row(y)[x]) {
                        EXPECT_TRUE(recorded.contains(x, y)) << k.name << ": (" << x << ", " << y << ") not recorded";
                    }
                }
        }
}

TEST(WindowOrigin, LogicalPointsMoveByMinusTheOrigin) {
    canvas c;
    // An origin of (−3, −3) maps logical (0, 0) to pixel (3, 3).
    c.dc.set_window_origin({-3, -3});
    c.dc.fill_rect({0, 0, 2, 2}, black_brush);
    EXPECT_EQ(box_of(c.painted()), (pixel_rect{3, 3, 5, 5}));
    c.dc.select_pen(black_pen);
    c.dc.move_to({-3, 10});
    c.dc.line_to({-3, 20});
    // Logical (−3, 13) maps to pixel (0, 16)? No: the line runs along logical x = −3, which maps
    // to pixel column 0, and its logical y = 10 maps to pixel row 13.
    EXPECT_EQ(c.bm.pixel(0, 13), rgb_black);
}

TEST(BlockCopy, CopiesBetweenContextsAndCutsAtTheEdges) {
    canvas src;
    src.scramble(3);
    canvas dst;
    // The 20 by 12 block placed at (10, 5) reads from source (2, 3). So destination (x, y) takes
    // source (x − 8, y − 2).
    dst.dc.bit_blt({10, 5}, 20, 12, src.dc, {2, 3});
    for (int y = 0; y < canvas_h; ++y)
        for (int x = 0; x < canvas_w; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 17;
            ASSERT_EQ(dst.bm.pixel(x, y), inside ? src.bm.pixel(x - 8, y + -2) : rgb_white) << x << "," << y;
        }
    // Partly outside both bitmaps: only the shared part is copied.
    canvas edge;
    // The destination spans x = −4 to 5 and y = 45 to 54, cut to x = 0 to 5 and y = 45 to 47. The
    // source is shifted by the same 4 columns, so pixel (0, 45) takes source (4, 0).
    edge.dc.bit_blt({-4, canvas_h - 3}, 10, 10, src.dc, {0, 0});
    EXPECT_EQ(box_of(edge.painted()), (pixel_rect{0, canvas_h - 3, 6, canvas_h}));
    EXPECT_EQ(edge.bm.pixel(0, canvas_h - 3), src.bm.pixel(4, 0));
}

TEST(BlockCopy, CopiesBetweenBitmapsWhoseRowsLieDifferentDistancesApart) {
    // A narrow source into a wide picture and back: each side walks its own rows.
    constexpr int narrow_w = 13, narrow_h = 9;
    bitmap narrow(narrow_w, narrow_h);
    memory_dc narrow_dc;
    narrow_dc.select_bitmap(&narrow);
    std::mt19937 gen(7);
    for (int y = 0; y < narrow_h; ++y)
        for (int x = 0; x < narrow_w; ++x)
            narrow.set_pixel(x, y, rgb_color::from_pixel(static_cast<std::uint32_t>(gen())));
    canvas wide;
    // A 13-wide source and a 64-wide destination have different row steps. Destination (x, y)
    // takes narrow (x − 20 + 1, y − 4 + 2) = (x − 19, y − 2).
    wide.dc.bit_blt({20, 4}, 11, 7, narrow_dc, {1, 2});
    for (int y = 0; y < canvas_h; ++y)
        for (int x = 0; x < canvas_w; ++x) {
            const bool inside = x >= 20 && x < 31 && y >= 4 && y < 11;
            ASSERT_EQ(wide.bm.pixel(x, y), inside ? narrow.pixel(x - 19, y - 2) : rgb_white) << x << "," << y;
        }
    wide.scramble(5);
    narrow.fill(rgb_white);
    // The reverse direction: narrow (x, y) takes wide (x − 2 + 30, y − 1 + 20) = (x + 28, y + 19).
    narrow_dc.bit_blt({2, 1}, 10, 8, wide.dc, {30, 20});
    for (int y = 0; y < narrow_h; ++y)
        for (int x = 0; x < narrow_w; ++x) {
            const bool inside = x >= 2 && x < 12 && y >= 1 && y < 9;
            ASSERT_EQ(narrow.pixel(x, y), inside ? wide.bm.pixel(x + 28, y + 19) : rgb_white) << x << "," << y;
        }
}

// Source and destination overlap in one bitmap. The copy order must read each pixel before it is
// overwritten, whichever way the block moves.
TEST(BlockCopy, OverlappingCopyWithinOneBitmapMovesThePicture) {
    // A block moved along itself in every direction: each pixel must come from where the block was
    // before the copy, not from a row or column the copy already wrote.
    const pixel_point shifts[] = {{1, 1}, {-1, -1}, {0, 3}, {0, -3}, {5, 0}, {-5, 0}, {2, -2}, {-2, 2}};
    constexpr int from_x = 6, from_y = 5, w = canvas_w - 12, h = canvas_h - 10;
    for (const pixel_point shift : shifts) {
        SCOPED_TRACE(std::to_string(shift.x) + "," + std::to_string(shift.y));
        canvas c;
        c.scramble(11);
        const auto before = c.pixels();
        c.dc.bit_blt({from_x + shift.x, from_y + shift.y}, w, h, c.dc, {from_x, from_y});
        for (int y = 0; y < canvas_h; ++y)
            for (int x = 0; x < canvas_w; ++x) {
                const bool inside = x >= from_x + shift.x && x < from_x + shift.x + w && y >= from_y + shift.y &&
                                    y < from_y + shift.y + h;
                // Pixels outside the moved block keep their own colour. Pixels inside take the
                // colour from where the block was.
                const int sx = inside ? x - shift.x : x, sy = inside ? y - shift.y : y;
                ASSERT_EQ(c.bm.pixel(x, y), before[sy * canvas_w + sx]) << x << "," << y;
            }
    }
}

TEST(BlockCopy, MaskCombinations) {
    canvas dst(rgb_color{0xF0, 0x0F, 0xFF});
    canvas src(rgb_color{0xFF, 0xFF, 0x00});
    // 0xF00FFF and 0xFFFF00 gives 0xF00F00. Or gives 0xFFFFFF. Xor gives 0x0FF0FF.
    dst.dc.bit_blt({0, 0}, 1, 1, src.dc, {0, 0}, blit_op::and_source);
    dst.dc.bit_blt({1, 0}, 1, 1, src.dc, {0, 0}, blit_op::or_source);
    dst.dc.bit_blt({2, 0}, 1, 1, src.dc, {0, 0}, blit_op::xor_source);
    EXPECT_EQ(dst.bm.pixel(0, 0), (rgb_color{0xF0, 0x0F, 0x00}));
    EXPECT_EQ(dst.bm.pixel(1, 0), (rgb_color{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(dst.bm.pixel(2, 0), (rgb_color{0x0F, 0xF0, 0xFF}));
}

TEST(Bitmap, ResizeKeepsTheSharedPartAndWhitensTheRest) {
    bitmap bm(4, 4);
    bm.fill(rgb_color{1, 2, 3});
    // Resizing keeps the top-left part both sizes share and whitens the new columns.
    ASSERT_TRUE(bm.resize(6, 2));
    EXPECT_EQ(bm.width(), 6);
    EXPECT_EQ(bm.pixel(3, 1), (rgb_color{1, 2, 3}));
    EXPECT_EQ(bm.pixel(4, 1), rgb_white);
    // A zero width is refused, and the bitmap keeps its previous size and pixels.
    EXPECT_FALSE(bm.resize(0, 10));
    EXPECT_EQ(bm.width(), 6) << "a failed resize leaves the bitmap";
    EXPECT_FALSE(bitmap(-1, 5).is_valid());
    EXPECT_FALSE(bitmap(max_bitmap_side + 1, 1).is_valid());

    memory_dc dc;
    bitmap none;
    dc.select_bitmap(&none);
    // A bitmap with no pixels takes the fill without effect. Reading a pixel from it gives black,
    // as the next line asserts.
    dc.fill_rect({0, 0, 5, 5}, black_brush);  // nothing to draw into, and no harm done
    EXPECT_EQ(none.pixel(0, 0), rgb_black);
}

// Pixels written past cairo reach cairo before it next draws: a fresh surface is clear to cairo,
// which would otherwise blend onto nothing instead of onto the white written here.
TEST(Bitmap, CairoDrawsOverPixelsWrittenPastIt) {
    bitmap bm(4, 4);
    bm.fill(rgb_white);
    cairo_t* cr = cairo_create(bm.surface());
    cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Half-transparent blue over the white written before cairo drew gives about (127, 127, 255).
    const rgb_color blended = bm.pixel(1, 1);
    EXPECT_NEAR(blended.red, 127, 1);
    EXPECT_NEAR(blended.green, 127, 1);
    EXPECT_EQ(blended.blue, 255);

    // Again after cairo drew, and after the bitmap moved.
    bitmap moved = std::move(bm);
    // Written after cairo drew and after a move. Cairo must see this black, so half-transparent
    // red gives about (128, 0, 0).
    moved.set_pixel(2, 2, rgb_black);
    cr = cairo_create(moved.surface());
    cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_NEAR(moved.pixel(2, 2).red, 128, 1);
    EXPECT_EQ(moved.pixel(2, 2).green, 0);
}

// A picture cut to a part keeps the part's pixels where they were (no copy: the rows keep the whole's
// step), draws through cairo and the device context into the part only, and outlives its own moves;
// an area outside the picture or empty leaves it as it was.
TEST(Bitmap, CropKeepsThePartInPlaceAndDrawsIntoItOnly) {
    // Each pixel holds (x, y, 9), so any pixel read back shows where in the whole it came from.
    bitmap bm(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            bm.set_pixel(x, y, rgb_color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9});
    // Points at whole pixel (3, 2), which will become the part's (0, 0). It is used later to prove
    // the crop copied nothing and to inspect the whole's neighbours.
    const std::uint32_t* at = bm.row(2) + 3;
    const std::ptrdiff_t step = bm.row_step();
    // These are refused: negative left, right past the width, zero width, and bottom past the
    // height. Each must leave the size unchanged.
    for (const pixel_rect refused :
         {pixel_rect{-1, 0, 4, 4}, pixel_rect{0, 0, 9, 4}, pixel_rect{2, 2, 2, 5}, pixel_rect{0, 5, 8, 7}}) {
        EXPECT_FALSE(bm.crop(refused));
        EXPECT_EQ(bm.width(), 8);
        EXPECT_EQ(bm.height(), 6);
    }
    ASSERT_TRUE(bm.crop({3, 2, 7, 5}));
    EXPECT_EQ(bm.width(), 4);
    EXPECT_EQ(bm.height(), 3);
    // The part's first row is the whole's memory at (3, 2), and the row step is unchanged, so no
    // pixels were copied.
    EXPECT_EQ(bm.row(0), at);
    EXPECT_EQ(bm.row_step(), step);
    EXPECT_EQ(bm.pixel(0, 0), (rgb_color{3, 2, 9}));
    EXPECT_EQ(bm.pixel(3, 2), (rgb_color{6, 4, 9}));
    // Reading outside the part gives black rather than the whole's neighbouring pixel.
    EXPECT_EQ(bm.pixel(4, 0), rgb_black) << "outside the part";

    bitmap moved = std::move(bm);
    memory_dc dc;
    dc.select_bitmap(&moved);
    // After clipping to the part, only (0, 0) and (1, 0) are painted.
    dc.fill_rect({-2, -2, 2, 1}, black_brush);
    // The bitmap is deselected before cairo draws into it.
    dc.select_bitmap(nullptr);
    cairo_t* cr = cairo_create(moved.surface());
    // This 10 by 10 square from (3, 2) reaches far past the part. Clipped, it whitens only the
    // part's corner (3, 2).
    cairo_rectangle(cr, 3, 2, 10, 10);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    EXPECT_EQ(moved.pixel(0, 0), rgb_black);
    EXPECT_EQ(moved.pixel(1, 0), rgb_black);
    EXPECT_EQ(moved.pixel(2, 0), (rgb_color{5, 2, 9}));
    EXPECT_EQ(moved.pixel(0, 1), (rgb_color{3, 3, 9}));
    EXPECT_EQ(moved.pixel(3, 2), rgb_white);
    EXPECT_EQ(moved.pixel(2, 2), (rgb_color{5, 4, 9}));
    // The whole's pixels next to the part are untouched by drawing that reached past the part.
    EXPECT_EQ(at[-1], (rgb_color{2, 2, 9}).pixel());
    EXPECT_EQ(at[4], (rgb_color{7, 2, 9}).pixel());
    EXPECT_EQ(at[-step], (rgb_color{3, 1, 9}).pixel());

    // Cropping a part again is relative to the part: its (1, 1) is the whole's (4, 3).
    ASSERT_TRUE(moved.crop({1, 1, 3, 3}));
    EXPECT_EQ(moved.pixel(0, 0), (rgb_color{4, 3, 9}));
    std::string png;
    EXPECT_TRUE(moved.encode_png(png));
}

TEST(Bitmap, PngHoldsThePixels) {
    canvas c;
    c.scramble(5);
    // The process id in the name keeps concurrent test runs from writing the same file.
    const auto file = std::filesystem::temp_directory_path() / ("qv_draw_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(c.bm.write_png(file));
    // The file is read back with cairo's own PNG reader and compared word by word through
    // from_pixel.
    cairo_surface_t* back = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(back), canvas_w);
    const unsigned char* data = cairo_image_surface_get_data(back);
    const int stride = cairo_image_surface_get_stride(back);
    for (int y = 0; y < canvas_h; ++y)
        for (int x = 0; x < canvas_w; ++x) {
            std::uint32_t p;
            std::memcpy(&p, data + y * stride + 4 * x, sizeof p);
            ASSERT_EQ(rgb_color::from_pixel(p), c.bm.pixel(x, y));
        }
    cairo_surface_destroy(back);

    // In memory, the same bytes as the file; an empty bitmap has none.
    std::string bytes = "stale";
    ASSERT_TRUE(c.bm.encode_png(bytes));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(bytes, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::filesystem::remove(file);
    // An empty bitmap cannot be encoded: the call fails and leaves the string empty.
    EXPECT_FALSE(bitmap().encode_png(bytes));
    EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace qv::platform
