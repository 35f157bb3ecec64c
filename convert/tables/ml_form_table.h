// Look-ups over the integral, big-operator and decoration tables. All are gated by the target platform and
// version; kind look-ups give -1 and row look-ups nothing when no usable row matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "convert/tables/ml_table_rows.h"

std::optional<CMlIntegralRow> cml_integral_by_unicode(int32_t unicode, int platform, int version);
std::optional<CMlIntegralRow> cml_integral_by_latex(const std::string& latex, int platform, int version);
std::optional<CMlIntegralRow> cml_integral_by_asciimath(const std::string& text, int platform, int version);
bool cml_has_integral_form(int32_t kind, int32_t signs, int platform, int version);

std::optional<CMlBigopRow> cml_bigop_by_unicode(int32_t unicode, int platform, int version);
std::optional<CMlBigopRow> cml_bigop_by_latex(const std::string& latex, int platform, int version);
std::optional<CMlBigopRow> cml_bigop_by_asciimath(const std::string& text, int platform, int version);

int32_t cml_under_kind_by_char(int32_t unicode, int platform, int version);
int32_t cml_over_kind_by_char(int32_t unicode, int platform, int version);
bool cml_has_over_form(int32_t code, int platform, int version);
int32_t cml_wide_kind_by_char(int32_t unicode, int platform, int version);
int32_t cml_arrow_kind_by_char(int32_t unicode, int platform, int version);
bool cml_has_arrow_form(int32_t code, int platform, int version);
int32_t cml_over_arrow_kind_by_char(int32_t unicode, int platform, int version);
bool cml_has_over_arrow_form(int32_t code, int platform, int version);
int32_t cml_long_arrow_kind_by_char(int32_t unicode, int platform, int version);
int32_t cml_long_arrow_kind_by_char2(int32_t unicode, int platform, int version);
int32_t cml_long_arrow_kind_by_char3(int32_t unicode, int platform, int version);
bool cml_has_long_arrow_form(int32_t code, int platform, int version);
bool cml_has_long_arrow_form2(int32_t code, int platform, int version);
int32_t cml_embell_by_char(int32_t unicode, int platform, int version);
int32_t cml_prime_by_char(int32_t unicode, int platform, int version);
int32_t cml_reversed_prime_by_char(int32_t unicode, int platform, int version);
bool cml_has_over_brace_form(int32_t code, int platform, int version);
bool cml_has_under_brace_form(int32_t code, int platform, int version);
