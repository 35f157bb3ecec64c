// The direct MTEF import: MathType equation data turned record by record straight into QVF text, without the
// converter tree. The document falls back to it when the MathType reader gives nothing for an EPS file's comment
// lines or a metafile comment. It writes a reduced QVF text: a fixed information block, a settings block of the
// built-in defaults and the content.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads MTEF (text_encoded: in the text form, which is decoded first) and appends the QVF text to out; false,
// with out emptied, when the data cannot be read: a malformed or truncated record, a layout this import has no
// form for, or a first byte that names no MTEF version.
bool mtef_import(const std::uint8_t* data, std::size_t size, bool text_encoded, std::string& out);

// The MTEF text of an EPS file: the "%" comment lines after the line that holds "MTEF!", up to a line that ends
// with "!" (the leading "%" of each left out). False when no line marks the start.
bool mtef_extract_from_eps(std::string_view eps, std::string& out);

// The text form decoded: every character of the alphabet a-z, A-Z, 0-9, "+", "-" is six bits, four of them three
// bytes; the first character outside the alphabet and all after it keep their own values. Empty for empty text.
std::vector<std::uint8_t> mtef_decode_text(std::string_view text);

// The QVF attribute list of the nine positions given (nudge x, nudge y, size level, style, a further integer, font
// number, size, face, colour); empty when none is given.
std::string mtef_write_attributes(const std::array<std::optional<long long>, 9>& values);
std::string mtef_write_information();
std::string mtef_write_settings(const std::vector<std::string>& fonts);
// The first bracketed attribute list of a QVF text; false (out empty) when there is none.
bool mtef_extract_bracket(std::string_view text, std::string& out);
bool mtef_is_reserved_char(char c);
// The sign of an integral template: "\I" (or "\V" when as_variable) with the sign's attribute list, the contour
// choice and the count of signs. A count outside 1-3 gives false and leaves out as it was.
bool mtef_write_integral_sign(std::string_view sign_text, int count, bool as_variable, bool contour, std::string& out);
