#include "export/eps/eps_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include "platform/draw/draw_path.h"

#include "export/body/export_layout.h"

namespace {

constexpr int k_decimals = 3;
static_assert(k_decimals == 3, "the integer path of eps_append_number writes three decimals");
// Multiples of 1/32 below this many 32nds take the integer path.
constexpr double k_integer_path_limit = 1e9;

bool ends_a_name(unsigned char c) {
    switch (c) {
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
        case '/':
        case '%':
            return true;
        default:
            return c <= ' ' || c == 127;
    }
}

}  // namespace

void eps_append_number(std::string& out, double value) {
    // Beyond this a layout coordinate cannot come; the bound keeps the text short and finite.
    constexpr double k_limit = 1e12;
    if (!std::isfinite(value)) value = 0.0;
    value = std::fmax(-k_limit, std::fmin(k_limit, value));
    // Layout coordinates in points are multiples of 1/32, five decimals at most: rounded to three
    // with integers, a tie to even, as the general conversion rounds the exact value (and with the
    // sign of a negative value even when it rounds to zero, as that conversion writes it).
    const double scaled = value * 32;
    if (std::fabs(scaled) < k_integer_path_limit && scaled == std::trunc(scaled)) {
        const auto n = static_cast<std::int64_t>(scaled);
        const std::uint64_t v = static_cast<std::uint64_t>(n < 0 ? -n : n) * 3125;  // the value times 10^5
        std::uint64_t q = v / 100;
        const std::uint64_t rest = v % 100;
        if (rest > 50 || (rest == 50 && (q & 1) != 0)) ++q;
        if (std::signbit(value)) out.push_back('-');
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, q / 1000);
        out.append(digits, r.ptr);
        const auto thousandths = static_cast<unsigned>(q % 1000);
        const char tail[4] = {'.', static_cast<char>('0' + thousandths / 100),
                              static_cast<char>('0' + thousandths / 10 % 10),
                              static_cast<char>('0' + thousandths % 10)};
        out.append(tail, 4);
        return;
    }
    char text[40];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, k_decimals);
    out.append(text, ec == std::errc() ? end : text);
}

void eps_append_points(std::string& out, double units) { eps_append_number(out, units * k_points_per_unit); }

void eps_append_numbers(std::string& out, std::initializer_list<double> values) {
    bool first = true;
    for (const double v : values) {
        if (!first) out.push_back(' ');
        first = false;
        eps_append_number(out, v);
    }
}

void eps_append_points_list(std::string& out, std::initializer_list<double> units) {
    bool first = true;
    for (const double v : units) {
        if (!first) out.push_back(' ');
        first = false;
        eps_append_points(out, v);
    }
}

void eps_append_int(std::string& out, long long value) {
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

void eps_append_octal_escape(std::string& out, unsigned code) {
    code &= 0xFF;
    out.push_back('\\');
    out.push_back(static_cast<char>('0' + (code >> 6)));
    out.push_back(static_cast<char>('0' + ((code >> 3) & 7)));
    out.push_back(static_cast<char>('0' + (code & 7)));
}

void eps_append_string_literal(std::string& out, std::string_view bytes) {
    out.push_back('(');
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < ' ' || c > '~') {
            eps_append_octal_escape(out, c);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back(')');
}

std::string eps_safe_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char ch : name) {
        if (!ends_a_name(static_cast<unsigned char>(ch))) out.push_back(ch);
    }
    return out;
}

void eps_append_path(std::string& out, const qv::platform::draw_path& path) {
    using qv::platform::draw_path;
    out.append("newpath\r");
    for (const draw_path::segment& s : path.segments()) {
        switch (s.kind) {
            case draw_path::step::move:
                eps_append_points_list(out, {s.p[0][0], s.p[0][1]});
                out.append(" moveto\r");
                break;
            case draw_path::step::line:
                eps_append_points_list(out, {s.p[0][0], s.p[0][1]});
                out.append(" lineto\r");
                break;
            case draw_path::step::cubic:
                eps_append_points_list(out, {s.p[0][0], s.p[0][1], s.p[1][0], s.p[1][1], s.p[2][0], s.p[2][1]});
                out.append(" curveto\r");
                break;
            case draw_path::step::close:
                out.append("closepath\r");
                break;
        }
    }
}
