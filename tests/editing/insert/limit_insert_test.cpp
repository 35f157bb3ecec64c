// Operators with limits, integrals and operator boxes inserted at the caret: the caret goes into
// the first box (operator box, integrand, operand), every child takes its level from the typing
// size, and a sign that does not exist inserts nothing.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/insert_fixture.h"
#include "editing/insert/inserters.h"
#include "layout/templates/integrals/ctempl_integrals.h"
#include "layout/templates/limits/ctempl_limits.h"
#include "layout/templates/limits/ctempl_opboxes.h"
#include "platform/settings/settings.h"
#include "support/tree_builders.h"

namespace {

// The fixture supplies editor, record and chars: a root row of two typed characters, which is what
// the sibling count of 2 at the end of the last test relies on.
class LimitInsert : public insert_test::typed_row {};

using inserter = std::function<bool(ceqn_editor*, ceqn_do_record*)>;

// One row of the table: a name for SCOPED_TRACE, a callable that wraps an inserter together with
// its extra arguments, and the size levels the new template's children must have, in sibling
// order.
struct insert_case {
    const char* what;
    inserter insert;
    std::vector<int> levels;  // of the children, typing at level 1
};

// For "limits beside", {4, 2, 2} reads as the operator box at the large-symbol level 4 and both
// limits at script level 2. For the integrals, the integrand comes first at the typing level 1 and
// the sign comes last at 4.
TEST_F(LimitInsert, TheCaretEntersTheFirstBoxAndTheChildrenTakeTheirLevels) {
    // At typing level 1: script level 2, large-symbol level 4.
    const insert_case cases[] = {
        {"limits beside",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_op_sub_super>::insert_at_caret(e, r); },
         {4, 2, 2}},
        {"limit above", [](auto* e, auto* r) { return ceqn_inserter<ctempl_op_over>::insert_at_caret(e, r); }, {4, 2}},
        {"stretchy integral",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_int_sub_super_box>::insert_at_caret(e, r, 1, 0, 1); },
         {1, 2, 2, 4}},
        {"integral element",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_int_under_box>::insert_at_caret(e, r, 0, 1, 2); },
         {1, 2, 4}},
        {"summation",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_op_under_over_box>::insert_at_caret(e, r, 450, 1); },
         {1, 2, 2, 4}},
        {"product",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_op_box>::insert_at_caret(e, r, 389, 1); },
         {1, 4}},
    };
    // Set once for the whole table, so every case runs at the same typing level.
    editor.typing_size_level = 1;
    for (const insert_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caret is reset on each pass because the previous insertion left it inside that
        // template's first box.
        editor.set_caret(editor.root, chars[0]);
        ASSERT_TRUE(c.insert(&editor, &record));
        // The template lands directly after the caret node, so it is found as the next sibling of
        // chars[0].
        ceq* node = chars[0]->next;
        ASSERT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->size_level, 1);
        EXPECT_EQ(editor.caret_box, node->first_child);
        // A null caret_after puts the caret at the start of the box, before any child.
        EXPECT_EQ(editor.caret_after, nullptr);
        std::vector<int> levels;
        for (const ceq* child = node->first_child; child != nullptr; child = child->next)
            levels.push_back(child->size_level);
        EXPECT_EQ(levels, c.levels);
        // Each case deletes its node, so the next case again looks for its template right after
        // chars[0].
        ceq_delete(node);
    }
}

TEST_F(LimitInsert, AKeptSelectionGoesIntoTheIntegrand) {
    // With keep_selection set, the selection is moved into the integrand instead of being
    // discarded.
    ceqn_program().keep_selection = 1;
    // A null start node selects from the start of the box through chars[1], which is the whole
    // row.
    editor.select_range(editor.root, nullptr, chars[1]);  // "ab"
    ASSERT_TRUE(ceqn_inserter<ctempl_int_box>::insert_at_caret(&editor, &record, 1, 0, 1));
    ceq* node = editor.root->first_child;
    ASSERT_EQ(node->kind, ceq_kind_template);
    // The integrand is the template's first child, and both selected characters are now its
    // children.
    EXPECT_EQ(ceq_sibling_count(node->first_child->first_child), 2);
    EXPECT_EQ(editor.caret_box, node->first_child);
}

// The call returns false, and the row is left exactly as it was: two children, with chars[0] still
// followed directly by chars[1].
TEST_F(LimitInsert, AStretchySignOfNoKnownTypeInsertsNothing) {
    editor.set_caret(editor.root, chars[0]);
    EXPECT_FALSE(ceqn_inserter<ctempl_int_sub_box>::insert_at_caret(&editor, &record, 1, 4, 1));
    EXPECT_EQ(ceq_sibling_count(editor.root->first_child), 2);
    EXPECT_EQ(chars[0]->next, chars[1]);
}

}  // namespace
