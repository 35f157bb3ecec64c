#include "convert/tables/ml_char_table.h"

#include "convert/tables/ml_table_version.h"

namespace {

constexpr const char* kNone = "?";

// The entity look-up keys the character table by the low 16 bits (the code pages only reach the basic plane);
// the other look-ups compare the whole code point.
const CMlCharacterRow* find_char(int32_t unicode, bool low_16_bits) {
    for (const CMlCharacterRow& row : cml_character_table()) {
        const bool same =
            low_16_bits ? static_cast<uint16_t>(row.unicode) == static_cast<uint16_t>(unicode) : row.unicode == unicode;
        if (same) return &row;
    }
    return nullptr;
}

std::string letter_entity(std::span<const CMlLetterRow> rows, char letter, int mode) {
    if (letter < 'A' || letter > 'Z') return kNone;
    const CMlLetterRow& row = rows[static_cast<std::size_t>(letter - 'A')];
    return cml_entity_text(row.unicode, row.entity_use, row.entity, mode);
}

char letter_by_pua(std::span<const CMlLetterRow> rows, uint16_t code, int platform, int version) {
    if (!cml_has_codepage_text(platform, version)) return 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].private_use == code) return static_cast<char>('A' + i);
    return 0;
}

}  // namespace

std::string cml_char_entity(int32_t unicode, int mode) {
    const CMlCharacterRow* row = find_char(unicode, true);
    return row ? cml_entity_text(row->unicode, row->entity_use, row->entity, mode) : kNone;
}

CMlLatexText cml_char_latex(int32_t unicode) {
    const CMlCharacterRow* row = find_char(unicode, false);
    return row ? CMlLatexText{row->latex, row->latex_mask} : CMlLatexText{kNone, 0};
}

std::string cml_char_text(int32_t unicode) {
    const CMlCharacterRow* row = find_char(unicode, false);
    return row ? row->text : kNone;
}

int32_t cml_char_by_latex(const std::string& latex, int platform, int version) {
    if (!cml_has_codepage_text(platform, version) || latex == kNone) return -1;
    for (const CMlCharacterRow& row : cml_character_table())
        if (latex == row.latex) return row.unicode;
    return -1;
}

uint8_t cml_codepage_byte(int32_t unicode, int platform, int version) {
    if (!cml_has_codepage_text(platform, version)) return 0;
    const CMlCharacterRow* row = find_char(unicode, false);
    if (!row) return 0;
    return platform == kMlPlatformMac ? row->mac_byte : row->windows_byte;
}

std::string cml_doublestruck_entity(char letter, int mode) {
    return letter_entity(cml_doublestruck_table(), letter, mode);
}
std::string cml_script_entity(char letter, int mode) { return letter_entity(cml_script_table(), letter, mode); }
std::string cml_fraktur_entity(char letter, int mode) { return letter_entity(cml_fraktur_table(), letter, mode); }

char cml_doublestruck_letter_by_pua(uint16_t code, int platform, int version) {
    return letter_by_pua(cml_doublestruck_table(), code, platform, version);
}

char cml_script_letter_by_pua(uint16_t code, int platform, int version) {
    return letter_by_pua(cml_script_table(), code, platform, version);
}

char cml_fraktur_letter_by_pua(uint16_t code, int platform, int version) {
    return letter_by_pua(cml_fraktur_table(), code, platform, version);
}

std::string cml_special_char_latex(int32_t unicode) {
    for (const CMlSpecialCharRow& row : cml_special_char_table())
        if (row.unicode == unicode) return row.latex;
    return kNone;
}
