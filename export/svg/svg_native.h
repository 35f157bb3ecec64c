// The native data of an SVG picture: a comment directly under the root element whose text is
// "QVFDATA" followed by the wrapped native block.
#pragma once

#include <string>
#include <string_view>

#include "export/native/native_problem.h"

inline constexpr std::string_view k_svg_native_prefix = "QVFDATA";

// Parses the SVG text and gives the text after "QVFDATA" of the first such comment among the root
// element's children. False when the text does not parse or holds no such comment; a comment
// deeper in the document does not count.
bool svg_read_native_data(const std::string& xml, std::string& out);
// The same, telling `search` where the comment's text after "QVFDATA" lies in the file, or why there is none.
bool svg_read_native_data(const std::string& xml, std::string& out, native_search* search);
