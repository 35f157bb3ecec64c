// Look-ups over the space-character, space and space-size tables.
#pragma once

#include <cstdint>
#include <string>

int32_t cml_space_code_by_char(int32_t unicode, int platform, int version);
int32_t cml_space_code_by_latex(const std::string& latex, int platform, int version);
std::string cml_space_width(int32_t code);
std::string cml_space_latex(int32_t code);
std::string cml_space_latex_short(int32_t code);
int32_t cml_space_blank_count(int32_t code);
int32_t cml_space_code_by_width(const std::string& width, int platform, int version);
int32_t cml_space_code_by_size(const std::string& number, const std::string& unit, int platform, int version);
