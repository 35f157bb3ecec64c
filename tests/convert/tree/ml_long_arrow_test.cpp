// Long arrows with text: every placement and every arrow in the six notations, the stacked arrows and harpoons,
// and the LaTeX forms with and without the AMS-Latex package.
#include "convert/tree/arrows/ml_long_arrow.h"
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kRightArrow = 30;
constexpr int kNoSuchArrow = 99;

std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

// An arrow with a under it and b over it. Both boxes are filled, so that a box the code does not use shows by
// its absence.
std::function<std::unique_ptr<CMlBase>()> Arrow(int code, int symbol) {
    return [=] {
        auto arrow = std::make_unique<CMlLongArrow>(code, symbol);
        arrow->under->AddChild(Italic("a"));
        arrow->over->AddChild(Italic("b"));
        return arrow;
    };
}

std::string Qb(const std::string& letter) { return "\\B{\\C[,,,,,,,4,0,](" + letter + ")}"; }
// A pair of harpoons stands at its fixed length.
std::string BetterOutput() { return "For better output : long arrow\n"; }

std::string NotConverted(int count, const std::string& hint = "") {
    std::string text;
    for (int i = 0; i < count; ++i) text += "The Equation was not converted : long arrow" + (i == 0 ? hint : "") + "\n";
    return text;
}
const std::string kAmsHint = "  Please use AMS-Latex.";

// Two arrows stacked, each at full size, in a fraction without a rule.
const std::string kStack45 = "{\\genfrac{}{}{0pt}{0}{\\,\\,\\rightarrow}{\\longleftarrow}}";
const std::string kStack46 = "{\\genfrac{}{}{0pt}{0}{\\longrightarrow}{\\,\\,\\leftarrow}}";
const std::string kStack47 = "{\\genfrac{}{}{0pt}{0}{\\longrightarrow}{\\longleftarrow}}";

using ArrowCase = MlNodeCase;

class LongArrowTest : public MlNodeTest {
protected:
    std::string Latex(const std::function<std::unique_ptr<CMlBase>()>& make, const latex_export_options_t& options) {
        CMlConversionScope scope(preference_, -1);
        MlNotationSettings settings;
        settings.latex = options;
        CMlWarning::GetInstance().Clear();
        std::unique_ptr<CMlBase> tree;
        return ml_notations_in_row(make(), settings, &tree).latex;
    }
};

TEST_F(LongArrowTest, EveryPlacement) {
    // Plain LaTeX without AMS-Latex writes only a text over the arrow, at half the size it inherits (12 pt).
    const ArrowCase cases[] = {
        // qvf, latex, mathml, asciimath, mathematica, speech
        {"text under and over",
         Arrow(40, kRightArrow),
         {"\\T(40){" + Qb("a") + Qb("b") + "\\V(30)}", "",
          "<munderover><mo>&amp;#x2192;</mo><mrow><mi mathvariant=\"italic\">a</mi></mrow><mrow><mi "
          "mathvariant=\"italic\">b</mi></mrow></munderover>",
          "underset( a )(overset( b )(rarr))", "Underoverscript[\\[LongRightArrow],a,b]",
          "long right arrow under a over b,"},
         "The Equation was not converted : long arrow  Please use AMS-Latex.\n"},
        {"text under",
         Arrow(41, kRightArrow),
         {"\\T(41){" + Qb("a") + "\\V(30)}", "",
          "<munder><mo>&amp;#x2192;</mo><mrow><mi mathvariant=\"italic\">a</mi></mrow></munder>", "underset( a )(rarr)",
          "Underscript[\\[LongRightArrow],a]", "long right arrow under a,"},
         "The Equation was not converted : long arrow  Please use AMS-Latex.\n"},
        {"text over",
         Arrow(42, kRightArrow),
         {"\\T(42){" + Qb("b") + "\\V(30)}", "{\\stackrel{\\mbox{\\tiny $b$}}\\longrightarrow}",
          "<mover><mo>&amp;#x2192;</mo><mrow><mi mathvariant=\"italic\">b</mi></mrow></mover>", "stackrel( b )(rarr)",
          "Overscript[\\[LongRightArrow],b]", "long right arrow over b,"},
         ""},
        // No code of the model: nothing is written, and the caller is told in every notation.
        {"unknown code", Arrow(43, kRightArrow), {"\\T(43){\\V(30)}", "", "", "", "", ""}, NotConverted(5)},
    };
    Check(cases);
}

TEST_F(LongArrowTest, EveryArrowOverText) {
    MlNotationSettings ams;
    ams.latex.flavour = 1;
    ams.latex.packages = CML_PKG_AMS;
    const auto qvf = [](int symbol) { return "\\T(42){" + Qb("b") + "\\V(" + std::to_string(symbol) + ")}"; };
    const auto latex = [](const std::string& arrow) { return "{\\overset{b}" + arrow + "}"; };
    const ArrowCase cases[] = {
        {"left arrow",
         Arrow(42, 29),
         {qvf(29), latex("\\longleftarrow"),
          "<mover><mo>&amp;#x2190;</mo><mrow><mi mathvariant=\"italic\">b</mi></mrow></mover>", "stackrel( b )(larr)",
          "Overscript[\\[LongLeftArrow],b]", "long left arrow over b,"},
         ""},
        {"right arrow",
         Arrow(42, 30),
         {qvf(30), latex("\\longrightarrow"),
          "<mover><mo>&amp;#x2192;</mo><mrow><mi mathvariant=\"italic\">b</mi></mrow></mover>", "stackrel( b )(rarr)",
          "Overscript[\\[LongRightArrow],b]", "long right arrow over b,"},
         ""},
        {"left-right arrow",
         Arrow(42, 31),
         {qvf(31), latex("\\longleftrightarrow"),
          "<mover><mo>&amp;#x2194;</mo><mrow><mi mathvariant=\"italic\">b</mi></mrow></mover>", "stackrel( b )(harr)",
          "Overscript[\\[LongLeftRightArrow],b]", "long left right arrow over b,"},
         ""},
        // The short arrow of a pair is a script level smaller.
        {"short right over long left arrow",
         Arrow(42, 45),
         {qvf(45), latex(kStack45),
          "<mover><munder><mstyle scriptlevel=\"+1\"><mo>&amp;#x2192;</mo></mstyle><mstyle "
          "scriptlevel=\"-1\"><mo>&amp;#x2190;</mo></mstyle></munder><mrow><mi "
          "mathvariant=\"italic\">b</mi></mrow></mover>",
          " b ", "b", "b"},
         NotConverted(3)},
        {"long right over short left arrow",
         Arrow(42, 46),
         {qvf(46), latex(kStack46),
          "<mover><munder><mstyle scriptlevel=\"-1\"><mo>&amp;#x2192;</mo></mstyle><mstyle "
          "scriptlevel=\"+1\"><mo>&amp;#x2190;</mo></mstyle></munder><mrow><mi "
          "mathvariant=\"italic\">b</mi></mrow></mover>",
          " b ", "b", "b"},
         NotConverted(3)},
        {"long right over long left arrow",
         Arrow(42, 47),
         {qvf(47), latex(kStack47),
          "<mover><mo>&amp;#x21c4;</mo><mrow><mi mathvariant=\"italic\">b</mi></mrow></mover>", " b ",
          "Overscript[\\[RightArrowLeftArrow],b]", "b"},
         "The Equation was not converted : long arrow\n"
         "The Equation was not converted : long arrow\n"},
        {"short right over long left harpoon",
         Arrow(42, 48),
         {qvf(48), "{\\overset{b}\\rightleftharpoons}",
          "<mover><munder><mstyle scriptlevel=\"+1\"><mo>&amp;#x21c0;</mo></mstyle><mstyle "
          "scriptlevel=\"-1\"><mo>&amp;#x21bd;</mo></mstyle></munder><mrow><mi "
          "mathvariant=\"italic\">b</mi></mrow></mover>",
          " b ", "b", "b"},
         BetterOutput() + NotConverted(3)},
        {"long right over short left harpoon",
         Arrow(42, 49),
         {qvf(49), "{\\overset{b}\\rightleftharpoons}",
          "<mover><munder><mstyle scriptlevel=\"-1\"><mo>&amp;#x21c0;</mo></mstyle><mstyle "
          "scriptlevel=\"+1\"><mo>&amp;#x21bd;</mo></mstyle></munder><mrow><mi "
          "mathvariant=\"italic\">b</mi></mrow></mover>",
          " b ", "b", "b"},
         BetterOutput() + NotConverted(3)},
        // A stretchy symbol without a MathML name is left out there and reported by its code.
        {"no such arrow",
         Arrow(42, kNoSuchArrow),
         {qvf(kNoSuchArrow), "", "", " b ", "b", "b"},
         NotConverted(1) + "The Variable is not supported. Ignored. : 99\n" + NotConverted(3)},
    };
    Check(cases, ams);
}

TEST_F(LongArrowTest, LatexByDialectAndPackage) {
    struct Case {
        int code;
        int symbol;
        std::uint16_t flavour;
        std::uint32_t packages;
        std::string latex;
        std::string warnings;
    };
    const Case cases[] = {
        {40, 30, 1, CML_PKG_AMS, "{\\underset{a}{\\overset{b}\\longrightarrow}}", ""},
        {41, 29, 0, CML_PKG_AMS, "{\\underset{a}\\longleftarrow}", ""},
        {40, 45, 0, CML_PKG_AMS, "{\\underset{a}{\\overset{b}" + kStack45 + "}}", ""},
        {41, 47, 1, CML_PKG_AMS, "{\\underset{a}" + kStack47 + "}", ""},
        // MediaWiki needs no package for the single arrows, and has no stacked ones.
        {40, 31, 2, 0, "{\\underset{a}{\\overset{b}\\longleftrightarrow}}", ""},
        {42, 29, 2, 0, "{\\overset{b}\\longleftarrow}", ""},
        {42, 46, 2, CML_PKG_AMS, "", NotConverted(1)},
        // Plain LaTeX without the package: the stacks and the texts under the arrow are refused with the hint.
        {40, 30, 0, 0, "", NotConverted(1, kAmsHint)},
        {41, 31, 1, 0, "", NotConverted(1, kAmsHint)},
        {42, 47, 0, 0, "", NotConverted(1, kAmsHint)},
        // A pair of harpoons no loaded package stretches: the pair of fixed length carries the text.
        {42, 48, 0, CML_PKG_AMS, "{\\overset{b}\\rightleftharpoons}", BetterOutput()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.symbol) + " dialect " + std::to_string(c.flavour));
        latex_export_options_t options;
        options.flavour = c.flavour;
        options.packages = c.packages;
        EXPECT_EQ(Latex(Arrow(c.code, c.symbol), options), c.latex);
        // The LaTeX is asked first: its warnings come first.
        EXPECT_EQ(CMlWarning::GetInstance().GetText().substr(0, c.warnings.size()), c.warnings);
    }
    latex_export_options_t comments;
    comments.warning_comments = 1;
    EXPECT_EQ(Latex(Arrow(40, 30), comments), "%The Equation was not converted:long arrow" + kAmsHint + "\n");
}

TEST_F(LongArrowTest, StackrelHalvesTheSizeButKeepsTheTextsOwnColour) {
    CMlConversionScope scope(preference_, -1);
    auto arrow = std::make_unique<CMlLongArrow>(42, kRightArrow);
    CMlLongArrow* node = arrow.get();
    // The text inherits everything from its box, which is red and otherwise as the equation.
    arrow->over->AddChild(std::make_unique<CMlCharacter>("b", 0, 0));
    arrow->over->attribute = ml_root_attribute();
    arrow->over->attribute.color = 0xFF0000;
    MlNotationSettings colour;
    colour.latex.packages = CML_PKG_COLOR;
    std::unique_ptr<CMlBase> tree;
    const MlNotations n = ml_notations_in_row(std::move(arrow), colour, &tree);
    EXPECT_EQ(n.latex, "{\\stackrel{\\mbox{\\tiny ${\\color[rgb]{1,0,0}{b}}$}}\\longrightarrow}");
    EXPECT_EQ(node->over->attribute.color, 0xFF0000);
    EXPECT_EQ(node->over->attribute.size, 6);
    // Asked again, the size stays half the inherited one.
    EXPECT_EQ(node->GenerateLatex(colour.latex), n.latex);
}

TEST_F(LongArrowTest, MathMLNoticeForAnArrowWithoutName) {
    mathml_export_options_t comments;
    comments.warning_comments = 1;
    CMlLongArrow arrow(42, kNoSuchArrow);
    arrow.over->AddChild(Italic("b"));
    EXPECT_EQ(ml_mathml_of(arrow, comments), "<!--The Variable is not supported. Ignored. : 99-->");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), "The Variable is not supported. Ignored. : 99\n");
}

}  // namespace
