#include "export/svg/svg_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/body/export_layout.h"
#include "export/body/picture_text.h"
#include "export/body/product_chars.h"
#include "export/svg/svg_glyph_defs.h"
#include "layout/elements/chars/char_layout.h"
#include "platform/system/system.h"

namespace {

constexpr unsigned k_last_ascii = 127;
constexpr unsigned k_last_byte_code = 255;
// A scale below this many layout units is taken as one unit.
constexpr int k_least_extent = 2;

std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

char* put(char* at, std::string_view s) {
    copy_short(at, s.data(), s.size());
    return at + s.size();
}

char* put_kept(char* at, const std::string& s) {
    svg_copy_kept(at, s.data(), s.size());
    return at + s.size();
}

// The start of the "text" elements of a font and size up to the position ("<text", the font size and
// family), with the scale of the outline's "use" (the size over the thousand units of its em) and
// whether the font is one of the product's faces. Glyphs alternate among a few fonts and sizes
// (letters, digits, operators, scripts), and the next equation has the same: each thread keeps the
// last few it made. They depend on nothing else (the indentation aside, which is part of the key).
struct glyph_font {
    bool valid = false;
    bool indent = false;
    std::string font;
    double size_pt = 0;
    std::string head;
    std::string em;
    bool product = false;
    // What each code of a product face shows (null for other faces).
    const std::uint32_t* chars = nullptr;
};

struct glyph_font_memo {
    std::array<glyph_font, k_svg_glyph_fonts_kept> fonts;
    std::size_t last = 0;  // the entry found last, looked at first
    std::size_t next = 0;  // the entry replaced next
};

glyph_font_memo& thread_glyph_fonts() {
    thread_local glyph_font_memo m;
    return m;
}

// The kept start of the "text" elements of a font and size, made when the font or size is not among
// those kept (then replacing the one made longest ago).
const glyph_font& glyph_font_of(svg_writer_state& w, std::string_view font_name, double size_pt) {
    glyph_font_memo& m = thread_glyph_fonts();
    const auto matches = [&](const glyph_font& f) {
        return f.valid && f.size_pt == size_pt && f.indent == w.indent && f.font == font_name;
    };
    if (matches(m.fonts[m.last])) return m.fonts[m.last];
    for (std::size_t i = 0; i < m.fonts.size(); ++i) {
        if (matches(m.fonts[i])) {
            m.last = i;
            return m.fonts[i];
        }
    }
    const std::size_t i = m.next;
    m.next = (i + 1) % m.fonts.size();
    m.last = i;
    glyph_font& f = m.fonts[i];
    f.valid = true;
    f.indent = w.indent;
    f.font.assign(font_name);
    f.size_pt = size_pt;
    f.product = svg_is_product_family(font_name);
    f.chars = f.product ? product_char_table(font_name) : nullptr;
    f.em.clear();
    svg_append_number(f.em, size_pt / k_svg_glyph_units_per_em);
    // Written by the element writer (which escapes the family name), kept, and taken back: the caller
    // writes it from the kept text.
    std::string size;
    svg_append_number(size, size_pt);
    const std::size_t from = w.out.size();
    w.open("text", 1);
    w.attr_plain("font-size", size);
    w.attr("font-family", font_name);
    f.head.assign(w.out.view().substr(from));
    w.out.drop_back(f.head.size());
    return f;
}

// The kept attributes after the position for a face, colour and transparency, made likewise.
const std::string& glyph_tail_of(svg_writer_state& w, int face, std::int32_t color, bool transparent) {
    const auto matches = [&](const svg_writer_state::glyph_style& s) {
        return s.valid && s.face == face && s.color == color && s.transparent == transparent;
    };
    if (matches(w.glyph_styles[w.glyph_style_last])) return w.glyph_styles[w.glyph_style_last].tail;
    for (std::size_t i = 0; i < w.glyph_styles.size(); ++i) {
        if (matches(w.glyph_styles[i])) {
            w.glyph_style_last = i;
            return w.glyph_styles[i].tail;
        }
    }
    const std::size_t i = w.glyph_style_next;
    w.glyph_style_next = (i + 1) % w.glyph_styles.size();
    w.glyph_style_last = i;
    svg_writer_state::glyph_style& s = w.glyph_styles[i];
    s.valid = true;
    s.face = face;
    s.color = color;
    s.transparent = transparent;
    s.tail.clear();
    if ((face & myfont_bold) != 0) s.tail.append(" font-weight=\"bold\"");
    if ((face & myfont_italic) != 0) s.tail.append(" font-style=\"italic\"");
    s.tail.append(" fill=\"").append(w.color_chars(color)).push_back('"');
    if (transparent) s.tail.append(" fill-opacity=\"0\"");
    return s.tail;
}

// The element's start up to its text: "<text" and the attributes of font, position, face and colour.
// A glyph drawn from its outline keeps its text, transparent, for searching and copying.
void open_text(svg_writer_state& w, const glyph_font& font, std::string_view x, std::string_view y, int face,
               std::int32_t color, bool transparent) {
    constexpr std::string_view k_x = " x=\"", k_y = "\" y=\"";
    const std::string& tail = glyph_tail_of(w, face & (myfont_bold | myfont_italic), color, transparent);
    char* at = w.out.room(font.head.size() + k_x.size() + x.size() + k_y.size() + y.size() + 1 + tail.size() + 1);
    at = put(put(put_kept(at, font.head), k_x), x);
    at = put(put(at, k_y), y);
    *at++ = '"';
    at = put_kept(at, tail);
    *at++ = '>';
    w.out.commit(at);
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
    constexpr std::string_view k_indent = "\n  ", k_start = "<use xlink:href=\"#",
                               k_transform = "\" transform=\"matrix(", k_zeros = " 0 0 ", k_fill = ")\" fill=\"",
                               k_end = "\"/>";
    const std::string_view color_text = w.color_chars(color);
    char* at =
        w.out.room(k_indent.size() + k_start.size() + g->id.size() + k_transform.size() + sx.size() + k_zeros.size() +
                   sy.size() + 2 + x.size() + y.size() + k_fill.size() + color_text.size() + k_end.size());
    if (w.indent) at = put(at, k_indent);
    at = put(put_kept(put(at, k_start), g->id), k_transform);
    at = put(put(put(at, sx), k_zeros), sy);
    *at++ = ' ';
    at = put(at, x);
    *at++ = ' ';
    at = put(put(put(at, y), k_fill), color_text);
    w.out.commit(put(at, k_end));
    return true;
}

// The character, then the element's end.
void close_text(svg_writer_state& w, unsigned value) {
    if (value <= k_last_ascii) {
        const char c = static_cast<char>(value);
        w.text(std::string_view(&c, 1));
    } else {
        w.char_ref(value);
    }
    w.out.append("</text>");
}

// The origin of a node's glyph at a record: typed and symbol characters, accents.
double char_x(const epsf_t& r, const ceq& n) { return n.extent.left + r.rect.left - n.cell.origin_x; }
double char_y(const epsf_t& r, const ceq& n) { return n.extent.bottom + r.rect.top + n.cell.glyph_box().top + 1; }

void node_glyph(svg_writer_state& w, const ceq& n, double x, double y, unsigned code, std::uint32_t meaning = 0) {
    svg_write_glyph(w, x, y, code, name_of(w.eqn.font_name_ref(&n)), w.eqn.font_size_pt_for_node(&n),
                    w.eqn.face_for_node(&n), n.color, meaning);
}

// The text of a glyph of a font: what the code shows in a product face (a product face's codes are
// its own layout, not characters), else the character of its code (picture_text.h).
unsigned glyph_text(const glyph_font& font, unsigned code) {
    if (font.chars != nullptr && code <= k_last_byte_code && picture_text_character(font.chars[code]))
        return font.chars[code];
    return picture_code_character(font.product, code);
}

}  // namespace

std::size_t svg_glyph_fonts_kept_count() {
    const glyph_font_memo& m = thread_glyph_fonts();
    return static_cast<std::size_t>(
        std::count_if(m.fonts.begin(), m.fonts.end(), [](const glyph_font& f) { return f.valid; }));
}

void svg_write_glyph(svg_writer_state& w, double x, double y, unsigned code, std::string_view font_name, double size_pt,
                     int face, std::int32_t color, std::uint32_t meaning) {
    const svg_number xs(x * svg_writer_state::k_points), ys(y * svg_writer_state::k_points);
    const glyph_font& font = glyph_font_of(w, font_name, size_pt);
    const bool drawn = w.embed_glyphs && place_outline(w, font_name, face, code, font.em, font.em, xs, ys, color);
    const std::size_t from = w.out.size();
    open_text(w, font, xs, ys, face, color, drawn);
    close_text(w, meaning != 0 && picture_text_character(meaning) ? meaning : glyph_text(font, code));
    w.keep_text(from, drawn);
}

void svg_write_symbol_text(svg_writer_state& w, const myrect& box, std::string_view font_name, double size_pt,
                           std::int32_t color, std::uint32_t character) {
    if (!picture_text_character(character)) return;
    const glyph_font& font = glyph_font_of(w, font_name, size_pt);
    const std::size_t from = w.out.size();
    open_text(w, font, svg_number(box.left * svg_writer_state::k_points),
              svg_number(box.bottom * svg_writer_state::k_points), 0, color, true);
    close_text(w, character);
    w.keep_text(from, false);
}

std::uint32_t svg_symbol_meaning(std::int32_t symbol) { return product_symbol_meaning(symbol); }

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
    const glyph_font& font = glyph_font_of(w, font_name, c.size);
    const std::size_t from = w.out.size();
    open_text(w, font, "0", "0", face, color, drawn);
    // The transformation goes inside the start tag, before its '>'.
    w.out.drop_back(1);
    append_matrix(w.out, svg_number(sx), svg_number(sy), xs, ys);
    w.end_start();
    close_text(w, glyph_text(font, code));
    w.keep_text(from, drawn);
}

void svg_write_typed_chars(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        if (n.kind != ceq_kind_char || n.subkind != ceq_char_typed) return;
        const picture_typed_glyph glyph = picture_typed_glyph_of(w.eqn, n);
        if (glyph.widened_dash) {
            myrect ink = n.extent;
            ink.offset(r.rect.left, r.rect.top);
            svg_write_glyph_in_box(w, ink, name_of(w.eqn.font_name_ref(&n)), 0,
                                   static_cast<float>(qv::platform::trunc_to_int(w.eqn.font_size_pt_for_node(&n))),
                                   static_cast<std::uint8_t>(glyph.code), n.color);
            return;
        }
        node_glyph(w, n, char_x(r, n), char_y(r, n), glyph.code);
    });
}

void svg_write_symbol_chars(svg_writer_state& w, const epsf_t* first) {
    // The text is what the symbol means, not the code its glyph has in the product's face (π is "p"
    // there, ∪ "5").
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        node_glyph(w, n, char_x(r, n), char_y(r, n), n.cell.code, svg_symbol_meaning(n.code));
    });
}

void svg_write_twobyte_chars(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const double x = r.rect.left - n.cell.origin_x;
        const double y = r.rect.bottom - n.cell.descent + 1;
        // A character of two bytes is the Unicode character of its code.
        const std::string_view font = name_of(w.eqn.font_name_ref(&n));
        const int face = w.eqn.face_for_node(&n);
        const std::size_t from = w.out.size();
        open_text(w, glyph_font_of(w, font, w.eqn.font_size_pt_for_node(&n)),
                  svg_number(x * svg_writer_state::k_points), svg_number(y * svg_writer_state::k_points), face, n.color,
                  false);
        close_text(w, picture_two_byte_character(n));
        w.keep_text(from, false);
    });
}
