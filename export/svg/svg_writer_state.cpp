#include "export/svg/svg_writer_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/model/ceqn.h"
#include "core/model/ceqn_color.h"
#include "core/model/ceqn_program_values.h"
#include "platform/system/system.h"

namespace {

constexpr int k_significant_digits = 6;
constexpr int k_path_decimals = 3;
constexpr double k_gray_red = 0.30, k_gray_green = 0.59, k_gray_blue = 0.11;

void append_indent(std::string& out, int depth) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(2 * depth), ' ');
}

void append_escaped(std::string& out, std::string_view chars, bool in_attribute) {
    for (const char c : chars) {
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '"':
                if (in_attribute)
                    out.append("&quot;");
                else
                    out.push_back(c);
                break;
            default:
                // A control character is no XML character at all: its reference would not parse
                // either, so it is written as the replacement character.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    out.append("&#65533;");
                } else if (static_cast<unsigned char>(c) >= 0x80) {
                    // Names and texts of the equation are in the code page: the document stays ASCII.
                    const int byte = static_cast<unsigned char>(c);
                    const int mapped = qv::platform::map_c1_char(byte);
                    out.append("&#");
                    out.append(std::to_string(mapped > 0 ? mapped : byte));
                    out.push_back(';');
                } else {
                    out.push_back(c);
                }
                break;
        }
    }
}

}  // namespace

void svg_append_number(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0;
    if (value == 0) value = 0;  // no "-0"
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, k_significant_digits);
    out.append(buf, r.ptr);
}

void svg_append_fixed(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, k_path_decimals);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    if (s == "-0.000") s = "0.000";
    out.append(s);
}

svg_writer_state::svg_writer_state(ceqn& eqn_, std::string& out_, const impexp_options_t& options_)
    : eqn(eqn_),
      out(out_),
      options(options_),
      gray(ceqn_program().color_in_gray != 0),
      indent(options_.MathMLImpIndentOutput != 0) {}

void svg_writer_state::open(std::string_view name, int depth) {
    if (indent) append_indent(out, depth);
    out.push_back('<');
    out.append(name);
}

void svg_writer_state::attr(std::string_view name, std::string_view value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    append_escaped(out, value, true);
    out.push_back('"');
}

void svg_writer_state::attr_number(std::string_view name, double value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    svg_append_number(out, value);
    out.push_back('"');
}

void svg_writer_state::attr_color(std::string_view name, std::int32_t color_id) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    out.append(color_text(color_id));
    out.push_back('"');
}

void svg_writer_state::close(std::string_view name, int depth) {
    if (indent) append_indent(out, depth);
    out.append("</");
    out.append(name);
    out.push_back('>');
}

void svg_writer_state::text(std::string_view chars) { append_escaped(out, chars, false); }

void svg_writer_state::char_ref(unsigned code) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, code);
    out.append("&#");
    out.append(buf, r.ptr);
    out.push_back(';');
}

bool svg_writer_state::has_color(std::int32_t color_id) const {
    color_unit_t c{};
    return eqn.find_color(color_id, &c);
}

std::string svg_writer_state::color_text(std::int32_t color_id) const {
    color_unit_t c{};
    int r = 0, g = 0, b = 0;
    if (eqn.find_color(color_id, &c)) color_unit_rgb(c, &r, &g, &b);
    if (gray) r = g = b = static_cast<int>(k_gray_red * r + k_gray_green * g + k_gray_blue * b);
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string s = "#";
    for (const int v : {r, g, b}) {
        const int byte = std::clamp(v, 0, 255);
        s.push_back(k_hex[byte >> 4]);
        s.push_back(k_hex[byte & 15]);
    }
    return s;
}

std::string svg_writer_state::clip_id() { return "clip" + std::to_string(clip_counter++); }

void svg_writer_state::note_used_glyph(std::string_view font_name, int face, std::uint16_t code) {
    std::string name(font_name);
    if ((face & 1) != 0) name += "-bold";
    if ((face & 2) != 0) name += "-italic";
    const auto found =
        std::find_if(used_fonts.begin(), used_fonts.end(), [&](const svg_used_font& f) { return f.name == name; });
    if (found == used_fonts.end()) {
        used_fonts.push_back({std::move(name), {code}});
        return;
    }
    if (std::find(found->codes.begin(), found->codes.end(), code) == found->codes.end()) found->codes.push_back(code);
}
