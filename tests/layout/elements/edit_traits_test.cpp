// What each element class tells the editor's caret and selection about its nodes: a box is a row
// the caret stands in, a multi-line box holds lines, a matrix column holds cells, a template holds
// its own boxes and symbols (a matrix its grid too), a character is text with its embellishments.
// Every kind and code is asked, so a class that answers what it is not shows here.
#include <gtest/gtest.h>

#include <memory>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/chars/elem_char.h"
#include "layout/templates/roots/ctempl_radical.h"

namespace {

bool none(const ceqn_edit_traits& t) { return !(t.row || t.lines || t.cells || t.slots || t.text || t.grid); }

TEST(EditTraits, EachKindAnswersItsOwnPart) {
    for (int kind = ceq_kind_first; kind <= ceq_kind_last; ++kind) {
        const ceqn_element* element = ceqn_element_for_kind(kind);
        if (kind == ceq_kind_template || kind == ceq_kind_stretchy) {
            EXPECT_EQ(element, nullptr) << kind;
            continue;
        }
        ASSERT_NE(element, nullptr) << kind;
        const ceqn_edit_traits t = element->edit_traits();
        EXPECT_EQ(t.row, kind == ceq_kind_box) << kind;
        EXPECT_EQ(t.lines, kind == ceq_kind_multibox) << kind;
        EXPECT_EQ(t.cells, kind == ceq_kind_rowbox) << kind;
        EXPECT_EQ(t.text, kind == ceq_kind_char) << kind;
        EXPECT_FALSE(t.slots || t.grid) << kind;
    }
}

TEST(EditTraits, EveryTemplateHoldsSlotsAndOnlyTheMatrixAGrid) {
    for (int code = 0; code < ctempl_code_count; ++code) {
        const ceqn_element* element = template_element_for_code(code);
        ASSERT_NE(element, nullptr) << code;
        const ceqn_edit_traits t = element->edit_traits();
        EXPECT_TRUE(t.slots) << code;
        EXPECT_EQ(t.grid, code == ctempl_code_matrix) << code;
        EXPECT_FALSE(t.row || t.lines || t.cells || t.text) << code;
    }
    for (int code = 0; code < cvariable_code_count; ++code) {
        const ceqn_element* element = variable_element_for_code(code);
        ASSERT_NE(element, nullptr) << code;
        EXPECT_TRUE(none(element->edit_traits())) << code;
    }
}

// Asked of a node: nothing for none, and the parts a template or a character holds, not what a
// box holds in its row.
TEST(EditTraits, NodesAskTheirElementAndPartsAskTheirParent) {
    EXPECT_TRUE(none(ceqn_edit_traits_of(nullptr)));
    EXPECT_FALSE(ceqn_is_part_of_parent(nullptr));
    const std::unique_ptr<ceq, decltype(&ceq_free_tree)> root(ctempl_sqrt::new_node(), &ceq_free_tree);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(ceqn_edit_traits_of(root.get()).slots);
    EXPECT_FALSE(ceqn_is_part_of_parent(root.get()));
    ceq* radicand = root->first_child;
    ASSERT_NE(radicand, nullptr);
    EXPECT_TRUE(ceqn_edit_traits_of(radicand).row);
    EXPECT_TRUE(ceqn_is_part_of_parent(radicand));
    ceq* x = celem_char::new_node(celem_char_typed, 'x');
    ASSERT_NE(x, nullptr);
    ceq_fill_box(radicand, x);
    EXPECT_TRUE(ceqn_edit_traits_of(x).text);
    EXPECT_FALSE(ceqn_is_part_of_parent(x));
}

}  // namespace
