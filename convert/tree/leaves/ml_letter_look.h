// How a token's letters keep the look the screen gives them in browsers that draw MathML Core. Core draws an mi
// holding one letter italic and every other token upright, and reads no mathvariant but "normal": bold letters and
// italic runs of several letters are letters of the mathematical alphanumeric block, and an upright letter alone
// says "normal".
#pragma once

#include <string>

// Whether a character is a letter, written as mi: a Latin or Greek letter (with the Greek variants), a dotless i
// or j, or one of the letter-like symbols people use as variables (the Planck constant, script l, Weierstrass p,
// the Hebrew letters).
bool cml_is_letter_character(char32_t code);

// Whether MathML Core draws an mi holding the character alone italic (its automatic italic).
bool cml_core_italicises(char32_t code);

struct CMlLetterLook {
    // The token's text.
    std::string text;
    // The look is carried by the characters themselves (bold letters of the alphanumeric block): no mathvariant.
    bool in_characters = false;
    // mathvariant="normal" on each token: an upright letter that Core would otherwise draw italic.
    bool normal = false;
};

// The tokens of an mi's UTF-8 text in a face (the converter tree's face bits: 1 plain, 2 bold, 4 italic; 0 when
// none is given, which leaves the text as it is).
CMlLetterLook cml_core_letter_look(const std::string& text, int face);

// The characters of a UTF-8 text as numeric character references ("&#x1d44e;"), as the MathML writer puts every
// character outside ASCII.
std::string cml_character_references(const std::string& text);
