#include "convert/tables/ml_form_table.h"

#include "convert/tables/ml_table_version.h"

namespace {

bool text_matches(const char* column, const std::string& key) { return key != "?" && key == column; }

template <class Row, class Match>
std::optional<Row> first_usable(std::span<const Row> rows, int platform, int version, Match match) {
    for (const Row& row : rows)
        if (cml_row_usable(row.min_version, platform, version) && match(row)) return row;
    return std::nullopt;
}

// A character look-up never matches the rows that stand for a code without a character.
int32_t kind_by_char(CMlDecorationFamily family, int32_t unicode, int platform, int version) {
    if (unicode == 0) return -1;
    auto row = first_usable(cml_decoration_table(family), platform, version,
                            [&](const CMlDecorationRow& r) { return r.unicode == unicode; });
    return row ? row->code : -1;
}

bool has_form(CMlDecorationFamily family, int32_t code, int platform, int version) {
    return first_usable(cml_decoration_table(family), platform, version,
                        [&](const CMlDecorationRow& r) { return r.code == code; })
        .has_value();
}

}  // namespace

std::optional<CMlIntegralRow> cml_integral_by_unicode(int32_t unicode, int platform, int version) {
    return first_usable(cml_integral_table(), platform, version,
                        [&](const CMlIntegralRow& r) { return r.unicode == unicode; });
}

std::optional<CMlIntegralRow> cml_integral_by_latex(const std::string& latex, int platform, int version) {
    return first_usable(cml_integral_table(), platform, version, [&](const CMlIntegralRow& r) {
        return text_matches(r.latex, latex) || text_matches(r.latex2, latex);
    });
}

std::optional<CMlIntegralRow> cml_integral_by_asciimath(const std::string& text, int platform, int version) {
    return first_usable(cml_integral_table(), platform, version,
                        [&](const CMlIntegralRow& r) { return text_matches(r.asciimath, text); });
}

bool cml_has_integral_form(int32_t kind, int32_t signs, int platform, int version) {
    return first_usable(cml_integral_table(), platform, version,
                        [&](const CMlIntegralRow& r) { return r.kind == kind && r.signs == signs; })
        .has_value();
}

std::optional<CMlBigopRow> cml_bigop_by_unicode(int32_t unicode, int platform, int version) {
    return first_usable(cml_bigop_table(), platform, version,
                        [&](const CMlBigopRow& r) { return r.unicode == unicode; });
}

std::optional<CMlBigopRow> cml_bigop_by_latex(const std::string& latex, int platform, int version) {
    return first_usable(cml_bigop_table(), platform, version,
                        [&](const CMlBigopRow& r) { return text_matches(r.latex, latex); });
}

std::optional<CMlBigopRow> cml_bigop_by_asciimath(const std::string& text, int platform, int version) {
    return first_usable(cml_bigop_table(), platform, version,
                        [&](const CMlBigopRow& r) { return text_matches(r.asciimath, text); });
}

using F = CMlDecorationFamily;

int32_t cml_under_kind_by_char(int32_t u, int p, int v) { return kind_by_char(F::under, u, p, v); }
int32_t cml_over_kind_by_char(int32_t u, int p, int v) { return kind_by_char(F::over, u, p, v); }
bool cml_has_over_form(int32_t c, int p, int v) { return has_form(F::over, c, p, v); }
int32_t cml_wide_kind_by_char(int32_t u, int p, int v) { return kind_by_char(F::wide, u, p, v); }
int32_t cml_arrow_kind_by_char(int32_t u, int p, int v) { return kind_by_char(F::arrow, u, p, v); }
bool cml_has_arrow_form(int32_t c, int p, int v) { return has_form(F::arrow, c, p, v); }
int32_t cml_over_arrow_kind_by_char(int32_t u, int p, int v) { return kind_by_char(F::over_arrow, u, p, v); }
bool cml_has_over_arrow_form(int32_t c, int p, int v) { return has_form(F::over_arrow, c, p, v); }
int32_t cml_long_arrow_kind_by_char(int32_t u, int p, int v) { return kind_by_char(F::long_arrow, u, p, v); }
int32_t cml_long_arrow_kind_by_char2(int32_t u, int p, int v) { return kind_by_char(F::long_arrow, u, p, v); }
int32_t cml_long_arrow_kind_by_char3(int32_t u, int p, int v) { return kind_by_char(F::long_arrow, u, p, v); }
bool cml_has_long_arrow_form(int32_t c, int p, int v) { return has_form(F::long_arrow, c, p, v); }
bool cml_has_long_arrow_form2(int32_t c, int p, int v) { return has_form(F::long_arrow, c, p, v); }
int32_t cml_embell_by_char(int32_t u, int p, int v) { return kind_by_char(F::embell, u, p, v); }
int32_t cml_prime_by_char(int32_t u, int p, int v) { return kind_by_char(F::prime, u, p, v); }
int32_t cml_reversed_prime_by_char(int32_t u, int p, int v) { return kind_by_char(F::reversed_prime, u, p, v); }
bool cml_has_over_brace_form(int32_t c, int p, int v) { return has_form(F::over_brace, c, p, v); }
bool cml_has_under_brace_form(int32_t c, int p, int v) { return has_form(F::under_brace, c, p, v); }
