// Fractions, divisions and buildrel in the six notations.
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

constexpr int kDefaultBar = CMlFraction::kDefaultBar;
constexpr int kPartial = 373;  // the symbol id of the partial-derivative sign

std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

void Fill(CMlBox* box, std::initializer_list<const char*> letters) {
    for (const char* letter : letters) box->AddChild(Italic(letter));
}

// A fraction of the kind with the letters in its first box and, for the two-box kinds, in its second.
std::function<std::unique_ptr<CMlBase>()> Fraction(int kind, const char* first, const char* second = nullptr,
                                                   int bar = kDefaultBar) {
    return [=] {
        auto fraction = std::make_unique<CMlFraction>(kind, bar);
        Fill(fraction->GetNumerator(), {first});
        if (second) Fill(fraction->GetDenominator(), {second});
        return fraction;
    };
}

// What one italic letter in a box writes.
std::string Qb(const std::string& letter) { return "\\B{\\C[,,,,,,,4,0,](" + letter + ")}"; }
std::string Mi(const std::string& letter) { return "<mi mathvariant=\"italic\">" + letter + "</mi>"; }

using FractionCase = MlNodeCase;

std::string Warnings(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "The Equation was not converted : fraction\n";
    return text;
}

class FractionTest : public MlNodeTest {};

TEST_F(FractionTest, EveryKindInSixNotations) {
    // The script-size kinds take 70 per cent of the inherited 12 pt in LaTeX ("\scriptsize" for a 12 pt
    // document); the MathML, asked after the LaTeX, shows the size the node then has.
    const std::string table = "<mtable columnspacing=\"0pt\" rowspacing=\"0pt\">";
    const std::string right = "<mtr><mtd columnalign=\"right\">";
    const std::string end_cell = "</mtd></mtr>";
    const FractionCase cases[] = {
        // qvf, latex, mathml, asciimath, mathematica, speech
        {"vertical",
         Fraction(6, "a", "b"),
         {"\\T(6){" + Qb("b") + Qb("a") + "\\V(23)}", "\\frac{a}{b}", "<mfrac>" + Mi("a") + Mi("b") + "</mfrac>",
          "( a )/( b )", "( a )/( b )", "fraction a over b,"},
         ""},
        {"vertical in script size",
         Fraction(7, "a", "b"),
         {"\\T(7){" + Qb("b") + Qb("a") + "\\V(23)}", "\\mbox{\\scriptsize $\\frac{a}{b}$}",
          "<mstyle mathsize=\"8.4pt\"><mfrac>" + Mi("a") + Mi("b") + "</mfrac></mstyle>", "( a )/( b )", "( a )/( b )",
          "fraction a over b,"},
         ""},
        {"diagonal",
         Fraction(8, "a", "b"),
         {"\\T(8){" + Qb("a") + Qb("b") + "\\V(21)}",
          "\\raisebox{0.7ex}{${a}$}\\!\\!\\left/{}\\right.\\!\\!\\raisebox{-0.7ex}{${b}$}",
          "<mfrac bevelled=\"true\">" + Mi("a") + Mi("b") + "</mfrac>", " a // b ", " a / b ", "a slash b"},
         ""},
        {"diagonal in script size",
         Fraction(9, "a", "b"),
         {"\\T(9){" + Qb("a") + Qb("b") + "\\V(21)}",
          "\\mbox{\\scriptsize $\\raisebox{0.7ex}{${a}$}\\!\\!\\left/{}\\right.\\!\\!\\raisebox{-0.7ex}{${b}$}$}",
          "<mstyle mathsize=\"8.4pt\"><mfrac bevelled=\"true\">" + Mi("a") + Mi("b") + "</mfrac></mstyle>", " a // b ",
          " a / b ", "a slash b"},
         ""},
        {"slash",
         Fraction(10, "a", "b"),
         {"\\T(10){" + Qb("a") + Qb("b") + "\\V(21)}", "{a}/{b}",
          "<mfrac bevelled=\"true\">" + Mi("a") + Mi("b") + "</mfrac>", " a // b ", " a / b ", "a slash b"},
         ""},
        {"long division",
         Fraction(13, "n"),
         {"\\T(13){" + Qb("n") + "\\V(32)}",
          "\\begin{array}{r}\\\\{\\left){}\\right.\\!\\!\\!\\overline{\\,\\,\\,{n}}}\\end{array}",
          "<menclose notation=\"longdiv\" style=\"border-top:0.067em solid;padding-top:0.2em;border-left:0.067em "
          "solid;padding-left:0.2em\">" +
              Mi("n") + "</menclose>",
          " n ", " n ", "vertical division n,"},
         Warnings(2)},
        {"long division with quotient",
         Fraction(14, "q", "n"),
         {"\\T(14){" + Qb("n") + Qb("q") + "\\V(32)}",
          "\\begin{array}{r}{q}\\\\{\\left){}\\right.\\!\\!\\!\\overline{\\,\\,\\,{n}}}\\end{array}",
          table + right + Mi("q") + end_cell + right +
              "<menclose notation=\"longdiv\" style=\"border-top:0.067em solid;padding-top:0.2em;border-left:0.067em "
              "solid;padding-left:0.2em\">" +
              Mi("n") + "</menclose>" + end_cell + "</mtable>",
          " q   n ", " q   n ", "vertical division n with result q,"},
         Warnings(2)},
        {"buildrel",
         Fraction(52, "a", "b"),
         {"\\T(52){" + Qb("a") + Qb("b") + "}", "{{a}\\atop{b}}",
          "<mfrac linethickness=\"0\">" + Mi("a") + Mi("b") + "</mfrac>", " a   b ", " a   b ", ""},
         Warnings(3)},
        {"right-hand long division",
         Fraction(54, "n"),
         {"\\T(54){" + Qb("n") + "\\V(35)}",
          "\\begin{array}{r}{\\left){}\\right.\\!\\!\\!\\underline{\\,\\,\\,{n}}}\\\\\\end{array}",
          "<menclose notation=\"bottom\" style=\"border-bottom:0.067em solid;padding-bottom:0.2em\"><mrow><mi>)</mi>" +
              Mi("n") + "</mrow></menclose>",
          " n ", " n ", ""},
         Warnings(3)},
        {"right-hand long division with quotient",
         Fraction(55, "q", "n"),
         {"\\T(55){" + Qb("n") + Qb("q") + "\\V(35)}",
          "\\begin{array}{r}{\\left){}\\right.\\!\\!\\!\\underline{\\,\\,\\,{q}}}\\\\{n}\\end{array}",
          table + right +
              "<menclose notation=\"bottom\" style=\"border-bottom:0.067em "
              "solid;padding-bottom:0.2em\"><mrow><mi>)</mi>" +
              Mi("q") + "</mrow></menclose>" + end_cell + right + Mi("n") + end_cell + "</mtable>",
          " q   n ", " q   n ", ""},
         Warnings(3)},
        // No LaTeX: the warning tells the caller that the construct is missing.
        {"angle division",
         Fraction(60, "n"),
         {"\\T(60){" + Qb("n") + "\\V(55)}", "",
          "<menclose notation=\"bottom\" style=\"border-bottom:0.067em solid;padding-bottom:0.2em\"><mrow><mi>/</mi>" +
              Mi("n") + "</mrow></menclose>",
          " n ", " n ", ""},
         Warnings(4),
         12},
        {"double-line bar",
         Fraction(6, "a", "b", 25),
         {"\\T(6){" + Qb("b") + Qb("a") + "\\V(25)}", "\\frac{a}{b}",
          "<munderover><mi>=</mi>" + Mi("b") + Mi("a") + "</munderover>", "( a )/( b )", "( a )/( b )",
          "fraction a over b,"},
         // Spoken text has one bar: it says the fraction and lists the bar.
         "The Equation was not converted : double bar fraction\n"},
        {"triple-line bar",
         Fraction(6, "a", "b", 58),
         {"\\T(6){" + Qb("b") + Qb("a") + "\\V(58)}", "\\frac{a}{b}",
          "<munderover><mi>&amp;#x2261;</mi>" + Mi("b") + Mi("a") + "</munderover>", "( a )/( b )", "( a )/( b )",
          "fraction a over b,"},
         "The Equation was not converted : triple bar fraction\n"},
        {"unknown kind",
         Fraction(99, "a", "b"),
         {"\\T(99){" + Qb("b") + Qb("a") + "\\V(-1)}", "", "", " a   b ", " a   b ", ""},
         Warnings(5),
         12},
    };
    Check(cases);
}

// The LaTeX of a node put into a row under an equation root.
std::string LatexInRow(std::unique_ptr<CMlBase> node, const latex_export_options_t& options) {
    CMlTopEquation root;
    root.attribute = ml_root_attribute();
    return root.AddChild(std::make_unique<CMlBox>())->AddChild(std::move(node))->GenerateLatex(options);
}

TEST_F(FractionTest, OtherLatexDialects) {
    latex_export_options_t wiki;
    wiki.flavour = 2;
    CMlConversionScope scope(preference_, -1);
    struct Case {
        int kind;
        const char* second;
        const char* latex;
    };
    const Case cases[] = {
        {6, "b", "\\frac{a}{b}"},
        {8, "b", "{}^{a}\\!\\!\\diagup\\!\\!{}_{b}\\;"},
        {10, "b", "{a}\\diagup{b}"},
        {13, nullptr, "\\overline{\\left){a}\\right.}"},
        {14, "b", "\\begin{array}{c}{a}\\\\{\\overline{\\left){b}\\right.}}\\end{array}"},
        {52, "b", "\\begin{array}{c}{a}\\\\{b}\\end{array}"},
        {54, nullptr, "\\underline{\\left){a}\\right.}"},
        {55, "b", "\\begin{array}{c}{\\underline{\\left){a}\\right.}}\\\\{b}\\end{array}"},
    };
    for (const Case& c : cases) EXPECT_EQ(LatexInRow(Fraction(c.kind, "a", c.second)(), wiki), c.latex) << c.kind;
    // The size change of the script kinds is the same in every dialect; outside full LaTeX it is a style.
    EXPECT_EQ(LatexInRow(Fraction(9, "a", "b")(), wiki), "{\\scriptstyle {}^{a}\\!\\!\\diagup\\!\\!{}_{b}\\;}");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), "");
}

TEST_F(FractionTest, DerivativesInMathematica) {
    const auto derivative = [](std::function<void(CMlBox*)> top, std::function<void(CMlBox*)> bottom) {
        auto fraction = std::make_unique<CMlFraction>(6, kDefaultBar);
        top(fraction->GetNumerator());
        bottom(fraction->GetDenominator());
        return fraction;
    };
    const auto letters = [](const char* text) { return [=](CMlBox* box) { box->AddChild(Italic(text)); }; };
    const auto partial = [](CMlBox* box) { box->AddChild(std::make_unique<CMlSymbol>(kPartial, 0)); };
    const auto partial_x = [](CMlBox* box) {
        box->AddChild(std::make_unique<CMlSymbol>(kPartial, 0));
        box->AddChild(Italic("x"));
    };
    CMlConversionScope scope(preference_, -1);
    EXPECT_EQ(ml_notations_in_row(derivative(letters("d"), letters("dx"))).mathematica, "d/dx");
    EXPECT_EQ(ml_notations_in_row(derivative(partial, partial_x)).mathematica, "D");
    // Only those exact texts: d over "d x" in two nodes has other spacing and stays a quotient.
    EXPECT_EQ(ml_notations_in_row(derivative(letters("d"),
                                             [](CMlBox* box) {
                                                 box->AddChild(Italic("d"));
                                                 box->AddChild(Italic("x"));
                                             }))
                  .mathematica,
              "( d )/( d  x )");
    // The AsciiMath of the same fraction keeps the quotient.
    EXPECT_EQ(ml_notations_in_row(derivative(letters("d"), letters("dx"))).asciimath, "( d )/( dx )");
    // A slash fraction takes no parentheses and no derivative form.
    auto slash = std::make_unique<CMlFraction>(10, kDefaultBar);
    Fill(slash->GetNumerator(), {"a", "b"});
    Fill(slash->GetDenominator(), {"c"});
    const MlNotations n = ml_notations_in_row(std::move(slash));
    EXPECT_EQ(n.asciimath, " a  b // c ");
    EXPECT_EQ(n.mathematica, " a  b / c ");
}

TEST_F(FractionTest, BuildrelSwapsItsBoxesForNewerMacTargets) {
    MlNotationSettings mac;
    mac.qvf.platform = 1;
    mac.qvf.version = 553;
    CMlConversionScope scope(preference_, -1);
    EXPECT_EQ(ml_notations_in_row(Fraction(52, "a", "b")(), mac).qvf,
              "\\T[,,,,,,,,,1](52){\\B{\\C[,,,,,,,4,0,1](a)}\\B{\\C[,,,,,,,4,0,1](b)}}");
    mac.qvf.version = 554;
    EXPECT_EQ(ml_notations_in_row(Fraction(52, "a", "b")(), mac).qvf,
              "\\T[,,,,,,,,,1](52){\\B{\\C[,,,,,,,4,0,1](b)}\\B{\\C[,,,,,,,4,0,1](a)}}");
    // Windows keeps the order whatever the version.
    EXPECT_EQ(Fraction(52, "a", "b")()->GenerateQvf(cml_import_settings_t{0, 0, 774}),
              "\\T(52){" + Qb("a") + Qb("b") + "}");
}

TEST_F(FractionTest, ScriptSizeInLatex) {
    CMlConversionScope scope(preference_, -1);
    MlNotationSettings ams;
    ams.latex.packages = CML_PKG_AMS;
    std::unique_ptr<CMlBase> tree;
    EXPECT_EQ(ml_notations_in_row(Fraction(7, "a", "b")(), ams, &tree).latex, "\\tfrac{a}{b}");
    // With "\tfrac" the node keeps its formatting.
    EXPECT_EQ(ml_dump_tree(*tree),
              "CMlTopEquation {size=12 face=1}\n"
              "  CMlBox\n"
              "    CMlFraction kind=7 bar=-1\n"
              "      CMlBox\n"
              "        CMlCharacter \"a\" {face=4}\n"
              "      CMlBox\n"
              "        CMlCharacter \"b\" {face=4}\n");

    // A size of the fraction's own equal to the inherited one is reduced; another one stays.
    const auto sized = [](int kind, double size) {
        auto fraction = Fraction(kind, "a", "b")();
        fraction->attribute = ml_root_attribute();
        fraction->attribute.size = size;
        return fraction;
    };
    EXPECT_EQ(ml_notations_in_row(sized(7, 12)).latex, "\\mbox{\\scriptsize $\\frac{a}{b}$}");
    EXPECT_EQ(ml_notations_in_row(sized(7, 20)).latex, "\\mbox{\\LARGE $\\frac{a}{b}$}");

    // Asking twice gives the same text: the size is worked out from the ancestors, not from the node's own.
    CMlTopEquation root;
    root.attribute = ml_root_attribute();
    CMlBase* fraction = root.AddChild(std::make_unique<CMlBox>())->AddChild(Fraction(9, "a", "b")());
    const std::string once = fraction->GenerateLatex({});
    EXPECT_EQ(fraction->GenerateLatex({}), once);

    // Without a size above it the fraction gets none of its own.
    CMlFraction alone(7, kDefaultBar);
    EXPECT_EQ(alone.GenerateLatex({}), "\\frac{}{}");
    EXPECT_FALSE(alone.attribute.present);
}

TEST_F(FractionTest, ScriptSizeKeepsTheFractionsOwnColour) {
    // A red script-size diagonal fraction stays red: only its size is reduced.
    CMlConversionScope scope(preference_, -1);
    auto red = std::make_unique<CMlFraction>(9, kDefaultBar);
    red->GetNumerator()->AddChild(std::make_unique<CMlCharacter>("a", 0, 0));
    red->GetDenominator()->AddChild(std::make_unique<CMlCharacter>("b", 0, 0));
    red->attribute = ml_root_attribute();
    red->attribute.size = CMlAttribute::kUnsetSize;
    red->attribute.color = 0xFF0000;
    red->attribute.color_index = 128;
    MlNotationSettings colour;
    colour.latex.packages = CML_PKG_COLOR;
    EXPECT_EQ(ml_notations_in_row(std::move(red), colour).latex,
              "\\mbox{\\scriptsize ${\\color[rgb]{1,0,0}{\\raisebox{0.7ex}{${a}$}\\!\\!\\left/{}\\right.\\!\\!"
              "\\raisebox{-0.7ex}{${b}$}}}$}");
}

TEST_F(FractionTest, ScriptSizeKindsGiveTheirBoxesScriptSizes) {
    // Mode 2 gives the base size; the script kinds pass the next mode, the script size, to their boxes.
    for (int kind : {6, 7, 9}) {
        CMlFraction fraction(kind, kDefaultBar);
        CMlCharacter* a = fraction.GetNumerator()->AddChild(Italic("a"));
        CMlCharacter* b = fraction.GetDenominator()->AddChild(Italic("b"));
        int mode = 2;
        double size = 12;
        std::string unit = "pt";
        double script_size = 7;
        std::string script_unit = "pt";
        fraction.ApplyFontSize(mode, size, unit, script_size, script_unit);
        EXPECT_EQ(mode, 2);
        const double expected = kind == 6 ? 12 : 7;
        EXPECT_EQ(a->attribute.size, expected) << kind;
        EXPECT_EQ(b->attribute.size, expected) << kind;
    }
}

TEST_F(FractionTest, SpeechEndClauses) {
    speech_options_t ends;
    ends.all_end_clause = 1;
    auto vertical = Fraction(6, "a", "b")();
    EXPECT_EQ(vertical->GenerateMathSpeech(ends), "fraction a over b end fraction");
    auto division = Fraction(14, "q", "n")();
    EXPECT_EQ(division->GenerateMathSpeech(ends), "vertical division n with result q end vertical division");
    ends.dash_between = 1;
    EXPECT_EQ(division->GenerateMathSpeech(ends), "vertical-division n with-result q end-vertical-division");
}

TEST_F(FractionTest, LatexOfAnUnsupportedKindWarnsTheCaller) {
    // The conversion goes on: the error record keeps the logic error, and the caller, which sees only
    // warnings after a successful conversion, is told that the angle division is missing.
    CMlConversionScope scope(preference_, -1);
    auto angle = Fraction(60, "n")();
    EXPECT_EQ(angle->GenerateLatex({}), "");
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 12);
    EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlFraction::GenerateLatex");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), Warnings(1));
    latex_export_options_t comments;
    comments.warning_comments = 1;
    EXPECT_EQ(angle->GenerateLatex(comments), "%The Equation was not converted:fraction\n");
}

TEST_F(FractionTest, BoxesAndKindChanges) {
    CMlFraction one(13, kDefaultBar);
    EXPECT_EQ(one.GetChildCount(), 1u);
    EXPECT_EQ(one.GetDenominator(), nullptr);
    EXPECT_EQ(one.GetNumerator(), one.GetChild(0));
    EXPECT_EQ(one.GetCode(), 32);

    // A reader that learns late that the division has a quotient: the new kind gets its second box.
    Fill(one.GetNumerator(), {"q"});
    one.SetKind(14);
    ASSERT_NE(one.GetDenominator(), nullptr);
    EXPECT_EQ(one.GetChild(1), one.GetDenominator());
    Fill(one.GetDenominator(), {"n"});
    EXPECT_EQ(one.GenerateMathSpeech({}), "vertical division n with result q,");
    EXPECT_EQ(one.GenerateQvf({}), "\\T(14){" + Qb("n") + Qb("q") + "\\V(32)}");
    // And back: the second box stays in the tree but a one-box kind does not write it.
    one.SetKind(13);
    EXPECT_EQ(one.GetChildCount(), 2u);
    EXPECT_EQ(one.GenerateQvf({}), "\\T(13){" + Qb("q") + "\\V(32)}");

    struct Bar {
        int kind;
        int code;
    };
    const Bar bars[] = {{6, 23},  {7, 23},  {8, 21},  {9, 21},  {10, 21}, {13, 32},
                        {14, 32}, {52, -1}, {54, 35}, {55, 35}, {60, 55}, {11, -1}};
    for (const Bar& bar : bars) EXPECT_EQ(CMlFraction(bar.kind, kDefaultBar).GetCode(), bar.code) << bar.kind;
    EXPECT_EQ(CMlFraction(6, 25).GetCode(), 25);
}

TEST_F(FractionTest, AFailingBoxFailsTheMathML) {
    class FailingLeaf : public CMlBase {
    public:
        bool GenerateMathML(CMlMathMLDocument&, CMlMathMLElement, bool, bool, const mathml_export_options_t&) override {
            return false;
        }
    };
    for (int kind : {6, 8, 13, 14, 52, 54, 55, 60}) {
        CMlFraction fraction(kind, kDefaultBar);
        fraction.GetNumerator()->AddChild(std::make_unique<FailingLeaf>());
        EXPECT_EQ(ml_mathml_of(fraction), "FAILED") << kind;
    }
    CMlFraction bars(6, 25);
    bars.GetDenominator()->AddChild(std::make_unique<FailingLeaf>());
    EXPECT_EQ(ml_mathml_of(bars), "FAILED");
}

}  // namespace
