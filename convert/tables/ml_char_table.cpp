#include "convert/tables/ml_char_table.h"

#include "convert/tables/ml_table_version.h"

#include <algorithm>
#include <iterator>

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

namespace {

// The block's Latin alphabets, 52 letters each (capitals, then small letters), in the order Unicode gives them.
// Codes the block leaves unassigned (letters that stand in the Letterlike Symbols block) map as their neighbours.
struct AlphabetRun {
    char32_t first;
    bool bold;
    bool italic;
    cml_alphabet alphabet;
};
constexpr AlphabetRun kLatinRuns[] = {
    {0x1D400, true, false, cml_alphabet::none},
    {0x1D434, false, true, cml_alphabet::none},
    {0x1D468, true, true, cml_alphabet::none},
    {0x1D49C, false, false, cml_alphabet::script},
    {0x1D4D0, true, false, cml_alphabet::script},
    {0x1D504, false, false, cml_alphabet::fraktur},
    {0x1D538, false, false, cml_alphabet::double_struck},
    {0x1D56C, true, false, cml_alphabet::fraktur},
    {0x1D5A0, false, false, cml_alphabet::sans_serif},
    {0x1D5D4, true, false, cml_alphabet::sans_serif},
    {0x1D608, false, true, cml_alphabet::sans_serif},
    {0x1D63C, true, true, cml_alphabet::sans_serif},
    {0x1D670, false, false, cml_alphabet::monospace},
};
constexpr char32_t kLettersOfACase = 26;
constexpr char32_t kLatinLetters = 2 * kLettersOfACase;
constexpr char32_t kDigits = 10;
constexpr char32_t kDotlessI = 0x1D6A4;
constexpr char32_t kDotlessJ = 0x1D6A5;

// The Greek alphabets, 58 characters each: the capitals (with capital theta symbol in the place of U+03A2), nabla,
// the small letters, partial and six letter variants.
constexpr char32_t kGreekOrder[] = {
    0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C,
    0x039D, 0x039E, 0x039F, 0x03A0, 0x03A1, 0x03F4, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8,
    0x03A9, 0x2207, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6,
    0x03C7, 0x03C8, 0x03C9, 0x2202, 0x03F5, 0x03D1, 0x03F0, 0x03D5, 0x03F1, 0x03D6,
};
constexpr AlphabetRun kGreekRuns[] = {
    {0x1D6A8, true, false, cml_alphabet::none},      {0x1D6E2, false, true, cml_alphabet::none},
    {0x1D71C, true, true, cml_alphabet::none},       {0x1D756, true, false, cml_alphabet::sans_serif},
    {0x1D790, true, true, cml_alphabet::sans_serif},
};

// The digits, ten each.
constexpr AlphabetRun kDigitRuns[] = {
    {0x1D7CE, true, false, cml_alphabet::none},        {0x1D7D8, false, false, cml_alphabet::double_struck},
    {0x1D7E2, false, false, cml_alphabet::sans_serif}, {0x1D7EC, true, false, cml_alphabet::sans_serif},
    {0x1D7F6, false, false, cml_alphabet::monospace},
};

cml_alphanumeric Styled(const AlphabetRun& run, char32_t base) { return {base, run.bold, run.italic, run.alphabet}; }

}  // namespace

std::optional<cml_alphanumeric> cml_math_alphanumeric(char32_t code) {
    for (const AlphabetRun& run : kLatinRuns) {
        if (code < run.first || code >= run.first + kLatinLetters) continue;
        const char32_t at = code - run.first;
        return Styled(run, at < kLettersOfACase ? U'A' + at : U'a' + (at - kLettersOfACase));
    }
    if (code == kDotlessI || code == kDotlessJ)
        return cml_alphanumeric{code == kDotlessI ? U'\u0131' : U'\u0237', false, true, cml_alphabet::none};
    constexpr char32_t kGreekLetters = std::size(kGreekOrder);
    for (const AlphabetRun& run : kGreekRuns)
        if (code >= run.first && code < run.first + kGreekLetters) return Styled(run, kGreekOrder[code - run.first]);
    for (const AlphabetRun& run : kDigitRuns)
        if (code >= run.first && code < run.first + kDigits) return Styled(run, U'0' + (code - run.first));
    return std::nullopt;
}

char32_t cml_styled_alphanumeric(char32_t base, bool bold, bool italic) {
    if (!bold && !italic) return 0;
    const auto styled = [&](const AlphabetRun& run) {
        return run.alphabet == cml_alphabet::none && run.bold == bold && run.italic == italic;
    };
    const bool upper = base >= U'A' && base <= U'Z';
    if (upper || (base >= U'a' && base <= U'z')) {
        constexpr char32_t kItalicSmallH = 0x1D455;
        constexpr char32_t kPlanckConstant = 0x210E;
        for (const AlphabetRun& run : kLatinRuns) {
            if (!styled(run)) continue;
            const char32_t code = run.first + (upper ? base - U'A' : kLettersOfACase + (base - U'a'));
            return code == kItalicSmallH ? kPlanckConstant : code;
        }
        return 0;
    }
    if (base >= U'0' && base <= U'9') {
        for (const AlphabetRun& run : kDigitRuns)
            if (styled(run)) return run.first + (base - U'0');
        return 0;
    }
    const auto* at = std::find(std::begin(kGreekOrder), std::end(kGreekOrder), base);
    if (at == std::end(kGreekOrder)) return 0;
    for (const AlphabetRun& run : kGreekRuns)
        if (styled(run)) return run.first + static_cast<char32_t>(at - std::begin(kGreekOrder));
    return 0;
}
