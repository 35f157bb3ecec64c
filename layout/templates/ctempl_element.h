#pragma once
// What every template class shares: the spacing classes of its code, its entry box (the first
// child) and the element at its edges. A template class derives from ctempl_element<its code> and
// overrides what its own behaviour needs (the matrix enters its first cell).

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"

// The first (last) visible element of a template's first box, null when it has none or when that
// box is a line of a multi-line box. Zero-width marks, struts and vertical phantoms are not seen.
const ceq* ctempl_first_box_edge_element(const ceq* node, bool last);

template <ctempl_code Code>
class ctempl_element : public ceqn_element {
public:
    static constexpr ctempl_code code = Code;
    static_assert(Code >= 0 && Code < ctempl_code_count);

    constexpr ctempl_element() = default;

    int left_spacing_class() const override { return ctempl_traits_of(code)->left; }
    int right_spacing_class() const override { return ctempl_traits_of(code)->right; }
    ceq* entry_box(ceq* node) const override { return ceq_first_child(node); }
    const ceq* edge_element(const ceq* node, bool right_edge) const override {
        // Templates whose first box's content stands at an edge let that content's own element meet
        // the neighbour there (the traits' "inner" column).
        const ctempl_traits* t = ctempl_traits_of(code);
        const bool content_at_edge = right_edge ? t->inner_last : t->inner_first;
        return content_at_edge ? ctempl_first_box_edge_element(node, right_edge) : node;
    }
};
