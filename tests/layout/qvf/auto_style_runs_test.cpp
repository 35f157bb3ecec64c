// The automatic styling that follows reading QVF text and passing a size level into a box. Each
// character item is styled on its own while it is read; the run over every row afterwards makes
// the styles follow from the row's content, so a name split over two items is still a function
// name and what is written reads back and writes the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/tables/ceqn_tables.h"
#include "layout/qvf_test_support.h"

namespace {

using namespace qvf_test;

std::string equation(const std::string& content) { return "\\INFORMATION{}\\SETTING{}\\CONTENT{" + content + "}"; }

// The function-name entry a character belongs to ("" for none).
std::string function_of(const ceq* n) {
    const auto* c = dynamic_cast<const cinfo_char*>(n->info);
    if (c == nullptr || c->function < 0) return "";
    return text_of(ceqn_function_at(c->function)->name);
}

// The characters of a tree in reading order.
void collect_chars(ceq* node, std::vector<ceq*>& out) {
    for (; node != nullptr; node = node->next) {
        if (node->kind == ceq_kind_char) out.push_back(node);
        collect_chars(node->first_child, out);
    }
}

class AutoStyleRuns : public QvfFixture {
protected:
    void SetUp() override {
        QvfFixture::SetUp();
        saved_program_ = ceqn_program();
        ceqn_program().auto_style_function = 1;
        ceqn_program().auto_style_variable = 1;
        ceqn_program().auto_style_number = 1;
    }
    void TearDown() override {
        ceq_free_tree(root_);
        ceqn_program() = saved_program_;
        QvfFixture::TearDown();
    }
    std::vector<ceq*> chars_read_from(const std::string& content) {
        ceq_free_tree(root_);
        root_ = read_text(equation(content), reader_);
        EXPECT_NE(root_, nullptr) << content << " failure " << reader_.failure;
        std::vector<ceq*> out;
        collect_chars(root_, out);
        return out;
    }

    ceqn_import_mgr reader_;
    ceq* root_ = nullptr;

private:
    ceqn_program_values saved_program_;
};

TEST_F(AutoStyleRuns, ReadingStylesEveryRowFromItsContentNotFromItsItems) {
    struct read_case {
        const char* content;
        std::vector<int> styles;  // of the characters in reading order
        const char* function;     // the name the function-styled characters belong to
    };
    const read_case cases[] = {
        {"\\B{\\C(sinx)}", {1, 1, 1, 2}, "sin"},
        // A name split over items: each item alone holds no name.
        {"\\B{\\C(s)\\C(in)\\C(x)}", {1, 1, 1, 2}, "sin"},
        // The longer name wins across the item boundary.
        {"\\B{\\C(sin)\\C(h2)}", {1, 1, 1, 1, 6}, "sinh"},
        // Rows nested inside the root are styled too.
        {"\\B{\\C(a)\\B{\\C(co)\\C(s2)}}", {2, 1, 1, 1, 6}, "cos"},
        // An explicitly styled letter keeps its style and is no part of a name.
        {"\\B{\\C[,,,6](s)\\C(in)}", {6, 2, 2}, ""},
        // A name beginning with a capital does not match inside a word going on in lower case.
        {"\\B{\\C(I)\\C(mag)}", {2, 2, 2, 2}, ""},
        // Symbols keep the Greek and relation styles.
        {"\\B{\\S(0,57)\\C(a+1)}", {4, 3, 2, 10, 6}, ""},
    };
    for (const read_case& c : cases) {
        const auto chars = chars_read_from(c.content);
        ASSERT_EQ(chars.size(), c.styles.size()) << c.content;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            EXPECT_EQ(chars[i]->style, c.styles[i]) << c.content << " character " << i;
            if (chars[i]->style == 1) {
                EXPECT_EQ(function_of(chars[i]), c.function) << c.content << " character " << i;
            }
        }
    }
}

TEST_F(AutoStyleRuns, WrittenTextReadsBackAndWritesTheSameBytes) {
    const char* const contents[] = {
        "\\B{\\C(sinx)}",
        "\\B{\\C(s)\\C(inx)}",
        "\\B{\\C(a)\\B{\\C(l)\\C(nx)}}",
        "\\B{\\C(sin)\\C(h)\\C(x)}",
        "\\B{\\C[,,,6](s)\\C(in)}",
        "\\B{\\C(I)\\C(magx)\\C(Im)}",
        "\\B{\\S(0,57)\\C(a+b=1<-)\\C(cosec)}",
    };
    for (const char* content : contents) {
        const std::string first = round_trip(equation(content));
        const std::string second = round_trip(first);
        EXPECT_EQ(second, first) << content;
    }
    // A "+" given by number reads as a typed character, which the next read takes as the plus
    // symbol: this text settles one pass later.
    const std::string second = round_trip(round_trip(equation("\\B{\\u(43,233)\\C(x)}")));
    EXPECT_EQ(round_trip(second), second);
    // The split follows the styles of the whole row, not the items the text came in.
    EXPECT_NE(round_trip(equation("\\B{\\C(s)\\C(inx)}")).find("\\C(sin)\\C(x)"), std::string::npos);
}

TEST_F(AutoStyleRuns, PassingASizeLevelRestylesEveryRow) {
    ceq* inner_y = typed('y');
    inner_y->flags |= CEQ_HAS_STYLE;
    inner_y->style = 7;
    ceq* inner = box_of({inner_y, typed('2')});
    ceq* root = box_of({typed('s'), typed('i'), typed('n'), typed('x'), symbol(0), typed('-'), inner});
    ceq* fixed = typed('z');
    fixed->style = ceq_style_fixed_bit + 1;
    ceq_insert_after(inner, fixed);
    root_ = root;

    celem_box::instance.set_size_level(root, 3);

    std::vector<ceq*> chars;
    collect_chars(root, chars);
    // s i n x Gamma - y 2 z
    const int styles[] = {1, 1, 1, 2, 4, 7, 2, 6, ceq_style_fixed_bit + 1};
    ASSERT_EQ(chars.size(), std::size(styles));
    for (std::size_t i = 0; i < chars.size(); ++i) {
        EXPECT_EQ(chars[i]->style, styles[i]) << i;
        EXPECT_EQ(chars[i]->size_level, 3) << i;
    }
    EXPECT_EQ(function_of(chars[0]), "sin");
    EXPECT_EQ(function_of(chars[3]), "");
    // Its explicit style was reset with the level; the row styles it as a letter again.
    EXPECT_FALSE(inner_y->has_flag(CEQ_HAS_STYLE));
    EXPECT_TRUE(fixed->has_flag(CEQ_HAS_STYLE));
}

}  // namespace
