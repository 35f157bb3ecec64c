/*
 * Writes an equation's picture body as PostScript by handing an `eps_picture_sink` to the shared
 * picture walk, which calls it entry by entry. `begin_entry` selects the head node's font, and
 * colour, background, glyph-run, path and stroke calls then append operators to `w.out`. Filled
 * rectangles and ellipses are written as calls to the `BUZ0line` and `BUZ0ellipse` operators, and
 * each call marks its block in the writer state. Three members carry font state across calls:
 * `font_` and `selected_` keep a set of stretchy pieces from selecting the same cell font twice,
 * and `stretched_` makes the next node glyph reselect the node's font after a scaled glyph.
 */
#include "export/eps/eps_body.h"

#include <string_view>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/body/picture_walk.h"
#include "export/eps/eps_color.h"
#include "export/eps/eps_emitters.h"
#include "export/eps/eps_font_select.h"
#include "export/eps/eps_text.h"
#include "platform/draw/draw_path.h"

namespace {

// A name with null data gives an empty view, so two unnamed cells compare equal and no null
// pointer reaches the `string_view` constructor.
std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// The body as PostScript: every entry selects its font and colour once; shapes are the procedure
// set's filled rectangles and ellipses or paths filled and stroked as the screen fills and strokes
// them, glyphs are shows. A piece selects its cell's font (measured in layout units) when another
// font was selected before it in the same set of pieces; a show of the node's own glyph after a
// stretched one selects the node's font again.
class eps_picture_sink final : public picture_sink {
public:
    explicit eps_picture_sink(eps_writer_state& w) : w_(w) {}

    // Both flags are cleared because the head's font has just been selected. Because `selected_`
    // is false, the first piece of the entry selects its own cell font even when that font matches
    // the last one remembered.
    void begin_entry(const ceq& head) override {
        eps_write_setfont(w_, &head);
        selected_ = false;
        stretched_ = false;
    }
    void colour(std::int32_t color) override { eps_write_color(w_, color, 0); }
    // The gsave/grestore pair keeps the background colour from carrying over into the entry's own
    // colour. A missing colour id falls back to grey 1 here.
    void background(double left, double top, double right, double bottom, std::int32_t color) override {
        w_.out.append("gsave\r");
        eps_write_color(w_, color, 1);
        fill_rect(left, top, right, bottom);
        w_.out.append("grestore\r");
    }
    void background(const qv::platform::draw_path& fill, double outline, std::int32_t color) override {
        w_.out.append("gsave  %%%% \r");
        eps_write_color(w_, color, 0);
        eps_append_path(w_.out, fill);
        if (outline > 0) {
            // `fill` uses up the current path, so the fill runs inside its own gsave/grestore, and
            // the path is still there for the stroke that follows.
            w_.out.append("gsave fill grestore\r");
            append_stroke(outline);
        } else {
            w_.out.append("fill\r");
        }
        w_.out.append("grestore\r");
    }
    void glyph_run(const epsf_t* first, picture_glyph_run run) override {
        // There is no default case: a run value other than these three writes nothing.
        switch (run) {
            case picture_glyph_run::typed:
                eps_write_char(w_, first);
                break;
            case picture_glyph_run::symbol:
                eps_write_char_run(w_, first);
                break;
            case picture_glyph_run::two_byte:
                eps_write_twobyte_chars(w_, first);
                break;
        }
    }
    void fill_path(const qv::platform::draw_path& figure) override {
        eps_append_path(w_.out, figure);
        w_.out.append("fill\r");
    }
    // Unlike `fill_path`, the segments are written one by one. Close steps write nothing, because
    // the single `closepath` at the end closes the figure.
    void fill_polygon(const qv::platform::draw_path& outline) override {
        using qv::platform::draw_path;
        w_.out.append("newpath\r");
        for (const draw_path::segment& s : outline.segments()) {
            switch (s.kind) {
                case draw_path::step::move:
                case draw_path::step::line:
                    eps_append_points_list(w_.out, {s.p[0][0], s.p[0][1]});
                    w_.out.append(s.kind == draw_path::step::move ? " moveto\r" : " lineto\r");
                    break;
                case draw_path::step::cubic:
                    eps_append_points_list(w_.out, {s.p[0][0], s.p[0][1], s.p[1][0], s.p[1][1], s.p[2][0], s.p[2][1]});
                    w_.out.append(" curveto\r");
                    break;
                case draw_path::step::close:
                    break;
            }
        }
        w_.out.append("closepath fill\r");
    }
    void stroke_path(const qv::platform::draw_path& figure, double width) override {
        eps_append_path(w_.out, figure);
        append_stroke(width);
    }
    void strokes(std::span<const picture_stroke> lines) override {
        // Round caps and joins are set once for the whole batch. Each line then gets its own
        // newpath and its own line width, and the closing grestore puts back the state as it was.
        w_.out.append("gsave 1 setlinecap 1 setlinejoin\r");
        for (const picture_stroke& s : lines) {
            w_.out.append("newpath ");
            eps_append_points_list(w_.out, {s.from_x, s.from_y});
            w_.out.append(" moveto ");
            eps_append_points_list(w_.out, {s.to_x, s.to_y});
            w_.out.append(" lineto ");
            eps_append_points(w_.out, s.width);
            w_.out.append(" setlinewidth stroke\r");
        }
        w_.out.append("grestore\r");
    }

    void begin_pieces() override { selected_ = false; }
    // A font is selected only when no piece in this set has selected one yet, or when the cell's
    // face, size or name differs from the last selection. For example, three pieces in the same
    // font write one `BUZ0sf` and three shows. Only the low byte of the cell's code is shown.
    void piece(const mychar& c, int x, int baseline) override {
        if (!selected_ || !same_font(c)) {
            select_cell_font(c);
            font_ = c;
            selected_ = true;
        }
        eps_write_show(w_, x, baseline, c.code & 0xFF);
    }
    void glyph_in_box(const myrect& box, std::string_view font_name, std::int32_t face, float size_pt,
                      std::uint8_t code) override {
        eps_write_glyph_scaled(w_, box, font_name, face, size_pt, code);
        // Setting the flag makes the next `node_glyph` select the node's font again before it
        // shows.
        stretched_ = true;
    }
    void node_glyph(const ceq& node, double x, double y, unsigned code) override {
        if (stretched_) eps_write_setfont(w_, &node);
        stretched_ = false;
        eps_write_show(w_, x, y, code);
    }
    void ellipse(const myrect& r, double t) override {
        // The stroke width is taken off the box before halving, so the stroked ink stays inside
        // `r`. For example, a 20×10 box with t = 2 gives half axes of 9 and 4 around the box
        // centre. A box no wider than the stroke writes nothing.
        const double half_w = (r.width() - t) / 2.0, half_h = (r.height() - t) / 2.0;
        if (half_w <= 0 || half_h <= 0) return;
        eps_append_points_list(w_.out, {half_w, half_h, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, t});
        w_.out.append(" BUZ0ellipse\r");
        w_.mark(eps_block::ellipse);
    }
    void fill_rect(double left, double top, double right, double bottom) override {
        // The four edges are written in the order left, top, right, bottom as operands of
        // `BUZ0line`.
        eps_append_points_list(w_.out, {left, top, right, bottom});
        w_.out.append(" BUZ0line\r");
        w_.mark(eps_block::line);
    }

private:
    // The path stroked as the screen strokes it, with round ends and joins.
    void append_stroke(double width) {
        w_.out.append("gsave 1 setlinecap 1 setlinejoin ");
        eps_append_points(w_.out, width);
        w_.out.append(" setlinewidth stroke grestore\r");
    }
    // "size /Name BUZ0sf" for a cell measured in layout units.
    void select_cell_font(const mychar& c) {
        const std::string& name = eps_select_font(w_, name_of(c.name), c.face);
        // The cell's size is held in layout units; dividing it by the layout units in one unit
        // gives the size the operator is given.
        eps_append_number(w_.out, c.size / w_.eqn.to_layout(1.0f));
        w_.out.append(" /").append(name).append(" BUZ0sf\r");
        w_.mark(eps_block::fonts);
    }
    bool same_font(const mychar& c) const {
        // Names are compared through `name_of`, so null and empty names count as the same name.
        return c.face == font_.face && c.size == font_.size && name_of(c.name) == name_of(font_.name);
    }

    eps_writer_state& w_;
    mychar font_;
    bool selected_ = false;
    bool stretched_ = false;
};

}  // namespace

void eps_write_body(eps_writer_state& w, const picture_records& records) {
    eps_picture_sink sink(w);
    walk_picture(w.eqn, records, sink);
}
