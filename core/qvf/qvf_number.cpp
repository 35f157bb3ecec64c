/*
 * Writes doubles as C printf's "%g" and "%f" write them in the "C" locale, and parses decimal
 * integers and numbers, going through std::to_chars and std::from_chars, which take no notice of
 * the locale. format_number does the conversion for every writer: it puts the digits 64 bytes into
 * the caller's buffer so that blanks or zeros can be laid in front of them without a second
 * buffer. The append functions add the text to a mystring and move padding wider than 64 into the
 * string itself, and the plain-g pair rewrites an exponent form as decimals.
 */
#include "core/qvf/qvf_number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Longest text of a double under "%.*f" with the precisions used here: 309 integer digits, sign,
// point and decimals.
constexpr int k_number_buffer = 400;
// Each buffer must hold the padding room before the digits and the longest digit text after them.
static_assert(qvf_number_room >= k_number_buffer + 64);
constexpr int k_max_precision = 40;

}  // namespace

namespace {

// Most padding the formatting below writes into its own buffer; a wider field takes the string.
constexpr int k_buffered_width = 64;
// Whole numbers below 10^precision, for precisions up to this, are written by the integer path.
constexpr int k_exact_digits = 15;
// Powers of ten, each exact in a double, indexed by precision: k_powers[6] is the bound for "%g"
// at precision 6.
constexpr double k_powers[k_exact_digits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// printf's conversion of v into text (room for k_number_buffer + k_buffered_width bytes) when
// width <= k_buffered_width; answers the length.
std::size_t format_number(char* text, double v, char conversion, int precision, int width, bool zero_pad) {
    if (precision < 0) precision = 0;
    if (precision > k_max_precision) precision = k_max_precision;
    const std::chars_format format = conversion == 'f' ? std::chars_format::fixed : std::chars_format::general;
    // printf's %g with precision 0 means precision 1.
    if (format == std::chars_format::general && precision == 0) precision = 1;
    char* digits = text + k_buffered_width;
    std::to_chars_result result{};
    // Example: 42 at precision 6 is whole and below 1e6, so "42" is written, as "%g" would write
    // it; 1234567 is not below 1e6 and goes to the general conversion, giving "1.23457e+06".
    if (format == std::chars_format::general && precision <= k_exact_digits && std::fabs(v) < k_powers[precision] &&
        v == std::trunc(v)) {
        // A whole number with fewer digits than the precision: "%g" writes its digits alone (most
        // settings values are such), which the integer conversion does at a fraction of the cost.
        char* at = digits;
        // signbit rather than v < 0, so that minus zero is written "-0" as printf writes it.
        if (std::signbit(v)) *at++ = '-';
        const auto whole = static_cast<std::int64_t>(std::fabs(v));
        result = std::to_chars(at, digits + k_number_buffer, whole);
    } else {
        result = std::to_chars(digits, digits + k_number_buffer, v, format, precision);
    }
    // A failed conversion leaves no text; the padding below still fills the width.
    const auto length = result.ec == std::errc() ? static_cast<int>(result.ptr - digits) : 0;
    int pad = width - length;
    if (pad <= 0) {
        std::memmove(text, digits, static_cast<std::size_t>(length));
        return static_cast<std::size_t>(length);
    }
    if (zero_pad && std::isfinite(v)) {
        // Zeros go after the sign. Example: "-3.5" at width 5 gives sign 1, pad 1 and "-03.5";
        // without a sign the byte copied to text[0] is overwritten by the zeros.
        const int sign = (length > 0 && digits[0] == '-') ? 1 : 0;
        text[0] = digits[0];
        std::memset(text + sign, '0', static_cast<std::size_t>(pad));
        std::memmove(text + sign + pad, digits + sign, static_cast<std::size_t>(length - sign));
    } else {
        std::memset(text, ' ', static_cast<std::size_t>(pad));
        std::memmove(text + pad, digits, static_cast<std::size_t>(length));
    }
    return static_cast<std::size_t>(width);
}

}  // namespace

void qvf_append_number(mystring& out, double v, char conversion, int precision, int width, bool zero_pad) {
    if (width > k_buffered_width) {
        // Blanks or zeros up to the width first, then the text formatted without one.
        char text[qvf_number_room];
        const std::size_t length = format_number(text, v, conversion, precision, 0, false);
        const int pad = width - static_cast<int>(length);
        const bool zeros = zero_pad && std::isfinite(v);
        const std::size_t sign = zeros && length > 0 && text[0] == '-' ? 1 : 0;
        out.append(text, static_cast<std::uint32_t>(sign));
        for (int i = 0; i < pad; ++i) out.append(zeros ? '0' : ' ');
        out.append(text + sign, static_cast<std::uint32_t>(length - sign));
        return;
    }
    char text[qvf_number_room];
    out.append(text, static_cast<std::uint32_t>(format_number(text, v, conversion, precision, width, zero_pad)));
}

std::size_t qvf_format_g_plain(char* text, double v, int precision, int width, bool zero_pad) {
    if (width > k_buffered_width) width = k_buffered_width;
    const std::size_t printed = format_number(text, v, 'g', precision, width, zero_pad);
    const bool exponent = std::memchr(text, 'e', printed) != nullptr;
    if (!exponent || !std::isfinite(v)) return printed;
    if (precision < 1) precision = 1;
    if (precision > k_max_precision) precision = k_max_precision;
    // Rounds to precision significant digits through the scientific form, reads that back and
    // writes the shortest fixed text of the rounded value. Example: 1234567 at precision 6 gives
    // "1.23457e+06", the value 1234570 and "1234570".
    const auto scientific =
        std::to_chars(text, text + k_number_buffer, v, std::chars_format::scientific, precision - 1);
    double rounded = v;
    std::from_chars(text, scientific.ptr, rounded);
    const auto fixed = std::to_chars(text, text + k_number_buffer, rounded, std::chars_format::fixed);
    return static_cast<std::size_t>(fixed.ptr - text);
}

void qvf_append_g_plain(mystring& out, double v, int precision, int width, bool zero_pad) {
    if (width > k_buffered_width) {
        mystring printed;
        qvf_append_number(printed, v, 'g', precision, width, zero_pad);
        // A wide field is first written whole by printf's rules; only when that text carries an
        // exponent does the plain form below replace it.
        if (std::memchr(printed.data(), 'e', printed.length()) == nullptr || !std::isfinite(v)) {
            out.append(printed);
            return;
        }
    }
    char text[qvf_number_room];
    out.append(text, static_cast<std::uint32_t>(qvf_format_g_plain(text, v, precision, width, zero_pad)));
}

bool qvf_parse_int(const char* text, std::int32_t& out) {
    if (text == nullptr) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    std::int64_t value = 0;
    // The limit is one past the int maximum so that "-2147483648" is read, and the loop stops
    // before the int64 can overflow however many digits follow.
    constexpr std::int64_t k_limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > k_limit) return false;
    }
    if (negative) value = -value;
    // The same magnitude without a minus is one too large and is refused.
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool qvf_parse_float(const char* text, float& out) {
    if (text == nullptr) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    // std::from_chars takes a '-' but not a '+', so the plus is skipped here.
    if (*p == '+') ++p;
    const char* end = p + std::strlen(p);
    double value = 0.0;
    // Fixed format reads no exponent part: the digits before an 'e' are the number and the rest is
    // ignored.
    const auto result = std::from_chars(p, end, value, std::chars_format::fixed);
    if (result.ec == std::errc::invalid_argument) return false;
    // A value the double cannot hold is read as zero.
    if (result.ec == std::errc::result_out_of_range) {
        out = 0.0f;
        return true;
    }
    // A value within the double range but beyond the float range is clamped to the largest float
    // of its sign.
    if (!std::isfinite(static_cast<float>(value))) {
        out = value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
        return true;
    }
    out = static_cast<float>(value);
    return true;
}
