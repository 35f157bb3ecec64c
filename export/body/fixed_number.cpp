#include "export/body/fixed_number.h"

#include <cmath>
#include <cstdint>

bool append_fixed3(std::string& out, double value, bool signed_zero) {
    // Written in place at the end of the text, the room cut back to the characters written: a
    // picture puts down thousands of numbers, and a copy through a buffer of its own cost as much
    // as the digits.
    const std::size_t start = out.size();
    out.resize(start + k_fixed3_room);
    const char* end = format_fixed3(out.data() + start, value, signed_zero);
    out.resize(end == nullptr ? start : static_cast<std::size_t>(end - out.data()));
    return end != nullptr;
}

char* format_fixed3(char* at, double value, bool signed_zero) {
    constexpr double k_limit = 1e12;  // a thousand times it is still an exact integer
    const double a = std::fabs(value);
    if (!(a <= k_limit)) return nullptr;
    // a * 1000 exactly is p + e. Whether it lies above, below or on the half between floor(p) and the
    // next integer is the sign of (p - floor(p) - 0.5) + e: the first difference is exact, and the
    // sign of a rounded sum is the sign of the exact sum.
    const double p = a * 1000;
    const double e = std::fma(a, 1000, -p);
    // p is below 2^63: the truncation is the floor, without a call.
    auto q = static_cast<std::uint64_t>(p);
    const double beyond_half = ((p - static_cast<double>(q)) - 0.5) + e;
    if (beyond_half > 0 || (beyond_half == 0 && (q & 1) != 0)) ++q;
    // The sign, the whole part written from its last digit back (its length counted first), the
    // point and the three decimals, all in place.
    std::uint64_t whole = q / 1000;
    const auto thousandths = static_cast<unsigned>(q - whole * 1000);
    const unsigned tens = thousandths % 100;
    std::size_t digits = 1;
    for (std::uint64_t w = whole; w >= 10; w /= 10) ++digits;
    char* t = at;
    if (std::signbit(value) && (signed_zero || q != 0)) *t++ = '-';
    char* const point = t + digits;
    t = point;
    do {
        *--t = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    point[0] = '.';
    point[1] = static_cast<char>('0' + thousandths / 100);
    point[2] = k_digit_pairs[2 * tens];
    point[3] = k_digit_pairs[2 * tens + 1];
    return point + 4;
}
