// Spaces, struts and alignment marks inserted at the caret, and accents attached to the character
// before it: where the node goes, what replaces a selection, what is refused, and the undo record.
#include <gtest/gtest.h>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/inserters.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/elements/spaces/elem_alignmark.h"
#include "layout/elements/spaces/elem_mathstrut.h"
#include "layout/elements/spaces/elem_space.h"

namespace {

// An editor whose root box holds the characters "abc", with the caret after `caret_index`
// characters.
struct editing_fixture {
    ceqn_editor editor;
    ceqn_do_record record;
    // The three character nodes, kept so tests can aim the caret or a selection at them.
    ceq* chars[3] = {};

    // Each character gets a cinfo_char info; the accent test reads its accent slots through that
    // type.
    explicit editing_fixture(int caret_index) {
        ceq* root = editor.root;  // the editor's own empty root box
        for (int i = 0; i < 3; ++i) {
            chars[i] = ceq_new(ceq_kind_char, 0, 'a' + i);
            chars[i]->info = new cinfo_char();
            if (i == 0) {
                // The first character becomes the root's child list, and the others are appended
                // as its siblings.
                ceq_set_children(root, chars[0]);
            } else {
                ceq_append_siblings(chars[0], chars[i]);
            }
        }
        // caret_index 0 puts the caret at the box start; otherwise it goes after the character
        // with index caret_index - 1.
        editor.set_caret(root, caret_index > 0 ? chars[caret_index - 1] : nullptr);
    }
    ceq* root() { return editor.root; }
    // The kinds of the root's children, in order.
    std::vector<int> kinds() {
        std::vector<int> out;
        for (ceq* n = root()->first_child; n != nullptr; n = n->next) out.push_back(n->kind);
        return out;
    }
};

// A short name for the character kind, used when building expected kind lists.
constexpr int C = ceq_kind_char;

// Each row gives a caret index, an inserter, the expected node kind and the expected record kind.
// Spaces and alignment marks are recorded as symbol insertions, and the three struts as phantom
// insertions.
TEST(InsertInvisible, EachInsertionGoesAtTheCaretAndTheCaretFollowsIt) {
    struct row {
        int caret_index;
        bool (*insert)(ceqn_editor*, ceqn_do_record*);
        int kind;
        std::int32_t record_kind;
    };
    const row rows[] = {
        {0, [](ceqn_editor* e, ceqn_do_record* r) { return ceqn_inserter<celem_space>::insert_at_caret(e, r, 5); },
         ceq_kind_space, ceqn_do_record::kind_insert_symbol},
        {3, [](ceqn_editor* e, ceqn_do_record* r) { return ceqn_inserter<celem_mathstrut>::insert_at_caret(e, r); },
         ceq_kind_mathstrut, ceqn_do_record::kind_insert_phantom},
        {1,
         [](ceqn_editor* e, ceqn_do_record* r) { return ceqn_inserter<celem_mathstrut_ascent>::insert_at_caret(e, r); },
         ceq_kind_mathstrut_ascent, ceqn_do_record::kind_insert_phantom},
        {2,
         [](ceqn_editor* e, ceqn_do_record* r) { return ceqn_inserter<celem_mathstrut_h>::insert_at_caret(e, r, 4); },
         ceq_kind_mathstrut_h, ceqn_do_record::kind_insert_phantom},
        {2, [](ceqn_editor* e, ceqn_do_record* r) { return ceqn_inserter<celem_align>::insert_at_caret(e, r); },
         ceq_kind_align, ceqn_do_record::kind_insert_symbol},
    };
    for (const row& r : rows) {
        // A fresh fixture for each row, so every insertion starts from "abc".
        editing_fixture f(r.caret_index);
        ASSERT_TRUE(r.insert(&f.editor, &f.record)) << r.kind;
        std::vector<int> want = {C, C, C};
        // Worked case: caret_index 2 with the horizontal strut gives the kinds {C, C, mathstrut_h,
        // C}.
        want.insert(want.begin() + r.caret_index, r.kind);
        EXPECT_EQ(f.kinds(), want) << r.kind;
        ASSERT_NE(f.editor.caret_after, nullptr);
        EXPECT_EQ(f.editor.caret_after->kind, r.kind);
        EXPECT_EQ(f.record.kind(), r.record_kind);
        // The undo record points at the inserted node, which is also the node the caret now
        // follows; with no selection it holds no block deletion.
        auto* undo = dynamic_cast<cinfo_do_insert_node*>(f.record.record());
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(undo->node, f.editor.caret_after);
        EXPECT_EQ(undo->blockdelete, nullptr);
    }
}

TEST(InsertInvisible, AnEmptyBoxTakesTheNodeAsItsOnlyChild) {
    ceqn_editor editor;
    ceqn_do_record record;
    ceq* root = editor.root;
    editor.set_caret(root, nullptr);
    // Inserting into the empty root makes the space its first child; the node is marked for layout
    // and is not yet laid out.
    ASSERT_TRUE(ceqn_inserter<celem_space>::insert_at_caret(&editor, &record, 0));
    ASSERT_NE(root->first_child, nullptr);
    EXPECT_EQ(root->first_child->kind, ceq_kind_space);
    EXPECT_TRUE(root->first_child->has_flag(CEQ_NEEDS_LAYOUT));
    EXPECT_FALSE(root->first_child->has_flag(CEQ_LAID_OUT));
}

TEST(InsertInvisible, ASpaceTakesTheTypingSizeButNotTheTypingLook) {
    editing_fixture f(1);
    f.editor.typing_size_level = 2;
    // Typing size level 2 with the size, style, face and colour flags all set: the space keeps
    // only the size part.
    f.editor.typing_flags = CEQ_HAS_SIZE | CEQ_HAS_STYLE | CEQ_HAS_FACE | CEQ_HAS_COLOR;
    ASSERT_TRUE(ceqn_inserter<celem_space>::insert_at_caret(&f.editor, &f.record, 7));
    const ceq* space = f.editor.caret_after;
    EXPECT_EQ(space->size_level, 2);
    EXPECT_EQ(space->style, 0);
    EXPECT_TRUE(space->has_flag(CEQ_HAS_SIZE));
    EXPECT_FALSE(space->has_flag(CEQ_HAS_STYLE | CEQ_HAS_FACE | CEQ_HAS_COLOR));
}

TEST(InsertInvisible, ASelectionIsDeletedFirstAndItsRemovalRecorded) {
    editing_fixture f(0);
    // The caret index is 0, but the selection after "a" through "c" decides where the insertion
    // goes. Replacing it leaves {C, mathstrut_descent}.
    f.editor.select_range(f.root(), f.chars[0], f.chars[2]);  // selects "b" and "c"
    ASSERT_TRUE(ceqn_inserter<celem_mathstrut_descent>::insert_at_caret(&f.editor, &f.record));
    EXPECT_EQ(f.kinds(), (std::vector<int>{C, ceq_kind_mathstrut_descent}));
    EXPECT_EQ(f.editor.selection_active, 0);
    auto* undo = dynamic_cast<cinfo_do_insert_node*>(f.record.record());
    ASSERT_NE(undo, nullptr);
    // A non-null block deletion in the undo record holds the removed "b" and "c".
    EXPECT_NE(undo->blockdelete, nullptr);
}

TEST(InsertInvisible, AnEmptySelectionIsEndedAtTheStartOfItsBox) {
    ceqn_editor editor;
    ceqn_do_record record;
    ceq* root = editor.root;
    // Null for both the start and the last node gives an empty selection at the start of the root.
    editor.select_range(root, nullptr, nullptr);
    ASSERT_TRUE(ceqn_inserter<celem_space>::insert_at_caret(&editor, &record, 5));
    EXPECT_EQ(editor.selection_active, 0);
    EXPECT_EQ(editor.caret_box, root);
    // The space becomes the root's first child, and the caret follows it.
    EXPECT_EQ(root->first_child, editor.caret_after);
}

TEST(InsertInvisible, AnAlignmentMarkIsRefusedNextToAnother) {
    editing_fixture f(1);
    // The first mark goes in after "a", giving a, mark, b, c; the caret then follows the mark.
    ASSERT_TRUE(ceqn_inserter<celem_align>::insert_at_caret(&f.editor, &f.record));
    EXPECT_FALSE(ceqn_inserter<celem_align>::insert_at_caret(&f.editor, &f.record));  // right after the mark
    f.editor.set_caret(f.root(), f.chars[0]);
    EXPECT_FALSE(ceqn_inserter<celem_align>::insert_at_caret(&f.editor, &f.record));  // right before it
    // Both refusals leave the row as the first insertion made it.
    EXPECT_EQ(f.kinds(), (std::vector<int>{C, ceq_kind_align, C, C}));
}

TEST(InsertInvisible, AccentsAttachToTheCharacterBeforeTheCaret) {
    // Caret index 2 puts the caret after "b", so chars[1] is the character that takes the accent.
    editing_fixture f(2);
    f.editor.typing_color = 3;
    ASSERT_TRUE(ceqn_inserter<celem_accent>::append_to_char(&f.editor, &f.record, nullptr, caccent_above, 8));
    const auto* info = dynamic_cast<const cinfo_char*>(f.chars[1]->info);
    // The accent is stored in the character's own accent slot, not in the row, so its parent is
    // the character.
    ASSERT_NE(info->accent_slot[caccent_above], nullptr);
    const ceq* accent = info->accent_slot[caccent_above];
    EXPECT_EQ(accent->color, 3);
    EXPECT_EQ(accent->parent, f.chars[1]);
    EXPECT_EQ(f.record.kind(), ceqn_do_record::kind_append_accent);
    // The character must either be marked for layout or not be laid out.
    EXPECT_TRUE(f.chars[1]->has_flag(CEQ_NEEDS_LAYOUT) || !f.chars[1]->has_flag(CEQ_LAID_OUT));

    // Refused: at the start of the box, with a selection, and below the character.
    editing_fixture start(0);
    // At the start of the box there is no character before the caret.
    EXPECT_FALSE(ceqn_inserter<celem_accent>::append_to_char(&start.editor, &start.record, nullptr, caccent_above, 8));
    editing_fixture selected(2);
    // A selection of "b" blocks the accent even though the caret index is 2.
    selected.editor.select_range(selected.root(), selected.chars[0], selected.chars[1]);
    EXPECT_FALSE(
        ceqn_inserter<celem_accent>::append_to_char(&selected.editor, &selected.record, nullptr, caccent_above, 8));
    editing_fixture below(2);
    EXPECT_FALSE(ceqn_inserter<celem_accent>::append_to_char(&below.editor, &below.record, nullptr, caccent_below, 8));
    // A refused accent leaves the record empty, so nothing is left to undo.
    EXPECT_EQ(below.record.kind(), ceqn_do_record::kind_none);
}

}  // namespace
