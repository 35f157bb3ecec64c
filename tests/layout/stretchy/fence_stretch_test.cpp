// Sizing of the vertical delimiters beside a fenced box: height and baseline in the six fence modes
// with height levels and overhangs, the widths of the angle brackets, and what a fence mode outside
// the table keeps. Lengths at 32 units per point with the factory settings: a 12 pt size is SL = 384,
// one height step u = 25 % of 12 pt = 96, the baseline drop below the middle C = 384 x 0.85 - 192 =
// 134.4, the least height T2 = 64.
#include "layout/stretchy/fence_fixture.h"

#include <string>

#include "core/tables/ceqn_tables.h"
#include "layout/stretchy/delimiters/fence_geometry.h"
#include "layout/stretchy/delimiters/fence_stretch.h"

namespace fence_test {
namespace {

struct box_spec {
    int width, height, top, bottom, baseline;
};
// A box of 400 with its baseline at 300; one of 401 (odd against the semi-fixed 384); a tall one;
// one whose ink starts 100 below its top; an empty one.
constexpr box_spec k_plain{300, 400, 0, 400, 300};
constexpr box_spec k_odd{300, 401, 0, 401, 300};
constexpr box_spec k_tall{300, 900, 0, 900, 700};
constexpr box_spec k_low_ink{300, 500, 100, 500, 400};
constexpr box_spec k_empty{0, 0, 0, 0, 0};

class FenceStretch : public fence_fixture {
protected:
    ceq* stretched(int code, const box_spec& f, int mode, int level) {
        set_fenced(f.width, f.height, f.top, f.bottom, f.baseline);
        set_mode(mode, level);
        ceq* n = add_symbol(code, !fence_is_angle(code));
        fence_stretch(eqn.get(), n, fenced);
        return n;
    }
};

TEST_F(FenceStretch, ModesGiveHeightAndBaseline) {
    struct row {
        const char* what;
        int code;
        box_spec box;
        int mode, level;
        int height, baseline, fenced_baseline;
    };
    const row rows[] = {
        // Balanced: about the box's centre (its top plus half its ink), covering the farther end.
        {"balanced", cvariable_code_lbracket, k_plain, fence_mode_balanced, 0, 400, 334, 300},
        {"balanced, ink low in the box", cvariable_code_lbracket, k_low_ink, fence_mode_balanced, 0, 600, 434, 400},
        // Adjusted: the extent's bottom plus the level; a step rounds half up, so -96 rounds to -95
        // and the half step -48 to -47.
        {"adjusted", cvariable_code_lbracket, k_plain, fence_mode_adjusted, 0, 400, 300, 300},
        {"adjusted, one step down", cvariable_code_lbracket, k_plain, fence_mode_adjusted, -1, 305, 253, 300},
        // Centred: the box's middle and the delimiter's meet: both baselines 200 + 134.
        {"centred", cvariable_code_lbracket, k_plain, fence_mode_centred, 0, 400, 334, 334},
        // Semi-fixed: one size plus whole steps of what the box exceeds it by: (900 - 384) / 96
        // rounds to 5 steps, 384 + 96 + 480 = 960; centred on the box: 700 + 60 / 2.
        {"semi-fixed", cvariable_code_lbracket, k_plain, fence_mode_semi_fixed, 0, 384, 292, 300},
        {"semi-fixed, tall box", cvariable_code_lbracket, k_tall, fence_mode_semi_fixed, 1, 960, 730, 700},
        // The left parenthesis halves the odd difference 17 with its fraction, the others as integers.
        {"semi-fixed, left parenthesis", cvariable_code_lparen, k_odd, fence_mode_semi_fixed, 0, 384, 291, 300},
        {"semi-fixed, right parenthesis", cvariable_code_rparen, k_odd, fence_mode_semi_fixed, 0, 384, 292, 300},
        // Fixed: one size whatever the box; brackets take the baseline from the size's proportions
        // (326.4 + 2 x 96 x 0.85 = 489.6), parentheses from their middle (288 + 134.4).
        {"fixed", cvariable_code_lbracket, k_tall, fence_mode_fixed, 0, 384, 326, 700},
        {"fixed, two steps", cvariable_code_lbracket, k_plain, fence_mode_fixed, 2, 576, 489, 300},
        {"fixed, parenthesis", cvariable_code_lparen, k_plain, fence_mode_fixed, 2, 576, 422, 300},
        // Angle brackets follow the same modes.
        {"angle, fixed", cvariable_code_langle, k_plain, fence_mode_fixed, 2, 576, 489, 300},
        {"angle, adjusted", cvariable_code_rangle, k_tall, fence_mode_adjusted, 0, 900, 700, 700},
        {"angle, semi-fixed", cvariable_code_langle, k_tall, fence_mode_semi_fixed, 1, 960, 730, 700},
        // Nothing is shorter than 2 pt.
        {"empty box", cvariable_code_rbrace, k_empty, fence_mode_adjusted, 0, 64, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ceq* n = stretched(r.code, r.box, r.mode, r.level);
        EXPECT_EQ(n->box.left, 0);
        EXPECT_EQ(n->box.top, 0);
        EXPECT_EQ(n->box.bottom, r.height);
        EXPECT_EQ(n->baseline, r.baseline);
        EXPECT_EQ(fenced->baseline, r.fenced_baseline);
        EXPECT_TRUE(n->extent.equals(n->box));
        EXPECT_GT(n->box.right, 0);
        ceq_delete(n);
    }
}

TEST_F(FenceStretch, OverhangsLengthenAndANegativeOneStopsAtTheLeastHeight) {
    // 1 pt of overhang at each end.
    eqn->spacings[spacing_overhang_adjustment] = cunit(cunit::unit_point, 1.0f);
    ceq* n = stretched(cvariable_code_lbracket, k_plain, fence_mode_fixed, 0);
    EXPECT_EQ(n->box.bottom, 384 + 64);
    EXPECT_EQ(n->baseline, 358);  // 326.4 + 32
    ceq_delete(n);
    // -2 pt rounds to -63; a box of 400 stays taller than 2 pt after it.
    eqn->spacings[spacing_overhang_adjustment] = cunit(cunit::unit_point, -2.0f);
    n = stretched(cvariable_code_lbracket, k_plain, fence_mode_adjusted, 0);
    EXPECT_EQ(n->box.bottom, 400 - 126);
    EXPECT_EQ(n->baseline, 300 - 63);
    ceq_delete(n);
    // Around an empty box the overhang becomes half the least height.
    n = stretched(cvariable_code_lbracket, k_empty, fence_mode_adjusted, 0);
    EXPECT_EQ(n->box.bottom, 64);
    EXPECT_EQ(n->baseline, 32);
    ceq_delete(n);
}

// At 133 % the least height is 2.66 units, not a whole number: a box of 4 with overhangs of -1 would
// come to 2, below it, so the overhang becomes T((2.66 - 4) / 2) = 0.
TEST_F(FenceStretch, TheLeastHeightIsComparedWithItsFraction) {
    eqn->scale = 133;
    eqn->spacings[spacing_overhang_adjustment] = cunit(cunit::unit_point, -1.2f);  // -1.596 rounds to -1
    ceq* n = stretched(cvariable_code_lbracket, box_spec{10, 4, 0, 4, 3}, fence_mode_adjusted, 0);
    EXPECT_EQ(n->box.bottom, 4);
    EXPECT_EQ(n->baseline, 3);
    ceq_delete(n);
}

TEST_F(FenceStretch, SemiFixedWithoutAStepIsTheFixedHeight) {
    eqn->spacings[spacing_fence_height_increment] = cunit(cunit::unit_point, 0.0f);
    for (int mode : {fence_mode_semi_fixed, fence_mode_axis_semi_fixed, fence_mode_fixed}) {
        ceq* n = stretched(cvariable_code_rbracket, k_tall, mode, 3);
        EXPECT_EQ(n->box.bottom, 384) << mode;
        ceq_delete(n);
    }
}

TEST_F(FenceStretch, AxisModeHangsTheDelimiterOnTheMinusSign) {
    mychar minus;
    minus.name = eqn->font_names[3];
    minus.size = 12;
    minus.code = '-';
    minus.measure(static_cast<float>(k_scale));
    const int axis = (minus.box.top + minus.box.bottom) / 2;
    ASSERT_GT(axis, 32);   // the minus stands above the baseline,
    ASSERT_LT(axis, 192);  // below half the size
    for (int code : {cvariable_code_lparen, cvariable_code_rbrace, cvariable_code_langle}) {
        SCOPED_TRACE(code);
        ceq* n = stretched(code, k_tall, fence_mode_axis_semi_fixed, 0);
        // Five steps over 384: 864 high, its middle on the minus's.
        EXPECT_EQ(n->box.bottom, 864);
        EXPECT_NEAR(n->baseline - n->box.bottom / 2, axis, 1);
        EXPECT_EQ(fenced->baseline, 450 + 134);
        ceq_delete(n);
    }
}

TEST_F(FenceStretch, AngleBracketsAreAQuarterOfTheSizeOrASeventhOfTheBox) {
    struct row {
        box_spec box;
        int mode, width;
    };
    for (const row& r : {row{k_plain, fence_mode_adjusted, 96}, row{k_tall, fence_mode_adjusted, 128},
                         row{k_tall, fence_mode_balanced, 128}, row{k_tall, fence_mode_fixed, 96}}) {
        ceq* n = stretched(cvariable_code_rangle, r.box, r.mode, 0);
        EXPECT_EQ(n->box.right, r.width) << r.mode;
        EXPECT_EQ(n->cell.code, 0);  // no glyph
        ceq_delete(n);
    }
}

// A mode outside the table computes no height: the delimiter keeps the height and baseline of its
// last layout, not the far corner of where its template had put it.
TEST_F(FenceStretch, AnUnknownModeKeepsTheLastHeightAndBaseline) {
    ceq* n = stretched(cvariable_code_lbracket, k_plain, fence_mode_adjusted, 0);
    const int height = n->box.bottom, baseline = n->baseline;
    for (int layout = 0; layout < 3; ++layout) {
        // The template moves it beside the box.
        n->box.offset(310, 50);
        set_mode(6);
        fence_stretch(eqn.get(), n, fenced);
        EXPECT_EQ(n->box.top, 0);
        EXPECT_EQ(n->box.bottom, height) << layout;
        EXPECT_EQ(n->baseline, baseline);
        EXPECT_TRUE(n->extent.equals(n->box));
    }
}

TEST_F(FenceStretch, NothingWithoutTemplateBoxOrKnownCode) {
    set_fenced(300, 400, 0, 400, 300);
    ceq* free_node = ceq_new(ceq_kind_stretchy, cvariable_code_lparen, 0);
    free_node->info = new cinfo_stretch;
    free_node->box.set(1, 2, 3, 4);
    fence_stretch(eqn.get(), free_node, fenced);  // no parent
    EXPECT_EQ(free_node->box.right, 3);
    EXPECT_EQ(free_node->box.bottom, 4);
    ceq_free_tree(free_node);
    ceq* bar = add_symbol(cvariable_code_vertical_line, false);
    fence_stretch(eqn.get(), bar, fenced);
    EXPECT_EQ(bar->box.bottom, 0);
    ceq* paren = add_symbol(cvariable_code_lparen, true);
    fence_stretch(eqn.get(), paren, nullptr);
    fence_stretch(nullptr, paren, fenced);
    EXPECT_EQ(paren->box.bottom, 0);
}

}  // namespace
}  // namespace fence_test

namespace fence_test {
namespace {

// The choice between one glyph of the ten sizes and pieces, over the product fonts at 12 pt (32
// units per point). Ink heights of the sizes: parentheses 347 413 491 585 697 833 995 1244 1555
// 1943; brackets 345 410 489 583 695 ...; braces 345 409 488 581 693 ...; floors and ceilings 335
// 399/400 478 572 684 ...; open brackets 359 484 609 735 .... The first size whose midpoint with
// the next lies above the height is taken (600: the fourth, variant 3; open brackets variant 2).
// Up to the "Vertical Fences" threshold (330 % of 12 pt = 1267) a delimiter is one glyph; beyond it
// pieces, since every extender fits.
class FenceGlyphChoice : public fence_fixture {
protected:
    ceq* sized(int code, int height) {
        set_fenced(300, height, 0, height, height * 3 / 4);
        set_mode(fence_mode_adjusted);
        ceq* n = add_symbol(code, true);
        fence_stretch(eqn.get(), n, fenced);
        EXPECT_EQ(n->box.bottom, height);
        return n;
    }
};

TEST_F(FenceGlyphChoice, OneGlyphASizeVariantOrPieces) {
    struct row {
        int code, height;
        int single, variant, width;
        int cell_code;  // the glyph code the cell measured
    };
    const row rows[] = {
        {cvariable_code_lparen, 300, 1, 0, 97, 93},
        {cvariable_code_lparen, 600, 1, 3, 122, 96},
        {cvariable_code_lparen, 1266, 1, 7, 173, 100},
        {cvariable_code_lparen, 1267, 0, 0, 156, 93},  // the top piece's width
        {cvariable_code_rparen, 600, 1, 3, 122, 106},
        {cvariable_code_rparen, 2000, 0, 0, 155, 103},  // the bottom piece's
        {cvariable_code_lbracket, 600, 1, 3, 109, 56},
        {cvariable_code_lbracket, 2000, 0, 0, 128, 53},
        {cvariable_code_rbracket, 2000, 0, 0, 127, 63},
        // Braces: the top piece 115 wide and 93 in, the middle 24 in: 115 + 69; the right brace's
        // middle 115 + top 115 - extender 46. Their cell holds the top piece.
        {cvariable_code_lbrace, 600, 1, 3, 148, 36},
        {cvariable_code_lbrace, 2000, 0, 0, 184, 55},
        {cvariable_code_rbrace, 2000, 0, 0, 184, 59},
        // Floors measure the size chosen, ceilings stay at the smallest; built from pieces both are
        // as wide as the smallest.
        {cvariable_code_lfloor, 600, 1, 3, 109, 56},
        {cvariable_code_lfloor, 2000, 0, 0, 95, 53},
        {cvariable_code_rceil, 600, 1, 3, 95, 103},
        {cvariable_code_lceil, 2000, 0, 0, 95, 93},
        {cvariable_code_lbbracket, 600, 1, 3, 115, 36},
        {cvariable_code_rbbracket, 2000, 0, 0, 130, 43},
        {cvariable_code_lopenbracket, 600, 1, 2, 111, 95},
        {cvariable_code_ropenbracket, 2000, 0, 0, 127, 103},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.code) + " at " + std::to_string(r.height));
        ceq* n = sized(r.code, r.height);
        EXPECT_EQ(choice(n).variant_used, r.single);
        EXPECT_EQ(choice(n).variant, r.variant);
        EXPECT_EQ(n->box.right, r.width);
        EXPECT_EQ(n->cell.code, r.cell_code);
        ceq_delete(n);
    }
}

// Without a threshold the largest size is the limit: between the midpoint of the last two sizes
// (1749) and the largest (1943) the largest, beyond it pieces.
TEST_F(FenceGlyphChoice, WithoutAThresholdTheLargestSizeIsTheLimit) {
    eqn->spacings[spacing_vertical_fences] = cunit(cunit::unit_percent, 0.0f);
    struct row {
        int height, single, variant;
    };
    for (const row& r : {row{1266, 1, 7}, row{1700, 1, 8}, row{1800, 1, 9}, row{1942, 1, 9}, row{1944, 0, 0}}) {
        ceq* n = sized(cvariable_code_rparen, r.height);
        EXPECT_EQ(choice(n).variant_used, r.single) << r.height;
        EXPECT_EQ(choice(n).variant, r.variant) << r.height;
        ceq_delete(n);
    }
}

std::string name_of(const ceq* n) { return std::string(n->cell.name.data(), n->cell.name.length()); }

TEST_F(FenceGlyphChoice, CellTakesTheFontOfItsSizeAndItsPointSize) {
    // 12.4 pt: parentheses round it, the others keep the fraction.
    eqn->sizes[0] = cunit(cunit::unit_point, 12.4f);
    ceq* paren = sized(cvariable_code_lparen, 300);
    EXPECT_FLOAT_EQ(paren->cell.size, 12.0f);
    EXPECT_EQ(name_of(paren), "QVVariableA");
    ceq* bracket = sized(cvariable_code_rbracket, 300);
    EXPECT_FLOAT_EQ(bracket->cell.size, 12.4f);
    EXPECT_EQ(name_of(bracket), "QVVariableB");
    // At the script size the slot moves by 16.
    eqn->font_names[12 + 16] = "QVVariableD";
    fence->size_level = 1;
    ceq* script_paren = sized(cvariable_code_lparen, 300);
    EXPECT_EQ(name_of(script_paren), "QVVariableD");
}

// The font the rest of the program names for a delimiter drawn as one of its sizes (picture export)
// is the font of its glyph series.
TEST(FenceMembers, SizeVariantsLiveInTheFontOfTheirGlyphSeries) {
    for (int code = 0; code < cvariable_code_count; ++code) {
        const fence_member* m = fence_member_of(code);
        if (m == nullptr) continue;
        EXPECT_EQ(ceqn_stretchy_font_class(code), ceqn_symbol_at(m->glyph)->font_slot) << code;
        EXPECT_EQ(m->piece_count, code == cvariable_code_lbrace || code == cvariable_code_rbrace ? 4 : 3);
    }
}

}  // namespace
}  // namespace fence_test
