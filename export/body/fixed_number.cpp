#include "export/body/fixed_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

bool append_fixed3(std::string& out, double value, bool signed_zero) {
    constexpr double k_limit = 1e12;  // a thousand times it is still an exact integer
    const double a = std::fabs(value);
    if (!(a <= k_limit)) return false;
    // a * 1000 exactly is p + e. Whether it lies above, below or on the half between floor(p) and the
    // next integer is the sign of (p - floor(p) - 0.5) + e: the first difference is exact, and the
    // sign of a rounded sum is the sign of the exact sum.
    const double p = a * 1000;
    const double e = std::fma(a, 1000, -p);
    const double whole = std::floor(p);
    const double beyond_half = ((p - whole) - 0.5) + e;
    auto q = static_cast<std::uint64_t>(whole);
    if (beyond_half > 0 || (beyond_half == 0 && (q & 1) != 0)) ++q;
    char text[32];
    char* t = text;
    if (std::signbit(value) && (signed_zero || q != 0)) *t++ = '-';
    t = std::to_chars(t, text + sizeof text - 4, q / 1000).ptr;
    const auto thousandths = static_cast<unsigned>(q % 1000);
    t[0] = '.';
    t[1] = static_cast<char>('0' + thousandths / 100);
    t[2] = static_cast<char>('0' + thousandths / 10 % 10);
    t[3] = static_cast<char>('0' + thousandths % 10);
    out.append(text, static_cast<std::size_t>(t + 4 - text));
    return true;
}
