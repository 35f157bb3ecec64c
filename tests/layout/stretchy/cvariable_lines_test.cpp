// Horizontal rules: their size for a length and thickness, and their strokes on screen and for
// vector output, in the node's colour or black when the colour is unknown.
#include <gtest/gtest.h>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/stretchy/cvariable_lines.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"

using qv::platform::rgb_black;
using qv::platform::rgb_color;
using qv::platform::rgb_white;

namespace {

struct stretch_row {
    const cvariable_hline* line;
    unsigned scale;  // 3200: a point is 32 layout units
    int length;
    int thickness;
    int width, height, baseline;
};

TEST(HorizontalLines, StretchSizesTheBoxForLengthAndThickness) {
    const stretch_row rows[] = {
        // The double and triple line of thickness 2 at 32 units a point.
        {&cvariable_horizontal_double_line::instance, 3200, 100, 2, 100, 36, 35},
        {&cvariable_horizontal_triple_line::instance, 3200, 100, 2, 100, 70, 35},
        // Single lines: the baseline in the middle, halves rounded.
        {&cvariable_horizontal_line::instance, 3200, 50, 3, 50, 3, 2},
        {&cvariable_horizontal_line::instance, 3200, 50, 4, 50, 4, 2},
        {&cvariable_horizontal_line::instance, 3200, 50, 0, 50, 0, 0},
        // The transparent line takes the room of a single one.
        {&cvariable_horizontal_transparent_line::instance, 3200, 50, 3, 50, 3, 2},
        // A point of 4 units: 4 + 2 * 3 high, the baseline at 4 + 3 + 2.
        {&cvariable_horizontal_double_line::instance, 400, 20, 3, 20, 10, 9},
        {&cvariable_horizontal_triple_line::instance, 400, 20, 3, 20, 17, 9},
        // A gap of a fraction of a unit: 1.5 + 2 = 3.5 is cut to 3, 2 * 1.5 + 3 = 6.
        {&cvariable_horizontal_double_line::instance, 150, 20, 1, 20, 3, 3},
        {&cvariable_horizontal_triple_line::instance, 150, 20, 1, 20, 6, 3},
        // Negative lengths are empty.
        {&cvariable_horizontal_line::instance, 3200, -40, 2, 0, 2, 1},
        {&cvariable_horizontal_double_line::instance, 3200, 0, 2, 0, 36, 35},
    };
    for (const stretch_row& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.line->code() << " scale " << r.scale << " t " << r.thickness);
        ceqn eqn;
        eqn.scale = r.scale;
        ceq* node = r.line->make_node(0);
        node->box.set(5, 5, 9, 9);  // whatever a template left there before
        r.line->stretch(&eqn, node, r.length, r.thickness);
        EXPECT_EQ(node->box.left, 0);
        EXPECT_EQ(node->box.top, 0);
        EXPECT_EQ(node->box.right, r.width);
        EXPECT_EQ(node->box.bottom, r.height);
        EXPECT_EQ(node->extent.right, r.width);
        EXPECT_EQ(node->extent.bottom, r.height);
        EXPECT_EQ(node->baseline, r.baseline);
        EXPECT_EQ(node->code, r.thickness);
        ceq_free_tree(node);
    }
}

TEST(HorizontalLines, StretchLeavesNodesOfOtherCodesAlone) {
    ceqn eqn;
    eqn.scale = 3200;
    ceq* single = cvariable_horizontal_line::new_node();
    ceq* spare = ceq_new(ceq_kind_stretchy, cvariable_code_horizontal_double_line_b, 0);
    ceq* not_stretchy = ceq_new(ceq_kind_char, cvariable_code_horizontal_double_line, 0);
    for (ceq* n : {single, spare, not_stretchy}) {
        n->box.set(1, 2, 3, 4);
        n->baseline = 7;
        cvariable_horizontal_double_line::instance.stretch(&eqn, n, 100, 2);
        EXPECT_EQ(n->box.right, 3);
        EXPECT_EQ(n->box.bottom, 4);
        EXPECT_EQ(n->baseline, 7);
        EXPECT_EQ(n->code, 0);
        ceq_free_tree(n);
    }
    cvariable_horizontal_line::instance.stretch(nullptr, nullptr, 10, 1);  // nothing to do, no crash
    EXPECT_EQ(cvariable_hline::of(nullptr), nullptr);
}

TEST(HorizontalLines, TheSpareDoubleLineCodesAreDoubleLines) {
    ceq* spare = cvariable_new_node(cvariable_code_horizontal_double_line_c);
    EXPECT_EQ(cvariable_hline::of(spare),
              static_cast<const cvariable_hline*>(&cvariable_horizontal_double_line::instance));
    ceq_free_tree(spare);
}

// A canvas at 100 %: a layout unit is a pixel.
struct canvas {
    qv::platform::bitmap bm{60, 60};
    qv::platform::memory_dc dc;
    ceqn eqn;
    ceqn_draw painter;

    explicit canvas(unsigned scale) {
        bm.fill(rgb_white);
        dc.select_bitmap(&bm);
        eqn.scale = scale;
        painter.eqn = &eqn;
    }
    // The rows of column x with ink, as a string of '#' and '.' from y0 to y1.
    std::string column(int x, int y0, int y1) const {
        std::string s;
        for (int y = y0; y < y1; ++y) s += bm.pixel(x, y) != rgb_white ? '#' : '.';
        return s;
    }
};

// Places a stretched line's box at (10, 10) as a template would.
ceq* placed_line(ceqn& eqn, const cvariable_hline& line, int length, int thickness, int extra_height = 0) {
    ceq* node = line.make_node(0);
    line.stretch(&eqn, node, length, thickness);
    node->box.offset(10, 10);
    node->box.bottom += extra_height;
    return node;
}

TEST(HorizontalLines, ScreenStrokesFillBelowTheirTops) {
    struct row {
        const cvariable_hline* line;
        int thickness;
        int extra_height;
        const char* column;  // rows 8 to 30 at x = 20
    };
    // At 300 % a point is 3 units.
    const row rows[] = {
        {&cvariable_horizontal_line::instance, 2, 0, "..##..................."},
        {&cvariable_horizontal_line::instance, 0, 0, "..#...................."},
        {&cvariable_horizontal_double_line::instance, 2, 0, "..##...##.............."},
        {&cvariable_horizontal_triple_line::instance, 2, 0, "..##...##...##........."},
        // A taller box widens the gap above the last stroke.
        {&cvariable_horizontal_double_line::instance, 2, 4, "..##.......##.........."},
        {&cvariable_horizontal_triple_line::instance, 1, 5, "..#...#........#......."},
        {&cvariable_horizontal_transparent_line::instance, 2, 0, "......................."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.line->code() << " t " << r.thickness);
        canvas c(300);
        ceq* node = placed_line(c.eqn, *r.line, 30, r.thickness, r.extra_height);
        r.line->draw(&c.dc, &c.painter, node);
        EXPECT_EQ(c.column(20, 8, 31), r.column);
        // The strokes run from the box's left edge to its right edge.
        if (r.line->strokes() > 0) {
            EXPECT_EQ(c.bm.pixel(9, 10), rgb_white);
            EXPECT_NE(c.bm.pixel(10, 10), rgb_white);
            EXPECT_NE(c.bm.pixel(39, 10), rgb_white);
            EXPECT_EQ(c.bm.pixel(40, 10), rgb_white);
        }
        ceq_free_tree(node);
    }
}

// On the screen a stroke is painted at the exact thickness its template gave it, centred on its
// whole units and smooth as the glyphs beside it, never thinner than a pixel: a bar of 0.35 pt is
// 1.4 pixels at 400 %, a full row and a fifth of the rows beside it, and 0.35 pixels at 100 %, one
// full row.
TEST(HorizontalLines, StrokesArePaintedAtTheirExactThicknessSmoothly) {
    canvas c(400);
    ceq* node = placed_line(c.eqn, cvariable_horizontal_line::instance, 30, 1);
    cvariable_element::set_stroke_thickness(node, 1, 1.4f);
    cvariable_horizontal_line::instance.draw(&c.dc, &c.painter, node);
    const auto grey = [](rgb_color p) { return p != rgb_white && p != rgb_black && p.red > 128; };
    EXPECT_TRUE(grey(c.bm.pixel(20, 9)));
    EXPECT_EQ(c.bm.pixel(20, 10), rgb_black);
    EXPECT_TRUE(grey(c.bm.pixel(20, 11)));
    EXPECT_EQ(c.bm.pixel(20, 8), rgb_white);
    EXPECT_EQ(c.bm.pixel(20, 12), rgb_white);

    canvas thin(100);
    cvariable_element::set_stroke_thickness(node, 1, 0.35f);
    cvariable_horizontal_line::instance.draw(&thin.dc, &thin.painter, node);
    EXPECT_EQ(thin.column(20, 8, 13), "..#..");
    EXPECT_EQ(thin.bm.pixel(20, 10), rgb_black);
    ceq_free_tree(node);
}

TEST(HorizontalLines, VectorStrokesAreCentredOnTheirTops) {
    canvas c(300);
    ceq* node = placed_line(c.eqn, cvariable_horizontal_line::instance, 30, 4);
    set_vector_output(true);
    cvariable_horizontal_line::instance.draw(&c.dc, &c.painter, node);
    set_vector_output(false);
    // A pen four wide about y = 10: rows 8 to 11.
    EXPECT_EQ(c.column(20, 6, 14), "..####..");
    ceq_free_tree(node);
}

// The colour a single line of colour id `color_id` paints in, over a table holding only red (id 130)
// or nothing.
rgb_color painted_color(bool red_in_table, int color_id) {
    canvas c(300);
    c.eqn.colors.remove_all();
    if (red_in_table) {
        color_unit_t red = color_standard(2);
        red.id = 130;
        c.eqn.colors.add_with_id(red);
    }
    ceq* node = placed_line(c.eqn, cvariable_horizontal_line::instance, 30, 2);
    node->color = color_id;
    cvariable_horizontal_line::instance.draw(&c.dc, &c.painter, node);
    ceq_free_tree(node);
    return c.bm.pixel(20, 10);
}

// A colour id the table lacks was painted in whatever entry the search compared last, and with an
// empty table in an unset colour; it is painted black.
TEST(HorizontalLines, AnUnknownColourPaintsBlack) {
    EXPECT_EQ(painted_color(true, 130), (rgb_color{255, 0, 0}));
    EXPECT_EQ(painted_color(true, 131), rgb_black);
    EXPECT_EQ(painted_color(false, 0), rgb_black);
}

}  // namespace
