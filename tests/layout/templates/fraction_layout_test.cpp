// Fraction layouts: where the template's font measures nothing, the diagonal and slash strokes take
// their slope from the font's ascent, which then is 0; and the bar's middle stands on the axis to
// the nearest unit at every scale.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/base/myvm.h"
#include "core/model/ceq_tree.h"
#include "layout/layout_fixture.h"
#include "layout/templates/fractions/ctempl_fractions.h"
#include "platform/fonts/display_dc.h"

namespace {

// The made-up fonts, except that every font's cell has no ascent and no descent (as when no font
// answers or the size is 0); glyphs keep their metrics so that the boxes have content.
class flat_fonts : public qv::test::formula_fonts {
public:
    qv::platform::text_metrics measure_text(const qv::platform::logical_font&) override { return {}; }
};

class FractionWithoutAscent : public layout_test::fixture {
protected:
    void SetUp() override {
        fixture::SetUp();
        the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::make_shared<flat_fonts>()));
    }
};

TEST_F(FractionWithoutAscent, DiagonalAndSlashStrokesKeepAFiniteSlope) {
    struct row {
        ceq* node;
        float steepness;  // the stroke's height over its run, less its thickness
    };
    const row rows[] = {{ctempl_diagonal_fraction::new_node(), 1.0f},
                        {ctempl_script_diagonal_fraction::new_node(), 1.0f},
                        {ctempl_slash_fraction::new_node(), 2.0f}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.node->subkind);
        ceq* num = r.node->first_child;
        ceq* den = num->next;
        ceq* stroke = den->next;
        add_text("1", num);
        add_text("2", den);
        append(r.node);
        eqn->invalidate_node_forced(root);
        ASSERT_EQ(r.node->cell.ascent, 0);
        // A stroke from the template's top to the denominator's ink bottom, leaning at the fallback
        // slope: its width is its height over that slope plus its thickness.
        const int h = stroke->box.height();
        EXPECT_GT(h, 0);
        EXPECT_GE(stroke->box.left, 0);
        EXPECT_NEAR(stroke->box.width(), static_cast<float>(h) / r.steepness + static_cast<float>(stroke->code), 2.0f);
        EXPECT_LE(r.node->box.width(), 4 * (num->box.width() + den->box.width() + h));
        ceq_delete(r.node);
    }
}

// The bar's true middle stands "Baseline displacement" short of half an em above the baseline, to
// the nearest unit. At 100 % (a unit a pixel) the middle of its top half's last unit was taken and
// the distance cut to whole units: the bar came out on the lower stroke of "=".
class FractionBar : public layout_test::fixture {};

TEST_F(FractionBar, ItsMiddleStandsOnTheAxisToTheNearestUnitAtEveryScale) {
    for (const std::uint32_t scale : {100u, 150u, 200u, 300u, 400u, 3200u}) {
        SCOPED_TRACE(scale);
        eqn->scale = scale;
        ceq* fraction = ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line);
        ceq* den = fraction->first_child;
        ceq* num = den->next;
        const ceq* bar = num->next;
        add_text("1", num);
        add_text("2", den);
        append(fraction);
        eqn->invalidate_node_forced(root);
        const float em = eqn->to_layout(12.0f);
        const float p = eqn->spacings[spacing_baseline_displacement].value / 100.0f;
        const float axis = em * (1.0f - p) - em / 2.0f;  // above the baseline
        const float middle = static_cast<float>(bar->box.top + bar->box.bottom) / 2.0f;
        EXPECT_LE(std::abs(static_cast<float>(fraction->baseline) - middle - axis), 0.5f);
        ceq_delete(fraction);
    }
}

}  // namespace
