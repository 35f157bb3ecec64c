#pragma once
// The alignment mark (node kind 14): an invisible, zero-wide element at which the lines of a
// multi-line box align. Written and read as "&".

#include "core/services/ceqn_element.h"

class celem_align : public ceqn_element {
public:
    constexpr celem_align() = default;
    static const celem_align instance;
    static ceq* new_node();

    int layout(ceqn* eqn, ceq* node) const override;
    // For "&" (the reader takes the byte itself).
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};
