// Integrals: every limit placement and every sign in the six notations, the LaTeX package fallbacks with their
// hints, and signs the node cannot name.
#include "convert/tree/operators/ml_integral.h"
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

// Passed as the node's form flag. With true the first notation writes the sign as \I(kind,count),
// and with false it writes \V(kind,count). The stretchy cases use kinds 43 and 44 in place of the
// named kinds.
constexpr bool kElement = true;
constexpr bool kStretchy = false;
constexpr int kPlain = CMlIntegral::kPlain;
constexpr int kContour = CMlIntegral::kContour;
constexpr int kClockwise = CMlIntegral::kClockwise;
constexpr int kAnticlockwise = CMlIntegral::kAnticlockwise;

// Builds a one-letter leaf whose italic face is marked present. This is why every expected MathML
// letter goes through Mi with mathvariant="italic".
std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

// An integral of x from a to b. Every box is filled, so that a box the code does not use shows by its absence.
std::function<std::unique_ptr<CMlBase>()> Integral(int code, bool form, int kind, int count) {
    // Captures by value and returns a factory, not a node. Each call then builds a fresh tree,
    // which matters because ml_notations_in_row takes ownership of the node it is given.
    return [=] {
        auto integral = std::make_unique<CMlIntegral>(code, form, kind, count);
        integral->integrand->AddChild(Italic("x"));
        integral->lower->AddChild(Italic("a"));
        integral->upper->AddChild(Italic("b"));
        return integral;
    };
}

// The expected first-column (qvf) text for a box holding one letter. The tables add one per filled
// box, so a box the code leaves out is missing from the expected string.
std::string Qb(const std::string& letter) { return "\\B{\\C[,,,,,,,4,0,](" + letter + ")}"; }
std::string Mi(const std::string& letter) { return "<mi mathvariant=\"italic\">" + letter + "</mi>"; }
// The expected MathML holds the character reference with its ampersand escaped, so the hex code
// point appears after "&amp;#x".
std::string Mo(const std::string& hex) { return "<mo>&amp;#x" + hex + ";</mo>"; }

// The two warning line formats. Each has a space on both sides of the colon and ends in a newline.
// Message and hint are joined with no separator, because each hint starts with two spaces.
std::string NotConverted(const std::string& message) { return "The Equation was not converted : " + message + "\n"; }
std::string BetterOutput(const std::string& message) { return "For better output : " + message + "\n"; }

// Package hints, one per group of signs: multiple integrals, double contour, triple contour and
// directed contour. They are appended right after the sign's name.
const std::string kMultipleHint = "  Please use AMS-Latex,mathabx,txfonts,pxfonts,wasysym,MnSymbol.";
const std::string kDoubleContourHint = "  Please use mathabx,txfonts,pxfonts,wasysym,MnSymbol,mathdesign.";
const std::string kTripleContourHint = "  Please use txfonts,pxfonts,mathdesign.";
const std::string kDirectedHint = "  Please use txfonts,pxfonts,MnSymbol,mathdesign.";

using IntegralCase = MlNodeCase;

// Relies on MlNodeTest for the table-driven Check and for preference_, which each conversion scope
// here is opened with.
class IntegralTest : public MlNodeTest {
protected:
    // The LaTeX of the node in a row, with the warnings it added.
    std::pair<std::string, std::string> Latex(const std::function<std::unique_ptr<CMlBase>()>& make,
                                              const latex_export_options_t& options) {
        // Warnings live in a singleton, so they are cleared first. Otherwise text left by an
        // earlier case would leak into this one's result.
        CMlWarning::GetInstance().Clear();
        CMlConversionScope scope(preference_, -1);
        MlNotationSettings settings;
        settings.latex = options;
        std::unique_ptr<CMlBase> tree;
        // Renders every notation for the node placed in a row, and hands the built tree back
        // through the out parameter so the node can be rendered again.
        const std::string latex = ml_notations_in_row(make(), settings, &tree).latex;
        // The other notations add their own warnings: ask once more for the LaTeX alone.
        CMlWarning::GetInstance().Clear();
        // Assumes the returned tree has the row as the root's first child, and the integral as the
        // row's first child.
        const auto* row = static_cast<CMlTemplate*>(static_cast<CMlTemplate*>(tree.get())->GetChild(0));
        // Rendering the integral alone must give the same LaTeX as the whole row. The warnings
        // returned below are the ones from this second, LaTeX-only call.
        EXPECT_EQ(row->GetChild(0)->GenerateLatex(options), latex);
        return {latex, CMlWarning::GetInstance().GetText()};
    }
};

// Codes 30 to 34 place the limits as none, lower subscript, both scripts, lower under, or under
// and over. AsciiMath writes under/over the same as sub/sup. With only a lower limit, Mathematica
// runs the integral to \[Infinity].
TEST_F(IntegralTest, EveryLimitPlacement) {
    const std::string sign = Mo("222b");
    const IntegralCase cases[] = {
        // qvf, latex, mathml, asciimath, mathematica, speech
        {"no limits",
         Integral(30, kElement, kPlain, 1),
         {"\\T(30){" + Qb("x") + "\\I(0,1)}", "\\int{x}", "<mrow>" + sign + Mi("x") + "</mrow>", "int x ", "int x ",
          "integral x"}},
        {"lower limit as subscript",
         Integral(31, kElement, kPlain, 1),
         {"\\T(31){" + Qb("x") + Qb("a") + "\\I(0,1)}", "\\int_{a}{x}",
          "<mrow><msub>" + sign + Mi("a") + "</msub>" + Mi("x") + "</mrow>", "int_( a ) x ",
          "int  x  from a to \\[Infinity]", "integral sub a,x"}},
        {"both limits as sub- and superscript",
         Integral(32, kElement, kPlain, 1),
         {"\\T(32){" + Qb("x") + Qb("a") + Qb("b") + "\\I(0,1)}", "\\int_{a}^{b}{x}",
          "<mrow><msubsup>" + sign + Mi("a") + Mi("b") + "</msubsup>" + Mi("x") + "</mrow>", "int_( a )^( b ) x ",
          "int  x  from a to b", "integral sub a super b,x"}},
        {"lower limit under",
         Integral(33, kElement, kPlain, 1),
         {"\\T(33){" + Qb("x") + Qb("a") + "\\I(0,1)}", "\\int\\limits_{a}{x}",
          "<mrow><munder>" + sign + Mi("a") + "</munder>" + Mi("x") + "</mrow>", "int_( a ) x ",
          "int  x  from a to \\[Infinity]", "integral under a,x"}},
        {"both limits under and over",
         Integral(34, kElement, kPlain, 1),
         {"\\T(34){" + Qb("x") + Qb("a") + Qb("b") + "\\I(0,1)}", "\\int\\limits_{a}^{b}{x}",
          "<mrow><munderover>" + sign + Mi("a") + Mi("b") + "</munderover>" + Mi("x") + "</mrow>", "int_( a )^( b ) x ",
          "int  x  from a to b", "integral under a over b,x"}},
    };
    // Each row gives the node factory, the six expected notations and, where present, the expected
    // warning text.
    Check(cases);
}

// Code 32 throughout. Kind and count pick the sign: plain, contour, clockwise or anticlockwise,
// times one to three. The LaTeX runs without packages.
TEST_F(IntegralTest, EverySign) {
    // Both limits beside the sign, plain LaTeX without packages: the multiple and contour signs fall back.
    const auto qvf = [](const std::string& sign) { return "\\T(32){" + Qb("x") + Qb("a") + Qb("b") + sign + "}"; };
    // A sign of one control word takes its limits itself; one built of pieces is made an operator first.
    const auto latex = [](const std::string& sign) {
        // A sign counts as one control word when it is non-empty and has no later backslash and no
        // brace. For example, "\int" gives "\int_{a}^{b}{x}". "\int\!\!\!\int" has a backslash at
        // index 4, so it becomes "\mathop{\int\!\!\!\int}\nolimits_{a}^{b}{x}". An empty sign also
        // takes the \mathop path.
        const bool word =
            !sign.empty() && sign.find('\\', 1) == std::string::npos && sign.find('{') == std::string::npos;
        return (word ? sign : "\\mathop{" + sign + "}\\nolimits") + "_{a}^{b}{x}";
    };
    const auto mathml = [](const std::string& hex) {
        return "<mrow><msubsup>" + Mo(hex) + Mi("a") + Mi("b") + "</msubsup>" + Mi("x") + "</mrow>";
    };
    const auto ascii = [](const std::string& sign) { return sign + "_( a )^( b ) x "; };
    const auto mathematica = [](const std::string& sign) { return sign + "  x  from a to b"; };
    const auto speech = [](const std::string& sign) { return sign + " sub a super b,x"; };
    // In AsciiMath and Mathematica a double or triple integral repeats the plain word, and only
    // the last copy carries the limits. The directed kinds fall back to \oint in LaTeX and to the
    // plain contour wording in speech, each with three not-converted lines.
    const IntegralCase cases[] = {
        {"integral",
         Integral(32, kElement, kPlain, 1),
         {qvf("\\I(0,1)"), latex("\\int"), mathml("222b"), ascii("int"), mathematica("int"), speech("integral")}},
        {"double integral",
         Integral(32, kElement, kPlain, 2),
         {qvf("\\I(0,2)"), latex("\\int\\!\\!\\!\\int"), mathml("222c"), "int int_( a )^( b ) x ",
          mathematica("int int"), speech("double integral")},
         "For better output : integral  Please use AMS-Latex,mathabx,txfonts,pxfonts,wasysym,MnSymbol.\n"},
        {"triple integral",
         Integral(32, kElement, kPlain, 3),
         {qvf("\\I(0,3)"), latex("\\int\\!\\!\\!\\int\\!\\!\\!\\int"), mathml("222d"), "int int int_( a )^( b ) x ",
          "int int int  x  from a to b", speech("triple integral")},
         "For better output : integral  Please use AMS-Latex,mathabx,txfonts,pxfonts,wasysym,MnSymbol.\n"
         "The Equation was not converted : integral\n"},
        {"contour integral",
         Integral(32, kElement, kContour, 1),
         {qvf("\\I(1,1)"), latex("\\oint"), mathml("222e"), ascii("oint"), mathematica("\\[ContourIntegral]"),
          "contour integral sub a super b,x"},
         ""},
        {"double contour integral",
         Integral(32, kElement, kContour, 2),
         {qvf("\\I(1,2)"), latex("\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\circ\\,"), mathml("222f"),
          "oint_( a )^( b ) x ", mathematica("\\[DoubleContourIntegral]"), "double contour integral sub a super b,x"},
         "For better output : contour integral  Please use mathabx,txfonts,pxfonts,wasysym,MnSymbol,mathdesign.\n"
         "The Equation was not converted : contour integral\n"},
        {"triple contour integral",
         Integral(32, kElement, kContour, 3),
         {qvf("\\I(1,3)"),
          latex("\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\circ\\,"), mathml("2230"),
          "oint_( a )^( b ) x ", "\\[DoubleContourIntegral]  x  from a to b",
          "triple contour integral sub a super b,x"},
         "For better output : contour integral  Please use txfonts,pxfonts,mathdesign.\n"
         "The Equation was not converted : contour integral\n"
         "The Equation was not converted : contour integral\n"},
        {"clockwise contour integral",
         Integral(32, kElement, kClockwise, 1),
         {qvf("\\I(2,1)"), "\\oint_{a}^{b}{x}", mathml("2232"), "oint_( a )^( b ) x ",
          mathematica("\\[ClockwiseContourIntegral]"), "contour integral sub a super b,x"},
         NotConverted("right arrow integral" + kDirectedHint) + NotConverted("right arrow integral") +
             NotConverted("right arrow integral")},
        {"anticlockwise contour integral",
         Integral(32, kElement, kAnticlockwise, 1),
         {qvf("\\I(3,1)"), "\\oint_{a}^{b}{x}", mathml("2233"), "oint_( a )^( b ) x ",
          mathematica("\\[CounterClockwiseContourIntegral]"), "contour integral sub a super b,x"},
         NotConverted("left arrow integral" + kDirectedHint) + NotConverted("left arrow integral") +
             NotConverted("left arrow integral")},
        {"stretchy clockwise contour integral",
         Integral(32, kStretchy, 43, 1),
         {qvf("\\V(43,1)"), "\\oint_{a}^{b}{x}", mathml("2232"), "oint_( a )^( b ) x ",
          "\\[ClockwiseContourIntegral]  x  from a to b", "contour integral sub a super b,x"},
         "The Equation was not converted : right arrow integral  Please use txfonts,pxfonts,MnSymbol,mathdesign.\n"
         "The Equation was not converted : right arrow integral\n"
         "The Equation was not converted : right arrow integral\n"},
        {"stretchy anticlockwise contour integral",
         Integral(32, kStretchy, 44, 1),
         {qvf("\\V(44,1)"), "\\oint_{a}^{b}{x}", mathml("2233"), "oint_( a )^( b ) x ",
          "\\[CounterClockwiseContourIntegral]  x  from a to b", "contour integral sub a super b,x"},
         "The Equation was not converted : left arrow integral  Please use txfonts,pxfonts,MnSymbol,mathdesign.\n"
         "The Equation was not converted : left arrow integral\n"
         "The Equation was not converted : left arrow integral\n"},
        // A count the model does not make: an empty sign, the limits and integrand kept.
        {"four integral signs",
         Integral(32, kElement, kPlain, 4),
         {qvf("\\I(0,4)"), latex(""), "<mrow><msubsup><mo/>" + Mi("a") + Mi("b") + "</msubsup>" + Mi("x") + "</mrow>",
          ascii(""), mathematica(""), speech("")}},
    };
    // The count of 4 row expects an empty sign in every notation except the first column. The
    // limits and integrand are still written.
    Check(cases);
}

// Code 30 has no limits, so only the sign and "{x}" show. flavour and packages come from the LaTeX
// export options. Flavour 2 is used in the rows named MediaWiki, which build signs from pieces and
// give no warning.
TEST_F(IntegralTest, PackageFallbacksAndHints) {
    struct Case {
        const char* name;
        bool form;
        int kind;
        int count;
        // Copied into options.flavour; the values used here are 0, 1 and 2.
        std::uint16_t flavour;
        // A bit set of CML_PKG_ flags. Several can be combined, as in the AMS | WASYSYM row, which
        // yields \oiint.
        std::uint32_t packages;
        std::string latex;
        std::string warnings;
    };
    // The large raised circle that the AMS-only double and triple contour fallbacks overlay on the
    // joined integral signs.
    const std::string circle = "\\text{\\LARGE\\raisebox{-0.3ex}{$\\circ$}}\\,";
    const Case cases[] = {
        {"double, AMS", kElement, kPlain, 2, 1, CML_PKG_AMS, "\\iint{x}", ""},
        {"double, wasysym", kElement, kPlain, 2, 0, CML_PKG_WASYSYM, "\\iint{x}", ""},
        {"double, colour only", kElement, kPlain, 2, 0, CML_PKG_COLOR, "\\int\\!\\!\\!\\int{x}",
         BetterOutput("integral" + kMultipleHint)},
        {"double, MediaWiki without packages", kElement, kPlain, 2, 2, 0, "\\int\\!\\!\\!\\int{x}",
         BetterOutput("integral" + kMultipleHint)},
        {"triple, MnSymbol", kElement, kPlain, 3, 0, CML_PKG_MNSYMBOL, "\\iiint{x}", ""},
        {"triple, mathabx", kElement, kPlain, 3, 0, CML_PKG_MATHABX, "\\iiint{x}", ""},
        {"contour, no packages", kElement, kContour, 1, 0, 0, "\\oint{x}", ""},
        {"double contour, mathdesign", kElement, kContour, 2, 0, CML_PKG_MATHDESIGN, "\\oiint{x}", ""},
        {"double contour, wasysym before AMS", kElement, kContour, 2, 1, CML_PKG_AMS | CML_PKG_WASYSYM, "\\oiint{x}",
         ""},
        // The circle is drawn at 1.6 times the 12 pt the integral inherits.
        {"double contour, AMS", kElement, kContour, 2, 1, CML_PKG_AMS,
         "\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!" + circle + "{x}",
         BetterOutput("contour integral" + kDoubleContourHint)},
        {"double contour, MediaWiki", kElement, kContour, 2, 2, 0,
         "\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;\\bigcirc{x}", ""},
        {"triple contour, txfonts", kElement, kContour, 3, 0, CML_PKG_TXFONTS, "\\oiiint{x}", ""},
        {"triple contour, AMS", kElement, kContour, 3, 1, CML_PKG_AMS,
         "\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\!" + circle + "{x}",
         BetterOutput("contour integral" + kTripleContourHint)},
        // mathabx has the double contour sign but not the triple one.
        {"triple contour, mathabx", kElement, kContour, 3, 0, CML_PKG_MATHABX,
         "\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\circ\\,{x}",
         BetterOutput("contour integral" + kTripleContourHint)},
        {"triple contour, MediaWiki", kElement, kContour, 3, 2, 0,
         "\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;\\bigcirc{x}", ""},
        {"clockwise, pxfonts", kElement, kClockwise, 1, 0, CML_PKG_PXFONTS, "\\ointclockwise{x}", ""},
        {"clockwise, MnSymbol", kElement, kClockwise, 1, 0, CML_PKG_MNSYMBOL, "\\lcircleleftint{x}", ""},
        {"clockwise, AMS only", kElement, kClockwise, 1, 1, CML_PKG_AMS, "\\oint{x}",
         NotConverted("right arrow integral" + kDirectedHint)},
        {"clockwise, MediaWiki", kElement, kClockwise, 1, 2, 0, "\\int\\!\\!\\!\\!\\!\\!\\!\\circlearrowright{x}", ""},
        {"stretchy clockwise, mathdesign", kStretchy, 43, 1, 0, CML_PKG_MATHDESIGN, "\\ointclockwise{x}", ""},
        {"anticlockwise, txfonts", kElement, kAnticlockwise, 1, 0, CML_PKG_TXFONTS, "\\ointctrclockwise{x}", ""},
        {"stretchy anticlockwise, MnSymbol", kStretchy, 44, 1, 0, CML_PKG_MNSYMBOL, "\\rcirclerightint{x}", ""},
        {"anticlockwise, MediaWiki", kElement, kAnticlockwise, 1, 2, 0,
         "\\int\\!\\!\\!\\!\\!\\!\\!\\circlearrowleft{x}", ""},
    };
    // SCOPED_TRACE tags any failure with the row name, so a mismatch inside the loop can be traced
    // to its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        latex_export_options_t options;
        options.flavour = c.flavour;
        options.packages = c.packages;
        // Latex returns the text and the warnings from the LaTeX-only render, so each row checks
        // both at once.
        const auto [latex, warnings] = Latex(Integral(30, c.form, c.kind, c.count), options);
        EXPECT_EQ(latex, c.latex);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// With warning_comments set, a warning goes into the LaTeX as a % comment. It has no spaces around
// the colon and ends in a newline.
TEST_F(IntegralTest, WarningCommentsInLatex) {
    latex_export_options_t options;
    options.warning_comments = 1;
    // A fallback keeps its text and adds the comment after it; a direction no package draws is left out after the
    // comment, and the contour integral stays.
    EXPECT_EQ(Latex(Integral(30, kElement, kPlain, 2), options).first,
              "\\int\\!\\!\\!\\int{x}%For better output:integral" + kMultipleHint + "\n");
    // Here the comment comes first and the direction is dropped, so \oint follows the comment's
    // newline.
    EXPECT_EQ(Latex(Integral(30, kElement, kClockwise, 1), options).first,
              "%The Equation was not converted:right arrow integral" + kDirectedHint + "\n\\oint{x}");
}

TEST_F(IntegralTest, OtherLatexDialectsStackTheLimits) {
    latex_export_options_t wiki;
    wiki.flavour = 2;
    EXPECT_EQ(Latex(Integral(33, kElement, kPlain, 1), wiki).first, "\\underset{a}{\\int}{x}");
    EXPECT_EQ(Latex(Integral(34, kElement, kPlain, 1), wiki).first, "\\underset{a}{\\overset{b}{\\int}}{x}");
    EXPECT_EQ(Latex(Integral(32, kElement, kPlain, 1), wiki).first, "\\int_{a}^{b}{x}");
}

// all_end_clause closes each script group with an end word and drops the comma before the
// integrand. The same settings then get dash_between, which joins multi-word names with hyphens,
// as in "double-integral" and "end-underover".
TEST_F(IntegralTest, SpokenEndWords) {
    MlNotationSettings settings;
    settings.speech.all_end_clause = 1;
    CMlConversionScope scope(preference_, -1);
    EXPECT_EQ(ml_notations_in_row(Integral(32, kElement, kPlain, 3)(), settings).speech,
              "triple integral sub a super b end subsuper x");
    EXPECT_EQ(ml_notations_in_row(Integral(33, kElement, kPlain, 1)(), settings).speech,
              "integral under a end under x");
    settings.speech.dash_between = 1;
    EXPECT_EQ(ml_notations_in_row(Integral(34, kElement, kPlain, 2)(), settings).speech,
              "double-integral under a over b end-underover x");
}

// A sign the node cannot name is a logic error (kept in the error record), but the conversion succeeds: the
// caller, who reads only the warnings then, must learn that the integral is missing.
TEST_F(IntegralTest, ForeignSignIsReportedToTheCaller) {
    CMlConversionScope scope(preference_, -1);
    for (const auto& [form, kind] : {std::pair{kElement, 7}, std::pair{kStretchy, 30}}) {
        SCOPED_TRACE(kind);
        auto integral = Integral(32, form, kind, 1)();
        const std::function<std::string()> outputs[] = {
            [&] { return integral->GenerateLatex({}); },
            [&] { return integral->GenerateAsciiMath({}); },
            [&] { return integral->GenerateMathematica({}); },
            [&] { return integral->GenerateMathSpeech({}); },
        };
        for (const auto& output : outputs) {
            // Both singletons are reset before each output, so the code, message and warning
            // checked belong to that one call.
            CMlWarning::GetInstance().Clear();
            CMlError::GetInstance().Reset();
            // Each text output comes back empty with error code 12. It still adds exactly one
            // "integral" not-converted warning.
            EXPECT_EQ(output(), "");
            EXPECT_EQ(CMlError::GetInstance().GetCode(), 12);
            EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlIntegral::GenerateLatex");
            EXPECT_EQ(CMlWarning::GetInstance().GetText(), NotConverted("integral"));
        }
        // MathML fails outright: its caller sees the failure.
        CMlError::GetInstance().Reset();
        // ml_mathml_of reports the failure as the string "FAILED", with code 5 naming
        // GenerateMathML.
        EXPECT_EQ(ml_mathml_of(*integral), "FAILED");
        EXPECT_EQ(CMlError::GetInstance().GetCode(), 5);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlIntegral::GenerateMathML");
    }
    latex_export_options_t comments;
    comments.warning_comments = 1;
    // With comments on and no limits, the output for an unnamed sign is only the comment line.
    EXPECT_EQ(Integral(30, kElement, 9, 1)()->GenerateLatex(comments), "%The Equation was not converted:integral\n");
}

TEST_F(IntegralTest, UnknownCodeIsReported) {
    CMlConversionScope scope(preference_, -1);
    // Code 35 is not one of the placements 30 to 34. The first column keeps the integrand and
    // lower boxes but drops the upper one. MathML keeps just the integrand, the other notations
    // are empty, and five identical warnings are logged.
    const MlNotations n = ml_notations_in_row(Integral(35, kElement, kPlain, 1)());
    EXPECT_EQ(
        n, (MlNotations{"\\T(35){" + Qb("x") + Qb("a") + "\\I(0,1)}", "", "<mrow>" + Mi("x") + "</mrow>", "", "", ""}));
    std::string five;
    for (int i = 0; i < 5; ++i) five += NotConverted("integral");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), five);
}

// ApplyFontSize passes the base size to the integrand and the script size to both limit boxes.
// Mode 2 comes back unchanged.
TEST_F(IntegralTest, LimitsAreAScriptLevelSmaller) {
    // Mode 2 gives the base size, the next mode the script size.
    CMlIntegral integral(34, kElement, kPlain, 1);
    CMlCharacter* x = integral.integrand->AddChild(Italic("x"));
    CMlCharacter* a = integral.lower->AddChild(Italic("a"));
    CMlCharacter* b = integral.upper->AddChild(Italic("b"));
    // Here the integrand gets 12 pt and the limits get 7 pt.
    int mode = 2;
    double size = 12;
    std::string unit = "pt";
    double script_size = 7;
    std::string script_unit = "pt";
    integral.ApplyFontSize(mode, size, unit, script_size, script_unit);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(x->attribute.size, 12);
    EXPECT_EQ(a->attribute.size, 7);
    EXPECT_EQ(b->attribute.size, 7);
}

}  // namespace
