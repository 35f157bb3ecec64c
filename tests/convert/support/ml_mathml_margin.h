// The margin a math element's text loses when it is cut out of a serialiser's indented document, taken off
// afterwards: the tests' own account of it, against which the writers' one-pass texts are compared.
#pragma once

#include <string>

// The last line's indentation comes off every later line that starts with at least that many spaces and a tag.
std::string ml_without_outer_margin(const std::string& math);
