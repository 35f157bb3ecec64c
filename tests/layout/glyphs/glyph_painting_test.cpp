// Glyph painting: characters at their baseline, glyphs stretched into rectangles, and delimiters
// assembled from pieces, including piece sets whose extender cannot close the gap.
#include <gtest/gtest.h>

#include "support/ink_box.h"

#include "core/base/myfont.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/chars/char_painting.h"
#include "layout/paint/ceqn_draw.h"

using qv::platform::bitmap;
using qv::platform::memory_dc;
using qv::platform::pixel_rect;
using qv::platform::rgb_white;

namespace {

// Symbol-table pieces of the tall left parenthesis and of the wide over-brace, and a glyph whose
// ink sits low on its baseline (so a run of it as an extender would climb instead of descend).
constexpr int k_paren_top = 369, k_paren_ext = 368, k_paren_bottom = 367;
constexpr int k_brace_left = 357, k_brace_mid = 356, k_brace_right = 354, k_brace_ext = 355;
constexpr int k_low_dots = 246;

struct canvas {
    bitmap bm;
    memory_dc dc;
    ceqn eqn;
    ceqn_draw painter;

    canvas(int w, int h, std::uint32_t scale = 100) : bm(w, h) {
        bm.fill(rgb_white);
        dc.select_bitmap(&bm);
        eqn.scale = scale;
        painter.eqn = &eqn;
        set_font_quality(font_quality_nonantialiased);
    }
    ~canvas() { set_font_quality(font_quality_proof); }

    pixel_rect ink() const { return qv::test::ink_box(bm); }
    bool row_has_ink(int y, int x0, int x1) const {
        for (int x = x0; x < x1; ++x)
            if (bm.pixel(x, y) != rgb_white) return true;
        return false;
    }
    bool column_has_ink(int x, int y0, int y1) const {
        for (int y = y0; y < y1; ++y)
            if (bm.pixel(x, y) != rgb_white) return true;
        return false;
    }
};

myfont serif(float size) { return myfont("Times New Roman", 0, size); }

ceq* stretchy(int left, int top, int right, int bottom, int baseline = 0) {
    ceq* n = ceq_new(ceq_kind_stretchy, 3, 0);
    n->box.set(left, top, right, bottom);
    n->extent.set(0, 0, right - left, bottom - top);
    n->baseline = baseline;
    return n;
}

TEST(GlyphPainting, TheSumSymbolPaintsTheGlyphOfTheEquationsSumChoice) {
    canvas c(60, 60);
    ceq* sum = ceq_new(ceq_kind_char, 2, ceqn_symbol_sum);
    sum->info = new cinfo_char;
    sum->cell.name = "Times New Roman";
    sum->cell.size = 12;
    sum->box.set(5, 5, 40, 40);
    for (int choice : {1, 3}) {
        SCOPED_TRACE(choice);
        c.eqn.set_sum_choice(choice);
        paint_char(&c.dc, &c.painter, sum);
        const int chosen = ceqn_sum_symbol_at(choice - 1)->code;
        EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_sum)->code, chosen);
        EXPECT_EQ(sum->cell.code, chosen);
    }
    ceqn_apply_sum_choice(2);
    ceq_free_tree(sum);
}

TEST(GlyphPainting, DrawCharOutputsTheLowByteAtTheBaseline) {
    canvas a(120, 80), b(120, 80);
    a.painter.draw_char(&a.dc, serif(40), 10, 50, 0x141);
    b.painter.draw_char(&b.dc, serif(40), 10, 50, 0x41);
    const pixel_rect ink = a.ink();
    ASSERT_FALSE(ink.is_empty());
    EXPECT_LE(ink.bottom, 51);  // "A" stands on the baseline
    EXPECT_GT(ink.bottom, 46);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(a.bm.pixel(x, y), b.bm.pixel(x, y)) << x << "," << y;
    a.painter.draw_char(nullptr, serif(40), 10, 50, 0x41);  // no context: nothing, no crash
}

// A size far beyond any font (a cell made elsewhere than from bounded text) reaches the font request
// saturated: it paints as the largest size the fonts make, with no undefined conversion on the way.
TEST(GlyphPainting, AnAbsurdCharacterSizePaintsAsTheLargestFontSize) {
    canvas largest(80, 80);
    // The glyph at the largest size the fonts make, placed so that the window shows the left edge of
    // its ink halfway up.
    qv::platform::logical_font lf;
    lf.face_name = "Times New Roman";
    lf.height = -1000000;
    largest.dc.select_font(lf);
    const auto m = largest.dc.get_glyph_outline_metrics('o');
    ASSERT_TRUE(m.has_value());
    const int x = 40 - m->origin_x, baseline = 40 + m->origin_y - static_cast<int>(m->black_box_y / 2);
    largest.painter.draw_char(&largest.dc, serif(1.0e6f), x, baseline, 'o');
    ASSERT_FALSE(largest.ink().is_empty());
    for (float size : {1.0e10f, 3.0e38f}) {
        canvas c(80, 80);
        c.painter.draw_char(&c.dc, serif(size), x, baseline, 'o');
        c.painter.draw_double_byte_char(&c.dc, serif(size), 200, 60, 'o');
        myrect outside;
        outside.set(100, 0, 120, 20);
        c.painter.draw_glyph_in_rect(&c.dc, serif(size), outside, 'o');
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(c.bm.pixel(x, y), largest.bm.pixel(x, y)) << size << " at " << x << "," << y;
    }
    // A negative size asks for the cell height instead; the most negative one saturates as well.
    myfont negative = serif(12);
    negative.size = -1.0e10f;
    canvas c(80, 80);
    c.painter.draw_char(&c.dc, negative, x, baseline, 'o');
    EXPECT_FALSE(c.ink().is_empty());
}

TEST(GlyphPainting, AGlyphInARectangleFillsItExactly) {
    struct row {
        myrect target;
        bool by_height;
    };
    auto rect = [](int l, int t, int r, int b) {
        myrect m;
        m.set(l, t, r, b);
        return m;
    };
    for (const row& r :
         {row{rect(20, 20, 140, 50), false}, row{rect(30, 10, 60, 90), true}, row{rect(5, 40, 15, 44), false}}) {
        canvas c(160, 100);
        if (r.by_height) {
            c.painter.draw_glyph_in_rect_by_height(&c.dc, serif(24), r.target, 'H');
        } else {
            c.painter.draw_glyph_in_rect(&c.dc, serif(24), r.target, 0x100 | 'H');
        }
        const pixel_rect ink = c.ink();
        EXPECT_NEAR(ink.left, r.target.left, 1);
        EXPECT_NEAR(ink.top, r.target.top, 1);
        EXPECT_NEAR(ink.right, r.target.right, 1);
        EXPECT_NEAR(ink.bottom, r.target.bottom, 1);
    }
}

TEST(GlyphPainting, AGlyphWithoutInkIsNotStretched) {
    canvas c(100, 100);
    myrect target;
    target.set(10, 10, 90, 90);
    c.painter.draw_glyph_in_rect(&c.dc, serif(24), target, ' ');
    c.painter.draw_glyph_in_rect_by_height(&c.dc, serif(24), target, ' ');
    EXPECT_TRUE(c.ink().is_empty());
}

TEST(GlyphPainting, ATallParenthesisFromPiecesCoversTheNodeWithoutGaps) {
    canvas c(80, 220);
    ceq* node = stretchy(20, 10, 40, 200);
    c.painter.draw_vertical_pieces(&c.dc, node, k_paren_top, k_paren_ext, k_paren_bottom);
    const pixel_rect ink = c.ink();
    EXPECT_NEAR(ink.top, 10, 1);
    EXPECT_NEAR(ink.bottom, 200, 1);
    for (int y = 11; y < 199; ++y) EXPECT_TRUE(c.row_has_ink(y, 0, 80)) << y;
    delete node;
}

TEST(GlyphPainting, AnExtenderTallerThanTheGapIsDrawnOnlyOnce) {
    canvas c(80, 120);
    ceq* node = stretchy(20, 10, 40, 40);
    c.painter.draw_vertical_pieces(&c.dc, node, k_paren_top, k_paren_ext, k_paren_bottom);
    EXPECT_FALSE(c.ink().is_empty());
    delete node;
}

TEST(GlyphPainting, AWideBraceFromPiecesSpansTheNode) {
    canvas c(320, 100);
    c.eqn.sizes[0] = cunit(cunit::unit_point, 36.0f);  // thin strokes of small pieces vanish unsmoothed
    ceq* node = stretchy(10, 10, 300, 60, 40);
    c.painter.draw_horizontal_brace_pieces(&c.dc, node, k_brace_left, k_brace_mid, k_brace_right, k_brace_ext);
    const pixel_rect ink = c.ink();
    EXPECT_NEAR(ink.left, 10, 2);
    EXPECT_NEAR(ink.right, 300, 2);
    for (int x = 12; x < 298; ++x) EXPECT_TRUE(c.column_has_ink(x, 0, 100)) << x;
    delete node;
}

// Pieces whose extender would not advance toward the end of its gap (its ink top lies below one
// point, so each step would go back up) end after a bounded run instead of looping for ever.
TEST(GlyphPainting, ExtenderRunsThatCannotAdvanceStillEnd) {
    canvas c(400, 1400, 3200);
    c.eqn.sizes[0] = cunit(cunit::unit_point, 1.0f);
    ceq* tall = stretchy(10, 10, 200, 1300);
    c.painter.draw_vertical_pieces(&c.dc, tall, k_paren_top, k_low_dots, k_paren_bottom);
    c.painter.draw_vertical_brace_pieces(&c.dc, tall, k_paren_top, k_paren_ext, k_paren_bottom, k_low_dots);
    ceq* wide = stretchy(10, 10, 390, 100, 50);
    c.painter.draw_horizontal_pieces(&c.dc, wide, k_brace_left, k_low_dots, k_brace_right);
    c.painter.draw_horizontal_brace_pieces(&c.dc, wide, k_brace_left, k_brace_mid, k_brace_right, k_low_dots);
    EXPECT_FALSE(c.ink().is_empty());
    c.painter.draw_vertical_pieces(&c.dc, nullptr, k_paren_top, k_paren_ext, k_paren_bottom);
    delete tall;
    delete wide;
}

}  // namespace
