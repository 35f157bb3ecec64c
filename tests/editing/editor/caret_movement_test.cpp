// Caret movement that the key-script files do not show: a caret that always exists after a
// movement, Select All on an empty equation, scrolling limits and the zoom.
#include <gtest/gtest.h>

#include <string>

#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/caction_move.h"
#include "editing/editor_fixture.h"

namespace {

// Adds nothing to the shared fixture; it only gathers these caret tests under one name.
class CaretMovement : public editing_test::fixture {};

// Undoing a deletion shows the content selected with the caret at the selection's moving end; an
// arrow key then collapses the selection from its own ends, whichever end the caret is at.
TEST_F(CaretMovement, AnArrowAfterAnUndoneDeletionCollapsesTheSelection) {
    // Each key gets a freshly loaded equation and a fresh deletion, so every key starts from the
    // same restored selection rather than from where the previous key left the caret.
    for (const char* key : {"right", "left", "down", "up", "home", "end", "tab", "shift+tab"}) {
        SCOPED_TRACE(key);
        load("\\B{\\C(abcd)}");
        qv::test::run_key_script(*editor, "select /:3 /:1");
        // The deletion is executed and undone directly, without the action manager, so only its
        // own undo decides the caret and selection checked below.
        caction_blockdelete deletion(editor.get());
        ASSERT_TRUE(deletion.execute());
        ASSERT_TRUE(deletion.undo());
        // The selection was made from /:3 to /:1, so after the undo the caret sits at /:1, the end
        // the selection moved to.
        ASSERT_EQ(caret(), "/:1");
        qv::test::run_key_script(*editor, key);
        EXPECT_EQ(editor->selection_active, 0);
        ASSERT_NE(editor->caret_box, nullptr);
        const bool toward_start = std::string(key) == "left" || std::string(key) == "up" ||
                                  std::string(key) == "home" || std::string(key) == "shift+tab";
        EXPECT_EQ(caret(), toward_start ? "/:1" : "/:3");
    }
}

TEST_F(CaretMovement, SelectAllOnAnEmptyEquationDoesNothing) {
    EXPECT_FALSE(editor->cmd_selectall());
    EXPECT_EQ(editor->selection_active, 0);
    load("\\B{\\C(ab)}");
    EXPECT_TRUE(editor->cmd_selectall());
    EXPECT_EQ(editor->selection_active, 1);
    EXPECT_EQ(caret(), "/:0");
}

TEST_F(CaretMovement, AMovementRunsOnlyOnAFreshAction) {
    load("\\B{\\C(ab)}");
    caction_right right(editor.get());
    EXPECT_TRUE(right.execute());
    // A second execute on the same action fails and leaves the caret at /:1, and a movement has
    // nothing to undo.
    EXPECT_FALSE(right.execute());
    EXPECT_EQ(caret(), "/:1");
    EXPECT_FALSE(right.undo());
}

TEST_F(CaretMovement, ScrollingStaysWithinTheEquation) {
    load("\\B{\\C(ab)}");
    // With a view far larger than the equation there is nothing to scroll, so both offsets clamp
    // to zero.
    editor->view_width = 100000;
    editor->view_height = 100000;
    editor->scroll_by(50, 50);
    EXPECT_EQ(editor->scroll_pos.x, 0);
    EXPECT_EQ(editor->scroll_pos.y, 0);
    editor->view_width = 10;
    editor->view_height = 10;
    // The largest horizontal offset is the equation's right edge minus the view width: a right
    // edge of 30 with a 10-wide view allows at most 20.
    const int right = editor->root->box.right;
    editor->scroll_by(1000000, 5);
    EXPECT_EQ(editor->scroll_pos.x, right - 10);
    EXPECT_EQ(editor->scroll_pos.y, 5);
    editor->scroll_by(-1000000, -1000000);
    EXPECT_EQ(editor->scroll_pos.x, 0);
    EXPECT_EQ(editor->scroll_pos.y, 0);
}

TEST_F(CaretMovement, TheCaretIsScrolledIntoView) {
    load("\\B{\\C(abcdefghijklmnop)}");
    editor->view_width = 40;
    editor->view_height = 1000;
    qv::test::run_key_script(*editor, "end");
    myrect pos;
    myrect ext;
    editor->absolute_boxes(editor->root, pos, ext);
    // The caret's absolute x is the root's absolute left plus the right edge of the node the caret
    // follows.
    const int x = pos.left + editor->caret_after->box.right;
    EXPECT_GT(editor->scroll_pos.x, 0);
    EXPECT_LE(editor->scroll_pos.x, x);
    EXPECT_GE(editor->scroll_pos.x + editor->view_width, x);
    qv::test::run_key_script(*editor, "home");
    EXPECT_EQ(editor->scroll_pos.x, 0);
}

TEST_F(CaretMovement, ZoomLaysOutAtTheNewScale) {
    load("\\B{\\C(ab)}");
    qv::test::run_key_script(*editor, "end");
    const int width = editor->root->box.width();
    const int goal = editor->goal_x;
    EXPECT_TRUE(editor->cmd_viewrate(800));
    EXPECT_EQ(editor->scale, 800u);
    EXPECT_NEAR(editor->root->box.width(), 2 * width, 2);
    EXPECT_NEAR(editor->goal_x, 2 * goal, 2);
    // A rate of zero is refused and the scale of 800 stays.
    EXPECT_FALSE(editor->cmd_viewrate(0));
    EXPECT_EQ(editor->scale, 800u);
}

}  // namespace
