// Arrows and harpoons: their boxes for a length under templates of several sizes, the outlines of
// heads, barbs and shafts, what an unusable arrowhead outline is replaced by, and their painting.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_tables.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/stretchy/arrows/arrow_geometry.h"
#include "layout/stretchy/cvariable_arrows.h"
#include "layout/stretchy/stretchy_pictures.h"
#include "platform/draw/memory_dc.h"
#include "support/ink_box.h"
#include "support/tree_builders.h"

using qv::platform::pixel_point;
using qv::platform::rgb_white;

namespace {

using outline = std::vector<pixel_point>;

// An arrow of `code` in an arrow template at size level `level` of an equation at 32 layout units
// a point with a 12 pt full size: the built-in heads are then 32/33 layout units per glyph unit.
struct arrow_setup {
    ceqn eqn;
    ceq* templ = nullptr;
    ceq* arrow = nullptr;

    explicit arrow_setup(int code, int level = 0) {
        eqn.scale = 3200;
        templ = ceq_new(ceq_kind_template, ctempl_code_arrow_over_box, 0);
        templ->size_level = level;
        arrow = cvariable_new_node(code);
        qv::test::append_child(templ, arrow);
        eqn.set_root(templ);
    }
    const cvariable_arrow& cls() const { return dynamic_cast<const cvariable_arrow&>(*cvariable_element::of(arrow)); }
    void stretch(unsigned length) { cls().stretch(&eqn, arrow, length); }
};

struct size_row {
    int code;
    int width;  // for length 0
    int height;
    int baseline;
};

// With the built-in heads at the full size of 12 pt: a head is 116 units long (233 for the
// double-headed arrow's two) and 78 high.
constexpr size_row k_sizes[] = {
    {cvariable_code_leftarrow, 116, 78, 39},
    {cvariable_code_rightarrow, 116, 78, 39},
    {cvariable_code_leftrightarrow, 233, 78, 39},
    {cvariable_code_left_harpoon_up, 116, 39, 20},
    {cvariable_code_left_harpoon_down, 116, 39, 20},
    {cvariable_code_right_harpoon_up, 116, 39, 19},
    {cvariable_code_right_harpoon_down, 116, 39, 19},
    {cvariable_code_sright_lleft_arrows, 116, 155, 77},
    {cvariable_code_lright_sleft_arrows, 116, 155, 77},
    {cvariable_code_lright_lleft_arrows, 116, 155, 77},
    {cvariable_code_sright_lleft_harpoons, 116, 116, 58},
    {cvariable_code_lright_sleft_harpoons, 116, 116, 58},
    {cvariable_code_lright_lleft_harpoons, 116, 116, 58},
};

void expect_box(const ceq* n, int width, int height, int baseline) {
    EXPECT_EQ(n->box.left, 0);
    EXPECT_EQ(n->box.top, 0);
    EXPECT_EQ(n->box.right, width);
    EXPECT_EQ(n->box.bottom, height);
    EXPECT_EQ(n->extent.right, width);
    EXPECT_EQ(n->extent.bottom, height);
    EXPECT_EQ(n->baseline, baseline);
}

TEST(ArrowStretch, BoxesOfEveryClassFromTheBuiltInHeads) {
    for (const size_row& r : k_sizes) {
        SCOPED_TRACE(r.code);
        arrow_setup s(r.code);
        s.arrow->box.set(3, 4, 5, 6);  // whatever an earlier layout left
        s.stretch(0);
        expect_box(s.arrow, r.width, r.height, r.baseline);
        // A length beyond the heads is the width; one below them is not.
        s.stretch(500);
        expect_box(s.arrow, 500, r.height, r.baseline);
        s.stretch(static_cast<unsigned>(r.width - 1));
        expect_box(s.arrow, r.width, r.height, r.baseline);
    }
}

TEST(ArrowStretch, HeadsScaleWithTheLevelNotWithTheFullSize) {
    {
        // A level of half the full size: the head of 116 by 78 becomes 58 by 39.
        arrow_setup s(cvariable_code_rightarrow, 1);
        s.eqn.sizes[1] = cunit(cunit::unit_percent, 50.0f);
        s.stretch(0);
        expect_box(s.arrow, 58, 39, 20);
    }
    for (const size_row& r : k_sizes) {
        // A full size of 24 pt (the other levels in percent of it) leaves the heads as they were.
        SCOPED_TRACE(r.code);
        arrow_setup s(r.code);
        s.eqn.sizes[0] = cunit(cunit::unit_point, 24.0f);
        s.stretch(0);
        expect_box(s.arrow, r.width, r.height, r.baseline);
    }
}

TEST(ArrowStretch, LeavesNodesWithoutParentOrOfAnotherCodeAlone) {
    arrow_setup s(cvariable_code_leftarrow);
    s.arrow->box.set(1, 2, 3, 4);
    s.arrow->baseline = 7;
    cvariable_rightarrow::instance.stretch(&s.eqn, s.arrow, 300);  // a leftarrow node
    EXPECT_EQ(s.arrow->box.left, 1);
    EXPECT_EQ(s.arrow->box.top, 2);
    EXPECT_EQ(s.arrow->box.right, 3);
    EXPECT_EQ(s.arrow->box.bottom, 4);
    EXPECT_EQ(s.arrow->baseline, 7);
    ceq* orphan = cvariable_rightarrow::new_node();
    orphan->box.set(1, 2, 3, 4);
    cvariable_rightarrow::instance.stretch(&s.eqn, orphan, 300);
    EXPECT_EQ(orphan->box.right, 3);
    EXPECT_EQ(orphan->box.bottom, 4);
    cvariable_rightarrow::instance.stretch(nullptr, orphan, 300);
    cvariable_rightarrow::instance.stretch(&s.eqn, nullptr, 300);
    ceq_free_tree(orphan);
}

// ---------------------------------------------------------------------------------------------
// Outlines

struct outline_row {
    int code;
    int bottom;
    std::vector<outline> outlines;
};

// The built-in heads at 32/33 units a glyph unit (shaft 13 thick) in a box from (0, 0) to x 500.
const std::vector<outline_row>& outline_rows() {
    static const std::vector<outline_row> rows = {
        {cvariable_code_rightarrow, 78, {{{422, 32}, {384, 0}, {500, 39}, {384, 78}, {422, 45}, {0, 45}, {0, 32}}}},
        {cvariable_code_leftarrow, 78, {{{78, 45}, {116, 78}, {0, 39}, {116, 0}, {78, 32}, {500, 32}, {500, 45}}}},
        {cvariable_code_leftrightarrow,
         78,
         {{{78, 45}, {116, 78}, {0, 39}, {116, 0}, {78, 32}, {422, 32}, {384, 0}, {500, 39}, {384, 78}, {422, 45}}}},
        {cvariable_code_right_harpoon_up, 39, {{{422, 26}, {384, 0}, {500, 39}, {0, 39}, {0, 26}}}},
        {cvariable_code_right_harpoon_down, 39, {{{500, 0}, {384, 39}, {422, 13}, {0, 13}, {0, 0}}}},
        {cvariable_code_left_harpoon_up, 39, {{{0, 39}, {116, 0}, {78, 26}, {500, 26}, {500, 39}}}},
        {cvariable_code_left_harpoon_down, 39, {{{78, 13}, {116, 39}, {0, 0}, {500, 0}, {500, 13}}}},
        {cvariable_code_lright_lleft_arrows,
         155,
         {{{422, 32}, {384, 0}, {500, 39}, {384, 78}, {422, 45}, {0, 45}, {0, 32}},
          {{78, 123}, {116, 155}, {0, 116}, {116, 77}, {78, 110}, {500, 110}, {500, 123}}}},
        {cvariable_code_lright_lleft_harpoons,
         116,
         {{{500, 39}, {0, 39}, {0, 26}, {422, 26}, {384, 0}}, {{78, 84}, {116, 116}, {0, 71}, {500, 71}, {500, 84}}}},
    };
    return rows;
}

TEST(ArrowOutlines, VerticesOfEachClassFromTheBuiltInHeads) {
    for (const outline_row& r : outline_rows()) {
        SCOPED_TRACE(r.code);
        arrow_setup s(r.code);
        myrect box;
        box.set(0, 0, 500, r.bottom);
        EXPECT_EQ(arrow_outlines(s.eqn, r.code, 0, box), r.outlines);
        // Moved with its box.
        box.offset(10, 20);
        auto moved = r.outlines;
        for (auto& o : moved)
            for (auto& p : o) p = {p.x + 10, p.y + 20};
        EXPECT_EQ(arrow_outlines(s.eqn, r.code, 0, box), moved);
    }
}

TEST(ArrowOutlines, ShortArrowsAndHarpoonsStandInFromBothEdges) {
    // A short head stands 0.8 of 1.25 head lengths (116) in from its edge and its shaft ends 1.2 of
    // them (175) in from the other edge.
    struct row {
        int code;
        int bottom;
        std::size_t which;  // the upper (0) or lower (1) outline
        std::size_t tip, tail;
        pixel_point tip_at, tail_at;
    };
    const row rows[] = {
        {cvariable_code_lright_sleft_arrows, 155, 1, 2, 5, {116, 116}, {325, 110}},
        {cvariable_code_sright_lleft_arrows, 155, 0, 2, 5, {384, 39}, {175, 45}},
        {cvariable_code_lright_sleft_harpoons, 116, 1, 2, 3, {116, 71}, {325, 71}},
        {cvariable_code_sright_lleft_harpoons, 116, 0, 0, 1, {384, 39}, {175, 39}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        arrow_setup s(r.code);
        myrect box;
        box.set(0, 0, 500, r.bottom);
        const auto o = arrow_outlines(s.eqn, r.code, 0, box);
        ASSERT_EQ(o.size(), 2u);
        EXPECT_EQ(o[r.which][r.tip], r.tip_at);
        EXPECT_EQ(o[r.which][r.tail], r.tail_at);
        // The other arrow is long: it spans the box.
        const outline& other = o[1 - r.which];
        int min_x = 500, max_x = 0;
        for (const pixel_point& p : other) {
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
        }
        EXPECT_EQ(min_x, 0);
        EXPECT_EQ(max_x, 500);
    }
}

TEST(ArrowOutlines, AThinShaftCollapsesToNothing) {
    // Joins one glyph unit apart: round(32/33) - 1 = 0, the shaft's two edges on one row.
    arrow_setup s(cvariable_code_rightarrow);
    const mypoint thin[] = {{40, 40}, {0, 0}, {120, 40}, {0, 80}, {40, 41}};
    s.eqn.arrow_right.set_points(5, thin, 33, 120, 80);
    myrect box;
    box.set(0, 0, 500, 78);
    const auto o = arrow_outlines(s.eqn, cvariable_code_rightarrow, 0, box);
    ASSERT_EQ(o.size(), 1u);
    ASSERT_EQ(o[0].size(), 7u);
    EXPECT_EQ(o[0][0].y, o[0][4].y);
    EXPECT_EQ(o[0][5].y, o[0][6].y);
}

// ---------------------------------------------------------------------------------------------
// Unusable arrowhead outlines: a scale of 0 divided the glyph scale by zero, and fewer than five
// points were read past the end when drawing. The built-in head stands in for them.

struct bad_head {
    const char* what;
    void (*spoil)(ceqn_glyph&);
};

const bad_head k_bad_heads[] = {
    {"scale 0", [](ceqn_glyph& g) { g.value = 0; }},
    {"negative scale", [](ceqn_glyph& g) { g.value = -33; }},
    {"three points",
     [](ceqn_glyph& g) {
         const mypoint p[] = {{0, 0}, {120, 40}, {0, 80}};
         g.set_points(3, p, 33, 120, 80);
     }},
    {"no points", [](ceqn_glyph& g) { g.set_points(0, nullptr, 33, 120, 80); }},
    {"count beyond its points", [](ceqn_glyph& g) { g.count = 9; }},
    {"negative length", [](ceqn_glyph& g) { g.length = -120; }},
    // As the arrowhead page makes one from its fields: a scale field of 0.
    {"built from fields with scale 0", [](ceqn_glyph& g) { g.set_right_arrowhead(80, 120, 80, 14, 0); }},
};

TEST(ArrowHeads, AnUnusableOutlineIsReplacedByTheBuiltInHead) {
    for (const bad_head& bad : k_bad_heads) {
        for (const size_row& r : k_sizes) {
            SCOPED_TRACE(std::string(bad.what) + " code " + std::to_string(r.code));
            arrow_setup s(r.code);
            bad.spoil(s.eqn.arrow_left);
            bad.spoil(s.eqn.arrow_right);
            EXPECT_FALSE(s.eqn.arrow_right.usable_arrowhead());
            s.stretch(0);
            expect_box(s.arrow, r.width, r.height, r.baseline);
            myrect box;
            box.set(0, 0, 500, r.height);
            arrow_setup plain(r.code);
            EXPECT_EQ(arrow_outlines(s.eqn, r.code, 0, box), arrow_outlines(plain.eqn, r.code, 0, box));
            // Painting it draws the built-in head.
            pictures::canvas c(520, 170, 3200);
            pictures::canvas want(520, 170, 3200);
            s.arrow->box = box;
            plain.arrow->box = box;
            c.painter.eqn = &s.eqn;
            want.painter.eqn = &plain.eqn;
            s.cls().draw(&c.dc, &c.painter, s.arrow);
            plain.cls().draw(&want.dc, &want.painter, plain.arrow);
            EXPECT_TRUE(pictures::same_pixels(c.bm, want.bm));
        }
    }
    EXPECT_TRUE(ceqn_default_arrow_left()->usable_arrowhead());
    EXPECT_TRUE(ceqn_default_arrow_right()->usable_arrowhead());
}

TEST(ArrowHeads, AUsableOutlineOfTheEquationIsTheOneUsed) {
    arrow_setup s(cvariable_code_rightarrow);
    // Twice as long a head at the same scale.
    s.eqn.arrow_right.set_right_arrowhead(80, 240, 80, 14, 33);
    ASSERT_TRUE(s.eqn.arrow_right.usable_arrowhead());
    s.stretch(0);
    expect_box(s.arrow, 233, 78, 39);
    EXPECT_EQ(&arrow_right_head(s.eqn), &s.eqn.arrow_right);
    EXPECT_EQ(&arrow_left_head(s.eqn), &s.eqn.arrow_left);
}

// ---------------------------------------------------------------------------------------------
// Painting

TEST(ArrowDraw, FillsItsOutlinesInsideItsBoxAndRestoresPenAndBrush) {
    for (const size_row& r : k_sizes) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(std::to_string(r.code) + (vector ? " vector" : " screen"));
            arrow_setup s(r.code);
            s.eqn.scale = 400;  // a head of 14.5 pixels
            s.stretch(200);
            s.arrow->box.offset(10, 10);
            pictures::canvas c(240, 60, 400);
            c.painter.eqn = &s.eqn;
            const auto pen = c.dc.current_pen();
            const auto brush = c.dc.current_brush();
            set_vector_output(vector);
            s.cls().draw(&c.dc, &c.painter, s.arrow);
            set_vector_output(false);
            EXPECT_EQ(c.dc.current_pen(), pen);
            EXPECT_EQ(c.dc.current_brush(), brush);
            const qv::platform::pixel_rect ink = qv::test::ink_box(c.bm);
            // The outline's one-pixel pen may reach the pixel past the far edges.
            EXPECT_EQ(ink.left, 10);
            EXPECT_EQ(ink.top, 10);
            EXPECT_GE(ink.right, s.arrow->box.right);
            EXPECT_LE(ink.right, s.arrow->box.right + 1);
            EXPECT_GE(ink.bottom, s.arrow->box.bottom);
            EXPECT_LE(ink.bottom, s.arrow->box.bottom + 1);
        }
    }
}

TEST(ArrowDraw, VerticalArrowsAndOrphansPaintNothing) {
    for (int code :
         {cvariable_code_uparrow, cvariable_code_downarrow, cvariable_code_updownarrow, cvariable_code_rightarrow}) {
        pictures::canvas c(60, 60, 3200);
        ceq* n = cvariable_new_node(code);
        n->box.set(0, 0, 50, 50);
        cvariable_element::of(n)->draw(&c.dc, &c.painter, n);
        EXPECT_TRUE(qv::test::ink_box(c.bm).is_empty()) << code;
        ceq_free_tree(n);
    }
}

// All thirteen, one under the other, stretched to 60 pt under a template at the full size.
void paint_arrows(pictures::canvas_ptr& out, std::uint32_t scale) {
    const int codes[] = {
        cvariable_code_leftarrow,
        cvariable_code_rightarrow,
        cvariable_code_leftrightarrow,
        cvariable_code_left_harpoon_up,
        cvariable_code_left_harpoon_down,
        cvariable_code_right_harpoon_up,
        cvariable_code_right_harpoon_down,
        cvariable_code_sright_lleft_arrows,
        cvariable_code_lright_sleft_arrows,
        cvariable_code_lright_lleft_arrows,
        cvariable_code_sright_lleft_harpoons,
        cvariable_code_lright_sleft_harpoons,
        cvariable_code_lright_lleft_harpoons,
    };
    std::vector<std::unique_ptr<arrow_setup>> arrows;
    const int gap = static_cast<int>(scale * 4 / 100);
    int y = pictures::k_margin, width = 0;
    for (int code : codes) {
        auto s = std::make_unique<arrow_setup>(code);
        s->eqn.scale = scale;
        s->stretch(scale * 60 / 100);
        s->arrow->box.offset(pictures::k_margin, y);
        y = s->arrow->box.bottom + gap;
        width = std::max(width, s->arrow->box.right);
        arrows.push_back(std::move(s));
    }
    out = std::make_unique<pictures::canvas>(width + pictures::k_margin, y - gap + pictures::k_margin, scale);
    for (auto& s : arrows) {
        out->painter.eqn = &s->eqn;
        out->painter.draw_element(&out->dc, s->arrow);
    }
}

TEST(ArrowPictures, EveryClassMatchesItsReference) {
    for (std::uint32_t scale : {100u, 400u}) {
        pictures::canvas_ptr c;
        paint_arrows(c, scale);
        pictures::expect_matches_reference(c->bm, "arrows_" + std::to_string(scale));
    }
}

}  // namespace
