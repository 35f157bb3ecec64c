// The palette commands' own promises, beside the golden files of every cell: a symbol leaves the
// typing attributes alone, a failed insertion gives back the selection it replaced, accents come
// back in their positions, and a clip of another version inserts without asking about it.
#include <gtest/gtest.h>

#include <string>

#include "core/model/ceq_info.h"
#include "core/qvf/ceqn_reader_reports.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_do.h"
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

// Every node's layout marks and style, and where each box notes its first change.
void marks_of(const ceq* n, std::string& out) {
    out += std::to_string(n->flags & (CEQ_FRESH | CEQ_NEEDS_LAYOUT | CEQ_LAID_OUT)) + "/" + std::to_string(n->style);
    if (n->kind == ceq_kind_box && n->info != nullptr) {
        const ceq* noted = static_cast<const cinfo_box*>(n->info)->first_dirty;
        int at = -1;
        for (const ceq* c = n->first_child; c != nullptr && noted != nullptr; c = c->next) {
            ++at;
            if (c == noted) break;
        }
        out += noted == nullptr ? "@-" : "@" + std::to_string(at);
    }
    out += ";";
    for (const ceq* c = n->first_child; c != nullptr; c = c->next) marks_of(c, out);
}

TEST_F(PaletteActions, ATemplateThatTakesTheCaretInNeedsNoMarkFromTheCaret) {
    // A template cell marks the template changed as it goes in; the caret then stands in one of
    // its empty boxes, from which the refresh marks nothing again. Among letters that make and
    // break function names, the equation is styled, marked and placed as when the cell's insertion
    // is refreshed marked from the caret as well.
    struct cell {
        int group;
        int item;
    };
    const cell cells[] = {{group_fraction, 0},   {group_fraction, 1}, {group_fence, 0}, {group_root, 0},
                          {group_sbspscript, 0}, {group_integral, 0}, {group_sum, 0},   {group_overbar, 0}};
    const auto state = [this] {
        std::string out;
        marks_of(editor->root, out);
        geometry(editor->root, out);
        return out;
    };
    for (const cell& c : cells) {
        for (int at = 0; at <= 6; ++at) {
            SCOPED_TRACE("cell " + std::to_string(c.group) + "," + std::to_string(c.item) + " after " +
                         std::to_string(at));
            const auto caret_after = [&] {
                load("\\B{\\C(absinxy)}");
                editor->invalidate_node_forced(editor->root);
                ceq* after = editor->root->first_child;
                for (int i = 0; i < at; ++i) after = after->next;
                editor->set_caret(editor->root, after);
            };
            caret_after();
            ceqn_do* handler = nullptr;
            ASSERT_TRUE(editor->template_groups.get(static_cast<std::uint32_t>(c.group), &handler));
            ceqn_do_record record;
            ASSERT_TRUE(handler->insert_item(record, c.item));
            editor->refresh_after_edit(editor->caret_reference_node());
            const std::string marked_from_the_caret = state();

            caret_after();
            ASSERT_TRUE(editor->cmd_template(c.group, c.item));
            EXPECT_EQ(state(), marked_from_the_caret);
            const auto [incremental, full] = layout_and_layout_afresh();
            EXPECT_EQ(incremental, full);
        }
    }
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
