// Spoken words of function names and punctuation, and the LaTeX function-name and text-mode lists.
#pragma once

#include <cstddef>
#include <string>

std::string cml_function_word(const std::string& text);
std::string cml_character_word(const std::string& text);
// The function name or character of the spoken word at the position, which ends at a blank, a comma or the end of
// the text; the position moves past it. Empty when no word stands there.
std::string cml_function_key_at(const std::string& text, std::size_t& position);
std::string cml_character_key_at(const std::string& text, std::size_t& position);
bool cml_is_latex_function_name(const std::string& word);
bool cml_is_latex_textmode(const std::string& text);
