#pragma once
// Bars, braces and arrows over and under a box, and the arrow through its middle: a stretchy
// symbol as long as the content (with overhangs, and never shorter than its least length) set over
// it (over, overarrow), under it (under, underarrow) or through its middle (centerarrow), at a
// distance from the "Over / Under templates" and "Vector and Long Arrows" spacings.
//
// A bar or arrow over (under) content whose own outermost part is a bar or arrow of the same side
// keeps the "Nested bar/arrow gap" between the two symbols' baselines, so that stacked bars stand
// evenly whatever the content under the inner one.
//
// Children: the content box, the symbol. A symbol read from text may be of any stretchy code; one
// the class does not make is placed but not stretched.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_bar : public ctempl_element<Code> {
public:
    // Whether the class makes (and stretches) its symbol of this stretchy code.
    static bool makes_symbol(std::int32_t symbol_code);
    // The template with its alignment record, an empty content box and the symbol; null for a code
    // the class does not make.
    static ceq* new_node(std::int32_t symbol_code);

    std::span<const ctempl_child_slot> child_slots() const override;
    int layout(ceqn* eqn, ceq* node) const override;
    // The template alignment places the content against the symbol over or under it; an arrow
    // drawn through the content has nothing to place.
    ceqn_template_roles template_roles() const override { return {.aligned_parts = Code != ctempl_code_centerarrow}; }
};

// Lines, braces, brackets, parentheses, tilde and hat over the content.
class ctempl_over : public ctempl_bar<ctempl_code_over> {
public:
    static const ctempl_over instance;
};

// Lines, braces, brackets and parentheses under the content.
class ctempl_under : public ctempl_bar<ctempl_code_under> {
public:
    static const ctempl_under instance;
};

// Arrows and harpoons (barbs up) over the content.
class ctempl_overarrow : public ctempl_bar<ctempl_code_overarrow> {
public:
    static const ctempl_overarrow instance;
};

// Arrows and harpoons (barbs down) under the content.
class ctempl_underarrow : public ctempl_bar<ctempl_code_underarrow> {
public:
    static const ctempl_underarrow instance;
};

// Arrows and harpoons drawn through the middle of the content.
class ctempl_centerarrow : public ctempl_bar<ctempl_code_centerarrow> {
public:
    static const ctempl_centerarrow instance;
};

extern template class ctempl_bar<ctempl_code_over>;
extern template class ctempl_bar<ctempl_code_under>;
extern template class ctempl_bar<ctempl_code_overarrow>;
extern template class ctempl_bar<ctempl_code_underarrow>;
extern template class ctempl_bar<ctempl_code_centerarrow>;
