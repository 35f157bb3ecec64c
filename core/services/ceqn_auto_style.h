#pragma once
// Automatic styling of typed text: letters become variables, digits numbers, built-in function
// names functions, Greek symbols take the Greek styles and a few signs their own. Nodes whose
// attributes were set explicitly are never touched.

#include <cstdint>
#include <string_view>

#include "core/base/mystring.h"
#include "core/model/ceq.h"
#include "core/tables/ceqn_tables.h"

// Styles set here.
inline constexpr std::int32_t ceqn_style_default = 0;
inline constexpr std::int32_t ceqn_style_function = 1;
inline constexpr std::int32_t ceqn_style_variable = 2;
inline constexpr std::int32_t ceqn_style_lower_greek = 3;
inline constexpr std::int32_t ceqn_style_upper_greek = 4;
inline constexpr std::int32_t ceqn_style_arrow_capital = 5;
inline constexpr std::int32_t ceqn_style_number = 6;
inline constexpr std::int32_t ceqn_style_sign = 7;
inline constexpr std::int32_t ceqn_style_relation = 10;
// Styles from here on name fixed fonts and survive every run.
inline constexpr std::int32_t ceqn_style_first_kept = 32;

// Character classes (a character node's subkind).
inline constexpr std::int32_t ceq_char_typed = 0;
inline constexpr std::int32_t ceq_char_single_byte = 1;
inline constexpr std::int32_t ceq_char_symbol = 2;
inline constexpr std::int32_t ceq_char_double_byte = 3;

// No function matched over a character.
inline constexpr int ceqn_no_function = -1;

bool ceqn_is_upper_greek_symbol(int index);
bool ceqn_is_lower_greek_symbol(int index);
// A character of class 0 without explicit attributes whose code is an ASCII letter.
bool ceqn_is_typed_letter(const ceq* node);
// The hyphen and the dash codes, which automatic styling and reading give the sign style.
bool ceqn_is_sign_code(std::int32_t code);
// The style typing gives a typed character code without explicit attributes (letters, digits,
// "<", ">", "-" and the dash codes, everything else 0).
std::int32_t ceqn_typed_char_style(std::int32_t code);
// The style a symbol takes (the Greek styles, the relation style of minus, plus and equal, else 0).
std::int32_t ceqn_symbol_style(std::int32_t index);

// The longest built-in function name at the start of text; `prefix` characters are taken as
// already matched (0 for a fresh match).
bool ceqn_match_function_name(const mystring& text, int prefix, int& index, int& length);
// The same at the start of a text held elsewhere, read where it stands.
bool ceqn_match_function_name(std::string_view text, int& index, int& length);
bool ceqn_is_function_name(mystring text, int& index, int& length);
bool ceqn_match_function_at(const ceq* first, int& index, int& length);

// Applies the style rules to every child of the box; answers its first child.
ceq* ceqn_auto_style_run(ceq* box);
// Restyles the run of typed letters containing node (or the runs beside it); answers the first
// node restyled.
ceq* ceqn_restyle_letters_around(ceq* box, ceq* node);
ceq* ceqn_restyle_letter_run(ceq* box, ceq* node);
