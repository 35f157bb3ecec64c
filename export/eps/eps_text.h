// Writing PostScript text: numbers as "%.3f" whatever the C locale, lengths in layout units as
// points, string literals that hold any bytes, and names that cannot end the name early.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::platform {
class draw_path;
}

// value with three decimals ("%.3f"), independent of the C locale.
void eps_append_number(std::string& out, double value);
// A length or coordinate in layout units (1/32 point) as points with three decimals.
void eps_append_points(std::string& out, double units);
// Numbers separated by single blanks, each with three decimals, with a blank in front of every one
// but the first.
void eps_append_numbers(std::string& out, std::initializer_list<double> values);
// The same for lengths in layout units.
void eps_append_points_list(std::string& out, std::initializer_list<double> units);
// A decimal integer.
void eps_append_int(std::string& out, long long value);

// A string literal holding the bytes exactly: "(" ... ")" with '(' ')' '\' escaped and every byte
// below 32 or above 126 written as a three-digit octal escape, so that no byte of the text can end
// the string, the line or a comment.
void eps_append_string_literal(std::string& out, std::string_view bytes);
// One character code below 256 as the octal escape of a string literal ("\101").
void eps_append_octal_escape(std::string& out, unsigned code);

// "newpath" and the steps of a path (layout units) as moveto, lineto, curveto and closepath lines,
// in points.
void eps_append_path(std::string& out, const qv::platform::draw_path& path);

// A name as it may follow "/" or stand in a comment line: blanks and every byte that would end a
// PostScript name or a line (white space, control bytes, ( ) < > [ ] { } / %) left out.
std::string eps_safe_name(std::string_view name);
