// Row layouts of the converter's notation tables. The rows themselves are data (resources/convert/*.tsv and
// ml_small_tables.txt) turned into ml_tables_data.inc at build time; this header only fixes their shape.
#pragma once

#include <cstdint>
#include <span>

// One row of the symbol, stretchy-symbol, embellishment and entity-use tables (the last three fill only id,
// Unicode, preferred, entity use and entity name).
struct CMlSymbolRow {
    int32_t id;
    const char* glyph;
    int32_t unicode;
    int32_t preferred;
    int32_t entity_use;
    const char* entity;
    const char* latex;
    int32_t latex_mask;
    uint8_t mtef[5];  // v3 typeface, v3 character, v5 typeface, v5 character low byte, high byte
    const char* asciimath;
    const char* speech;
    const char* mathematica;
};

// A spoken name read as its symbol besides the symbol table's own (names earlier versions wrote).
struct CMlSymbolSpeechRow {
    int32_t id;
    const char* speech;
};

// A symbol word of AsciiMath's own list and the characters (UTF-8) it stands for; a large operator takes its
// limits under and over it.
struct CMlAsciiMathWordRow {
    const char* word;
    const char* text;
    bool large_operator;
};

struct CMlCharacterRow {
    int32_t unicode;
    int32_t entity_use;
    const char* entity;
    const char* latex;
    int32_t latex_mask;
    uint16_t value16;
    uint8_t windows_byte;
    uint8_t mac_byte;
    const char* text;
};

struct CMlLetterRow {
    int32_t unicode;
    int32_t private_use;
    const char* entity;
    int32_t entity_use;
};

struct CMlIntegralRow {
    int32_t kind;
    int32_t signs;
    int32_t primary;
    int32_t unicode;
    int32_t min_version[2];  // Windows, Mac
    const char* latex;
    const char* latex2;
    const char* asciimath;
};

struct CMlBigopRow {
    int32_t id;
    int32_t unicode;
    int32_t min_version[2];
    const char* latex;
    const char* asciimath;
};

struct CMlDecorationRow {
    int32_t code;
    int32_t unicode;
    int32_t min_version[2];
};

struct CMlSpaceCharRow {
    int32_t unicode;
    int32_t min_version[2];
    int32_t code;
};

struct CMlSpaceRow {
    int32_t code;
    const char* width;
    const char* latex;
    const char* latex_short;
    int32_t blanks;
    int32_t min_version[2];
};

enum class CMlSpaceUnit { em, pt };

struct CMlSpaceSizeRow {
    int32_t code;
    double largest;
    CMlSpaceUnit unit;
    int32_t min_version[2];
};

struct CMlWordRow {
    const char* key;
    const char* word;
};

struct CMlSpecialCharRow {
    int32_t unicode;
    const char* latex;
};

// The LaTeX written for a symbol instead of its table command.
struct CMlSymbolLatexRow {
    int32_t id;
    const char* latex;
};

struct CMlOperatorRow {
    int32_t id;
    char character;
};

struct CMlVersionRow {
    int16_t threshold;
    int16_t code;
    const char* text;
};

struct CMlLocaleFontRow {
    const char* locale;
    const char* font;
};

enum class CMlDecorationFamily {
    under,
    over,
    wide,
    arrow,
    over_arrow,
    long_arrow,
    embell,
    prime,
    reversed_prime,
    over_brace,
    under_brace,
};

// The tables as built into the program (defined in ml_table_data.cpp from the generated rows).
std::span<const CMlSymbolRow> cml_symbol_table();
std::span<const CMlSymbolRow> cml_variable_table();
std::span<const CMlSymbolRow> cml_embell_table();
std::span<const CMlSymbolRow> cml_entity_use_table();
std::span<const CMlSymbolSpeechRow> cml_symbol_speech_read_table();
std::span<const CMlAsciiMathWordRow> cml_asciimath_word_table();
std::span<const CMlCharacterRow> cml_character_table();
std::span<const CMlLetterRow> cml_doublestruck_table();
std::span<const CMlLetterRow> cml_script_table();
std::span<const CMlLetterRow> cml_fraktur_table();
std::span<const CMlIntegralRow> cml_integral_table();
std::span<const CMlBigopRow> cml_bigop_table();
std::span<const CMlDecorationRow> cml_decoration_table(CMlDecorationFamily family);
std::span<const CMlSpaceCharRow> cml_space_char_table();
std::span<const CMlSpaceRow> cml_space_table();
std::span<const CMlSpaceSizeRow> cml_space_size_table();
std::span<const CMlWordRow> cml_function_word_table();
std::span<const CMlWordRow> cml_character_word_table();
std::span<const CMlSpecialCharRow> cml_special_char_table();
std::span<const CMlOperatorRow> cml_operator_table();
std::span<const CMlSymbolLatexRow> cml_symbol_latex_written_table();
std::span<const char* const> cml_latex_function_name_list();
std::span<const char* const> cml_latex_textmode_command_list();
std::span<const CMlVersionRow> cml_version_table(int platform);
std::span<const CMlLocaleFontRow> cml_locale_font_table(int platform);
