/*
 * Adapts the shared stretchy-glyph placement to EPS output. Each public drawer makes an
 * eps_glyph_sink on the writer state and hands it to the matching shared draw routine, which calls
 * the sink back in drawing order. The sink appends shows, scaled glyphs, ellipses and filled
 * rectangles to w.out and marks the prolog blocks it uses.
 */
#include "export/eps/eps_stretchy.h"

#include <string_view>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "export/body/stretchy_glyphs.h"
#include "export/eps/eps_emitters.h"
#include "export/eps/eps_font_select.h"
#include "export/eps/eps_text.h"

namespace {

// A null buffer gives an empty view, so two unnamed cells compare as the same name.
std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// Writes the glyphs of the shared placement as shows: a piece selects its cell's font (measured in
// layout units) when another font was selected before it in the same set of pieces; a show of the
// node's own glyph after a stretched one selects the node's font again.
class eps_glyph_sink final : public stretchy_glyph_sink {
public:
    explicit eps_glyph_sink(eps_writer_state& w) : w_(w) {}

    // Each set of pieces selects a font before its first show, whatever the drawing before it left
    // selected.
    void begin_pieces() override { selected_ = false; }
    void piece(const mychar& c, int x, int baseline) override {
        // Pieces in one font select it once; e.g. three pieces of one cell give one selection and
        // three shows.
        if (!selected_ || !same_font(c)) {
            select_cell_font(c);
            font_ = c;
            selected_ = true;
        }
        // Only the low byte of the cell's code is shown.
        eps_write_show(w_, x, baseline, c.code & 0xFF);
    }
    void glyph_in_box(const myrect& box, std::string_view font_name, std::int32_t face, float size_pt,
                      std::uint8_t code) override {
        eps_write_glyph_scaled(w_, box, font_name, face, size_pt, code);
        // Remembers the stretched glyph so that the next node glyph selects the node's font again.
        stretched_ = true;
    }
    void node_glyph(const ceq& node, double x, double y, unsigned code) override {
        if (stretched_) eps_write_setfont(w_, &node);
        stretched_ = false;
        eps_write_show(w_, x, y, code);
    }
    void ellipse(const myrect& r, double t) override {
        const double half_w = (r.width() - t) / 2.0, half_h = (r.height() - t) / 2.0;
        // The axes are reduced by the stroke width; when the stroke is as wide as the box nothing
        // is drawn.
        if (half_w <= 0 || half_h <= 0) return;
        eps_append_points_list(w_.out, {half_w, half_h, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, t});
        w_.out.append(" BUZ0ellipse\r");
        w_.mark(eps_block::ellipse);
    }
    void fill_rect(double left, double top, double right, double bottom) override {
        eps_append_points_list(w_.out, {left, top, right, bottom});
        w_.out.append(" BUZ0line\r");
        w_.mark(eps_block::line);
    }

private:
    // "size /Name BUZ0sf" for a cell measured in layout units.
    void select_cell_font(const mychar& c) {
        const std::string& name = eps_select_font(w_, name_of(c.name), c.face);
        // The cell's size is in layout units; dividing by w.eqn.to_layout(1.0f) gives the size
        // written before BUZ0sf.
        eps_append_number(w_.out, c.size / w_.eqn.to_layout(1.0f));
        w_.out.append(" /").append(name).append(" BUZ0sf\r");
        w_.mark(eps_block::fonts);
    }
    bool same_font(const mychar& c) const {
        return c.face == font_.face && c.size == font_.size && name_of(c.name) == name_of(font_.name);
    }

    eps_writer_state& w_;
    mychar font_;
    bool selected_ = false;
    bool stretched_ = false;
};

}  // namespace

void eps_draw_fence_glyphs(eps_writer_state& w, const epsf_t* first) {
    eps_glyph_sink sink(w);
    draw_fence_glyphs(w.eqn, first, sink);
}

void eps_draw_wide(eps_writer_state& w, const epsf_t* first) {
    eps_glyph_sink sink(w);
    draw_wide_glyphs(w.eqn, first, sink);
}

void eps_draw_integral(eps_writer_state& w, const epsf_t* first) {
    eps_glyph_sink sink(w);
    draw_integral_glyphs(w.eqn, first, sink);
}

void eps_draw_division(eps_writer_state& w, const epsf_t* first) {
    eps_glyph_sink sink(w);
    draw_division_glyphs(w.eqn, first, sink);
}

void eps_write_integral_element(eps_writer_state& w, const epsf_t* first) {
    eps_glyph_sink sink(w);
    draw_integral_element_glyphs(w.eqn, first, sink);
}
