/*
 * Writes and strictly reads UTF-8. utf8_append picks a one- to four-byte form from the code's
 * range. utf8_decode accepts a sequence only when its lead byte, its continuation bytes and the
 * decoded value's range all check out.
 */
#include "core/base/utf8.h"

namespace {

constexpr unsigned char k_continuation_bits = 0x3F;
constexpr unsigned char k_continuation_mark = 0x80;

char continuation(char32_t code, int shift) {
    return static_cast<char>(k_continuation_mark | ((code >> shift) & k_continuation_bits));
}

}  // namespace

void utf8_append(std::string& out, char32_t code) {
    // Replacing the code first keeps every appended sequence well-formed.
    if (!utf8_is_scalar_value(code)) code = utf8_replacement_char;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // For example, U+00E9 gives 0xC3 then 0xA9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += continuation(code, 0);
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += continuation(code, 6);
        out += continuation(code, 0);
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += continuation(code, 12);
        out += continuation(code, 6);
        out += continuation(code, 0);
    }
}

std::size_t utf8_decode(std::string_view text, std::size_t i, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    // Lead ranges leave out 0xC0 and 0xC1, whose two-byte forms are always overlong, and bytes
    // from 0xF5. Continuation bytes 0x80 to 0xBF fall to the final branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // Since `i` lies within the text, the subtraction cannot wrap.
    if (length > text.size() - i) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!utf8_is_continuation(text[i + k])) return 0;
        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & k_continuation_bits);
    }
    // The least value rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
    if (value < least || !utf8_is_scalar_value(value)) return 0;
    code = value;
    return length;
}
