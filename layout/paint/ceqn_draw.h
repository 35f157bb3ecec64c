#pragma once
// The screen painter: composes an equation's picture in an off-screen bitmap, repaints only what
// changed since the previous paint (unchanged nodes keep their pixels, nodes that only moved are
// copied from the previous picture), draws the optional editing marks, and puts the caret and the
// selection highlight on the picture by inversion, so that taking them off again needs no repaint.
//
// The painter also paints glyphs for the elements and the stretchy symbols (ceqn_draw_glyphs.cpp):
// single characters, double-byte characters, a glyph stretched into a rectangle, and delimiters
// assembled from glyph pieces. Those members work on any device context.
//
// Layout units are pixels here: on screen the equation's scale is the zoom percentage, so a point
// at 100 % is one pixel.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/ceq.h"
#include "core/base/myfont.h"
#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "layout/paint/ceqn_paint_state.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"
#include "platform/draw/region.h"

class ceqn;
class ceqn_editor;

// Mark colours.
inline constexpr qv::platform::rgb_color k_mark_bound_color{0, 0, 255};
inline constexpr qv::platform::rgb_color k_mark_baseline_color{255, 0, 0};
inline constexpr qv::platform::rgb_color k_mark_center_color{55, 200, 55};
inline constexpr qv::platform::rgb_color k_mark_nudge_color{255, 0, 255};
inline constexpr qv::platform::rgb_color k_mark_invisible_color{150, 150, 150};
inline constexpr qv::platform::rgb_color k_nesting_caret_box_color{225, 225, 225};
inline constexpr qv::platform::rgb_color k_nesting_box_color{192, 192, 192};
inline constexpr qv::platform::rgb_color k_nesting_shadow_color{100, 100, 100};
inline constexpr qv::platform::rgb_color k_nesting_light_color{230, 230, 230};
inline constexpr qv::platform::rgb_color k_max_width_color{255, 0, 0};

// The picture is shown this many pixels in from the window's top-left corner.
inline constexpr int k_window_margin = 3;

class ceqn_draw {
public:
    ceqn_draw();
    ~ceqn_draw();
    ceqn_draw(const ceqn_draw&) = delete;
    ceqn_draw& operator=(const ceqn_draw&) = delete;

    using dc_t = qv::platform::draw_context;

    // Off-screen buffers at the size of the equation's bounds.
    void release_buffers();
    bool resize_buffers(dc_t* reference);
    // Repaints the current picture; 0 when nothing was done, else the scale painted.
    int paint();
    // Whitens the margin strips of a window whose origin is (-3, -3) and copies the picture in.
    int copy_to_window(qv::platform::memory_dc* window);
    int blit_to(dc_t* dc, int x, int y);

    // The tree, incrementally and with marks, over the background erase_background left.
    void draw_equation(dc_t* dc, const myrect& origin, const myrect& painted_origin);
    void draw_equation_plain(dc_t* dc, const myrect& target);
    void draw_subtree(dc_t* dc, ceq* node);
    // Paints the part of the bounds that no reusable node covers: the equation's background colour
    // inside the origin rectangle when it has one, white elsewhere.
    void erase_background(dc_t* dc, ceq* root, const myrect& origin, const myrect& painted_origin);
    ceq* draw_tree_with_marks(dc_t* dc, ceq* node, const myrect& origin, const myrect& painted_origin,
                              const myrect& clip);
    void draw_nudged_node(dc_t* dc, const myrect& origin, const myrect& painted_origin, ceq* node);
    int draw_tree(dc_t* dc, ceq* node, const myrect& origin, const myrect& clip);
    void draw_element(dc_t* dc, ceq* node);

    // Caret and selection, by inversion.
    void draw_selection(dc_t* dc);
    void xor_caret(dc_t* dc, const myrect& box_rect, const myrect& caret_rect, int dx);
    void show_caret(dc_t* dc);
    void hide_caret(dc_t* dc);
    void blink_caret(dc_t* dc);
    // Inverts `wanted` minus what is already inverted and keeps `wanted` as the inverted area:
    // a selection that grows inverts only the added part.
    void invert_selection_region(dc_t* dc, const qv::platform::region& wanted);

    // Glyph painting.
    void draw_char(dc_t* dc, const myfont& font, int x, int baseline_y, int code);
    void draw_double_byte_char(dc_t* dc, const myfont& font, int x, int baseline_y, std::uint16_t code);
    void draw_glyph_in_rect(dc_t* dc, const myfont& font, const myrect& target, int code);
    void draw_glyph_in_rect_by_height(dc_t* dc, const myfont& font, const myrect& target, int code);
    void draw_vertical_pieces(dc_t* dc, ceq* node, int top, int extender, int bottom);
    void draw_vertical_brace_pieces(dc_t* dc, ceq* node, int top, int middle, int bottom, int extender);
    void draw_horizontal_pieces(dc_t* dc, ceq* node, int left, int extender, int right);
    void draw_horizontal_brace_pieces(dc_t* dc, ceq* node, int left, int middle, int right, int extender);

    // The equation painted (an editor's, or a plain one) and its editing state (null: none).
    ceqn* equation() const { return eqn; }
    ceqn_paint_state* paint_state() const { return state; }
    // Whether the marks of invisible elements are drawn.
    bool draws_invisible_marks() const { return state != nullptr && state->draw_invisible_marks != 0; }

    std::uint8_t buffers_ready = 0;
    std::unique_ptr<qv::platform::memory_dc> work_dc;
    std::unique_ptr<qv::platform::memory_dc> previous_dc;
    std::unique_ptr<qv::platform::bitmap> work_bitmap;
    std::unique_ptr<qv::platform::bitmap> previous_bitmap;
    std::uint32_t last_blink_tick = 0;
    ceqn_editor* editor = nullptr;
    ceqn* eqn = nullptr;
    ceqn_paint_state* state = nullptr;

private:
    // Rectangles of the work picture (device pixels) that may hold pixels other than white; the
    // rest is still white from an earlier erase, so erasing there again would change nothing.
    std::vector<qv::platform::pixel_rect> work_ink_;
    // The buffers were (re)made: their pictures are not known to agree, so the next paint erases and
    // copies the whole picture.
    bool buffers_fresh_ = true;
    // While a paint draws: where the work picture was drawn on since the last paint (elsewhere it
    // agreed with the previous picture when the paint began); what the paint has drawn so far the
    // work context itself records. Null outside a paint, or when the pictures are not known to agree.
    const qv::platform::dirty_area* unsettled_ = nullptr;
    // The ink rectangles of the leaves a paint has drawn so far (not those it copied or kept).
    std::vector<qv::platform::pixel_rect> walk_drawn_;

    // Whether the work picture still holds the previous picture's pixels everywhere in r (logical
    // pixels, outside what this paint erased), so that copying them over in place would change nothing.
    bool agrees_with_previous(dc_t* dc, const qv::platform::pixel_rect& r) const;
    // Whether the node's ink meets ink this paint has drawn: copying its old pixels would cover that.
    bool meets_drawn_ink(const ceq* node) const;
    void glyph_font(dc_t* dc, const myfont& font, int width, int height, std::uint8_t char_set);
    // The rectangles of the nodes a paint can keep where they are, united by the caller at once.
    void collect_node_rects(ceq* node, const myrect& origin, const myrect& painted_origin,
                            std::vector<qv::platform::pixel_rect>& out);
    void fill_vertical_gap(dc_t* dc, const mychar& ext, int x, int y, int y_end);
    void fill_horizontal_gap(dc_t* dc, const mychar& ext, int baseline, int x, int x_end);
    void selection_rect(const myrect& pos, const myrect& ext, qv::platform::region& out) const;
};

// Marks, drawn in picture coordinates from a node's position rectangle and its extent.
void draw_box_outline(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node);
void draw_nudge_outline(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node,
                        bool solid);
void draw_baseline_mark(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, int baseline,
                        const ceq* node);
void draw_center_line_mark(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node);
void draw_nesting_background(const ceqn* eqn, const ceqn_paint_state* state, qv::platform::draw_context* dc,
                             const myrect& pos, const myrect& ext, const ceq* node);

// The painted state of a node: whether its pixels stay valid, and its box as painted.
void ceq_update_painted_flag(ceq* node);
void ceq_save_painted_box(ceq* node);

// A layout rectangle as pixels, and an equation colour id as the colour painted (null when the id
// is not in the equation's table).
qv::platform::pixel_rect to_pixel_rect(const myrect& r);
bool ceqn_paint_color(const ceqn* eqn, std::int32_t id, qv::platform::rgb_color& out);
// Set while an equation is drawn for vector output (metafiles, printing): element painting then
// draws plain lines where the screen gets filled figures.
bool is_vector_output();
void set_vector_output(bool on);

