// The LaTeX reader's entries: finding a math segment among prose (the delimiter pairs, balanced braces, comments),
// handing a Plain TeX segment back to the caller, reading the comment lines of the program's own LaTeX and
// counting the segments of a text.
#include "convert/readers/latex/ml_latex.h"

#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LatexSegmentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }

    static cml_import_settings_t Settings(int math_index = 1, int version = 774) {
        cml_import_settings_t settings;
        settings.compact = 1;
        settings.platform = 0;
        settings.version = static_cast<std::int16_t>(version);
        settings.math_index = static_cast<std::int16_t>(math_index);
        return settings;
    }
    static void ExpectError(int code, const std::string& context) {
        EXPECT_EQ(CMlError::GetInstance().GetCode(), code);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), context);
    }
};

TEST_F(LatexSegmentsTest, FindMath) {
    struct Case {
        const char* name;
        std::string text;
        int segment;
        bool strip;
        std::string math;
        int kind;
    };
    const Case cases[] = {
        {"in-line dollars", "Let $x+1$ be.", 1, false, "x+1", 2},
        {"display dollars win over in-line ones", "$$b$$", 1, false, "b", 0},
        {"brackets", "\\[a\\]", 1, false, "a", 1},
        {"displaymath", "\\begin{displaymath}a\\end{displaymath}", 1, false, "a", 1},
        {"equation", "x \\begin{equation}e=mc^2\\end{equation}", 1, false, "e=mc^2", 1},
        {"parentheses", "\\(a\\)", 1, false, "a", 2},
        {"math environment", "\\begin{math}a\\end{math}", 1, false, "a", 2},
        {"math tag", "<math>a</math>", 1, false, "a", 3},
        {"the earliest opening wins", "\\(a\\) $b$", 1, false, "a", 2},
        {"the second segment", "Text $a$ and $$b$$.", 2, false, "b", 0},
        {"an escaped brace is not counted", "$\\{a$", 1, false, "\\{a", 2},
        {"the segment closes where the braces balance", "${a$ b}$", 1, false, "{a$ b}", 2},
        {"an escaped backslash does not escape the brace", "$\\\\{a$}$", 1, false, "\\\\{a$}", 2},
        {"comments and line ends go", "$a% note\n+b\r\n-c$", 1, true, "a+b-c", 2},
        {"an escaped percent stays", "$a\\%b$", 1, true, "a\\%b", 2},
        {"a comment at the start", "$%x\n1$", 1, true, "1", 2},
        {"without stripping everything stays", "$a% note\n+b$", 1, false, "a% note\n+b", 2},
        {"a comment ends at a carriage return", "$a%x\r+b%y\n$", 1, true, "a+b", 2},
        {"characters that start no opening are passed", "\\alpha<b \\(c\\)", 1, false, "c", 2},
        // TeX's own reading: what a comment holds and an escaped dollar neither open nor close a segment.
        {"a comment opens nothing", "% the form is $$ $$\n$x+1$", 1, false, "x+1", 2},
        {"a comment ends at its line end", "%a\r$b$", 1, false, "b", 2},
        {"an escaped percent starts no comment", "\\% $b$", 1, false, "b", 2},
        {"an escaped dollar opens nothing", "Price \\$5 and $x$", 1, false, "x", 2},
        {"an escaped dollar does not close", "$a\\$b$", 1, false, "a\\$b", 2},
        {"a line break before a dollar escapes nothing", "\\\\$x$", 1, false, "x", 2},
        {"a dollar in a comment does not close", "$a% b $\n+c$", 1, true, "a+c", 2},
        {"braces in a comment do not count", "$a% {\n+c$", 1, true, "a+c", 2},
        {"a comment after a line break goes", "$a\\\\% note\n+b$", 1, true, "a\\\\+b", 2},
        {"a brace escaped after a line break is not counted", "$\\\\\\{a$", 1, false, "\\\\\\{a", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMlLatex reader(Settings());
        std::string math = "old";
        int kind = -1;
        ASSERT_TRUE(reader.FindMath(c.text, math, kind, c.segment, c.strip, false));
        EXPECT_EQ(math, c.math);
        EXPECT_EQ(kind, c.kind);
        // Looking only writes nothing.
        math = "old";
        kind = -1;
        EXPECT_TRUE(reader.FindMath(c.text, math, kind, c.segment, c.strip, true));
        EXPECT_EQ(math, "old");
        EXPECT_EQ(kind, -1);
    }
}

TEST_F(LatexSegmentsTest, FindMathRefusals) {
    struct Case {
        const char* name;
        std::string text;
        int segment;
        int code;
    };
    const Case cases[] = {
        {"segment 0", "$a$", 0, 10},
        {"a negative segment", "$a$", -1, 10},
        {"no delimiter", "a+b", 1, 10},
        {"no such segment", "$a$ $b$", 3, 10},
        {"no closing delimiter", "$a", 1, 8},
        {"braces that never balance", "${a$ b$", 1, 8},
        // The earliest opening decides, even when a later segment of another kind is complete.
        {"the earliest opening is not closed", "$a \\(b\\)", 1, 8},
        {"the only opening is in a comment", "% $x$", 1, 10},
        {"the only closing is in a comment", "$x % $", 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMlError::GetInstance().Reset();
        CMlLatex reader(Settings());
        std::string math = "old";
        int kind = -1;
        EXPECT_FALSE(reader.FindMath(c.text, math, kind, c.segment, true, false));
        ExpectError(c.code, "CMlLatex::FindMath");
        EXPECT_EQ(math, "old");
    }
}

TEST_F(LatexSegmentsTest, APlainTexSegmentGoesBackToTheCaller) {
    CMlLatex reader(Settings(2));
    bool plain = false;
    std::string plain_text;
    ASSERT_TRUE(reader.ReadLatex("Text $a$ and $$b%c\n+1$$.", plain, plain_text));
    EXPECT_TRUE(plain);
    EXPECT_EQ(plain_text, "$$b+1$$");
    EXPECT_EQ(reader.GetMathStyle(), CMlLatex::kPlainTexDisplay);
    EXPECT_EQ(reader.GetFrame().GetRoot()->GetChildCount(), 0u);
    // The converter function reads no tree from it: it fails, and the caller takes the Plain TeX text.
    std::string qvf = "old";
    plain = false;
    plain_text.clear();
    EXPECT_FALSE(cml_latex_to_qvf("Text $a$ and $$b$$.", qvf, Settings(2), plain, plain_text));
    EXPECT_TRUE(plain);
    EXPECT_EQ(plain_text, "$$b$$");
    EXPECT_EQ(qvf, "old");
    ExpectError(8, "CMlLatex::OutputQvf");
}

// A formula without delimiters reads as in-line math when the first segment is asked for.
TEST_F(LatexSegmentsTest, AFormulaWithoutDelimitersIsOneSegment) {
    bool plain = true;
    std::string plain_text;
    std::string qvf;
    EXPECT_FALSE(cml_latex_to_qvf("x^2", qvf, Settings(2), plain, plain_text));
    EXPECT_FALSE(plain);
    ExpectError(10, "CMlLatex::FindMath");
    CMlLatex reader(Settings(1));
    EXPECT_TRUE(reader.ReadLatex("x^2", plain, plain_text));
    EXPECT_EQ(reader.GetMathStyle(), CMlLatex::kInline);
    EXPECT_EQ(reader.GetFrame().GetRoot()->GetChildCount(), 1u);
    // The segment starts from the variables' style slot.
    EXPECT_EQ(reader.GetFrame().GetRoot()->attribute.face, CMlAttribute::kFaceItalic);
}

TEST_F(LatexSegmentsTest, ARefusedVersionReadsNothing) {
    bool plain = false;
    std::string plain_text;
    std::string qvf;
    EXPECT_FALSE(cml_latex_to_qvf("$$b$$", qvf, Settings(1, 100), plain, plain_text));
    ExpectError(7, "CMlLatex::ReadLatex");
    EXPECT_FALSE(plain);
}

TEST_F(LatexSegmentsTest, HeaderComments) {
    std::string translator = "old";
    std::string product = "old";
    std::string tex = "old";
    bool plain = true;
    std::string plain_text;
    const std::string written =
        "\\[\r\n%Translator Quorvelix 7\r\n{x}^{2}\r\n%Quorvelix QVF.0A.qvf\r\n%TeX x^2 % squared\r\n\\]";
    ASSERT_TRUE(cml_latex_document_to_qvf(written, Settings(), translator, product, tex, plain, plain_text));
    EXPECT_EQ(translator, "Quorvelix 7");
    EXPECT_EQ(product, "QVF.0A.qvf");
    EXPECT_EQ(tex, "x^2 % squared");
    EXPECT_FALSE(plain);
    // A line end of LF alone.
    ASSERT_TRUE(cml_latex_document_to_qvf("$%TeX a\nb %Translator t\n$", Settings(), translator, product, tex, plain,
                                          plain_text));
    EXPECT_EQ(tex, "a");
    EXPECT_EQ(translator, "t");
    EXPECT_EQ(product, "");
    // Without delimiters the text is one segment, whatever the index.
    ASSERT_TRUE(cml_latex_document_to_qvf("%TeX y\r\n", Settings(), translator, product, tex, plain, plain_text));
    EXPECT_EQ(tex, "y");
    // A Plain TeX segment comes back whole.
    ASSERT_TRUE(cml_latex_document_to_qvf("$$%TeX z\n1$$", Settings(), translator, product, tex, plain, plain_text));
    EXPECT_TRUE(plain);
    EXPECT_EQ(plain_text, "$$%TeX z\n1$$");
    EXPECT_EQ(tex, "");
    EXPECT_FALSE(cml_latex_document_to_qvf("$a", Settings(), translator, product, tex, plain, plain_text));
    ExpectError(8, "CMlLatex::FindMath: no math segment closes: the \"$\" at line 1, column 1 is never closed");
}

TEST_F(LatexSegmentsTest, CountingSegments) {
    struct Case {
        std::string text;
        bool retry;
        int count;
        int code;  // of the search that ended the count
        std::string context = "CMlLatex::FindMath";
    };
    // A text in which no segment closes says why, and where.
    const Case cases[] = {
        {"$a$, \\(b\\) and <math>c</math>", false, 3, 10},
        {"$a$ $b", true, 1, 8},
        {"a+b", true, 1, 10},
        {"a+b", false, 0, 10},
        // The empty text wrapped is "$$", an opening of display dollars without its closing.
        {"", true, 0, 8, "CMlLatex::FindMath: the text holds no formula (it ends at line 1, column 1)"},
        {"$a", true, 0, 8, "CMlLatex::FindMath: no math segment closes: the \"$\" at line 1, column 1 is never closed"},
        {"x\n\\[a}\\]", true, 0, 8,
         "CMlLatex::FindMath: no math segment closes: the \"}\" at line 2, column 4 closes no \"{\""},
        {"% $a$\n$b$", false, 1, 10},
        // A brace in a comment is not the one named.
        {"$a{ % }\n$", true, 0, 8,
         "CMlLatex::FindMath: no math segment closes: the \"{\" at line 1, column 3 is never closed"},
        // A formula whose last line is a comment is still one formula.
        {"x^2 % squared", true, 1, 10},
        // An opening that is never closed is named, not read as a formula from the prose before it.
        {"Where $x + y", true, 0, 8,
         "CMlLatex::FindMath: no math segment closes: the \"$\" at line 1, column 7 is never closed"},
        {" \n\t", true, 0, 8, "CMlLatex::FindMath: the text holds no formula (it ends at line 2, column 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int16_t count = -1;
        EXPECT_TRUE(cml_latex_file_to_qvf(c.text, Settings(), count, c.retry));
        EXPECT_EQ(count, c.count);
        ExpectError(c.code, c.context);
    }
    EXPECT_TRUE(cml_is_latex_text("Let $x$ be"));
    EXPECT_FALSE(cml_is_latex_text("x+1"));
}

// Many segments, braces that stop balancing early and long runs of backslashes are searched once, not once per
// segment or backslash. A count beyond what the caller's 16-bit count holds stays at its largest value instead of
// wrapping round to a negative one.
TEST_F(LatexSegmentsTest, LongTextsAreSearchedOnce) {
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "$a$ \\(b\\) ";
    std::int16_t count = 0;
    EXPECT_TRUE(cml_latex_file_to_qvf(many, Settings(), count, false));
    EXPECT_EQ(count, 32767);
    many.resize(many.size() / 4);
    EXPECT_TRUE(cml_latex_file_to_qvf(many, Settings(), count, false));
    EXPECT_EQ(count, 10000);
    const std::string unbalanced = "${" + std::string(200000, '$');
    std::string math;
    int kind = 0;
    CMlLatex reader(Settings());
    EXPECT_FALSE(reader.FindMath(unbalanced, math, kind, 1, true, false));
    ExpectError(8, "CMlLatex::FindMath");
    // Whether a dollar or a backslash is escaped is asked once for a run of backslashes, not once for each of them;
    // an even run escapes nothing.
    const std::string backslashes = std::string(std::size_t{1} << 20, '\\') + "$x$" + std::string(1 << 20, '\\');
    EXPECT_TRUE(reader.FindMath(backslashes, math, kind, 1, true, false));
    EXPECT_EQ(math, "x");
}

}  // namespace
