// Vertical bars as fences: heights and baselines in the fence modes with the bars' own overhang,
// their widths (strokes and 1 pt gaps, bold thickness), the fixed mode, and the strokes painted.
// Lengths as in fence_stretch_test: SL = 384, u = 96, C = 134.4, T2 = 64; the factory stroke
// "Line thickness" is 5.8 % of 12 pt = 22.272 units.
#include "layout/stretchy/fence_fixture.h"

#include <algorithm>
#include <vector>

#include "layout/paint/ceqn_draw.h"
#include "layout/stretchy/bars/bar_stretch.h"
#include "layout/stretchy/delimiters/fence_geometry.h"
#include "platform/draw/memory_dc.h"

namespace fence_test {
namespace {

class BarStretch : public fence_fixture {
protected:
    ceq* stretched(int code, int height, int top, int baseline, int mode, int level) {
        set_fenced(300, height, top, height, baseline);
        set_mode(mode, level);
        ceq* n = add_symbol(code, false);
        bar_stretch(eqn.get(), n, fenced);
        return n;
    }
};

TEST_F(BarStretch, ModesGiveHeightAndBaseline) {
    struct row {
        const char* what;
        int height, top, baseline;  // the fenced box
        int mode, level;
        int bar_height, bar_baseline, fenced_baseline;
    };
    const row rows[] = {
        {"balanced", 500, 100, 400, fence_mode_balanced, 0, 600, 434, 400},
        {"adjusted", 400, 0, 300, fence_mode_adjusted, 0, 400, 300, 300},
        // The step is added with its fraction: 400 + 96, 300 + 48.
        {"adjusted, one step", 400, 0, 300, fence_mode_adjusted, 1, 496, 348, 300},
        {"centred", 400, 0, 300, fence_mode_centred, 0, 400, 334, 334},
        // Whole steps are truncated: (900 - 384) / 96 = 5.375 gives 5.
        {"semi-fixed", 900, 0, 700, fence_mode_semi_fixed, 1, 960, 730, 700},
        {"semi-fixed, small box", 400, 0, 300, fence_mode_semi_fixed, 0, 384, 292, 300},
        // Fixed: one size, with the level, whatever the box; the baseline from the size's
        // proportions (384 x 0.85 = 326.4; + 2 x 96 x 0.85).
        {"fixed", 900, 0, 700, fence_mode_fixed, 0, 384, 326, 700},
        {"fixed, two steps", 400, 0, 300, fence_mode_fixed, 2, 576, 489, 300},
        {"empty box", 0, 0, 0, fence_mode_balanced, 0, 64, 166, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ceq* n = stretched(cvariable_code_vertical_line, r.height, r.top, r.baseline, r.mode, r.level);
        EXPECT_EQ(n->box.top, 0);
        EXPECT_EQ(n->box.bottom, r.bar_height);
        EXPECT_EQ(n->baseline, r.bar_baseline);
        EXPECT_EQ(fenced->baseline, r.fenced_baseline);
        EXPECT_TRUE(n->extent.equals(n->box));
        ceq_delete(n);
    }
}

// A bar never laid out before has a box of zero height; in the fixed mode it must still come out
// as tall as the delimiters of that mode, and the same however often it is laid out.
TEST_F(BarStretch, FixedModeSizesABarNeverLaidOut) {
    for (int code :
         {cvariable_code_vertical_line, cvariable_code_vertical_double_line, cvariable_code_vertical_triple_line}) {
        SCOPED_TRACE(code);
        ceq* n = stretched(code, 900, 0, 700, fence_mode_fixed, 2);
        EXPECT_EQ(n->box.bottom, 384 + 192);
        EXPECT_EQ(n->baseline, 489);  // 326.4 + 192 x 0.85
        n->box.offset(400, 30);
        bar_stretch(eqn.get(), n, fenced);
        EXPECT_EQ(n->box.top, 0);
        EXPECT_EQ(n->box.bottom, 384 + 192);
        ceq_delete(n);
    }
}

TEST_F(BarStretch, AnUnknownModeKeepsTheLastHeightAndBaseline) {
    ceq* n = stretched(cvariable_code_vertical_double_line, 400, 0, 300, fence_mode_adjusted, 0);
    for (int layout = 0; layout < 3; ++layout) {
        n->box.offset(310, 50);
        set_mode(7);
        bar_stretch(eqn.get(), n, fenced);
        EXPECT_EQ(n->box.top, 0);
        EXPECT_EQ(n->box.bottom, 400) << layout;
        EXPECT_EQ(n->baseline, 300);
    }
}

TEST_F(BarStretch, ANegativeOverhangShortensDownToTheLeastHeight) {
    // -5 pt: -160 rounds half up to -159 at each end.
    eqn->spacings[spacing_fence_height_adjustment] = cunit(cunit::unit_point, -5.0f);
    ceq* n = stretched(cvariable_code_vertical_line, 400, 0, 300, fence_mode_adjusted, 0);
    EXPECT_EQ(n->box.bottom, 400 - 318);
    EXPECT_EQ(n->baseline, 300 - 159);
    ceq_delete(n);
    for (int mode : {fence_mode_balanced, fence_mode_adjusted, fence_mode_centred}) {
        n = stretched(cvariable_code_vertical_line, 100, 0, 80, mode, 0);
        EXPECT_EQ(n->box.bottom, 64) << mode;
        ceq_delete(n);
    }
    // The semi-fixed modes without a step: one size and the overhangs.
    eqn->spacings[spacing_fence_height_increment] = cunit(cunit::unit_point, 0.0f);
    n = stretched(cvariable_code_vertical_line, 900, 0, 700, fence_mode_semi_fixed, 4);
    EXPECT_EQ(n->box.bottom, 384 - 318);
    ceq_delete(n);
}

TEST_F(BarStretch, WidthsAreStrokesAndPointGaps) {
    struct row {
        int code;
        bool bold;
        int width;
    };
    // Single: 22.272 drops its fraction (bold: 22 x 1.2 = 26.4 -> 26); double: 2 x 22 + 32; triple:
    // 3 x 22 + 64; bold double: 22.272 x 1.2 = 26.73 -> 27, 2 x 27 + 32.
    for (const row& r :
         {row{cvariable_code_vertical_line, false, 22}, row{cvariable_code_vertical_line, true, 26},
          row{cvariable_code_vertical_double_line, false, 76}, row{cvariable_code_vertical_double_line, true, 86},
          row{cvariable_code_vertical_triple_line, false, 130}}) {
        set_fenced(300, 400, 0, 400, 300);
        set_mode(fence_mode_adjusted);
        ceq* n = add_symbol(r.code, false);
        if (r.bold) n->cell.face = myfont_bold;
        bar_stretch(eqn.get(), n, fenced);
        EXPECT_EQ(n->box.right, r.width) << r.code << (r.bold ? " bold" : "");
        ceq_delete(n);
    }
}

TEST_F(BarStretch, NothingForOtherCodesOrWithoutTemplate) {
    set_fenced(300, 400, 0, 400, 300);
    ceq* paren = add_symbol(cvariable_code_lparen, true);
    bar_stretch(eqn.get(), paren, fenced);
    EXPECT_EQ(paren->box.bottom, 0);
    ceq* loose = ceq_new(ceq_kind_stretchy, cvariable_code_vertical_line, 0);
    bar_stretch(eqn.get(), loose, fenced);
    EXPECT_EQ(loose->box.bottom, 0);
    ceq_free_tree(loose);
}

// The strokes on screen: filled columns w wide at the left (and right, and 1 pt after the first).
TEST(BarDraw, StrokesFillTheirColumns) {
    struct row {
        int code;
        std::vector<int> inked_columns;
    };
    // At 100 % one point is one pixel; box x 10 to 30, strokes 3 wide: the middle stroke at
    // 10 + 3 + 1 = 14.
    const row rows[] = {
        {cvariable_code_vertical_line, {10, 11, 12}},
        {cvariable_code_vertical_double_line, {10, 11, 12, 27, 28, 29}},
        {cvariable_code_vertical_triple_line, {10, 11, 12, 14, 15, 16, 27, 28, 29}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        qv::platform::bitmap bm(40, 40);
        bm.fill(qv::platform::rgb_white);
        qv::platform::memory_dc dc;
        dc.select_bitmap(&bm);
        ceqn eqn;
        eqn.scale = 100;
        ceqn_draw painter;
        painter.eqn = &eqn;
        ceq* bar = ceq_new(ceq_kind_stretchy, r.code, 3);
        bar->box.set(10, 5, 30, 35);
        const qv::platform::pen pen_before = dc.current_pen();
        bar_draw(&dc, &painter, bar);
        EXPECT_EQ(dc.current_pen(), pen_before);
        for (int x = 0; x < 40; ++x) {
            const bool want = std::find(r.inked_columns.begin(), r.inked_columns.end(), x) != r.inked_columns.end();
            EXPECT_EQ(bm.pixel(x, 20) != qv::platform::rgb_white, want) << "column " << x;
        }
        EXPECT_EQ(bm.pixel(11, 4), qv::platform::rgb_white);
        EXPECT_NE(bm.pixel(11, 5), qv::platform::rgb_white);
        EXPECT_NE(bm.pixel(11, 34), qv::platform::rgb_white);
        EXPECT_EQ(bm.pixel(11, 35), qv::platform::rgb_white);
        // Never laid out by a template: one-unit strokes.
        bm.fill(qv::platform::rgb_white);
        bar->code = 0;
        bar_draw(&dc, &painter, bar);
        EXPECT_NE(bm.pixel(10, 20), qv::platform::rgb_white);
        EXPECT_EQ(bm.pixel(11, 20), qv::platform::rgb_white);
        ceq_free_tree(bar);
    }
}

}  // namespace
}  // namespace fence_test
