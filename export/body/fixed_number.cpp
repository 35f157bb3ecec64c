#include "export/body/fixed_number.h"

#include <cmath>
#include <cstdint>
#include <cstring>

bool append_fixed3(std::string& out, double value, bool signed_zero) {
    char text[k_fixed3_room];
    const char* end = format_fixed3(text, value, signed_zero);
    if (end == nullptr) return false;
    out.append(text, static_cast<std::size_t>(end - text));
    return true;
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
    // Written from the last digit back: the three decimals, the point, then the whole part.
    char text[k_fixed3_room];
    char* const end = text + sizeof text;
    char* t = end;
    std::uint64_t whole = q / 1000;
    const auto thousandths = static_cast<unsigned>(q - whole * 1000);
    const unsigned tens = thousandths % 100;
    t -= 4;
    t[0] = '.';
    t[1] = static_cast<char>('0' + thousandths / 100);
    t[2] = k_digit_pairs[2 * tens];
    t[3] = k_digit_pairs[2 * tens + 1];
    do {
        *--t = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (std::signbit(value) && (signed_zero || q != 0)) *--t = '-';
    const auto length = static_cast<std::size_t>(end - t);
    std::memcpy(at, t, length);
    return at + length;
}
