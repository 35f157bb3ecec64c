#pragma once
// Radicals: the square root and the root with an index, and their mirrored forms whose sign opens
// the other way (its tail at the right end of the bar). The sign is a stretchy child that shapes
// itself around the radicand and moves the radicand beside it; the template sets the index over the
// sign's tail and chooses the baseline by its alignment position.
//
// Children: the radicand box, for the roots with an index the index box (at the script level of
// the template's), and the sign.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_radical : public ctempl_element<Code> {
public:
    static constexpr bool with_index = Code == ctempl_code_root_of || Code == ctempl_code_rroot_of;
    static constexpr bool mirrored = Code == ctempl_code_rsqrt || Code == ctempl_code_rroot_of;

    constexpr ctempl_radical() = default;
    static const ctempl_radical instance;

    // The template with its alignment record, an empty radicand, an empty index at the script level
    // (roots with an index) and a new sign of its own direction.
    static ceq* new_node();

    std::span<const ctempl_child_slot> child_slots() const override;
    // The code and the position.
    std::uint32_t required_parameters() const override { return 2; }
    int layout(ceqn* eqn, ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.aligned_parts = true}; }
};

template <ctempl_code Code>
const ctempl_radical<Code> ctempl_radical<Code>::instance;

using ctempl_sqrt = ctempl_radical<ctempl_code_sqrt>;
using ctempl_root_of = ctempl_radical<ctempl_code_root_of>;
using ctempl_rsqrt = ctempl_radical<ctempl_code_rsqrt>;
using ctempl_rroot_of = ctempl_radical<ctempl_code_rroot_of>;

extern template class ctempl_radical<ctempl_code_sqrt>;
extern template class ctempl_radical<ctempl_code_root_of>;
extern template class ctempl_radical<ctempl_code_rsqrt>;
extern template class ctempl_radical<ctempl_code_rroot_of>;
