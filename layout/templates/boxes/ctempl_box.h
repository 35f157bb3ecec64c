#pragma once
// Templates that hold one box: the framed box (a frame of a chosen type around the box, its
// background filled under the content), the negation (a slash, backslash, cross, or a single or
// double line struck through the box), the two slots from which operators are built (a plain box at
// the surrounding size, and one at the large-symbol size) and the invisible equation wrapper that
// keeps a parsed group of nodes together.
//
// Children: the box, then for the framed box its frame (stretchy code 38) and for the negation its
// line. The negation, the slots and the wrapper carry no alignment record.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

class ctempl_box : public ctempl_element<ctempl_code_box> {
public:
    static const ctempl_box instance;
    // The box and a frame of the type; null for a type that names no frame (outside 0-36).
    static ceq* new_node(std::int32_t frame_type);

    std::span<const ctempl_child_slot> child_slots() const override;
    int layout(ceqn* eqn, ceq* node) const override;
    // The frame's background lies under the content.
    void draw_under_children(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
    // A frame of plain lines meets its neighbour's plain frame with no gap.
    ceqn_row_gap_traits row_gap_traits(const ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.aligned_parts = true}; }
};

// The stretchy codes a negation strikes with: the slash, backslash and cross, the vertical and
// horizontal lines and double lines.
bool ctempl_is_negation_line(std::int32_t code);

class ctempl_negate : public ctempl_element<ctempl_code_negate> {
public:
    static const ctempl_negate instance;
    // The box and the line of the code; null for a code that is no negation line.
    static ceq* new_node(std::int32_t line_code);

    std::span<const ctempl_child_slot> child_slots() const override;
    bool has_align_record() const override { return false; }
    // The line spans the box and its overhangs (or strikes across its middle), on the box's baseline.
    // A line read with another stretchy code keeps its box.
    int layout(ceqn* eqn, ceq* node) const override;
};

// A template of one box, laid out as that box.
template <ctempl_code Code>
class ctempl_single_box : public ctempl_element<Code> {
public:
    std::span<const ctempl_child_slot> child_slots() const override;
    bool has_align_record() const override { return false; }
    int layout(ceqn* eqn, ceq* node) const override;
};

class ctempl_slot_full : public ctempl_single_box<ctempl_code_slot_full> {
public:
    static const ctempl_slot_full instance;
    static ceq* new_node();
};

// Its box stands at the large-symbol size level of the template's.
class ctempl_slot_symbol : public ctempl_single_box<ctempl_code_slot_symbol> {
public:
    static const ctempl_slot_symbol instance;
    static ceq* new_node();
};

class ctempl_equation : public ctempl_single_box<ctempl_code_equation> {
public:
    static const ctempl_equation instance;
    // A wrapper whose box takes over the free sibling list starting at `nodes` (null: an empty box).
    static ceq* new_node(ceq* nodes);
};

extern template class ctempl_single_box<ctempl_code_slot_full>;
extern template class ctempl_single_box<ctempl_code_slot_symbol>;
extern template class ctempl_single_box<ctempl_code_equation>;
