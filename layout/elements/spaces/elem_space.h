#pragma once
// The fixed space (node kind 16): one of 30 widths, code 0 being the one-point marker space.

#include "core/services/ceqn_element.h"

inline constexpr int k_space_code_count = 30;

class celem_space : public ceqn_element {
public:
    constexpr celem_space() = default;
    static const celem_space instance;
    static ceq* new_node(int code);

    int layout(ceqn* eqn, ceq* node) const override;
    // An optional attribute list and "(code)"; a code of 30 or more is malformed.
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    int set_size_level(ceq* node, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};
