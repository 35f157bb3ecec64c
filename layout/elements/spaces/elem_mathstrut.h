#pragma once
// Struts (their insertion at the caret is defined with the editor's commands, editing/): a row's minimum height in full
// (kind 11), its ascent only (18) or its descent only (19), and the horizontal strut (20) whose value marks a
// horizontal extent for the next character.

#include "core/services/ceqn_element.h"

// Values of the horizontal strut that the reader accepts (the palette's three items).
inline constexpr int k_mathstrut_h_first_value = 3;
inline constexpr int k_mathstrut_h_last_value = 5;

class celem_mathstrut : public ceqn_element {
public:
    constexpr celem_mathstrut() = default;
    static const celem_mathstrut instance;
    static ceq* new_node();
    int layout(ceqn* eqn, ceq* node) const override;
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    int set_size_level(ceq* node, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

class celem_mathstrut_ascent : public ceqn_element {
public:
    constexpr celem_mathstrut_ascent() = default;
    static const celem_mathstrut_ascent instance;
    static ceq* new_node();
    int layout(ceqn* eqn, ceq* node) const override;
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    int set_size_level(ceq* node, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

class celem_mathstrut_descent : public ceqn_element {
public:
    constexpr celem_mathstrut_descent() = default;
    static const celem_mathstrut_descent instance;
    static ceq* new_node();
    int layout(ceqn* eqn, ceq* node) const override;
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    int set_size_level(ceq* node, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

class celem_mathstrut_h : public ceqn_element {
public:
    constexpr celem_mathstrut_h() = default;
    static const celem_mathstrut_h instance;
    static ceq* new_node(int value);
    int layout(ceqn* eqn, ceq* node) const override;
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    int set_size_level(ceq* node, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};
