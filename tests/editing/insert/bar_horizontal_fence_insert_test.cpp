// Horizontal fences and bars, braces and arrows inserted at the caret: every child takes the typing
// size (the fence's label its script size), the caret goes into the main or content box, a kept
// selection goes there too, and a symbol the class does not make inserts nothing.
#include <gtest/gtest.h>

#include <functional>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_layout.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/insert_fixture.h"
#include "editing/insert/inserters.h"
#include "layout/templates/accents/ctempl_bars.h"
#include "layout/templates/fences/ctempl_horizontal_fences.h"
#include "platform/settings/settings.h"
#include "support/tree_builders.h"

namespace {

// The typed_row fixture supplies editor, record and chars. Going by these tests, the root holds
// two typed characters, chars[0] and chars[1], which read "ab".
class BarFenceInsert : public insert_test::typed_row {};

using inserter = std::function<bool(ceqn_editor*, ceqn_do_record*)>;

// Each row inserts after chars[0] at typing level 1 and then checks the levels of the first,
// second and last children. A horizontal fence's second child is its label at
// script_size_level(1); for every other class it stays at 1. The caret must stand at the start of
// the first box.
TEST_F(BarFenceInsert, ChildrenTakeTheTypingLevelAndTheCaretGoesIntoTheFirstBox) {
    struct row {
        const char* what;
        inserter insert;
        int code;
        bool label;  // a horizontal fence: its second child is the label at the script level
    };
    const row rows[] = {
        {"upper horizontal",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_upper_horizontal>::insert_at_caret(e, r, cvariable_code_overbrace);
         },
         ctempl_code_upper_horizontal, true},
        {"lower horizontal",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_lower_horizontal>::insert_at_caret(e, r, cvariable_code_underparen);
         },
         ctempl_code_lower_horizontal, true},
        {"over",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_over>::insert_at_caret(e, r, cvariable_code_overtilde); },
         ctempl_code_over, false},
        {"under",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_under>::insert_at_caret(e, r, cvariable_code_horizontal_double_line);
         },
         ctempl_code_under, false},
        {"overarrow",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_overarrow>::insert_at_caret(e, r, cvariable_code_rightarrow);
         },
         ctempl_code_overarrow, false},
        {"underarrow",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_underarrow>::insert_at_caret(e, r, cvariable_code_right_harpoon_down);
         },
         ctempl_code_underarrow, false},
        {"centerarrow",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_centerarrow>::insert_at_caret(e, r, cvariable_code_leftrightarrow);
         },
         ctempl_code_centerarrow, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        editor.typing_size_level = 1;
        editor.set_caret(editor.root, chars[0]);
        ASSERT_TRUE(r.insert(&editor, &record));
        ceq* node = chars[0]->next;
        ASSERT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, r.code);
        EXPECT_EQ(node->size_level, 1);
        EXPECT_EQ(node->first_child->size_level, 1);
        // This row value chooses the expected level: the label's script level when the row is a
        // horizontal fence, else the typing level itself.
        EXPECT_EQ(node->first_child->next->size_level, r.label ? script_size_level(1) : 1);
        EXPECT_EQ(ceq_last_sibling(node->first_child)->size_level, 1);
        EXPECT_EQ(editor.caret_box, node->first_child);
        EXPECT_EQ(editor.caret_after, nullptr);
        // Deleting the template makes chars[0]->next chars[1] again, so each row starts from the
        // same two-character root.
        ceq_delete(node);
    }
}

// The range from the box start through chars[1] selects the whole "ab". The over bar's content box
// receives both characters and the template becomes the root's only child. The selection stays
// active, with the caret in the content box.
TEST_F(BarFenceInsert, AKeptSelectionGoesUnderTheBar) {
    ceqn_program().keep_selection = 1;
    editor.select_range(editor.root, nullptr, chars[1]);  // "ab"
    ASSERT_TRUE(ceqn_inserter<ctempl_over>::insert_at_caret(&editor, &record, cvariable_code_horizontal_line));
    ceq* node = editor.root->first_child;
    ASSERT_EQ(node->kind, ceq_kind_template);
    EXPECT_EQ(node->next, nullptr);
    ceq* content = node->first_child;
    EXPECT_EQ(ceq_sibling_count(content->first_child), 2);
    EXPECT_EQ(editor.caret_box, content);
    EXPECT_EQ(editor.selection_active, 1);
}

// Each code is one the given class refuses: an underbrace for the upper fence, a right arrow for
// the plain over bar, and a left harpoon for the underarrow. Afterwards the root still holds
// exactly its two characters.
TEST_F(BarFenceInsert, ASymbolTheClassDoesNotMakeInsertsNothing) {
    editor.set_caret(editor.root, chars[0]);
    EXPECT_FALSE(ceqn_inserter<ctempl_upper_horizontal>::insert_at_caret(&editor, &record, cvariable_code_underbrace));
    EXPECT_FALSE(ceqn_inserter<ctempl_over>::insert_at_caret(&editor, &record, cvariable_code_rightarrow));
    EXPECT_FALSE(ceqn_inserter<ctempl_underarrow>::insert_at_caret(&editor, &record, cvariable_code_left_harpoon_up));
    EXPECT_EQ(ceq_sibling_count(editor.root->first_child), 2);
}

}  // namespace
