#pragma once
// Integrals: an integral sign with the integrand on its right and up to two limits, beside the sign
// on its right like scripts or centred below and above it. The sign is a stretchy integral (plain,
// contour, or contour with a circling arrow either way; one to three signs) that grows to the
// integrand, or a fixed-size integral element. The integrand stands on the sign's baseline, or is
// centred on the sign (the record's position 1, and always for a multi-line integrand), and slides
// in next to the sign under or over limits that do not reach it. The equation's INT choice picks
// the sign's glyphs and also where the limits go: how far a lower limit beside the sign starts,
// and, for the choices whose sign leans, the points below and above the sign the limits centre on.
//
// Children: the integrand box, the lower limit, the upper limit (those the code has), the sign.
// The record's position comes from the setting "lopalign" when a node is made.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_integral : public ctempl_element<Code> {
public:
    static constexpr bool with_lower = Code != ctempl_code_int_box;
    static constexpr bool with_upper = Code == ctempl_code_int_sub_super_box || Code == ctempl_code_int_under_over_box;
    static constexpr bool limits_beside = Code == ctempl_code_int_sub_box || Code == ctempl_code_int_sub_super_box;

    constexpr ctempl_integral() = default;
    static const ctempl_integral instance;

    // The template with its record, an empty integrand, its empty limits at the script level of
    // level 0 and a sign at the large-symbol level: with `stretchy` 1 a stretchy sign of `type` 0-3
    // (integral, contour integral, contour with an arrow turning right, turning left), otherwise an
    // integral element with contour `type`; `variant` is the number of signs. Null for a stretchy
    // sign of any other type: there is no such sign.
    static ceq* new_node(std::uint8_t stretchy, int type, int variant);

    std::span<const ctempl_child_slot> child_slots() const override;
    // The integrand at the level, the limits at its script level, a stretchy sign at the level and
    // an integral element at its large-symbol level.
    int set_size_level(ceq* node, int level) const override;
    int layout(ceqn* eqn, ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.large_operator = true, .integral = true}; }
};

template <ctempl_code Code>
const ctempl_integral<Code> ctempl_integral<Code>::instance;

using ctempl_int_box = ctempl_integral<ctempl_code_int_box>;
using ctempl_int_sub_box = ctempl_integral<ctempl_code_int_sub_box>;
using ctempl_int_sub_super_box = ctempl_integral<ctempl_code_int_sub_super_box>;
using ctempl_int_under_box = ctempl_integral<ctempl_code_int_under_box>;
using ctempl_int_under_over_box = ctempl_integral<ctempl_code_int_under_over_box>;

extern template class ctempl_integral<ctempl_code_int_box>;
extern template class ctempl_integral<ctempl_code_int_sub_box>;
extern template class ctempl_integral<ctempl_code_int_sub_super_box>;
extern template class ctempl_integral<ctempl_code_int_under_box>;
extern template class ctempl_integral<ctempl_code_int_under_over_box>;

// The baseline that centres a main box of the integral and operator-box templates on their sign:
// its middle `em` x (50 - d) / 100 above the baseline, d being the number "Baseline displacement"
// holds (whatever its unit), `em` the template's font size in layout units.
int ctempl_centred_operand_baseline(const ceqn* eqn, const ceq* operand, float em);
