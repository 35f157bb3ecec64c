#pragma once
// The box element (node kind 1): one row of content. Every template holds its arguments in boxes,
// a multi-line box holds one box per line, and an equation's root is a box or a multi-line box.
// Here: making a box, reading and writing its "\B" item, passing a size level into its subtree,
// and painting an empty slot and a box's background (layout/char_painting). Its row layout is not
// built yet: until it is, the layout slot keeps the shared body of ceqn_element (nothing happens).

#include <cstdint>

#include "core/ceq.h"
#include "core/ceqn_element.h"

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
    static void fill_background(qv::platform::draw_context* dc, ceqn_draw* painter, ceqn_editor* editor, ceq* node);

    int set_size_level(ceq* node, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    // Paints an empty box: its background and the outline of an empty slot.
    void draw(qv::platform::draw_context* dc, ceqn_draw* painter, ceqn_editor* editor, ceq* node) const override;

    static const celem_box instance;
};
