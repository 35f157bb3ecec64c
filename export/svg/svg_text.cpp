#include "export/svg/svg_text.h"

#include <algorithm>
#include <cstdint>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/body/export_layout.h"
#include "export/svg/svg_figures.h"
#include "export/svg/svg_glyph_defs.h"
#include "layout/elements/chars/char_layout.h"
#include "layout/elements/operators/elem_largeop.h"
#include "platform/system/system.h"

namespace {

constexpr unsigned k_first_xml_char = 0x20;
constexpr unsigned k_symbol_area = 0xF000;
constexpr unsigned k_last_ascii = 127;
constexpr std::uint8_t k_hyphen = 45;
// Outside the editor's own faces these two slots are the code page's en and em dash.
constexpr int k_en_dash_slot = 208;
constexpr int k_em_dash_slot = 209;
constexpr int k_en_dash = 150;
constexpr int k_em_dash = 151;
// A scale below this many layout units is taken as one unit.
constexpr int k_least_extent = 2;

std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

bool is_editor_face(std::string_view name) { return name.size() >= 2 && name[0] == 'Q' && name[1] == 'V'; }

// The element's start up to its text: "<text" and the attributes of font, position, face and colour.
// A glyph drawn from its outline keeps its text, transparent, for searching and copying.
void open_text(svg_writer_state& w, std::string_view x, std::string_view y, std::string_view font_name, double size_pt,
               int face, std::int32_t color, bool transparent) {
    svg_writer_state::text_parts& run = w.text_run;
    if (size_pt == run.size_pt && font_name == run.font) {
        w.out.append(run.head);
    } else {
        const std::size_t from = w.out.size();
        w.open("text", 1);
        w.attr_plain("font-size", w.size_text(size_pt));
        w.attr("font-family", font_name);
        run.head.assign(w.out.view().substr(from));
        run.font.assign(font_name);
        run.size_pt = size_pt;
    }
    w.attr_plain("x", x);
    w.attr_plain("y", y);
    face &= myfont_bold | myfont_italic;
    if (face == run.face && color == run.color && transparent == run.transparent) {
        w.out.append(run.tail);
        return;
    }
    const std::size_t from = w.out.size();
    if ((face & myfont_bold) != 0) w.attr_plain("font-weight", "bold");
    if ((face & myfont_italic) != 0) w.attr_plain("font-style", "italic");
    w.attr_color("fill", color);
    if (transparent) w.attr_plain("fill-opacity", "0");
    run.tail.assign(w.out.view().substr(from));
    run.face = face;
    run.color = color;
    run.transparent = transparent;
}

char* put(char* at, std::string_view s) {
    svg_copy_chars(at, s.data(), s.size());
    return at + s.size();
}

// The transformation of a glyph: scales sx and sy, then the origin (x, y).
void append_matrix(svg_out_buffer& out, std::string_view sx, std::string_view sy, std::string_view x,
                   std::string_view y) {
    constexpr std::string_view k_start = " transform=\"matrix(", k_zeros = " 0 0 ", k_end = ")\"";
    char* at =
        out.room(k_start.size() + k_zeros.size() + k_end.size() + 2 + sx.size() + sy.size() + x.size() + y.size());
    at = put(put(put(at, k_start), sx), k_zeros);
    at = put(at, sy);
    *at++ = ' ';
    at = put(at, x);
    *at++ = ' ';
    out.commit(put(put(at, y), k_end));
}

// With the glyph definitions on, a glyph of a product face is drawn from its outline: a "use" of its
// definition scaled by (sx, sy) thousandths of an em to the point and moved to (x, y), points. False
// when the glyph is left to the viewer's fonts.
bool place_outline(svg_writer_state& w, std::string_view font_name, int face, unsigned code, std::string_view sx,
                   std::string_view sy, std::string_view x, std::string_view y, std::int32_t color) {
    if (!w.embed_glyphs || code > 0xFFFF) return false;
    const svg_glyph_outline* g = w.use_glyph(font_name, face, static_cast<std::uint16_t>(code));
    if (g == nullptr) return false;
    if (g->d.empty()) return true;  // nothing to draw
    w.open("use", 1);
    w.out.append(" xlink:href=\"#").append(g->id).push_back('"');
    append_matrix(w.out, sx, sy, x, y);
    w.attr_color("fill", color);
    w.end_empty();
    return true;
}

void write_char(svg_writer_state& w, std::string_view font_name, unsigned code) {
    const unsigned value = svg_char_value(font_name, code);
    if (value <= k_last_ascii) {
        const char c = static_cast<char>(value);
        w.text(std::string_view(&c, 1));
    } else {
        w.char_ref(value);
    }
}

// The origin of a node's glyph at a record: typed and symbol characters, accents.
double char_x(const epsf_t& r, const ceq& n) { return n.extent.left + r.rect.left - n.cell.origin_x; }
double char_y(const epsf_t& r, const ceq& n) { return n.extent.bottom + r.rect.top + n.cell.glyph_box().top + 1; }

void node_glyph(svg_writer_state& w, const ceq& n, double x, double y, unsigned code) {
    svg_write_glyph(w, x, y, code, name_of(w.eqn.font_name_ref(&n)), w.eqn.font_size_pt_for_node(&n),
                    w.eqn.face_for_node(&n), n.color);
}

}  // namespace

unsigned svg_char_value(std::string_view font_name, unsigned code) {
    if (code >= k_first_xml_char && code <= k_last_ascii) return code;  // the same in every face
    if (svg_is_product_family(font_name)) return code < k_first_xml_char ? k_symbol_area + code : code;
    if (code < k_first_xml_char) return k_symbol_area + code;
    const int mapped = qv::platform::map_c1_char(static_cast<int>(code));
    // The five codes the code page leaves undefined keep their own value.
    return mapped > 0 ? static_cast<unsigned>(mapped) : code;
}

void svg_write_glyph(svg_writer_state& w, double x, double y, unsigned code, std::string_view font_name, double size_pt,
                     int face, std::int32_t color) {
    const svg_number xs(x * svg_writer_state::k_points), ys(y * svg_writer_state::k_points);
    bool drawn = false;
    if (w.embed_glyphs) {
        const std::string_view em = w.em_text(size_pt);
        drawn = place_outline(w, font_name, face, code, em, em, xs, ys, color);
    }
    open_text(w, xs, ys, font_name, size_pt, face, color, drawn);
    w.end_start();
    write_char(w, font_name, code);
    w.out.append("</text>");
}

void svg_write_glyph_in_box(svg_writer_state& w, const myrect& box, std::string_view font_name, int face, float size_pt,
                            std::uint8_t code, std::int32_t color) {
    mychar c;
    c.name.assign(font_name.data(), static_cast<std::uint32_t>(font_name.size()));
    c.face = face;
    if (size_pt > 0) c.size = size_pt;
    c.code = code;
    c.measure(static_cast<float>(k_export_scale));
    const myrect g = c.glyph_box();
    auto at_least = [](int v) { return v < k_least_extent ? 1.0 : static_cast<double>(v); };
    const double bw = at_least(box.width()), bh = at_least(box.height());
    const double gw = at_least(g.width()), gh = at_least(g.height());
    const double sx = bw / gw, sy = bh / gh;
    // The ink starts at the box's left edge and ends one unit below its bottom edge.
    const svg_number xs((std::min(box.left, box.right) - c.origin_x * sx) * svg_writer_state::k_points);
    const svg_number ys((g.top * sy + std::max(box.top, box.bottom) + 1) * svg_writer_state::k_points);
    const double em = c.size / k_svg_glyph_units_per_em;
    const bool drawn = w.embed_glyphs &&
                       place_outline(w, font_name, face, code, svg_number(sx * em), svg_number(sy * em), xs, ys, color);
    open_text(w, "0", "0", font_name, c.size, face, color, drawn);
    append_matrix(w.out, svg_number(sx), svg_number(sy), xs, ys);
    w.end_start();
    write_char(w, font_name, code);
    w.out.append("</text>");
}

void svg_write_typed_chars(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        if (n.kind != ceq_kind_char || n.subkind != ceq_char_typed) return;
        const mystring& font = w.eqn.font_name_ref(&n);
        if (mychar_is_widened_dash(n.code, font)) {
            myrect ink = n.extent;
            ink.offset(r.rect.left, r.rect.top);
            svg_write_glyph_in_box(w, ink, name_of(font), 0,
                                   static_cast<float>(qv::platform::trunc_to_int(w.eqn.font_size_pt_for_node(&n))),
                                   k_hyphen, n.color);
            return;
        }
        int code = n.code;
        if (!is_editor_face(name_of(font))) {
            if (code == k_en_dash_slot) code = k_en_dash;
            if (code == k_em_dash_slot) code = k_em_dash;
        }
        node_glyph(w, n, char_x(r, n), char_y(r, n), static_cast<unsigned>(code & 0xFFFF));
    });
}

void svg_write_symbol_chars(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first,
                  [&](const epsf_t& r, const ceq& n) { node_glyph(w, n, char_x(r, n), char_y(r, n), n.cell.code); });
}

void svg_write_twobyte_chars(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const double x = r.rect.left - n.cell.origin_x;
        const double y = r.rect.bottom - n.cell.descent + 1;
        // A character of two bytes is the Unicode character of its code.
        const unsigned code = static_cast<std::uint16_t>(n.code);
        const std::string_view font = name_of(w.eqn.font_name_ref(&n));
        const int face = w.eqn.face_for_node(&n);
        open_text(w, svg_number(x * svg_writer_state::k_points), svg_number(y * svg_writer_state::k_points), font,
                  w.eqn.font_size_pt_for_node(&n), face, n.color, false);
        w.end_start();
        if (code >= k_first_xml_char && code <= k_last_ascii) {
            const char c = static_cast<char>(code);
            w.text(std::string_view(&c, 1));
        } else {
            w.char_ref(code < k_first_xml_char || (code >= 0xD800 && code < 0xE000) ? 0xFFFD : code);
        }
        w.out.append("</text>");
    });
}

void svg_write_largeop(svg_writer_state& w, const epsf_t* first) {
    // Every sign the layout made room for, side by side.
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const int count = glyph_sign_count(&n);
        for (int i = 0; i < count; ++i)
            node_glyph(w, n, r.rect.left + i * n.cell.advance - n.cell.origin_x,
                       n.cell.glyph_box().top + r.rect.bottom + 1, n.cell.code);
    });
}

void svg_write_widesymbol(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        node_glyph(w, n, r.rect.left - n.cell.origin_x, n.cell.glyph_box().top + r.rect.bottom + 1, n.cell.code);
    });
}

void svg_write_accent(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const auto* info = dynamic_cast<const cinfo_accent*>(n.info);
        const int accent = info != nullptr ? info->accent : -1;
        const myrect& b = r.rect;
        const int t = std::max(n.code, 1);
        switch (accent) {
            case caccent_midbar:
            case caccent_vertical_bar:
                svg_fill_rect(w, b.left, b.top, b.right, b.bottom, n.color);
                break;
            case caccent_double_bar:
                svg_fill_rect(w, b.left, b.top, b.right, b.top + t, n.color);
                svg_fill_rect(w, b.left, b.bottom - t, b.right, b.bottom, n.color);
                break;
            case caccent_double_vertical_bar:
                svg_fill_rect(w, b.left, b.top, b.left + t, b.bottom, n.color);
                svg_fill_rect(w, b.right - t, b.top, b.right, b.bottom, n.color);
                break;
            default:
                node_glyph(w, n, char_x(r, n), char_y(r, n), n.cell.code);
                break;
        }
    });
}
