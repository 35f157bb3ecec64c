/*
 * Formats the tokens the EPS writer emits: three-decimal numbers that do not depend on the locale,
 * lengths converted from layout units to points, integers, string literals with octal escapes,
 * names with delimiters removed, and paths as operator lines. Each function appends to the
 * caller's string, and the lines it writes end in '\r'.
 */
#include "export/eps/eps_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include "platform/draw/draw_path.h"

#include "export/body/export_layout.h"
#include "export/body/fixed_number.h"

namespace {

constexpr int k_decimals = 3;
static_assert(k_decimals == 3, "the integer path of eps_append_number writes three decimals");

// True for the bytes that end a PostScript name token: delimiters, space, control bytes and DEL.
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
    // NaN and infinities are written as 0.000.
    if (!std::isfinite(value)) value = 0.0;
    if (value > k_limit) value = k_limit;
    if (value < -k_limit) value = -k_limit;
    // A negative value that rounds to zero keeps its sign, as the general conversion below writes it.
    if (append_fixed3(out, value, true)) return;
    char text[40];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, k_decimals);
    // If to_chars reports an error, the appended range is empty.
    out.append(text, ec == std::errc() ? end : text);
}

// With the 1/32 point the header gives for a layout unit, 64 units are written as 2.000.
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
    // 24 characters hold any long long with its sign.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

void eps_append_octal_escape(std::string& out, unsigned code) {
    // Three octal digits cover every byte; e.g. 65 gives \101 and 255 gives \377.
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
        // Bytes are dropped, not replaced: "a b" becomes "ab", and a name made only of such bytes
        // becomes empty.
        if (!ends_a_name(static_cast<unsigned char>(ch))) out.push_back(ch);
    }
    return out;
}

void eps_append_path(std::string& out, const qv::platform::draw_path& path) {
    using qv::platform::draw_path;
    out.append("newpath\r");
    // A move or line uses p[0]; a cubic uses p[0] and p[1] as control points and p[2] as its end.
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
