// The converter functions: the text tests and text work they do themselves, and the failure of each conversion
// whose reader or writer is not there.
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

class ConvertFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }
};

constexpr int kCounterFails = -1;

TEST_F(ConvertFunctionTest, LatexTextTest) {
    struct Case {
        const char* name;
        std::string text;
        int segments;  // what the counter reports, or kCounterFails
        bool latex;
        bool counted;  // whether the counter was asked
    };
    const std::string hundred(100, 'a');
    const Case cases[] = {
        {"AsciiMath keyword", "amath x^2 endamath", 1, false, false},
        {"AsciiMath keyword inside a command", "\\frac{amath}{2}", 1, false, false},
        {"backquoted AsciiMath", "`x^2`", 1, false, false},
        {"backquotes late in the text", hundred + "`x` \\alpha", 0, true, true},
        {"backquotes just before the limit", std::string(99, 'a') + "`x` \\alpha", 0, false, false},
        {"one backquote", "`x \\alpha", 0, true, true},
        {"a dollar skips the backquote test", "$`a`$", 1, true, true},
        {"math segments", "$x$ and $y$", 2, true, true},
        {"math segments that cannot be counted", "$x$", kCounterFails, false, true},
        {"command", "\\alpha", 0, true, true},
        {"backslash and blank", "\\ ", 0, false, true},
        {"backslash and digit", "a\\2", 0, false, true},
        {"backslash at the end", "x\\", 0, true, true},
        {"only the first backslash counts", "a \\ b \\alpha", 0, false, true},
        {"no backslash", "x + y", 0, false, true},
        {"empty text", "", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool counted = false;
        const bool latex = cml_is_latex_text_counted(c.text, [&](const std::string& text, std::int16_t& count) {
            counted = true;
            EXPECT_EQ(text, c.text);
            if (c.segments == kCounterFails) return false;
            count = static_cast<std::int16_t>(c.segments);
            return true;
        });
        EXPECT_EQ(latex, c.latex);
        EXPECT_EQ(counted, c.counted);
    }
}

TEST_F(ConvertFunctionTest, LatexTextTestWithoutTheLatexReader) {
    // The segment count fails until the LaTeX reader is there; the other tests decide alone.
    EXPECT_TRUE(cml_is_latex_text("\\alpha"));
    EXPECT_FALSE(cml_is_latex_text("\\ "));
    EXPECT_FALSE(cml_is_latex_text("amath \\alpha endamath"));
    EXPECT_FALSE(cml_is_latex_text("`\\alpha`"));
}

TEST_F(ConvertFunctionTest, WolframQuery) {
    struct Case {
        const char* name;
        std::string mathematica;
        const char* query;  // after the address; null: the query text is left as it was
    };
    const Case cases[] = {
        {"sum", "x + 1", "x+%2B+1"},
        {"blanks around and inside parentheses", " ( x + 1 ) ", "%28x+%2B+1%29"},
        {"nested parentheses", "f( ( x ) )", "f%28%28x%29%29"},
        {"each blank", "a  b", "a++b"},
        {"punctuation", "Sqrt[x]^2/3", "Sqrt%5Bx%5D%5E2%2F3"},
        {"named character", "\\[Pi]", "%5C%5BPi%5D"},
        {"every ASCII punctuation byte", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
         "%21%22%23%24%25%26%27%28%29%2A%2B%2C%2D%2E%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%5F%60%7B%7C%7D%7E"},
        // Control characters and the bytes of non-ASCII characters are encoded too.
        {"tab", "x\ty", "x%09y"},
        {"line end", "x\r\ny", "x%0D%0Ay"},
        {"delete", "x\x7F", "x%7F"},
        {"UTF-8 letter", "\xC3\xA9+1", "%C3%A9%2B1"},
        {"byte above 127", "\xFF", "%FF"},
        {"blanks only", "   ", nullptr},
        {"empty", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string query = "before";
        cml_make_wolfram_query(c.mathematica, query);
        EXPECT_EQ(query, c.query ? std::string(kCmlWolframQueryAddress) + c.query : "before");
    }
    EXPECT_EQ(std::string(kCmlWolframQueryAddress).substr(std::string(kCmlWolframQueryAddress).find("/input")),
              "/input/?i=");
}

TEST_F(ConvertFunctionTest, BlankCollapse) {
    struct Case {
        const char* text;
        const char* collapsed;
    };
    const Case cases[] = {
        {"a  b", "a b"},          {"a     b", "a b"},   {" a ", " a "},       {"  ", " "},
        {" x  +  y ", " x + y "}, {"a\t\tb", "a\t\tb"}, {"a \t b", "a \t b"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cml_collapse_blanks(c.text), c.collapsed) << '"' << c.text << '"';
}

TEST_F(ConvertFunctionTest, MathMLTextStart) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t start;
    };
    const Case cases[] = {
        {"nothing to skip", "<math/>", 0},
        {"blanks and line ends", " \t\r\n<math/>", 4},
        {"byte-order mark", "\xEF\xBB\xBF<math/>", 3},
        {"blanks then a byte-order mark", " \n\xEF\xBB\xBF<math/>", 5},
        {"blanks after the mark stay", "\xEF\xBB\xBF <math/>", 3},
        {"only one mark", "\xEF\xBB\xBF\xEF\xBB\xBF<math/>", 3},
        {"part of a mark", "\xEF\xBB<math/>", 0},
        {"form feed is not skipped", "\f<math/>", 0},
        {"blanks only", "  ", 2},
        {"empty", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cml_mathml_text_start(c.text), c.start) << c.name;
}

TEST_F(ConvertFunctionTest, AsciiMathInputTest) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"plain", "x^2+1", true},
        {"tab and line ends", "a\tb\r\nc", true},
        {"delete", "x\x7F", true},
        {"empty", "", false},
        {"form feed", "x\fy", false},
        {"other control character", std::string("x\0y", 3), false},
        // Text is UTF-8: its characters are read, stray or malformed bytes are no text.
        {"UTF-8 letter", "\xC3\xA9", true},
        {"UTF-8 beyond 16 bits", "\xF0\x9D\x90\x80", true},
        {"byte 128 alone", "\x80", false},
        {"cut sequence", "x\xC3", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"byte 255", "\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(cml_is_asciimath_input(c.text), c.accepted) << c.name;
}

// A text that is no AsciiMath is refused with the character and its place, not the outcome of an earlier call;
// the output is left as it was.
TEST_F(ConvertFunctionTest, RefusedAsciiMathSaysWhichCharacterAndWhereAndKeepsTheOutput) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"x\fy", "CMlAsciiMath::ReadAsciiMath: the control character 0x0C at line 1, column 2"},
        {"", "CMlAsciiMath::ReadAsciiMath: the text is empty"},
        {"a+b\nc\xC3", "CMlAsciiMath::ReadAsciiMath: the byte 0xC3, which is no UTF-8, at line 2, column 2"},
        {std::string("x\0y", 3), "CMlAsciiMath::ReadAsciiMath: a NUL byte at line 1, column 2"},
    };
    for (const Case& c : cases) {
        cml_report_error(5, "earlier call");
        cml_add_warning("earlier", "warning");
        std::string qvf = "kept";
        EXPECT_FALSE(cml_asciimath_to_qvf(c.text, qvf, {}));
        EXPECT_EQ(CMlError::GetInstance().GetCode(), 17);
        EXPECT_EQ(CMlError::GetInstance().GetMessage().rfind(c.message, 0), 0u) << CMlError::GetInstance().GetMessage();
        EXPECT_EQ(CMlWarning::GetInstance().GetText(), "");
        EXPECT_EQ(qvf, "kept");
    }
}

// The MathType conversion resets the error and the warnings, and a refusal leaves the output as it was: three
// bytes are no carrier of MathType data.
TEST_F(ConvertFunctionTest, MathTypeDataThatIsNoneIsRefusedAndTheOutputKept) {
    const cml_import_settings_t reading;
    const std::uint8_t data[] = {5, 1, 0};
    cml_add_warning("earlier", "warning");
    std::string out = "kept";
    EXPECT_FALSE(cml_mtef_to_qvf(data, sizeof data, out, reading));
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 13);
    EXPECT_EQ(CMlError::GetInstance().GetMessage(),
              "CMlMathType::ExtractMTData no MathType data: neither bare MTEF, its text form, a PICT picture nor a "
              "Windows metafile");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), "");
}

}  // namespace
