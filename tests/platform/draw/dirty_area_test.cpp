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

            const dirty_area taken = dc.take_drawn_area();
            EXPECT_EQ(taken.to_region(), area);
            EXPECT_TRUE(dc.drawn_area().is_empty());
        }
    }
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
