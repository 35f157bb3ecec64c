#pragma once
// Numbers of QVF text, written and parsed the same way whatever the C locale: the writer's
// "%g", "%.4g", "%f", "%2.1f" and "%03.3g" give the bytes C printf gives in the "C" locale, and
// the parsers read a '.' as the decimal point.

#include <cstddef>
#include <cstdint>

#include "core/base/mystring.h"

// printf's conversion of v with the given conversion ('g' or 'f'), precision, minimum width and
// '0' flag (zeros after the sign; infinities and NaNs are padded with blanks, as printf does).
void qvf_append_number(mystring& out, double v, char conversion, int precision, int width = 0, bool zero_pad = false);

// "%g" and "%.4g".
inline void qvf_append_g(mystring& out, double v, int precision = 6) { qvf_append_number(out, v, 'g', precision); }
// "%g" with the given precision, width and '0' flag for the writer: as printf writes it, except that
// a finite value printf would write with an exponent (which no QVF reader takes) is written in plain
// decimals, rounded to the same number of significant digits.
void qvf_append_g_plain(mystring& out, double v, int precision = 6, int width = 0, bool zero_pad = false);
// Bytes qvf_format_g_plain may write.
inline constexpr std::size_t qvf_number_room = 464;
// qvf_append_g_plain into text (qvf_number_room bytes), for a width up to 64; answers the length.
std::size_t qvf_format_g_plain(char* text, double v, int precision = 6, int width = 0, bool zero_pad = false);
// "%f".
inline void qvf_append_f(mystring& out, double v) { qvf_append_number(out, v, 'f', 6); }

// A decimal integer after an optional '-', as "%d" scans it; text after the digits is ignored.
// False when no digit follows or the value leaves the int range.
bool qvf_parse_int(const char* text, std::int32_t& out);
// A decimal number ("-1.5", ".5", "3"), as "%f" scans it; false when none starts the text.
bool qvf_parse_float(const char* text, float& out);
