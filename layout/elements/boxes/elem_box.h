#pragma once
// The box element (node kind 1): one row of content. Every template holds its arguments in boxes,
// a multi-line box holds one box per line, and an equation's root is a box or a multi-line box.
// Here: making a box, reading and writing its "\B" item, and passing a size level into its
// subtree. The row layout (layout/elements/boxes/elem_box_layout.cpp, over layout/row_layout and
// layout/row_spacing) places the children with the spacing between neighbours; painting an empty
// slot and a box's background is layout/char_painting's.

#include <cstdint>

#include "core/model/ceq.h"
#include "core/services/ceqn_element.h"

class celem_box : public ceqn_element {
public:
    constexpr celem_box() = default;

    // A new box with its cinfo_box (no dirty child, zero line spaces).
    static ceq* new_node(std::int32_t subkind, int level);
    // An optional attribute list and a brace group of elements, as a new box. Malformed text
    // throws 2 (a malformed number too); whatever failure ends the read, the half-built box is
    // freed first.
    static ceq* read_box(ceqn_import_mgr* reader, std::int32_t subkind, int level);

    // Fills the node's box with its background colour (the painter calls it before the children).
    static void fill_background(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node);

    // Resets the box and its subtree to the level, then styles the typed text of every row again.
    int set_size_level(ceq* node, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    ceqn_edit_traits edit_traits() const override { return {.row = true}; }
    // Paints an empty box: its background and the outline of an empty slot.
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
    // A box with children: its background under them.
    void draw_under_children(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;

    // A box with children is laid out as a row, an empty one as an empty slot.
    int layout(ceqn* eqn, ceq* node) const override;
    static void layout_row(ceqn* eqn, ceq* box);
    static void layout_empty(ceqn* eqn, ceq* box);
    // The horizontal advance of a child in its row, and of node when next follows it.
    static int advance_in_row(ceqn* eqn, const ceq* node);
    static int pair_advance(ceqn* eqn, const ceq* node, const ceq* next);

    static const celem_box instance;
};
