// Selection copies: each shape of selection gives its kind of copy, the copy holds exactly the
// selected part, the tree and the selection stay as they were, and pasting the copy into an empty
// box gives that box the copied content (a multi-line box for whole lines).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/editor_fixture.h"
#include "layout/templates/test_templates.h"

namespace {

class SelectionCopy : public editing_test::fixture {
public:
    void select(const std::string& from, const std::string& to) {
        ceq* box = nullptr;
        ceq* node = nullptr;
        qv::test::position_at(*editor, from, box, node);
        editor->selection_start_box = box;
        editor->selection_start_node = node;
        qv::test::position_at(*editor, to, box, node);
        editor->selection_end_box = box;
        editor->selection_end_node = node;
        editor->selection_active = 1;
        editor->caret_box = box->kind == ceq_kind_box ? box : nullptr;
        editor->caret_after = box->kind == ceq_kind_box ? node : nullptr;
    }
};

struct copy_case {
    const char* name;
    std::function<void(SelectionCopy&)> setup;
    const char* from;
    const char* to;
    int kind;
    const char* pasted;  // an empty box once the copy went into it
};

TEST_F(SelectionCopy, EveryShapeCopiesItsPartAndPastesIntoAnEmptyBox) {
    const auto text = [](const char* content) { return [=](SelectionCopy& t) { t.load(content); }; };
    const auto lines = [](std::initializer_list<const char*> l) {
        std::vector<const char*> texts(l);
        return [texts](SelectionCopy& t) { t.lines(texts); };
    };
    const copy_case cases[] = {
        {"two characters in the middle", text("\\B{\\C(abcd)}"), "/:1", "/:3", 4, "[bc]"},
        {"the same, selected leftwards", text("\\B{\\C(abcd)}"), "/:3", "/:1", 4, "[bc]"},
        {"from the box start", text("\\B{\\C(abcd)}"), "/:0", "/:2", 4, "[ab]"},
        {"up to the box start", text("\\B{\\C(abcd)}"), "/:2", "/:0", 4, "[ab]"},
        {"a whole box", text("\\B{\\C(abc)}"), "/:0", "/:0", 2, "[abc]"},
        {"a whole multi-line box", lines({"ab", "cd"}), "/:0", "/:0", 1, "M([ab][cd])"},
        {"the first line's tail to the third line's head", lines({"ab", "cd", "ef"}), "/0:1", "/2:1", 3,
         "M([b][cd][e])"},
        {"the same, selected upwards", lines({"ab", "cd", "ef"}), "/2:1", "/0:1", 3, "M([b][cd][e])"},
        {"the end of a line to the start of the next", lines({"ab", "cd"}), "/0:2", "/1:0", 3, "M([][])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(*this);
        const std::string before = tree();
        select(c.from, c.to);
        ceqn_selection_copy copy;
        ASSERT_TRUE(editor->copy_selection(copy));
        EXPECT_EQ(copy.kind, c.kind);
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(editor->selection_active, 1);
        ceq* target = ceq_new_box(0, 0);
        editor->paste_selection_copy(target, copy);
        EXPECT_EQ(tree_of(target), c.pasted);
        EXPECT_EQ(copy.copy_box, nullptr);
        EXPECT_EQ(copy.first_copy, nullptr);
        ceq_free_tree(target);
    }
}

TEST_F(SelectionCopy, NothingToCopyAnswersFalse) {
    load("\\B{\\C(abcd)}");
    ceqn_selection_copy copy;
    EXPECT_FALSE(editor->copy_selection(copy));  // no selection
    select("/:2", "/:2");
    EXPECT_FALSE(editor->copy_selection(copy));
    load("\\B{}");
    select("/:0", "/:0");
    EXPECT_FALSE(editor->copy_selection(copy));
}

// A sub-object (the caret node's parent is a template) is copied alone; freeing the copy's nodes
// twice frees nothing the second time.
TEST_F(SelectionCopy, ASubObjectIsCopiedAloneAndFreedOnce) {
    template_test::scoped_elements stand_ins;
    load("\\B{\\C(a)\\T(56){\\B{\\C(xy)}\\B{\\C(z)}\\V(23)}}");
    ceq* stack = editor->root->first_child->next;
    ceq* rule = ceq_last_sibling(stack->first_child);
    ASSERT_EQ(rule->kind, ceq_kind_stretchy);
    editor->select_range(editor->root, rule, rule);
    editor->caret_box = editor->root;
    editor->caret_after = rule;
    ceqn_selection_copy copy;
    ASSERT_TRUE(editor->copy_selection(copy));
    EXPECT_EQ(copy.kind, 5);
    ASSERT_NE(copy.first_copy, nullptr);
    EXPECT_NE(copy.first_copy, rule);
    EXPECT_EQ(copy.first_copy->kind, ceq_kind_stretchy);
    EXPECT_EQ(copy.first_copy->parent, nullptr);
    ceqn_editor::free_selection_copy_nodes(copy);
    EXPECT_EQ(copy.first_copy, nullptr);
    EXPECT_EQ(copy.kind, 5);
    ceqn_editor::free_selection_copy_nodes(copy);
}

}  // namespace
