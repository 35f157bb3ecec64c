// What a drawing context records as drawn: every pixel a call changes lies in the area it records,
// and the area stays near what was drawn (a row of glyphs is one rectangle, far apart figures stay
// apart), so that a painter brings only that part of its copy of the picture up to date.
#include "platform/draw/dirty_area.h"
#include "platform/draw/memory_dc.h"
#include "platform/fonts/font_face_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qv::platform {
namespace {

TEST(DirtyArea, NeighboursMergeAndDistantPartsStayApart) {
    dirty_area a;
    // Glyph boxes along a row, a few pixels apart and at slightly different heights.
    for (int i = 0; i < 20; ++i) a.add(pixel_rect{10 + 12 * i, 30 + i % 3, 20 + 12 * i, 50});
    ASSERT_EQ(a.rects().size(), 1u);
    EXPECT_EQ(a.rects()[0], (pixel_rect{10, 30, 248, 50}));
    a.add(pixel_rect{900, 400, 910, 410});
    EXPECT_EQ(a.rects().size(), 2u) << "a mark far away";
    // Two one-pixel lines meeting at a corner are not worth the square they span.
    a.add(pixel_rect{0, 600, 1000, 601});
    a.add(pixel_rect{0, 600, 1, 1600});
    EXPECT_EQ(a.rects().size(), 4u);
    a.add(pixel_rect{5, 5, 5, 9});
    a.add(pixel_rect{7, 9, 3, 2});  // given the wrong way round: normalized
    EXPECT_EQ(a.rects().size(), 5u);
    EXPECT_TRUE(a.to_region().contains(4, 5));
    a.add(a);
    EXPECT_EQ(a.rects().size(), 5u);
    a.clear();
    EXPECT_TRUE(a.is_empty());
}

TEST(DirtyArea, CoversEveryAddedPixelWithinItsRectangleBound) {
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> at(-50, 2000), side(1, 60);
    dirty_area a;
    region added;
    for (int i = 0; i < 400; ++i) {
        const int x = at(gen), y = at(gen);
        const pixel_rect r{x, y, x + side(gen), y + side(gen)};
        a.add(r);
        added.unite(region(r));
        ASSERT_LE(a.rects().size(), dirty_area::max_rects);
    }
    EXPECT_TRUE(region(added).subtract(a.to_region()).is_empty());
}

std::shared_ptr<font_service> product_fonts() {
    static auto fonts = std::make_shared<font_face_cache>(QV_FONT_DIR);
    return fonts;
}

logical_font serif(int height) {
    logical_font f;
    f.face_name = "Times New Roman";
    f.height = height;
    return f;
}

constexpr int page_w = 240;
constexpr int page_h = 200;
constexpr rgb_color background{90, 140, 200};
// Pixels a recorded area may reach beyond what a call changed: the margin of glyph masks and
// smoothed edges whose faintest pixels round back to the background.
constexpr int slack = 3;

struct call {
    const char* name;
    std::function<void(memory_dc& dc, memory_dc& other)> draw;
};

std::vector<call> calls() {
    const pixel_point star[] = {{60, 20}, {90, 110}, {20, 50}, {110, 50}, {30, 110}};
    std::vector<pixel_point> st(std::begin(star), std::end(star));
    return {
        {"plain rectangle fill",
         [](memory_dc& dc, memory_dc&) {
             dc.fill_rect({30, 40, 90, 70}, brush{});
         }},
        {"inverting rectangle fill",
         [](memory_dc& dc, memory_dc&) {
             scoped_rop2 mode(dc, rop2::not_xor_pen);
             dc.fill_rect({30, 40, 90, 70}, brush{brush_style::solid, rgb_black});
         }},
        {"rectangle fills in one go",
         [](memory_dc& dc, memory_dc&) {
             const pixel_rect parts[] = {{10, 10, 60, 30}, {150, 120, 260, 230}, {-20, 60, 5, 80}};
             dc.fill_rects(parts, brush{brush_style::solid, rgb_color{0, 120, 0}});
         }},
        {"region fill",
         [](memory_dc& dc, memory_dc&) {
             region r(pixel_rect{10, 10, 60, 30});
             r.unite(region(pixel_rect{150, 120, 200, 190}));
             dc.fill_region(r, brush{brush_style::solid, rgb_color{250, 0, 0}});
         }},
        {"dotted line",
         [](memory_dc& dc, memory_dc&) {
             scoped_pen p(dc, pen{pen_style::dot, 1, rgb_black});
             dc.move_to({10, 150});
             dc.line_to({200, 20});
         }},
        {"wide caret",
         [](memory_dc& dc, memory_dc&) {
             scoped_pen p(dc, pen{pen_style::solid, 3, rgb_black});
             dc.move_to({100, 30});
             dc.line_to({100, 90});
         }},
        {"ellipse",
         [](memory_dc& dc, memory_dc&) {
             dc.ellipse({40, 60, 180, 150});
         }},
        {"star", [st](memory_dc& dc, memory_dc&) { dc.polygon(st, fill_mode::winding); }},
        {"text",
         [](memory_dc& dc, memory_dc&) {
             dc.select_font(serif(-30));
             dc.text_out(20, 100, u"Wgf");
         }},
        {"glyph too large to keep",
         [](memory_dc& dc, memory_dc&) {
             dc.select_font(serif(-700));
             dc.text_out(-100, 160, u"o");
         }},
        {"stretched glyph",
         [](memory_dc& dc, memory_dc&) {
             dc.select_font(serif(-30));
             dc.draw_glyph_in_rect('(', {50, 20, 70, 180});
         }},
        {"copy from another picture",
         [](memory_dc& dc, memory_dc& other) {
             dc.bit_blt({70, 30}, 50, 40, other, {5, 5});
         }},
        {"combined copy",
         [](memory_dc& dc, memory_dc& other) {
             dc.bit_blt({200, 150}, 90, 90, other, {5, 5}, blit_op::xor_source);
         }},
        {"copy within the picture",
         [](memory_dc& dc, memory_dc&) {
             dc.bit_blt({20, 20}, 60, 60, dc, {0, 0});
         }},
    };
}

TEST(DrawnArea, EveryCallRecordsThePixelsItChanges) {
    for (const pixel_point origin : {pixel_point{0, 0}, pixel_point{-3, 7}}) {
        for (const call& c : calls()) {
            SCOPED_TRACE(std::string(c.name) + " at origin " + std::to_string(origin.x) + "," +
                         std::to_string(origin.y));
            bitmap bm(page_w, page_h), other_bm(page_w, page_h);
            bm.fill(background);
            std::mt19937 gen(3);
            for (int y = 0; y < page_h; ++y)
                for (int x = 0; x < page_w; ++x) {
                    other_bm.set_pixel(x, y, rgb_color::from_pixel(static_cast<std::uint32_t>(gen())));
                    if ((x + y) % 7 == 0) bm.set_pixel(x, y, rgb_color::from_pixel(static_cast<std::uint32_t>(gen())));
                }
            memory_dc dc(product_fonts()), other(product_fonts());
            dc.select_bitmap(&bm);
            other.select_bitmap(&other_bm);
            dc.set_window_origin(origin);
            ASSERT_TRUE(dc.drawn_area().is_empty());
            std::vector<rgb_color> before;
            for (int y = 0; y < page_h; ++y)
                for (int x = 0; x < page_w; ++x) before.push_back(bm.pixel(x, y));

            c.draw(dc, other);
            const region area = dc.drawn_area().to_region();
            pixel_rect changed{page_w, page_h, 0, 0};
            for (int y = 0; y < page_h; ++y)
                for (int x = 0; x < page_w; ++x) {
                    if (bm.pixel(x, y) == before[static_cast<std::size_t>(y) * page_w + x]) continue;
                    ASSERT_TRUE(area.contains(x, y)) << "changed but not recorded: " << x << "," << y;
                    changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                               std::max(changed.bottom, y + 1)};
                }
            ASSERT_FALSE(changed.is_empty()) << "drew nothing";
            const pixel_rect reach{changed.left - slack, changed.top - slack, changed.right + slack,
                                   changed.bottom + slack};
            EXPECT_TRUE(region(area).subtract(region(reach)).is_empty()) << "recorded far more than was drawn";
            EXPECT_TRUE(region(area).subtract(region(bm.bounds())).is_empty()) << "recorded outside the picture";

            dirty_area taken;
            dc.take_drawn_area(taken);
            EXPECT_EQ(taken.to_region(), area);
            EXPECT_TRUE(dc.drawn_area().is_empty());
        }
    }
}

// A painter's erase fills its rectangles in one call: pixels, record, reach and count of calls are
// those of filling them one by one, in plain and mixing modes, over and past the picture's edges,
// and past as many rectangles as a record keeps apart.
TEST(DrawnArea, RectangleFillsInOneGoAreThoseOfOneByOne) {
    struct fill_case {
        const char* name;
        std::vector<pixel_rect> rects;
        rop2 mode;
    };
    std::vector<pixel_rect> many;
    for (int i = 0; i < 20; ++i) many.push_back({12 * i - 30, 5 * i, 12 * i - 22, 5 * i + 30});
    const std::vector<fill_case> cases = {
        {"apart", {{10, 10, 60, 30}, {150, 120, 200, 190}}, rop2::copy_pen},
        {"overlapping, inverted twice", {{10, 10, 60, 30}, {40, 20, 90, 50}}, rop2::not_xor_pen},
        {"past the edges and empty", {{-40, -40, 10, 300}, {30, 30, 30, 90}, {230, 190, 400, 260}}, rop2::copy_pen},
        {"more than a record keeps apart", many, rop2::copy_pen},
        {"more than a record keeps apart, mixed", many, rop2::xor_pen},
        {"none", {}, rop2::copy_pen},
    };
    for (const pixel_point origin : {pixel_point{0, 0}, pixel_point{-3, 7}}) {
        for (const fill_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at origin " + std::to_string(origin.x) + "," +
                         std::to_string(origin.y));
            bitmap one_by_one_bm(page_w, page_h), in_one_go_bm(page_w, page_h);
            std::mt19937 gen(11);
            for (int y = 0; y < page_h; ++y)
                for (int x = 0; x < page_w; ++x) {
                    const rgb_color pixel = rgb_color::from_pixel(static_cast<std::uint32_t>(gen()));
                    one_by_one_bm.set_pixel(x, y, pixel);
                    in_one_go_bm.set_pixel(x, y, pixel);
                }
            memory_dc one_by_one, in_one_go;
            one_by_one.select_bitmap(&one_by_one_bm);
            in_one_go.select_bitmap(&in_one_go_bm);
            const brush b{brush_style::solid, rgb_color{200, 30, 90}};
            for (memory_dc* dc : {&one_by_one, &in_one_go}) {
                dc->set_window_origin(origin);
                dc->set_rop2(c.mode);
            }
            for (const pixel_rect& r : c.rects) one_by_one.fill_rect(r, b);
            in_one_go.fill_rects(c.rects, b);
            for (int y = 0; y < page_h; ++y)
                for (int x = 0; x < page_w; ++x)
                    ASSERT_EQ(in_one_go_bm.pixel(x, y), one_by_one_bm.pixel(x, y)) << x << "," << y;
            EXPECT_EQ(in_one_go.drawn_area().rects(), one_by_one.drawn_area().rects());
            EXPECT_EQ(in_one_go.take_drawn_bounds(), one_by_one.take_drawn_bounds());
            EXPECT_EQ(in_one_go.drawing_calls(), one_by_one.drawing_calls());
        }
    }
}

// A painter takes the record into an area of its own every paint, and keeps none for a picture it
// only copies into: the record taken is the one kept so far, and not keeping it leaves the reach
// and the count of calls as they would be.
TEST(DrawnArea, TakenIntoAnAreaOrNotKept) {
    bitmap bm(page_w, page_h);
    memory_dc dc, other;
    dc.select_bitmap(&bm);
    other.select_bitmap(&bm);
    dirty_area into;
    into.add(pixel_rect{0, 0, 5, 5});  // what it held before is gone
    dc.fill_rect({2, 2, 8, 8}, brush{});
    dc.fill_rect({100, 100, 120, 110}, brush{});
    other.fill_rect({2, 2, 8, 8}, brush{});
    other.fill_rect({100, 100, 120, 110}, brush{});
    dc.take_drawn_area(into);
    EXPECT_EQ(into.rects(), other.drawn_area().rects());
    EXPECT_TRUE(dc.drawn_area().is_empty());
    dc.fill_rect({30, 30, 40, 40}, brush{});
    dc.take_drawn_area(into);
    EXPECT_EQ(into.rects(), (std::vector<pixel_rect>{{30, 30, 40, 40}}));

    const std::uint64_t calls = dc.drawing_calls();
    dc.take_drawn_bounds();
    dc.fill_rect({50, 50, 60, 70}, brush{});
    dc.keep_drawn_area(false);
    EXPECT_TRUE(dc.drawn_area().is_empty()) << "what it kept is let go";
    dc.fill_rect({-10, 80, 20, 90}, brush{});
    dc.bit_blt({150, 10}, 20, 20, dc, {0, 0});
    EXPECT_TRUE(dc.drawn_area().is_empty());
    EXPECT_EQ(dc.drawing_calls(), calls + 3);
    EXPECT_EQ(dc.take_drawn_bounds(), (pixel_rect{-10, 10, 170, 90}));
    dc.keep_drawn_area(true);
    dc.fill_rect({30, 30, 40, 40}, brush{});
    EXPECT_EQ(dc.drawn_area().rects(), (std::vector<pixel_rect>{{30, 30, 40, 40}}));
}

TEST(DrawnArea, SelectingABitmapStartsTheRecordAfresh) {
    bitmap a(20, 20), b(20, 20);
    memory_dc dc;
    dc.select_bitmap(&a);
    dc.fill_rect({2, 2, 8, 8}, brush{});
    EXPECT_FALSE(dc.drawn_area().is_empty());
    dc.select_bitmap(&b);
    EXPECT_TRUE(dc.drawn_area().is_empty());
    // A fill that leaves every pixel as it is records nothing.
    scoped_rop2 mode(dc, rop2::nop);
    dc.fill_rect({2, 2, 8, 8}, brush{});
    EXPECT_TRUE(dc.drawn_area().is_empty());
}

}  // namespace
}  // namespace qv::platform
