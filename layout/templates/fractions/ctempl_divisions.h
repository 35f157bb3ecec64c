#pragma once
// Long divisions: the division bracket over a dividend, the same with a quotient above the bar, the
// mirrored bracket that wraps the last line of its box from below, the same with a second box under
// the sign, and the angle division, whose sign runs along the left and lower sides of its box. The
// sign is a stretchy child: the long-division signs size themselves around the dividend, the angle
// division's sign is sized here. The template's own cell is the closing parenthesis the bracket is
// drawn from: its width sets the bracket's curve apart, its ascent and descent centre the template.
//
// Children: the dividend (or enclosed box), for the forms with a quotient or lower box that box
// after it (the mirrored form with a lower box holds the lower box first), and the sign.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_division_family : public ctempl_element<Code> {
public:
    static constexpr bool two_boxes = Code == ctempl_code_division_quotient || Code == ctempl_code_rdivision_quotient;

    std::span<const ctempl_child_slot> child_slots() const override;
    // The mirrored division with a lower box takes the caret into its enclosed box, the second child.
    ceq* entry_box(ceq* node) const override;
    int layout(ceqn* eqn, ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.aligned_parts = true}; }
};

class ctempl_division : public ctempl_division_family<ctempl_code_division> {
public:
    static const ctempl_division instance;
    static ceq* new_node();
};

class ctempl_division_quotient : public ctempl_division_family<ctempl_code_division_quotient> {
public:
    static const ctempl_division_quotient instance;
    static ceq* new_node();
};

class ctempl_rdivision : public ctempl_division_family<ctempl_code_rdivision> {
public:
    static const ctempl_rdivision instance;
    static ceq* new_node();
};

class ctempl_rdivision_quotient : public ctempl_division_family<ctempl_code_rdivision_quotient> {
public:
    static const ctempl_rdivision_quotient instance;
    static ceq* new_node();
};

// Whether a stretchy code is a sign of the angle division: the fixed one or the one that grows with
// its box.
bool ctempl_is_angle_division_sign(std::int32_t code);

class ctempl_angle_division : public ctempl_division_family<ctempl_code_angle_division> {
public:
    static const ctempl_angle_division instance;
    // Null for a sign code that is no angle-division sign.
    static ceq* new_node(std::int32_t sign_code);
};

extern template class ctempl_division_family<ctempl_code_division>;
extern template class ctempl_division_family<ctempl_code_division_quotient>;
extern template class ctempl_division_family<ctempl_code_rdivision>;
extern template class ctempl_division_family<ctempl_code_rdivision_quotient>;
extern template class ctempl_division_family<ctempl_code_angle_division>;
