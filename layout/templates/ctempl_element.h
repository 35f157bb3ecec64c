#pragma once
// What every template class shares: the spacing classes of its code, its entry box (the first
// child) and the element at its edges. A template class derives from ctempl_element<its code> and
// overrides what its own behaviour needs (the matrix enters its first cell).

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "layout/elements/element_codes.h"

// Templates whose first box's content stands at an edge, so that the content's own element there
// meets the neighbour: under and over scripts, bars and arrows over and under, and the accent
// templates at both edges; integrals and operator boxes only at their right edge (their sign
// stands at the left one).
constexpr bool ctempl_shows_content_at_edge(ctempl_code code, bool right_edge) {
    switch (code) {
    case ctempl_code::under_over_script:
    case ctempl_code::under_script:
    case ctempl_code::over_script:
    case ctempl_code::underarrow:
    case ctempl_code::overarrow:
    case ctempl_code::under:
    case ctempl_code::over:
    case ctempl_code::left_accent:
    case ctempl_code::upper_accent:
    case ctempl_code::right_accent:
        return true;
    case ctempl_code::int_box:
    case ctempl_code::int_sub_box:
    case ctempl_code::int_sub_super_box:
    case ctempl_code::int_under_box:
    case ctempl_code::int_under_over_box:
    case ctempl_code::op_box:
    case ctempl_code::op_sub_box:
    case ctempl_code::op_sub_super_box:
    case ctempl_code::op_under_box:
    case ctempl_code::op_under_over_box:
        return right_edge;
    default:
        return false;
    }
}

// The first (last) visible element of a template's first box, null when it has none or when that
// box is a line of a multi-line box. Zero-width marks, struts and vertical phantoms are not seen.
const ceq* ctempl_first_box_edge_element(const ceq* node, bool last);

template <ctempl_code Code>
class ctempl_element : public ceqn_element {
public:
    static constexpr ctempl_code code = Code;
    static constexpr int code_number = static_cast<int>(Code);
    static_assert(code_number >= 0 && code_number < ctempl_code_count);

    constexpr ctempl_element() = default;

    int left_spacing_class() const override { return ctempl_spacing_pairs[code_number].left; }
    int right_spacing_class() const override { return ctempl_spacing_pairs[code_number].right; }
    ceq* entry_box(ceq* node) const override { return ceq_first_child(node); }
    const ceq* edge_element(const ceq* node, bool right_edge) const override {
        return ctempl_shows_content_at_edge(Code, right_edge) ? ctempl_first_box_edge_element(node, right_edge) : node;
    }
};
