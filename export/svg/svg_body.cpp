/*
 * Draws the body of an SVG picture: svg_write_body runs the picture walk over the equation's
 * records with an svg_picture_sink, then writes the writer state's text layer. The sink turns each
 * walk callback into elements through the svg_figures and svg_text writers. Shapes are coloured
 * with color_, which begin_entry takes from the entry's head node. begin_record and end_record
 * bracket each record: they set the writer's reading rank, and for a symbol that stands for a
 * whole character they write that character's text and keep glyph_text_replaced set until the
 * record ends.
 */
#include "export/svg/svg_body.h"

#include <string_view>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/body/picture_text.h"
#include "export/body/picture_walk.h"
#include "export/body/reading_order.h"
#include "export/svg/svg_figures.h"
#include "export/svg/svg_text.h"
#include "platform/draw/draw_path.h"

namespace {

// Gives an empty view when the string's data pointer is null, rather than building a view from it.
std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// The picture as SVG elements: every shape and glyph names its colour, the colour of its entry (the
// records of one entry share it); a background whose colour the equation does not have is left out.
class svg_picture_sink final : public picture_sink {
public:
    explicit svg_picture_sink(svg_writer_state& w) : w_(w), order_(w.eqn.root) {}

    void begin_entry(const ceq& head) override { color_ = head.color; }
    // Colour changes reported by the walk are ignored: shapes take the entry's colour set in
    // begin_entry.
    void colour(std::int32_t) override {}
    void background(double left, double top, double right, double bottom, std::int32_t color) override {
        if (w_.has_color(color)) svg_fill_rect(w_, left, top, right, bottom, color);
    }
    void background(const qv::platform::draw_path& fill, double outline, std::int32_t color) override {
        if (!w_.has_color(color)) return;
        svg_fill_figure(w_, fill, color);
        if (outline > 0) svg_stroke_figure(w_, fill, outline, color);
    }
    void glyph_run(const epsf_t* first, picture_glyph_run run) override {
        switch (run) {
            case picture_glyph_run::typed:
                svg_write_typed_chars(w_, first);
                break;
            case picture_glyph_run::symbol:
                svg_write_symbol_chars(w_, first);
                break;
            case picture_glyph_run::two_byte:
                svg_write_twobyte_chars(w_, first);
                break;
        }
    }
    void fill_path(const qv::platform::draw_path& figure) override { svg_fill_figure(w_, figure, color_); }
    void fill_polygon(const qv::platform::draw_path& outline) override { svg_fill_figure(w_, outline, color_); }
    void stroke_path(const qv::platform::draw_path& figure, double width) override {
        svg_stroke_figure(w_, figure, width, color_);
    }
    // One path per stroke, since the strokes differ in width.
    void strokes(std::span<const picture_stroke> lines) override {
        for (const picture_stroke& s : lines) svg_stroke_line(w_, s.from_x, s.from_y, s.to_x, s.to_y, s.width, color_);
    }

    void piece(const mychar& c, int x, int baseline) override {
        // The code is cut to its low byte. The size is divided by the layout size of 1.0, so a
        // size of 240 with to_layout(1.0f) at 20 is passed as 12.
        svg_write_glyph(w_, x, baseline, c.code & 0xFF, name_of(c.name), c.size / w_.eqn.to_layout(1.0f), c.face,
                        color_);
    }
    void glyph_in_box(const myrect& box, std::string_view font_name, std::int32_t face, float size_pt,
                      std::uint8_t code) override {
        svg_write_glyph_in_box(w_, box, font_name, face, size_pt, code, color_);
    }
    // Unlike the other glyph callbacks, a node's glyph takes its font, size, face and colour from
    // the node itself through the equation, not from color_.
    void node_glyph(const ceq& node, double x, double y, unsigned code) override {
        svg_write_glyph(w_, x, y, code, name_of(w_.eqn.font_name_ref(&node)), w_.eqn.font_size_pt_for_node(&node),
                        w_.eqn.face_for_node(&node), node.color);
    }
    void ellipse(const myrect& r, double t) override {
        // The radii shrink by the stroke width so the stroke, centred on the outline, stays inside
        // the rectangle: a 100 by 40 box with t = 4 gives rx 48 and ry 18. A box no wider or
        // taller than the stroke draws nothing.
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

    // Asking for every record makes begin_record and end_record fire around each one.
    bool wants_records(const ceq&) const override { return true; }
    // The text of a record goes into the text layer at its node's reading rank; a symbol that stands
    // for a character as a whole (picture_text.h) reads as that character, whatever it is drawn with.
    void begin_record(const epsf_t& r) override {
        const ceq& n = *r.node;
        // The rank is set before the symbol check, so every record's text takes its own node's
        // rank, not the previous record's.
        w_.reading_rank = order_.rank_of(&n);
        const std::uint32_t character = picture_symbol_character(n);
        // Zero means the node stands for no single character: only the rank is set.
        if (character == 0) return;
        svg_write_symbol_text(w_, r.rect, name_of(w_.eqn.font_name_ref(&n)), w_.eqn.font_size_pt_for_node(&n), n.color,
                              character);
        // Stays set until end_record, so it covers the glyphs drawn inside this record.
        w_.glyph_text_replaced = true;
    }
    void end_record(const epsf_t&) override { w_.glyph_text_replaced = false; }

private:
    svg_writer_state& w_;
    // Built once from the equation's root when the sink is made, so each record looks its rank up
    // instead of recomputing the order.
    const reading_order order_;
    std::int32_t color_ = 0;
};

}  // namespace

void svg_write_body(svg_writer_state& w, const picture_records& records) {
    svg_picture_sink sink(w);
    // The text layer is written only after the walk, once every record has set its rank and text.
    walk_picture(w.eqn, records, sink);
    w.write_text_layer();
}
