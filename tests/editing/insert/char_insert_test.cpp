/*
 * Tests the character inserter. Typed characters go in at the caret and the caret follows them.
 * The typing attributes decide the new node's style and its explicit attribute bits. Other
 * character classes, a missing caret and a missing editor are refused. A selection is replaced,
 * and its removal is kept in the undo record. Text typed one character at a time ends up with the
 * same styles and layout as the same text styled and laid out in one run. CharInsert saves the
 * program values, points the user style-set folder at a path the tests never create, and builds a
 * heap editor whose caret starts in the empty root.
 */
#include "layout/elements/chars/elem_char.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_auto_style.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/inserters.h"
#include "layout/layout_fixture.h"

namespace {

class CharInsert : public ::testing::Test {
protected:
    // The program values are saved before anything changes them, so TearDown can put every field
    // back.
    void SetUp() override {
        saved_ = ceqn_program();
        ceqn_program().styleset_user_folder = "/nonexistent-quorvelix-test-folder";
        editor = std::make_unique<ceqn_editor>();
        editor->set_caret(editor->root, nullptr);
    }
    void TearDown() override {
        // The editor is destroyed first, while the test's program values are still in force, and
        // only then are the saved values restored.
        editor.reset();
        ceqn_program() = saved_;
    }

    // Each code is cast to char, so this reads correctly only for the single-byte codes these
    // tests type.
    std::string codes() {
        std::string s;
        for (const ceq* n = editor->root->first_child; n != nullptr; n = n->next) s += static_cast<char>(n->code);
        return s;
    }
    // Each character gets its own record. The unsigned char cast keeps bytes above 127 from
    // turning into negative codes, and the first refused character makes the call return false.
    bool type(const char* text) {
        for (const char* p = text; *p; ++p) {
            ceqn_do_record record;
            if (!ceqn_inserter<celem_char>::insert_at_caret(editor.get(), &record, ceq_char_typed,
                                                            static_cast<unsigned char>(*p)))
                return false;
        }
        return true;
    }

    std::unique_ptr<ceqn_editor> editor;

private:
    ceqn_program_values saved_;
};

// Trace: "ab" is typed; the caret moves to the box start and "x" gives "xab"; the caret goes after
// the second child, "a", and "y" gives "xayb".
TEST_F(CharInsert, TypedCharactersFollowTheCaret) {
    ASSERT_TRUE(type("ab"));
    EXPECT_EQ(codes(), "ab");
    // After typing, the caret sits after the last typed node, "b", the second child.
    EXPECT_EQ(editor->caret_after, editor->root->first_child->next);
    editor->set_caret(editor->root, nullptr);
    ASSERT_TRUE(type("x"));
    editor->set_caret(editor->root, editor->root->first_child->next);
    ASSERT_TRUE(type("y"));
    EXPECT_EQ(codes(), "xayb");
    for (const ceq* n = editor->root->first_child; n != nullptr; n = n->next) {
        EXPECT_EQ(n->parent, editor->root);
        EXPECT_TRUE(n->has_flag(CEQ_FRESH));
        EXPECT_TRUE(n->has_flag(CEQ_NEEDS_LAYOUT));
    }
    // Any successful insertion marks the editor as modified.
    EXPECT_EQ(editor->modified, 1);
}

struct typing_case {
    const char* name;
    int char_class;
    int code;
    std::uint32_t typing_flags;
    int typing_style;
    int style;            // expected
    std::uint32_t flags;  // expected attribute bits (CEQ_EXPLICIT_MASK part)
};

// Worked case "explicit point size drops the size bit": typing flags 0x4|0x20|0x2 give 0x26, but
// the expected explicit bits are 0x24, so bit 0x2 is dropped once a point size comes with them.
TEST_F(CharInsert, StyleAndFlagsComeFromTheTypingAttributes) {
    const typing_case cases[] = {
        {"letter", 0, 'a', 0, 0, 2, 0},
        {"digit", 0, '7', 0, 0, 6, 0},
        {"minus sign", 0, '-', 0, 0, 7, 0},
        {"relation sign", 0, '<', 0, 0, 10, 0},
        {"plus typed stays ordinary", 0, '+', 0, 0, 0, 0},
        {"code above 127", 0, 233, 0, 0, 7, 0},
        {"explicit style", 0, 'a', 0x4, 9, 9, 0x4},
        // With a font or face the node keeps its made flags, so the typing run styles it as a letter.
        {"explicit style with a font leaves styling to the run", 0, 'a', 0x14, 9, 2, 0},
        {"explicit size travels", 0, 'a', 0x2, 0, 2, 0x2},
        {"explicit point size drops the size bit", 0, 'a', 0x4 | 0x20 | 0x2, 3, 3, 0x24},
        {"upper-case Greek symbol", 2, 0, 0, 0, 4, 0},
        {"lower-case Greek symbol", 2, 57, 0, 0, 3, 0},
        {"equal symbol", 2, ceqn_symbol_equal, 0, 0, 10, 0},
        {"symbol with explicit style", 2, 0, 0x4, 8, 8, 0x4},
        {"symbol with style and face keeps the Greek style", 2, 0, 0x44, 8, 4, 0},
        {"double-byte", 3, 0x0141, 0, 0, 7, 0},
        {"double-byte with a font", 3, 0x0141, 0x14, 8, 0, 0x10},
        {"double-byte with a style", 3, 0x0141, 0x4, 8, 8, 0x4},
    };
    // The same editor serves every case, so each node goes after the previous one; the attributes
    // are set afresh before each insert.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->typing_flags = c.typing_flags;
        editor->typing_style = c.typing_style;
        editor->typing_font_name = "Courier New";
        editor->typing_point_size = 20;
        editor->typing_size_level = 1;
        editor->typing_color = 3;
        ceqn_do_record record;
        ASSERT_TRUE(ceqn_inserter<celem_char>::insert_at_caret(editor.get(), &record, c.char_class, c.code));
        const ceq* n = editor->caret_after;
        EXPECT_EQ(n->subkind, c.char_class);
        EXPECT_EQ(n->style, c.style);
        EXPECT_EQ(n->flags & CEQ_EXPLICIT_MASK, c.flags);
        EXPECT_TRUE(n->has_flag(CEQ_NEEDS_LAYOUT));  // typing attributes never drop the layout marks
        EXPECT_EQ(n->size_level, 1);
        EXPECT_EQ(n->color, 3);
        // Only when bit 0x20 is set does the node take the typing point size, 20, into its cell.
        if ((c.typing_flags & 0x20) != 0) {
            EXPECT_FLOAT_EQ(n->cell.size, 20.0f);
        }
        // The font name is expected when bit 0x10 was in the typing flags, or for a symbol whose
        // style came out 0. For example, "double-byte with a font" (0x14) keeps style 0 and the
        // 0x10 bit, and so takes the font.
        const bool takes_font = (c.typing_flags & 0x10) != 0 || (c.char_class == 2 && n->style == 0);
        EXPECT_EQ(std::string(n->cell.name.data() ? n->cell.name.data() : "", n->cell.name.length()),
                  takes_font ? "Courier New" : "");
        // Symbols are recorded as symbol insertions; every other accepted class is recorded as a
        // character insertion.
        EXPECT_EQ(record.kind(),
                  c.char_class == 2 ? ceqn_do_record::kind_insert_symbol : ceqn_do_record::kind_insert_char);
        // With no selection, the record points at the new node and carries no block deletion.
        const auto* info = dynamic_cast<cinfo_do_insert_node*>(record.record());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->node, n);
        EXPECT_EQ(info->blockdelete, nullptr);
    }
}

TEST_F(CharInsert, OtherClassesAndAMissingCaretAreRefused) {
    ceqn_do_record record;
    // Classes 1 and 4 are refused, and they leave the root empty.
    EXPECT_FALSE(ceqn_inserter<celem_char>::insert_at_caret(editor.get(), &record, 1, 'a'));
    EXPECT_FALSE(ceqn_inserter<celem_char>::insert_at_caret(editor.get(), &record, 4, 'a'));
    EXPECT_EQ(editor->root->first_child, nullptr);
    // A null caret box or a null editor is refused the same way as a bad class.
    editor->caret_box = nullptr;
    EXPECT_FALSE(ceqn_inserter<celem_char>::insert_at_caret(editor.get(), &record, 0, 'a'));
    EXPECT_FALSE(ceqn_inserter<celem_char>::insert_at_caret(nullptr, &record, 0, 'a'));
}

// Trace: "abcd" is typed; selecting after "a" through "c" covers "bc"; typing "X" replaces them
// and gives "aXd".
TEST_F(CharInsert, ASelectionIsReplacedAndKeptForUndo) {
    ASSERT_TRUE(type("abcd"));
    ceq* a = editor->root->first_child;
    ceq* c = a->next->next;
    editor->select_range(editor->root, a, c);  // "bc"
    ceqn_do_record record;
    ASSERT_TRUE(ceqn_inserter<celem_char>::insert_at_caret(editor.get(), &record, ceq_char_typed, 'X'));
    EXPECT_EQ(codes(), "aXd");
    EXPECT_EQ(editor->selection_active, 0);
    auto* info = dynamic_cast<cinfo_do_insert_char*>(record.record());
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->blockdelete, nullptr);
    // Undo: the inserted character goes, the selection comes back.
    ceq_delete(info->node);
    ASSERT_TRUE(info->blockdelete->undo());
    EXPECT_EQ(codes(), "abcd");
    ASSERT_TRUE(info->blockdelete->redo());
    EXPECT_EQ(codes(), "ad");
    // An empty selection only ends.
    editor->select_range(editor->root, a, a);
    ASSERT_TRUE(type("Y"));
    EXPECT_EQ(codes(), "aYd");
    EXPECT_EQ(editor->selection_active, 0);
}

TEST_F(CharInsert, AStyleOfItsOwnIsExplicit) {
    // Typing flag 0x40 and face 2 are set, yet the style given to insert_char_in_style wins: the
    // node gets style 12 with the style flag, and neither the face nor its flag.
    editor->typing_flags = 0x40;
    editor->typing_face = 2;
    ceqn_do_record record;
    ASSERT_TRUE(ceqn_inserter<celem_char>::insert_char_in_style(editor.get(), &record, 'R', 12));
    const ceq* n = editor->caret_after;
    EXPECT_EQ(n->style, 12);
    EXPECT_EQ(n->cell.face, 0);
    EXPECT_FALSE(n->has_flag(CEQ_HAS_FACE));
    EXPECT_TRUE(n->has_flag(CEQ_HAS_STYLE));
}

// The layout fixture supplies eqn, its root and add_text, which build the same row in one go.
class TypingAndLayout : public layout_test::fixture {};

TEST_F(TypingAndLayout, TypedFunctionNamesLayOutLikeReadOnes) {
    ceqn_editor ed;
    // The editor copies eqn's scale, so the two layouts below are measured alike.
    ed.scale = eqn->scale;
    ed.set_caret(ed.root, nullptr);
    // The empty root is laid out once, and then again after each character, as typing would.
    ed.invalidate_node_forced(ed.root);
    for (char ch : std::string("sinhx+1")) {
        ceqn_do_record record;
        ASSERT_TRUE(
            ceqn_inserter<celem_char>::insert_at_caret(&ed, &record, ceq_char_typed, static_cast<unsigned char>(ch)));
        ed.invalidate_node(ed.root);
    }
    std::string styles;
    for (const ceq* n = ed.root->first_child; n != nullptr; n = n->next) styles += std::to_string(n->style) + ' ';
    // "sinh" is styled as one function name (style 1), "x" as a letter (2), "+" as ordinary (0)
    // and "1" as a digit (6), which matches the single-character styles in the typing table.
    EXPECT_EQ(styles, "1 1 1 1 2 0 6 ");
    // The same text laid out in one go.
    add_text("sinhx+1");
    // Here the whole row is styled in one run and then laid out with force.
    ceqn_auto_style_run(root);
    eqn->invalidate_node_forced(root);
    // Nodes are paired by position; the loop stops at the end of the shorter row.
    for (const ceq *n = ed.root->first_child, *m = root->first_child; n != nullptr && m != nullptr;
         n = n->next, m = m->next) {
        EXPECT_TRUE(n->box.equals(m->box));
        EXPECT_TRUE(n->extent.equals(m->extent));
        EXPECT_EQ(n->baseline, m->baseline);
    }
    EXPECT_TRUE(ed.root->box.equals(root->box));
}

}  // namespace
