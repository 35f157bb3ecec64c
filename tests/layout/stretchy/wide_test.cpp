// Braces, brackets and parentheses over and under a box, and the wide hat and tilde: the choice
// between one glyph of the series and pieces, the variant, heights and baselines, and pictures at
// three widths. Measured with the product fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_tables.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/stretchy/cvariable_wide.h"
#include "layout/stretchy/stretchy_pictures.h"
#include "support/tree_builders.h"

namespace {

constexpr int k_codes[] = {
    cvariable_code_overbrace, cvariable_code_underbrace, cvariable_code_overbracket, cvariable_code_underbracket,
    cvariable_code_overparen, cvariable_code_underparen, cvariable_code_overtilde,   cvariable_code_overhat,
};

// A wide symbol of `code` in an over or under template at `level` over a box `width` wide, in an
// equation at 32 units a point (12 pt: 384 units).
struct wide_setup {
    ceqn eqn;
    ceq* templ = nullptr;
    ceq* content = nullptr;
    ceq* symbol = nullptr;

    explicit wide_setup(int code, int level = 0, std::uint32_t scale = 3200) {
        eqn.scale = scale;
        const wide_member* m = wide_member_of(code);
        templ = ceq_new(ceq_kind_template, m->under ? ctempl_code_under : ctempl_code_over, 0);
        templ->size_level = level;
        content = ceq_new_box(0, level);
        symbol = cvariable_new_node(code);
        symbol->size_level = level;
        qv::test::append_child(templ, content);
        qv::test::append_child(templ, symbol);
        eqn.set_root(templ);
    }
    const wide_member& member() const { return *wide_member_of(symbol->subkind); }
    void stretch(int width) {
        content->box.set(0, 0, width, 100);
        cvariable_element::of(symbol)->stretch(&eqn, symbol, content);
    }
    const cinfo_stretch& choice() const { return dynamic_cast<const cinfo_stretch&>(*symbol->info); }
    // A glyph of the symbol's table measured as the symbol measures: in `slot` at the node's size.
    mychar glyph(int entry, int offset, int slot) {
        mychar c;
        c.name = eqn.font_names[slot];
        c.face = 0;
        c.size = std::trunc(eqn.font_size_for_node(symbol));
        c.code = static_cast<std::uint16_t>(ceqn_symbol_at(entry)->code + offset);
        c.measure(100.0f);
        return c;
    }
    mychar variant(int v) { return glyph(member().series, v, ceqn_symbol_at(member().series)->font_slot); }
    int variant_width(int v) { return variant(v).box.width(); }
};

TEST(WideStretch, NarrowContentTakesTheSmallestGlyphWhateverTheThreshold) {
    // Below 1.5 x 12 pt = 576 units one glyph is used even with spacing 68 at 0 and room for pieces.
    for (int code : k_codes) {
        for (float threshold : {0.0f, 500.0f}) {
            SCOPED_TRACE(testing::Message() << code << " spacing 68 " << threshold);
            wide_setup s(code);
            s.eqn.spacings[spacing_horizontal_fences] = cunit(cunit::unit_percent, threshold);
            s.stretch(575);
            EXPECT_EQ(s.choice().variant_used, 1);
            EXPECT_EQ(s.symbol->box.width(), 575);
            EXPECT_EQ(s.symbol->cell.code, (ceqn_symbol_at(s.member().series)->code + s.choice().variant) & 0xFFFF);
            const mychar v = s.variant(s.choice().variant);
            EXPECT_EQ(s.symbol->box.height(), v.box.height());
            EXPECT_EQ(s.symbol->extent.height(), v.box.height());
            // Over symbols stand on their bottom edge, under symbols on their glyph's baseline.
            EXPECT_EQ(s.symbol->baseline, s.member().under ? v.box.bottom : v.box.height());
        }
    }
}

TEST(WideStretch, WithoutAThresholdTheWidestVariantDecidesBetweenGlyphAndPieces) {
    for (int code : k_codes) {
        SCOPED_TRACE(code);
        wide_setup probe(code);
        const int w9 = probe.variant_width(9);
        ASSERT_GT(w9, 576);
        const bool pieces = probe.member().left >= 0;
        for (int width : {w9 - 1, w9, w9 * 3}) {
            wide_setup s(code);
            s.eqn.spacings[spacing_horizontal_fences] = cunit(cunit::unit_percent, 0.0f);
            s.stretch(width);
            const bool glyph = width < w9 || !pieces;
            EXPECT_EQ(s.choice().variant_used, glyph ? 1 : 0) << width;
            if (glyph) {
                // Beyond the last midpoint the widest variant is stretched.
                if (width >= w9) {
                    EXPECT_EQ(s.choice().variant, 9);
                }
            } else {
                EXPECT_EQ(s.choice().variant, 0);
                EXPECT_EQ(s.symbol->box.width(), width);
            }
        }
    }
}

TEST(WideStretch, AVariantIsChosenAtTheMidpointsOfTheSeriesWidths) {
    wide_setup probe(cvariable_code_overparen);
    for (int i = 0; i < 9; ++i) {
        const int mid = (probe.variant_width(i) + probe.variant_width(i + 1)) / 2;
        if (mid < 576) continue;  // the first test of the choice keeps the smallest glyph
        for (int width : {mid - 1, mid}) {
            wide_setup s(cvariable_code_overparen);
            // A threshold beyond every width, so that a glyph is always used.
            s.eqn.spacings[spacing_horizontal_fences] = cunit(cunit::unit_percent, 10000.0f);
            s.stretch(width);
            ASSERT_EQ(s.choice().variant_used, 1);
            EXPECT_EQ(s.choice().variant, width == mid ? i + 1 : i) << "midpoint " << i << " at " << mid;
        }
    }
}

TEST(WideStretch, PiecesGiveTheHeightOfTheirEndAndMiddle) {
    for (int code : k_codes) {
        wide_setup s(code);
        if (s.member().left < 0) continue;
        SCOPED_TRACE(code);
        s.eqn.spacings[spacing_horizontal_fences] = cunit(cunit::unit_percent, 0.0f);
        s.stretch(4000);
        ASSERT_EQ(s.choice().variant_used, 0);
        EXPECT_EQ(s.choice().variant, 0);
        const mychar left = s.glyph(s.member().left, 0, ceqn_symbol_at(s.member().left)->font_slot);
        if (s.member().under) {
            const mychar v0 = s.variant(0);
            EXPECT_EQ(s.symbol->box.height(), v0.box.height());
            EXPECT_EQ(s.symbol->baseline, v0.box.bottom);
        } else if (s.member().middle >= 0) {
            const mychar middle = s.glyph(s.member().middle, 0, ceqn_symbol_at(s.member().middle)->font_slot);
            EXPECT_EQ(s.symbol->box.height(), middle.box.bottom - left.box.top);
            EXPECT_EQ(s.symbol->baseline, middle.box.bottom);
            EXPECT_EQ(s.symbol->cell.code, left.code);
        } else {
            EXPECT_EQ(s.symbol->box.height(), left.box.height());
            EXPECT_EQ(s.symbol->baseline, left.box.height());
            EXPECT_EQ(s.symbol->cell.code, left.code);
        }
    }
}

TEST(WideStretch, NoRoomForAnExtensionKeepsAGlyph) {
    // Content past the threshold (1.5 em, and spacing 68 at 0.1 pt) but too narrow for the ends
    // (and a brace's middle) with an extension between: a glyph; twice as wide: pieces.
    for (int code : {cvariable_code_overbrace, cvariable_code_underbracket, cvariable_code_overparen}) {
        SCOPED_TRACE(code);
        wide_setup probe(code);
        const wide_member& m = probe.member();
        auto ink = [&](int entry) { return probe.glyph(entry, 0, ceqn_symbol_at(entry)->font_slot); };
        const mychar l = ink(m.left), r = ink(m.right), e = ink(m.extension);
        int ends = l.advance - l.origin_x + r.origin_x + r.box.width();
        int extensions = e.box.width();
        if (m.middle >= 0) {
            ends += ink(m.middle).advance;
            extensions *= 2;
        }
        const int least = std::max(ends + extensions, 577);
        for (int width : {least - 1, least}) {
            if (width < 577) continue;
            wide_setup s(code);
            s.eqn.spacings[spacing_horizontal_fences] = cunit(cunit::unit_point, 0.1f);
            s.stretch(width);
            EXPECT_EQ(s.choice().variant_used, width < ends + extensions ? 1 : 0) << width;
        }
    }
}

TEST(WideStretch, TheHatAndTildeAreAlwaysOneGlyph) {
    for (int code : {cvariable_code_overhat, cvariable_code_overtilde}) {
        wide_setup s(code);
        s.eqn.spacings[spacing_horizontal_fences] = cunit(cunit::unit_percent, 0.0f);
        s.stretch(20000);
        EXPECT_EQ(s.choice().variant_used, 1);
        EXPECT_EQ(s.choice().variant, 9);
        EXPECT_EQ(s.symbol->box.width(), 20000);
        EXPECT_EQ(s.symbol->baseline, s.symbol->box.height());
    }
}

TEST(WideStretch, LeavesANodeWithoutParentOrContentAlone) {
    wide_setup s(cvariable_code_overbrace);
    ceq* orphan = cvariable_overbrace::new_node();
    orphan->box.set(1, 2, 3, 4);
    s.content->box.set(0, 0, 900, 100);
    cvariable_overbrace::instance.stretch(&s.eqn, orphan, s.content);
    EXPECT_EQ(orphan->box.right, 3);
    EXPECT_EQ(orphan->box.bottom, 4);
    s.symbol->box.set(1, 2, 3, 4);
    cvariable_overbrace::instance.stretch(&s.eqn, s.symbol, nullptr);
    cvariable_underbrace::instance.stretch(&s.eqn, s.symbol, s.content);  // another code
    EXPECT_EQ(s.symbol->box.right, 3);
    ceq_free_tree(orphan);
}

TEST(WideStretch, ScriptSizesChooseInTheScriptFontsButDrawInTheSymbolsOwn) {
    // At size index 1 the choice measures in the slot 16 on, the glyph is the unmoved slot's.
    wide_setup s(cvariable_code_overbracket, 1);
    s.eqn.font_names[ceqn_symbol_at(ceqn_symbol_overbracket)->font_slot + 16] = "Liberation Sans";
    s.stretch(300);
    EXPECT_EQ(s.symbol->cell.name.c_str(),
              std::string(s.eqn.font_names[ceqn_symbol_at(ceqn_symbol_overbracket)->font_slot].c_str()));
}

// The underbrace measured its glyph at its size in whole points, the other wide symbols at their
// size in whole layout units: at 4.2 pt (35 % of 12) it came out at 4 pt, flatter than the glyph
// drawn, and its cell held a size in another unit than its siblings'. All measure alike now.
TEST(WideStretch, TheUnderbraceMeasuresLikeTheOtherWideSymbols) {
    for (int code : {cvariable_code_underbrace, cvariable_code_underbracket, cvariable_code_overbrace}) {
        SCOPED_TRACE(code);
        wide_setup s(code, 2);
        s.stretch(300);
        const mychar v = s.variant(s.choice().variant);
        EXPECT_FLOAT_EQ(s.symbol->cell.size, 134.0f);  // trunc(4.2 x 32)
        EXPECT_EQ(s.symbol->box.height(), v.box.height());
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures: every wide symbol, one per row, over content of three widths: narrow (one glyph), a
// wider variant, and wide (pieces for the braces, brackets and parentheses).

void paint_wide(pictures::canvas_ptr& out, int form, std::uint32_t scale) {
    const float widths_pt[] = {14.0f, 30.0f, 90.0f};
    std::vector<std::unique_ptr<wide_setup>> rows;
    int y = pictures::k_margin, right = 0;
    const int gap = static_cast<int>(scale * 14 / 100);
    for (int code : k_codes) {
        auto s = std::make_unique<wide_setup>(code, 0, scale);
        s->stretch(static_cast<int>(s->eqn.to_layout(widths_pt[form])));
        s->symbol->box.offset(pictures::k_margin, y);
        y = s->symbol->box.bottom + gap;
        right = std::max(right, s->symbol->box.right);
        rows.push_back(std::move(s));
    }
    out = std::make_unique<pictures::canvas>(right + pictures::k_margin, y - gap + pictures::k_margin, scale);
    for (auto& s : rows) {
        out->painter.eqn = &s->eqn;
        out->painter.draw_element(&out->dc, s->symbol);
    }
}

TEST(WidePictures, EverySymbolAtThreeWidthsMatchesItsReference) {
    const char* names[] = {"glyph", "variant", "pieces"};
    for (std::uint32_t scale : {100u, 400u}) {
        for (int form = 0; form < 3; ++form) {
            pictures::canvas_ptr c;
            paint_wide(c, form, scale);
            pictures::expect_matches_reference(c->bm, std::string("wide_") + names[form] + "_" + std::to_string(scale));
        }
    }
}

}  // namespace
