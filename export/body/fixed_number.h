#pragma once
// Coordinates in points as the picture writers print them, with three decimals: the text the general
// fixed conversion writes, made from integers.

#include <string>

// Appends the value with three decimals, rounded as the general conversion rounds the exact value
// (a tie to even), when its magnitude is at most 1e12; otherwise appends nothing and returns false.
// With `signed_zero` a negative value that rounds to zero keeps its sign ("-0.000"), as the general
// conversion writes it.
bool append_fixed3(std::string& out, double value, bool signed_zero);
