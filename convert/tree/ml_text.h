// Text pieces that the converter-tree nodes share: numbers written as printf writes them in the "C" locale
// whatever the process locale says, the LaTeX options' line end, ASCII character classes and the characters
// of a UTF-8 text.
#pragma once

#include "convert/tree/ml_settings.h"

#include <string>
#include <vector>

// printf's conversion ('d' is not one: use std::to_string) of value with the given precision.
std::string cml_format_number(double value, char conversion, int precision);
// C++ streams' default: six significant digits ("12", "10.5", "0.501961").
std::string cml_format_default(double value);

// The options' line end: up to the first zero, or the whole field when it has none.
std::string cml_line_end(const latex_export_options_t& options);

// The LaTeX dialects that write full LaTeX (plain and AMS); MediaWiki and the others get the short forms.
inline bool cml_is_latex_dialect(const latex_export_options_t& options) {
    return options.flavour == 0 || options.flavour == 1;
}

// Appends a piece of LaTeX to a text. A control word at the text's end would take the piece's first letters into
// its name ("\\sin" and "x" make the unknown "\\sinx"): a blank ends the word then.
void cml_latex_append(std::string& text, const std::string& piece);
// A large operator's sign with its limits (either may be empty), as a person writes it: a sign that is one
// control word takes them itself ("\\int_{0}^{1}", "\\sum\\limits_{k}"); one built of several pieces is made one
// operator first. Limits under and over the sign are asked for with \\limits; beside it with \\nolimits, unless
// the sign sets them so in every style (integrals).
std::string cml_latex_limits(const std::string& sign, bool under_over, bool beside_by_default, const std::string& lower,
                             const std::string& upper);
// True when the text ends with a control word (a backslash that is not itself escaped, then letters).
bool cml_latex_ends_with_control_word(const std::string& text);

inline bool cml_is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool cml_is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool cml_is_ascii_letter(char c) { return cml_is_ascii_upper(c) || cml_is_ascii_lower(c); }
inline bool cml_is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline char cml_ascii_to_lower(char c) { return cml_is_ascii_upper(c) ? char(c - 'A' + 'a') : c; }
inline char cml_ascii_to_upper(char c) { return cml_is_ascii_lower(c) ? char(c - 'a' + 'A') : c; }
bool cml_has_ascii_letter(const std::string& text);

// The characters of a text, each a lead byte with the continuation bytes that follow it, so that a node that
// writes or speaks its text character by character never splits a UTF-8 sequence. ASCII text gives one
// character per byte.
std::vector<std::string> cml_split_characters(const std::string& text);
