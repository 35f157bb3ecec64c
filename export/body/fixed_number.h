#pragma once
// Coordinates in points as the picture writers print them, with three decimals: the text the general
// fixed conversion writes, made from integers.

#include <cstddef>
#include <string>

// Appends the value with three decimals, rounded as the general conversion rounds the exact value
// (a tie to even), when its magnitude is at most 1e12; otherwise appends nothing and returns false.
// With `signed_zero` a negative value that rounds to zero keeps its sign ("-0.000"), as the general
// conversion writes it.
bool append_fixed3(std::string& out, double value, bool signed_zero);
// The same written at `at`, which has k_fixed3_room characters of room; returns the end, or null
// with nothing written where append_fixed3 appends nothing.
inline constexpr std::size_t k_fixed3_room = 32;
char* format_fixed3(char* at, double value, bool signed_zero);

// The two digits of 0 to 99, at twice the number: the writers put numbers down a pair at a time.
inline constexpr char k_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
