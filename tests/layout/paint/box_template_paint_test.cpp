// The box template paints its frame's background under its content: every pixel the content and the
// frame ink without a background is still inked with one, and the background shows around them.
#include <gtest/gtest.h>

#include <string>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/paint/equation_render.h"

namespace {

using qv::platform::bitmap;
using qv::platform::rgb_color;

constexpr std::int32_t k_green = 3;  // the standard colour "RGB-Green"
constexpr int k_zoom = 400;

bool dark(rgb_color c) { return c.red < 100 && c.green < 100 && c.blue < 100; }

bool render(const std::string& items, std::int32_t back, bitmap& out) {
    const std::string text = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + items + "}}";
    ceqn eqn;
    std::uint32_t failure = 0;
    if (!read_equation_text(text.data(), text.size(), eqn, failure)) return false;
    // The text holds no colour table: the standard colours are the equation's.
    eqn.colors.add_standard_colors();
    ceq* frame = ceq_last_sibling(eqn.root->first_child->first_child);
    frame->back_color = back;
    return render_equation(eqn, k_zoom, out);
}

TEST(BoxTemplatePaint, TheBackgroundLiesUnderTheContent) {
    for (const char* items : {"\\T(57){\\B{\\C(x)\\C(y)}\\V(38,0)}", "\\T(57,1){\\B{\\C(W)}\\V(38,7)}"}) {
        SCOPED_TRACE(items);
        bitmap plain, filled;
        ASSERT_TRUE(render(items, 0, plain));
        ASSERT_TRUE(render(items, k_green, filled));
        ASSERT_EQ(plain.width(), filled.width());
        ASSERT_EQ(plain.height(), filled.height());
        int inked = 0, covered = 0, green = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                if (dark(plain.pixel(x, y))) {
                    ++inked;
                    covered += !dark(filled.pixel(x, y));
                }
                green += filled.pixel(x, y) == rgb_color{0, 255, 0};
            }
        EXPECT_GT(inked, 100);
        EXPECT_EQ(covered, 0);
        EXPECT_GT(green, 1000);
    }
}

}  // namespace
