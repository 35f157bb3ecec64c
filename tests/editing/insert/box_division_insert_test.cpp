// Box, negation, slot and division templates inserted at the caret: the caret goes into the box the
// class names (the mirrored division with a lower box: its enclosed box), a kept selection goes
// there too, the symbol slot takes the large-symbol level of the typing size, and codes outside a
// class's list insert nothing.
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
#include "layout/stretchy/frames/frame_shapes.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/fractions/ctempl_divisions.h"
#include "support/tree_builders.h"

namespace {

// The typed_row fixture supplies the editor, the record and the row "ab" in chars, so inserted()
// finds each new template after "a".
class BoxDivisionInsert : public insert_test::typed_row {};

using inserter = std::function<bool(ceqn_editor*, ceqn_do_record*)>;

// One row per template class: the lambda binds that class's own arguments, so every class is
// called through the same two-argument signature.
struct entry_case {
    const char* what;
    inserter insert;
    // The subkind the inserted template must carry.
    int code;
    int entry;  // the child the caret goes into
};

// The codes given here (5 for the box, stretchy codes for the negation and the angle division) are
// ones these classes accept. The entry is 0 everywhere except the mirrored division with a lower
// box, whose caret goes into child 1.
const entry_case k_entries[] = {
    {"box", [](auto* e, auto* r) { return ceqn_inserter<ctempl_box>::insert_at_caret(e, r, 5); }, ctempl_code_box, 0},
    {"negate",
     [](auto* e, auto* r) {
         return ceqn_inserter<ctempl_negate>::insert_at_caret(e, r, cvariable_code_horizontal_double_line);
     },
     ctempl_code_negate, 0},
    {"full slot", [](auto* e, auto* r) { return ceqn_inserter<ctempl_slot_full>::insert_at_caret(e, r); },
     ctempl_code_slot_full, 0},
    {"symbol slot", [](auto* e, auto* r) { return ceqn_inserter<ctempl_slot_symbol>::insert_at_caret(e, r); },
     ctempl_code_slot_symbol, 0},
    {"division", [](auto* e, auto* r) { return ceqn_inserter<ctempl_division>::insert_at_caret(e, r); },
     ctempl_code_division, 0},
    {"division with quotient: the dividend",
     [](auto* e, auto* r) { return ceqn_inserter<ctempl_division_quotient>::insert_at_caret(e, r); },
     ctempl_code_division_quotient, 0},
    {"mirrored division", [](auto* e, auto* r) { return ceqn_inserter<ctempl_rdivision>::insert_at_caret(e, r); },
     ctempl_code_rdivision, 0},
    {"mirrored division with a lower box: the enclosed box",
     [](auto* e, auto* r) { return ceqn_inserter<ctempl_rdivision_quotient>::insert_at_caret(e, r); },
     ctempl_code_rdivision_quotient, 1},
    {"angle division",
     [](auto* e, auto* r) {
         return ceqn_inserter<ctempl_angle_division>::insert_at_caret(e, r, cvariable_code_angle_division_variable);
     },
     ctempl_code_angle_division, 0},
};

// Each pass puts the caret between "a" and "b", inserts through the row's lambda, checks the node
// that now follows "a", then deletes that template before the next case.
TEST_F(BoxDivisionInsert, TheCaretGoesIntoTheEntryBox) {
    for (const entry_case& c : k_entries) {
        SCOPED_TRACE(c.what);
        // With the caret after chars[0], the new template lands right after "a", which is the node
        // inserted() returns.
        editor.set_caret(editor.root, chars[0]);
        ASSERT_TRUE(c.insert(&editor, &record));
        ceq* node = inserted();
        ASSERT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, c.code);
        // The caret box is the entry child itself, and a null caret_after puts the caret at the
        // start of that still-empty box.
        EXPECT_EQ(editor.caret_box, qv::test::nth_child(node, c.entry));
        EXPECT_EQ(editor.caret_after, nullptr);
        ceq_delete(node);
    }
}

TEST_F(BoxDivisionInsert, AKeptSelectionGoesIntoTheEntryBoxAndStaysSelected) {
    // With keep_selection set, insertion moves the selected nodes into the entry box instead of
    // dropping them; TearDown restores the program values afterwards.
    ceqn_program().keep_selection = 1;
    for (const entry_case& c : k_entries) {
        SCOPED_TRACE(c.what);
        // A fresh editor and record per case, because each insertion moves the selected "xy" into
        // a template that the loop does not take apart.
        ceqn_editor e;
        ceqn_do_record r;  // goes before the editor whose removal it holds
        qv::test::append_child(e.root, qv::test::typed('x'));
        qv::test::append_child(e.root, qv::test::typed('y'));
        // The second argument is the node before the selection (null: the box's start) and the
        // third is the last selected node.
        e.select_range(e.root, nullptr, e.root->first_child->next);  // "xy"
        ASSERT_TRUE(c.insert(&e, &r));
        ceq* node = e.root->first_child;
        ASSERT_EQ(node->kind, ceq_kind_template);
        // The template replaces both selected characters, so it is the row's only child.
        EXPECT_EQ(node->next, nullptr);
        ceq* entry = qv::test::nth_child(node, c.entry);
        EXPECT_EQ(e.caret_box, entry);
        // Both characters moved into the entry box, in their order, "x" first.
        ASSERT_EQ(ceq_sibling_count(entry->first_child), 2);
        EXPECT_EQ(entry->first_child->code, 'x');
        // The selection stays active, now around the moved nodes inside the entry box.
        EXPECT_EQ(e.selection_active, 1);
        // Every other box stays empty.
        for (ceq* other = node->first_child; other != nullptr; other = other->next) {
            if (other != entry && other->kind == ceq_kind_box) {
                EXPECT_EQ(other->first_child, nullptr);
            }
        }
    }
}

TEST_F(BoxDivisionInsert, TheSymbolSlotTakesTheLargeSymbolLevelOfTheTypingSize) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        editor.typing_size_level = level;
        editor.set_caret(editor.root, chars[0]);
        ASSERT_TRUE(ceqn_inserter<ctempl_slot_symbol>::insert_at_caret(&editor, &record));
        ceq* node = inserted();
        // The template keeps the typing level itself; only its first child, the symbol slot, moves
        // to the large-symbol level.
        EXPECT_EQ(node->size_level, level);
        EXPECT_EQ(node->first_child->size_level, symbol_size_level(level));
        EXPECT_EQ(node->first_child->size_level, level == 0 ? 3 : 4);
        ceq_delete(node);
    }
    // The other classes' children take the typing level itself.
    editor.typing_size_level = 1;
    editor.set_caret(editor.root, chars[0]);
    // Every child of the mirrored division with a lower box gets level 1, the typing level, with
    // no large-symbol step.
    ASSERT_TRUE(ceqn_inserter<ctempl_rdivision_quotient>::insert_at_caret(&editor, &record));
    for (ceq* c = inserted()->first_child; c != nullptr; c = c->next) EXPECT_EQ(c->size_level, 1);
}

TEST_F(BoxDivisionInsert, ACodeOutsideAClassListInsertsNothing) {
    editor.set_caret(editor.root, chars[0]);
    // Each call gets a code outside that class's list and returns false. The checks below show the
    // row still holds "a" and "b", with the caret unmoved after "a".
    EXPECT_FALSE(ceqn_inserter<ctempl_box>::insert_at_caret(&editor, &record, frame_type_count));
    EXPECT_FALSE(ceqn_inserter<ctempl_negate>::insert_at_caret(&editor, &record, cvariable_code_lparen));
    EXPECT_FALSE(ceqn_inserter<ctempl_angle_division>::insert_at_caret(&editor, &record, cvariable_code_division));
    EXPECT_EQ(ceq_sibling_count(editor.root->first_child), 2);
    EXPECT_EQ(editor.caret_box, editor.root);
    EXPECT_EQ(editor.caret_after, chars[0]);
}

}  // namespace
