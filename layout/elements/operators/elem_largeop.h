#pragma once
// The glyph elements: a large operator (node kind 8: a sum, product, union, ... repeated side by
// side), an integral sign (kind 10: single, double or triple, optionally inside a contour) and a
// wide symbol (kind 9: one glyph standing on the baseline). Each shows one symbol-table glyph at
// the node's own size, without stretching. The summation and integral glyphs are those of the
// equation's own SUM and INT choices.

#include <cstdint>

#include "core/model/ceq.h"
#include "core/services/ceqn_element.h"

// Contours of an integral (its subkind).
inline constexpr int k_contour_none = 0;
inline constexpr int k_contour_ellipse = 1;
// A circling arrow turning right, set a little left of centre; and one turning left, set a little right.
inline constexpr int k_contour_right_arrow = 2;
inline constexpr int k_contour_left_arrow = 3;

// Attributes the large operator and the integral write and all three read: explicit size, point
// size, face and colour.
inline constexpr std::uint32_t k_glyph_attribute_mask = CEQ_HAS_SIZE | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR;

// The most signs laid out and painted side by side. The templates make one to three; a count read
// from a file beyond this is kept as read but shown as this many, and a count below 1 shows none.
inline constexpr int k_max_glyph_signs = 32;

class celem_largeop : public ceqn_element {
public:
    constexpr celem_largeop() = default;
    static const celem_largeop instance;
    // `value` signs of the symbol-table entry `symbol`.
    static ceq* new_node(int symbol, int value);

    // A large operator on both sides, so that its neighbours keep their distance as they do from the
    // operator templates.
    int left_spacing_class() const override;
    int right_spacing_class() const override;
    // A node without a parent keeps its boxes.
    int layout(ceqn* eqn, ceq* node) const override;
    // An optional attribute list and "(symbol, count)".
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

class celem_integral : public ceqn_element {
public:
    constexpr celem_integral() = default;
    static const celem_integral instance;
    // `value` integral signs with contour `type`.
    static ceq* new_node(int type, int value);

    // A large operator on both sides, as the integral templates show their left neighbour.
    int left_spacing_class() const override;
    int right_spacing_class() const override;
    int layout(ceqn* eqn, ceq* node) const override;
    // An optional attribute list and "(contour, count)".
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;

    // The width the first sign takes: the circle size's share of the integral glyph's advance, or
    // the sign's ink width when that is wider. Contours are this high.
    static int sign_width(ceqn* eqn, const ceq* node);
};

class celem_widesymbol : public ceqn_element {
public:
    constexpr celem_widesymbol() = default;
    static const celem_widesymbol instance;
    static ceq* new_node(int symbol);

    int layout(ceqn* eqn, ceq* node) const override;
    // An optional attribute list and "(symbol)"; none is written.
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

// How many signs a large operator or integral node shows (0 to k_max_glyph_signs).
int glyph_sign_count(const ceq* node);
