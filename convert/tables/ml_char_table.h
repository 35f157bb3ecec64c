// Look-ups over the character table (code-page characters above 127), the styled-letter tables and the
// special-character table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "convert/tables/ml_symbol_table.h"

std::string cml_char_entity(int32_t unicode, int mode);
CMlLatexText cml_char_latex(int32_t unicode);
std::string cml_char_text(int32_t unicode);
int32_t cml_char_by_latex(const std::string& latex, int platform, int version);
uint8_t cml_codepage_byte(int32_t unicode, int platform, int version);

std::string cml_doublestruck_entity(char letter, int mode);
std::string cml_script_entity(char letter, int mode);
std::string cml_fraktur_entity(char letter, int mode);
char cml_doublestruck_letter_by_pua(uint16_t code, int platform, int version);
char cml_script_letter_by_pua(uint16_t code, int platform, int version);
char cml_fraktur_letter_by_pua(uint16_t code, int platform, int version);

std::string cml_special_char_latex(int32_t unicode);

// The alphabets of the mathematical alphanumeric block beside bold and italic.
enum class cml_alphabet { none, double_struck, script, fraktur, sans_serif, monospace };

// A letter or digit of the mathematical alphanumeric block (U+1D400-U+1D7FF) as the character it styles (a Latin
// letter, a digit, a Greek letter, a dotless i or j) and the look it gives it.
struct cml_alphanumeric {
    char32_t base = 0;
    bool bold = false;
    bool italic = false;
    cml_alphabet alphabet = cml_alphabet::none;
};
std::optional<cml_alphanumeric> cml_math_alphanumeric(char32_t code);
// The other way: the character of the block that gives a Latin or Greek letter or a digit a bold or italic look
// (or both) in the serif alphabet, the one letter the block leaves to the Letterlike Symbols (italic h: the Planck
// constant) included; 0 when the block has no such character (an upright look, another character).
char32_t cml_styled_alphanumeric(char32_t base, bool bold, bool italic);
