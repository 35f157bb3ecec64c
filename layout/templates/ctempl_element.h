#pragma once
// What every template class shares: the spacing classes of its code and its entry box, the first
// child. A template class derives from ctempl_element<its code> and overrides what its own
// behaviour needs (the matrix enters its first cell).

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"

template <ctempl_code Code>
class ctempl_element : public ceqn_element {
public:
    static constexpr ctempl_code code = Code;
    static_assert(Code >= 0 && Code < ctempl_code_count);

    constexpr ctempl_element() = default;

    int left_spacing_class() const override { return ctempl_traits_of(code)->left; }
    int right_spacing_class() const override { return ctempl_traits_of(code)->right; }
    ceq* entry_box(ceq* node) const override { return ceq_first_child(node); }
};
