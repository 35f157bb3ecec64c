// The writers' QVF-text parser: the lexer's cuts, the creator and settings of an equation, the content reader's
// dispatch, strut modes and script grouping, and the element readers with their attribute lists.
#include "convert/writers/ml_qvf_parser.h"

#include "convert/support/ml_tree_dump.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The lexer cuts views into the text; the cases compare their texts.
Strings Texts(const std::vector<std::string_view>& views) { return Strings(views.begin(), views.end()); }

class QvfParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }

    // The tree read from the content (under the sample settings), without the root line; "FAILED" when the
    // parser refused it.
    std::string Read(const std::string& content) {
        if (!parser.ReadQvf(ml_sample_qvf(content))) return "FAILED";
        const std::string dump = ml_dump_tree(*parser.GetRoot());
        return dump.substr(dump.find('\n') + 1);
    }
    Strings WarningSubjects() const {
        Strings subjects;
        for (const auto& record : CMlWarning::GetInstance().GetRecords()) subjects.push_back(record.subject);
        return subjects;
    }
    void ExpectError(int code, const std::string& context) const {
        EXPECT_EQ(CMlError::GetInstance().GetCode(), code);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), context);
    }

    CMlQvfParser parser{"CMlQvfLtx", 0};
};

// ---------------------------------------------------------------------------------------------------------------
// Lexer

TEST(QvfLexerTest, SplitCommands) {
    struct Case {
        const char* name;
        std::string text;
        Strings commands;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"keyword at the end keeps its last letter", "\\MSA", {"\\MSA"}},
        {"lone backslash at the end", "\\C(a)\\", {"\\C(a)", "\\"}},
        {"box group unsplit", "\\B{\\C(x)&\\C(y)}&\\C(z)", {"\\B{\\C(x)&\\C(y)}", "&", "\\C(z)"}},
        {"one-character commands, the rest passed over", " #x|)}", {"#", "|"}},
        {"all three groups in order", "\\T[1,2](3){\\B{}}\\C(a)", {"\\T[1,2](3){\\B{}}", "\\C(a)"}},
        {"group out of order ends the command", "\\T{a}(b)\\C(c)", {"\\T{a}", "\\C(c)"}},
        {"blanks before a group, and after the last one", "\\C (x) \\C(y)", {"\\C (x) ", "\\C(y)"}},
        {"escaped parenthesis inside", "\\C(\\))\\C(b)", {"\\C(\\))", "\\C(b)"}},
        {"escaped backslash before the closing one", "\\C(\\\\)\\C(b)", {"\\C(\\\\)", "\\C(b)"}},
        {"unclosed group runs to the end", "\\B{\\C(a)", {"\\B{\\C(a)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts(CMlQvfParser::SplitCommands(c.text)), c.commands);
    }
}

TEST(QvfLexerTest, SplitParameters) {
    struct Case {
        std::string text;
        Strings parameters;
    };
    const Case cases[] = {
        {"", {}},
        {",", {""}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"\\,,1", {"\\,", "1"}},
        {"x\\,y", {"x\\,y"}},
        {" 1, 2 ", {" 1", " 2 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Texts(CMlQvfParser::SplitParameters(c.text)), c.parameters);
    }
}

TEST(QvfLexerTest, ReadGroupAndSkipGroup) {
    struct Case {
        const char* name;
        int kind;
        std::string text;
        std::size_t from;
        std::string contents;
        std::size_t read_end;  // where ReadGroup leaves the position
        std::size_t skip_end;  // where SkipGroup leaves it
    };
    const Case cases[] = {
        {"nested parentheses after blanks", 1, "  (a(b)c)d", 0, "a(b)c", 9, 9},
        {"another kind stands there", 1, "  [x]", 0, "", 0, 2},
        {"only blanks", 1, "   ", 0, "", 0, 3},
        {"past the end", 1, "(x)", 5, "", 5, 5},
        {"escaped closing parenthesis is text", 1, "(a\\)b)c", 0, "a\\)b", 6, 6},
        {"escaped backslash, then the group ends", 1, "(a\\\\)b)", 0, "a\\\\", 5, 5},
        {"escaped opening bracket does not nest", 2, "{a\\{b}c", 0, "a\\{b", 6, 6},
        {"unclosed group reads to the end", 2, "{ab{c}", 0, "ab{c}", 6, 6},
        {"other kinds are plain text", 3, "[x(]y", 0, "x(", 4, 4},
        {"any other kind is square brackets", 7, "[x]", 0, "x", 3, 3},
        {"from the middle", 2, "\\B{a}", 2, "a", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t pos = c.from;
        EXPECT_EQ(CMlQvfParser::ReadGroup(c.kind, c.text, pos), c.contents);
        EXPECT_EQ(pos, c.read_end);
        pos = c.from;
        CMlQvfParser::SkipGroup(c.kind, c.text, pos);
        EXPECT_EQ(pos, c.skip_end);
    }
}

TEST(QvfLexerTest, Letters) {
    std::size_t pos = 1;
    EXPECT_EQ(CMlQvfParser::ReadLetters("\\MSA(1)", pos), "MSA");
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(CMlQvfParser::ReadLetters("\\MSA(1)", pos), "");
    EXPECT_EQ(pos, 4u);
    pos = 1;
    EXPECT_EQ(CMlQvfParser::ReadLetters("\\abc", pos), "abc");
    EXPECT_EQ(pos, 4u);
}

TEST(QvfLexerTest, Numbers) {
    EXPECT_EQ(CMlQvfParser::ParameterInt(" -12x"), -12);
    EXPECT_EQ(CMlQvfParser::ParameterInt("+7"), 7);
    EXPECT_EQ(CMlQvfParser::ParameterInt("x1"), 0);
    EXPECT_EQ(CMlQvfParser::ParameterInt(""), 0);
    EXPECT_EQ(CMlQvfParser::ParameterInt("3.9"), 3);
    EXPECT_EQ(CMlQvfParser::ParameterInt("99999999999999999999"), INT_MAX);
    EXPECT_EQ(CMlQvfParser::ParameterInt("-99999999999999999999"), INT_MIN);
    EXPECT_DOUBLE_EQ(CMlQvfParser::ParameterReal("1.5e1pt"), 15.0);
    EXPECT_DOUBLE_EQ(CMlQvfParser::ParameterReal(" -0.25"), -0.25);
    EXPECT_DOUBLE_EQ(CMlQvfParser::ParameterReal("12"), 12.0);
    EXPECT_DOUBLE_EQ(CMlQvfParser::ParameterReal("pt"), 0.0);
    EXPECT_DOUBLE_EQ(CMlQvfParser::ParameterReal(".5"), 0.5);
    EXPECT_DOUBLE_EQ(CMlQvfParser::ParameterReal("inf"), 0.0);
    EXPECT_DOUBLE_EQ(CMlQvfParser::ParameterReal("-nan"), 0.0);
    EXPECT_DOUBLE_EQ(CMlQvfParser::ParameterReal("1e999"), 0.0);
}

// Line ends are removed eight bytes at a time; every place a line end can take in a word, alone, in pairs and
// in runs, and every length of tail, gives what a byte-by-byte removal gives.
TEST(QvfLexerTest, RemoveLineEnds) {
    const auto removed = [](std::string text) {
        std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"only line ends", "\r\n\r\n\r\n\r\n\r\n", ""},
        {"settings rows", "\\st(0,A, 0)\r\\sz(0,2,12)\r\\sp(3,1,5.8)\r", "\\st(0,A, 0)\\sz(0,2,12)\\sp(3,1,5.8)"},
        {"line end first and last in a word", "\rabcdef\n\rabcdef\r", "abcdefabcdef"},
        {"other control bytes stay", "\t\x0b\x0c\x0e\x09\x0d\x0a\x0c\x0b", "\t\x0b\x0c\x0e\x09\x0c\x0b"},
        {"bytes beside CR and LF in value stay", "\x0c\x0e\x0b\x09\x0c\x0e\x0b\x09",
         "\x0c\x0e\x0b\x09\x0c\x0e\x0b\x09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        CMlQvfParser::RemoveLineEnds(text);
        EXPECT_EQ(text, c.expected);
    }
    const std::string base = "0123456789abcdefghijklmnopqrstuv";
    const char* const ends[] = {"\r", "\n", "\r\n", "\n\r", "\r\r\r"};
    for (std::size_t length = 0; length <= base.size(); ++length) {
        for (std::size_t first = 0; first <= length; ++first) {
            for (std::size_t second = first; second <= length; ++second) {
                for (const char* end : ends) {
                    std::string text = base.substr(0, length);
                    text.insert(second, end);
                    text.insert(first, end);
                    const std::string expected = removed(text);
                    CMlQvfParser::RemoveLineEnds(text);
                    ASSERT_EQ(text, expected) << length << " " << first << " " << second;
                }
            }
        }
    }
}

// Short decimals are read without the library; each must be the double the library reads, to the last bit.
TEST(QvfLexerTest, RealsMatchTheLibraryExactly) {
    const auto library = [](std::string_view text) {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
        return value;
    };
    const char* const texts[] = {"0.35",
                                 "5.8",
                                 "0.085",
                                 "0.1",
                                 "0.3",
                                 "7.5",
                                 "1.",
                                 "00012.50",
                                 ".001",
                                 "123456789012345",
                                 "0.123456789012345",
                                 "1234567890123456",
                                 "99999999999999999999.5",
                                 "9007199254740993",
                                 "0.000000000000001",
                                 "12.5pt",
                                 "3,4"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const double expected = library(text);
        EXPECT_EQ(CMlQvfParser::ParameterReal(text), expected);
        EXPECT_EQ(CMlQvfParser::ParameterReal(std::string("-") + text), -expected);
    }
    // Every value with up to three decimals below 100, as the settings write spacings and colours.
    char text[32];
    for (int thousandths = 0; thousandths < 100000; ++thousandths) {
        const int length = std::snprintf(text, sizeof text, "%d.%03d", thousandths / 1000, thousandths % 1000);
        for (int cut = 1; cut <= 3; ++cut) {
            const std::string_view shown(text, static_cast<std::size_t>(length - 3 + cut));
            ASSERT_EQ(CMlQvfParser::ParameterReal(shown), library(shown)) << shown;
        }
    }
}

TEST_F(QvfParserTest, GetCommandInfo) {
    CommandInfo info;
    ASSERT_TRUE(parser.GetCommandInfo("\\T[1,2](3,4){\\B{\\C(x)}}", info));
    EXPECT_EQ(info.keyword, "\\T");
    EXPECT_EQ(info.option, "1,2");
    EXPECT_EQ(info.parameters, "3,4");
    EXPECT_EQ(info.content, "\\B{\\C(x)}");

    // A group out of its order is not read.
    ASSERT_TRUE(parser.GetCommandInfo("\\T{c}(p)", info));
    EXPECT_EQ(info.keyword, "\\T");
    EXPECT_EQ(info.option, "");
    EXPECT_EQ(info.parameters, "");
    EXPECT_EQ(info.content, "c");

    ASSERT_TRUE(parser.GetCommandInfo("|", info));
    EXPECT_EQ(info.keyword, "|");
    EXPECT_EQ(info.content, "");

    info.keyword = "kept";
    EXPECT_FALSE(parser.GetCommandInfo("x", info));
    EXPECT_EQ(info.keyword, "kept");
    ExpectError(3, "CMlQvfLtx::GetCommandInfo");

    // Every writer names itself.
    CMlQvfParser speech("CMlQvfMathSpeech", 0);
    EXPECT_FALSE(speech.GetCommandInfo("&&", info));
    ExpectError(3, "CMlQvfMathSpeech::GetCommandInfo");
}

TEST_F(QvfParserTest, MatrixLinesConsultOnlyTheFirstRecordOfAnIndex) {
    parser.horizontal_lines = {{1, 0, 2}, {1, 3, 5}};
    parser.vertical_lines = {{2, 1, 1}};
    EXPECT_TRUE(parser.HasHorizontalLine(1, 2));
    EXPECT_FALSE(parser.HasHorizontalLine(1, 4));
    EXPECT_FALSE(parser.HasHorizontalLine(0, 1));
    EXPECT_TRUE(parser.HasVerticalLine(1, 2));
    EXPECT_FALSE(parser.HasVerticalLine(2, 1));
    parser.ClearMatrixLines();
    EXPECT_FALSE(parser.HasHorizontalLine(1, 2));
    EXPECT_TRUE(parser.vertical_lines.empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Creator, settings and style slots

TEST_F(QvfParserTest, CreatorAndSettingsErrors) {
    struct Case {
        const char* name;
        std::string qvf;
        int code;
        const char* context;
    };
    const std::string content = "\\CONTENT{\\B{\\C(x)}}";
    const std::string settings = "\\SETTING{" + ml_sample_settings() + "}";
    const auto with_creator = [&](const std::string& creator) {
        return "\\INFORMATION{\\CREATOR(" + creator + ")}" + settings + content;
    };
    const Case cases[] = {
        {"no creator", "\\INFORMATION{}" + settings + content, 3, "CMlQvfLtx::ReadQvf"},
        {"empty creator", with_creator(""), 3, "CMlQvfLtx::ReadQvf"},
        {"one word", with_creator("v7.74"), 3, "CMlQvfLtx::ReadQvf"},
        {"two words", with_creator("Win v7.74"), 3, "CMlQvfLtx::ReadQvf"},
        {"unknown platform", with_creator("Quorvelix Pro Lin v7.74"), 7, "CMlQvfLtx::ReadQvf"},
        {"version below the table", with_creator("Quorvelix Pro Win v1.9"), 7, "CMlQvfLtx::ReadQvf"},
        {"Mac version below its table", with_creator("Quorvelix Pro Mac v4.3"), 7, "CMlQvfLtx::ReadQvf"},
        {"version without digits", with_creator("Quorvelix Pro Win beta"), 7, "CMlQvfLtx::ReadQvf"},
        {"no settings", "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}" + content, 3, "CMlQvfLtx::ReadQvf"},
        {"empty settings", "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\SETTING{}" + content, 3,
         "CMlQvfLtx::ReadQvf"},
        {"settings row with an empty group",
         "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\SETTING{" + ml_sample_settings() + "\\COLOR()}" + content,
         3, "CMlQvfLtx::ReadQvf"},
        {"settings row without a group",
         "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\SETTING{\\SIZE " + ml_sample_settings() + "}" + content, 3,
         "CMlQvfLtx::ReadQvf"},
        {"no size rows", "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\SETTING{\\STYLE(2,Times, 0)}" + content, 3,
         "CMlPreference::GetFontSize"},
        {"no size 2",
         "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\SETTING{\\SIZE(0,2,12)\\SIZE(1,1,50)}" + content, 3,
         "CMlPreference::GetFontSize"},
        {"no content", "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}" + settings, 3, "CMlQvfLtx::ReadQvf"},
        {"empty content", "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}" + settings + "\\CONTENT{}", 3,
         "CMlQvfLtx::ReadQvf"},
        {"content keyword without a group",
         "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}" + settings + "\\CONTENT \\B{}", 3, "CMlQvfLtx::ReadQvf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMlError::GetInstance().Reset();
        CMlQvfParser fresh("CMlQvfLtx", 0);
        EXPECT_FALSE(fresh.ReadQvf(c.qvf));
        ExpectError(c.code, c.context);
    }
}

TEST_F(QvfParserTest, CreatorGivesPlatformAndVersion) {
    ASSERT_TRUE(parser.ReadQvf(ml_sample_qvf("\\B{\\C(x)}")));
    EXPECT_EQ(parser.GetPlatform(), 0);
    EXPECT_EQ(parser.GetVersionNumber(), 774);
    ASSERT_TRUE(parser.ReadQvf(ml_sample_qvf("\\B{\\C(x)}", "Quorvelix Pro Mac v5.85")));
    EXPECT_EQ(parser.GetPlatform(), 1);
    EXPECT_EQ(parser.GetVersionNumber(), 585);
}

TEST_F(QvfParserTest, LineEndsAreIgnored) {
    const std::string plain = ml_sample_qvf("\\B{\\C(ab)\\S(187)}");
    std::string with_line_ends;
    for (char c : plain) {
        with_line_ends += c;
        if (c == '}' || c == ')') with_line_ends += "\r\n";
    }
    ASSERT_TRUE(parser.ReadQvf(plain));
    const std::string expected = ml_dump_tree(*parser.GetRoot());
    ASSERT_TRUE(parser.ReadQvf(with_line_ends));
    EXPECT_EQ(ml_dump_tree(*parser.GetRoot()), expected);
    EXPECT_EQ(parser.GetQvfText(), plain);
}

TEST_F(QvfParserTest, CompactKeywordsGiveTheSameRecords) {
    CMlQvfParser compact("CMlQvfLtx", 1);
    ASSERT_TRUE(parser.ReadQvf(ml_sample_qvf("\\B{\\C(x)}")));
    ASSERT_TRUE(compact.ReadQvf(ml_sample_qvf("\\B{\\C(x)}", ml_sample_creator(), ml_sample_settings(true))));
    const CMlPreference& a = *parser.GetPreference();
    const CMlPreference& b = *compact.GetPreference();
    ASSERT_EQ(a.GetStyles().size(), b.GetStyles().size());
    for (std::size_t i = 0; i < a.GetStyles().size(); ++i) {
        EXPECT_EQ(a.GetStyles()[i].id, b.GetStyles()[i].id);
        EXPECT_EQ(a.GetStyles()[i].font_name, b.GetStyles()[i].font_name);
        EXPECT_EQ(a.GetStyles()[i].face, b.GetStyles()[i].face);
    }
    ASSERT_EQ(a.GetSizes().size(), 3u);
    ASSERT_EQ(b.GetSizes().size(), 3u);
    EXPECT_DOUBLE_EQ(b.GetSizes()[0].value, 12.0);
    EXPECT_EQ(b.GetSizes()[1].unit, 1);
    EXPECT_EQ(ml_dump_tree(*parser.GetRoot()), ml_dump_tree(*compact.GetRoot()));
    // The long keywords are not read in compact text: no size rows.
    CMlQvfParser mismatched("CMlQvfLtx", 1);
    EXPECT_FALSE(mismatched.ReadQvf(ml_sample_qvf("\\B{\\C(x)}")));
    ExpectError(3, "CMlPreference::GetFontSize");
}

// A settings row's group and fields are cut in one pass; the cuts are those of the lexer: brackets nest and can
// be escaped, a comma after a backslash is text, missing fields are empty, and line ends count for nothing.
TEST_F(QvfParserTest, SettingsRowFields) {
    struct Case {
        const char* name;
        std::string row;
        int id;
        std::string font;
    };
    const Case cases[] = {
        {"plain", "\\FONT(3,Serif)", 3, "Serif"},
        {"escaped comma is text", "\\FONT(3,Serif\\,Bold)", 3, "Serif\\,Bold"},
        {"comma inside nested parentheses still cuts", "\\FONT(3,A(b,c)d)", 3, "A(b"},
        {"nested parentheses do not end the row", "\\FONT(3,A(b)c,d)\\FONT(4,e)", 3, "A(b)c"},
        {"escaped closing parenthesis is text", "\\FONT(3,a\\)b)", 3, "a\\)b"},
        {"escaped backslash before the closing one", "\\FONT(3,a\\\\)\\FONT(4,b)", 3, "a\\\\"},
        {"blanks before the group", "\\FONT  (3,x)", 3, "x"},
        {"one field", "\\FONT(3)", 3, ""},
        {"trailing comma", "\\FONT(3,)", 3, ""},
        {"empty first field", "\\FONT(,x)", 0, "x"},
        {"more fields than read", "\\FONT(3,x,y,z)", 3, "x"},
        {"group left open runs to the end", "\\FONT(3,x", 3, "x"},
        {"line ends inside the row", "\\FO\rNT(3\n,Se\r\nrif)", 3, "Serif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMlQvfParser fresh("CMlQvfLtx", 0);
        ASSERT_TRUE(fresh.ReadQvf(ml_sample_qvf("\\B{\\C(x)}", ml_sample_creator(), ml_sample_settings() + c.row)));
        const auto& fonts = fresh.GetPreference()->GetFonts();
        ASSERT_FALSE(fonts.empty());
        EXPECT_EQ(fonts.front().id, c.id);
        EXPECT_EQ(fonts.front().name, c.font);
    }
    // A colour row reads six fields; the ones it lacks are 0.
    CMlQvfParser fresh("CMlQvfLtx", 0);
    ASSERT_TRUE(fresh.ReadQvf(
        ml_sample_qvf("\\B{\\C(x)}", ml_sample_creator(), ml_sample_settings() + "\\COLOR(4,Teal,0,0.5,0.5)")));
    const CMlPreference::Color& teal = fresh.GetPreference()->GetColors().back();
    EXPECT_EQ(teal.id, 4);
    EXPECT_EQ(teal.name, "Teal");
    EXPECT_EQ(teal.green, 0.5);
    EXPECT_EQ(teal.blue, 0.5);
    EXPECT_EQ(teal.fourth, 0.0);
}

TEST_F(QvfParserTest, StyleSlotsTakeTheirFaceFromValueAndName) {
    const std::string settings =
        "\\STYLE(0,Serif Bold Italic, 0)\\STYLE(1,Serif Italic, 1)\\STYLE(2,Serif, 2)\\STYLE(3,Serif Bold, 0)"
        "\\STYLE(4,Bold, 0)\\STYLE(5,Serif, 3)\\SIZE(0,2,12)\\SIZE(1,1,50)\\SIZE(2,1,35)"
        "\\COLOR(0,Normal Text,0,0,1,1.0)";
    ASSERT_TRUE(parser.ReadQvf(ml_sample_qvf("\\B{\\C(x)}", ml_sample_creator(), settings)));
    const int expected_faces[] = {6, 6, 4, 2, 0, 6};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(parser.GetStyleSlot(k).present);
        EXPECT_EQ(parser.GetStyleSlot(k).face, expected_faces[k]);
        EXPECT_EQ(parser.GetStyleSlot(k).color, 0x0000FF);
        EXPECT_EQ(parser.GetStyleSlot(k).style, -1);
    }
    EXPECT_FALSE(parser.GetStyleSlot(6).present);
    EXPECT_EQ(parser.GetStyleSlot(0).font_name, "Serif Bold Italic");
    // The root carries the base size and colour.
    EXPECT_DOUBLE_EQ(parser.GetRoot()->attribute.size, 12.0);
    EXPECT_EQ(parser.GetRoot()->attribute.color, 0x0000FF);
}

// ---------------------------------------------------------------------------------------------------------------
// Content reader

TEST_F(QvfParserTest, EmptyAndMarkOnlyContent) {
    EXPECT_EQ(Read("  #|# "), "");
    EXPECT_EQ(Read("\\B{}"), "  CMlBox\n");
}

TEST_F(QvfParserTest, StrutModes) {
    struct Case {
        const char* name;
        std::string content;
        std::string tree;
    };
    const Case cases[] = {
        {"full strut reaches the next character only", "\\MS\\C(+)\\C(=)",
         "  CMlSymbol 378 variant=1 {face=0}\n  CMlSymbol 187 {face=0}\n"},
        {"a word passes it on", "\\MS\\W(ab)\\C(+)",
         "  CMlUnicode U+6162 variant=1\n  CMlSymbol 378 variant=1 {face=0}\n"},
        {"ascent and descent struts", "\\MSA\\S(187)\\MSD\\u(233)",
         "  CMlSymbol 187 variant=2 {face=0}\n  CMlUnicode U+00E9 variant=3\n"},
        {"horizontal strut 4 gives 5", "\\MSH(4)\\C(+)", "  CMlSymbol 378 variant=5 {face=0}\n"},
        {"horizontal strut 3 and 5", "\\MSH(3)\\C(+)\\MSH(5)\\C(-)",
         "  CMlSymbol 378 variant=4 {face=0}\n  CMlCharacter \"-\" variant=6 {face=0}\n"},
        {"horizontal strut 7 leaves the mode", "\\MS\\MSH(7)\\C(+)", "  CMlSymbol 378 variant=1 {face=0}\n"},
        {"a space keeps the mode", "\\MS\\SP(3)\\C(+)",
         "  CMlSpace 3 width=\"0.33em\"\n  CMlSymbol 378 variant=1 {face=0}\n"},
        {"at the end it has no effect", "\\C(+)\\MS", "  CMlSymbol 378 {face=0}\n"},
        {"never reaches another content text", "\\MS\\B{\\C(+)}\\C(-)",
         "  CMlBox\n    CMlSymbol 378 {face=0}\n  CMlCharacter \"-\" variant=1 {face=0}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.content), c.tree);
    }
}

// The nodes at the top of a dump, without what they hold.
Strings TopLevel(const std::string& dump) {
    Strings lines;
    std::size_t start = 0;
    while (start < dump.size()) {
        const std::size_t end = dump.find('\n', start);
        const std::string line = dump.substr(start, end - start);
        if (line.size() > 2 && line[2] != ' ') lines.push_back(line.substr(2));
        start = end + 1;
    }
    return lines;
}

TEST_F(QvfParserTest, ScriptGrouping) {
    const std::string sub = "\\T(16){\\B{\\C(1)}\\V(23)}";
    const std::string sup = "\\T(17){\\B{\\C(2)}\\V(23)}";
    const std::string pre = "\\T(18){\\B{\\C(3)}\\B{\\C(4)}\\V(23)}";
    const std::string plus = "CMlSymbol 378 {face=0}";
    const std::string minus = "CMlCharacter \"-\" {face=0}";
    struct Case {
        const char* name;
        std::string content;
        Strings top;
        Strings warnings;
    };
    const Case cases[] = {
        {"a base and two scripts after it", "\\C(+)" + sub + sup, {"CMlMultiScript pre= post=16,17"}, {}},
        {"pre-script, base, post-script; the next character on its own",
         pre + "\\C(+)" + sub + "\\C(-)",
         {"CMlMultiScript pre=18 post=16", minus},
         {}},
        {"pre-scripts gather until the base",
         pre + pre + "\\C(+)\\C(-)",
         {"CMlMultiScript pre=18,18 post=", minus},
         {}},
        {"a later base starts a group of its own",
         "\\C(+)" + sub + "\\C(-)" + sup,
         {"CMlMultiScript pre= post=16", "CMlMultiScript pre= post=17"},
         {}},
        {"a script first with none after it is an unknown template",
         sub + "\\C(+)",
         {plus},
         {"CMlQvfLtx::ReadTemplate - Unknown Template"}},
        {"a template as the base", "\\T(57){\\B{\\C(x)}\\V(38,0)}" + sup, {"CMlMultiScript pre= post=17"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMlWarning::GetInstance().Clear();
        EXPECT_EQ(TopLevel(Read(c.content)), c.top);
        EXPECT_EQ(WarningSubjects(), c.warnings);
    }
    // Where the scripts go: the base box first, then subscript and superscript box of every pair, those before
    // the base first.
    EXPECT_EQ(Read("\\C(+)" + sub + sup),
              "  CMlMultiScript pre= post=16,17\n    CMlBox\n      " + plus +
                  "\n    CMlBox\n      CMlBox\n        CMlCharacter \"1\" {face=0}\n    CMlBox\n    CMlBox\n"
                  "    CMlBox\n      CMlBox\n        CMlCharacter \"2\" {face=0}\n");
    EXPECT_EQ(Read(pre + "\\C(+)" + sub),
              "  CMlMultiScript pre=18 post=16\n    CMlBox\n      " + plus +
                  "\n    CMlBox\n      CMlBox\n        CMlCharacter \"3\" {face=0}\n    CMlBox\n      CMlBox\n"
                  "        CMlCharacter \"4\" {face=0}\n    CMlBox\n      CMlBox\n        CMlCharacter \"1\" {face=0}\n"
                  "    CMlBox\n");
    // A pair template needs two script boxes.
    EXPECT_EQ(Read("\\C(x)\\T(15){\\B{\\C(1)}}"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadMultiScript");
}

// A run of scripts with no base command between them has no last base command to take an attribute from.
// Left scripts with no base (right scripts straight after them, or the row's end) stand over an empty base.
TEST_F(QvfParserTest, ScriptsWithoutABaseHaveAnEmptyBase) {
    const std::string pre = "\\T(19){\\B{\\C(3)}\\V(23)}";
    const std::string tree = Read(pre + pre + "\\T(17){\\B{\\C(2)}\\V(23)}");
    EXPECT_EQ(TopLevel(tree), (Strings{"CMlMultiScript pre=19,19 post=17"}));
    // The base box comes first, and holds nothing.
    EXPECT_EQ(tree.rfind("  CMlMultiScript pre=19,19 post=17\n    CMlBox\n    CMlBox\n", 0), 0u) << tree;
    EXPECT_EQ(TopLevel(Read("\\C(a)" + pre)), (Strings{"CMlCharacter \"a\" {face=4}", "CMlMultiScript pre=19 post="}));
}

TEST_F(QvfParserTest, TemplateWithoutParametersIsRefused) {
    EXPECT_EQ(Read("\\C(x)\\T{\\B{}}"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadContent");
    // Also when the grouping walk meets it after a base.
    EXPECT_EQ(Read("\\C(x)\\T(16){\\B{}\\V(23)}\\T(){\\B{}}"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadContent");
}

TEST_F(QvfParserTest, TemplateDispatch) {
    struct Case {
        std::string content;
        std::string top;  // the node read, "" for none
        Strings warnings;
    };
    const Case cases[] = {
        {"\\T(60){\\B{}\\V(55)}", "CMlFraction kind=54 bar=-1", {}},
        {"\\T(61,0){\\B{}\\V(62)}", "CMlRoot kind=11", {}},
        {"\\T(62,0){\\B{}\\B{}\\V(62)}", "CMlRoot kind=12", {}},
        {"\\T(47,1,1,0,0){\\R(0,0){\\B{}}}", "CMlMatrix 1x1 vertical=0 horizontal=0", {}},
        {"\\T(63){\\B{}}", "", {"CMlQvfLtx::ReadTemplate - Unknown Template"}},
        {"\\T(-1){\\B{}}", "", {"CMlQvfLtx::ReadTemplate - Unknown Template"}},
        {"\\T(51){\\B{}}", "", {"CMlQvfLtx::ReadTemplate - Unknown Template"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        CMlWarning::GetInstance().Clear();
        const std::string tree = Read(c.content);
        EXPECT_EQ(tree.substr(0, tree.find('\n')), c.top.empty() ? "" : "  " + c.top);
        EXPECT_EQ(WarningSubjects(), c.warnings);
        for (const auto& record : CMlWarning::GetInstance().GetRecords())
            EXPECT_EQ(record.message, "The QVF command is not supported. Ignored.");
    }
    EXPECT_EQ(Read("\\T(47,1,1,0){\\B{}}"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadTemplate");
}

TEST_F(QvfParserTest, Slots) {
    EXPECT_EQ(Read("\\T(59){\\B{\\C(x)}\\V[20](23)}"),
              "  CMlSlot code=59 {nudge=20,0 face=0}\n    CMlBox\n      CMlBox\n        CMlCharacter \"x\" {face=4}\n");
    EXPECT_EQ(Read("\\T(58){}"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadSlot");
}

TEST_F(QvfParserTest, PilesAndAlignmentMarks) {
    // Each line box holds the box read from its line command.
    EXPECT_EQ(Read("\\M(1,2){\\B{\\C(a)&\\C(b)}\\B{\\C(c)}\\B{}}"),
              "  CMlMultiLine lines=3 vertical=2 horizontal=1 mark\n"
              "    CMlBox\n      CMlBox\n        CMlCharacter \"a\" {face=4}\n        CMlAlign\n"
              "        CMlCharacter \"b\" {face=4}\n"
              "    CMlBox\n      CMlBox\n        CMlCharacter \"c\" {face=4}\n"
              "    CMlBox\n      CMlBox\n");
    // A mark deeper inside a line marks the pile too; a mark outside every pile marks nothing.
    EXPECT_EQ(Read("\\M(0,0){\\B{\\B{&}}}"),
              "  CMlMultiLine lines=1 vertical=0 horizontal=0 mark\n    CMlBox\n      CMlBox\n        CMlBox\n"
              "          CMlAlign\n");
    EXPECT_EQ(Read("\\B{&}"), "  CMlBox\n    CMlAlign\n");
    EXPECT_EQ(Read("\\M(1){\\B{}}"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadMultiBox");
}

TEST_F(QvfParserTest, UnknownKeywordsAreSkippedWithAWarning) {
    EXPECT_EQ(Read("\\HF\\C(+)"), "  CMlSymbol 378 {face=0}\n");
    EXPECT_EQ(WarningSubjects(), (Strings{"\\HF"}));
}

// An integral element or a large operator outside a template is the sign alone: the node of its template without
// limits, marked so that no operand of its own is written, with the sign's attribute list.
TEST_F(QvfParserTest, SignsAloneAreTheirTemplatesWithoutAnOperand) {
    EXPECT_EQ(
        Read("\\I[,,,,,,,,1](1,2)\\L(450,1)\\C(x)"),
        "  CMlIntegral code=30 form=1 kind=1 count=2 alone {color=#ff0000 face=0}\n    CMlBox\n    CMlBox\n    CMlBox\n"
        "  CMlSum code=35 symbol=450 alone\n    CMlBox\n    CMlBox\n    CMlBox\n  CMlCharacter \"x\" {face=4}\n");
    EXPECT_TRUE(WarningSubjects().empty());
    // A sign command short of its numbers is refused as any element short of its parameters.
    EXPECT_EQ(Read("\\I(0)"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadIntegralSign");
    EXPECT_EQ(Read("\\L"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadOperatorSign");
}

// The content's groups are matched once before it is read; every level must still end its groups where the
// lexer would end them in that level's text alone.
TEST_F(QvfParserTest, GroupsEndWhereTheLevelsTextEndsThem) {
    struct Case {
        const char* name;
        std::string content;
        std::string tree;
    };
    const Case cases[] = {
        {"escaped braces do not open or close a box", "\\B{\\C(\\{)}\\C(\\})\\B{\\C(\\})}",
         "  CMlBox\n    CMlCharacter \"{\" {face=0}\n  CMlCharacter \"}\" {face=0}\n  CMlBox\n"
         "    CMlCharacter \"}\" {face=0}\n"},
        {"brackets of another kind do not end a group", "\\B{\\C[](])\\S[](1)}",
         "  CMlBox\n    CMlCharacter \"]\" {face=0}\n    CMlSymbol 1 {face=0}\n"},
        // The character's parenthesis closes only after the box has ended: inside the box it runs to the box's end.
        {"a group left open runs to the end of its level", "\\B{\\C(x}\\C(y)",
         "  CMlBox\n    CMlCharacter \"x\" {face=4}\n  CMlCharacter \"y\" {face=4}\n"},
        {"an escaped backslash does not escape the bracket", "\\B{\\C(a\\\\)\\C(b)}",
         "  CMlBox\n    CMlCharacter \"a\" {face=4}\n    CMlCharacter \"\\\\\" {face=0}\n"
         "    CMlCharacter \"b\" {face=4}\n"},
        // The content is the first level: what follows its closing brace is not read, and a group closed only
        // there runs to the content's end.
        {"a group of the content closed after it runs to the content's end", "\\C(x}\\C(y)",
         "  CMlCharacter \"x\" {face=4}\n"},
        {"content whose brace is not closed runs to the end of the text", "\\B{\\C(x)",
         "  CMlBox\n    CMlCharacter \"x\" {face=4}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.content), c.tree);
    }
}

// Nesting is limited as the editor's own reader limits it; deeper text is refused, not read until the stack
// runs out.
TEST_F(QvfParserTest, NestingIsLimited) {
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "\\B{";
        text += "\\C(x)";
        for (int i = 0; i < depth; ++i) text += "}";
        return text;
    };
    EXPECT_NE(Read(nested(200)), "FAILED");
    EXPECT_TRUE(Read(nested(5000)) == "FAILED");  // not the whole dump when it fails
    ExpectError(3, "CMlQvfLtx::ReadContent");
}

// ---------------------------------------------------------------------------------------------------------------
// Element readers and attribute lists

TEST_F(QvfParserTest, Characters) {
    struct Case {
        const char* name;
        std::string content;
        std::string tree;
    };
    const Case cases[] = {
        {"one class, one node, slot 2", "\\C(abc)", "  CMlCharacter \"abc\" {face=4}\n"},
        {"mixed classes, one node each", "\\C(a1)", "  CMlCharacter \"a\" {face=4}\n  CMlCharacter \"1\" {face=0}\n"},
        {"several parameters are one text", "\\C(a,b)", "  CMlCharacter \"ab\" {face=4}\n"},
        {"a function name is upright", "\\C(sin)", "  CMlCharacter \"sin\" {face=0}\n"},
        {"escaped comma", "\\C(\\,)", "  CMlCharacter \",\" {face=0}\n"},
        {"escaped backslash, then a backslash ending the parameter", "\\C(a\\\\\\)",
         "  CMlCharacter \"a\" {face=4}\n  CMlCharacter \"\\\\\" {face=0}\n  CMlCharacter \"\" {face=0}\n"},
        {"letter style code", "\\C[,,,33](a1)",
         "  CMlCharacter \"a\" {face=0 style=33}\n  CMlCharacter \"1\" {face=0 style=33}\n"},
        {"style slot without a face: letters upright", "\\C[,,,1](a1)",
         "  CMlCharacter \"a\" {face=1 style=1}\n  CMlCharacter \"1\" {face=0 style=1}\n"},
        {"style slot with a face", "\\C[,,,5](a)", "  CMlCharacter \"a\" {face=2 style=5}\n"},
        {"unset style keeps a face given", "\\C[,,,,,,,2](a)", "  CMlCharacter \"a\" {face=2}\n"},
        {"unset style takes the class's face", "\\C[3,-4](a)", "  CMlCharacter \"a\" {nudge=3,-4 face=4}\n"},
        {"commas only copy slot 2", "\\C[,,](+)", "  CMlSymbol 378 {face=0}\n"},
        // As the editor reads them: a typed plus and equal are the signs of the symbol table, which the editor
        // writes back as symbols; other signs and punctuation are a character each, however they were grouped.
        {"typed signs are the table's", "\\C(a=b+1)",
         "  CMlCharacter \"a\" {face=4}\n  CMlSymbol 187 {face=0}\n  CMlCharacter \"b\" {face=4}\n"
         "  CMlSymbol 378 {face=0}\n  CMlCharacter \"1\" {face=0}\n"},
        {"a sign's list names no style", "\\C[,,,5](=)", "  CMlSymbol 187 {face=0}\n"},
        {"punctuation, a node each", "\\C(\\)\\,)", "  CMlCharacter \")\" {face=0}\n  CMlCharacter \",\" {face=0}\n"},
        {"size and colour", "\\C[,,,,,,14,,1](x)", "  CMlCharacter \"x\" {color=#ff0000 size=14 face=4}\n"},
        {"all parameters empty", "\\C(,)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.content), c.tree);
    }
    EXPECT_EQ(Read("\\C()"), "FAILED");
    ExpectError(3, "CMlQvfLtx::ReadCharacter");
}

// A style code names a slot only from 0 to 10; any other code without the letter-style bit (negative ones
// included) leaves the face that the list gives instead of reading past the slots.
TEST_F(QvfParserTest, StyleCodesOutsideTheSlotsNameNoSlot) {
    struct Row {
        const char* code;
        std::string tree;
    };
    const Row rows[] = {
        {"11", "  CMlCharacter \"a\" {face=4 style=11}\n"},   {"31", "  CMlCharacter \"a\" {face=4 style=31}\n"},
        {"-40", "  CMlCharacter \"a\" {face=4 style=-40}\n"}, {"-64", "  CMlCharacter \"a\" {face=4 style=-64}\n"},
        {"-5", "  CMlCharacter \"a\" {face=0 style=-5}\n"},  // has the letter-style bit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(Read(std::string("\\C[,,,") + row.code + ",,,,4](a)"), row.tree);
    }
}

TEST_F(QvfParserTest, WordsSymbolsUnicodeSpacesAccents) {
    const int alpha = cml_symbol_id_by_latex("\\alpha");
    const int omega = cml_symbol_id_by_latex("\\Omega");
    ASSERT_TRUE(cml_is_lower_greek(alpha));
    ASSERT_TRUE(cml_is_upper_greek(omega));
    const std::string a = std::to_string(alpha);
    const std::string o = std::to_string(omega);
    struct Case {
        const char* name;
        std::string content;
        std::string tree;
    };
    const Case cases[] = {
        // Each pair of bytes is the character of that 16-bit code; a lone last byte is none (the editor
        // refuses it).
        {"word in two-byte pieces, no formatting", "\\W[,,,,,,,2](abcde)",
         "  CMlUnicode U+6162\n  CMlUnicode U+6364\n"},
        // A byte that is a reserved character comes escaped; the pair is made of the byte itself.
        {"escaped bytes in a word", std::string("\\W(\x02\\[\\)\x16N\\,)"),
         "  CMlUnicode U+025B\n  CMlUnicode U+2916\n  CMlUnicode U+4E2C\n"},
        {"small Greek takes slot 3", "\\S(" + a + ")", "  CMlSymbol " + a + " {face=4}\n"},
        // The editor shows a capital as its slot sets it: upright here, not made italic.
        {"capital Greek keeps its slot's upright face", "\\S(" + o + ")", "  CMlSymbol " + o + " {face=0}\n"},
        {"capital Greek with a colour only keeps it too", "\\S[,,,,,,,,1](" + o + ")",
         "  CMlSymbol " + o + " {color=#ff0000 face=0}\n"},
        {"other symbols, several ids", "\\S(187,291)", "  CMlSymbol 187 {face=0}\n  CMlSymbol 291 {face=0}\n"},
        {"unicode takes the list as it is", "\\u[2](233,65)",
         "  CMlUnicode U+00E9 {nudge=2,0 face=0}\n  CMlUnicode U+0041 {nudge=2,0 face=0}\n"},
        {"unicode without a list", "\\u(233)", "  CMlUnicode U+00E9\n"},
        {"one space from the first parameter", "\\SP(3,4)", "  CMlSpace 3 width=\"0.33em\"\n"},
        {"accent", "\\A(2,8){\\C(y)\\C(z)}",
         "  CMlAccent kind=2 code=8 template=-1\n    CMlBox\n      CMlCharacter \"y\" {face=4}\n"},
        {"accent code 4 strikes through", "\\A(4,0){\\S(187)}",
         "  CMlThrough strike=21 variation=0\n    CMlBox\n      CMlSymbol 187 {face=0}\n"},
        {"accent on nothing", "\\A(2,2){}", "  CMlAccent kind=2 code=2 template=-1\n    CMlBox\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.content), c.tree);
    }
    struct Refusal {
        std::string content;
        const char* context;
    };
    const Refusal refusals[] = {
        {"\\S()", "CMlQvfLtx::ReadSymbol"},
        {"\\u()", "CMlQvfLtx::ReadUnicode"},
        {"\\SP()", "CMlQvfLtx::ReadSpace"},
        {"\\A(2){\\C(x)}", "CMlQvfLtx::ReadAccent"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.content);
        EXPECT_EQ(Read(r.content), "FAILED");
        ExpectError(3, r.context);
    }
    EXPECT_EQ(Read("\\W()"), "");
}

TEST_F(QvfParserTest, TemplateAttribute) {
    ASSERT_TRUE(parser.ReadQvf(ml_sample_qvf("\\B{}")));
    CMlAttribute a;
    EXPECT_TRUE(parser.ReadTemplateAttribute("20", "\\V[,,,,,,,2](23)", a));
    EXPECT_EQ(ml_dump_attribute(a), "{nudge=20,0 face=2}");
    EXPECT_TRUE(parser.ReadTemplateAttribute("", "\\B{\\C(x)}", a));
    EXPECT_FALSE(a.present);
    a = CMlAttribute();
    EXPECT_TRUE(parser.ReadTemplateAttribute("0,-6", "\\B{\\C(x)}", a));
    EXPECT_TRUE(a.present);
    EXPECT_EQ(a.nudge_x, 0);
    EXPECT_EQ(a.nudge_y, -6);
    EXPECT_FALSE(parser.ReadTemplateAttribute("", "x", a));
    ExpectError(3, "CMlQvfLtx::GetCommandInfo");
}

// ---------------------------------------------------------------------------------------------------------------
// Room handed from parser to parser

// What a new parser gives after a reading: its answer or error, the tree, the creator's version and the text read.
std::string ReadByNewParser(const std::string& qvf) {
    CMlError::GetInstance().Reset();
    CMlQvfParser parser("CMlQvfLtx", 0);
    const bool read = parser.ReadQvf(qvf);
    std::string text = read ? ml_dump_tree(*parser.GetRoot()) : "FAILED " + CMlError::GetInstance().GetMessage();
    if (read) text += " | " + std::to_string(parser.GetInformation()->GetVersionNumber());
    return text + " | " + parser.GetQvfText();
}

// A parser takes the room the last one on its thread left: its texts, and the room past its own block that the
// group index of a long equation takes. What it reads is what a parser on a new thread reads, whatever was read
// before it, longer or shorter, failed or past the bound; and the room a thread keeps stays within the bound.
TEST(QvfParserSpareRoomTest, ReadingsAreAFirstParsersAndTheRoomStaysBounded) {
    const auto boxes = [](std::size_t count, const char* item) {
        std::string content;
        for (std::size_t i = 0; i < count; ++i) content += std::string("\\B{") + item + "\\S[](1)}";
        return content;
    };
    const std::vector<std::string> texts = {
        ml_sample_qvf("\\C(x)"),
        // Past the parser's own block: a list of commands for each level, and the index of hundreds of groups.
        ml_sample_qvf(boxes(40, "\\C(a)")),
        ml_sample_qvf(boxes(90, "\\C(bb)\\B{\\C(c)}")),
        ml_sample_qvf("\\B{\\C(y)"),
        // A text and index past the bound.
        ml_sample_qvf(boxes(CMlQvfParser::kSpareBytes / 8, "\\C(d)")),
        ml_sample_qvf(boxes(3, "\\C(e)")),
        "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\SETTING{" + ml_sample_settings() + "}",
        ml_sample_qvf(boxes(70, "\\C(f)")),
    };
    const std::size_t without_content = 6;
    std::vector<std::string> first;
    for (const std::string& qvf : texts) {
        std::thread([&] { first.push_back(ReadByNewParser(qvf)); }).join();
        EXPECT_EQ(first.back().rfind("FAILED", 0) == 0, first.size() - 1 == without_content)
            << first.back().substr(0, 200);
    }
    std::thread([&] {
        EXPECT_LE(CMlQvfParser::SpareRoomBytes(), 3 * CMlQvfParser::kSpareBytes);
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(ReadByNewParser(texts[i]), first[i]);
                EXPECT_LE(CMlQvfParser::SpareRoomBytes(), 3 * CMlQvfParser::kSpareBytes);
            }
        }
        // The room of the longest equation within the bound is kept for the next parser: more than its group
        // index takes, a number for each byte of its content.
        EXPECT_GT(CMlQvfParser::SpareRoomBytes(), sizeof(std::uint32_t) * (texts[2].size() - texts[0].size()));
    }).join();
}

}  // namespace
