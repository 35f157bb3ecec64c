// Gap lengths measured in widths of the fallback face ("M", "n", the space) follow the fonts the
// core measures with: a change of fonts is not answered from widths measured with the old ones.
#include <gtest/gtest.h>

#include <memory>

#include "core/base/myvm.h"
#include "core/model/ceqn.h"
#include "platform/fonts/display_dc.h"
#include "support/formula_fonts.h"

namespace {

// The made-up fonts with every glyph twice as wide.
class wide_formula_fonts : public qv::test::formula_fonts {
public:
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

TEST(CeqnDimension, WidthsOfTheFallbackFaceFollowAChangeOfFonts) {
    constexpr int k_m_width = 6;  // one M width
    ceqn eqn;
    eqn.scale = 3200;
    qv::test::install_formula_fonts();
    const float narrow = eqn.dimension(k_m_width, 12.0f);
    EXPECT_GT(narrow, 0.0f);
    EXPECT_EQ(eqn.dimension(k_m_width, 12.0f), narrow);
    the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::make_shared<wide_formula_fonts>()));
    EXPECT_GT(eqn.dimension(k_m_width, 12.0f), narrow);
    qv::test::install_formula_fonts();
    EXPECT_EQ(eqn.dimension(k_m_width, 12.0f), narrow);
    the_vm.set_display_dc(nullptr);
}

}  // namespace
