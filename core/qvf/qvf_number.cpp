#include "core/qvf/qvf_number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Longest text of a double under "%.*f" with the precisions used here: 309 integer digits, sign,
// point and decimals.
constexpr int k_number_buffer = 400;
constexpr int k_max_precision = 40;

}  // namespace

void qvf_append_number(mystring& out, double v, char conversion, int precision, int width, bool zero_pad) {
    if (precision < 0) precision = 0;
    if (precision > k_max_precision) precision = k_max_precision;
    char text[k_number_buffer];
    const std::chars_format format = conversion == 'f' ? std::chars_format::fixed : std::chars_format::general;
    // printf's %g with precision 0 means precision 1.
    if (format == std::chars_format::general && precision == 0) precision = 1;
    const auto result = std::to_chars(text, text + sizeof text, v, format, precision);
    const auto length = result.ec == std::errc() ? static_cast<int>(result.ptr - text) : 0;
    const bool finite = std::isfinite(v);
    int pad = width - length;
    if (pad > 0 && zero_pad && finite) {
        int sign = (length > 0 && text[0] == '-') ? 1 : 0;
        out.append(text, static_cast<std::uint32_t>(sign));
        for (; pad > 0; --pad) out.append('0');
        out.append(text + sign, static_cast<std::uint32_t>(length - sign));
        return;
    }
    for (; pad > 0; --pad) out.append(' ');
    out.append(text, static_cast<std::uint32_t>(length));
}

void qvf_append_g_plain(mystring& out, double v, int precision, int width, bool zero_pad) {
    mystring printed;
    qvf_append_number(printed, v, 'g', precision, width, zero_pad);
    const bool exponent = std::memchr(printed.data(), 'e', printed.length()) != nullptr;
    if (!exponent || !std::isfinite(v)) {
        out.append(printed);
        return;
    }
    if (precision < 1) precision = 1;
    if (precision > k_max_precision) precision = k_max_precision;
    char text[k_number_buffer];
    const auto scientific = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, precision - 1);
    double rounded = v;
    std::from_chars(text, scientific.ptr, rounded);
    const auto fixed = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed);
    out.append(text, static_cast<std::uint32_t>(fixed.ptr - text));
}

bool qvf_parse_int(const char* text, std::int32_t& out) {
    if (text == nullptr) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    std::int64_t value = 0;
    constexpr std::int64_t k_limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > k_limit) return false;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool qvf_parse_float(const char* text, float& out) {
    if (text == nullptr) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == '+') ++p;
    const char* end = p + std::strlen(p);
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::fixed);
    if (result.ec == std::errc::invalid_argument) return false;
    if (result.ec == std::errc::result_out_of_range) {
        out = 0.0f;
        return true;
    }
    if (!std::isfinite(static_cast<float>(value))) {
        out = value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
        return true;
    }
    out = static_cast<float>(value);
    return true;
}
