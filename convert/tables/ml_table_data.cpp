// The notation tables' rows, generated from resources/convert/ at build time.
#include "convert/tables/ml_table_rows.h"

namespace {
#include "ml_tables_data.inc"
}  // namespace

// Each accessor hands out a span over an array defined at namespace scope in the generated
// include, so the view refers to static storage, copies no rows and stays valid for the whole run.
std::span<const CMlSymbolRow> cml_symbol_table() { return k_symbol_rows; }
std::span<const CMlSymbolRow> cml_variable_table() { return k_variable_rows; }
std::span<const CMlSymbolRow> cml_embell_table() { return k_embell_rows; }
std::span<const CMlSymbolRow> cml_entity_use_table() { return k_entity_use_rows; }
std::span<const CMlSymbolSpeechRow> cml_symbol_speech_read_table() { return k_symbol_speech_read_rows; }
std::span<const CMlAsciiMathWordRow> cml_asciimath_word_table() { return k_asciimath_word_rows; }
std::span<const CMlCharacterRow> cml_character_table() { return k_character_rows; }
std::span<const CMlLetterRow> cml_doublestruck_table() { return k_doublestruck_rows; }
std::span<const CMlLetterRow> cml_script_table() { return k_script_rows; }
std::span<const CMlLetterRow> cml_fraktur_table() { return k_fraktur_rows; }
std::span<const CMlIntegralRow> cml_integral_table() { return k_integral_rows; }
std::span<const CMlBigopRow> cml_bigop_table() { return k_bigop_rows; }
std::span<const CMlSpaceCharRow> cml_space_char_table() { return k_space_char_rows; }
std::span<const CMlSpaceRow> cml_space_table() { return k_space_rows; }
std::span<const CMlSpaceSizeRow> cml_space_size_table() { return k_space_size_rows; }
std::span<const CMlWordRow> cml_function_word_table() { return k_function_word_rows; }
std::span<const CMlWordRow> cml_character_word_table() { return k_character_word_rows; }
std::span<const CMlSpecialCharRow> cml_special_char_table() { return k_special_char_rows; }
std::span<const CMlOperatorRow> cml_operator_table() { return k_operator_rows; }
std::span<const CMlSymbolLatexRow> cml_symbol_latex_written_table() { return k_symbol_latex_written_rows; }
// The two name lists hold bare C strings rather than rows; ml_word_table scans the text-mode list
// directly and turns the function-name list into a hash set once.
std::span<const char* const> cml_latex_function_name_list() { return k_latex_function_names; }
std::span<const char* const> cml_latex_textmode_command_list() { return k_latex_textmode_commands; }

// One array per decoration family, picked by the switch; every enumerator has a case, so the
// fall-through below is reached only by a value cast in from outside the enum.
std::span<const CMlDecorationRow> cml_decoration_table(CMlDecorationFamily family) {
    switch (family) {
        case CMlDecorationFamily::under:
            return k_decoration_under_rows;
        case CMlDecorationFamily::over:
            return k_decoration_over_rows;
        case CMlDecorationFamily::wide:
            return k_decoration_wide_rows;
        case CMlDecorationFamily::arrow:
            return k_decoration_arrow_rows;
        case CMlDecorationFamily::over_arrow:
            return k_decoration_over_arrow_rows;
        case CMlDecorationFamily::long_arrow:
            return k_decoration_long_arrow_rows;
        case CMlDecorationFamily::embell:
            return k_decoration_embell_rows;
        case CMlDecorationFamily::prime:
            return k_decoration_prime_rows;
        case CMlDecorationFamily::reversed_prime:
            return k_decoration_reversed_prime_rows;
        case CMlDecorationFamily::over_brace:
            return k_decoration_over_brace_rows;
        case CMlDecorationFamily::under_brace:
            return k_decoration_under_brace_rows;
    }
    // An empty span lets a caller's loop over the rows simply find nothing.
    return {};
}

// Only platform 1 selects the Mac rows; 0 and any other value get the Windows rows, as
// cml_row_usable also does. The two arrays may differ in length, so each arm is wrapped in a span
// to give the conditional one type.
std::span<const CMlVersionRow> cml_version_table(int platform) {
    return platform == 1 ? std::span<const CMlVersionRow>(k_version_rows_1)
                         : std::span<const CMlVersionRow>(k_version_rows_0);
}

// Same platform split for the locale fonts, read by locale_font below in ml_version_table.cpp.
std::span<const CMlLocaleFontRow> cml_locale_font_table(int platform) {
    return platform == 1 ? std::span<const CMlLocaleFontRow>(k_locale_font_rows_1)
                         : std::span<const CMlLocaleFontRow>(k_locale_font_rows_0);
}
