// Large operators, integral signs and wide symbols: their boxes under every summation and integral
// glyph choice, equations with different choices side by side, sign counts that no template makes,
// and what they paint.
//
// The layout cases measure with the made-up fonts (support/formula_fonts.h) at 12 pt and 32 units
// a point, so a glyph of code c is asked for at 384 pixels:
//   ink width  384 x (30 + (c % 7) x 8) / 100,  ink height 384 x (50 + (c % 3) x 10) / 100,
//   advance    ink width + 384 / 12 = ink width + 32.
// The parent row is at 12 pt too, so the math axis lies 135 units above the cell middle:
//   A = trunc(384 x 85 / 100) = 326, D = trunc(384 x 15 / 100) = 57, axis = 326 - (326 + 57) / 2 = 135,
// and a glyph of ink height h gets the baseline h / 2 + 135.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_color.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/layout_fixture.h"
#include "layout/paint/ceqn_draw.h"
#include "support/ink_box.h"

using qv::platform::bitmap;
using qv::platform::memory_dc;
using qv::platform::pixel_rect;
using qv::platform::rgb_white;

namespace {

using layout_test::fixture;

myrect rect(int left, int top, int right, int bottom) {
    myrect r;
    r.set(left, top, right, bottom);
    return r;
}

class GlyphElements : public fixture {
protected:
    ceq* lay_out(ceq* node) {
        append(node);
        eqn->invalidate_node_forced(root);
        return node;
    }
};

struct box_case {
    int choice;
    int count;
    int code;      // the glyph the choice selects
    int width;     // box width
    int height;    // ink height
    int baseline;  // height / 2 + 135
};

TEST_F(GlyphElements, SummationSignsTakeTheGlyphOfEverySumChoice) {
    // Width: ink + (n - 1) x advance - 1.
    const box_case cases[] = {
        {1, 1, 33, 267, 192, 231},   // ink 268 x 192, advance 300
        {1, 2, 33, 567, 192, 231},   // 268 + 300 - 1
        {2, 1, 47, 267, 268, 269},   // ink 268 x 268
        {3, 1, 124, 267, 230, 250},  // ink 268 x 230
        {4, 1, 123, 237, 192, 231},  // ink 238 x 192, advance 270
        {4, 3, 123, 777, 192, 231},  // 238 + 2 x 270 - 1
        {5, 1, 82, 267, 230, 250},   // ink 268 x 230, in font slot 4
        {6, 2, 83, 629, 268, 269},   // ink 299 x 268, advance 331: 299 + 331 - 1
    };
    for (const box_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SUM " << c.choice << " x" << c.count);
        eqn->set_sum_choice(c.choice);
        ceq* op = lay_out(celem_largeop::new_node(ceqn_symbol_sum, c.count));
        EXPECT_EQ(op->cell.code, c.code);
        EXPECT_EQ(std::string(op->cell.name.c_str()),
                  std::string(eqn->font_names[ceqn_sum_symbol_at(c.choice - 1)->font_slot].c_str()));
        EXPECT_EQ(op->box.left, 0);
        EXPECT_EQ(op->box.width(), c.width);
        EXPECT_EQ(op->box.height(), c.height);
        EXPECT_TRUE(op->extent.equals(rect(0, 0, c.width, c.height)));
        EXPECT_EQ(op->baseline, c.baseline);
        ceq_unlink(op);
        ceq_free_tree(op);
    }
}

TEST_F(GlyphElements, IntegralSignsTakeTheGlyphOfEveryIntChoice) {
    // The first sign is H wide: the advance of INT row 0 (code 35: ink 115, advance 147) times the
    // circle size (100 %), or the ink width when wider; each further sign adds the advance.
    const box_case cases[] = {
        {1, 1, 35, 147, 268, 269},   // ink 115 x 268
        {1, 2, 35, 294, 268, 269},   // 147 + 147
        {1, 3, 35, 441, 268, 269},   // 147 + 2 x 147
        {2, 1, 119, 147, 268, 269},  // ink 115 x 268, advance 147
        {2, 3, 119, 441, 268, 269},  // 147 + 2 x 147
        {3, 1, 121, 176, 230, 250},  // ink 176 x 230 is wider than 147: H = 176
        {3, 2, 121, 384, 230, 250},  // 176 + advance 208
        {3, 3, 121, 592, 230, 250},  // 176 + 2 x 208
    };
    for (const box_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "INT " << c.choice << " x" << c.count);
        eqn->set_int_choice(c.choice);
        ceq* sign = lay_out(celem_integral::new_node(k_contour_none, c.count));
        EXPECT_EQ(sign->cell.code, c.code);
        EXPECT_EQ(sign->box.width(), c.width);
        EXPECT_EQ(sign->box.height(), c.height);
        EXPECT_TRUE(sign->extent.equals(rect(0, 0, c.width, c.height)));
        EXPECT_EQ(sign->baseline, c.baseline);
        ceq_unlink(sign);
        ceq_free_tree(sign);
    }
}

TEST_F(GlyphElements, TheCircleSizeScalesTheFirstIntegralSignButNeverBelowItsInkOrHalf) {
    struct row {
        float percent;
        int width;
    };
    const row rows[] = {
        {150, 220 + 147},  // trunc(147 x 1.5) = 220, then one advance
        {100, 147 + 147},
        {80, 117 + 147},  // trunc(147 x 0.8) = 117, wider than the ink (115)
        {20, 115 + 147},  // at least half: trunc(147 x 0.5) = 73, below the ink: the ink's 115
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.percent);
        eqn->spacings[spacing_integral_circle_size] = cunit(cunit::unit_percent, r.percent);
        ceq* sign = lay_out(celem_integral::new_node(k_contour_ellipse, 2));
        EXPECT_EQ(sign->box.width(), r.width);
        ceq_unlink(sign);
        ceq_free_tree(sign);
    }
}

TEST_F(GlyphElements, ALargerSizeLevelMeasuresALargerGlyphOnTheParentsAxis) {
    // Symbol size 145 %: 17.4 pt asks for 557 pixels; code 47 is 389 x 389 of ink. The parent's
    // axis stays at 135: baseline 389 / 2 + 135.
    ceq* op = celem_largeop::new_node(ceqn_symbol_sum, 1);
    op->size_level = ceq_level_symbol;
    lay_out(op);
    EXPECT_EQ(op->box.width(), 388);
    EXPECT_EQ(op->box.height(), 389);
    EXPECT_EQ(op->baseline, 194 + 135);
}

TEST_F(GlyphElements, AWideSymbolStandsOnTheBaseline) {
    // \widehat (523) is code 123 of font slot 10: ink 238 x 192.
    // The wide template lays its symbol out; the row's pass leaves it alone.
    ceq* wide = lay_out(celem_widesymbol::new_node(ceqn_symbol_widehat));
    EXPECT_EQ(wide->box.width(), 0);
    celem_widesymbol::instance.layout(eqn.get(), wide);
    EXPECT_EQ(wide->cell.code, 123);
    EXPECT_EQ(std::string(wide->cell.name.c_str()), std::string(eqn->font_names[10].c_str()));
    EXPECT_TRUE(wide->box.equals(rect(0, 0, 238, 192)));
    EXPECT_TRUE(wide->extent.equals(wide->box));
    EXPECT_EQ(wide->baseline, 192);
}

TEST_F(GlyphElements, ALargeOperatorWithoutParentKeepsItsBoxes) {
    std::unique_ptr<ceq> op(celem_largeop::new_node(ceqn_symbol_sum, 1));
    op->box.set(1, 2, 3, 4);
    op->baseline = 7;
    celem_largeop::instance.layout(eqn.get(), op.get());
    EXPECT_TRUE(op->box.equals(rect(1, 2, 3, 4)));
    EXPECT_EQ(op->baseline, 7);
}

// Counts come from files unchecked: none shows nothing and takes no room, and a huge count is
// shown as the most signs laid out, without overflowing the width.
TEST_F(GlyphElements, SignCountsOutsideWhatTemplatesMakeStayBounded) {
    struct row {
        int count;
        int largeop_width;
        int integral_width;
    };
    const row rows[] = {
        {0, 0, 0},
        {-5, 0, 0},
        {k_max_glyph_signs + 1, 300 * (k_max_glyph_signs - 1) + 267, 147 * k_max_glyph_signs},
        {2147483647, 300 * (k_max_glyph_signs - 1) + 267, 147 * k_max_glyph_signs},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.count);
        eqn->set_sum_choice(1);
        ceq* op = lay_out(celem_largeop::new_node(ceqn_symbol_sum, r.count));
        ceq* sign = lay_out(celem_integral::new_node(k_contour_ellipse, r.count));
        EXPECT_EQ(op->box.width(), r.largeop_width);
        EXPECT_EQ(sign->box.width(), r.integral_width);
        EXPECT_GT(op->box.height(), 0);
        EXPECT_EQ(dynamic_cast<const cinfo_largeop*>(sign->info)->value, r.count);  // kept as read
        ceq_unlink(op);
        ceq_free_tree(op);
        ceq_unlink(sign);
        ceq_free_tree(sign);
    }
}

// One equation's choices never reach another's glyphs, whichever was laid out or painted last and
// whatever was last written into the shared symbol rows.
TEST_F(GlyphElements, EquationsWithDifferentChoicesEachLayOutWithTheirOwn) {
    struct equation {
        std::unique_ptr<ceqn> eqn = std::make_unique<ceqn>();
        ceq* sum = celem_largeop::new_node(ceqn_symbol_sum, 1);
        ceq* oint = celem_largeop::new_node(ceqn_symbol_oint, 1);
        ceq* sign = celem_integral::new_node(k_contour_none, 1);
        equation(int sum_choice, int int_choice) {
            eqn->scale = layout_test::test_scale;
            eqn->set_sum_choice(sum_choice);
            eqn->set_int_choice(int_choice);
            eqn->set_root(qv::test::box_of({sum, oint, sign}));
        }
        void lay_out() { eqn->invalidate_node_forced(eqn->root); }
    };
    struct expected {
        int sum, oint, integral;
        const char* sum_font;
    };
    equation a(1, 2), b(5, 3);
    const expected in_a{33, 120, 119, "QVVariable2"};
    const expected in_b{82, 122, 121, "VAVizovarUvoZavez"};
    auto check = [](const equation& e, const expected& x) {
        EXPECT_EQ(e.sum->cell.code, x.sum);
        EXPECT_EQ(std::string(e.sum->cell.name.c_str()), x.sum_font);
        EXPECT_EQ(e.oint->cell.code, x.oint);
        EXPECT_EQ(e.sign->cell.code, x.integral);
    };
    a.lay_out();
    b.lay_out();
    check(b, in_b);
    a.lay_out();
    check(a, in_a);
    // Another party writes its choices into the shared rows (a summation character's painting does).
    ceqn_apply_sum_choice(6);
    ceqn_apply_int_choice(3);
    a.lay_out();
    check(a, in_a);
    const int a_width = a.sign->box.width();
    b.lay_out();
    a.lay_out();
    EXPECT_EQ(a.sign->box.width(), a_width);
    ceqn_apply_sum_choice(ceqn_default_sum_choice);
    ceqn_apply_int_choice(ceqn_default_int_choice);
}

TEST(GlyphChoiceRows, EveryChoiceSelectsRowsInsideTheTablesAndBadOnesTheFactoryRows) {
    struct row {
        int sum_choice, int_choice;
        int sum_code, int_code, oint_code, xint_code;
    };
    const row rows[] = {
        {1, 1, 33, 35, 36, 33},
        {2, 2, 47, 119, 120, 43},
        {3, 3, 124, 121, 122, 53},
        {4, 1, 123, 35, 36, 33},
        {5, 2, 82, 119, 120, 43},
        {6, 3, 83, 121, 122, 53},
        // Outside the tables: SUM 2 and INT 1.
        {0, 0, 47, 35, 36, 33},
        {7, 4, 47, 35, 36, 33},
        {-1, -1, 47, 35, 36, 33},
        {2147483647, -2147483647 - 1, 47, 35, 36, 33},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "SUM " << r.sum_choice << " INT " << r.int_choice);
        EXPECT_EQ(ceqn_symbol_with_choices(ceqn_symbol_sum, r.sum_choice, r.int_choice)->code, r.sum_code);
        EXPECT_EQ(ceqn_symbol_with_choices(ceqn_symbol_int, r.sum_choice, r.int_choice)->code, r.int_code);
        EXPECT_EQ(ceqn_symbol_with_choices(ceqn_symbol_oint, r.sum_choice, r.int_choice)->code, r.oint_code);
        const ceqn_symbol* xint = ceqn_symbol_with_choices(ceqn_symbol_xint, r.sum_choice, r.int_choice);
        EXPECT_EQ(xint->code, r.xint_code);
        EXPECT_EQ(xint->font_slot, 15);
    }
    // Other symbols are the table's own rows.
    EXPECT_EQ(ceqn_symbol_with_choices(ceqn_symbol_prod, 5, 3), ceqn_symbol_at(ceqn_symbol_prod));
    EXPECT_EQ(ceqn_symbol_with_choices(9999, 5, 3), ceqn_symbol_at(9999));
}

// ---- painting, with the real fonts ----

struct picture {
    bitmap bm;
    memory_dc dc;
    ceqn eqn;
    ceqn_draw painter;
    ceq* node = nullptr;

    // The node alone in a row, laid out at `scale` and moved to an absolute box at (20, 20).
    picture(ceq* n, std::uint32_t scale = 400) : bm(400, 300), node(n) {
        bm.fill(rgb_white);
        dc.select_bitmap(&bm);
        eqn.scale = scale;
        eqn.set_root(qv::test::box_of({n}));
        eqn.invalidate_node_forced(eqn.root);
        // A wide symbol is laid out by its template, not by the row's pass.
        ceqn_element_for_node(node)->layout(&eqn, node);
        node->box.offset(20 - node->box.left, 20 - node->box.top);
        painter.eqn = &eqn;
        set_font_quality(font_quality_nonantialiased);
    }
    ~picture() { set_font_quality(font_quality_proof); }
    void paint() { ceqn_element_for_node(node)->draw(&dc, &painter, node); }
    pixel_rect ink() const { return qv::test::ink_box(bm); }
};

// The box of the pixels that differ between two pictures of the same size.
pixel_rect difference(const bitmap& a, const bitmap& b) {
    pixel_rect r{a.width(), a.height(), -1, -1};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

TEST(GlyphPainting, SignsStandWithTheirInkOnTheBoxBottomInTheNodesColour) {
    for (ceq* n : {celem_largeop::new_node(ceqn_symbol_sum, 3), celem_integral::new_node(k_contour_none, 2),
                   celem_widesymbol::new_node(ceqn_symbol_widehat)}) {
        SCOPED_TRACE(n->kind);
        constexpr std::int32_t k_red_id = 130;
        n->color = k_red_id;
        picture p(n);
        color_unit_t entry = color_standard(2);
        entry.id = k_red_id;
        ASSERT_TRUE(p.eqn.colors.add_with_id(entry));
        qv::platform::rgb_color red = qv::platform::rgb_black;
        ASSERT_TRUE(ceqn_paint_color(&p.eqn, k_red_id, red));
        ASSERT_NE(red, qv::platform::rgb_black);
        p.paint();
        const pixel_rect ink = p.ink();
        ASSERT_FALSE(ink.is_empty());
        const myrect& box = n->box;
        const mychar& c = n->cell;
        EXPECT_NEAR(ink.bottom, box.bottom, 2);
        EXPECT_NEAR(ink.top, box.top, 2);
        EXPECT_NEAR(ink.left, box.left, 2);
        // The last sign's ink ends one glyph width after its start.
        EXPECT_NEAR(
            ink.right,
            box.left + (glyph_sign_count(n) > 0 ? glyph_sign_count(n) - 1 : 0) * c.advance + c.glyph_box().width(), 2);
        bool coloured = false;
        for (int y = ink.top; y < ink.bottom && !coloured; ++y)
            for (int x = ink.left; x < ink.right && !coloured; ++x) coloured = p.bm.pixel(x, y) == red;
        EXPECT_TRUE(coloured);
        EXPECT_EQ(p.dc.text_color(), qv::platform::rgb_black);  // restored
    }
}

// How far into a contoured node's box its signs stand: they take its middle.
int signs_inset(const ceq* n) {
    const int count = glyph_sign_count(n);
    return (n->box.width() - ((count - 1) * n->cell.advance + n->cell.glyph_box().width())) / 2;
}

// The ellipse spans both signs, with the signs in its middle: the plain signs moved where the
// contoured ones stand leave only the ring.
TEST(GlyphPainting, AnEllipseContourSpansBothSignsOfADoubleIntegral) {
    picture plain(celem_integral::new_node(k_contour_none, 2));
    picture circled(celem_integral::new_node(k_contour_ellipse, 2));
    const ceq* n = circled.node;
    const int h = celem_integral::sign_width(&circled.eqn, n);
    const int width = n->cell.advance + h;
    EXPECT_EQ(width, n->box.width());
    EXPECT_GT(signs_inset(n), 0);
    plain.node->box.offset(signs_inset(n), 0);
    plain.paint();
    circled.paint();
    const pixel_rect ring = difference(plain.bm, circled.bm);
    const int left = (n->box.left + n->box.right) / 2 - width / 2;
    const int top = (n->box.top + n->box.bottom) / 2 - h / 2;
    EXPECT_NEAR(ring.left, left, 1);
    EXPECT_NEAR(ring.right, left + width, 1);
    EXPECT_NEAR(ring.top, top, 1);
    EXPECT_NEAR(ring.bottom, top + h, 1);
}

// The ellipse has the bar thickness (0.35 pt: 3.5 pixels at 1000 %) on screen, smooth, as vector
// output draws it (3 pixels): it once was a one-pixel hairline on screen.
TEST(GlyphPainting, TheEllipseHasTheBarThicknessOnScreenAndInVectorOutput) {
    constexpr std::uint32_t k_scale = 1000;
    auto ring_pixels = [&](bool vector, int& partly) {
        picture plain(celem_integral::new_node(k_contour_none, 2), k_scale);
        picture circled(celem_integral::new_node(k_contour_ellipse, 2), k_scale);
        plain.node->box.offset(signs_inset(circled.node), 0);
        set_vector_output(vector);
        plain.paint();
        circled.paint();
        set_vector_output(false);
        int count = 0;
        partly = 0;
        for (int y = 0; y < plain.bm.height(); ++y)
            for (int x = 0; x < plain.bm.width(); ++x) {
                const auto p = circled.bm.pixel(x, y);
                if (plain.bm.pixel(x, y) == p) continue;
                ++count;
                partly += p != qv::platform::rgb_black && p != rgb_white;
            }
        return count;
    };
    int partly_screen = 0, partly_vector = 0;
    const int screen = ring_pixels(false, partly_screen);
    const int vector = ring_pixels(true, partly_vector);
    EXPECT_GT(vector, 0);
    EXPECT_GT(screen, vector * 3 / 4);
    EXPECT_LT(screen, vector * 3 / 2);
    EXPECT_GT(partly_screen, 0);
}

// An arrow contour is set a fraction of its width off the middle, the box widened by as much on
// either side; the signs stand in the middle.
TEST(GlyphPainting, ArrowContoursSitAFractionOfTheirWidthLeftOrRightOfCentre) {
    constexpr std::uint32_t k_scale = 1000;
    picture right_turning(celem_integral::new_node(k_contour_right_arrow, 1), k_scale);
    picture left_turning(celem_integral::new_node(k_contour_left_arrow, 1), k_scale);
    const ceq* n = right_turning.node;
    const int h = celem_integral::sign_width(&right_turning.eqn, n);
    const int shift = static_cast<int>(0.07 * h + 0.5);
    ASSERT_GT(shift, 2);
    EXPECT_EQ(n->box.width(), h + 2 * shift);
    picture plain(celem_integral::new_node(k_contour_none, 1), k_scale);
    plain.node->box.offset(signs_inset(n), 0);
    plain.paint();
    right_turning.paint();
    left_turning.paint();
    const int left = (n->box.left + n->box.right) / 2 - h / 2;
    const pixel_rect a = difference(plain.bm, right_turning.bm);
    const pixel_rect b = difference(plain.bm, left_turning.bm);
    ASSERT_FALSE(a.is_empty());
    ASSERT_FALSE(b.is_empty());
    // The arrow glyph's ink fills the shifted contour square, inside the box.
    EXPECT_NEAR(a.left, left - shift, 1);
    EXPECT_NEAR(a.right, left - shift + h, 1);
    EXPECT_NEAR(b.left, left + shift, 1);
    EXPECT_NEAR(b.right, left + shift + h, 1);
    EXPECT_GE(a.left, n->box.left);
    EXPECT_LE(b.right, n->box.right);
    EXPECT_NEAR(a.top, b.top, 1);
    EXPECT_NEAR(a.bottom, b.bottom, 1);
}

TEST(GlyphPainting, NoSignsPaintNothingAndNoContour) {
    picture p(celem_integral::new_node(k_contour_ellipse, 0));
    p.paint();
    EXPECT_TRUE(p.ink().is_empty());
    EXPECT_EQ(p.node->box.width(), 0);
}

}  // namespace
