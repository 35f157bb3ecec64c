// The placement rules layouts share: corners and middles, centring with truncated and rounded
// halves, clearing ink by a gap or a baseline distance, the math axis, baselines on one line, and
// boxes taking others in.
#include "layout/geometry/placement.h"

#include <gtest/gtest.h>

namespace {

// Builds a rectangle from its four edges with set, so the case tables below can write expected
// rectangles inline.
myrect rect(int left, int top, int right, int bottom) {
    myrect r;
    r.set(left, top, right, bottom);
    return r;
}

// Compares each edge on its own, so a failure names the edge that differs and not just the whole
// rectangle.
void expect_rect(const myrect& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

// Every case starts from the same 30 by 20 rectangle and anchors one corner, or the middle, at (x,
// y). For example, bottom right at (100, -40) gives left 100 - 30 = 70 and top -40 - 20 = -60.
TEST(placement, corners_and_middles_move_a_rectangle_without_changing_its_size) {
    struct {
        const char* name;
        void (*put)(myrect&, int, int);
        int x, y;
        myrect expected;
    } cases[] = {
        {"top left", put_top_left_at, 100, -40, rect(100, -40, 130, -20)},
        {"bottom left", put_bottom_left_at, 100, -40, rect(100, -60, 130, -40)},
        {"bottom right", put_bottom_right_at, 100, -40, rect(70, -60, 100, -40)},
        {"middle", [](myrect& r, int x, int y) { put_middle_at(r, mypoint(x, y)); }, 100, -40, rect(85, -50, 115, -30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rectangle is made on each pass, so one case's move never carries into the next.
        myrect r = rect(5, 7, 35, 27);  // 30 wide, 20 high
        c.put(r, c.x, c.y);
        expect_rect(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    }
}

// The expected middle is the left edge plus half the width, with the half truncated. For (-31,
// -21, 0, 0) that is -31 + 15 = -16, whereas halving the sum of the edges would give -15.
TEST(placement, the_middle_of_an_odd_rectangle_lies_on_its_truncated_half) {
    struct {
        myrect r;
        int x, y;
    } cases[] = {
        {rect(0, 0, 31, 21), 15, 10},
        {rect(-31, -21, 0, 0), -16, -11},  // the half is taken of the size, not of the sum of the edges
        {rect(10, 10, 10, 10), 10, 10},
    };
    for (const auto& c : cases) {
        const mypoint m = middle_of(c.r);
        EXPECT_EQ(m.x, c.x) << c.r.left;
        EXPECT_EQ(m.y, c.y) << c.r.left;
    }
}

// The expected start is start plus half of span minus size. For 0, 100, 41 the half is 59 / 2 =
// 29.5: the truncated value is 29 and the rounded one is 30. For -10, 7, 2 the half is 2.5, giving
// -8 and -7.
TEST(placement, centring_on_a_span_truncates_or_rounds_the_half_left_over) {
    struct {
        int start, span, size;
        int truncated, rounded;
    } cases[] = {
        {0, 100, 40, 30, 30},   {0, 100, 41, 29, 30},  // 29.5: truncated down, rounded up
        {0, 40, 100, -30, -29},                        // wider than the span it overhangs; -30 + 0.5 truncates to -29
        {0, 40, 101, -30, -30},                        // -30.5: the truncated half goes toward zero, the rounded one up
        {-10, 7, 2, -8, -7},    {50, 0, 0, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.span << " " << c.size);
        EXPECT_EQ(centred_start(c.start, c.span, c.size), c.truncated);
        EXPECT_EQ(centred_start_rounded(c.start, c.span, c.size), c.rounded);
    }
}

TEST(placement, set_above_or_below_ink_the_farther_of_the_gap_and_the_baseline_distance_wins) {
    // Ink from 100 to 500 with its baseline at 400, a gap of 20 to the ink.
    struct {
        const char* name;
        int gap, distance;
        int above_bottom, below_top;
    } cases[] = {
        {"the baseline distance wins", 20, 350, 50, 750},
        {"the gap wins", 20, 50, 80, 520},
        {"both agree above", 20, 320, 80, 720},
        {"a negative gap lets it reach into the ink", -10, 0, 110, 490},
    };
    // The bottom above is the nearer-to-top of two values: ink top minus gap (100 - 20 = 80) and
    // baseline minus distance (400 - 350 = 50). The top below is the larger of 500 + 20 and 400 +
    // 350 = 750.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bottom_above(100, c.gap, 400, c.distance), c.above_bottom);
        EXPECT_EQ(top_below(500, c.gap, 400, c.distance), c.below_top);
    }
}

TEST(placement, the_axis_baseline_centres_a_font_cell_on_the_middle) {
    struct {
        int top, bottom, ascent, descent;
        int baseline;
    } cases[] = {
        {0, 1000, 800, 200, 800},    // a cell as high as the span fills it
        {0, 400, 800, 200, 500},     // the cell's middle (500 below its top) on 200
        {100, 301, 80, 21, 230},     // both halves truncate: 200 - 50 + 80
        {-301, -100, 80, 21, -170},  // above the origin the halves go toward zero: -200 - 50 + 80
    };
    // Each expected baseline is the span's middle, less half the cell height, plus the ascent. For
    // 0 to 400: 200 - 500 + 800 = 500.
    for (const auto& c : cases) {
        EXPECT_EQ(axis_baseline(c.top, c.bottom, c.ascent, c.descent), c.baseline) << c.top << " " << c.bottom;
    }
}

// Each line sits the gap outside its edge: top 20 - 5 = 15, bottom 220 + 5 = 225, left 10 - 5 = 5,
// right 110 + 5 = 115.
TEST(placement, lines_beside_and_over_a_rectangle_keep_the_gap) {
    const myrect r = rect(10, 20, 110, 220);
    EXPECT_EQ(line_above(r, 5), 15);
    EXPECT_EQ(line_below(r, 5), 225);
    EXPECT_EQ(line_left_of(r, 5), 5);
    EXPECT_EQ(line_right_of(r, 5), 115);
}

// Two bare box nodes, built without an equation, are enough for these free functions, which only
// read and move a node's box, extent and baseline.
class node_placement : public ::testing::Test {
protected:
    ceq a{ceq_kind_box, 0, 0};
    ceq b{ceq_kind_box, 0, 0};
};

// Ink top is box top plus extent top (300 + 25 = 325), and the baseline is 300 + 290 = 590.
// Putting the baseline at 100 shifts the box by -490 and keeps its height: top -190, bottom 210.
TEST_F(node_placement, ink_and_baseline_are_read_in_the_parents_frame) {
    a.box.set(40, 300, 140, 700);
    a.extent.set(0, 25, 100, 380);
    a.baseline = 290;
    EXPECT_EQ(ink_top(&a), 325);
    EXPECT_EQ(ink_bottom(&a), 680);
    EXPECT_EQ(baseline_y(&a), 590);
    put_baseline_at(&a, 100);
    expect_rect(a.box, 40, -190, 140, 210);
    EXPECT_EQ(baseline_y(&a), 100);
}

// The returned line is the lower of the two baselines in the parent's frame. Only the node with
// the higher baseline moves down. In "boxes placed apart", a sits at 200 + 100 = 300 and b at 250,
// so b moves down 50.
TEST_F(node_placement, aligning_baselines_moves_the_higher_node_down) {
    struct {
        const char* name;
        int a_top, a_baseline, b_top, b_baseline;
        int line, a_top_after, b_top_after;
    } cases[] = {
        {"b higher", 0, 500, 0, 300, 500, 0, 200},
        {"a higher", 0, 300, 0, 500, 500, 200, 0},
        {"already aligned", 100, 300, 0, 400, 400, 100, 0},
        {"boxes placed apart", 200, 100, 0, 250, 300, 200, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.box.set(0, c.a_top, 10, c.a_top + 600);
        b.box.set(20, c.b_top, 30, c.b_top + 600);
        a.baseline = c.a_baseline;
        b.baseline = c.b_baseline;
        EXPECT_EQ(align_baselines(&a, &b), c.line);
        EXPECT_EQ(a.box.top, c.a_top_after);
        EXPECT_EQ(b.box.top, c.b_top_after);
        EXPECT_EQ(a.box.left, 0);  // nothing moves sideways
        EXPECT_EQ(b.box.left, 20);
        EXPECT_EQ(a.box.height(), 600);
    }
}

// extend_by takes the union of the two rectangles. extend_up_and_across grows left, top and right
// but keeps the bottom, as the "below" and "around" cases show with bottom 50.
TEST(placement, a_box_takes_another_in_on_all_sides_or_only_up_and_across) {
    struct {
        const char* name;
        myrect other;
        myrect all, up_and_across;
    } cases[] = {
        {"inside", rect(10, 10, 20, 20), rect(0, 0, 100, 50), rect(0, 0, 100, 50)},
        {"above and left", rect(-30, -40, 20, 10), rect(-30, -40, 100, 50), rect(-30, -40, 100, 50)},
        {"right", rect(90, 10, 130, 20), rect(0, 0, 130, 50), rect(0, 0, 130, 50)},
        {"below", rect(10, 40, 20, 90), rect(0, 0, 100, 90), rect(0, 0, 100, 50)},
        {"around", rect(-5, -5, 105, 55), rect(-5, -5, 105, 55), rect(-5, -5, 105, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        myrect all = rect(0, 0, 100, 50);
        extend_by(all, c.other);
        expect_rect(all, c.all.left, c.all.top, c.all.right, c.all.bottom);
        myrect partly = rect(0, 0, 100, 50);
        extend_up_and_across(partly, c.other);
        expect_rect(partly, c.up_and_across.left, c.up_and_across.top, c.up_and_across.right, c.up_and_across.bottom);
    }
}

}  // namespace
