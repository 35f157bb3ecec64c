// Decorations under and over content in the six notations: every template with every decoration it knows, the
// package and dialect conditions of LaTeX, and the codes no notation can show.
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Marks the attribute as present with the italic face; the expected MathML in the tables shows
// such a leaf as an mi element with mathvariant="italic".
std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

// The decoration over or under one italic letter.
std::unique_ptr<CMlBase> Decorated(int template_code, int symbol_code, const char* letter = "x") {
    // The content row takes ownership of the letter. The node goes back as a CMlBase, so every
    // test can pass it straight to the notation helpers or call its generators.
    auto node = std::make_unique<CMlUnderOver>(template_code, symbol_code);
    node->GetContent()->AddChild(Italic(letter));
    return node;
}

// Expected QVF for a node from Decorated with its default letter. Both codes are written in
// decimal, so Qvf(44, 30) gives "\T(44){\B{\C[,,,,,,,4,0,](x)}\V(30)}". It does not fit a node
// built with any other letter.
std::string Qvf(int template_code, int symbol_code) {
    return "\\T(" + std::to_string(template_code) + "){\\B{\\C[,,,,,,,4,0,](x)}\\V(" + std::to_string(symbol_code) +
           ")}";
}

// The stack with the decoration's character as the serialiser writes the reference.
std::string Stack(const char* element, const char* hex) {
    // The ampersand is escaped as well, so the expected text holds the literal "&amp;#x2190;" and
    // not a resolved character. The hex is written as the table gives it, in lower case as in
    // "21bd". Under("2190") gives an munder with accent="true" around the italic x and that mo.
    return std::string("<") + element + " accent=\"true\"><mi mathvariant=\"italic\">x</mi><mo>&amp;#x" + hex +
           ";</mo></" + element + ">";
}
// The tables pair munder with templates 43 and 45 and mover with 44 and 46.
std::string Under(const char* hex) { return Stack("munder", hex); }
std::string Over(const char* hex) { return Stack("mover", hex); }

// Writes one line per name, in order, each ending in a newline. Repeated names stay repeated, so a
// comparison checks how many warnings came as well as their wording. For example, "under brace"
// appears twice for 45/16.
std::string Warned(std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names) text += std::string("The Equation was not converted : ") + name + "\n";
    return text;
}

// One row of the six-notation table. The loop fills in the QVF field of expected from Qvf before
// comparing.
struct DecorationCase {
    int template_code;
    int symbol_code;
    MlNotations expected;  // the QVF is the same for every case and is checked apart
    // The exact text the warning singleton holds after the conversion. It is empty only where
    // nothing warns, as for 44/30.
    std::string warnings;
};

// Adds nothing; the tests rely on the preference_ member that MlNodeTest provides.
class UnderOverTest : public MlNodeTest {};

TEST_F(UnderOverTest, EveryDecorationInSixNotations) {
    // The packages that provide the arrows and harpoons are on; their absence is the next test.
    MlNotationSettings settings;
    settings.latex.packages = CML_PKG_AMS | CML_PKG_MNSYMBOL;
    // The first notation field is left empty here because the loop overwrites it with the QVF.
    // Harpoons 52 and 54 under the content add a "For better output" line before their two
    // unconverted lines.
    const DecorationCase cases[] = {
        // latex, mathml, asciimath, mathematica, speech
        {43,
         29,
         {"", "\\underleftarrow{x}", Under("2190"), " x ", "Underscript[x,\\[LeftArrow]]",
          "underscript x under left arrow,"},
         Warned({"under left arrow"})},
        {43,
         30,
         {"", "\\underrightarrow{x}", Under("2192"), " x ", "Underscript[x,\\[RightArrow]]",
          "underscript x under right arrow,"},
         Warned({"under right arrow"})},
        {43,
         31,
         {"", "\\underleftrightarrow{x}", Under("2194"), " x ", "Underscript[x,\\[LeftRightArrow]]",
          "underscript x under right left arrow,"},
         Warned({"under left right arrow"})},
        {43,
         52,
         {"", "\\underset{\\leftharpoondown}{x}", Under("21bd"), " x ", "Underscript[x,\\[DownLeftVector]]", "x"},
         "For better output : under left down harpoon\n" +
             Warned({"under left down harpoon", "under left down harpoon"})},
        {43,
         54,
         {"", "\\underset{\\rightharpoondown}{x}", Under("21c1"), " x ", "Underscript[x,\\[DownRightVector]]", "x"},
         "For better output : under right down harpoon\n" +
             Warned({"under right down harpoon", "under right down harpoon"})},
        {44,
         29,
         {"", "\\overleftarrow{x}", Over("2190"), " x ", "Overscript[x,\\[LeftArrow]]",
          "overscript x over left arrow,"},
         Warned({"over left arrow"})},
        {44,
         30,
         {"", "\\overrightarrow{x}", Over("2192"), "vec( x )", "Overscript[x,\\[RightArrow]]",
          "overscript x over right arrow,"},
         ""},
        {44,
         31,
         {"", "\\overleftrightarrow{x}", Over("2194"), " x ", "Overscript[x,\\[LeftRightArrow]]",
          "overscript x over right left arrow,"},
         Warned({"over left right arrow"})},
        {44,
         51,
         {"", "\\overleftharpoon{x}", Over("21bc"), " x ", "Overscript[x,\\[LeftVector]]", "x"},
         Warned({"over left harpoon up", "over left harpoon up"})},
        {44,
         53,
         {"", "\\overrightharpoon{x}", Over("21c0"), " x ", "Overscript[x,\\[RightVector]]", "x"},
         Warned({"over right harpoon up", "over right harpoon up"})},
        {45,
         16,
         {"", "\\underbrace{x}", Under("23df"), " x ", " x ", "underscript x under under curly bracket,"},
         Warned({"under brace", "under brace"})},
        {45,
         18,
         {"", "{x}", Under("23b5"), " x ", " x ", "underscript x under under bracket,"},
         Warned({"under bracket", "under bracket", "under bracket"})},
        {45,
         20,
         {"", "{x}", Under("23dd"), " x ", " x ", "underscript x under under parenthesis,"},
         Warned({"under parenthesis", "under parenthesis", "under parenthesis"})},
        {45,
         23,
         {"", "\\underline{x}", Under("2500"), "ul( x )", " x ", "underscript x under bar,"},
         Warned({"under line"})},
        {45,
         25,
         {"", "\\underline{\\underline{x}}", Under("3d"), " x ", " x ", "x"},
         Warned({"under double line", "under double line", "under double line"})},
        {46,
         15,
         {"", "\\overbrace{x}", Over("23de"), " x ", " x ", "overscript x over over curly bracket,"},
         Warned({"over brace", "over brace"})},
        {46,
         17,
         {"", "{x}", Over("23b4"), " x ", " x ", "overscript x over over bracket,"},
         Warned({"over bracket", "over bracket", "over bracket"})},
        {46,
         19,
         {"", "{x}", Over("23dc"), " x ", " x ", "overscript x over over parenthesis,"},
         Warned({"over parentheses", "over parentheses", "over parentheses"})},
        {46,
         23,
         {"", "\\overline{x}", Over("2500"), "bar( x )", " x ", "overscript x over bar,"},
         Warned({"over line"})},
        {46,
         25,
         {"", "\\overline{\\overline{x}}", Over("3d"), " x ", " x ", "x"},
         Warned({"over double line", "over double line", "over double line"})},
        {46,
         41,
         {"", "\\widetilde{x}", Over("2dc"), " x ", " x ", "overscript x over tilda,"},
         Warned({"over tilde", "over tilde"})},
        {46, 42, {"", "\\widehat{x}", Over("5e"), "hat( x )", " x ", "overscript x over hat,"}, Warned({"over hat"})},
        // An arrow in the line family: MathML has its character, every other notation names it unhandled.
        {45,
         29,
         {"", "{x}", Under("2190"), " x ", " x ", "x"},
         Warned({"under-over variable", "under-over variable", "under-over variable", "under-over variable"})},
    };
    // The warnings are cleared and a fresh conversion scope is opened on each pass. Without this,
    // one case's messages would add to the next case's expected text.
    for (const DecorationCase& c : cases) {
        // A failing comparison is labelled "template/symbol", for example "43/52".
        SCOPED_TRACE(std::to_string(c.template_code) + "/" + std::to_string(c.symbol_code));
        CMlWarning::GetInstance().Clear();
        CMlConversionScope scope(preference_, -1);
        MlNotations expected = c.expected;
        expected.qvf = Qvf(c.template_code, c.symbol_code);
        // All six notations are compared in one equality, so any mismatch reports the whole case.
        EXPECT_EQ(ml_notations_in_row(Decorated(c.template_code, c.symbol_code), settings), expected);
        EXPECT_EQ(CMlWarning::GetInstance().GetText(), c.warnings);
    }
}

// Each row fixes a LaTeX dialect and a package mask, then checks both the LaTeX text and the
// single warning it leaves.
TEST_F(UnderOverTest, LatexPackagesAndDialects) {
    struct Case {
        int template_code;
        int symbol_code;
        std::uint16_t flavour;
        std::uint32_t packages;
        const char* latex;
        const char* warning;  // the message without the hint, or null
        std::uint32_t hint;   // the package the message names
    };
    // Trace of the first row: flavour 0 without AMS writes "{x}", keeping the content. It warns
    // "under left arrow" followed by the hint that names AMS. In the flavour 2 and 8 rows the hint
    // is 0 whatever the packages.
    const Case cases[] = {
        // Without the package full LaTeX names it, and the content stays.
        {43, 29, 0, 0, "{x}", "under left arrow", CML_PKG_AMS},
        {43, 29, 0, CML_PKG_AMS, "\\underleftarrow{x}", nullptr, 0},
        {43, 29, 1, CML_PKG_AMS, "\\underleftarrow{x}", nullptr, 0},
        {43, 30, 1, 0, "{x}", "under right arrow", CML_PKG_AMS},
        {43, 31, 0, CML_PKG_MNSYMBOL, "{x}", "under left right arrow", CML_PKG_AMS},
        {44, 31, 0, 0, "{x}", "over left right arrow", CML_PKG_AMS},
        {44, 53, 1, CML_PKG_MNSYMBOL, "\\overrightharpoon{x}", nullptr, 0},
        // The other dialects have none of these, whatever the packages, and no package to name.
        {43, 29, 2, CML_PKG_AMS, "{x}", "under left arrow", 0},
        {44, 31, 8, CML_PKG_AMS, "{x}", "over left right arrow", 0},
        {44, 51, 2, CML_PKG_MNSYMBOL, "{x}", "over left harpoon up", 0},
        {46, 41, 2, 0, "{x}", "over tilde", 0},
        {46, 41, 0, 0, "\\widetilde{x}", nullptr, 0},
        // The plain commands are the same everywhere.
        {44, 29, 2, 0, "\\overleftarrow{x}", nullptr, 0},
        {46, 25, 2, 0, "\\overline{\\overline{x}}", nullptr, 0},
        {45, 16, 8, 0, "\\underbrace{x}", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.template_code) + "/" + std::to_string(c.symbol_code) + " dialect " +
                     std::to_string(c.flavour) + " packages " + std::to_string(c.packages));
        CMlWarning::GetInstance().Clear();
        CMlConversionScope scope(preference_, -1);
        // Only flavour and packages are set; every other option keeps its default.
        latex_export_options_t options;
        options.flavour = c.flavour;
        options.packages = c.packages;
        EXPECT_EQ(Decorated(c.template_code, c.symbol_code)->GenerateLatex(options), c.latex);
        // The hint is appended directly after the message, before the newline. Rows with hint 0
        // still build their expected text through GetPackageHint(0).
        const std::string expected =
            c.warning ? "The Equation was not converted : " + (c.warning + CMlBase::GetPackageHint(c.hint)) + "\n" : "";
        EXPECT_EQ(CMlWarning::GetInstance().GetText(), expected);
    }
    // A harpoon amsmath stacks over the content, where no loaded package stretches one.
    CMlWarning::GetInstance().Clear();
    // The loop's scopes have ended, so these last checks open their own scope. The warnings from
    // both calls below add up, because nothing clears them in between.
    CMlConversionScope scope(preference_, -1);
    latex_export_options_t ams;
    // Only AMS is loaded, and flavour keeps its default.
    ams.packages = CML_PKG_AMS;
    // Without MNSYMBOL the harpoon is stacked with \overset. The warning names the MNSYMBOL hint,
    // while the under right down harpoon's warning carries no hint.
    EXPECT_EQ(Decorated(44, 51)->GenerateLatex(ams), "\\overset{\\leftharpoonup}{x}");
    EXPECT_EQ(Decorated(43, 54)->GenerateLatex(ams), "\\underset{\\rightharpoondown}{x}");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), "For better output : over left harpoon up" +
                                                       CMlBase::GetPackageHint(CML_PKG_MNSYMBOL) + "\n" +
                                                       "For better output : under right down harpoon\n");
}

TEST_F(UnderOverTest, LatexCommentInsteadOfNothing) {
    latex_export_options_t comments;
    // The unconverted message is written into the LaTeX as a % line before the content. There is
    // no space around the colon here, unlike the warning text "The Equation was not converted : ".
    comments.warning_comments = 1;
    CMlConversionScope scope(preference_, -1);
    EXPECT_EQ(Decorated(45, 18)->GenerateLatex(comments), "%The Equation was not converted:under bracket\n{x}");
    // Default options load no package, so the arrow falls back to "{x}" and the comment names the
    // AMS hint.
    EXPECT_EQ(Decorated(43, 29)->GenerateLatex(comments),
              "%The Equation was not converted:under left arrow" + CMlBase::GetPackageHint(CML_PKG_AMS) + "\n{x}");
}

TEST_F(UnderOverTest, VariableDecorations) {
    CMlConversionScope scope(preference_, -1);
    // The converter's own decorations have no character: MathML fails, the others name them by side and keep
    // what they decorate.
    const MlNotations over = ml_notations_in_row(Decorated(44, 70));
    // The MathML field reads "FAILED" and the error singleton records code 3 with the method name.
    // The speech keeps only the content, "x".
    EXPECT_EQ(over, (MlNotations{Qvf(44, 70), "{x}", "FAILED", " x ", "Overscript[x,over variable]", "x"}));
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 3);
    EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlUnderOver::GenerateMathML");
    // Four warnings come from five notations besides the QVF, one fewer than the five lines an
    // unknown template leaves below.
    EXPECT_EQ(CMlWarning::GetInstance().GetText(),
              Warned({"over variable", "over variable", "over variable", "over variable"}));

    // Only the warnings are cleared; the error code from the failed MathML above is not reset
    // here.
    CMlWarning::GetInstance().Clear();
    EXPECT_EQ(ml_notations_in_row(Decorated(43, 83)).mathematica, "Underscript[x,under variable]");
    // A single speech call with default options adds one "over variable" line after the four from
    // the full conversion on the line above.
    EXPECT_EQ(Decorated(46, 84)->GenerateMathSpeech({}), "x");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(),
              Warned({"under variable", "under variable", "under variable", "under variable", "over variable"}));
}

TEST_F(UnderOverTest, AnUnknownTemplateWarnsInsteadOfVanishing) {
    // Only the QVF keeps such a node; every other notation tells the caller that the content is missing.
    CMlConversionScope scope(preference_, -1);
    // Every notation except the QVF is empty, and each of the five warns.
    EXPECT_EQ(ml_notations_in_row(Decorated(47, 23)), (MlNotations{Qvf(47, 23), "", "", "", "", ""}));
    EXPECT_EQ(CMlWarning::GetInstance().GetText(),
              Warned({"under-over variable", "under-over variable", "under-over variable", "under-over variable",
                      "under-over variable"}));
    // Unlike the variable decoration's failed MathML, an unknown template leaves the error code at
    // 0.
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 0);
}

TEST_F(UnderOverTest, LongContentAndEndClauses) {
    CMlConversionScope scope(preference_, -1);
    // Two letters in the content show how a longer row is joined inside the decoration.
    auto vector = std::make_unique<CMlUnderOver>(44, 30);
    vector->GetContent()->AddChild(Italic("a"));
    vector->GetContent()->AddChild(Italic("b"));
    const MlNotations n = ml_notations_in_row(std::move(vector));
    // The letters are separated by two spaces in both AsciiMath and Mathematica, as in "vec( a  b
    // )".
    EXPECT_EQ(n.asciimath, "vec( a  b )");
    EXPECT_EQ(n.mathematica, "Overscript[a  b,\\[RightArrow]]");

    speech_options_t ends;
    // With end clauses, the trailing comma of the table's speech ("overscript x over bar,") gives
    // way to " end overscript".
    ends.all_end_clause = 1;
    EXPECT_EQ(Decorated(46, 23)->GenerateMathSpeech(ends), "overscript x over bar end overscript");
    EXPECT_EQ(Decorated(45, 16)->GenerateMathSpeech(ends), "underscript x under under curly bracket end underscript");
    // The flag stays set for the next call. The dashes join the words of the arrow's name and of
    // the end clause, but not "underscript x under".
    ends.dash_between = 1;
    EXPECT_EQ(Decorated(43, 31)->GenerateMathSpeech(ends), "underscript x under right-left-arrow end-underscript");
}

TEST_F(UnderOverTest, AFailingContentFailsTheMathML) {
    // A leaf whose MathML generator always returns false, so the test can see how a failing child
    // affects the decoration around it.
    class FailingLeaf : public CMlBase {
    public:
        bool GenerateMathML(CMlMathMLDocument&, CMlMathMLElement, bool, bool, const mathml_export_options_t&) override {
            return false;
        }
    };
    CMlUnderOver node(46, 23);
    node.GetContent()->AddChild(std::make_unique<FailingLeaf>());
    // The failure of the content propagates, so the whole node's MathML reads "FAILED".
    EXPECT_EQ(ml_mathml_of(node), "FAILED");
}

}  // namespace
