// The undo manager and the command pattern's bookkeeping: bounded stacks that drop their oldest
// action, undo and redo moving actions between them, runs that merge into one step, and a history
// that still works after it was reset.
#include "editing/editor/ceqn_action_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/editor/ceqn_editor.h"

namespace {

// An action that appends to a shared text: execute adds its letter, undo takes off what it added,
// and every deletion is logged.
struct journal {
    std::string text;
    std::vector<char> deleted;
};

class letter_action : public ceqn_action {
public:
    letter_action(journal& j, char letter, std::int32_t kind = kind_char) : ceqn_action(nullptr, kind, true), j_(j) {
        letters_ += letter;
    }
    ~letter_action() override { j_.deleted.push_back(letters_[0]); }

    bool execute() override {
        if (state == state_undone || fail) return false;
        const char letter = state == state_created ? letters_[0] : next_;
        if (state == state_done) letters_ += letter;
        j_.text += letter;
        state = state_done;
        return true;
    }
    // Merges one more letter into the run.
    bool execute_more(char letter) {
        next_ = letter;
        return execute();
    }
    bool undo() override {
        if (state != state_done) return false;
        j_.text.erase(j_.text.size() - letters_.size());
        state = state_undone;
        return true;
    }
    bool redo() override {
        if (state != state_undone) return false;
        j_.text += letters_;
        state = state_done;
        return true;
    }

    bool fail = false;

private:
    journal& j_;
    std::string letters_;
    char next_ = 0;
};

letter_action* done_action(journal& j, char letter) {
    auto* a = new letter_action(j, letter);
    a->execute();
    return a;
}

TEST(ActionManager, TheTwentyFirstPushDropsTheOldestAction) {
    journal j;
    ceqn_action_mgr mgr(20);
    for (char c = 'a'; c < 'a' + 21; ++c) ASSERT_TRUE(mgr.push_undo(done_action(j, c)));
    EXPECT_EQ(mgr.undo_count, 20u);
    EXPECT_EQ(j.deleted, std::vector<char>{'a'});
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(mgr.undo()) << i;
    EXPECT_FALSE(mgr.undo());
    EXPECT_EQ(j.text, "a");  // the dropped action's change stays
    EXPECT_EQ(mgr.redo_count, 20u);
    // The oldest undone action is at the bottom of the redo stack.
    ceqn_action* bottom = nullptr;
    ASSERT_TRUE(mgr.redo_stack.get(19, &bottom));
    EXPECT_NE(bottom, nullptr);
}

TEST(ActionManager, OnlyDoneUndoableActionsArePushed) {
    journal j;
    ceqn_action_mgr mgr(20);
    EXPECT_FALSE(mgr.push_undo(nullptr));
    letter_action fresh(j, 'x');
    EXPECT_FALSE(mgr.push_undo(&fresh));  // state 0
    letter_action never_kept(j, 'y');
    never_kept.undoable = false;
    never_kept.execute();
    EXPECT_FALSE(mgr.push_undo(&never_kept));
    EXPECT_FALSE(mgr.push_redo(&never_kept));
    EXPECT_FALSE(mgr.push_redo(&fresh));
    EXPECT_EQ(mgr.undo_count, 0u);
    EXPECT_FALSE(mgr.can_undo());
    EXPECT_FALSE(mgr.redo());
}

TEST(ActionManager, UndoAndRedoMoveTheActionBetweenTheStacks) {
    journal j;
    ceqn_action_mgr mgr(3);
    mgr.push_undo(done_action(j, 'a'));
    mgr.push_undo(done_action(j, 'b'));
    mgr.merging = true;
    ASSERT_TRUE(mgr.undo());
    EXPECT_FALSE(mgr.merging);
    EXPECT_EQ(j.text, "a");
    EXPECT_TRUE(mgr.can_redo());
    ASSERT_TRUE(mgr.redo());
    EXPECT_EQ(j.text, "ab");
    EXPECT_EQ(mgr.undo_count, 2u);
    EXPECT_EQ(mgr.redo_count, 0u);
    EXPECT_LE(mgr.undo_count + mgr.redo_count, mgr.depth);
}

// Reset drops the history but not the room for it: a later push lands in the stack's first slot
// and can be undone, instead of being written below the stack.
TEST(ActionManager, AResetHistoryTakesActionsAgain) {
    journal j;
    ceqn_action_mgr mgr(20);
    mgr.push_undo(done_action(j, 'a'));
    mgr.undo();
    mgr.push_undo(done_action(j, 'b'));
    mgr.reset();
    EXPECT_FALSE(mgr.can_undo());
    EXPECT_FALSE(mgr.can_redo());
    EXPECT_EQ(mgr.depth, 20u);
    for (char c = 'c'; c < 'c' + 21; ++c) ASSERT_TRUE(mgr.push_undo(done_action(j, c)));
    EXPECT_EQ(mgr.undo_count, 20u);
    int undone = 0;
    while (mgr.undo()) ++undone;
    EXPECT_EQ(undone, 20);
}

class CommandPattern : public ::testing::Test {
protected:
    journal j;  // outlives the editor, whose actions log into it when they go
    ceqn_editor editor;
};

TEST_F(CommandPattern, MergedActionsUndoAsOne) {
    auto* a = new letter_action(j, 'a');
    ASSERT_TRUE(editor.keep_action(a, a->execute(), true));
    for (char c : std::string("bc")) {
        auto* top = dynamic_cast<letter_action*>(editor.merge_target(kind_char));
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(top->execute_more(c));
    }
    EXPECT_EQ(j.text, "abc");
    EXPECT_EQ(editor.action_mgr.undo_count, 1u);
    ASSERT_TRUE(editor.action_mgr.undo());
    EXPECT_EQ(j.text, "");
    ASSERT_TRUE(editor.action_mgr.redo());
    EXPECT_EQ(j.text, "abc");
    // A movement ends the run: the next letter is a step of its own.
    auto* d = new letter_action(j, 'd');
    ASSERT_TRUE(editor.keep_action(d, d->execute(), true));
    EXPECT_TRUE(editor.cmd_right());
    EXPECT_EQ(editor.merge_target(kind_char), nullptr);
    EXPECT_FALSE(editor.action_mgr.merging);
}

TEST_F(CommandPattern, ZoomKeepsARunGoingAndAnotherKindDoesNotMerge) {
    auto* a = new letter_action(j, 'a');
    editor.keep_action(a, a->execute(), true);
    EXPECT_TRUE(editor.cmd_viewrate(200));
    EXPECT_NE(editor.merge_target(kind_char), nullptr);
    EXPECT_EQ(editor.merge_target(kind_return), nullptr);
}

TEST_F(CommandPattern, AFailedRunLeavesTheHistoryAsItWas) {
    auto* a = new letter_action(j, 'a');
    editor.keep_action(a, a->execute(), true);
    editor.action_mgr.undo();
    auto* failing = new letter_action(j, 'x');
    failing->fail = true;
    EXPECT_FALSE(editor.keep_action(failing, failing->execute()));
    EXPECT_EQ(editor.action_mgr.redo_count, 1u);
    EXPECT_EQ(editor.action_mgr.undo_count, 0u);
    EXPECT_FALSE(editor.action_mgr.merging);
    // A successful command empties the redo stack.
    auto* b = new letter_action(j, 'b');
    EXPECT_TRUE(editor.keep_action(b, b->execute()));
    EXPECT_EQ(editor.action_mgr.redo_count, 0u);
    EXPECT_FALSE(editor.action_mgr.merging);
}

}  // namespace
