#pragma once
// Horizontal fences: a brace, bracket or parenthesis stretched over (upper) or under (lower) a main
// box, with a label box at the script level beyond it. The symbol is as wide as the main box; a
// label wider than the main box has the box and the symbol centred on it. The parts stand one
// point apart, whatever the font size.
//
// Children: the main box, the label box, the symbol.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_horizontal_fence : public ctempl_element<Code> {
public:
    static constexpr bool upper = Code == ctempl_code_upper_horizontal;

    // Whether the class makes its symbol of this stretchy code: the brace, bracket and parenthesis
    // of its side.
    static bool makes_symbol(std::int32_t symbol_code);
    // The template with its alignment record, an empty main box, an empty label box at the script
    // level and the symbol; null for a code the class does not make.
    static ceq* new_node(std::int32_t symbol_code);

    std::span<const ctempl_child_slot> child_slots() const override;
    int layout(ceqn* eqn, ceq* node) const override;
    // The template alignment places the label against the brace.
    ceqn_template_roles template_roles() const override { return {.aligned_parts = true}; }
};

class ctempl_upper_horizontal : public ctempl_horizontal_fence<ctempl_code_upper_horizontal> {
public:
    static const ctempl_upper_horizontal instance;
};

class ctempl_lower_horizontal : public ctempl_horizontal_fence<ctempl_code_lower_horizontal> {
public:
    static const ctempl_lower_horizontal instance;
};

extern template class ctempl_horizontal_fence<ctempl_code_upper_horizontal>;
extern template class ctempl_horizontal_fence<ctempl_code_lower_horizontal>;
