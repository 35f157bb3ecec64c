// Which of the editor's template commands each template class says acts on it: the fence and
// script alignments, the template alignment of fraction-like parts, the large-operator alignment
// and the integral forms. Every code is asked, so a class that answers for a code it should not
// (or a new class that forgets to answer) shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/model/ceq.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"

namespace {

constexpr ctempl_code k_fences[] = {ctempl_code_left_right, ctempl_code_left, ctempl_code_right, ctempl_code_mid};
constexpr ctempl_code k_scripts[] = {
    ctempl_code_subscript_superscript,   ctempl_code_subscript,  ctempl_code_superscript,
    ctempl_code_lsubscript_lsuperscript, ctempl_code_lsubscript, ctempl_code_lsuperscript};
constexpr ctempl_code k_aligned[] = {
    ctempl_code_upper_horizontal,
    ctempl_code_lower_horizontal,
    ctempl_code_vertical_fraction,
    ctempl_code_script_vertical_fraction,
    ctempl_code_diagonal_fraction,
    ctempl_code_script_diagonal_fraction,
    ctempl_code_slash_fraction,
    ctempl_code_sqrt,
    ctempl_code_root_of,
    ctempl_code_rsqrt,
    ctempl_code_rroot_of,
    ctempl_code_division,
    ctempl_code_division_quotient,
    ctempl_code_rdivision,
    ctempl_code_rdivision_quotient,
    ctempl_code_angle_division,
    ctempl_code_underarrow,
    ctempl_code_overarrow,
    ctempl_code_under,
    ctempl_code_over,
    ctempl_code_box,
};
constexpr ctempl_code k_integrals[] = {ctempl_code_int_box, ctempl_code_int_sub_box, ctempl_code_int_sub_super_box,
                                       ctempl_code_int_under_box, ctempl_code_int_under_over_box};
constexpr ctempl_code k_operator_boxes[] = {ctempl_code_op_box, ctempl_code_op_sub_box, ctempl_code_op_sub_super_box,
                                            ctempl_code_op_under_box, ctempl_code_op_under_over_box};

template <std::size_t N>
bool in(const ctempl_code (&codes)[N], int code) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

TEST(TemplateRoles, EachTemplateClassNamesTheCommandsThatActOnIt) {
    for (int code = 0; code < ctempl_code_count; ++code) {
        const ceqn_element* element = template_element_for_code(code);
        ASSERT_NE(element, nullptr) << code;
        const ceqn_template_roles roles = element->template_roles();
        SCOPED_TRACE(std::string("template ") + ctempl_traits_of(code)->name);
        EXPECT_EQ(roles.fence, in(k_fences, code));
        EXPECT_EQ(roles.script, in(k_scripts, code));
        EXPECT_EQ(roles.aligned_parts, in(k_aligned, code));
        EXPECT_EQ(roles.large_operator, in(k_integrals, code) || in(k_operator_boxes, code));
        EXPECT_EQ(roles.integral, in(k_integrals, code));
    }
}

// The other elements (characters, boxes, stretchy symbols) take no template command.
TEST(TemplateRoles, ElementsOtherThanTemplatesTakeNone) {
    for (int kind = ceq_kind_first; kind <= ceq_kind_last; ++kind) {
        const ceqn_element* element = ceqn_element_for_kind(kind);
        if (element == nullptr) continue;
        const ceqn_template_roles roles = element->template_roles();
        EXPECT_FALSE(roles.fence || roles.script || roles.aligned_parts || roles.large_operator || roles.integral)
            << kind;
    }
    for (int code = 0; code < cvariable_code_count; ++code) {
        const ceqn_element* element = variable_element_for_code(code);
        ASSERT_NE(element, nullptr) << code;
        const ceqn_template_roles roles = element->template_roles();
        EXPECT_FALSE(roles.fence || roles.script || roles.aligned_parts || roles.large_operator || roles.integral)
            << code;
    }
}

}  // namespace
