#include "export/svg/svg_writer_state.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/model/ceqn.h"
#include "core/model/ceqn_color.h"
#include "core/model/ceqn_program_values.h"
#include "export/body/fixed_number.h"
#include "platform/system/system.h"

namespace {

constexpr int k_significant_digits = 6;
constexpr int k_path_decimals = 3;
constexpr double k_gray_red = 0.30, k_gray_green = 0.59, k_gray_blue = 0.11;

// The bytes an attribute or text holds as they are: printable ASCII but the markup characters.
constexpr auto k_plain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '&' && c != '<' && c != '>' && c != '"';
    return plain;
}();

bool is_plain(char c) { return k_plain[static_cast<unsigned char>(c)]; }

void append_escaped(svg_out_buffer& out, std::string_view chars, bool in_attribute) {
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

// Writes `digits` as a number whose last `fraction` digits (more than there are digits when it is
// below one) are decimals, trailing zeros of the decimals dropped; returns the end.
char* put_decimal(char* at, const char* digits, std::size_t length, int fraction) {
    if (fraction <= 0) {
        std::memcpy(at, digits, length);
        at += length;
        std::memset(at, '0', static_cast<std::size_t>(-fraction));
        return at + static_cast<std::size_t>(-fraction);
    }
    const auto decimals = static_cast<std::size_t>(fraction);
    std::size_t last = length;  // the decimals end here, their trailing zeros dropped
    const std::size_t first_decimal = length > decimals ? length - decimals : 0;
    while (last > first_decimal && digits[last - 1] == '0') --last;
    if (length > decimals) {
        std::memcpy(at, digits, first_decimal);
        at += first_decimal;
    } else {
        *at++ = '0';
    }
    if (last > first_decimal) {
        *at++ = '.';
        if (length < decimals) {
            std::memset(at, '0', decimals - length);
            at += decimals - length;
        }
        std::memcpy(at, digits + first_decimal, last - first_decimal);
        at += last - first_decimal;
    }
    return at;
}

// The decimals of k/32 (k < 32) rounded to `kept` decimals (1 to 5), a tie to even, trailing zeros
// dropped; `carry` when they round up to one. k/32 is k * 0.03125 exactly: five decimals at most.
struct fraction_digits {
    char text[k_decimals_of_32nds] = {};
    std::uint8_t length = 0;
    bool carry = false;
};

constexpr auto k_fractions = [] {
    std::array<std::array<fraction_digits, 32>, k_decimals_of_32nds + 1> table{};
    for (int kept = 1; kept <= k_decimals_of_32nds; ++kept) {
        for (std::uint64_t k = 0; k < 32; ++k) {
            const std::uint64_t unit = k_powers_of_ten[k_decimals_of_32nds - kept], half = unit / 2;
            const std::uint64_t exact = k * 3125;
            std::uint64_t q = exact / unit;
            const std::uint64_t rest = exact % unit;
            if (unit > 1 && (rest > half || (rest == half && (q & 1) != 0))) ++q;
            fraction_digits& f = table[kept][k];
            if (q == k_powers_of_ten[kept]) {
                f.carry = true;
                continue;
            }
            for (int i = kept - 1; i >= 0; --i) {
                f.text[i] = static_cast<char>('0' + q % 10);
                q /= 10;
            }
            int length = kept;
            while (length > 0 && f.text[length - 1] == '0') --length;
            f.length = static_cast<std::uint8_t>(length);
        }
    }
    return table;
}();

// "%g" of a multiple of 1/32 (what layout units become in points), made with integers: the whole
// part, and the fraction's exact decimals, of which as many are kept as the six significant digits
// leave, a tie rounding to even as printf rounds the exact binary value. Null for what it does not
// cover (exponent notation, very large values), with nothing written.
char* format_32nds(char* at, double value) {
    const double scaled = value * 32;
    if (!(std::fabs(scaled) < 1e9)) return nullptr;
    const auto n = static_cast<std::int64_t>(scaled);
    if (static_cast<double>(n) != scaled) return nullptr;
    if (n == 0) {
        *at = '0';
        return at + 1;
    }
    const auto magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
    std::uint64_t whole = magnitude >> 5;
    const auto k = static_cast<std::size_t>(magnitude & 31);
    if (whole >= k_powers_of_ten[k_significant_digits]) return nullptr;  // exponent notation
    // The whole part's digits, backwards; the decimals kept are what the six significant digits
    // leave: all five below one (0.03125 has but four significant digits).
    char digits[k_significant_digits + 1];
    char* const digits_end = digits + sizeof digits;
    char* first = digits_end;
    for (std::uint64_t rest = whole; rest != 0; rest /= 10) *--first = static_cast<char>('0' + rest % 10);
    const int kept = whole == 0 ? k_decimals_of_32nds : k_significant_digits - static_cast<int>(digits_end - first);
    const fraction_digits* f = nullptr;
    bool carry = false;
    if (kept == 0) {
        // Rounded to a whole number: a half to the even one.
        carry = k > 16 || (k == 16 && (whole & 1) != 0);
    } else {
        f = &k_fractions[static_cast<std::size_t>(kept)][k];
        carry = f->carry;
    }
    // Rounding up to a seventh digit before the point: exponent notation.
    if (carry && whole + 1 == k_powers_of_ten[k_significant_digits]) return nullptr;
    if (n < 0) *at++ = '-';
    if (carry) {
        at = std::to_chars(at, at + k_svg_number_room, whole + 1).ptr;  // rare
    } else if (whole == 0) {
        *at++ = '0';
    } else {
        svg_copy_chars(at, first, static_cast<std::size_t>(digits_end - first));
        at += digits_end - first;
    }
    if (f == nullptr || f->length == 0) return at;
    *at = '.';
    std::memcpy(at + 1, f->text, k_decimals_of_32nds);  // the room holds all five; the length tells
    return at + 1 + f->length;
}

// "%g" of any other value whose exponent keeps it in fixed notation, made with integers: the value
// times 10^m (exact powers of ten) has six digits before its point; the product's rounded value and
// its exact error tell on which side of a half it lies, so the sixth digit rounds as printf rounds the
// exact binary value, a tie to even. Null for exponent notation, with nothing written.
char* format_general(char* at, double value) {
    constexpr double k_lowest = 1e5, k_beyond = 1e6;  // six digits
    const double a = std::fabs(value);
    if (!(a >= 1e-5 && a < 1e7)) return nullptr;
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
    if (p < k_lowest || p > k_beyond) return nullptr;
    const double whole = std::floor(p);
    const double beyond_half = ((p - whole) - 0.5) + e;
    auto q = static_cast<std::uint64_t>(whole);
    if (beyond_half > 0 || (beyond_half == 0 && (q & 1) != 0)) ++q;
    int exponent = 5 - m;
    if (q == 1000000) {
        q = 100000;
        ++exponent;
    }
    if (exponent < -4 || exponent >= k_significant_digits) return nullptr;
    char digits[8];
    const char* digits_end = std::to_chars(digits, digits + sizeof digits, q).ptr;  // six digits
    if (value < 0) *at++ = '-';
    return put_decimal(at, digits, static_cast<std::size_t>(digits_end - digits), k_significant_digits - 1 - exponent);
}

}  // namespace

char* svg_format_number(char* at, double value) {
    if (!std::isfinite(value)) value = 0;
    if (value == 0) value = 0;  // no "-0"
    if (char* end = format_32nds(at, value)) return end;
    if (char* end = format_general(at, value)) return end;
    return std::to_chars(at, at + k_svg_number_room, value, std::chars_format::general, k_significant_digits).ptr;
}

void svg_append_number(std::string& out, double value) {
    char text[k_svg_number_room];
    out.append(text, svg_format_number(text, value));
}

svg_number::svg_number(double value) : length_(static_cast<std::size_t>(svg_format_number(text_, value) - text_)) {}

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

void svg_writer_state::attr(std::string_view name, std::string_view value) {
    bool plain = true;
    for (const char c : value) plain &= is_plain(c);
    if (plain) {
        attr_plain(name, value);
        return;
    }
    out.commit(attr_start(name, 0));
    append_escaped(out, value, true);
    out.push_back('"');
}

void svg_writer_state::attr_color(std::string_view name, std::int32_t color_id) {
    // Runs of one colour are the rule: its text is made once for the run.
    if (!color_memo_valid_ || color_memo_id_ != color_id) {
        const std::string text = color_text(color_id);
        text.copy(color_memo_, k_color_length);
        color_memo_id_ = color_id;
        color_memo_valid_ = true;
    }
    attr_plain(name, std::string_view(color_memo_, k_color_length));
}

void svg_writer_state::close(std::string_view name, int depth) {
    if (indent) {
        out.push_back('\n');
        out.append(static_cast<std::size_t>(2 * depth), ' ');
    }
    out.append("</");
    out.append(name);
    out.push_back('>');
}

void svg_writer_state::text(std::string_view chars) {
    if (chars.size() == 1 && is_plain(chars[0]))
        out.push_back(chars[0]);
    else
        append_escaped(out, chars, false);
}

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
