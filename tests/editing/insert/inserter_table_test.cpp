// The element table and the inserter table together: every template code and every stretchy code has
// its element class, every template code but the equation wrapper (which only the TeX readers make)
// has its inserter, and the inserter found by code inserts a template of that code with a palette
// item's arguments.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_tables.h"
#include "editing/insert/insert_fixture.h"
#include "editing/insert/inserters.h"
#include "layout/templates/matrix/ctempl_matrix.h"
#include "support/tree_builders.h"

namespace {

// Every code from 0 to ctempl_code_count - 1 must map to an element class. Only
// ctempl_code_equation maps to a null inserter, and the codes -1 and ctempl_code_count, just
// outside the range, map to null as well.
TEST(ElementAndInserterTables, EveryTemplateCodeHasItsClassAndItsInserter) {
    for (int code = 0; code < ctempl_code_count; ++code) {
        SCOPED_TRACE(code);
        EXPECT_NE(template_element_for_code(code), nullptr);
        if (code == ctempl_code_equation)
            EXPECT_EQ(ceqn_inserter_for_template(code), nullptr);
        else
            EXPECT_NE(ceqn_inserter_for_template(code), nullptr);
    }
    EXPECT_EQ(ceqn_inserter_for_template(-1), nullptr);
    EXPECT_EQ(ceqn_inserter_for_template(ctempl_code_count), nullptr);
}

// Every stretchy code from 0 to cvariable_code_count - 1 must map to an element class.
TEST(ElementAndInserterTables, EveryStretchyCodeHasItsClass) {
    for (int code = 0; code < cvariable_code_count; ++code) {
        SCOPED_TRACE(code);
        EXPECT_NE(variable_element_for_code(code), nullptr);
    }
}

// A palette item's arguments for each code that takes any (the others take none).
struct item_args {
    int code;
    std::vector<std::int32_t> args;
};

const item_args k_args[] = {
    {ctempl_code_left_right, {cvariable_code_lparen, cvariable_code_rparen}},
    {ctempl_code_left, {cvariable_code_lbracket}},
    {ctempl_code_right, {cvariable_code_rbracket}},
    {ctempl_code_upper_horizontal, {cvariable_code_overbrace}},
    {ctempl_code_lower_horizontal, {cvariable_code_underbrace}},
    {ctempl_code_mid, {cvariable_code_vertical_line}},
    {ctempl_code_vertical_fraction, {cvariable_code_horizontal_line}},
    {ctempl_code_int_box, {1, 0, 1}},
    {ctempl_code_int_sub_box, {1, 1, 1}},
    {ctempl_code_int_sub_super_box, {1, 0, 2}},
    {ctempl_code_int_under_box, {0, 1, 2}},
    {ctempl_code_int_under_over_box, {1, 0, 1}},
    {ctempl_code_op_box, {ceqn_symbol_sum, 1}},
    {ctempl_code_op_sub_box, {ceqn_symbol_sum, 1}},
    {ctempl_code_op_sub_super_box, {ceqn_symbol_sum, 1}},
    {ctempl_code_op_under_box, {ceqn_symbol_sum, 1}},
    {ctempl_code_op_under_over_box, {ceqn_symbol_sum, 1}},
    {ctempl_code_arrow_under_over_box, {cvariable_code_rightarrow}},
    {ctempl_code_arrow_under_box, {cvariable_code_leftarrow}},
    {ctempl_code_arrow_over_box, {cvariable_code_leftrightarrow}},
    {ctempl_code_underarrow, {cvariable_code_rightarrow}},
    {ctempl_code_overarrow, {cvariable_code_leftarrow}},
    {ctempl_code_centerarrow, {cvariable_code_rightarrow}},
    {ctempl_code_under, {cvariable_code_horizontal_line}},
    {ctempl_code_over, {cvariable_code_overtilde}},
    {ctempl_code_matrix, {2, 3, 1, 0}},
    {ctempl_code_left_accent, {5}},
    {ctempl_code_upper_accent, {4}},
    {ctempl_code_right_accent, {5}},
    {ctempl_code_wide, {ceqn_symbol_widehat}},
    {ctempl_code_negate, {cvariable_code_horizontal_double_line}},
    {ctempl_code_box, {5}},
    {ctempl_code_angle_division, {cvariable_code_angle_division_variable}},
};

// A linear search; codes not listed get an empty vector, which is the argument list their
// inserters take.
std::vector<std::int32_t> args_of(int code) {
    for (const item_args& a : k_args)
        if (a.code == code) return a.args;
    return {};
}

// Returns the first template child of the row with that subkind, or null when there is none.
ceq* template_in(ceq* row, int code) {
    for (ceq* n = row->first_child; n != nullptr; n = n->next)
        if (n->kind == ceq_kind_template && n->subkind == code) return n;
    return nullptr;
}

class InserterTable : public insert_test::typed_row {};

// Codes without an inserter, which here means only the equation wrapper, are skipped. Each code
// gets a fresh editor whose row holds "x", with the caret after it.
TEST_F(InserterTable, TheInserterOfACodeInsertsATemplateOfThatCode) {
    for (int code = 0; code < ctempl_code_count; ++code) {
        const ceqn_template_inserter insert = ceqn_inserter_for_template(code);
        if (insert == nullptr) continue;
        SCOPED_TRACE(code);
        ceqn_editor e;
        // The record goes out of scope before the editor it holds a removal from.
        ceqn_do_record r;  // goes before the editor whose removal it holds
        qv::test::append_child(e.root, qv::test::typed('x'));
        e.set_caret(e.root, e.root->first_child);
        const std::vector<std::int32_t> args = args_of(code);
        // The vector is handed to the inserter as its span of arguments.
        ASSERT_TRUE(insert(&e, &r, args));
        EXPECT_NE(template_in(e.root, code), nullptr);
    }
}

// left_right gets one argument where it takes two, and sqrt gets one where it takes none; both are
// refused.
TEST_F(InserterTable, AnotherNumberOfArgumentsInsertsNothing) {
    const std::int32_t one[] = {cvariable_code_lparen};
    editor.set_caret(editor.root, chars[0]);
    EXPECT_FALSE(
        ceqn_inserter_for_template(ctempl_code_left_right)(&editor, &record, std::span<const std::int32_t>(one)));
    EXPECT_FALSE(ceqn_inserter_for_template(ctempl_code_sqrt)(&editor, &record, std::span<const std::int32_t>(one)));
    EXPECT_EQ(ceq_sibling_count(editor.root->first_child), 2);
    // The row is unchanged: the node after "a" is still "b".
    EXPECT_EQ(inserted(), chars[1]);
}

// Worked case: arguments 2, 3, 1, 0 with typing level 2, the size flag and colour 3. The matrix
// node itself stays at level 0 and colour 0 without the size flag; each of the two columns and
// each of their three cells takes all three typing attributes.
TEST_F(InserterTable, AMatrixGivesTheTypingAttributesToItsColumnsAndCellsAndEntersTheFirstCell) {
    editor.typing_size_level = 2;
    editor.typing_flags = CEQ_HAS_SIZE;
    editor.typing_color = 3;
    editor.set_caret(editor.root, chars[0]);
    ASSERT_TRUE(ceqn_inserter<ctempl_matrix>::insert_at_caret(&editor, &record, 2, 3, 1, 0));
    ceq* node = inserted();
    ASSERT_EQ(node->subkind, ctempl_code_matrix);
    EXPECT_EQ(node->size_level, 0);
    EXPECT_EQ(node->color, 0);
    EXPECT_FALSE(node->has_flag(CEQ_HAS_SIZE));
    ASSERT_EQ(ceq_sibling_count(node->first_child), 2);
    for (ceq* column = node->first_child; column != nullptr; column = column->next) {
        ASSERT_EQ(ceq_sibling_count(column->first_child), 3);
        for (ceq* n : {column, column->first_child, column->first_child->next, column->first_child->next->next}) {
            EXPECT_EQ(n->size_level, 2);
            EXPECT_EQ(n->color, 3);
            EXPECT_TRUE(n->has_flag(CEQ_HAS_SIZE));
        }
    }
    // The caret goes to the start of the first cell, which ctempl_matrix::first_cell finds.
    EXPECT_EQ(editor.caret_box, ctempl_matrix::first_cell(node));
    EXPECT_EQ(editor.caret_after, nullptr);
}

}  // namespace
