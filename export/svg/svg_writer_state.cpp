#include "export/svg/svg_writer_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/model/ceqn.h"
#include "core/model/ceqn_color.h"
#include "core/model/ceqn_program_values.h"
#include "export/body/fixed_number.h"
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

namespace {

constexpr std::uint64_t k_powers_of_ten[] = {1,           10,           100,          1000,      10000,
                                             100000,      1000000,      10000000,     100000000, 1000000000,
                                             10000000000, 100000000000, 1000000000000};
constexpr int k_decimals_of_32nds = 5;  // 1/32 = 0.03125
// Powers of ten that doubles hold exactly.
constexpr double k_exact_powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};

int digits_of(std::uint64_t v) {
    int n = 1;
    while (n < 13 && v >= k_powers_of_ten[n]) ++n;
    return n;
}

// "%g" of a multiple of 1/32 (what layout units become in points), made with integers: the value
// times 10^5 is a whole number, so its digits are exact and a tie rounds to even as printf rounds the
// exact binary value. False for what it does not cover (exponent notation, very large values).
bool append_32nds(std::string& out, double value) {
    const double scaled = value * 32;
    if (!(std::fabs(scaled) < 1e9) || scaled != std::trunc(scaled)) return false;
    const auto n = static_cast<std::int64_t>(scaled);
    if (n == 0) {
        out.push_back('0');
        return true;
    }
    std::uint64_t q = static_cast<std::uint64_t>(n < 0 ? -n : n) * 3125;  // the value times 10^5
    int dropped = 0;
    if (const int d = digits_of(q); d > k_significant_digits) {
        dropped = d - k_significant_digits;
        const std::uint64_t unit = k_powers_of_ten[dropped];
        const std::uint64_t rest = q % unit, half = unit / 2;
        q /= unit;
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
        if (q == k_powers_of_ten[k_significant_digits]) {
            q /= 10;
            ++dropped;
        }
    }
    const int exponent = digits_of(q) - 1 + dropped - k_decimals_of_32nds;
    if (exponent < -4 || exponent >= k_significant_digits) return false;
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, q);
    std::string_view s(digits, static_cast<std::size_t>(r.ptr - digits));
    if (n < 0) out.push_back('-');
    const int fraction = k_decimals_of_32nds - dropped;
    if (fraction <= 0) {
        out.append(s);
        out.append(static_cast<std::size_t>(-fraction), '0');
        return true;
    }
    std::string_view whole, decimals;
    std::size_t leading_zeros = 0;
    if (s.size() > static_cast<std::size_t>(fraction)) {
        whole = s.substr(0, s.size() - fraction);
        decimals = s.substr(s.size() - fraction);
    } else {
        whole = "0";
        leading_zeros = static_cast<std::size_t>(fraction) - s.size();
        decimals = s;
    }
    while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
    out.append(whole);
    if (!decimals.empty()) {
        out.push_back('.');
        out.append(leading_zeros, '0');
        out.append(decimals);
    }
    return true;
}

// "%g" of any other value whose exponent keeps it in fixed notation, made with integers: the value
// times 10^m (exact powers of ten) has six digits before its point; the product's rounded value and
// its exact error tell on which side of a half it lies, so the sixth digit rounds as printf rounds the
// exact binary value, a tie to even. False for exponent notation.
bool append_general(std::string& out, double value) {
    constexpr double k_lowest = 1e5, k_beyond = 1e6;  // six digits
    const double a = std::fabs(value);
    if (!(a >= 1e-5 && a < 1e7)) return false;
    int m = 0;
    while (m < 11 && a * k_exact_powers[m] < k_lowest) ++m;
    double p = 0, e = 0;
    for (;;) {
        p = a * k_exact_powers[m];
        e = std::fma(a, k_exact_powers[m], -p);
        if ((p < k_lowest || (p == k_lowest && e < 0)) && m < 11) {
            ++m;
        } else if ((p > k_beyond || (p == k_beyond && e >= 0)) && m > 0) {
            --m;
        } else {
            break;
        }
    }
    if (p < k_lowest || p > k_beyond) return false;
    const double whole = std::floor(p);
    const double beyond_half = ((p - whole) - 0.5) + e;
    auto q = static_cast<std::uint64_t>(whole);
    if (beyond_half > 0 || (beyond_half == 0 && (q & 1) != 0)) ++q;
    int exponent = 5 - m;
    if (q == 1000000) {
        q = 100000;
        ++exponent;
    }
    if (exponent < -4 || exponent >= k_significant_digits) return false;
    char digits[8];
    const auto r = std::to_chars(digits, digits + sizeof digits, q);
    std::string_view s(digits, static_cast<std::size_t>(r.ptr - digits));  // six digits
    if (value < 0) out.push_back('-');
    std::string_view whole_digits, decimals;
    std::size_t leading_zeros = 0;
    if (exponent >= 0) {
        whole_digits = s.substr(0, static_cast<std::size_t>(exponent) + 1);
        decimals = s.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
        whole_digits = "0";
        leading_zeros = static_cast<std::size_t>(-exponent - 1);
        decimals = s;
    }
    while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
    out.append(whole_digits);
    if (!decimals.empty()) {
        out.push_back('.');
        out.append(leading_zeros, '0');
        out.append(decimals);
    }
    return true;
}

}  // namespace

void svg_append_number(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0;
    if (value == 0) value = 0;  // no "-0"
    if (append_32nds(out, value)) return;
    if (append_general(out, value)) return;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, k_significant_digits);
    out.append(buf, r.ptr);
}

void svg_append_fixed(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0;
    if (append_fixed3(out, value, false)) return;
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
      indent(options_.MathMLImpIndentOutput != 0),
      embed_glyphs(options_.SVGExportEmbedQVFonts != 0) {}

void svg_writer_state::open(std::string_view name, int depth) {
    if (indent) append_indent(out, depth);
    out.push_back('<');
    out.append(name);
}

void svg_writer_state::attr(std::string_view name, std::string_view value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '&' && c != '<' && c != '>' && c != '"';
    });
    if (plain)
        out.append(value);
    else
        append_escaped(out, value, true);
    out.push_back('"');
}

void svg_writer_state::attr_plain(std::string_view name, std::string_view value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    out.append(value);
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
    // Runs of one colour are the rule: its text is made once for the run.
    if (!color_memo_valid_ || color_memo_id_ != color_id) {
        color_memo_ = color_text(color_id);
        color_memo_id_ = color_id;
        color_memo_valid_ = true;
    }
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    out.append(color_memo_);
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

std::string_view svg_writer_state::size_text(double size_pt) {
    if (size_pt != size_memo_value_) {
        size_memo_.clear();
        svg_append_number(size_memo_, size_pt);
        size_memo_value_ = size_pt;
    }
    return size_memo_;
}

std::string_view svg_writer_state::em_text(double size_pt) {
    if (size_pt != em_memo_size_) {
        em_memo_.clear();
        svg_append_number(em_memo_, size_pt / k_svg_glyph_units_per_em);
        em_memo_size_ = size_pt;
    }
    return em_memo_;
}

const svg_glyph_outline* svg_writer_state::use_glyph(std::string_view font_name, int face, std::uint16_t code) {
    if (!embed_glyphs) return nullptr;
    const svg_glyph_outline* g = glyph_source.find(font_name, face, code);
    if (g != nullptr && !g->d.empty() && std::find(used_glyphs.begin(), used_glyphs.end(), g) == used_glyphs.end())
        used_glyphs.push_back(g);
    return g;
}
