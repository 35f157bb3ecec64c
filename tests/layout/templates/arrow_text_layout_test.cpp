// Arrows with text under arrowhead outlines that cannot size an arrow. The QVF reader refuses such
// outlines, but settings reach an equation by other ways too (dialogs, the default-settings file,
// code), so the layout takes the built-in right arrowhead whenever the equation's is unusable: a
// scale of 0 divided by zero, and an outline without points had no first or last point to read.
// The layouts themselves are checked against hand-worked values in tests/data/layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/model/ceqn.h"
#include "core/model/ceqn_values.h"
#include "layout/geometry/layout_dump.h"
#include "layout/layout_fixture.h"
#include "layout/paint/equation_render.h"

namespace {

// One of each class, with text over and under and a pair of arrows (whose box is twice a head's
// height) besides single arrows.
const std::string k_text =
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(42){\\B{\\C(x)}\\V(30)}\\T(41){\\B{\\C(y)}\\V(29)}"
    "\\T(40){\\B{\\C(u)}\\B{\\C(o)\\C(v)}\\V(47)}\\T(42){\\B{}\\V(53)}}}";

struct bad_head {
    const char* what;
    void (*spoil)(ceqn_glyph&);
};

const bad_head k_bad_heads[] = {
    {"scale 0", [](ceqn_glyph& g) { g.value = 0; }},
    {"negative scale", [](ceqn_glyph& g) { g.value = -33; }},
    {"no points", [](ceqn_glyph& g) { g.set_points(0, nullptr, 33, 120, 80); }},
    {"three points",
     [](ceqn_glyph& g) {
         const mypoint p[] = {{0, 0}, {120, 40}, {0, 80}};
         g.set_points(3, p, 33, 120, 80);
     }},
    {"a count beyond its points", [](ceqn_glyph& g) { g.count = 9; }},
    {"built from fields with scale 0", [](ceqn_glyph& g) { g.set_right_arrowhead(80, 120, 80, 14, 0); }},
};

class ArrowTextHeads : public layout_test::fixture {
protected:
    // The layout dump of k_text after `change` has had its way with the fresh equation's settings.
    static std::string dump_with(void (*change)(ceqn&)) {
        ceqn e;
        std::uint32_t failure = 0;
        if (!read_equation_text(k_text.data(), k_text.size(), e, failure))
            throw std::runtime_error("the text does not read: " + std::to_string(failure));
        e.scale = layout_test::test_scale;
        if (change != nullptr) change(e);
        e.invalidate_node_forced(e.root);
        return ceqn_layout_dump(e.root);
    }
};

TEST_F(ArrowTextHeads, AnUnusableRightArrowheadGivesWayToTheBuiltInOne) {
    const std::string built_in = dump_with(nullptr);
    for (const bad_head& bad : k_bad_heads) {
        SCOPED_TRACE(bad.what);
        static const bad_head* current = nullptr;
        current = &bad;
        const std::string spoiled = dump_with([](ceqn& e) {
            current->spoil(e.arrow_right);
            current->spoil(e.arrow_left);
        });
        EXPECT_EQ(spoiled, built_in);
    }
}

}  // namespace
