#pragma once
// UTF-8, written and read once for every caller: the converters' XML layer and symbol tables, their
// readers, their warning texts and the PDF text layer. Each caller decides what a malformed
// sequence stands for in its own format (U+FFFD, or the byte itself as Latin-1); the strict reading
// here only says whether the bytes are one well-formed sequence.

#include <cstddef>
#include <string>
#include <string_view>

// The code written in place of one that has no UTF-8 form.
inline constexpr char32_t utf8_replacement_char = 0xFFFD;
// The last code point of Unicode.
inline constexpr char32_t utf8_last_code_point = 0x10FFFF;

// Whether the code is a Unicode scalar value: at most U+10FFFF and not a surrogate.
constexpr bool utf8_is_scalar_value(char32_t code) {
    return code <= utf8_last_code_point && (code < 0xD800 || code > 0xDFFF);
}

// Whether the byte continues a sequence (10xxxxxx): a text cut before it would split a character.
constexpr bool utf8_is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The characters of a UTF-8 text, as a person counts them: its bytes that begin one.
constexpr std::size_t utf8_character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += utf8_is_continuation(byte) ? 0 : 1;
    return count;
}

// Appends the code's one to four bytes. A surrogate or a value beyond U+10FFFF has no UTF-8 form
// and is written as U+FFFD, so that what is appended is always well-formed.
void utf8_append(std::string& out, char32_t code);

// The length (1 to 4) of the well-formed sequence at `i` and its code point in `code`; 0, with
// `code` untouched, when the bytes there are none: a continuation byte or a byte that never leads
// (0xC0, 0xC1, 0xF5 to 0xFF), a lead without all its continuation bytes, an overlong form, a
// surrogate or a value beyond U+10FFFF. `i` must be within the text.
std::size_t utf8_decode(std::string_view text, std::size_t i, char32_t& code);
