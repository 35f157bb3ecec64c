#pragma once
// Two small templates that put one thing over another. The wide template sets a wide-symbol glyph
// (a wide hat or triangle, ceqn_symbol_widehat, ceqn_symbol_widetriangle) centred over its content,
// its ink clear of the content's and its baseline "Embellishment height" above the content's. The
// buildrel stacks an upper box over a lower one, one point apart in ink, and keeps the lower box's
// baseline whatever its alignment position says.
//
// Children: wide: the content box, the wide symbol (no alignment record); buildrel: the upper box,
// the lower box.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

class ctempl_wide : public ctempl_element<ctempl_code_wide> {
public:
    static const ctempl_wide instance;
    // The template with an empty content box and a wide symbol of the symbol-table index.
    static ceq* new_node(std::int32_t symbol);

    std::span<const ctempl_child_slot> child_slots() const override;
    bool has_align_record() const override { return false; }
    int layout(ceqn* eqn, ceq* node) const override;
};

class ctempl_buildrel : public ctempl_element<ctempl_code_buildrel> {
public:
    static const ctempl_buildrel instance;
    static ceq* new_node();

    std::span<const ctempl_child_slot> child_slots() const override;
    // Both boxes take the level.
    int set_size_level(ceq* node, int level) const override;
    int layout(ceqn* eqn, ceq* node) const override;
};
