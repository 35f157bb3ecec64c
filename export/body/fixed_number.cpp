#include "export/body/fixed_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

bool append_32nds_fixed3(std::string& out, double value, bool signed_zero) {
    constexpr double k_integer_path_limit = 1e9;
    const double scaled = value * 32;
    if (!(std::fabs(scaled) < k_integer_path_limit) || scaled != std::trunc(scaled)) return false;
    const auto n = static_cast<std::int64_t>(scaled);
    const std::uint64_t v = static_cast<std::uint64_t>(n < 0 ? -n : n) * 3125;  // the value times 10^5
    std::uint64_t q = v / 100;
    const std::uint64_t rest = v % 100;
    if (rest > 50 || (rest == 50 && (q & 1) != 0)) ++q;
    if (std::signbit(value) && (signed_zero || q != 0)) out.push_back('-');
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, q / 1000);
    out.append(digits, r.ptr);
    const auto thousandths = static_cast<unsigned>(q % 1000);
    const char tail[4] = {'.', static_cast<char>('0' + thousandths / 100),
                          static_cast<char>('0' + thousandths / 10 % 10), static_cast<char>('0' + thousandths % 10)};
    out.append(tail, 4);
    return true;
}
