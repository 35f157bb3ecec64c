#include "convert/tree/leaves/ml_letter_look.h"

#include "convert/tables/ml_char_table.h"
#include "convert/tree/ml_attribute.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The Greek letters Core italicises, and that the alphanumeric block styles: the capitals, the small letters with
// the final sigma, and the variants (theta, phi, pi, kappa, rho, epsilon and the capital theta symbol).
bool IsGreekLetter(char32_t code) {
    constexpr char32_t kVariants[] = {0x03D1, 0x03D5, 0x03D6, 0x03F0, 0x03F1, 0x03F4, 0x03F5};
    return (code >= 0x0391 && code <= 0x03A9 && code != 0x03A2) || (code >= 0x03B1 && code <= 0x03C9) ||
           std::find(std::begin(kVariants), std::end(kVariants), code) != std::end(kVariants);
}

bool IsLatinLetter(char32_t code) { return (code >= U'A' && code <= U'Z') || (code >= U'a' && code <= U'z'); }

constexpr char32_t kDotlessI = 0x0131;
constexpr char32_t kDotlessJ = 0x0237;

std::vector<char32_t> Decode(const std::string& text) {
    std::vector<char32_t> codes;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = utf8_replacement_char;
        const std::size_t length = utf8_decode(text, i, code);
        codes.push_back(length == 0 ? utf8_replacement_char : code);
        i += length == 0 ? 1 : length;
    }
    return codes;
}

}  // namespace

bool cml_core_italicises(char32_t code) {
    return IsLatinLetter(code) || IsGreekLetter(code) || code == kDotlessI || code == kDotlessJ;
}

bool cml_is_letter_character(char32_t code) {
    constexpr char32_t kLetterLike[] = {0x210F, 0x2113, 0x2118, 0x2135, 0x2136, 0x2137, 0x2138};
    return cml_core_italicises(code) ||
           std::find(std::begin(kLetterLike), std::end(kLetterLike), code) != std::end(kLetterLike);
}

CMlLetterLook cml_core_letter_look(const std::string& text, int face) {
    CMlLetterLook look;
    const std::vector<char32_t> codes = Decode(text);
    const bool given = face > 0;
    const bool bold = given && (face & CMlAttribute::kFaceBold) != 0;
    const bool italic = given && (face & CMlAttribute::kFaceItalic) != 0;
    // An italic letter alone is italic in Core already; an italic run of several letters and every bold letter
    // take the block's letters.
    if (bold || (italic && codes.size() > 1)) {
        // Every character must have its styled form, or the run keeps its text and its mathvariant: a run half
        // in the block's letters and half in plain ones would show two looks in every renderer.
        std::string styled;
        for (char32_t code : codes) {
            const char32_t styled_code = cml_styled_alphanumeric(code, bold, italic);
            if (styled_code == 0) {
                look.text = text;
                return look;
            }
            utf8_append(styled, styled_code);
        }
        look.text = std::move(styled);
        look.in_characters = true;
        return look;
    }
    look.text = text;
    look.normal = given && !italic && codes.size() == 1 && cml_core_italicises(codes.front());
    return look;
}

std::string cml_character_references(const std::string& text) {
    std::string references;
    for (char32_t code : Decode(text)) {
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%x;", static_cast<unsigned int>(code));
        references += reference;
    }
    return references;
}
