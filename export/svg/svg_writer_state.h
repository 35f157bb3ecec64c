// The state of one SVG export, which every part of the drawing writes through: the equation (laid
// out at the export scale), the document text, the options read at the start, the clip ids handed
// out and the glyphs of the product's fonts the drawing placed (for the glyph definitions). One
// object per export.
//
// The document is written as text, element by element, in the order the drawing makes them: an
// element's attributes are escaped as they are appended, so that no name or text of the equation can
// end an attribute or the element early. Numbers do not depend on the C locale.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "export/body/picture_records.h"
#include "export/options/impexp_options.h"
#include "export/svg/svg_glyph_defs.h"
#include "export/svg/svg_out_buffer.h"

class ceq;
class ceqn;

// The room a number's text takes at most.
inline constexpr std::size_t k_svg_number_room = 32;

// "%g" of a value (six significant digits, fixed or exponent notation, trailing zeros dropped),
// whatever the C locale.
void svg_append_number(std::string& out, double value);
// The same written at `at`, which has k_svg_number_room characters of room; returns the end.
char* svg_format_number(char* at, double value);
// "%.3f" of a value, whatever the C locale.
void svg_append_fixed(std::string& out, double value);
// The same written at `at`, which has k_fixed3_room characters of room; returns the end, or null with
// nothing written for a value too large for the room.
char* svg_format_fixed(char* at, double value);

// "%g" of a number kept for writing more than once (a glyph's position goes into its "use" and its
// "text").
class svg_number {
public:
    explicit svg_number(double value);
    operator std::string_view() const { return {text_, length_}; }

private:
    char text_[k_svg_number_room];
    std::size_t length_;
};

class svg_writer_state {
public:
    // The document is written into `out_`, cleared first; it takes its length at out.finish().
    svg_writer_state(ceqn& eqn_, std::string& out_, const impexp_options_t& options_);

    // "<name" at the depth of the element's nesting (1: a child of the root); the attributes follow,
    // then end_empty(), or end_start() and, after the children, close().
    void open(std::string_view name, int depth) {
        const std::size_t spaces = indent ? static_cast<std::size_t>(2 * depth) : 0;
        char* at = out.room(spaces + 2 + name.size());
        if (indent) {
            *at++ = '\n';
            std::memset(at, ' ', spaces);
            at += spaces;
        }
        *at++ = '<';
        copy_short(at, name.data(), name.size());
        out.commit(at + name.size());
    }
    void attr(std::string_view name, std::string_view value);
    // A value that needs no escaping (a number, a keyword).
    void attr_plain(std::string_view name, std::string_view value) {
        char* at = attr_start(name, value.size() + 1);
        copy_short(at, value.data(), value.size());
        at += value.size();
        *at = '"';
        out.commit(at + 1);
    }
    // A length or coordinate in points with the six significant digits of "%g".
    void attr_number(std::string_view name, double value) {
        char* at = svg_format_number(attr_start(name, k_svg_number_room + 1), value);
        *at = '"';
        out.commit(at + 1);
    }
    // The same for a value in layout units.
    void attr_units(std::string_view name, double units) { attr_number(name, units * k_points); }
    void attr_color(std::string_view name, std::int32_t color_id) { attr_plain(name, color_chars(color_id)); }
    // color_text() of a colour id, made once for a run of one colour.
    std::string_view color_chars(std::int32_t color_id) {
        if (!color_memo_valid_ || color_memo_id_ != color_id) remember_color(color_id);
        return {color_memo_, k_color_length};
    }
    void end_empty() { out.append("/>"); }
    void end_start() { out.push_back('>'); }
    void close(std::string_view name, int depth);
    // Element text: '&', '<' and '>' escaped, every other byte as it is.
    void text(std::string_view chars);
    // A character by its code as a decimal character reference.
    void char_ref(unsigned code);

    // "#rrggbb" of a colour id (as its grey with "SColorInGray" on); black when the equation has no
    // such colour.
    std::string color_text(std::int32_t color_id) const;
    // Whether the equation has the colour.
    bool has_color(std::int32_t color_id) const;
    // "clip%d" with the next number, from 0.
    std::string clip_id();
    // With the glyph definitions on, the outline of a glyph of a product face (face bits 1 bold,
    // 2 italic), listed for "defs" when the drawing first uses it; null when the glyph is left to the
    // viewer's fonts.
    const svg_glyph_outline* use_glyph(std::string_view font_name, int face, std::uint16_t code);

    static constexpr double k_points = 0.03125;

    ceqn& eqn;
    svg_out_buffer out;
    impexp_options_t options;
    bool gray = false;
    bool indent = true;
    bool embed_glyphs = false;
    int clip_counter = 0;
    svg_glyph_source glyph_source;
    // The glyphs with ink the drawing placed, in order of first use.
    std::vector<const svg_glyph_outline*> used_glyphs;
    // The text of one long attribute (a path's data) while it is made, kept for its room.
    std::string scratch;

    // The text layer. The drawing is grouped by font, while a viewer copies and searches the text in
    // document order: each glyph's "text" element is set aside as it is written, with the reading
    // rank of the node it belongs to, and all go after the drawing in reading order.
    std::uint32_t reading_rank = 0;
    // Set while a stretchy symbol that has its own character in the text layer is drawn: its
    // glyphs' transparent texts (the pieces of a tall bracket) are left out.
    bool glyph_text_replaced = false;
    // Sets aside the "text" element written since `from` (dropped when it is transparent and its
    // symbol's character replaces it).
    void keep_text(std::size_t from, bool transparent);
    // The elements set aside, in reading order (in the order written among equal ranks).
    void write_text_layer();

    // The attributes of glyphs' "text" elements after the position (weight, style, colour,
    // transparency), made once and kept for the glyphs after, of the last few styles: glyphs alternate
    // among a few (letters, digits, operators, outlines drawn or not).
    struct glyph_style {
        bool valid = false;
        int face = 0;
        std::int32_t color = 0;
        bool transparent = false;
        std::string tail;
    };
    static constexpr std::size_t k_glyph_styles = 4;
    std::array<glyph_style, k_glyph_styles> glyph_styles;
    // The entry found last (looked at first) and the one replaced next.
    std::size_t glyph_style_last = 0, glyph_style_next = 0;

private:
    static constexpr std::size_t k_color_length = 7;  // "#rrggbb"

    // ' name="' at the cursor with room for `value_room` more characters; returns where the value
    // goes (not yet committed).
    char* attr_start(std::string_view name, std::size_t value_room) {
        char* at = out.room(name.size() + 3 + value_room);
        *at++ = ' ';
        copy_short(at, name.data(), name.size());
        at += name.size();
        *at++ = '=';
        *at++ = '"';
        return at;
    }

    void remember_color(std::int32_t color_id);

    struct kept_text {
        std::uint32_t rank;
        std::size_t at, length;
    };
    std::vector<kept_text> kept_texts_;
    std::string kept_bytes_;

    // The glyphs of used_glyphs again, open-addressed by their address so that a glyph placed again
    // is found without a walk: a power of two in size, at most half full.
    std::vector<const svg_glyph_outline*> used_set_;
    int used_set_bits_ = 0;
    // "#rrggbb" of the colour id last written.
    char color_memo_[k_color_length] = {};
    std::int32_t color_memo_id_ = 0;
    bool color_memo_valid_ = false;
};
