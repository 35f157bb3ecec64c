#pragma once
// Operator boxes: a large operator (the summation sign or another operator glyph of the symbol
// table, one large-operator node) with its operand on its right and up to two limits, beside the
// operator on its right like scripts or centred below and above it. Built like the integrals with
// the operator in place of the sign, but nothing stretches (the operator sizes its own glyph; the
// summation sign follows the equation's SUM choice), the INT choice plays no part, and the operand
// keeps "Large operator gap" from the operator or the limits. The operand stands on the operator's
// baseline or is centred on it (the record's position 1, and always for a multi-line operand), and
// slides in next to the operator past limits that do not reach it.
//
// Children: the operand box, the lower limit, the upper limit (those the code has), the operator.
// The record's position comes from the setting "lopalign" when a node is made.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_operator_box : public ctempl_element<Code> {
public:
    static constexpr bool with_lower = Code != ctempl_code_op_box;
    static constexpr bool with_upper = Code == ctempl_code_op_sub_super_box || Code == ctempl_code_op_under_over_box;
    static constexpr bool limits_beside = Code == ctempl_code_op_sub_box || Code == ctempl_code_op_sub_super_box;

    constexpr ctempl_operator_box() = default;
    static const ctempl_operator_box instance;

    // The template with its record, an empty operand, its empty limits at the script level of
    // level 0 and `value` signs of the symbol-table entry `symbol` at the large-symbol level.
    static ceq* new_node(int symbol, int value);

    std::span<const ctempl_child_slot> child_slots() const override;
    // The operand at the level, the limits at its script level, the operator at its large-symbol
    // level.
    int set_size_level(ceq* node, int level) const override;
    int layout(ceqn* eqn, ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.large_operator = true}; }
};

template <ctempl_code Code>
const ctempl_operator_box<Code> ctempl_operator_box<Code>::instance;

using ctempl_op_box = ctempl_operator_box<ctempl_code_op_box>;
using ctempl_op_sub_box = ctempl_operator_box<ctempl_code_op_sub_box>;
using ctempl_op_sub_super_box = ctempl_operator_box<ctempl_code_op_sub_super_box>;
using ctempl_op_under_box = ctempl_operator_box<ctempl_code_op_under_box>;
using ctempl_op_under_over_box = ctempl_operator_box<ctempl_code_op_under_over_box>;

extern template class ctempl_operator_box<ctempl_code_op_box>;
extern template class ctempl_operator_box<ctempl_code_op_sub_box>;
extern template class ctempl_operator_box<ctempl_code_op_sub_super_box>;
extern template class ctempl_operator_box<ctempl_code_op_under_box>;
extern template class ctempl_operator_box<ctempl_code_op_under_over_box>;
