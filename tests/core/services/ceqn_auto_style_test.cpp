/*
 * Checks the pass that gives each character of a box its style. The fixture builds a fresh box for
 * each test, appends typed or symbol characters as its children, runs ceqn_auto_style_run or
 * ceqn_restyle_letters_around over it, and reads back each child's style number or the function
 * index held in its cinfo_char. The program-wide auto_style_function, auto_style_variable and
 * auto_style_number switches decide which styles typed text can take. The fixture's styleset
 * folder and ceqn member are built before any test body runs.
 */
#include "core/services/ceqn_auto_style.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/model_test_support.h"

namespace {

class AutoStyle : public ::testing::Test {
protected:
    // Each test starts from an empty box, and TearDown frees it together with every node attached
    // under it.
    void SetUp() override { box = ceq_new_box(0, 0); }
    void TearDown() override { ceq_free_tree(box); }

    // Appends one character node with the given class and code as the box's last child. The first
    // node has to go in through ceq_set_children because there is no sibling list to append to
    // yet. Every node gets its own cinfo_char, which function_of later casts back.
    ceq* add(int char_class, int code) {
        ceq* n = ceq_new(ceq_kind_char, char_class, code);
        n->info = new cinfo_char;
        if (box->first_child == nullptr) {
            ceq_set_children(box, n);
        } else {
            ceq_append_siblings(box->first_child, n);
        }
        return n;
    }
    void add_text(const std::string& text) {
        // Casting through unsigned char keeps bytes above 127 from becoming negative codes.
        for (char c : text) add(ceq_char_typed, static_cast<unsigned char>(c));
    }
    std::string styles() {
        std::string s;
        // Joins each child's style number in order, so "1112" means the first three children have
        // style 1 and the fourth has style 2.
        for (ceq* n = box->first_child; n != nullptr; n = n->next) s += std::to_string(n->style);
        return s;
    }
    // Steps i siblings from the first child; i must be below the child count, because the loop
    // does not stop at the end of the list.
    int function_of(int i) {
        ceq* n = box->first_child;
        while (i-- > 0) n = n->next;
        return dynamic_cast<cinfo_char*>(n->info)->function;
    }

    model_test::scoped_styleset_folder folder;
    ceqn equation;  // completes the built-in tables
    ceq* box = nullptr;
};

// Linear search of the function table by name. It returns -1 when no row matches, and the tests
// guard that case with ASSERT_GE before using the index.
int function_index(const char* name) {
    for (int i = 0; i < ceqn_function_count; ++i) {
        if (mystring_equal(ceqn_function_at(i)->name, mystring(name))) return i;
    }
    return -1;
}

TEST_F(AutoStyle, TypedTextTakesStylesByWhatItIs) {
    // Each case gives the text, the three rule switches and the style digit expected for each
    // character.
    struct {
        const char* text;
        int function_rule;
        int variable_rule;
        int number_rule;
        const char* styles;
    } cases[] = {
        {"sin", 1, 1, 1, "111"},
        {"sinx", 1, 1, 1, "1112"},
        {"sinh", 1, 1, 1, "1111"},
        {"xsin", 1, 1, 1, "2111"},
        {"sin", 0, 1, 1, "222"},
        {"a1", 1, 0, 1, "06"},
        {"a1", 1, 1, 0, "20"},
        {"Pr", 1, 1, 1, "11"},
        // A name beginning with a capital is not taken inside a word that goes on in lower case.
        {"Pre", 1, 1, 1, "222"},
        {"a-b<c", 1, 1, 1, "272102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The box is rebuilt for every case so no case sees the nodes of another. All three
        // switches are set each time because they live in shared program values and would
        // otherwise carry over between cases.
        ceq_free_tree(box);
        box = ceq_new_box(0, 0);
        ceqn_program().auto_style_function = c.function_rule;
        ceqn_program().auto_style_variable = c.variable_rule;
        ceqn_program().auto_style_number = c.number_rule;
        add_text(c.text);
        // From the cases: with the function rule off, "sin" falls back to the letter style 2; with
        // the variable rule off, the "a" of "a1" keeps 0 and the digit takes 6; with the number
        // rule off, the digit keeps 0.
        ceqn_auto_style_run(box);
        EXPECT_EQ(styles(), c.styles);
    }
}

TEST_F(AutoStyle, AFunctionNameSharesOneIndexAndTheLongestNameWins) {
    add_text("sinh");
    ceqn_auto_style_run(box);
    const int sinh = function_index("sinh");
    ASSERT_GE(sinh, 0);
    // All four letters of "sinh" carry the index of "sinh" and not the index of "sin", because the
    // longest matching name wins.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(function_of(i), sinh);

    int index = -1;
    int length = 0;
    // The name is matched as a prefix of the string: for "sinx" the match is "sin" with length 3,
    // and the trailing x is left out.
    ASSERT_TRUE(ceqn_is_function_name(mystring("sinx"), index, length));
    EXPECT_EQ(index, function_index("sin"));
    EXPECT_EQ(length, 3);
    ASSERT_TRUE(ceqn_is_function_name(mystring("liminfx"), index, length));
    EXPECT_EQ(index, function_index("liminf"));
    // A carried prefix counts only where the next name shares it: after "ln", "log" must not be
    // taken for "lng" from its third letter alone.
    ASSERT_TRUE(ceqn_is_function_name(mystring("lng"), index, length));
    EXPECT_EQ(index, function_index("ln"));
    EXPECT_EQ(length, 2);
    // A string that no name starts, and the empty string, both give false.
    EXPECT_FALSE(ceqn_is_function_name(mystring("xyz"), index, length));
    EXPECT_FALSE(ceqn_is_function_name(mystring(""), index, length));
}

TEST_F(AutoStyle, ExplicitAndFixedStylesAreKept) {
    add_text("sin");
    // The middle letter gets an explicit style flagged CEQ_HAS_STYLE, which the pass must keep. It
    // also breaks the run, so "s" is judged alone and falls to the letter style 2.
    ceq* i = box->first_child->next;
    i->style = 9;
    i->flags |= CEQ_HAS_STYLE;
    // 'q' gets style 35 without the flag. The test expects the pass to keep 35 and to set
    // CEQ_HAS_STYLE on it afterwards.
    ceq* fixed = add(ceq_char_typed, 'q');
    fixed->style = 35;
    ceqn_auto_style_run(box);
    EXPECT_EQ(i->style, 9);
    EXPECT_EQ(box->first_child->style, 2);  // "s" alone is no function name
    EXPECT_EQ(fixed->style, 35);
    EXPECT_TRUE(fixed->has_flag(CEQ_HAS_STYLE));
}

TEST_F(AutoStyle, AnAccentedLetterEndsAFunctionName) {
    add_text("sinh");
    ceq* n = box->first_child->next->next;
    // Puts an accent on the third letter. The expected "1112" shows that "sin" still ends on the
    // accented n, while "sinh" is not matched and h takes the letter style.
    ceq* accent = ceq_new(ceq_kind_accent, 2, 0);
    accent->info = new cinfo_accent(8);
    ceq_attach_accent_2(n, accent);
    ceqn_auto_style_run(box);
    EXPECT_EQ(styles(), "1112");
}

TEST_F(AutoStyle, SymbolsTakeGreekAndRelationStyles) {
    // Expected styles: 4 for symbol code 0, 3 for code 57, 10 for the plus sign, 0 for code 100,
    // and 7 for the double-byte character.
    ceq* upper = add(ceq_char_symbol, 0);
    ceq* lower = add(ceq_char_symbol, 57);
    ceq* plus = add(ceq_char_symbol, ceqn_symbol_plus);
    ceq* other = add(ceq_char_symbol, 100);
    ceq* wide = add(ceq_char_double_byte, 0x0141);
    ceqn_auto_style_run(box);
    EXPECT_EQ(upper->style, 4);
    EXPECT_EQ(lower->style, 3);
    EXPECT_EQ(plus->style, 10);
    EXPECT_EQ(other->style, 0);
    EXPECT_EQ(wide->style, 7);
}

TEST_F(AutoStyle, CapitalsUnderAnOverarrowBecomeExplicit) {
    // Template code 44 gets an inner box. Inside it the capital takes style 5 and is flagged
    // explicit, while the small letter b keeps the letter style 2.
    ceq* arrow = ceq_new(ceq_kind_template, 44, 0);
    ceq_set_children(box, arrow);
    ceq* inner = ceq_new_box(0, 0);
    ceq_set_children(arrow, inner);
    // box is pointed at the inner box so that add and add_text append there. It is restored before
    // TearDown, so the whole tree, template included, is freed from the outer box.
    ceq* saved = box;
    box = inner;
    add_text("Ab");
    ceqn_auto_style_run(inner);
    EXPECT_EQ(inner->first_child->style, 5);
    EXPECT_TRUE(inner->first_child->has_flag(CEQ_HAS_STYLE));
    EXPECT_EQ(inner->first_child->next->style, 2);
    box = saved;
}

TEST_F(AutoStyle, RestylingARunAfterTypingFindsTheNewName) {
    add_text("si");
    ceqn_auto_style_run(box);
    EXPECT_EQ(styles(), "22");
    ceq* n = add(ceq_char_typed, 'n');  // freshly typed
    // Restyles the run of letters that contains n and returns the run's first node. Here the run
    // is s, i, n, which now spells "sin", so all three letters turn to style 1.
    ceq* start = ceqn_restyle_letters_around(box, n);
    EXPECT_EQ(start, box->first_child);
    EXPECT_EQ(styles(), "111");
    // Typing "x" after the name starts a new run and leaves the name alone.
    ceq* x = add(ceq_char_typed, 'x');
    ceqn_restyle_letters_around(box, x);
    EXPECT_EQ(styles(), "1112");
}

}  // namespace
