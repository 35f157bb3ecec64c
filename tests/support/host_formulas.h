#pragma once
// Formula texts for the host link's conversions, each within the 128 KB a conversion may send.

#include <cstddef>
#include <random>
#include <string>

namespace qv::test {

// AsciiMath that takes the readers, the layout and the EPS writer a while: `bytes` of "x^2+a/b-".
inline std::string long_asciimath_formula(std::size_t bytes = 128 * 1024) {
    std::string text;
    while (text.size() + 9 <= bytes) text += "x^2+a/b-";
    return text + "y";
}

// AsciiMath of 130,000 characters drawn at random from letters, digits, operators, scripts,
// fractions and parentheses: its equation packs so badly that an EPS of it would carry the
// equation's data past the part of the PostScript that a reader of the picture searches. Without
// a "d" no word of spoken math ("add", "divide") turns up by chance, so the text is read as the
// AsciiMath it is.
inline std::string unpackable_asciimath_formula() {
    static const std::string k_alphabet = "abcefghijklmnopqrstuvwxyzABCEFGHIJKLMNOPQRSTUVWXYZ0123456789+-=,^_/()";
    std::mt19937 draw(7);
    std::uniform_int_distribution<std::size_t> pick(0, k_alphabet.size() - 1);
    std::string text(130000, ' ');
    for (char& c : text) c = k_alphabet[pick(draw)];
    return text;
}

}  // namespace qv::test
