#pragma once
// The glyph toolkit the elements and the stretchy symbols draw with: single characters, double-byte
// characters, a glyph stretched into a rectangle, delimiters assembled from glyph pieces of the
// symbol table, the outline marks an element draws of itself, and an equation colour as painted.
// It knows the equation being drawn and its editing state (null: none), and nothing of how the tree
// is walked: the screen painter (layout/paint), which walks the elements, is one. Every member works
// on any device context.
//
// Layout units are pixels here: on screen the equation's scale is the zoom percentage, so a point
// at 100 % is one pixel.

#include <cstdint>

#include "core/base/mychar.h"
#include "core/base/myfont.h"
#include "core/base/myrect.h"
#include "core/model/ceq.h"
#include "layout/glyphs/ceqn_paint_state.h"
#include "platform/draw/draw_context.h"
#include "platform/draw/pixel_rect.h"

class ceqn;

// Mark colours of the elements' outlines and of the marks of invisible elements.
inline constexpr qv::platform::rgb_color k_mark_bound_color{0, 0, 255};
inline constexpr qv::platform::rgb_color k_mark_baseline_color{255, 0, 0};
inline constexpr qv::platform::rgb_color k_mark_center_color{55, 200, 55};
inline constexpr qv::platform::rgb_color k_mark_nudge_color{255, 0, 255};
inline constexpr qv::platform::rgb_color k_mark_invisible_color{150, 150, 150};

class glyph_painter {
public:
    using dc_t = qv::platform::draw_context;

    // The equation painted (an editor's, or a plain one) and its editing state (null: none).
    ceqn* equation() const { return eqn; }
    ceqn_paint_state* paint_state() const { return state; }
    // Whether the marks of invisible elements are drawn.
    bool draws_invisible_marks() const { return state != nullptr && state->draw_invisible_marks != 0; }

    void draw_char(dc_t* dc, const myfont& font, int x, int baseline_y, int code);
    void draw_double_byte_char(dc_t* dc, const myfont& font, int x, int baseline_y, std::uint16_t code);
    void draw_glyph_in_rect(dc_t* dc, const myfont& font, const myrect& target, int code);
    void draw_glyph_in_rect_by_height(dc_t* dc, const myfont& font, const myrect& target, int code);
    void draw_vertical_pieces(dc_t* dc, ceq* node, int top, int extender, int bottom);
    void draw_vertical_brace_pieces(dc_t* dc, ceq* node, int top, int middle, int bottom, int extender);
    void draw_horizontal_pieces(dc_t* dc, ceq* node, int left, int extender, int right);
    void draw_horizontal_brace_pieces(dc_t* dc, ceq* node, int left, int middle, int right, int extender);

    ceqn* eqn = nullptr;
    ceqn_paint_state* state = nullptr;

private:
    void glyph_font(dc_t* dc, const myfont& font, int width, int height, std::uint8_t char_set);
    void fill_vertical_gap(dc_t* dc, const mychar& ext, int x, int y, int y_end);
    void fill_horizontal_gap(dc_t* dc, const mychar& ext, int baseline, int x, int x_end);
};

// Marks, drawn in picture coordinates from a node's position rectangle and its extent.
void draw_box_outline(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node);
void draw_nudge_outline(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node,
                        bool solid);
void draw_baseline_mark(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, int baseline,
                        const ceq* node);
void draw_center_line_mark(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node);

// A layout rectangle as pixels, and an equation colour id as the colour painted (null when the id
// is not in the equation's table).
inline qv::platform::pixel_rect to_pixel_rect(const myrect& r) { return {r.left, r.top, r.right, r.bottom}; }
bool ceqn_paint_color(const ceqn* eqn, std::int32_t id, qv::platform::rgb_color& out);
// Set while an equation is drawn for vector output (metafiles, printing): element painting then
// draws plain lines where the screen gets filled figures.
bool is_vector_output();
void set_vector_output(bool on);
