// The MathML writer: how its parser reads an equation otherwise than the other writers' (template numbers 60 to
// 63, the vertical fraction's bar, no template attribute lists and no nudges, faces as the style slots hold them,
// comments for skipped commands, script sizes), and its output step: the namespace forms, the annotations, the
// references the nodes write, indentation, the comment and the page, and its refusals.
#include "convert/writers/ml_qvf_mathml.h"
#include "convert/ml_convert.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class QvfMathMLTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }

    // The tree the MathML writer reads from the content (under the sample settings, or the settings given),
    // without the root line; "FAILED" when it refused it.
    static std::string Read(const std::string& content, const std::string& settings = ml_sample_settings(),
                            mathml_export_options_t options = {}) {
        CMlQvf writer(options, "", "", "");
        if (!writer.ReadQvf(ml_sample_qvf(content, ml_sample_creator(), settings))) return "FAILED";
        const std::string dump = ml_dump_tree(*writer.GetParser().GetRoot());
        return dump.substr(dump.find('\n') + 1);
    }
    // The MathML of the content; "FAILED" when it did not convert.
    static std::string Write(const std::string& content, mathml_export_options_t options = {},
                             const std::string& comment = "", const std::string& native = "",
                             const std::string& tex = "") {
        std::string out = "FAILED";
        cml_qvf_to_mathml(ml_sample_qvf(content), out, options, comment, native, tex);
        return out;
    }
    static void ExpectError(int code, const std::string& context) {
        EXPECT_EQ(CMlError::GetInstance().GetCode(), code);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), context);
    }
    static Strings Warnings() {
        Strings lines;
        for (const auto& record : CMlWarning::GetInstance().GetRecords())
            lines.push_back(record.subject + " : " + record.message);
        return lines;
    }
};

mathml_export_options_t Form(std::int16_t namespace_form) {
    mathml_export_options_t options;
    options.namespace_form = namespace_form;
    return options;
}

// The sample settings with style slot 1 (functions) and 3 (small Greek) without a face.
std::string SettingsWithoutFaces() {
    std::string settings = ml_sample_settings();
    const std::string italic_greek = "\\STYLE(3,, 2)";
    settings.replace(settings.find(italic_greek), italic_greek.size(), "\\STYLE(3,, 0)");
    return settings;
}

// ---------------------------------------------------------------------------------------------------------------
// The parser as the MathML writer reads

TEST_F(QvfMathMLTest, TemplatesSixtyToSixtyThreeKeepTheirMeaning) {
    struct Case {
        std::string content;
        std::string top;  // the node read, "" for none
        Strings warnings;
    };
    const Case cases[] = {
        {"\\T(60){\\B{\\C(9)}\\V(55)}", "CMlFraction kind=60 bar=-1", {}},
        {"\\T(61,0){\\B{}\\V(62)}", "CMlRoot kind=61", {}},
        {"\\T(62,0){\\B{}\\B{}\\V(62)}", "CMlRoot kind=62", {}},
        {"\\T(63){\\B{\\C(ab)}\\V(30)}", "", {"CMlQvf::ReadTemplate : The center arrow is not converted"}},
        {"\\T(64){\\B{}}",
         "",
         {"CMlQvf::ReadTemplate - Unknown Template : The QVF command is not supported. Ignored."}},
        {"\\T(-3){\\B{}}",
         "",
         {"CMlQvf::ReadTemplate - Unknown Template : The QVF command is not supported. Ignored."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        CMlWarning::GetInstance().Clear();
        const std::string tree = Read(c.content);
        EXPECT_EQ(tree.substr(0, tree.find('\n')), c.top.empty() ? "" : "  " + c.top);
        EXPECT_EQ(Warnings(), c.warnings);
    }
    // The angle division's one slot holds its first command.
    EXPECT_EQ(Read("\\T(60){\\B{\\C(9)}\\V(55)}"),
              "  CMlFraction kind=60 bar=-1\n    CMlBox\n      CMlBox\n        CMlCharacter \"9\" {face=0}\n");
    struct Refusal {
        std::string content;
        const char* context;
    };
    const Refusal refusals[] = {
        {"\\T(61){}", "CMlQvf::ReadRoot"},
        {"\\T(62){\\B{}}", "CMlQvf::ReadRoot"},
        {"\\T(60){\\B{}}", "CMlQvf::ReadFraction"},
        {"\\T{\\B{}}", "CMlQvf::ReadContent"},
        {"\\T(47,1,1,0){\\B{}}", "CMlQvf::ReadTemplate - Matrix size"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.content);
        EXPECT_EQ(Read(r.content), "FAILED");
        ExpectError(3, r.context);
    }
}

TEST_F(QvfMathMLTest, AVerticalFractionKeepsItsBar) {
    struct Case {
        const char* content;
        const char* top;
    };
    const Case cases[] = {
        {"\\T(6){\\B{}\\B{}\\V(25)}", "CMlFraction kind=6 bar=25"},
        {"\\T(6){\\B{}\\B{}\\V(58,1)}", "CMlFraction kind=6 bar=58"},
        // Any keyword; a group that does not begin with a number gives 0.
        {"\\T(6){\\B{}\\B{}\\S(25)}", "CMlFraction kind=6 bar=25"},
        {"\\T(6){\\B{}\\B{}\\V(x)}", "CMlFraction kind=6 bar=0"},
        {"\\T(6){\\B{}\\B{}\\V}", "CMlFraction kind=6 bar=0"},
        // Without a third command the bar is the plain one.
        {"\\T(6){\\B{}\\B{}}", "CMlFraction kind=6 bar=-1"},
        {"\\T(8){\\B{}\\B{}\\V(25)}", "CMlFraction kind=8 bar=-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string tree = Read(c.content);
        EXPECT_EQ(tree.substr(0, tree.find('\n')), std::string("  ") + c.top);
    }
}

// A template takes the attribute of its sign command alone, and no element or template has a nudge.
TEST_F(QvfMathMLTest, NoTemplateListsAndNoNudges) {
    EXPECT_EQ(Read("\\T[20,5,,,,,,,1](59){\\B{}\\V[,,,,,,,,1](23)}"),
              "  CMlSlot code=59 {color=#ff0000 face=0}\n    CMlBox\n      CMlBox\n");
    EXPECT_EQ(Read("\\T[20,5](58){\\B{}\\B{}}"), "  CMlSlot code=58\n    CMlBox\n      CMlBox\n");
    // Nudges alone read as a list of commas: slot 2's formatting.
    EXPECT_EQ(Read("\\C[20,5](x)\\C[,,](y)"), "  CMlCharacter \"x\" {face=4}\n  CMlCharacter \"y\" {face=4}\n");
    EXPECT_EQ(Read("\\S[7,-3,,,,,,,1](187)"), "  CMlSymbol 187 {color=#ff0000 face=0}\n");
}

// A style's face is taken as it stands, none included; a small Greek letter keeps the face its attribute gives.
TEST_F(QvfMathMLTest, FacesAsTheStyleSlotsHoldThem) {
    EXPECT_EQ(Read("\\C[,,,1](a1)"), "  CMlCharacter \"a\" {face=0 style=1}\n  CMlCharacter \"1\" {face=0 style=1}\n");
    EXPECT_EQ(Read("\\C[,,,5](a)"), "  CMlCharacter \"a\" {face=2 style=5}\n");
    const std::string alpha = std::to_string(cml_symbol_id_by_latex("\\alpha"));
    EXPECT_EQ(Read("\\S[,,,,,,,,1](" + alpha + ")", SettingsWithoutFaces()),
              "  CMlSymbol " + alpha + " {color=#ff0000 face=0}\n");
    EXPECT_EQ(Read("\\S(" + alpha + ")", SettingsWithoutFaces()), "  CMlSymbol " + alpha + " {face=0}\n");
}

TEST_F(QvfMathMLTest, SkippedCommandsLeaveCommentsWhenAsked) {
    mathml_export_options_t comments;
    comments.warning_comments = 1;
    EXPECT_EQ(Read("\\C(x)\\HF\\C(y)", ml_sample_settings(), comments),
              "  CMlCharacter \"x\" {face=4}\n  CMlComment \"The QVF command is not supported. Ignored. : \\\\HF\"\n"
              "  CMlCharacter \"y\" {face=4}\n");
    EXPECT_EQ(Warnings(), Strings{"\\HF : The QVF command is not supported. Ignored."});
    CMlWarning::GetInstance().Clear();
    EXPECT_EQ(Read("\\C(x)\\HF"), "  CMlCharacter \"x\" {face=4}\n");
    EXPECT_EQ(Warnings(), Strings{"\\HF : The QVF command is not supported. Ignored."});
    EXPECT_NE(Write("\\B{\\C(x)\\HF}", comments).find("<!--The QVF command is not supported. Ignored. : \\HF-->"),
              std::string::npos);
}

// Script boxes take the settings' script sizes; the main level keeps its own.
// A script element shrinks its scripts itself: the nodes of the script boxes get no size of their own, which the
// MathML would carry as a second shrinking (a third of the size instead of two thirds), nor does the equation
// carry an absolute size.
TEST_F(QvfMathMLTest, ScriptsAreShrunkOnceByTheirElements) {
    EXPECT_EQ(Read("\\C(x)\\T(16){\\B{\\C(i)\\T(16){\\B{\\C(k)}}}}"),
              "  CMlMultiScript pre= post=16\n    CMlBox\n      CMlCharacter \"x\" {face=4}\n    CMlBox\n      CMlBox\n"
              "        CMlMultiScript pre= post=16\n          CMlBox\n            CMlCharacter \"i\" {face=4}\n"
              "          CMlBox\n            CMlBox\n              CMlCharacter \"k\" {face=4}\n"
              "          CMlBox\n    CMlBox\n");
    const std::string mathml = Write("\\B{\\C(x)\\T(16){\\B{\\C(i)}}}");
    EXPECT_NE(mathml.find("<msub>"), std::string::npos) << mathml;
    EXPECT_EQ(mathml.find("mathsize"), std::string::npos) << mathml;
    std::string latex;
    latex_export_options_t options;
    options.flavour = 8;
    ASSERT_TRUE(cml_qvf_to_latex(ml_sample_qvf("\\B{\\C(x)\\T(16){\\B{\\C(i)}}}"), latex, options, "", "", ""));
    EXPECT_EQ(latex, "{x}_{i}\n");
}

TEST_F(QvfMathMLTest, CreatorRefusalsAreNamedApart) {
    std::string out = "old";
    EXPECT_FALSE(cml_qvf_to_mathml(ml_sample_qvf("\\B{}", "Quorvelix Pro Lin v7.74"), out, {}, "", "", ""));
    ExpectError(7, "CMlQvf::ReadQvf 1");
    EXPECT_FALSE(cml_qvf_to_mathml(ml_sample_qvf("\\B{}", "Quorvelix Pro Win v1.00"), out, {}, "", "", ""));
    ExpectError(7, "CMlQvf::ReadQvf 2");
    EXPECT_FALSE(cml_qvf_to_mathml(ml_sample_qvf("\\B{}", "QuorvelixWin"), out, {}, "", "", ""));
    ExpectError(3, "CMlQvf::ReadQvf");
    EXPECT_EQ(out, "old");
}

// ---------------------------------------------------------------------------------------------------------------
// Output

const char kX[] = "\\B{\\C(x)}";
const std::string kXBody = "<mstyle><mi mathvariant=\"italic\">x</mi></mstyle>";

TEST_F(QvfMathMLTest, NamespaceForms) {
    struct Case {
        std::int16_t form;
        std::string mathml;
    };
    const Case cases[] = {
        {2, "<math display=\"block\" xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics>" + kXBody +
                "</semantics></math>"},
        {1,
         "<m:math display=\"block\" xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:semantics><m:mstyle>"
         "<m:mi mathvariant=\"italic\">x</m:mi></m:mstyle></m:semantics></m:math>"},
        {0, "<math display=\"block\"><semantics>" + kXBody + "</semantics></math>"},
        {3, "<math display=\"block\"><semantics>" + kXBody + "</semantics></math>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(Write(kX, Form(c.form)), c.mathml);
    }
    // Every element of the prefixed form carries the prefix, those of the tree's nodes too.
    const std::string prefixed =
        Write("\\B{\\T(6){\\B{\\C(2)}\\B{\\C(1)}\\V(23)}\\T(11,0){\\B{\\C(y)}\\V(62)}}", Form(1));
    EXPECT_NE(prefixed.find("<m:mfrac>"), std::string::npos) << prefixed;
    EXPECT_NE(prefixed.find("<m:msqrt>"), std::string::npos) << prefixed;
    EXPECT_FALSE(std::regex_search(prefixed, std::regex("</?[a-ln-z]"))) << prefixed;
    EXPECT_FALSE(std::regex_search(prefixed, std::regex("</?m[^:]"))) << prefixed;
}

TEST_F(QvfMathMLTest, AnnotationsComeAfterTheEquationAndKeepTheirText) {
    // References before the annotations, and a TeX annotation holding what needs escaping.
    const std::string content = "\\B{\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(58)}\\C(&)}";
    const std::string tex = "\\matrix{a & b \\cr} &amp; <x> &#x41;";
    const std::string mathml = Write(content, Form(2), "", "QVF.0A1b.qvf", tex);
    const std::size_t native_at = mathml.find("<annotation encoding=\"Quorvelix\">QVF.0A1b.qvf</annotation>");
    const std::size_t tex_at = mathml.find(
        "<annotation encoding=\"TeX\">\\matrix{a &amp; b \\cr} &amp;amp; &lt;x&gt; &amp;#x41;</annotation>");
    ASSERT_NE(native_at, std::string::npos) << mathml;
    ASSERT_NE(tex_at, std::string::npos) << mathml;
    EXPECT_LT(native_at, tex_at);
    EXPECT_LT(mathml.find("&#x2261;"), native_at) << mathml;
    EXPECT_NE(mathml.find("<mi>&amp;</mi>"), std::string::npos) << mathml;
    EXPECT_EQ(mathml.rfind("</semantics></math>"), mathml.size() - 19);
    // One annotation alone, and none.
    EXPECT_NE(Write(kX, Form(2), "", "", "x^2").find("<annotation encoding=\"TeX\">x^2</annotation></semantics>"),
              std::string::npos);
    EXPECT_EQ(Write(kX, Form(2)).find("annotation"), std::string::npos);
}

// The nodes write references and literal ampersands as text; the serialiser's escaping is undone exactly.
TEST_F(QvfMathMLTest, ReferencesAndAmpersandsComeBackAsTheNodesWroteThem) {
    CMlQvf writer(Form(2), "", "", "");
    struct Case {
        std::string serialised;
        std::string unescaped;
    };
    const Case cases[] = {
        {"<mo>&amp;#x2261;</mo>", "<mo>&#x2261;</mo>"},
        {"<mo>&amp;equiv;</mo>", "<mo>&equiv;</mo>"},
        // Two ampersands a node wrote in a row both come back; a literal ampersand stays escaped.
        {"<mi>&amp;&amp;</mi>", "<mi>&&</mi>"},
        {"<mo>&amp;amp;&amp;amp;</mo>", "<mo>&amp;&amp;</mo>"},
        {"<mo>&amp;amp;#x41;</mo>", "<mo>&amp;#x41;</mo>"},
        {"<mo>&lt;&amp;#x3C;</mo>", "<mo>&lt;&#x3C;</mo>"},
        // From the first annotation on, the text stays as the serialiser wrote it.
        {"<mo>&amp;#x41;</mo><annotation encoding=\"TeX\">&amp;#x41; &amp;amp;</annotation>",
         "<mo>&#x41;</mo><annotation encoding=\"TeX\">&amp;#x41; &amp;amp;</annotation>"},
        {"<annotation encoding=\"TeX\">&amp;</annotation>", "<annotation encoding=\"TeX\">&amp;</annotation>"},
        {"<annotation-xml encoding=\"MathML-Presentation\"><mo>&amp;#x41;</mo></annotation-xml>",
         "<annotation-xml encoding=\"MathML-Presentation\"><mo>&#x41;</mo></annotation-xml>"},
    };
    for (const Case& c : cases) EXPECT_EQ(writer.UnescapeEntities(c.serialised), c.unescaped) << c.serialised;
    CMlQvf prefixed(Form(1), "", "", "");
    EXPECT_EQ(prefixed.UnescapeEntities("&amp;#x41;<m:annotation encoding=\"TeX\">&amp;</m:annotation>"),
              "&#x41;<m:annotation encoding=\"TeX\">&amp;</m:annotation>");
}

TEST_F(QvfMathMLTest, ExtractMathElement) {
    CMlQvf plain(Form(2), "", "", "");
    EXPECT_EQ(plain.ExtractMathElement("<root><math a=\"1\"><mi/></math></root>"), "<math a=\"1\"><mi/></math>");
    EXPECT_EQ(plain.ExtractMathElement("<root><math><mi/></root>"), "<math><mi/></root>");
    EXPECT_EQ(plain.ExtractMathElement("<root><mi/></math>x"), "<root><mi/></math>");
    CMlQvf prefixed(Form(1), "", "", "");
    EXPECT_EQ(prefixed.ExtractMathElement("<root><math/><m:math><m:mi/></m:math></root>"), "<m:math><m:mi/></m:math>");
}

TEST_F(QvfMathMLTest, IndentedOutputIsTheMathElementAlone) {
    mathml_export_options_t options = Form(2);
    options.indent = 1;
    const std::string mathml = Write("\\B{\\T(6){\\B{\\C(2)}\\B{\\C(1)}\\V(23)}}", options, "", "QVF.0.qvf");
    EXPECT_EQ(mathml.rfind("<math display=\"block\" xmlns=", 0), 0u) << mathml;
    EXPECT_EQ(mathml.substr(mathml.size() - 7), "</math>") << mathml;
    EXPECT_NE(mathml.find("\n"), std::string::npos);
    // Indented from the math element's own margin.
    EXPECT_NE(mathml.find(">\n  <semantics>\n    <mstyle>\n      <mfrac>"), std::string::npos) << mathml;
    EXPECT_NE(mathml.find("\n  </semantics>\n</math>"), std::string::npos) << mathml;
    EXPECT_EQ(mathml.find("root"), std::string::npos);
}

TEST_F(QvfMathMLTest, CommentAndPage) {
    EXPECT_EQ(Write(kX, Form(2), "made here"),
              "<!-- made here -->\n<math display=\"block\" xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics>" +
                  kXBody + "</semantics></math>");
    mathml_export_options_t page = Form(1);
    page.html_page = 1;
    const std::string prefixed = Write(kX, page, "made here");
    EXPECT_EQ(prefixed,
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1 plus MathML 2.0//EN\"  "
              "\"http://www.w3.org/Math/DTD/mathml2/xhtml-math11-f.dtd\">\n"
              "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:m=\"http://www.w3.org/1998/Math/MathML\" "
              "xml:lang=\"en\">\n<head>\n<title>Quorvelix Equation - www.quorvelix.com </title>\n"
              "<script type=\"text/javascript\" "
              "src=\"https://cdn.jsdelivr.net/npm/mathjax@3/es5/mml-chtml.js\"></script>\n"
              "</head>\n\n<body>\n\n<!-- made here -->\n<m:math display=\"block\" "
              "xmlns:m=\"http://www.w3.org/1998/Math/MathML\">"
              "<m:semantics><m:mstyle><m:mi mathvariant=\"italic\">x</m:mi></m:mstyle></m:semantics>"
              "</m:math>\n\n"
              "</body>\n</html>\n");
    for (std::int16_t form : {0, 2, 3}) {
        page.namespace_form = form;
        const std::string text = Write(kX, page);
        EXPECT_NE(text.find("\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("<body>\n\n<math"), std::string::npos) << text;
    }
}

// A node that cannot be written leaves the caller's text alone.
TEST_F(QvfMathMLTest, FailuresLeaveTheOutputAlone) {
    EXPECT_EQ(Write("\\B{\\SP(999)}"), "FAILED");
    ExpectError(3, "CMlSpace::GenerateMathML");
}

// ---------------------------------------------------------------------------------------------------------------
// What browsers whose MathML is MathML Core draw: a display, letters as identifiers in the look the screen gives
// them (Core reads no mathvariant but "normal"), enclosures with the lines they draw, the gap after a function's
// name and a script's size where a character was typed small.

TEST_F(QvfMathMLTest, WhatMathMLCoreBrowsersDraw) {
    const struct {
        const char* what;
        std::string content;
        std::string expected;  // a piece of the written markup
        std::string absent;    // a piece that must not be written ("" for none)
    } cases[] = {
        {"a display", "\\B{\\C(x)}", "<math display=\"block\"", ""},
        {"a Greek letter is an identifier", "\\B{\\S(460)}", "<mi mathvariant=\"italic\">&#x3b8;</mi>", "<mo"},
        {"a bold letter is the block's bold letter", "\\B{\\C[,,,,,,,2,0,](E)}", "<mi>&#x1d404;</mi>",
         "mathvariant=\"bold\""},
        {"an italic product is one run of italic letters", "\\B{\\C(ac)}", "<mi>&#x1d44e;&#x1d450;</mi>", ""},
        {"an upright letter alone says so", "\\B{\\C[,,,,,,,1,0,](d)}", "<mi mathvariant=\"normal\">d</mi>", ""},
        {"a frame draws its border", "\\B{\\T(57){\\B{\\C(x)}\\V(38,0)}}",
         "<menclose notation=\"box\" style=\"border:0.067em solid;padding:0.2em\">", ""},
        {"a function's name keeps its gap", "\\B{\\C(sin)\\S(460)}", "<mi>sin</mi><mspace width=\"0.1667em\"/>", ""},
        {"no gap before a parenthesis", "\\B{\\C(sin)\\T(0){\\B{\\C(x)}\\V(3)\\V(4)}}", "<mi>sin</mi><mrow>", "mspace"},
        // Each name of a row is found in it after the one before: the last of them too.
        {"every name of a row keeps its gap", "\\B{\\C(sin)\\T(0){\\B{\\C(x)}\\V(3)\\V(4)}\\C(+)\\C(cos)\\S(460)}",
         "<mi>cos</mi><mspace width=\"0.1667em\"/>", "<mi>sin</mi><mspace"},
        {"a digit typed small", "\\B{\\C(b)\\C[,,1,,,,,,,](2)}", "<mstyle scriptlevel=\"1\"><mn>2</mn></mstyle>", ""},
    };
    for (const auto& c : cases) {
        const std::string mathml = Write(c.content, Form(0));
        EXPECT_NE(mathml.find(c.expected), std::string::npos) << c.what << "\n" << mathml;
        if (!c.absent.empty()) {
            EXPECT_EQ(mathml.find(c.absent), std::string::npos) << c.what << "\n" << mathml;
        }
    }
}

}  // namespace
