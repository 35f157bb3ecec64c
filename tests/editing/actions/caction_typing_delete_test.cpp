// Typing, Return, Delete and Backspace beyond what the key-script files show: the fixed spaces the
// program settings choose, accent templates taken apart by Backspace (also empty ones), and the
// links of the tree after every step.
#include "editing/actions/caction_delete.h"
#include "editing/actions/ceqn_key_flags.h"
#include "editing/insert/caction_char.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/ceqn_auto_style.h"
#include "editing/editor_fixture.h"
#include "layout/elements/chars/elem_char.h"
#include "layout/elements/spaces/elem_space.h"
#include "support/scripted_ui.h"

namespace {

class TypingAndDeleting : public editing_test::fixture {
protected:
    // The root box [a T b] (T an upper accent template whose box holds `content`), caret after T.
    ceq* build_accent_row(const char* content, bool template_first) {
        ceq* slot = ceq_new_box(0, 0);
        for (const char* c = content; *c != '\0'; ++c) qv::test::append_child(slot, qv::test::typed(*c));
        ceq* accent = ceq_new(ceq_kind_template, ctempl_code_upper_accent, 0);
        ceq_set_children(accent, slot);
        ceq* root = template_first ? qv::test::box_of({accent, qv::test::typed('b')})
                                   : qv::test::box_of({qv::test::typed('a'), accent, qv::test::typed('b')});
        ceq_free_tree(editor->root);
        editor->set_root(root);
        editor->set_caret(root, accent);
        return accent;
    }
};

// Every child points back to its parent and its neighbours link both ways.
bool links_consistent(const ceq* n) {
    const ceq* previous = nullptr;
    for (const ceq* c = n->first_child; c != nullptr; c = c->next) {
        if (c->parent != n || c->previous != previous || !links_consistent(c)) return false;
        previous = c;
    }
    return true;
}

// Line joins, undone and redone, leave the incremental layout where a layout from scratch would
// put every node: the boxes that receive moved lines are laid out again.
TEST_F(TypingAndDeleting, LineJoinsRedoneAreLaidOutAsFromScratch) {
    struct join_case {
        const char* name;
        std::vector<const char*> lines;
        bool backspace;
    };
    const join_case cases[] = {
        {"two lines into one box by Backspace", {"ab", "abc"}, true},
        {"two lines into one box by Delete", {"ab", "abc"}, false},
        {"three lines into two by Backspace", {"ab", "abc", "d"}, true},
        {"three lines into two by Delete", {"ab", "abc", "d"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines(c.lines);
        editor->invalidate_node_forced(editor->root);
        ceq* upper = editor->root->first_child;
        if (c.backspace) {
            editor->set_caret(upper->next, nullptr);
            ASSERT_TRUE(editor->cmd_backdelete());
        } else {
            editor->set_caret(upper, ceq_last_sibling(upper->first_child));
            ASSERT_TRUE(editor->cmd_delete());
        }
        for (const char* step : {"undo", "redo"}) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(std::string(step) == "undo" ? editor->action_mgr.undo() : editor->action_mgr.redo());
            const auto [incremental, full] = layout_and_layout_afresh();
            EXPECT_EQ(incremental, full);
        }
    }
}

// The same for a selection across the two lines of a multi-line box, deleted (the upper line takes
// the box's place) and brought back.
TEST_F(TypingAndDeleting, ASelectionAcrossLinesDeletedIsLaidOutAsFromScratch) {
    load("\\B{\\C(x)\\SP(5)\\C(y)&\\C(z)}");
    ASSERT_TRUE(editor->cmd_return());
    ASSERT_TRUE(editor->cmd_char('a'));
    ASSERT_TRUE(editor->cmd_char('+'));
    // Shift+Left three times, as the view does it: to the end of the empty first line.
    editor->anchor_box = editor->caret_box;
    editor->anchor_node = editor->caret_after;
    for (int i = 0; i < 3; ++i) {
        editor->extending = true;
        editor->cmd_left();
        editor->extend_selection_to_cursor();
        editor->extending = false;
    }
    ASSERT_EQ(editor->selection_active, 1);
    ASSERT_TRUE(editor->cmd_delete());
    ASSERT_EQ(editor->root->kind, ceq_kind_box);
    for (const char* step : {"delete", "undo", "redo"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "undo") {
            ASSERT_TRUE(editor->action_mgr.undo());
        } else if (std::string(step) == "redo") {
            ASSERT_TRUE(editor->action_mgr.redo());
        }
        const auto [incremental, full] = layout_and_layout_afresh();
        EXPECT_EQ(incremental, full);
    }
}

// Letters typed before a letter that carries scripts can make it part of a function name ("ma"
// before "x" makes "max"): the letter turns upright, and its scripts must be placed afresh for its
// new shape, as a layout from scratch places them (found by the editing fuzz target).
TEST_F(TypingAndDeleting, AFunctionNameCompletedBeforeAScriptedLetterPlacesItsScriptsAfresh) {
    const char* const contents[] = {
        "\\B{\\C(x)\\T(15){\\B{\\C(i)}\\B{\\C(2)}}\\C(y)}",
        "\\B{\\C(x)\\T(17){\\B{\\C(2)}}}",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        load(content);
        editor->invalidate_node_forced(editor->root);
        for (char c : std::string("ma")) ASSERT_TRUE(editor->cmd_char(static_cast<unsigned char>(c)));
        ASSERT_EQ(editor->root->first_child->next->next->style, ceqn_style_function);
        const auto [incremental, full] = layout_and_layout_afresh();
        EXPECT_EQ(incremental, full);
    }
}

TEST_F(TypingAndDeleting, TheSpaceBarTypesTheSpacesOfTheProgramSettings) {
    struct space_case {
        int space2;
        int space_shift;
        bool shift;
        std::uint16_t key;
        int expected_code;
    };
    const space_case cases[] = {{5, 6, false, ' ', 5}, {9, 6, false, ' ', 9}, {9, 6, false, 0, 9},
                                {9, 6, false, 15, 9},  {5, 6, true, ' ', 6},  {5, 11, true, ' ', 11}};
    qv::test::scripted_ui_services ui;
    qv::platform::scoped_ui_services scoped{ui};
    for (const auto& c : cases) {
        load("\\B{}");
        ceqn_program().space2 = c.space2;
        ceqn_program().space_shift = c.space_shift;
        ASSERT_TRUE(editor->cmd_char(c.key, c.shift ? unsigned{ceqn_key_shift} : 0u));
        const ceq* node = editor->root->first_child;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, ceq_kind_space) << "key " << c.key;
        EXPECT_EQ(node->subkind, c.expected_code) << "key " << c.key;
    }
}

TEST_F(TypingAndDeleting, PlusMinusAndEqualsAreTheOperatorSymbols) {
    load("\\B{}");
    for (char ch : std::string("+-=x")) ASSERT_TRUE(editor->cmd_char(static_cast<std::uint16_t>(ch)));
    const int expected[][2] = {{celem_char_symbol, ceqn_symbol_plus},
                               {celem_char_symbol, ceqn_symbol_minus},
                               {celem_char_symbol, ceqn_symbol_equal},
                               {celem_char_typed, 'x'}};
    const ceq* n = editor->root->first_child;
    for (const auto& e : expected) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->subkind, e[0]);
        EXPECT_EQ(n->code, e[1]);
        n = n->next;
    }
    EXPECT_EQ(n, nullptr);
    // One run, one undo step.
    ASSERT_TRUE(editor->action_mgr.undo());
    EXPECT_EQ(editor->root->first_child, nullptr);
    EXPECT_FALSE(editor->action_mgr.can_undo());
}

// Backspace right after an accent template puts its content into the row, the caret after the
// content's first node; undo puts the template back where it stood, with its content; redo takes
// it apart again. An empty template is placed back by the node before it (or at the box start),
// and a done action frees the template it took out.
TEST_F(TypingAndDeleting, BackspaceTakesAnAccentTemplateApartAndUndoPutsItBack) {
    struct accent_case {
        const char* content;
        bool template_first;
        const char* taken_apart;
        const char* caret_after;  // the node the caret follows after Backspace ("" at the start)
        const char* restored;
    };
    const accent_case cases[] = {
        {"xy", false, "[axyb]", "x", "[a<4>[xy]b]"},
        {"", false, "[ab]", "a", "[a<4>[]b]"},
        {"", true, "[b]", "", "[<4>[]b]"},
        {"x", true, "[xb]", "x", "[<4>[x]b]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("content \"") + c.content + (c.template_first ? "\" first" : "\""));
        ceq* accent = build_accent_row(c.content, c.template_first);
        ASSERT_TRUE(editor->cmd_backdelete());
        EXPECT_EQ(tree(), c.taken_apart);
        EXPECT_TRUE(links_consistent(editor->root));
        const std::string caret = editor->caret_after == nullptr ? "" : std::string(1, char(editor->caret_after->code));
        EXPECT_EQ(caret, c.caret_after);
        ASSERT_TRUE(editor->action_mgr.undo());
        EXPECT_EQ(tree(), c.restored);
        EXPECT_TRUE(links_consistent(editor->root));
        EXPECT_EQ(editor->caret_after, accent);
        ASSERT_TRUE(editor->action_mgr.redo());
        EXPECT_EQ(tree(), c.taken_apart);
        // The done action holds the template: dropping the history frees it (the leak check of
        // the sanitizer build sees it otherwise).
        editor->action_mgr.reset();
    }
}

// Three Returns and Backspaces over the lines keep every link of the tree consistent, and
// undoing everything gives back the text that was loaded.
TEST_F(TypingAndDeleting, LinesSplitAndJoinedKeepTheTreeConsistent) {
    load("\\B{\\C(abcd)}");
    const std::string original = content();
    editor->set_caret(editor->root, editor->root->first_child->next);
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(links_consistent(editor->root));
        EXPECT_EQ(editor->root->parent, nullptr);
    };
    ASSERT_TRUE(editor->cmd_return());
    check("return");
    ASSERT_TRUE(editor->cmd_char('z'));
    check("type");
    ASSERT_TRUE(editor->cmd_return());
    check("return again");
    ASSERT_TRUE(editor->cmd_backdelete());
    check("join");
    ASSERT_TRUE(editor->cmd_backdelete());
    check("backspace");
    ASSERT_TRUE(editor->cmd_backdelete());
    check("join to one box");
    EXPECT_EQ(editor->root->kind, ceq_kind_box);
    while (editor->action_mgr.undo()) check("undo");
    EXPECT_EQ(content(), original);
    while (editor->action_mgr.redo()) check("redo");
    EXPECT_EQ(tree(), "[abcd]");
}

}  // namespace
