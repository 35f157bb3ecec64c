#pragma once
// What every template class shares: the spacing classes of its code and its entry box, the first
// child. A template class derives from ctempl_element<its code> and overrides what its own
// behaviour needs (the matrix enters its first cell).

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "layout/elements/element_codes.h"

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
};
