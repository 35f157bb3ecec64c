// TeX typed into the equation and converted in place (Convert TeX, Shift+Return): the run found
// before the caret, the TeX text written from the selection, and the paste in TeX mode.
#include <regex>
#include <string_view>

#include "app/clipboard/paste_source.h"
#include "clipboard_test_support.h"

namespace {

using namespace qv::app;

class TypedTex : public qv::test::clipboard_test {
protected:
    void SetUp() override {
        clipboard_test::SetUp();
        ASSERT_TRUE(doc_.cmd_selectall());
        ASSERT_TRUE(doc_.cmd_delete());
        // Convert TeX never reads the clipboard: what stands there must not end up in the equation.
        board_.set({{"text/plain", "\\sqrt{q}"}});
    }
    void type(std::string_view text) {
        for (const char c : text) ASSERT_TRUE(doc_.cmd_char(static_cast<unsigned char>(c))) << c;
    }
    // The example's settings around the given content.
    void load_content(const std::string& content) {
        const std::string text = example_.substr(0, example_.find("\\CONTENT")) + "\\CONTENT{" + content + "}";
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ASSERT_EQ(doc_.LoadNativeStream(in), 1);
    }
    // The equation's content; every paste merges the converter's colour table into the equation's
    // again, so the colour a node names is left out.
    std::string content() {
        const std::string text = doc_text();
        static const std::regex colour(R"(\[,,,,,,,,\d+,\])");
        return std::regex_replace(text.substr(text.find("\\CONTENT")), colour, "");
    }
    // The content of: `typed` typed, then `latex` pasted from the clipboard as text.
    std::string typed_then_pasted(std::string_view typed, const std::string& latex) {
        doc_.cmd_selectall();
        doc_.cmd_delete();
        type(typed);
        board_.set({{"text/plain", latex}});
        EXPECT_TRUE(doc_.cmd_paste({})) << latex;
        return content();
    }
};

// The typed run before the caret is converted like the same TeX pasted after what stays typed.
TEST_F(TypedTex, TheTexTypedBeforeTheCaretBecomesItsEquation) {
    struct row {
        const char* typed;
        const char* kept;  // typed before the run, left as it is
        const char* tex;   // what the run converts as
    };
    const row rows[] = {
        {"\\frac{a}{b}", "", "$\\frac{a}{b}$"},
        {"x+y^2", "x+", "$y^2$"},            // a script mark takes the node before it
        {"ab_c", "a", "$b_c$"},              //
        {"2\\sqrt{x}", "2", "$\\sqrt{x}$"},  // the furthest mark opens the run
        {"$x^3$", "", "$x^3$"},              // typed dollars are not doubled
    };
    for (const row& r : rows) {
        const std::string expected = typed_then_pasted(r.kept, r.tex);
        doc_.cmd_selectall();
        doc_.cmd_delete();
        type(r.typed);
        const std::string typed = content();
        board_.set({{"text/plain", "\\sqrt{q}"}});
        ASSERT_TRUE(doc_.cmd_convert_tex()) << r.typed;
        EXPECT_EQ(content(), expected) << r.typed;
        EXPECT_NE(content(), typed) << r.typed;
        // One undo step gives the typed characters back.
        ASSERT_TRUE(doc_.action_mgr.undo()) << r.typed;
        EXPECT_EQ(content(), typed) << r.typed;
    }
    EXPECT_EQ(messages(), 0u) << last_message();
    EXPECT_TRUE(ui_.beeps().empty());
}

TEST_F(TypedTex, TypingWithoutAMarkIsLeftAlone) {
    type("abc");
    const std::string before = doc_text();
    const unsigned steps = doc_.action_mgr.undo_count;
    EXPECT_FALSE(doc_.typed_tex_before_caret(nullptr));
    EXPECT_FALSE(doc_.cmd_convert_tex());
    EXPECT_EQ(doc_text(), before);
    EXPECT_EQ(doc_.action_mgr.undo_count, steps);
    EXPECT_EQ(doc_.selection_active, 0);
    // A mark typed at the end makes the run typed TeX.
    type("^");
    EXPECT_TRUE(doc_.typed_tex_before_caret(nullptr));
}

TEST_F(TypedTex, TheSelectionIsWrittenAsTexBetweenDollars) {
    struct row {
        const char* content;
        const char* tex;
    };
    const row rows[] = {
        // Typed "+" and "=" are symbols, written as the characters; other symbols by TeX name,
        // kept apart from a letter that follows.
        {"\\B{\\C(a)\\S(57)\\C(x)\\S(378)\\C(1)\\S(187)\\C(y)}", "$a\\alpha x+1=y$"},
        {"\\B{\\C($x$)}", "$x$"},
        {"\\B{\\S(227)}", "$\\infty $"},
    };
    for (const row& r : rows) {
        load_content(r.content);
        ASSERT_TRUE(doc_.cmd_selectall());
        EXPECT_EQ(doc_.selection_tex_text(), r.tex) << r.content;
    }
}

// The conversion replaces the selection: one holding what TeX text cannot carry (a template beside
// typed TeX) is not converted, and nothing of it is lost.
TEST_F(TypedTex, ASelectionTheTextCannotCarryWholeBeepsAndChangesNothing) {
    const char* const contents[] = {
        "\\B{\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}}",
        "\\B{\\C(x\\^)\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}\\C(+1)}",
    };
    for (const char* content : contents) {
        load_content(content);
        ASSERT_TRUE(doc_.cmd_selectall());
        EXPECT_EQ(doc_.selection_tex_text(), "") << content;
        const std::string before = doc_text();
        const std::size_t beeps = ui_.beeps().size();
        EXPECT_FALSE(doc_.cmd_convert_tex()) << content;
        EXPECT_EQ(ui_.beeps().size(), beeps + 1) << content;
        EXPECT_EQ(doc_text(), before) << content;
    }
}

// Typed, then Select All and Shift+Return: the whole selection is the TeX converted.
TEST_F(TypedTex, TheWholeTypedSelectionIsConverted) {
    const std::string expected = typed_then_pasted("", "$x^2+1$");
    doc_.cmd_selectall();
    doc_.cmd_delete();
    type("x^2+1");
    ASSERT_TRUE(doc_.cmd_selectall());
    ASSERT_TRUE(doc_.cmd_convert_tex());
    EXPECT_EQ(content(), expected);
}

TEST_F(TypedTex, TexTheConverterRefusesIsReportedAndBeeps) {
    type("\\frac{");
    const std::string before = doc_text();
    EXPECT_FALSE(doc_.cmd_convert_tex());
    EXPECT_NE(last_message().find("Error while Importing TeX!!"), std::string::npos) << last_message();
    // It says what is wrong, not which function of the converter found it.
    EXPECT_NE(last_message().find("Illegal Latex format"), std::string::npos) << last_message();
    EXPECT_EQ(last_message().find("::"), std::string::npos) << last_message();
    EXPECT_EQ(ui_.beeps().size(), 1u);
    EXPECT_EQ(doc_text(), before);
}

// A display segment is left by the LaTeX converter to the Plain TeX reader; typed TeX takes it
// again as an inline one.
TEST_F(TypedTex, ADisplaySegmentIsConvertedAsAnInlineOne) {
    const std::string expected = typed_then_pasted("", "$x^2$");
    doc_.cmd_selectall();
    doc_.cmd_delete();
    type("$$x^2$$");
    ASSERT_TRUE(doc_.cmd_convert_tex());
    EXPECT_EQ(content(), expected);
}

// The program's Plain TeX dialect typed or pasted: LaTeX would keep its words ("\\root", "\\matrix") as
// text, so the Plain TeX reader reads it; a text it cannot read whole is typed, never half inserted.
TEST_F(TypedTex, ThePlainTeXDialectIsReadByItsOwnReader) {
    struct row {
        const char* typed;   // converted with Convert TeX
        const char* pasted;  // the same equation pasted
        const char* lost;    // a word LaTeX keeps as text
    };
    const row rows[] = {
        {"\\root 3\\of{x+1}", "$$\\root 3\\of{x+1}$$", "root"},
        {"\\matrix{a&b\\cr c&d}", "$$\\matrix{a&b\\cr c&d}$$", "matrix"},
    };
    for (const row& r : rows) {
        const std::string expected = typed_then_pasted("", r.pasted);
        EXPECT_EQ(expected.find(r.lost), std::string::npos) << expected;
        doc_.cmd_selectall();
        doc_.cmd_delete();
        type(r.typed);
        ASSERT_TRUE(doc_.cmd_selectall());
        ASSERT_TRUE(doc_.cmd_convert_tex()) << r.typed;
        EXPECT_EQ(content(), expected) << r.typed;
    }
    EXPECT_EQ(messages(), 0u) << last_message();
    // A group the reader would have to leave empty: the text is typed as it stands.
    const std::string typed = typed_then_pasted("", "$$\\matrix{a&b\\cr c&}}$$");
    EXPECT_NE(typed.find("\\C($$\\\\)\\C(matrix)"), std::string::npos) << typed;
    EXPECT_NE(typed.find("\\C(&\\}\\}$$)"), std::string::npos) << typed;
}

}  // namespace
