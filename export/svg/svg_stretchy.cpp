/*
 * Picks and runs the SVG drawer for each stretchy symbol code, and holds the drawers built here.
 * Symbols made of glyphs (fences, wide accents, integrals, divisions) pass their record chain to
 * shared placement routines through an svg_glyph_sink. The sink turns each placed piece, boxed
 * glyph, ellipse or rectangle into SVG elements. Frames and arrows walk the records themselves,
 * build outline paths, and fill or stroke them. Every drawer takes the writer state and the first
 * record of a chain linked by next, and each walk stops at the first record without a node.
 */
#include "export/svg/svg_stretchy.h"

#include <string_view>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/body/stretchy_glyphs.h"
#include "export/svg/svg_figures.h"
#include "export/svg/svg_text.h"
#include "layout/stretchy/arrows/arrow_geometry.h"
#include "layout/stretchy/frames/frame_draw.h"
#include "platform/draw/draw_path.h"

namespace {

// Gives an empty view when the string has no data, so no view is ever built from a null pointer.
std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// Writes the glyphs of the shared placement as "text" elements in the colour of the entry (the
// records of one entry share it).
class svg_glyph_sink final : public stretchy_glyph_sink {
public:
    // The colour is read once from the first record's node and used for every piece. It is 0 when
    // there is no record or no node.
    svg_glyph_sink(svg_writer_state& w, const epsf_t* first)
        : w_(w), color_(first != nullptr && first->node != nullptr ? first->node->color : 0) {}

    // Only the low byte of the piece's code is written. The piece's size is divided by
    // w_.eqn.to_layout(1.0f) to give the size_pt that svg_write_glyph takes.
    void piece(const mychar& c, int x, int baseline) override {
        svg_write_glyph(w_, x, baseline, c.code & 0xFF, name_of(c.name), c.size / w_.eqn.to_layout(1.0f), c.face,
                        color_);
    }
    void glyph_in_box(const myrect& box, std::string_view font_name, std::int32_t face, float size_pt,
                      std::uint8_t code) override {
        svg_write_glyph_in_box(w_, box, font_name, face, size_pt, code, color_);
    }
    // Unlike the other callbacks, this one takes the font, size, face and colour from the given
    // node, not from the sink's shared colour.
    void node_glyph(const ceq& node, double x, double y, unsigned code) override {
        svg_write_glyph(w_, x, y, code, name_of(w_.eqn.font_name_ref(&node)), w_.eqn.font_size_pt_for_node(&node),
                        w_.eqn.face_for_node(&node), node.color);
    }
    // Each radius is half the extent minus the stroke width, so the stroke stays inside r. For
    // example, a rect 20 wide with t = 2 gives rx = 9. Nothing is written when either radius is
    // zero or negative.
    void ellipse(const myrect& r, double t) override {
        const double half_w = (r.width() - t) / 2.0, half_h = (r.height() - t) / 2.0;
        if (half_w <= 0 || half_h <= 0) return;
        w_.open("ellipse", 1);
        w_.attr_units("cx", (r.left + r.right) / 2.0);
        w_.attr_units("cy", (r.top + r.bottom) / 2.0);
        w_.attr_units("rx", half_w);
        w_.attr_units("ry", half_h);
        w_.attr_units("stroke-width", t);
        w_.attr_color("stroke", color_);
        w_.attr("fill", "none");
        w_.end_empty();
    }
    void fill_rect(double left, double top, double right, double bottom) override {
        svg_fill_rect(w_, left, top, right, bottom, color_);
    }

private:
    svg_writer_state& w_;
    std::int32_t color_;
};

// The vertical arrows, which the pictures draw nothing for.
void svg_draw_nothing(svg_writer_state&, const epsf_t*) {}

// The table is indexed by stretchy code, so entries must stay in the order of the codes. Codes in
// the same family share one drawer, which tells them apart by the records it is given.
const svg_drawer svg_draw_table[cvariable_code_count] = {
    svg_draw_radical,                 // sqrt
    svg_draw_integral,                // integral
    svg_draw_integral,                // ointegral
    svg_draw_fence_glyphs,            // lparen
    svg_draw_fence_glyphs,            // rparen
    svg_draw_fence_glyphs,            // lbracket
    svg_draw_fence_glyphs,            // rbracket
    svg_draw_fence_glyphs,            // lbrace
    svg_draw_fence_glyphs,            // rbrace
    svg_draw_langle,                  // langle
    svg_draw_rangle,                  // rangle
    svg_draw_fence_glyphs,            // lfloor
    svg_draw_fence_glyphs,            // rfloor
    svg_draw_fence_glyphs,            // lceil
    svg_draw_fence_glyphs,            // rceil
    svg_draw_wide,                    // overbrace
    svg_draw_wide,                    // underbrace
    svg_draw_wide,                    // overbracket
    svg_draw_wide,                    // underbracket
    svg_draw_wide,                    // overparen
    svg_draw_wide,                    // underparen
    svg_draw_slash,                   // slash
    svg_draw_line,                    // vertical_line
    svg_draw_line,                    // horizontal_line
    svg_draw_vertical_double_line,    // vertical_double_line
    svg_draw_horizontal_double_line,  // horizontal_double_line
    svg_draw_nothing,                 // uparrow
    svg_draw_nothing,                 // downarrow
    svg_draw_nothing,                 // updownarrow
    svg_draw_arrows,                  // leftarrow
    svg_draw_arrows,                  // rightarrow
    svg_draw_arrows,                  // leftrightarrow
    svg_draw_division,                // division
    svg_draw_fence_glyphs,            // lbbracket
    svg_draw_fence_glyphs,            // rbbracket
    svg_draw_division,                // rdivision
    svg_draw_backslash,               // backslash
    svg_draw_cross,                   // cross
    svg_draw_box,                     // box
    svg_draw_fence_glyphs,            // lopenbracket
    svg_draw_fence_glyphs,            // ropenbracket
    svg_draw_wide,                    // overtilde
    svg_draw_wide,                    // overhat
    svg_draw_integral,                // oint_arrow_r
    svg_draw_integral,                // oint_arrow_l
    svg_draw_arrows,                  // sright_lleft_arrows
    svg_draw_arrows,                  // lright_sleft_arrows
    svg_draw_arrows,                  // lright_lleft_arrows
    svg_draw_arrows,                  // sright_lleft_harpoons
    svg_draw_arrows,                  // lright_sleft_harpoons
    svg_draw_arrows,                  // lright_lleft_harpoons
    svg_draw_arrows,                  // left_harpoon_up
    svg_draw_arrows,                  // left_harpoon_down
    svg_draw_arrows,                  // right_harpoon_up
    svg_draw_arrows,                  // right_harpoon_down
    svg_draw_angle_division,          // angle_division
    svg_draw_angle_division,          // angle_division_variable
    svg_draw_vertical_triple_line,    // vertical_triple_line
    svg_draw_horizontal_triple_line,  // horizontal_triple_line
    svg_draw_line,                    // horizontal_transparent_line
    svg_draw_horizontal_double_line,  // horizontal_double_line_b
    svg_draw_horizontal_double_line,  // horizontal_double_line_c
    svg_draw_radical,                 // rsqrt
};

}  // namespace

// A code below 0 or at or above cvariable_code_count gets the no-op drawer, so the table is never
// indexed out of range. For example, code -1 draws nothing.
svg_drawer svg_stretchy_drawer(int code) {
    return code >= 0 && code < cvariable_code_count ? svg_draw_table[code] : svg_draw_nothing;
}

// Each glyph drawer builds a fresh sink on every call. The shared routine decides where the glyphs
// go, and the sink only turns them into SVG.
void svg_draw_fence_glyphs(svg_writer_state& w, const epsf_t* first) {
    svg_glyph_sink sink(w, first);
    draw_fence_glyphs(w.eqn, first, sink);
}

void svg_draw_wide(svg_writer_state& w, const epsf_t* first) {
    svg_glyph_sink sink(w, first);
    draw_wide_glyphs(w.eqn, first, sink);
}

void svg_draw_integral(svg_writer_state& w, const epsf_t* first) {
    svg_glyph_sink sink(w, first);
    draw_integral_glyphs(w.eqn, first, sink);
}

void svg_draw_division(svg_writer_state& w, const epsf_t* first) {
    svg_glyph_sink sink(w, first);
    draw_division_glyphs(w.eqn, first, sink);
}

void svg_write_integral_element(svg_writer_state& w, const epsf_t* first) {
    svg_glyph_sink sink(w, first);
    draw_integral_element_glyphs(w.eqn, first, sink);
}

// Each record gets its own figure in its own node's colour. A banded figure is filled, and any
// other figure is stroked at figure.width.
void svg_draw_box(svg_writer_state& w, const epsf_t* first) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const frame_figure_path figure = frame_outline_figure(w.eqn, r->node, r->rect);
        if (figure.bands)
            svg_fill_figure(w, figure.path, r->node->color);
        else
            svg_stroke_figure(w, figure.path, figure.width, r->node->color);
    }
}

// The frame is the content node's next sibling, the template's second child. A record is skipped
// when there is no frame, when back_color is 0 or 1 as unsigned, or when the writer cannot use the
// colour. A negative back_color becomes large after the cast and so passes the test.
void svg_write_box_background(svg_writer_state& w, const epsf_t* first) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const ceq* content = r->node->first_child;
        const ceq* frame = content != nullptr ? content->next : nullptr;
        if (frame == nullptr || static_cast<std::uint32_t>(frame->back_color) <= 1 || !w.has_color(frame->back_color))
            continue;
        // The frame's box is relative to its template's.
        myrect box = frame->box;
        // For example, a frame box at left 4 inside a record at left 100 ends up at left 104.
        box.offset(r->rect.left, r->rect.top);
        const frame_fill_path fill = frame_fill_figure(w.eqn, frame, box, r->rect);
        // An empty fill path writes nothing, not even the outline.
        if (fill.path.is_empty()) continue;
        svg_fill_figure(w, fill.path, frame->back_color);
        // The outline is stroked in the fill colour, over the fill, only when fill.outline is
        // positive.
        if (fill.outline > 0) svg_stroke_figure(w, fill.path, fill.outline, frame->back_color);
    }
}

void svg_draw_arrows(svg_writer_state& w, const epsf_t* first) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const ceq& n = *r->node;
        // The heads are scaled to the size level of the template that holds the arrow, and an
        // arrowhead record that cannot draw is replaced by the built-in head, as on the screen.
        const std::int32_t level = n.parent != nullptr ? n.parent->size_index() : n.size_index();
        for (const arrow_outline& outline : arrow_outlines(w.eqn, n.subkind, level, r->rect)) {
            // An outline of fewer than three points encloses no area, so it is skipped.
            if (outline.size() < 3) continue;
            qv::platform::draw_path p;
            // The outline names pixels; the figure runs through their centres.
            for (std::size_t i = 0; i < outline.size(); ++i) {
                if (i == 0)
                    p.move_to(outline[i].x + 0.5, outline[i].y + 0.5);
                else
                    p.line_to(outline[i].x + 0.5, outline[i].y + 0.5);
            }
            // The path is closed back to its first point and then filled, never stroked, in the
            // node's colour.
            p.close();
            svg_fill_figure(w, p, n.color);
        }
    }
}
