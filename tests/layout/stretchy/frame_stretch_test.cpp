// Sizing of the box frames: every frame type around two contents (one taller than its gaps, one
// wider than the round and triangular frames and shallower than the least depth), the thickness
// clamps, the regular polygon widths, and frame types outside the tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/stretchy/cvariable_box.h"
#include "layout/stretchy/frames/frame_shapes.h"
#include "support/tree_builders.h"

namespace {

// 8 layout units per point at the factory 12 pt size: Em 96, "Height" 81.6, "Depth" 14.4, side and
// minimum gaps 9.6, thickness 3.6, corner width and height 28.8, corner side gap 19.2, circle
// thickness 4.4 and circle gap 9.6. None of the sums below lands on a half.
constexpr std::uint32_t k_scale = 800;

struct content_shape {
    int width, ascent, descent;
};
// Ascent 40 + gap 9.6 is below the least height, descent 10 + gap 9.6 above the least depth.
constexpr content_shape k_tall{50, 40, 10};
// Wider than the circle, the triangles and the hexagon; no depth, so the least depth governs.
constexpr content_shape k_wide{150, 40, 0};

class FrameStretchTest : public ::testing::Test {
protected:
    void SetUp() override {
        eqn = std::make_unique<ceqn>();
        eqn->scale = k_scale;
    }
    void TearDown() override { ceq_free_tree(templ); }

    // A box template holding a content box of the shape and a frame of the type, the frame stretched
    // through the class the element tables hold for its code.
    void stretch(const content_shape& c, std::int32_t type) {
        ceq_free_tree(templ);
        templ = ceq_new(ceq_kind_template, ctempl_code_box, 0);
        content = ceq_new_box(0, 0);
        content->box.set(0, 0, c.width, c.ascent + c.descent);
        content->extent = content->box;
        content->baseline = c.ascent;
        frame = cvariable_box::new_node(type);
        qv::test::append_child(templ, content);
        qv::test::append_child(templ, frame);
        cvariable_element::for_code(cvariable_code_box)->stretch(eqn.get(), frame, content);
    }

    std::unique_ptr<ceqn> eqn;
    ceq* templ = nullptr;
    ceq* content = nullptr;
    ceq* frame = nullptr;
};

struct sizing_row {
    std::int32_t type;
    int width, height, baseline;
    int frame_left, content_left;  // where the rule put them (one of the two stays at 0)
    int thickness;                 // ceq::code
};

void expect_sizing(const sizing_row& r, const ceq* frame, const ceq* content) {
    SCOPED_TRACE("type " + std::to_string(r.type));
    EXPECT_EQ(frame->box.left, r.frame_left);
    EXPECT_EQ(frame->box.top, 0);
    EXPECT_EQ(frame->box.width(), r.width);
    EXPECT_EQ(frame->box.height(), r.height);
    EXPECT_EQ(frame->baseline, r.baseline);
    // The ink fills the frame's own box, wherever that box was moved.
    EXPECT_EQ(frame->extent.left, 0);
    EXPECT_EQ(frame->extent.top, 0);
    EXPECT_EQ(frame->extent.right, r.width);
    EXPECT_EQ(frame->extent.bottom, r.height);
    EXPECT_EQ(content->box.left, r.content_left);
    EXPECT_EQ(content->box.top, 0);
    EXPECT_EQ(frame->code, r.thickness);
}

TEST_F(FrameStretchTest, EveryFrameTypeAroundATallContent) {
    // Worked by hand. Usual baseline rnd(max(40 + 9.6, 81.6) + 3.6) = 85, height
    // rnd(max(10 + 9.6, 14.4) + 85 + 3.6) = 108; rectangle width rnd(50 + 19.2 + 7.2) = 76, content
    // at rnd(9.6 + 3.6) = 13. Circle and ellipse: baseline rnd(81.6 + 4.4) = 86, height
    // rnd(19.6 + 86 + 4.4) = 110; the circle is 110 wide, content at rnd(60 / 2); the ellipse
    // rnd(50 + 38.4 + 8.8) = 97, content at rnd(19.2 + 4.4) = 24. Cornered: baseline trunc(85.2),
    // height rnd(max(23.2, 14.4) + 85) = 108; cornered and slanted rnd(50 + 38.4 + 7.2) = 96, content
    // at rnd(22.8) = 23. Equilateral rnd(216 / 1.73205) = 125, content at 75 / 2; half
    // rnd(108 * 0.866025) = 94, content at 44 / 2. Pentagon and star: r = trunc(54 + 5.157) = 59,
    // vertex x 56, 35, -34, -55, 0: trunc(111 + 3.6) = 114, content at 64 / 2. Hexagon: r 54, x -46,
    // -46, 0, 47, 47, 0: trunc(93 + 3.6) = 96, content at 23. Octagon max(76, 108), content at 29.
    const sizing_row rect{0, 76, 108, 85, 0, 13, 4};
    const sizing_row cornered{0, 96, 108, 85, 0, 23, 4};
    const sizing_row slanted{0, 96, 108, 85, 0, 23, 4};
    sizing_row rows[frame_type_count];
    for (int t = 0; t <= 6; ++t) rows[t] = rect;
    rows[7] = {0, 110, 110, 86, 0, 30, 4};
    rows[8] = {0, 97, 110, 86, 0, 24, 4};
    for (int t : {9, 10, 11, 12, 13, 14, 15, 18, 19, 22, 23}) rows[t] = cornered;
    for (int t : {24, 25, 26, 27, 28, 31, 32, 33, 34}) rows[t] = slanted;
    rows[16] = rows[20] = {0, 125, 108, 85, 0, 37, 4};
    rows[17] = rows[21] = {0, 94, 108, 85, 0, 22, 4};
    rows[29] = rows[36] = {0, 114, 108, 85, 0, 32, 4};
    rows[30] = {0, 96, 108, 85, 0, 23, 4};
    rows[35] = {0, 108, 108, 85, 0, 29, 4};
    for (std::int32_t t = 0; t < frame_type_count; ++t) {
        rows[t].type = t;
        stretch(k_tall, t);
        expect_sizing(rows[t], frame, content);
    }
}

TEST_F(FrameStretchTest, WideShallowContentCentresTheFrameOrMovesTheContent) {
    // Usual baseline 85, height rnd(max(9.6, 14.4) + 85 + 3.6) = 103. The circle is
    // rnd(14.4 + 86 + 4.4) = 105 square and, narrower than the content, moves right by rnd(45 / 2);
    // a cornered frame adds the thickness inside the depth's maximum: rnd(max(13.2, 14.4) + 85) = 99,
    // T shorter than the slanted frame's 103. The equilateral triangle rnd(206 / 1.73205) = 119 moves
    // right by 31 / 2; the hexagon (r 51: x -43, 44) trunc(87 + 3.6) = 90 by 60 / 2; the octagon
    // rnd(150 + 26.4) = 176 wide moves the content by 26 / 2.
    const sizing_row rows[] = {
        {0, 176, 103, 85, 0, 13, 4},  {7, 105, 105, 86, 23, 0, 4},  {10, 196, 99, 85, 0, 23, 4},
        {24, 196, 103, 85, 0, 23, 4}, {16, 119, 103, 85, 15, 0, 4}, {30, 90, 103, 85, 30, 0, 4},
        {35, 176, 103, 85, 0, 13, 4},
    };
    for (const sizing_row& r : rows) {
        stretch(k_wide, r.type);
        expect_sizing(r, frame, content);
    }
}

// A frame type no table holds (only QVF text can carry one) is sized by the rectangle rule, and its
// text keeps the value, written as the signed number it was read as.
TEST_F(FrameStretchTest, TypesOutsideTheTablesAreSizedAsRectangles) {
    for (std::int32_t t : {-1, frame_type_count, 1000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(frame_kind_of(t), nullptr) << t;
        stretch(k_tall, t);
        expect_sizing({t, 76, 108, 85, 0, 13, 4}, frame, content);
        mystring text;
        cvariable_box::instance.write(eqn.get(), &text, frame);
        EXPECT_EQ(std::string(text.c_str()), "(38," + std::to_string(t) + ")");
    }
    for (std::int32_t t = 0; t < frame_type_count; ++t) EXPECT_NE(frame_kind_of(t), nullptr) << t;
}

TEST_F(FrameStretchTest, ThicknessesAreClampedBeforeUse) {
    const struct {
        float in, out;
    } clamps[] = {{-2.0f, 0.0f}, {0.0f, 0.0f}, {0.2f, 1.0f}, {1.0f, 1.0f}, {1.25f, 1.25f}, {7.5f, 7.5f}};
    for (const auto& c : clamps) EXPECT_EQ(frame_clamp_thickness(c.in), c.out) << c.in;

    // 0.05 pt is 0.4 units: one unit, so the rectangle is rnd(50 + 19.2 + 2) = 71 wide.
    eqn->spacings[spacing_frame_thickness] = cunit(cunit::unit_point, 0.05f);
    eqn->spacings[spacing_circle_line_thickness] = cunit(cunit::unit_point, 0.0f);
    stretch(k_tall, 0);
    EXPECT_EQ(frame->code, 1);
    EXPECT_EQ(frame->box.width(), 71);
    // A circle line of 0 leaves nothing to stroke; its sizing drops the thickness: rnd(81.6) = 82,
    // rnd(19.6 + 82) = 102.
    stretch(k_tall, 7);
    EXPECT_EQ(frame->code, 0);
    EXPECT_EQ(frame->baseline, 82);
    EXPECT_EQ(frame->box.height(), 102);
}

TEST_F(FrameStretchTest, LengthsAreTakenAtTheTemplatesPointSize) {
    stretch(k_tall, 0);
    const frame_lengths f = frame_lengths_of(*eqn, templ);
    EXPECT_FLOAT_EQ(f.em, 96.0f);
    EXPECT_FLOAT_EQ(f.point, 8.0f);
    EXPECT_FLOAT_EQ(f.height, 81.6f);
    EXPECT_FLOAT_EQ(f.corner_width, 28.8f);
    EXPECT_FLOAT_EQ(f.corner_side_gap, 19.2f);
    // A subscript-level template takes its own, smaller size.
    templ->size_level = 1;
    EXPECT_LT(frame_lengths_of(*eqn, templ).em, 96.0f);
}

TEST_F(FrameStretchTest, NothingWithoutEquationFrameParentOrContent) {
    stretch(k_tall, 0);
    frame->box.set(1, 2, 3, 4);
    frame_stretch(nullptr, frame, content);
    frame_stretch(eqn.get(), frame, nullptr);
    frame_stretch(eqn.get(), nullptr, content);
    ceq* orphan = cvariable_box::new_node(0);
    frame_stretch(eqn.get(), orphan, content);
    EXPECT_TRUE(orphan->box.equals(myrect()));
    EXPECT_EQ(frame->box.left, 1);
    EXPECT_EQ(content->box.left, 13);  // moved once, by the first stretch only
    ceq_free_tree(orphan);
}

TEST(RegularPolygon, WidthsOfRoundedVertices) {
    const struct {
        double r, a;
        int n, width;
    } rows[] = {
        {59, -1.5707963267949, 5, 111},  // 56 and -55 (negative halves round toward zero)
        {54, 1.5707963267949, 6, 93},    // -46 and 47
        {10, 0, 4, 19},                  // a square on its corner: -10 + 0.5 truncates to -9
        {10, 0, 1, 10},                  // one vertex at 10, and 0 stays in the span
        {10, 0, 0, 0},
        {10, 0, -3, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(regular_polygon_width(r.r, r.a, r.n), r.width) << r.r << " " << r.n;
    EXPECT_TRUE(polygon_points(0, 0, 1, 0, 0).empty());
    const auto p = polygon_points(10, 20, 5, 0, 4);  // first vertex a quarter turn on: straight down
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0].x, 10, 1e-9);
    EXPECT_NEAR(p[0].y, 25, 1e-9);
    EXPECT_NEAR(p[3].x, 15, 1e-9);
}

}  // namespace
