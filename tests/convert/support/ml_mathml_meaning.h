#pragma once
// The meaning of a MathML text, for comparing a reader's result (written again by our MathML writer) with the
// MathML another converter made of the same formula.

#include <string>

// The meaning of a MathML text, as the rules of the comparison see it: the layout elements that carry meaning
// (fractions, roots, scripts, tables, fences' characters) and the characters of the token elements, one by one.
// Rows, styles, padding and spaces carry none; under/over scripts count as sub/superscripts, since which of the
// two a large operator takes is a question of display style; invisible operators and blanks are dropped; the
// minus sign and the hyphen are one character, as are the dot operator and the asterisk the reader keeps, and a
// letter of the mathematical alphanumeric block and its letter.
std::string ml_mathml_meaning(const std::string& mathml);

// The characters of the token elements alone, in order, under the same rules: what a reader read, whatever
// structure it built around it.
std::string ml_mathml_leaf_characters(const std::string& mathml);
