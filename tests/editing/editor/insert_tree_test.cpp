// Subtree copies and their insertion at the caret: a clone of any subtree, inserted into an empty
// equation, writes the same QVF text as its source; trees of one box, of two lines and of a single
// line put the caret line's two parts where they belong.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/editor_fixture.h"
#include "layout/templates/test_templates.h"

namespace {

class InsertTree : public editing_test::fixture {
public:
    ceq* line_box(const char* text) {
        ceq* box = ceq_new_box(0, 0);
        for (const char* c = text; *c != '\0'; ++c) qv::test::append_child(box, qv::test::typed(*c));
        return box;
    }
    // A multi-line tree of the given lines.
    ceq* lines_tree(std::initializer_list<const char*> texts) {
        ceq* tree = ceq_new_multibox(0, 0);
        ceq* first = nullptr;
        for (const char* t : texts) {
            ceq* l = line_box(t);
            if (first == nullptr) {
                first = l;
            } else {
                ceq_append_siblings(first, l);
            }
        }
        ceq_set_children(tree, first);
        return tree;
    }
    std::string position(const ceq* box, const ceq* node) { return qv::test::describe_position(*editor, box, node); }
};

TEST_F(InsertTree, TreesGoInAtTheCaretAndTheCaretFollowsThem) {
    struct tree_case {
        const char* name;
        std::function<ceq*(InsertTree&)> tree;
        const char* caret;  // where the caret stands before, in the equation [abcd]
        const char* after;
        const char* range;  // start box:node .. end box:node
        const char* caret_after;
    };
    const tree_case cases[] = {
        {"one box between two characters", [](InsertTree& t) { return t.line_box("xy"); }, "/:2", "[abxycd]",
         "/:3../:4", "/:4"},
        {"one box at the start", [](InsertTree& t) { return t.line_box("x"); }, "/:0", "[xabcd]", "/:1../:1", "/:1"},
        {"two lines into the root box",
         [](InsertTree& t) {
             return t.lines_tree({"x", "y"});
         },
         "/:2", "M([abx][ycd])", "/0:3../1:1", "/1:1"},
        {"two lines, the last empty",
         [](InsertTree& t) {
             return t.lines_tree({"x", ""});
         },
         "/:2", "M([abx][cd])", "/0:3../1:0", "/1:0"},
        // One line of a multi-line box is that line's content: the caret line's tail stays.
        {"a single line", [](InsertTree& t) { return t.lines_tree({"xy"}); }, "/:2", "[abxycd]", "/:3../:4", "/:4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load("\\B{\\C(abcd)}");
        ceq* box = nullptr;
        ceq* node = nullptr;
        qv::test::position_at(*editor, c.caret, box, node);
        editor->set_caret(box, node);
        ceqn_selection_range range;
        ASSERT_TRUE(editor->insert_tree_at_caret(c.tree(*this), &range));
        EXPECT_EQ(tree(), c.after);
        EXPECT_EQ(position(range.start_box, range.start_node) + ".." + position(range.end_box, range.end_node),
                  c.range);
        EXPECT_EQ(position(editor->caret_box, editor->caret_after), c.caret_after);
    }
}

TEST_F(InsertTree, ARefusedInsertionChangesNothingAndClearsTheRange) {
    load("\\B{\\C(abcd)}");
    ceq* tree_to_insert = line_box("x");
    ceqn_selection_range range{editor->root, editor->root, editor->root, editor->root};
    editor->select_range(editor->root, nullptr, editor->root->first_child);
    EXPECT_FALSE(editor->insert_tree_at_caret(tree_to_insert, &range));
    EXPECT_EQ(range.start_box, nullptr);
    EXPECT_EQ(range.end_node, nullptr);
    editor->end_selection();
    ceq* empty = ceq_new_box(0, 0);
    EXPECT_FALSE(editor->insert_tree_at_caret(empty, &range));
    EXPECT_EQ(tree(), "[abcd]");
    ceq_free_tree(tree_to_insert);
    ceq_free_tree(empty);
}

// The clone of a box, inserted into an empty equation, writes the text of the box it came from;
// the clone shares no node with its source.
TEST_F(InsertTree, AClonedSubtreeInsertedWritesTheSameText) {
    template_test::scoped_elements stand_ins;
    const char* contents[] = {
        "\\B{\\C(abc)}",
        "\\B{\\C(a)\\T(56){\\B{\\C(xy)}\\B{\\C(z)}\\V(23)}\\C(b)}",
        "\\B{\\C(a)\\SP(5)\\C(b)&\\C(c)}",
        "\\B{\\T(56){\\B{\\T(56){\\B{\\C(p)}\\B{}\\V(23)}}\\B{\\C(q)}\\V(23)}}",
    };
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        load(text);
        const std::string source = content();
        ceq* copy = ceqn_editor::clone_subtree(editor->root);
        ASSERT_NE(copy, nullptr);
        load("\\B{}");
        ceqn_selection_range range;
        ASSERT_TRUE(editor->insert_tree_at_caret(copy, &range));
        EXPECT_EQ(content(), source);
    }
}

}  // namespace
