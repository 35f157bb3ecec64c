// What the template base answers about a template's edges, and how the spacing between neighbours
// uses the answer: a template that shows its first box's content at an edge lets that content's
// element meet the neighbour there.
#include "layout/templates/ctempl_element.h"

#include <gtest/gtest.h>

#include "layout/geometry/row_spacing.h"
#include "layout/layout_fixture.h"

namespace {

using layout_test::fixture;

template <ctempl_code Code>
class edge_template : public ctempl_element<Code> {
public:
    ceq* write(ceqn*, mystring*, ceq* node) const override { return node != nullptr ? node->next : nullptr; }
};

const edge_template<ctempl_code_over> over_class;
const edge_template<ctempl_code_int_box> integral_class;
const edge_template<ctempl_code_sqrt> radical_class;

// Registers a template class for the test's length and puts back the class registered before.
class scoped_template {
public:
    scoped_template(ctempl_code code, const ceqn_element* element)
        : code_(static_cast<int>(code)), saved_(template_element_for_code(code_)) {
        ceqn_register_template_element(code_, element);
    }
    ~scoped_template() { ceqn_register_template_element(code_, saved_); }
    scoped_template(const scoped_template&) = delete;
    scoped_template& operator=(const scoped_template&) = delete;

private:
    int code_;
    const ceqn_element* saved_;
};

class template_edges : public fixture {
protected:
    // A template of the code whose first box holds `content` (and a second, empty box).
    ceq* add_template(ctempl_code code, const char* content) {
        ceq* t = ceq_new(ceq_kind_template, static_cast<int>(code), 0);
        append(t);
        ceq* first = ceq_new_box(0, 0);
        ceq_set_children(t, first);
        ceq_append_siblings(first, ceq_new_box(0, 0));
        add_text(content, first);
        return t;
    }
    ceq* add_mark(ceq* box) {
        ceq* mark = ceq_new(ceq_kind_align, 0, 0);
        append(mark, box);
        return mark;
    }
};

TEST_F(template_edges, content_at_an_edge_is_its_first_or_last_visible_element) {
    ceq* over = add_template(ctempl_code_over, "");
    ceq* box = over->first_child;
    EXPECT_EQ(over_class.edge_element(over, false), nullptr);  // an empty box shows nothing
    add_mark(box);
    ceq* x = add_char(ceq_char_typed, 'x', box);
    ceq* y = add_char(ceq_char_typed, 'y', box);
    add_mark(box);
    EXPECT_EQ(over_class.edge_element(over, false), x);  // the marks are not seen
    EXPECT_EQ(over_class.edge_element(over, true), y);

    ceq* integral = add_template(ctempl_code_int_box, "ab");
    EXPECT_EQ(integral_class.edge_element(integral, false), integral);  // its sign stands at the left
    EXPECT_EQ(integral_class.edge_element(integral, true), integral->first_child->first_child->next);

    ceq* radical = add_template(ctempl_code_sqrt, "c");
    EXPECT_EQ(radical_class.edge_element(radical, false), radical);
    EXPECT_EQ(radical_class.edge_element(radical, true), radical);
}

TEST_F(template_edges, a_first_box_that_is_a_line_of_several_shows_nothing) {
    ceq* over = add_template(ctempl_code_over, "z");
    ceq* lines = ceq_wrap_in_multibox(over->first_child);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(over_class.edge_element(over, false), nullptr);
}

TEST_F(template_edges, a_letter_before_content_shown_at_the_edge_is_spaced_as_before_that_content) {
    const scoped_template over_registered(ctempl_code_over, &over_class);
    const scoped_template radical_registered(ctempl_code_sqrt, &radical_class);
    ceq* a = add_char(ceq_char_typed, 'a');
    ceq* over = add_template(ctempl_code_over, "b");
    eqn->invalidate_node_forced(root);
    const ceq* b = over->first_child->first_child;
    const int letter_pair = ceqn_pair_advance(eqn.get(), a, b);
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), a, over), letter_pair);
    // A radical shows its sign at its edge: the letter keeps the gap before a template.
    over->subkind = static_cast<int>(ctempl_code_sqrt);
    EXPECT_NE(ceqn_pair_advance(eqn.get(), a, over), letter_pair);
}

}  // namespace
