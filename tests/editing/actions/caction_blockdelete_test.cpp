// Deleting a selection: each of the five shapes leaves the tree the case expects, undo brings back
// the same text and shows it selected, redo removes it again, and the action frees what it holds.
#include "editing/actions/caction_blockdelete.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/editor_fixture.h"

namespace {

class BlockDelete : public editing_test::fixture {
protected:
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
    }
};

struct shape_case {
    const char* name;
    std::function<void(BlockDelete&)> setup;  // loads the equation
    const char* from;
    const char* to;
    int mode;
    const char* after;  // the tree once deleted
    const char* caret;  // the caret once deleted
};

TEST_F(BlockDelete, EveryShapeUndoesToTheSameTextAndRedoesToTheSameResult) {
    const auto text = [](const char* content) { return [=](BlockDelete& t) { t.load(content); }; };
    const auto lines = [](std::initializer_list<const char*> l) {
        std::vector<const char*> texts(l);
        return [texts](BlockDelete& t) { t.lines(texts); };
    };
    const shape_case cases[] = {
        {"whole box", text("\\B{\\C(abc)}"), "/:0", "/:0", 5, "[]", "/:0"},
        {"range left to right", text("\\B{\\C(abcd)}"), "/:1", "/:3", 3, "[ad]", "/:1"},
        {"range right to left", text("\\B{\\C(abcd)}"), "/:3", "/:1", 3, "[ad]", "/:1"},
        {"range from the start", text("\\B{\\C(abcd)}"), "/:0", "/:2", 3, "[cd]", "/:0"},
        {"range up to the start node", text("\\B{\\C(abcd)}"), "/:2", "/:0", 3, "[cd]", "/:0"},
        {"range in a nested box", text("\\B{\\C(a)\\B{\\C(xyz)}\\C(b)}"), "/1:1", "/1:2", 3, "[a[xz]b]", "/1:1"},
        // A zero-width space selected from its right: its right edge equals the letter's before it.
        {"zero-width space right to left", text("\\B{\\C(ab)\\SP(0)\\C(c)}"), "/:3", "/:2", 3, "[abc]", "/:2"},
        {"alignment mark right to left", text("\\B{\\C(ab)&\\C(c)}"), "/:3", "/:2", 3, "[abc]", "/:2"},
        {"whole multi-line box", lines({"ab", "cd"}), "/:0", "/:0", 4, "[]", "/:0"},
        {"middle of the first line to the middle of the third", lines({"ab", "cd", "ef", "gh"}), "/2:1", "/0:1", 1,
         "M([af][gh])", "/0:1"},
        {"end of the first line to the start of the second", lines({"ab", "cd"}), "/1:0", "/0:2", 2, "[abcd]", "/:2"},
        {"middle of the first line to the start of the second", lines({"ab", "cd", "ef"}), "/1:0", "/0:1", 1,
         "M([acd][ef])", "/0:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(*this);
        const std::string before = qvf();
        const std::string before_tree = tree();
        select(c.from, c.to);
        caction_blockdelete action(editor.get());
        ASSERT_TRUE(action.execute());
        EXPECT_EQ(action.mode, c.mode);
        EXPECT_EQ(tree(), c.after);
        EXPECT_EQ(caret(), c.caret);
        EXPECT_EQ(editor->selection_active, 0);
        EXPECT_EQ(editor->modified, 1);
        const std::string deleted = qvf();
        ASSERT_TRUE(action.undo());
        EXPECT_EQ(qvf(), before);
        EXPECT_EQ(tree(), before_tree);
        // The restored content is shown selected, the caret at the selection's moving end (a whole
        // multi-line box: the start of its first line).
        EXPECT_EQ(editor->selection_active, 1);
        const bool whole_lines = std::string(c.to) == "/:0" && editor->root->kind == ceq_kind_multibox;
        EXPECT_EQ(caret(), whole_lines ? "/0:0" : c.to);
        ASSERT_TRUE(action.redo());
        EXPECT_EQ(qvf(), deleted);
        EXPECT_EQ(tree(), c.after);
        EXPECT_EQ(caret(), c.caret);
        ASSERT_TRUE(action.undo());
        EXPECT_EQ(qvf(), before);
        EXPECT_EQ(tree(), before_tree);
        EXPECT_EQ(editor->root->parent, nullptr);
    }
}

// A script template stands against its base, a sibling: a deletion that takes the base away and
// its undo, which brings it back, lay the script out again, as a layout from scratch would.
TEST_F(BlockDelete, ScriptsWhoseBaseComesBackAreLaidOutAgain) {
    struct base_case {
        const char* name;
        const char* content;
        const char* from;
        const char* to;
    };
    const base_case cases[] = {
        {"subscript and superscript after the base", "\\B{\\C(R)\\T(15){\\B{\\S(418)}\\B{\\S(400)}}}", "/:0", "/:1"},
        {"left scripts before the base",
         "\\B{\\T(18){\\B{\\S(339)}\\B{\\S(294)}}\\C(R)\\T(15){\\B{\\S(418)}\\B{\\S(400)}}}", "/:0", "/:2"},
        {"a run before the base", "\\B{\\C(ab)\\C(R)\\T(15){\\B{\\S(418)}\\B{\\S(400)}}}", "/:1", "/:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.content);
        editor->invalidate_node_forced(editor->root);
        select(c.from, c.to);
        ASSERT_TRUE(editor->cmd_delete());
        for (const char* step : {"undo", "redo", "undo"}) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(std::string(step) == "undo" ? editor->action_mgr.undo() : editor->action_mgr.redo());
            const auto [incremental, full] = layout_and_layout_afresh();
            EXPECT_EQ(incremental, full);
        }
    }
}

TEST_F(BlockDelete, DestroyingTheActionFreesWhatItHoldsInEitherState) {
    // Run under the sanitizer: nothing leaks, nothing is freed twice.
    const char* froms[] = {"/2:1", "/1:0", "/:0"};
    const char* tos[] = {"/0:1", "/0:2", "/:0"};
    for (int i = 0; i < 3; ++i) {
        for (bool undone : {false, true}) {
            SCOPED_TRACE(std::to_string(i) + (undone ? " undone" : " done"));
            lines({"ab", "cd", "ef"});
            if (i == 1) {
                ceq_delete(editor->root->first_child->next->next);
            }
            select(froms[i], tos[i]);
            auto action = std::make_unique<caction_blockdelete>(editor.get());
            ASSERT_TRUE(action->execute());
            if (undone) {
                ASSERT_TRUE(action->undo());
            }
            action.reset();
        }
    }
}

TEST_F(BlockDelete, RefusesWithoutASelectionAndOutOfOrder) {
    load("\\B{\\C(ab)}");
    caction_blockdelete none(editor.get());
    EXPECT_FALSE(none.execute());  // nothing selected
    EXPECT_FALSE(none.undo());
    EXPECT_FALSE(none.redo());
    select("/:1", "/:2");
    caction_blockdelete action(editor.get());
    ASSERT_TRUE(action.execute());
    const std::string once = qvf();
    EXPECT_FALSE(action.execute());
    EXPECT_FALSE(action.redo());
    EXPECT_EQ(qvf(), once);
    ASSERT_TRUE(action.undo());
    EXPECT_FALSE(action.undo());
    // An empty box, and a caret node held directly by a character, refuse.
    load("\\B{\\B{}\\C(a)}");
    select("/0:0", "/0:0");
    caction_blockdelete empty(editor.get());
    EXPECT_FALSE(empty.execute());
}

TEST_F(BlockDelete, TheEmptinessTestOfTheReplacingCommands) {
    load("\\B{\\C(a)\\B{\\C(b)}}");
    select("/:0", "/:0");
    EXPECT_FALSE(editor->selection_is_empty());  // the root holding content
    select("/1:0", "/1:0");
    EXPECT_TRUE(editor->selection_is_empty());
    editor->end_empty_selection();
    EXPECT_EQ(editor->selection_active, 0);
    EXPECT_EQ(caret(), "/1:0");
    select("/:0", "/:1");
    EXPECT_FALSE(editor->selection_is_empty());
}

}  // namespace
