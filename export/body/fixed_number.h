#pragma once
// Coordinates in points as the picture writers print them: multiples of 1/32 have five decimals at
// most, so three decimals come from integers rather than the general conversion.

#include <string>

// Appends the value with three decimals when it is a multiple of 1/32 below 1e9 32nds, rounded with a
// tie to even as the general conversion rounds the exact value; otherwise appends nothing and returns
// false. With `signed_zero` a negative value that rounds to zero keeps its sign ("-0.000"), as the
// general conversion writes it.
bool append_32nds_fixed3(std::string& out, double value, bool signed_zero);
