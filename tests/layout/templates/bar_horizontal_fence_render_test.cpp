// Pictures of the horizontal fences and of the bars, braces and arrows over, under and through a
// box, rendered with the program's fonts at 100 % and 400 % and compared with their references
// within the tolerance of the other pictures (QV_UPDATE_GOLDEN=1 writes new references).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/model/ceqn.h"
#include "layout/paint/equation_render.h"
#include "layout/stretchy/stretchy_pictures.h"

namespace {

// Every code with its symbols: braces with labels (wider and narrower than their box, an empty
// label), lines, braces, tilde and hat, nested bars, arrows and harpoons of each side, arrows
// through the content, nested arrows.
const std::string k_templates =
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{"
    "\\T(3){\\B{\\C(a+b)}\\B{\\C(n)}\\V(15)}\\C(=)\\T(4){\\B{\\C(x+y)}\\B{\\C(k)}\\V(16)}\\SP(5)"
    "\\T(3){\\B{\\C(x)}\\B{\\C(abcd)}\\V(17)}\\T(4){\\B{\\C(xy)}\\B{}\\V(20)}\\T(4,1){\\B{\\C(z)}\\B{\\C(m)}\\V(18)}"
    "\\T(3,2){\\B{\\C(w)}\\B{\\C(j)}\\V(19)}\\SP(5)"
    "\\T(46){\\B{\\C(x)}\\V(23)}\\T(46){\\B{\\C(2)}\\V(25)}\\T(45){\\B{\\C(y)}\\V(23)}\\T(45){\\B{\\C(g)}\\V(25)}"
    "\\T(46){\\B{\\T(46){\\B{\\C(x)}\\V(23)}}\\V(23)}\\T(45){\\B{\\T(45){\\B{\\C(y)}\\V(23)}}\\V(23)}\\SP(5)"
    "\\T(46){\\B{\\C(abc)}\\V(15)}\\T(45){\\B{\\C(abc)}\\V(16)}\\T(46){\\B{\\C(abc)}\\V(17)}"
    "\\T(45){\\B{\\C(abc)}\\V(18)}\\T(46){\\B{\\C(abc)}\\V(19)}\\T(45){\\B{\\C(abc)}\\V(20)}"
    "\\T(46){\\B{\\C(xy)}\\V(41)}\\T(46){\\B{\\C(xy)}\\V(42)}\\SP(5)"
    "\\T(44){\\B{\\C(v)}\\V(30)}\\T(44){\\B{\\C(ab)}\\V(29)}\\T(44){\\B{\\C(ab)}\\V(31)}\\T(44){\\B{\\C(ab)}\\V(51)}"
    "\\T(44){\\B{\\C(ab)}\\V(53)}\\T(43){\\B{\\C(ab)}\\V(30)}\\T(43){\\B{\\C(ab)}\\V(52)}"
    "\\T(43){\\B{\\C(ab)}\\V(54)}\\T(63){\\B{\\C(ab)}\\V(30)}\\T(63){\\B{\\C(ab)}\\V(31)}"
    "\\T(44){\\B{\\T(44){\\B{\\C(x)}\\V(30)}}\\V(30)}}}";

TEST(BarFencePictures, EveryCodeMatchesItsReferenceAt100And400Percent) {
    for (const int zoom : {100, 400}) {
        ceqn eqn;
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(k_templates.data(), k_templates.size(), eqn, failure)) << failure;
        qv::platform::bitmap picture;
        ASSERT_TRUE(render_equation(eqn, zoom, picture)) << zoom;
        pictures::expect_matches_reference(picture, "bars_and_horizontal_fences_" + std::to_string(zoom));
    }
}

}  // namespace
