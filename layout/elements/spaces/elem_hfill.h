#pragma once
// The horizontal fill (node kind 17): no width of its own; the row layout decides how far it
// stretches.

#include "core/services/ceqn_element.h"

class celem_hfill : public ceqn_element {
public:
    constexpr celem_hfill() = default;
    static const celem_hfill instance;
    static ceq* new_node();
    int layout(ceqn* eqn, ceq* node) const override;
    // Nothing follows the keyword: the next element or the closing brace comes at once.
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    int set_size_level(ceq* node, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};
