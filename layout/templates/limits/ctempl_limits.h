#pragma once
// Operators with limits: an operator the user types into a box of its own (lim, max, a symbol) with
// one or two limit boxes hung on it, either beside it on its right like scripts (lower, upper, or
// both) or centred below and above it (lower, upper, or both). The operator box stands at the
// large-symbol level of the template's size and the limits at its script level. Limits beside keep
// one point from the operator; limits below and above keep the "Limit height", "Limit depth" and
// "Minimum gap" of the limit spacing page. The template's baseline centres its own font cell on the
// operator box.
//
// Children: the operator box, then the lower limit, then the upper limit (those the code has).
// These templates carry no alignment record and write no parameter after the code.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_limit_operator : public ctempl_element<Code> {
public:
    static constexpr bool beside =
        Code == ctempl_code_op_sub_super || Code == ctempl_code_op_sub || Code == ctempl_code_op_super;
    static constexpr bool with_lower = Code != ctempl_code_op_super && Code != ctempl_code_op_over;
    static constexpr bool with_upper = Code != ctempl_code_op_sub && Code != ctempl_code_op_under;

    constexpr ctempl_limit_operator() = default;
    static const ctempl_limit_operator instance;

    // The template with an empty operator box at the large-symbol level of level 0 and its empty
    // limit boxes at the script level of level 0.
    static ceq* new_node();

    std::span<const ctempl_child_slot> child_slots() const override;
    bool has_align_record() const override { return false; }
    // The operator box at the large-symbol level, each limit at the script level.
    int set_size_level(ceq* node, int level) const override;
    int layout(ceqn* eqn, ceq* node) const override;
};

template <ctempl_code Code>
const ctempl_limit_operator<Code> ctempl_limit_operator<Code>::instance;

using ctempl_op_sub_super = ctempl_limit_operator<ctempl_code_op_sub_super>;
using ctempl_op_sub = ctempl_limit_operator<ctempl_code_op_sub>;
using ctempl_op_super = ctempl_limit_operator<ctempl_code_op_super>;
using ctempl_op_under_over = ctempl_limit_operator<ctempl_code_op_under_over>;
using ctempl_op_under = ctempl_limit_operator<ctempl_code_op_under>;
using ctempl_op_over = ctempl_limit_operator<ctempl_code_op_over>;

extern template class ctempl_limit_operator<ctempl_code_op_sub_super>;
extern template class ctempl_limit_operator<ctempl_code_op_sub>;
extern template class ctempl_limit_operator<ctempl_code_op_super>;
extern template class ctempl_limit_operator<ctempl_code_op_under_over>;
extern template class ctempl_limit_operator<ctempl_code_op_under>;
extern template class ctempl_limit_operator<ctempl_code_op_over>;

// The rules by which a limit hangs beside a sign or operator box on its right, shared by the
// operators with limits, the integrals and the operator boxes: a lower limit's baseline one point
// below the ink bottom of `base`, its top at least one point below the base's middle; an upper
// limit's middle one point below `top` (the operator box's top, or a sign's ink top), its bottom at
// least one point above the base's middle. Vertical moves only; `one` is a point in layout units.
void ctempl_hang_lower_limit_beside(ceqn* eqn, ceq* base, ceq* lower, int one);
void ctempl_hang_upper_limit_beside(ceqn* eqn, ceq* base, int top, ceq* upper, int one);

// The children the integrals and operator boxes share: a main box at the template's level, the
// limits asked for at its script level, and their symbol last. A new node at level 0 holds them.
ceq* ctempl_new_with_limits(std::int32_t code, bool lower, bool upper, ceq* symbol);
// Passes level L on to those children: the main box L, the limits L's script level, the symbol
// (last) `symbol_level`.
void ctempl_set_limits_levels(ceq* node, int level, int symbol_level);
