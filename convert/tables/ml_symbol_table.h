// Look-ups over the symbol, stretchy-symbol, embellishment, entity-use and operator tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/tables/ml_table_rows.h"

// The MathML entity form of a character: mode 0 numeric ("#x" + lower-case hex, "?" for no character),
// mode 1 the name only where the row allows it (entity use 1), any other mode the name.
std::string cml_entity_text(int32_t unicode, int32_t entity_use, const char* entity, int mode);

// Reverse scan shared by the tables with a preferred column: the first preferred match wins, else the last
// match; -1 when nothing matches.
template <class Match>
int32_t cml_scan_preferred(std::span<const CMlSymbolRow> rows, Match match) {
    int32_t found = -1;
    for (const CMlSymbolRow& row : rows) {
        if (!match(row)) continue;
        found = row.id;
        if (row.preferred == 1) break;
    }
    return found;
}

struct CMlLatexText {
    std::string text;
    int32_t package_mask;
};

struct CMlSymbolMatch {
    int32_t id;
    std::string matched;
};

std::string cml_symbol_entity(int32_t id, int mode);
// The character a symbol stands for; 0 for an id the table lacks or a symbol without a character.
int32_t cml_symbol_unicode(int32_t id);
int32_t cml_symbol_id_by_entity(const std::string& entity);
int32_t cml_symbol_id_by_unicode(int32_t unicode);
int32_t cml_symbol_id_by_latex(std::string_view command);
// The LaTeX a writer puts for the symbol: the command of its first row, or the spelling that stands in for a
// command LaTeX does not define (cml_symbol_latex_written_table). The readers' look-ups keep the commands.
CMlLatexText cml_symbol_latex(int32_t id);
std::string cml_symbol_asciimath(int32_t id);
std::string cml_symbol_mathematica(int32_t id);
// What a loss message calls a symbol or a character: the symbol's name with its character and code point
// ("varphi (\u03c6 U+03C6)"), the character and its code point; "symbol N" for an id the table lacks.
std::string cml_symbol_description(int32_t id);
std::string cml_unicode_description(int32_t unicode);
std::string cml_symbol_speech(int32_t id, const std::string& separator);
CMlSymbolMatch cml_symbol_id_by_asciimath(const std::string& text);
// The longest spoken name at the start of the text: the table's, or one earlier versions spoke (read only).
CMlSymbolMatch cml_symbol_id_by_speech(std::string_view text);
std::string cml_match_symbol_latex(std::string_view text, std::size_t& position);
int32_t cml_symbol_id_by_mtef3(int typeface, int character);
int32_t cml_symbol_id_by_mtef5(int typeface, uint16_t character);
int32_t cml_symbol_id_by_operator(const std::string& op);
std::string cml_operator_text(int32_t id);
bool cml_is_upper_greek(int32_t id);
bool cml_is_lower_greek(int32_t id);

std::string cml_variable_entity(int32_t code, int mode);
int32_t cml_variable_by_unicode(int32_t unicode);
std::string cml_embell_entity(int32_t code, int mode);
std::string cml_entity_use_entity(int32_t unicode, int mode);
