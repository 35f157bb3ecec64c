// A template inserted at the caret: where it goes, what becomes of a selection with and without
// "KeepSelection", the typing attributes it takes, the undo record, and what is refused. The trees
// are compared as structure dumps. The template is the stand-in stack of the template tests (two
// boxes and a rule) under the negate code.
#include "editing/insert/templ_insert.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "layout/templates/test_templates.h"
#include "support/tree_builders.h"

namespace {

using qv::test::tree_dump;
using template_test::new_stack;

// An editor whose root box holds "abc", the stand-in classes registered, "KeepSelection" as given.
class TemplateInsert : public ::testing::Test {
protected:
    // Saves the shared program values first, so that tests which set keep_selection can be undone
    // in TearDown. Then appends 'a', 'b' and 'c' to the editor's root box.
    void SetUp() override {
        saved_ = ceqn_program();
        ceq* root = editor.root;  // the editor's own empty root box
        for (int i = 0; i < 3; ++i) {
            chars[i] = qv::test::typed('a' + i);
            qv::test::append_child(root, chars[i]);
        }
    }
    // ceqn_program() is assigned to, so it is shared state; without this restore, keep_selection
    // would carry over into later tests.
    void TearDown() override { ceqn_program() = saved_; }

    // Each call builds a new node from new_stack with its slots, so every test inserts a fresh
    // template.
    bool insert() {
        return ctempl_insert_at_caret(&editor, &record, new_stack(ctempl_code_negate), template_test::k_stack_slots);
    }
    // Null when the record holds anything other than a template insertion, for example after a
    // refused insert.
    cinfo_do_insert_template* insertion() { return dynamic_cast<cinfo_do_insert_template*>(record.record()); }
    ceq* inserted() { return insertion() != nullptr ? insertion()->node : nullptr; }

    // Keeps the template elements registered for as long as the fixture lives.
    template_test::scoped_elements elements;
    ceqn_editor editor;
    ceqn_do_record record;
    ceq* chars[3] = {};

private:
    ceqn_program_values saved_;
};

// With the caret after 'a', the template goes between 'a' and 'b', and the caret moves to the
// start of its entry box. With no selection, nothing is removed, so the record has no blockdelete.
TEST_F(TemplateInsert, AtTheCaretWithoutASelection) {
    editor.set_caret(editor.root, chars[0]);
    ASSERT_TRUE(insert());
    EXPECT_EQ(tree_dump(editor.root),
              "box 0/0 L0\n"
              "  char 'a' L0\n"
              "  template negate L0\n"
              "    box 0/0 L0\n"
              "    box 1/0 L1\n"
              "    stretchy 23/0 L0\n"
              "  char 'b' L0\n"
              "  char 'c' L0\n");
    ceq* entry = inserted()->first_child;
    EXPECT_EQ(editor.caret_box, entry);
    EXPECT_EQ(editor.caret_after, nullptr);
    EXPECT_EQ(editor.selection_active, 0);
    EXPECT_EQ(editor.typing_attributes_stale, 1);
    EXPECT_EQ(record.kind(), ceqn_do_record::kind_insert_template);
    EXPECT_EQ(insertion()->blockdelete, nullptr);
}

// At typing level 1, the template, its entry box and the moved characters all take L1, and the
// second box takes L2. The selection is removed through a blockdelete even though it is kept; the
// entry box receives copies of the removed nodes.
TEST_F(TemplateInsert, WithKeepSelectionTheSelectionGoesIntoTheEntryBoxAndStaysSelected) {
    ceqn_program().keep_selection = 1;
    editor.typing_size_level = 1;
    // The start node 'a' is excluded, so the range covers "bc".
    editor.select_range(editor.root, chars[0], chars[2]);  // "bc"
    ASSERT_TRUE(insert());
    // The copy takes the entry box's level.
    EXPECT_EQ(tree_dump(editor.root),
              "box 0/0 L0\n"
              "  char 'a' L0\n"
              "  template negate L1\n"
              "    box 0/0 L1\n"
              "      char 'b' L1\n"
              "      char 'c' L1\n"
              "    box 1/0 L2\n"
              "    stretchy 23/0 L1\n");
    ceq* entry = inserted()->first_child;
    EXPECT_EQ(editor.selection_active, 1);
    EXPECT_EQ(editor.selection_start_box, entry);
    EXPECT_EQ(editor.selection_end_box, entry);
    EXPECT_EQ(editor.selection_start_node, nullptr);
    // The new selection runs from the start of the entry box (a null start node) through the copy
    // of 'c', which is the entry box's second child.
    EXPECT_EQ(editor.selection_end_node, entry->first_child->next);
    EXPECT_EQ(editor.caret_box, entry);
    EXPECT_EQ(editor.caret_after, nullptr);
    ASSERT_NE(insertion()->blockdelete, nullptr);
}

// Without keep_selection, "bc" is removed and the template's boxes stay empty. The removal is
// still recorded, so undo can bring it back.
TEST_F(TemplateInsert, WithoutKeepSelectionTheSelectionIsDeleted) {
    ceqn_program().keep_selection = 0;
    editor.select_range(editor.root, chars[0], chars[2]);
    ASSERT_TRUE(insert());
    EXPECT_EQ(tree_dump(editor.root),
              "box 0/0 L0\n"
              "  char 'a' L0\n"
              "  template negate L0\n"
              "    box 0/0 L0\n"
              "    box 1/0 L1\n"
              "    stretchy 23/0 L0\n");
    EXPECT_EQ(editor.selection_active, 0);
    EXPECT_EQ(editor.caret_box, inserted()->first_child);
    EXPECT_NE(insertion()->blockdelete, nullptr);
}

// A range given end-first is treated like the forward one. Undo is modelled in two steps: unlink
// the template, then undo the blockdelete.
TEST_F(TemplateInsert, UndoingTheRecordPutsTheWrappedSelectionBackOutside) {
    ceqn_program().keep_selection = 1;
    const std::string before = tree_dump(editor.root);
    editor.select_range(editor.root, chars[2], chars[0]);  // the same "bc", ends the other way round
    ASSERT_TRUE(insert());
    // What undo of the record does: the node out, the removal undone.
    ceq* node = inserted();
    // Once unlinked, the node belongs to no tree, so the test frees it itself at the end.
    ceq_unlink(node);
    ASSERT_TRUE(insertion()->blockdelete->undo());
    EXPECT_EQ(tree_dump(editor.root), before);
    // chars[1] is back in the root, which shows the blockdelete kept the original nodes while the
    // entry box held copies.
    EXPECT_EQ(editor.root->first_child->next, chars[1]);  // the original nodes, not copies
    ceq_free_tree(node);
}

// The caret stands in the root, but an empty selection in the inner box takes precedence. The
// template goes in at the start of that box, before 'x', and the selection ends. An empty
// selection removes nothing, so there is no blockdelete.
TEST_F(TemplateInsert, AnEmptySelectionEndsAndTheTemplateGoesAtTheStartOfItsBox) {
    ceq* inner = ceq_new_box(0, 0);
    qv::test::append_child(inner, qv::test::typed('x'));
    qv::test::append_child(editor.root, inner);
    editor.set_caret(editor.root, chars[1]);
    editor.select_range(inner, nullptr, nullptr);
    editor.modified = 1;
    ASSERT_TRUE(insert());
    EXPECT_EQ(tree_dump(inner),
              "box 0/0 L0\n"
              "  template negate L0\n"
              "    box 0/0 L0\n"
              "    box 1/0 L1\n"
              "    stretchy 23/0 L0\n"
              "  char 'x' L0\n");
    EXPECT_EQ(editor.selection_active, 0);
    EXPECT_EQ(insertion()->blockdelete, nullptr);
}

// With the caret in an empty box and a null caret_after, the template becomes the box's first and
// only child.
TEST_F(TemplateInsert, IntoAnEmptyBoxTheTemplateIsItsOnlyChild) {
    ceq* empty = ceq_new_box(0, 0);
    qv::test::append_child(editor.root, empty);
    editor.set_caret(empty, nullptr);
    ASSERT_TRUE(insert());
    EXPECT_EQ(empty->first_child, inserted());
    EXPECT_EQ(inserted()->next, nullptr);
    EXPECT_EQ(editor.caret_box, inserted()->first_child);
}

// The dump shows the explicit-size flag and colour 3 copied onto the template and onto every
// child. The template and the entry box take the typing level 2.
TEST_F(TemplateInsert, TheNodeAndItsChildrenTakeTheTypingAttributes) {
    editor.set_caret(editor.root, nullptr);
    editor.typing_size_level = 2;
    editor.typing_flags = CEQ_HAS_SIZE;
    editor.typing_color = 3;
    ASSERT_TRUE(insert());
    EXPECT_EQ(tree_dump(inserted()),
              "template negate L2 explicit-size colour 3\n"
              "  box 0/0 L2 explicit-size colour 3\n"
              "  box 1/0 L10 explicit-size colour 3\n"
              "  stretchy 23/0 L2 explicit-size colour 3\n");
}

// Four refusals in turn: no caret, a null template, a node whose slots name children it lacks, and
// no editor. Each one leaves the tree unchanged and writes nothing to the record.
TEST_F(TemplateInsert, WhatCannotBeInsertedLeavesTheTreeAsItWas) {
    const std::string before = tree_dump(editor.root);
    editor.set_caret(nullptr, nullptr);
    EXPECT_FALSE(insert());  // no caret
    EXPECT_FALSE(ctempl_insert_at_caret(&editor, &record, nullptr, template_test::k_stack_slots));
    editor.set_caret(editor.root, chars[0]);
    // A node without the children its slots name.
    EXPECT_FALSE(
        ctempl_insert_at_caret(&editor, &record, ctempl_new_node(ctempl_code_negate), template_test::k_stack_slots));
    EXPECT_FALSE(ctempl_insert_at_caret(nullptr, &record, new_stack(ctempl_code_negate), {}));
    EXPECT_EQ(tree_dump(editor.root), before);
    EXPECT_EQ(record.kind(), ceqn_do_record::kind_none);
}

}  // namespace
