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
// The set of glyphs used starts with room for this many bits of address hash (half of it filled).
constexpr int k_first_used_set_bits = 6;

// A glyph's first slot in a set of 2^bits: the high bits of its address times a large odd number.
std::size_t used_slot(const svg_glyph_outline* g, int bits) {
    constexpr std::uint64_t k_multiplier = 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(g) * k_multiplier) >> (64 - bits));
}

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
    // A few characters each: copied one by one, without a call.
    const auto copy = [](char* to, const char* from, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
        return to + n;
    };
    if (fraction <= 0) {
        at = copy(at, digits, length);
        for (int i = fraction; i < 0; ++i) *at++ = '0';
        return at;
    }
    const auto decimals = static_cast<std::size_t>(fraction);
    std::size_t last = length;  // the decimals end here, their trailing zeros dropped
    const std::size_t first_decimal = length > decimals ? length - decimals : 0;
    while (last > first_decimal && digits[last - 1] == '0') --last;
    if (length > decimals) {
        at = copy(at, digits, first_decimal);
    } else {
        *at++ = '0';
    }
    if (last > first_decimal) {
        *at++ = '.';
        for (std::size_t i = length; i < decimals; ++i) *at++ = '0';
        at = copy(at, digits + first_decimal, last - first_decimal);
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

// The `digits` decimal digits of `v` at `at`, written from the last pair back; returns the end.
char* put_digits(char* at, std::uint32_t v, int digits) {
    char* const end = at + digits;
    char* p = end;
    while (v >= 100) {
        const std::uint32_t pair = v % 100;
        v /= 100;
        p -= 2;
        std::memcpy(p, k_digit_pairs + 2 * pair, 2);
    }
    if (v >= 10)
        std::memcpy(p - 2, k_digit_pairs + 2 * v, 2);
    else
        p[-1] = static_cast<char>('0' + v);
    return end;
}

// "%g" of a multiple of 1/32 (what layout units become in points), made with integers: the whole
// part, and the fraction's exact decimals, of which as many are kept as the six significant digits
// leave, a tie rounding to even as printf rounds the exact binary value. Null for what it does not
// cover (exponent notation, very large values), with nothing written.
char* format_32nds(char* at, double value) {
    const double scaled = value * 32;
    if (!(std::fabs(scaled) < 1e9)) return nullptr;
    const auto n = static_cast<std::int64_t>(scaled);
    if (static_cast<double>(n) != scaled) return nullptr;
    const auto magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
    const std::uint64_t whole = magnitude >> 5;
    const auto k = static_cast<std::size_t>(magnitude & 31);
    if (whole >= k_powers_of_ten[k_significant_digits]) return nullptr;  // exponent notation
    const auto w = static_cast<std::uint32_t>(whole);
    const int digits = w < 10 ? 1 : w < 100 ? 2 : w < 1000 ? 3 : w < 10000 ? 4 : w < 100000 ? 5 : 6;
    // The decimals kept are what the six significant digits leave: all five below one (0.03125 has
    // but four significant digits).
    const int kept = w == 0 ? k_decimals_of_32nds : k_significant_digits - digits;
    const fraction_digits* f = nullptr;
    bool carry = false;
    if (kept == 0) {
        // Rounded to a whole number: a half to the even one.
        carry = k > 16 || (k == 16 && (w & 1) != 0);
    } else {
        f = &k_fractions[static_cast<std::size_t>(kept)][k];
        carry = f->carry;
    }
    if (carry) {
        // Rounding up to a seventh digit before the point: exponent notation.
        if (whole + 1 == k_powers_of_ten[k_significant_digits]) return nullptr;
        if (n < 0) *at++ = '-';
        return std::to_chars(at, at + k_svg_number_room, whole + 1).ptr;  // rare
    }
    if (n < 0) *at++ = '-';
    at = put_digits(at, w, digits);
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
    // p is positive: the truncation is the floor, without a call.
    auto q = static_cast<std::uint64_t>(p);
    const double beyond_half = ((p - static_cast<double>(q)) - 0.5) + e;
    if (beyond_half > 0 || (beyond_half == 0 && (q & 1) != 0)) ++q;
    int exponent = 5 - m;
    if (q == 1000000) {
        q = 100000;
        ++exponent;
    }
    if (exponent < -4 || exponent >= k_significant_digits) return nullptr;
    char digits[k_significant_digits];
    put_digits(digits, static_cast<std::uint32_t>(q), k_significant_digits);
    if (value < 0) *at++ = '-';
    return put_decimal(at, digits, sizeof digits, k_significant_digits - 1 - exponent);
}

}  // namespace

namespace {

// What format_32nds leaves: other values, infinities and NaN (written as 0).
[[gnu::noinline]] char* format_other(char* at, double value) {
    if (!std::isfinite(value)) return format_32nds(at, 0);
    if (char* end = format_general(at, value)) return end;
    return std::to_chars(at, at + k_svg_number_room, value, std::chars_format::general, k_significant_digits).ptr;
}

}  // namespace

char* svg_format_number(char* at, double value) {
    // Most numbers are layout units; zero of either sign is "0".
    if (char* end = format_32nds(at, value)) return end;
    return format_other(at, value);
}

void svg_append_number(std::string& out, double value) {
    char text[k_svg_number_room];
    out.append(text, svg_format_number(text, value));
}

svg_number::svg_number(double value) : length_(static_cast<std::size_t>(svg_format_number(text_, value) - text_)) {}

char* svg_format_fixed(char* at, double value) {
    if (!std::isfinite(value)) value = 0;
    return format_fixed3(at, value, false);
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

void svg_writer_state::remember_color(std::int32_t color_id) {
    const std::string text = color_text(color_id);
    text.copy(color_memo_, k_color_length);
    color_memo_id_ = color_id;
    color_memo_valid_ = true;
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

const svg_glyph_outline* svg_writer_state::use_glyph(std::string_view font_name, int face, std::uint16_t code) {
    if (!embed_glyphs) return nullptr;
    const svg_glyph_outline* g = glyph_source.find(font_name, face, code);
    if (g == nullptr || g->d.empty()) return g;
    if (used_set_.empty()) {
        used_set_bits_ = k_first_used_set_bits;
        used_set_.assign(std::size_t{1} << used_set_bits_, nullptr);
    }
    const std::size_t mask = used_set_.size() - 1;
    std::size_t i = used_slot(g, used_set_bits_);
    for (; used_set_[i] != nullptr; i = (i + 1) & mask)
        if (used_set_[i] == g) return g;
    used_set_[i] = g;
    used_glyphs.push_back(g);
    if (2 * used_glyphs.size() > used_set_.size()) {
        ++used_set_bits_;
        used_set_.assign(std::size_t{1} << used_set_bits_, nullptr);
        const std::size_t wider = used_set_.size() - 1;
        for (const svg_glyph_outline* u : used_glyphs) {
            std::size_t j = used_slot(u, used_set_bits_);
            while (used_set_[j] != nullptr) j = (j + 1) & wider;
            used_set_[j] = u;
        }
    }
    return g;
}

void svg_writer_state::keep_text(std::size_t from, bool transparent) {
    const std::string_view element = out.view().substr(from);
    if (!(transparent && glyph_text_replaced)) {
        kept_texts_.push_back({reading_rank, kept_bytes_.size(), element.size()});
        kept_bytes_.append(element);
    }
    out.drop_back(element.size());
}

void svg_writer_state::write_text_layer() {
    std::stable_sort(kept_texts_.begin(), kept_texts_.end(),
                     [](const kept_text& a, const kept_text& b) { return a.rank < b.rank; });
    for (const kept_text& t : kept_texts_) out.append(std::string_view(kept_bytes_).substr(t.at, t.length));
    kept_texts_.clear();
    kept_bytes_.clear();
}
