// The palette commands' own promises, beside the golden files of every cell: a symbol leaves the
// typing attributes alone, a failed insertion gives back the selection it replaced, accents come
// back in their positions, and a clip of another version inserts without asking about it.
#include <gtest/gtest.h>

#include <string>

#include "core/qvf/ceqn_reader_reports.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor_fixture.h"
#include "editing/insert/inserters.h"
#include "editing/palette/palette_groups.h"
#include "layout/elements/chars/elem_char.h"

namespace {

class PaletteActions : public editing_test::fixture {};

TEST_F(PaletteActions, ASymbolLeavesTheTypingAttributesAsTheyWere) {
    load("\\B{\\C(x)}");
    editor->set_caret(editor->root, editor->root->first_child);
    editor->update_typing_attributes();
    // An attribute chosen for the next typed character, which reading the caret again would lose.
    editor->typing_color = 3;
    editor->typing_style = 5;
    ASSERT_TRUE(editor->cmd_symbol(group_lgreek, 0));
    EXPECT_EQ(editor->typing_color, 3);
    EXPECT_EQ(editor->typing_style, 5);
    ASSERT_TRUE(editor->cmd_char('a'));
    EXPECT_EQ(editor->caret_after->color, 3);
}

// A cell whose insertion fails after it took the selection out (as the inserters record it).
class failing_after_removal : public ceqn_do {
public:
    using ceqn_do::ceqn_do;
    bool insert_item(ceqn_do_record& record, int) override {
        auto* removal = new caction_blockdelete(editor);
        if (!removal->execute()) {
            delete removal;
            return false;
        }
        auto* info = new cinfo_do_insert_template;
        info->blockdelete = removal;
        record.set_insert_template(info);
        return false;
    }
};

TEST_F(PaletteActions, AnInsertionThatFailsAfterRemovingTheSelectionGivesItBack) {
    load("\\B{\\C(abc)}");
    editor->select_range(editor->root, editor->root->first_child, editor->root->first_child->next);
    ceqn_do* real = nullptr;
    editor->template_groups.get(0, &real);
    failing_after_removal failing(editor.get());
    ceqn_do* handler = &failing;
    editor->template_groups.set(0, &handler);
    EXPECT_FALSE(editor->cmd_template(0, 0));
    editor->template_groups.set(0, &real);
    EXPECT_EQ(content(), "{\\B{\\C(abc)}}");
    EXPECT_EQ(editor->selection_active, 1);
    EXPECT_EQ(editor->selection_start_node, editor->root->first_child);
    EXPECT_EQ(editor->selection_end_node, editor->root->first_child->next);
    EXPECT_FALSE(editor->action_mgr.undo());
}

TEST_F(PaletteActions, RemovingThreeAccentsAndUndoingPutsEachBackInItsPosition) {
    load("\\B{\\C(x)}");
    editor->set_caret(editor->root, editor->root->first_child);
    ASSERT_TRUE(editor->cmd_template(group_accent, 19));  // tilde above
    ASSERT_TRUE(editor->cmd_template(group_accent, 6));   // prime at the right
    ASSERT_TRUE(editor->cmd_template(group_accent, 18));  // back prime at the left
    const std::string accented = content();
    ceq* x = editor->root->first_child;
    const cinfo_char saved = *ceq_char_info(x);
    ASSERT_TRUE(editor->cmd_template(group_accent, 0));
    EXPECT_EQ(ceq_char_info(x)->accents, nullptr);
    ASSERT_TRUE(editor->action_mgr.undo());
    EXPECT_EQ(content(), accented);
    for (int i = 0; i < k_do_accent_slot_count; ++i) EXPECT_EQ(ceq_char_info(x)->accent_slot[i], saved.accent_slot[i]);
    EXPECT_EQ(ceq_char_info(x)->accents, saved.accents);
    // Each accent undoes alone, the last first.
    ASSERT_TRUE(editor->action_mgr.undo());
    EXPECT_EQ(content(), "{\\B{\\A(1,5){\\A(2,4){\\C(x)}}}}");
}

class counting_reports : public ceqn_reader_reports {
public:
    bool version_alert(const std::string&) override {
        ++alerts;
        return true;
    }
    void unsupported_variable(const std::string&) override {}
    int alerts = 0;
};

TEST_F(PaletteActions, AClipOfAnotherVersionInsertsWithoutAsking) {
    const std::string older = "\\INFORMATION{\\VERSION(5,1,0)}\\SETTING{}\\CONTENT{\\B{\\C(y)}}";
    counting_reports reports;
    ceqn_scoped_reader_reports listening(&reports);
    ceqn_program().check_older = 1;
    ceqn_program().alert_diff_format = 1;
    load("\\B{\\C(x)}");
    editor->set_caret(editor->root, editor->root->first_child);
    ASSERT_TRUE(editor->cmd_macro(older));
    EXPECT_EQ(content(), "{\\B{\\C(xy)}}");
    EXPECT_EQ(reports.alerts, 0);
    EXPECT_FALSE(ceqn_reread_suppression);
    // The same text opened as a document does ask.
    ceqn_editor opened;
    std::string error;
    ASSERT_TRUE(qv::test::load_editor_text(opened, older, error)) << error;
    EXPECT_EQ(reports.alerts, 1);
}

}  // namespace
