// Arrows with text, wide symbols and buildrel inserted at the caret, and the accent palette's item:
// an accent on the character before the caret, or the template before it (with the scripts that
// follow their base) moved into an accent template that the caret then stands after.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/tables/ceqn_tables.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/accent_insert.h"
#include "editing/insert/inserters.h"
#include "layout/elements/chars/char_layout.h"
#include "layout/elements/spaces/elem_space.h"
#include "layout/templates/accents/ctempl_accents.h"
#include "layout/templates/accents/ctempl_wide.h"
#include "layout/templates/arrows/ctempl_arrow_text.h"
#include "layout/templates/ctempl_frame.h"
#include "layout/templates/fractions/ctempl_fractions.h"
#include "platform/settings/settings.h"
#include "support/scripted_ui.h"
#include "support/tree_builders.h"

namespace {

using qv::test::tree_dump;

// Accent arguments passed both to accent_palette_insert and to the accent template inserters. The
// expected dumps below were written for these values, so changing either value means rewriting
// every dump that shows an accent child.
constexpr int k_tilde = 4;
constexpr int k_prime = 5;

// An editor whose root box holds what a test builds, with scripted beeps and a private profile.
class TemplateInsertFixture : public ::testing::Test {
protected:
    // SetUp copies the global program values and TearDown assigns the copy back. Tests such as the
    // kept-selection ones write ceqn_program().keep_selection, and without the restore that
    // setting would leak into every later test.
    void SetUp() override { saved_ = ceqn_program(); }
    void TearDown() override { ceqn_program() = saved_; }

    // Appends the node as the last child of the editor's root box and returns it. A test keeps the
    // pointer so it can place the caret after that node or compare it with what the record holds.
    ceq* add(ceq* node) {
        qv::test::append_child(editor.root, node);
        return node;
    }
    // Returns the record's current entry viewed as a template insertion. A dynamic_cast on a
    // pointer yields null when the record is empty or holds another kind of entry, so tests assert
    // non-null before reading node or blockdelete.
    cinfo_do_insert_template* insertion() { return dynamic_cast<cinfo_do_insert_template*>(record.record()); }

    // Members are built in declaration order, so the memory profile and the scripted UI are in
    // place before the editor and record are constructed. A Western value that a test writes goes
    // to this in-memory profile and is gone with the fixture.
    qv::platform::scoped_profile profile_{qv::platform::make_memory_profile()};
    qv::test::scripted_ui_services ui;
    // While this scope lives, UI calls reach ui, and ui.beeps() then lets a test count the beeps
    // that a refusal makes.
    qv::platform::scoped_ui_services ui_scope{ui};
    ceqn_editor editor;
    ceqn_do_record record;

private:
    // The copy taken in SetUp, which TearDown assigns back to ceqn_program().
    ceqn_program_values saved_;
};

// ---------------------------------------------------------------------------------------------
// Arrows with text, wide and buildrel: the framework's insertion with their own entry boxes and
// levels.

class ArrowWideInsert : public TemplateInsertFixture {};

// Each row pairs an inserter with its expected dump and the index of the child that must receive
// the caret. When western is not -1, it is written to the profile's Western setting first. The
// last two rows show that a Western value of 0 moves buildrel's caret from child 0 to child 1
// while the tree itself stays the same.
TEST_F(ArrowWideInsert, EachTemplateTakesItsLevelsAndPutsTheCaretIntoItsEntryBox) {
    struct row {
        const char* what;
        std::function<bool(ceqn_editor*, ceqn_do_record*)> insert;
        int western;  // -1: not set
        int entry;    // the child the caret goes into
        const char* dump;
    };
    const row rows[] = {
        {"text over an arrow: the text at the script level, the arrow at the symbol level",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_arrow_over_box>::insert_at_caret(e, r, cvariable_code_rightarrow);
         },
         -1, 0,
         "template arrow_over_box L0\n"
         "  box 2/0 L1\n"
         "  stretchy 30/0 L3\n"},
        {"text under an arrow",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_arrow_under_box>::insert_at_caret(e, r, cvariable_code_lright_sleft_harpoons);
         },
         -1, 0,
         "template arrow_under_box L0\n"
         "  box 1/0 L1\n"
         "  stretchy 49/0 L3\n"},
        {"text under and over: the caret into the lower text",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_arrow_under_over_box>::insert_at_caret(e, r, cvariable_code_leftrightarrow);
         },
         -1, 0,
         "template arrow_under_over_box L0\n"
         "  box 1/0 L1\n"
         "  box 2/0 L1\n"
         "  stretchy 31/0 L3\n"},
        {"wide hat over its content",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_wide>::insert_at_caret(e, r, ceqn_symbol_widehat); }, -1, 0,
         "template wide L0\n"
         "  box 0/0 L0\n"
         "  wide 523/0 L0\n"},
        {"buildrel, Western by default: the upper box",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_buildrel>::insert_at_caret(e, r); }, -1, 0,
         "template buildrel L0\n"
         "  box 0/0 L0\n"
         "  box 0/0 L0\n"},
        {"buildrel, Western 0: the lower box",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_buildrel>::insert_at_caret(e, r); }, 0, 1,
         "template buildrel L0\n"
         "  box 0/0 L0\n"
         "  box 0/0 L0\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The setting is written and never reset inside the loop, so it carries over into every
        // later row. The default buildrel row must therefore stay before the row that sets Western
        // to 0.
        if (r.western >= 0) qv::platform::profile().write_int(qv::platform::k_section_settings, "Western", r.western);
        // A fresh editor for each: it frees its tree, and its rows forget nothing that was in them.
        ceqn_editor e;
        ceqn_do_record rec;
        ASSERT_TRUE(r.insert(&e, &rec));
        ceq* node = e.root->first_child;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(tree_dump(node), r.dump);
        // A null caret_after means the caret stands at the start of the entry box, before any of
        // its children.
        EXPECT_EQ(e.caret_box, qv::test::nth_child(node, r.entry));
        EXPECT_EQ(e.caret_after, nullptr);
        // The record must hold a template insertion, and that insertion must point at the very
        // node now first in the root.
        const auto* done = dynamic_cast<cinfo_do_insert_template*>(rec.record());
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->node, node);
    }
}

// At level 0 the boxes above were L1 and the arrow L3. Here the typing level is 1, so the template
// is L1, its text boxes L2 and the stretchy arrow L4: every child moves down by the typing level.
// Each node also carries the explicit-size flag and colour 3.
TEST_F(ArrowWideInsert, AtAScriptTypingSizeTheArrowTakesTheSubSymbolLevel) {
    editor.typing_size_level = 1;
    editor.typing_flags = CEQ_HAS_SIZE;
    editor.typing_color = 3;
    ASSERT_TRUE(
        ceqn_inserter<ctempl_arrow_under_over_box>::insert_at_caret(&editor, &record, cvariable_code_rightarrow));
    EXPECT_EQ(tree_dump(editor.root->first_child),
              "template arrow_under_over_box L1 explicit-size colour 3\n"
              "  box 1/0 L2 explicit-size colour 3\n"
              "  box 2/0 L2 explicit-size colour 3\n"
              "  stretchy 30/0 L4 explicit-size colour 3\n");
}

// With keep_selection set to 1, the selected "ab" (from the box start through b) is moved into the
// lower text box, child 0, instead of being replaced. The selection stays active, and the caret
// lands in that box.
TEST_F(ArrowWideInsert, AKeptSelectionGoesIntoTheLowerTextOfAnUnderAndOverArrow) {
    ceqn_program().keep_selection = 1;
    add(qv::test::typed('a'));
    ceq* b = add(qv::test::typed('b'));
    editor.select_range(editor.root, nullptr, b);
    ASSERT_TRUE(
        ceqn_inserter<ctempl_arrow_under_over_box>::insert_at_caret(&editor, &record, cvariable_code_rightarrow));
    EXPECT_EQ(tree_dump(editor.root),
              "box 0/0 L0\n"
              "  template arrow_under_over_box L0\n"
              "    box 1/0 L1\n"
              "      char 'a' L1\n"
              "      char 'b' L1\n"
              "    box 2/0 L1\n"
              "    stretchy 30/0 L3\n");
    EXPECT_EQ(editor.selection_active, 1);
    EXPECT_EQ(editor.caret_box, editor.root->first_child->first_child);
}

// These two codes are not arrows that the classes make, so each inserter returns false. The tree
// dump and the caret after a both stay as they were.
TEST_F(ArrowWideInsert, AnArrowOutsideThePaletteInsertsNothing) {
    ceq* a = add(qv::test::typed('a'));
    editor.set_caret(editor.root, a);
    const std::string before = tree_dump(editor.root);
    EXPECT_FALSE(
        ceqn_inserter<ctempl_arrow_over_box>::insert_at_caret(&editor, &record, cvariable_code_right_harpoon_up));
    EXPECT_FALSE(ceqn_inserter<ctempl_arrow_under_over_box>::insert_at_caret(&editor, &record, cvariable_code_lparen));
    EXPECT_EQ(tree_dump(editor.root), before);
    EXPECT_EQ(editor.caret_after, a);
}

// ---------------------------------------------------------------------------------------------
// The accent palette's item and the accent templates' wrapping insertion.

// A template of a code with empty boxes for its children: enough for the tree and its copies.
ceq* template_with_boxes(std::int32_t code, int boxes) {
    // Builds a bare template of the given code and appends the requested number of new boxes in
    // order. No layout is run on the result.
    ceq* node = ctempl_new_node(code);
    for (int i = 0; i < boxes; ++i) qv::test::append_child(node, ceq_new_box(1, 1));
    return node;
}

// The first box gets d and the second gets n. So fraction_of('1', '2') dumps '2' before '1', as
// the expected trees below show.
ceq* fraction_of(char n, char d) {
    ceq* node = ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line);
    qv::test::append_child(node->first_child, qv::test::typed(d));
    qv::test::append_child(node->first_child->next, qv::test::typed(n));
    return node;
}

class AccentInsert : public TemplateInsertFixture {};

// The root holds a, the fraction and b, with the caret after the fraction. The fraction leaves its
// place, and the upper accent template takes that place between a and b with the fraction in its
// content box. The caret stands after the template in the root rather than inside it.
TEST_F(AccentInsert, AFractionBeforeTheCaretMovesIntoAnUpperAccentAndTheCaretStandsAfterIt) {
    add(qv::test::typed('a'));
    ceq* fraction = add(fraction_of('1', '2'));
    add(qv::test::typed('b'));
    editor.set_caret(editor.root, fraction);
    ASSERT_TRUE(accent_palette_insert(&editor, &record, caccent_above, k_tilde));
    EXPECT_EQ(tree_dump(editor.root),
              "box 0/0 L0\n"
              "  char 'a' L0\n"
              "  template upper_accent L0\n"
              "    box 0/0 L0\n"
              "      template vertical_fraction L0\n"
              "        box 0/0 L0\n"
              "          char '2' L0\n"
              "        box 0/0 L0\n"
              "          char '1' L0\n"
              "        stretchy 23/0 L0\n"
              "    accent 2/463 L0\n"
              "  char 'b' L0\n");
    ceq* node = editor.root->first_child->next;
    EXPECT_EQ(editor.caret_box, editor.root);
    EXPECT_EQ(editor.caret_after, node);
    EXPECT_EQ(editor.selection_active, 0);
    EXPECT_EQ(editor.typing_attributes_stale, 1);
    // The record holds the template and the removal of the original fraction.
    ASSERT_NE(insertion(), nullptr);
    EXPECT_EQ(insertion()->node, node);
    ASSERT_NE(insertion()->blockdelete, nullptr);
    // The removal starts at the fraction node itself, which is the node the undo test expects back
    // in the tree.
    EXPECT_EQ(insertion()->blockdelete->first_deleted, fraction);
    EXPECT_TRUE(ui.beeps().empty());
}

// Each row wraps a sqrt with typing level 2, explicit size and colour 4. Only the new template and
// its content box take those attributes; the wrapped sqrt keeps its own L0 and its boxes stay at
// L1. caccent_before yields left_accent and caccent_after yields right_accent.
TEST_F(AccentInsert, EachPositionWrapsInItsOwnTemplate) {
    struct row {
        int position;
        const char* dump;
    };
    const row rows[] = {
        {caccent_before,
         "box 0/0 L0\n"
         "  template left_accent L2 explicit-size colour 4\n"
         "    box 0/0 L2 explicit-size colour 4\n"
         "      template sqrt L0\n"
         "        box 1/0 L1\n"
         "        box 1/0 L1\n"
         "    accent 0/388 L2 explicit-size colour 4\n"},
        {caccent_after,
         "box 0/0 L0\n"
         "  template right_accent L2 explicit-size colour 4\n"
         "    box 0/0 L2 explicit-size colour 4\n"
         "      template sqrt L0\n"
         "        box 1/0 L1\n"
         "        box 1/0 L1\n"
         "    accent 1/388 L2 explicit-size colour 4\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.position);
        ceqn_editor e;
        ceqn_do_record rec;
        e.typing_size_level = 2;
        e.typing_flags = CEQ_HAS_SIZE;
        e.typing_color = 4;
        ceq* item = template_with_boxes(ctempl_code_sqrt, 2);
        qv::test::append_child(e.root, item);
        e.set_caret(e.root, item);
        ASSERT_TRUE(accent_palette_insert(&e, &rec, r.position, k_prime));
        EXPECT_EQ(tree_dump(e.root), r.dump);
    }
}

// The caret stands after the superscript in a, x, subscript, superscript, c. The scripts bring in
// the run of scripts before them back to x, their base, and all three move in order into the
// accent's content box. Both a and c stay outside, and the caret stands after the new template,
// second in the root.
TEST_F(AccentInsert, AScriptTemplateBringsTheScriptsBeforeItAndTheirBase) {
    add(qv::test::typed('a'));
    add(qv::test::typed('x'));
    add(template_with_boxes(ctempl_code_subscript, 1));
    ceq* sup = add(template_with_boxes(ctempl_code_superscript, 1));
    add(qv::test::typed('c'));
    editor.set_caret(editor.root, sup);
    ASSERT_TRUE(accent_palette_insert(&editor, &record, caccent_above, k_tilde));
    EXPECT_EQ(tree_dump(editor.root),
              "box 0/0 L0\n"
              "  char 'a' L0\n"
              "  template upper_accent L0\n"
              "    box 0/0 L0\n"
              "      char 'x' L0\n"
              "      template subscript L0\n"
              "        box 1/0 L1\n"
              "      template superscript L0\n"
              "        box 1/0 L1\n"
              "    accent 2/463 L0\n"
              "  char 'c' L0\n");
    EXPECT_EQ(editor.caret_after, editor.root->first_child->next);
}

// No character precedes the subscript, so the two scripts move alone. The call goes straight to
// the right-accent inserter instead of the palette, so the template procedure does this wrapping
// by itself.
TEST_F(AccentInsert, ScriptsThatStartTheBoxMoveWithoutABase) {
    add(template_with_boxes(ctempl_code_subscript, 1));
    ceq* sup = add(template_with_boxes(ctempl_code_superscript, 1));
    add(qv::test::typed('c'));
    editor.set_caret(editor.root, sup);
    ASSERT_TRUE(ceqn_inserter<ctempl_right_accent>::insert_at_caret(&editor, &record, k_prime));
    EXPECT_EQ(tree_dump(editor.root),
              "box 0/0 L0\n"
              "  template right_accent L0\n"
              "    box 0/0 L0\n"
              "      template subscript L0\n"
              "        box 1/0 L1\n"
              "      template superscript L0\n"
              "        box 1/0 L1\n"
              "    accent 1/388 L0\n"
              "  char 'c' L0\n");
    // Nothing was left before it: the template stands first in its box.
    EXPECT_EQ(editor.root->first_child, editor.caret_after);
}

// A fraction alone in the root is replaced in place. The root then has exactly one child, the left
// accent template, and the caret stands after it.
TEST_F(AccentInsert, TheOnlyItemOfABoxLeavesTheTemplateAsItsOnlyChild) {
    ceq* fraction = add(fraction_of('p', 'q'));
    editor.set_caret(editor.root, fraction);
    ASSERT_TRUE(ceqn_inserter<ctempl_left_accent>::insert_at_caret(&editor, &record, k_prime));
    ceq* node = editor.root->first_child;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->subkind, ctempl_code_left_accent);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(editor.caret_after, node);
}

TEST_F(AccentInsert, UndoingTheRecordPutsTheOriginalItemBack) {
    add(qv::test::typed('a'));
    ceq* fraction = add(fraction_of('1', '2'));
    add(qv::test::typed('b'));
    // Undo lays the tree out again, which gives the bar its thickness: compare laid-out trees.
    editor.refresh_after_edit(editor.root->first_child);
    const std::string before = tree_dump(editor.root);
    editor.set_caret(editor.root, fraction);
    ASSERT_TRUE(accent_palette_insert(&editor, &record, caccent_above, k_tilde));
    // What undo of the record does: the template out, the removal undone.
    ceq* node = insertion()->node;
    // The test unlinks the template itself before undoing the removal. After the undo, the tree
    // must match the laid-out dump taken before insertion.
    ceq_unlink(node);
    ASSERT_TRUE(insertion()->blockdelete->undo());
    EXPECT_EQ(tree_dump(editor.root), before);
    EXPECT_EQ(editor.root->first_child->next, fraction);  // the original, not a copy
    // The unlinked template is no longer in the editor's tree, so the test frees it itself.
    ceq_free_tree(node);
}

// All rows run against one tree of a, fraction and space. Nothing is undone between rows, so each
// refusal must leave that tree exactly as it was for the next row. Beeps are counted against the
// count just before each call, which requires exactly one beep per refusal. end_selection clears
// the selection the first row makes, so later rows start without one.
TEST_F(AccentInsert, ThePaletteRefusesWithABeepAndChangesNothing) {
    struct row {
        const char* what;
        std::function<void(ceqn_editor&)> arrange;
        int position;
    };
    const row rows[] = {
        {"a selection is active",
         [](ceqn_editor& e) {
             // The caret stands after the fraction, and the range from a through the fraction is
             // selected.
             e.set_caret(e.root, e.root->first_child->next);
             e.select_range(e.root, e.root->first_child, e.root->first_child->next);
         },
         caccent_above},
        {"nothing before the caret", [](ceqn_editor& e) { e.set_caret(e.root, nullptr); }, caccent_above},
        {"a space before the caret", [](ceqn_editor& e) { e.set_caret(e.root, e.root->first_child->next->next); },
         caccent_above},
        {"a template and the through position", [](ceqn_editor& e) { e.set_caret(e.root, e.root->first_child->next); },
         caccent_through},
    };
    add(qv::test::typed('a'));
    add(fraction_of('1', '2'));
    add(celem_space::new_node(1));
    const std::string before = tree_dump(editor.root);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        r.arrange(editor);
        const std::size_t beeps = ui.beeps().size();
        EXPECT_FALSE(accent_palette_insert(&editor, &record, r.position, k_tilde));
        EXPECT_EQ(tree_dump(editor.root), before);
        EXPECT_EQ(ui.beeps().size(), beeps + 1);
        EXPECT_EQ(record.record(), nullptr);
        editor.end_selection();
    }
}

// A character before the caret takes the accent in its cinfo_char accents slot instead of being
// wrapped. The tree dump is unchanged, and the record's kind is kind_append_accent, not a template
// insertion.
TEST_F(AccentInsert, ACharacterBeforeTheCaretTakesTheAccentItself) {
    ceq* x = add(qv::test::typed('x'));
    editor.set_caret(editor.root, x);
    ASSERT_TRUE(accent_palette_insert(&editor, &record, caccent_after, k_prime));
    // No template: the accent hangs in the character's slot.
    EXPECT_EQ(tree_dump(editor.root),
              "box 0/0 L0\n"
              "  char 'x' L0\n");
    const auto* info = dynamic_cast<const cinfo_char*>(x->info);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->accents, nullptr);
    EXPECT_EQ(info->accents->subkind, caccent_after);
    EXPECT_EQ(record.kind(), ceqn_do_record::kind_append_accent);
}

// Called directly with the caret at the start of the box, the upper-accent inserter has nothing to
// wrap. It returns false and leaves both the tree and the record untouched.
TEST_F(AccentInsert, TheTemplateProcedureWithNothingBeforeTheCaretInsertsNothing) {
    ceq* a = add(qv::test::typed('a'));
    editor.set_caret(editor.root, nullptr);
    EXPECT_FALSE(ceqn_inserter<ctempl_upper_accent>::insert_at_caret(&editor, &record, k_tilde));
    EXPECT_EQ(editor.root->first_child, a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(record.record(), nullptr);
}

}  // namespace
