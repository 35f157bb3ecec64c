// Painting of the box frames and the cross: the outline table's points, the corner and slant sizes,
// every frame stroked within its box and the context left as it was, the sides on screen and in
// vector output, the background fill, and all 37 frames around the same content against reference
// pictures at 100 % and 400 %.
#include "stretchy_pictures.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/stretchy/cvariable_box.h"
#include "layout/stretchy/frames/frame_draw.h"
#include "layout/stretchy/frames/frame_shapes.h"
#include "platform/draw/memory_dc.h"
#include "platform/system/system.h"
#include "support/ink_box.h"
#include "support/tree_builders.h"

using qv::platform::bitmap;
using qv::platform::pixel_point;
using qv::platform::pixel_rect;
using qv::platform::rgb_color;
using qv::platform::rgb_white;

namespace {

myrect rect(int l, int t, int r, int b) {
    myrect m;
    m.set(l, t, r, b);
    return m;
}

// The box (10, 20)-(110, 80) stroked 4 wide: inner rectangle 12, 22, 106, 76, middle (60, 50),
// corners rnd(8.4) = 8 by rnd(6.2) = 6; at an Em of 40 the slant is 60 * 8 / 40 = 12.
frame_frame sample_frame(float em) {
    const myrect box = rect(10, 20, 110, 80);
    return frame_frame_of(box, 4, 8.4f, 6.2f, 1.0f, em, box);
}

TEST(FrameOutline, PointsOfTheOutlineTable) {
    struct row {
        std::int32_t type;
        float em;
        std::vector<pixel_point> points;
    };
    const row rows[] = {
        {12, 40, {{20, 22}, {98, 22}, {106, 28}, {106, 70}, {98, 76}, {20, 76}, {12, 70}, {12, 28}}},
        {13,
         40,
         {{20, 22},
          {98, 22},
          {98, 28},
          {106, 28},
          {106, 70},
          {98, 70},
          {98, 76},
          {20, 76},
          {20, 70},
          {12, 70},
          {12, 28},
          {20, 28}}},
        // a = rnd(8 / 2) = 4, c = rnd(6 / 2) = 3
        {14, 40, {{20, 22},  {98, 22},  {98, 25}, {102, 25}, {102, 28}, {106, 28}, {106, 70},
                  {102, 70}, {102, 73}, {98, 73}, {98, 76},  {20, 76},  {20, 73},  {16, 73},
                  {16, 70},  {12, 70},  {12, 28}, {16, 28},  {16, 25},  {20, 25}}},
        {16, 40, {{60, 22}, {106, 76}, {12, 76}}},
        {18, 40, {{60, 22}, {106, 76}, {12, 76}}},
        {17, 40, {{12, 22}, {106, 50}, {12, 76}}},
        {19, 40, {{12, 22}, {106, 76}, {12, 76}}},
        {20, 40, {{12, 22}, {60, 76}, {106, 22}}},
        {21, 40, {{12, 50}, {106, 76}, {106, 22}}},
        {23, 40, {{106, 22}, {106, 76}, {12, 76}}},
        {24, 40, {{60, 22}, {12, 50}, {60, 76}, {106, 50}}},
        {25, 40, {{24, 22}, {106, 22}, {94, 76}, {12, 76}}},
        {27, 40, {{12, 22}, {94, 22}, {106, 76}, {24, 76}}},
        {32, 40, {{12, 22}, {94, 22}, {106, 50}, {94, 76}, {12, 76}, {24, 50}}},
        {34, 40, {{24, 22}, {106, 22}, {94, 50}, {106, 76}, {24, 76}, {12, 50}}},
        // Em 8: k = 60, limited to 100 / 2 - 4 = 46 where the table says so, not elsewhere.
        {26, 8, {{58, 22}, {60, 22}, {106, 76}, {12, 76}}},
        {28, 8, {{12, 22}, {106, 22}, {60, 76}, {58, 76}}},
        {31, 8, {{58, 22}, {60, 22}, {106, 50}, {60, 76}, {58, 76}, {12, 50}}},
        {33, 8, {{12, 22}, {106, 22}, {60, 50}, {106, 76}, {12, 76}, {58, 50}}},
        {25, 8, {{72, 22}, {106, 22}, {46, 76}, {12, 76}}},
        // Em 7: k = 68.57..., sums truncated: 12 + k = 80.57, 106 - k = 37.43.
        {25, 7, {{80, 22}, {106, 22}, {37, 76}, {12, 76}}},
    };
    for (const row& r : rows)
        EXPECT_EQ(frame_outline_points(r.type, sample_frame(r.em)), r.points) << r.type << " em " << r.em;
    // The figures that are not one table outline, and types outside the tables.
    for (std::int32_t t : {0, 6, 7, 8, 9, 10, 11, 29, 30, 35, 36, -1, 37, 1 << 30})
        EXPECT_TRUE(frame_outline_points(t, sample_frame(40)).empty()) << t;
}

TEST(FrameOutline, CornersAreAtLeastOnePointAndAtMostHalfTheLimit) {
    const myrect box = rect(0, 0, 100, 60);
    const struct {
        float cw, ch, point;
        myrect limit;
        double want_w, want_h;
    } rows[] = {
        {0.0f, 0.0f, 8.0f, box, 8, 8},                         // a corner of 0 still gives 1 pt
        {1000.0f, 1000.0f, 8.0f, box, 50, 30},                 // never beyond half the box
        {1000.0f, 1000.0f, 8.0f, rect(5, 5, 45, 25), 20, 10},  // or half the limit (the template's box)
        {12.4f, 12.6f, 1.0f, box, 12, 13},                     // rounded first
    };
    for (const auto& r : rows) {
        const frame_frame f = frame_frame_of(box, 2, r.cw, r.ch, r.point, 12, r.limit);
        EXPECT_EQ(f.corner_w, r.want_w) << r.cw;
        EXPECT_EQ(f.corner_h, r.want_h) << r.ch;
    }
    // No point size: no slant rather than a division by zero.
    EXPECT_EQ(frame_frame_of(box, 2, 10, 10, 1, 0, box).slant, 0.0);
}

struct canvas {
    bitmap bm;
    qv::platform::memory_dc dc;
    ceqn eqn;
    ceqn_draw painter;
    canvas(int width, int height, std::uint32_t scale) : bm(width, height) {
        bm.fill(rgb_white);
        dc.select_bitmap(&bm);
        eqn.scale = scale;
        eqn.colors.add_standard_colors();
        painter.eqn = &eqn;
    }
    int inked() const {
        int n = 0;
        for (int y = 0; y < bm.height(); ++y)
            for (int x = 0; x < bm.width(); ++x) n += bm.pixel(x, y) != rgb_white;
        return n;
    }
};

ceq* frame_at(std::int32_t type, const myrect& box, int thickness) {
    ceq* f = cvariable_box::new_node(type);
    f->box = box;
    f->extent = box;
    f->code = thickness;
    return f;
}

TEST(FrameDraw, EveryTypeStaysAtItsBoxAndLeavesTheContextAsItWas) {
    for (std::int32_t t = 0; t < frame_type_count; ++t) {
        for (int w : {1, 5}) {
            SCOPED_TRACE("type " + std::to_string(t) + " w " + std::to_string(w));
            canvas c(140, 120, 100);
            ceq* f = frame_at(t, rect(20, 20, 120, 90), w);
            const auto pen = c.dc.current_pen();
            const auto brush = c.dc.current_brush();
            cvariable_box::instance.draw(&c.dc, &c.painter, f);
            EXPECT_EQ(c.dc.current_pen(), pen);
            EXPECT_EQ(c.dc.current_brush(), brush);
            const pixel_rect ink = qv::test::ink_box(c.bm);
            ASSERT_FALSE(ink.is_empty());
            // Within the box, give or take half the stroke where a figure's corner meets an edge.
            const int slack = w / 2 + 1;
            EXPECT_GE(ink.left, 20 - slack);
            EXPECT_GE(ink.top, 20 - slack);
            EXPECT_LE(ink.right, 120 + slack);
            EXPECT_LE(ink.bottom, 90 + slack);
            // A figure, not a filled shape: the middle of the box stays clear (but for the right
            // triangles, whose long side runs across it).
            if (t != 19 && t != 23) {
                EXPECT_EQ(c.bm.pixel(70, 55), rgb_white);
            }
            ceq_free_tree(f);
        }
    }
}

TEST(FrameDraw, NothingForNoThicknessUnknownTypesOrNoNode) {
    for (const auto& [type, w] : std::vector<std::pair<std::int32_t, int>>{
             {0, 0}, {7, 0}, {36, -3}, {-1, 4}, {frame_type_count, 4}, {1 << 30, 4}}) {
        canvas c(140, 120, 100);
        ceq* f = frame_at(type, rect(20, 20, 120, 90), w);
        cvariable_box::instance.draw(&c.dc, &c.painter, f);
        EXPECT_EQ(c.inked(), 0) << type << " w " << w;
        ceq_free_tree(f);
    }
    canvas c(10, 10, 100);
    cvariable_box::instance.draw(&c.dc, &c.painter, nullptr);
    EXPECT_EQ(c.inked(), 0);
}

// On screen each side is a T-wide band flush with the box; vector output strokes a T-wide line one
// unit inside it.
TEST(FrameDraw, SidesOnScreenAndInVectorOutput) {
    const myrect box = rect(10, 10, 60, 50);
    {
        canvas c(70, 60, 100);
        ceq* f = frame_at(1, box, 3);  // left and top
        cvariable_box::instance.draw(&c.dc, &c.painter, f);
        EXPECT_EQ(qv::test::ink_box(c.bm), (pixel_rect{10, 10, 60, 50}));
        EXPECT_EQ(c.inked(), 3 * 40 + 3 * 50 - 9);
        EXPECT_NE(c.bm.pixel(12, 49), rgb_white);
        EXPECT_EQ(c.bm.pixel(13, 49), rgb_white);
        EXPECT_NE(c.bm.pixel(59, 12), rgb_white);
        EXPECT_EQ(c.bm.pixel(59, 13), rgb_white);
        ceq_free_tree(f);
    }
    {
        canvas c(70, 60, 100);
        ceq* f = frame_at(4, box, 3);  // right and bottom
        set_vector_output(true);
        cvariable_box::instance.draw(&c.dc, &c.painter, f);
        set_vector_output(false);
        // The right side's line runs down x 59, the bottom's along y 49, each 3 wide.
        EXPECT_NE(c.bm.pixel(59, 30), rgb_white);
        EXPECT_NE(c.bm.pixel(58, 30), rgb_white);
        EXPECT_EQ(c.bm.pixel(55, 30), rgb_white);
        EXPECT_NE(c.bm.pixel(30, 49), rgb_white);
        EXPECT_EQ(c.bm.pixel(30, 45), rgb_white);
        EXPECT_EQ(c.bm.pixel(12, 30), rgb_white);  // no left side
        ceq_free_tree(f);
    }
}

TEST(FrameDraw, TheLineColourIsTheNodesAndBlackWhenItIsNotInTheTable) {
    for (const auto& [id, want] : std::vector<std::pair<std::int32_t, rgb_color>>{
             {2, rgb_color{255, 0, 0}}, {4, rgb_color{0, 0, 255}}, {99, rgb_color{0, 0, 0}}}) {
        canvas c(70, 60, 100);
        ceq* f = frame_at(0, rect(10, 10, 60, 50), 3);
        f->color = id;
        cvariable_box::instance.draw(&c.dc, &c.painter, f);
        EXPECT_EQ(c.bm.pixel(11, 30), want) << id;
        ceq_free_tree(f);
    }
}

// A box template at (30, 20) whose frame (relative to it) has the background colour id.
struct filled {
    canvas c{200, 150, 100};
    ceq* templ = ceq_new(ceq_kind_template, ctempl_code_box, 0);
    ceq* frame;
    filled(std::int32_t type, std::int32_t back) {
        templ->box = rect(30, 20, 130, 100);
        ceq* content = ceq_new_box(0, 0);
        qv::test::append_child(templ, content);
        frame = frame_at(type, rect(0, 0, 100, 80), 4);
        frame->back_color = back;
        qv::test::append_child(templ, frame);
    }
    ~filled() { ceq_free_tree(templ); }
    void fill() { cvariable_box::fill_background(&c.dc, &c.painter, templ, frame); }
};

TEST(FrameBackground, FillsTheInsideOfTheFigure) {
    const rgb_color green{0, 255, 0};
    {
        // Types 0-6 fill the inner rectangle: left and top in by rnd(4 / 2), right and bottom by 4.
        filled s(5, 3);
        const auto pen = s.c.dc.current_pen();
        const auto brush = s.c.dc.current_brush();
        s.fill();
        EXPECT_EQ(qv::test::ink_box(s.c.bm), (pixel_rect{32, 22, 126, 96}));
        EXPECT_EQ(s.c.inked(), 94 * 74);
        EXPECT_EQ(s.c.bm.pixel(80, 60), green);
        EXPECT_EQ(s.c.dc.current_pen(), pen);
        EXPECT_EQ(s.c.dc.current_brush(), brush);
    }
    for (std::int32_t type : {7, 8, 9, 10, 11, 12, 16, 24, 29, 30, 33, 35, 36}) {
        SCOPED_TRACE(type);
        filled s(type, 3);
        s.fill();
        EXPECT_EQ(s.c.bm.pixel(80, 62), green);      // the middle of the frame
        EXPECT_EQ(s.c.bm.pixel(30, 20), rgb_white);  // the template's corner
        const pixel_rect ink = qv::test::ink_box(s.c.bm);
        EXPECT_GE(ink.left, 28);
        EXPECT_LE(ink.right, 132);
        EXPECT_GE(ink.top, 18);
        EXPECT_LE(ink.bottom, 102);
    }
}

TEST(FrameBackground, NothingForNoFillColoursMissingColoursOrUnknownTypes) {
    const struct {
        std::int32_t type, back;
    } rows[] = {{0, 0}, {0, 1}, {7, 1}, {0, 77}, {0, -5}, {-1, 3}, {frame_type_count, 3}, {1 << 30, 3}};
    for (const auto& r : rows) {
        filled s(r.type, r.back);
        s.fill();
        EXPECT_EQ(s.c.inked(), 0) << r.type << " on " << r.back;
    }
    filled s(0, 3);
    cvariable_box::fill_background(nullptr, &s.c.painter, s.templ, s.frame);
    cvariable_box::fill_background(&s.c.dc, &s.c.painter, nullptr, s.frame);
    cvariable_box::fill_background(&s.c.dc, &s.c.painter, s.templ, nullptr);
    EXPECT_EQ(s.c.inked(), 0);
    // A thickness of 0 draws no frame but still fills.
    s.frame->code = 0;
    s.fill();
    EXPECT_GT(s.c.inked(), 0);
}

TEST(CrossDraw, BothDiagonalsOverTheSameBox) {
    canvas c(60, 80, 100);
    ceq* n = cvariable_cross::new_node();
    n->box = rect(10, 10, 50, 70);
    n->code = 2;
    const auto pen = c.dc.current_pen();
    cvariable_cross::instance.draw(&c.dc, &c.painter, n);
    EXPECT_EQ(c.dc.current_pen(), pen);
    EXPECT_EQ(qv::test::ink_box(c.bm), (pixel_rect{10, 10, 50, 70}));
    // Each corner has a stroke ending in it, and the strokes cross in the middle.
    EXPECT_NE(c.bm.pixel(11, 11), rgb_white);
    EXPECT_NE(c.bm.pixel(48, 11), rgb_white);
    EXPECT_NE(c.bm.pixel(11, 68), rgb_white);
    EXPECT_NE(c.bm.pixel(48, 68), rgb_white);
    EXPECT_NE(c.bm.pixel(30, 40), rgb_white);
    EXPECT_EQ(c.bm.pixel(30, 15), rgb_white);
    cvariable_cross::instance.draw(&c.dc, &c.painter, nullptr);
    ceq_free_tree(n);
}

// ---------------------------------------------------------------------------------------------
// Pictures

constexpr int k_columns = 8;

// All 37 frames around the same content (8 pt above the baseline, 3 pt below, 14 pt wide: a grey
// block), each in a box template that aligns the baselines as the template does, on a yellow
// background, in rows of eight.
struct frame_sheet {
    std::unique_ptr<canvas> picture;
    std::vector<ceq*> templates;
    ~frame_sheet() {
        for (ceq* t : templates) ceq_free_tree(t);
    }
};

void paint_sheet(frame_sheet& sheet, std::uint32_t scale) {
    ceqn probe;
    probe.scale = scale;
    auto pt = [&](float p) { return qv::platform::trunc_to_int(probe.to_layout(p)); };
    int cell_w = 0, cell_h = 0;
    for (std::int32_t t = 0; t < frame_type_count; ++t) {
        ceq* templ = ceq_new(ceq_kind_template, ctempl_code_box, 0);
        ceq* content = ceq_new_box(0, 0);
        content->box.set(0, 0, pt(14), pt(11));
        content->extent = content->box;
        content->baseline = pt(8);
        ceq* frame = cvariable_box::new_node(t);
        frame->back_color = 7;
        qv::test::append_child(templ, content);
        qv::test::append_child(templ, frame);
        cvariable_element::for_code(cvariable_code_box)->stretch(&probe, frame, content);
        // The template's alignment: the one with the smaller baseline moves down.
        ceq* lower = frame->baseline < content->baseline ? frame : content;
        lower->box.offset(0, std::abs(frame->baseline - content->baseline));
        templ->box.set(0, 0, std::max(frame->box.right, content->box.right),
                       std::max(frame->box.bottom, content->box.bottom));
        cell_w = std::max(cell_w, templ->box.width());
        cell_h = std::max(cell_h, templ->box.height());
        sheet.templates.push_back(templ);
    }
    const int gap = pt(4);
    const int rows = (frame_type_count + k_columns - 1) / k_columns;
    sheet.picture = std::make_unique<canvas>(gap + k_columns * (cell_w + gap), gap + rows * (cell_h + gap), scale);
    canvas& c = *sheet.picture;
    for (std::int32_t t = 0; t < frame_type_count; ++t) {
        ceq* templ = sheet.templates[static_cast<std::size_t>(t)];
        ceq* content = templ->first_child;
        ceq* frame = content->next;
        templ->box.offset(gap + (t % k_columns) * (cell_w + gap), gap + (t / k_columns) * (cell_h + gap));
        cvariable_box::fill_background(&c.dc, &c.painter, templ, frame);
        content->box.offset(templ->box.left, templ->box.top);
        frame->box.offset(templ->box.left, templ->box.top);
        c.dc.fill_rect(to_pixel_rect(content->box), {qv::platform::brush_style::solid, rgb_color{160, 160, 160}});
        c.painter.draw_element(&c.dc, frame);
    }
}

TEST(FramePictures, AllFramesAroundTheSameContentMatchTheirReference) {
    for (std::uint32_t scale : {100u, 400u}) {
        const std::string name = "frames_" + std::to_string(scale);
        SCOPED_TRACE(name);
        frame_sheet sheet;
        paint_sheet(sheet, scale);
        pictures::expect_matches_reference(sheet.picture->bm, name);
    }
}

}  // namespace
