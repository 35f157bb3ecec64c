// Characters measured with their accents, empty slots, and the row that places them.

#include "layout/elements/chars/char_layout.h"

#include <gtest/gtest.h>

#include "layout/geometry/row_spacing.h"
#include "layout/layout_fixture.h"

namespace {

using layout_test::fixture;

// Helpers turn the equation's spacing settings into layout units at 12 pt, so each expectation
// follows whatever values the fixture's equation holds.
class CharLayout : public fixture {
protected:
    // Converts spacing i from its own unit at a 12 pt size, then rounds, so it compares directly
    // with the integer boxes the layout writes.
    int spacing(int i) { return round_to_int(eqn->cunit_to_layout(eqn->spacings[i], 12.0f)); }
    // The part of the 12 pt size left after taking spacing 98's value as a percentage, truncated:
    // a value of 15 on a size of 1200 layout units gives 1020.
    int ascent_floor() { return static_cast<int>(eqn->to_layout(12.0f) * (100 - eqn->spacings[98].value) / 100); }
    // The new node takes position as its subkind and symbol as its code, while accent_code goes
    // into its cinfo_accent record; the node is returned so a test can read its box after layout.
    ceq* accent(ceq* on, int position, int accent_code, int symbol) {
        ceq* a = ceq_new(ceq_kind_accent, position, symbol);
        a->info = new cinfo_accent(accent_code);
        ceq_attach_accent(on, position, a);
        return a;
    }
    // Upright or italic whatever its style says.
    void set_face(ceq* c, int face) {
        c->flags |= CEQ_HAS_FACE;
        c->cell.face = face;
    }
};

// With nothing in the row, the box is sized from the font alone: a size of 1200 gives ascent 1020,
// descent 180, width trunc(510), height 1200 and baseline 1020.
TEST_F(CharLayout, AnEmptyBoxIsHalfItsAscentWide) {
    eqn->invalidate_node_forced(root);
    const float size = eqn->to_layout(12.0f);
    const float a = size * 0.85f;
    const float d = size * 0.15f;
    EXPECT_EQ(root->box.width(), static_cast<int>(a * 0.5f));
    EXPECT_EQ(root->box.height(), static_cast<int>(a + d));
    EXPECT_EQ(root->baseline, static_cast<int>(a));
    // The ink sits one unit in from the left and one above the bottom, but reaches the full width
    // on the right.
    EXPECT_EQ(root->extent.left, 1);
    EXPECT_EQ(root->extent.bottom, root->box.height() - 1);
    EXPECT_EQ(root->extent.right, root->box.width());
}

TEST_F(CharLayout, ACharacterBoxIsItsInkOverTheRowAscent) {
    ceq* a = add_char(ceq_char_typed, 'a');
    eqn->invalidate_node_forced(root);
    const myrect& g = a->cell.box;  // y up: top is the ink bottom
    // A short letter still gets the floor; only ink that rises above it raises the ascent.
    const int ascent = std::max(ascent_floor(), g.bottom);
    EXPECT_EQ(a->box.width(), g.width());
    EXPECT_EQ(a->box.height(), a->cell.descent + ascent);
    EXPECT_EQ(a->baseline, ascent);
    // Glyph coordinates point up, so each edge is turned into a distance down from the box top:
    // with ascent 1020, ink top 700 gives extent.top 320 and ink bottom -10 gives extent.bottom
    // 1030.
    EXPECT_EQ(a->extent.top, ascent - g.bottom);
    EXPECT_EQ(a->extent.bottom, ascent - g.top);
    // The row aligns its children on the largest baseline.
    EXPECT_EQ(root->baseline, ascent);
}

TEST_F(CharLayout, PlusAndMinusSymbolsSitOnTheRowMiddle) {
    ceq* plus = add_char(ceq_char_symbol, ceqn_symbol_plus);
    // Symbol 100 is there to contrast with the plus: it keeps the ordinary baseline rule.
    ceq* other = add_char(ceq_char_symbol, 100);
    eqn->invalidate_node_forced(root);
    const int a = ascent_floor();
    const int d = static_cast<int>(eqn->to_layout(12.0f) * eqn->spacings[98].value / 100);
    // The ink's middle goes to the middle of the row's ascent plus descent: with a = 1020, d = 180
    // and ink from 300 to 700, the baseline is 500 + 1020 - 600 = 920.
    EXPECT_EQ(plus->baseline, (plus->extent.top + plus->extent.bottom) / 2 + a - (a + d) / 2);
    EXPECT_EQ(other->baseline, std::max(a, other->cell.box.bottom));
}

TEST_F(CharLayout, AnAccentAboveIsCentredOnTheInkAndFurtherRightOnItalics) {
    for (int face : {0, 2}) {
        SCOPED_TRACE(face);
        // Each face starts from a fresh tree holding one character, so the accent from the
        // previous pass does not carry over.
        ceq_free_tree(root);
        root = ceq_new_box(0, 0);
        eqn->set_root(root);
        ceq* c = add_char(ceq_char_typed, 'a');
        set_face(c, face);
        ceq* dot = accent(c, 2, 8, 171);
        eqn->invalidate_node_forced(root);
        const int ink_top_above_baseline = c->cell.box.bottom;
        const int ink_width = c->cell.box.width();
        int shift = 0;
        // On face 2 the accent's centre moves right by 0.15 of the 12 pt size, truncated in layout
        // units.
        if (face == 2) shift = static_cast<int>(eqn->to_layout(0.15f * 12.0f));
        // Centred over the ink plus the shift: ink 500, shift 180 and an accent 100 wide give an
        // offset of round(290) = 290.
        EXPECT_EQ(dot->box.left - (c->extent.left), round_to_int((ink_width + shift - dot->box.width()) * 0.5f));
        // Negative is upward: the accent clears the ink by spacing 40 but never sits lower than
        // spacing 37 above the baseline, so ink top 600, spacing 40 of 50 and spacing 37 of 700
        // give -700.
        const int expected_bottom = std::min(-ink_top_above_baseline - spacing(40), -spacing(37));
        EXPECT_EQ(dot->box.bottom - c->baseline, expected_bottom);
        // The character's box starts at the origin and takes the accent in; its ink too.
        EXPECT_EQ(c->box.top, 0);
        EXPECT_EQ(c->box.left, 0);
        EXPECT_LE(c->extent.top, dot->box.top);
        EXPECT_EQ(dot->box.top, 0);
    }
}

TEST_F(CharLayout, APrimeSitsRightOfTheInkAndWidensTheAdvance) {
    ceq* f = add_char(ceq_char_typed, 'f');
    ceq* g = add_char(ceq_char_typed, 'g');
    eqn->invalidate_node_forced(root);
    const int plain = ceqn_pair_advance(eqn.get(), f, g);
    ceq* prime = accent(f, 1, 5, 388);
    // Only the path from f up is marked, so the non-forced layout that follows must still notice
    // the new prime.
    eqn->mark_dirty_upwards(f);
    eqn->invalidate_node(root);
    EXPECT_EQ(prime->box.left - f->extent.right, spacing(100));
    EXPECT_EQ(prime->box.bottom, f->baseline - spacing(39));
    const int with_prime = ceqn_pair_advance(eqn.get(), f, g);
    const int gap = round_to_int(eqn->dimension(eqn->gap[0][0], eqn->to_layout(12.0f)));
    // The pair advance is f's whole box, which now includes the prime, plus g's origin, the first
    // gap at 12 pt and spacing 102.
    EXPECT_EQ(with_prime, f->box.width() + g->cell.origin_x + gap + spacing(102));
    EXPECT_GT(with_prime, plain);
}

TEST_F(CharLayout, ThroughBarsSpanTheInk) {
    ceq* c = add_char(ceq_char_typed, 'x');
    ceq* bar = accent(c, 4, caccent_midbar, 290);
    ceq* vertical = accent(c, 4, caccent_vertical_bar, 0);
    eqn->invalidate_node_forced(root);
    // Spacing 47 gives the bar thickness, held to at least one unit so a zero setting still yields
    // a visible bar.
    const int t = std::max(spacing(47), 1);
    const int point = static_cast<int>(eqn->to_layout(1.0f));
    EXPECT_EQ(bar->box.width(), c->cell.box.width());
    EXPECT_EQ(bar->box.height(), t);
    EXPECT_EQ(bar->code, spacing(7));  // its thickness from its own layout
    EXPECT_EQ(vertical->box.width(), t);
    EXPECT_EQ(vertical->box.height(), c->cell.box.height() + 2 * point);
    // The vertical bar reaches a point above and below the ink: the character's box grew by them.
    EXPECT_EQ(vertical->box.top, c->baseline - c->cell.box.bottom - point);
    EXPECT_EQ(c->box.bottom, vertical->box.bottom);
}

TEST_F(CharLayout, ACharacterAfterAHorizontalStrutTakesItsWidth) {
    // Value 3: a strut as wide as its font size (the strut element measures it), wider than "m".
    ceq* strut = ceq_new(ceq_kind_mathstrut_h, 0, 3);
    append(strut);
    ceq* c = add_char(ceq_char_typed, 'm');
    eqn->invalidate_node_forced(root);
    // The strut's ink width is the width the character takes after it.
    const int w = strut->extent.width();
    ASSERT_GT(w, c->extent.width());
    EXPECT_EQ(c->box.width(), w);
    // With the strut's value 3 the ink is centred: a strut 1200 wide around ink 800 wide gives a
    // left of 200.
    EXPECT_EQ(c->extent.left, (w - c->extent.width()) / 2);
    // Value 5 moves the ink so that it ends at the strut's width.
    strut->code = 5;
    eqn->invalidate_node_forced(root);
    EXPECT_EQ(c->extent.right, w);
}

// A cell size far beyond any font (set on a node made elsewhere than from bounded text) is measured
// at the largest font, for the character and its accent, without an undefined conversion on the way.
TEST_F(CharLayout, AnAbsurdPointSizeIsMeasuredAtTheLargestFont) {
    ceq* large = add_char(ceq_char_typed, 'x');
    ceq* absurd = add_char(ceq_char_typed, 'x');
    // The character and its accent both carry the size, so measuring each has to cope with it.
    for (auto [c, size] : {std::pair{large, 1.0e5f}, std::pair{absurd, 1.0e10f}}) {
        c->flags |= CEQ_HAS_POINTSIZE;
        c->cell.size = size;
        ceq* a = accent(c, caccent_above, 0, 200);
        a->flags |= CEQ_HAS_POINTSIZE;
        a->cell.size = size;
    }
    eqn->invalidate_node_forced(root);
    EXPECT_GT(large->cell.box.width(), 0);
    // Both sizes lie past the largest font, so both give the same measurement.
    EXPECT_TRUE(absurd->cell.box.equals(large->cell.box));
    EXPECT_EQ(absurd->box.width(), large->box.width());
    EXPECT_EQ(absurd->box.height(), large->box.height());
}

TEST_F(CharLayout, AnOwnPointSizeOverridesTheSizeLevel) {
    ceq* plain = add_char(ceq_char_typed, 'x');
    ceq* own = add_char(ceq_char_typed, 'x');
    own->flags |= CEQ_HAS_POINTSIZE;
    own->cell.size = 24.0f;
    ceq* unset = add_char(ceq_char_typed, 'x');  // flagged without a size: the level's size
    unset->flags |= CEQ_HAS_POINTSIZE;
    // The flag is set but the size is zero, so the level's 12 pt is used.
    unset->cell.size = 0.0f;
    eqn->invalidate_node_forced(root);
    EXPECT_EQ(plain->cell.size, 12.0f);
    EXPECT_EQ(own->cell.size, 24.0f);
    EXPECT_EQ(unset->cell.size, 12.0f);
    EXPECT_GT(own->cell.box.width(), plain->cell.box.width());
    EXPECT_TRUE(unset->cell.box.equals(plain->cell.box));
}

TEST_F(CharLayout, GreekSymbolsOutsideTheGreekFontsAreRemapped) {
    EXPECT_EQ(ceqn_symbol_glyph_remap(67), 71);
    EXPECT_EQ(ceqn_symbol_glyph_remap(126), 119);
    // A code with no entry maps to itself.
    EXPECT_EQ(ceqn_symbol_glyph_remap(65), 65);
    ceq* g = add_char(ceq_char_symbol, 0);  // upper-case Greek, style 4
    // Style 4 is given a face outside the Greek fonts, so the layout has to remap the symbol's
    // glyph.
    eqn->styles[4].name = "Times New Roman";
    eqn->invalidate_node_forced(root);
    const auto code = static_cast<std::uint16_t>(ceqn_symbol_at(0)->code);
    EXPECT_EQ(g->cell.code, ceqn_symbol_glyph_remap(code));
}

}  // namespace

namespace {

// Twice the widths of the usual made-up fonts.
class wide_fonts : public layout_test::formula_fonts {
public:
    // Non-blank glyphs come back twice as wide in both ink and advance; blank glyphs and failed
    // measurements pass through unchanged.
    std::optional<qv::platform::glyph_metrics> measure_glyph(const qv::platform::logical_font& f,
                                                             std::uint16_t code) override {
        auto g = formula_fonts::measure_glyph(f, code);
        if (g && !g->is_blank()) {
            g->black_box_x *= 2;
            g->cell_inc_x *= 2;
        }
        return g;
    }
};

class KeptMetrics : public layout_test::fixture {};

TEST_F(KeptMetrics, KeptGlyphMetricsEqualAFreshMeasurement) {
    ceq* a = add_char(ceq_char_typed, 'k');
    eqn->invalidate_node_forced(root);
    // The copy keeps the character's code and font settings; measuring it at the equation's scale
    // fills in fresh metrics to compare with.
    mychar fresh = a->cell;
    fresh.measure(static_cast<float>(eqn->scale));
    EXPECT_EQ(a->cell.advance, fresh.advance);
    EXPECT_EQ(a->cell.origin_x, fresh.origin_x);
    EXPECT_TRUE(a->cell.box.equals(fresh.box));
    EXPECT_EQ(a->cell.ascent, fresh.ascent);
    const int narrow = a->cell.box.width();

    // Another measuring context: nothing kept from the first one is used.
    the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::make_shared<wide_fonts>()));
    eqn->invalidate_node_forced(root);
    EXPECT_EQ(a->cell.box.width(), 2 * narrow);
}

}  // namespace
