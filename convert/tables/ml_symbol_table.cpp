#include "convert/tables/ml_symbol_table.h"

#include "core/base/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kNone = "?";
constexpr int kEntityNumeric = 0;
constexpr int kEntityWhereAllowed = 1;
constexpr int32_t kEntityNameAllowed = 1;
constexpr uint8_t kNoMtef = 0xFF;
constexpr int kMtefSymbolFace = 6;
constexpr int kMtefCapitalGreekFace = 5;
constexpr int kMtefSymbolOmega = 'W';
constexpr uint16_t kMtefSum = 0x2211;
constexpr uint16_t kMtefSumAsGreek = 0x00A3;
constexpr const char* kSpeechSymbol = "symbol";
constexpr const char* kSpeechOf = "of";

bool has_text(const char* text) { return std::strcmp(text, kNone) != 0; }

// The position of the first or of the last row of each id, by id (-1 for none): the ids of a table are small
// and dense.
std::vector<int32_t> row_positions(std::span<const CMlSymbolRow> rows, bool first) {
    int32_t highest = -1;
    for (const CMlSymbolRow& row : rows) highest = std::max(highest, row.id);
    std::vector<int32_t> built(static_cast<std::size_t>(highest + 1), -1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t at = first ? rows.size() - 1 - i : i;
        if (rows[at].id >= 0) built[static_cast<std::size_t>(rows[at].id)] = static_cast<int32_t>(at);
    }
    return built;
}

const CMlSymbolRow* row_at(std::span<const CMlSymbolRow> rows, const std::vector<int32_t>& positions, int32_t id) {
    if (id < 0 || static_cast<std::size_t>(id) >= positions.size() || positions[static_cast<std::size_t>(id)] < 0)
        return nullptr;
    return &rows[static_cast<std::size_t>(positions[static_cast<std::size_t>(id)])];
}

// The first row of a symbol id. Every symbol of every equation asks several times (its class, its entity),
// and the table holds hundreds of rows: the rows' positions are kept by id.
const CMlSymbolRow* first_symbol_row(int32_t id) {
    static const std::vector<int32_t> positions = row_positions(cml_symbol_table(), true);
    return row_at(cml_symbol_table(), positions, id);
}

// The last row of a stretchy symbol's code: every fence, arrow and brace of an equation asks for its entity.
const CMlSymbolRow* last_variable_row(int32_t code) {
    static const std::vector<int32_t> positions = row_positions(cml_variable_table(), false);
    return row_at(cml_variable_table(), positions, code);
}

const CMlSymbolRow* last_row(std::span<const CMlSymbolRow> rows, int32_t id) {
    const CMlSymbolRow* found = nullptr;
    for (const CMlSymbolRow& row : rows)
        if (row.id == id) found = &row;
    return found;
}

bool starts_with_at(std::string_view text, std::size_t pos, const char* prefix, std::size_t len) {
    return pos <= text.size() && text.size() - pos >= len && text.compare(pos, len, prefix, len) == 0;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The row whose column is the strictly longest prefix of the text; the first row wins among equal lengths.
template <class Column>
CMlSymbolMatch longest_prefix(std::string_view text, std::size_t start, Column column) {
    CMlSymbolMatch best{-1, {}};
    std::size_t best_len = 0;
    for (const CMlSymbolRow& row : cml_symbol_table()) {
        const char* candidate = column(row);
        if (!has_text(candidate)) continue;
        std::size_t len = std::strlen(candidate);
        if (len > best_len && starts_with_at(text, start, candidate, len)) {
            best = {row.id, candidate};
            best_len = len;
        }
    }
    return best;
}

// The LaTeX names of the symbol table by name, each with its first row, and the lengths names come in: a reader
// asks for every command it meets, and the table has thousands of rows.
struct latex_index_t {
    std::unordered_map<std::string_view, std::size_t> first_row;
    // The lengths of the names other than control words (a backslash and letters only): a control word can
    // match only the whole control word in the text, the others any length.
    std::vector<std::size_t> lengths;
};

bool is_control_word(std::string_view name) {
    if (name.size() < 2 || name[0] != '\\') return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) { return is_ascii_letter(c); });
}

const latex_index_t& latex_index() {
    static const latex_index_t index = [] {
        latex_index_t built;
        const std::span<const CMlSymbolRow> rows = cml_symbol_table();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!has_text(rows[i].latex)) continue;
            const std::string_view name = rows[i].latex;
            if (built.first_row.emplace(name, i).second && !is_control_word(name) &&
                std::find(built.lengths.begin(), built.lengths.end(), name.size()) == built.lengths.end())
                built.lengths.push_back(name.size());
        }
        return built;
    }();
    return index;
}

// The id cml_scan_preferred finds for each character, worked out once: readers ask for every character they
// meet, and a scan of the whole table each time cost more than reading the character.
const std::unordered_map<int32_t, int32_t>& unicode_index() {
    static const std::unordered_map<int32_t, int32_t> index = [] {
        std::unordered_map<int32_t, int32_t> built;
        std::unordered_map<int32_t, bool> settled;
        for (const CMlSymbolRow& row : cml_symbol_table()) {
            bool& preferred_found = settled[row.unicode];
            if (preferred_found) continue;
            built[row.unicode] = row.id;
            if (row.preferred == 1) preferred_found = true;
        }
        return built;
    }();
    return index;
}

}  // namespace

std::string cml_entity_text(int32_t unicode, int32_t entity_use, const char* entity, int mode) {
    bool numeric = mode == kEntityNumeric || (mode == kEntityWhereAllowed && entity_use != kEntityNameAllowed);
    if (!numeric) return entity;
    if (unicode == 0) return kNone;
    // Every character of an equation asks for its reference: the digits are put by hand, from the right, where
    // a formatted print costs several times the rest of the look-up.
    constexpr char kHexDigits[] = "0123456789abcdef";
    constexpr int kNibbleBits = 4;
    constexpr unsigned kNibbleMask = 0xF;
    char buffer[2 + 2 * sizeof(unsigned)];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    unsigned value = static_cast<unsigned>(unicode);
    do {
        *--first = kHexDigits[value & kNibbleMask];
        value >>= kNibbleBits;
    } while (value != 0);
    *--first = 'x';
    *--first = '#';
    return std::string(first, end);
}

std::string cml_symbol_entity(int32_t id, int mode) {
    const CMlSymbolRow* row = first_symbol_row(id);
    return row ? cml_entity_text(row->unicode, row->entity_use, row->entity, mode) : kNone;
}

int32_t cml_symbol_unicode(int32_t id) {
    const CMlSymbolRow* row = first_symbol_row(id);
    return row ? row->unicode : 0;
}

// "?" and 0 stand for "none" in the table: asking for them finds nothing rather than some row without a value.
int32_t cml_symbol_id_by_entity(const std::string& entity) {
    if (entity == kNone) return -1;
    return cml_scan_preferred(cml_symbol_table(), [&](const CMlSymbolRow& row) { return entity == row.entity; });
}

int32_t cml_symbol_id_by_unicode(int32_t unicode) {
    if (unicode == 0) return -1;
    const std::unordered_map<int32_t, int32_t>& index = unicode_index();
    const auto found = index.find(unicode);
    return found == index.end() ? -1 : found->second;
}

int32_t cml_symbol_id_by_latex(std::string_view command) {
    const latex_index_t& index = latex_index();
    const auto found = index.first_row.find(command);
    return found == index.first_row.end() ? -1 : cml_symbol_table()[found->second].id;
}

CMlLatexText cml_symbol_latex(int32_t id) {
    for (const CMlSymbolLatexRow& written : cml_symbol_latex_written_table())
        if (written.id == id) return {written.latex, 0};
    const CMlSymbolRow* row = first_symbol_row(id);
    return row ? CMlLatexText{row->latex, row->latex_mask} : CMlLatexText{kNone, 0};
}

std::string cml_symbol_asciimath(int32_t id) {
    const CMlSymbolRow* row = first_symbol_row(id);
    return row ? row->asciimath : kNone;
}

std::string cml_unicode_description(int32_t unicode) {
    char code_point[16];
    std::snprintf(code_point, sizeof code_point, "U+%04X", static_cast<unsigned>(unicode));
    // Controls, surrogates and values past Unicode are named by their number alone.
    const bool printable = unicode >= 0x20 && unicode != 0x7F && (unicode < 0xD800 || unicode > 0xDFFF) &&
                           unicode <= 0x10FFFF && !(unicode >= 0x80 && unicode < 0xA0);
    if (!printable) return code_point;
    std::string text;
    utf8_append(text, static_cast<char32_t>(unicode));
    return text + " " + code_point;
}

std::string cml_symbol_description(int32_t id) {
    const CMlSymbolRow* row = first_symbol_row(id);
    if (!row) return "symbol " + std::to_string(id);
    std::string text = row->glyph;
    if (row->unicode > 0) text += " (" + cml_unicode_description(row->unicode) + ")";
    return text;
}

std::string cml_symbol_mathematica(int32_t id) {
    const CMlSymbolRow* row = first_symbol_row(id);
    return row ? row->mathematica : kNone;
}

std::string cml_symbol_speech(int32_t id, const std::string& separator) {
    const CMlSymbolRow* row = first_symbol_row(id);
    if (!row) return kNone;
    // A name that begins with "squared" ("squared plus") reads as the square of what stands before it and the
    // word after ("x squared plus 1"): that symbol is said by its glyph, as one without a spoken name is.
    constexpr std::string_view kSquared = "squared ";
    if (has_text(row->speech) && std::string_view(row->speech).substr(0, kSquared.size()) != kSquared)
        return row->speech;
    return std::string(kSpeechSymbol) + separator + kSpeechOf + separator + row->glyph;
}

CMlSymbolMatch cml_symbol_id_by_asciimath(const std::string& text) {
    return longest_prefix(text, 0, [](const CMlSymbolRow& row) { return row.asciimath; });
}

CMlSymbolMatch cml_symbol_id_by_speech(std::string_view text) {
    const std::string lead = std::string(kSpeechSymbol) + " " + kSpeechOf + " ";
    if (text.compare(0, lead.size(), lead) == 0) {
        CMlSymbolMatch match = longest_prefix(text, lead.size(), [](const CMlSymbolRow& row) { return row.glyph; });
        if (match.id != -1) match.matched = lead + match.matched;
        return match;
    }
    CMlSymbolMatch match = longest_prefix(text, 0, [](const CMlSymbolRow& row) { return row.speech; });
    // The names earlier versions spoke ("equals sign") are read too; the table's own name wins where both match.
    for (const CMlSymbolSpeechRow& row : cml_symbol_speech_read_table()) {
        const std::size_t len = std::strlen(row.speech);
        if (len > match.matched.size() && starts_with_at(text, 0, row.speech, len)) match = {row.id, row.speech};
    }
    return match;
}

// Of the names that stand at the position and end where a letter does not follow, the one of the earliest row.
std::string cml_match_symbol_latex(std::string_view text, std::size_t& position) {
    if (position > text.size()) return {};
    const latex_index_t& index = latex_index();
    const std::string_view rest = std::string_view(text).substr(position);
    std::size_t best = SIZE_MAX;
    std::size_t word = 0;
    if (!rest.empty() && rest[0] == '\\') {
        word = 1;
        while (word < rest.size() && is_ascii_letter(rest[word])) ++word;
    }
    if (word > 1) {
        const auto found = index.first_row.find(rest.substr(0, word));
        if (found != index.first_row.end()) best = found->second;
    }
    for (const std::size_t len : index.lengths) {
        if (len > rest.size() || (len < rest.size() && is_ascii_letter(rest[len]))) continue;
        const auto found = index.first_row.find(rest.substr(0, len));
        if (found != index.first_row.end()) best = std::min(best, found->second);
    }
    if (best == SIZE_MAX) return {};
    const char* name = cml_symbol_table()[best].latex;
    position += std::strlen(name);
    return name;
}

int32_t cml_symbol_id_by_mtef3(int typeface, int character) {
    if (typeface == kMtefSymbolFace && character == kMtefSymbolOmega) typeface = kMtefCapitalGreekFace;
    for (const CMlSymbolRow& row : cml_symbol_table())
        if (row.mtef[0] != kNoMtef && row.mtef[0] == typeface && row.mtef[1] == character) return row.id;
    return -1;
}

int32_t cml_symbol_id_by_mtef5(int typeface, uint16_t character) {
    if (typeface == kMtefSymbolFace && character == kMtefSum) {
        typeface = kMtefCapitalGreekFace;
        character = kMtefSumAsGreek;
    }
    const uint8_t low = static_cast<uint8_t>(character & 0xFF);
    const uint8_t high = static_cast<uint8_t>(character >> 8);
    for (const CMlSymbolRow& row : cml_symbol_table()) {
        if (row.mtef[2] != kNoMtef && row.mtef[2] == typeface && row.mtef[3] == low && row.mtef[4] == high) {
            if (row.id != -1) return row.id;
            break;
        }
    }
    for (const CMlSymbolRow& row : cml_symbol_table())
        if (row.mtef[2] != kNoMtef && row.mtef[2] == typeface && row.mtef[3] == low) return row.id;
    return -1;
}

int32_t cml_symbol_id_by_operator(const std::string& op) {
    if (op.size() != 1) return -1;
    for (const CMlOperatorRow& row : cml_operator_table())
        if (row.character == op[0]) return row.id;
    return -1;
}

std::string cml_operator_text(int32_t id) {
    for (const CMlOperatorRow& row : cml_operator_table())
        if (row.id == id) return std::string(1, row.character);
    return kNone;
}

namespace {

constexpr int32_t kGreekCapitalFirst = 0x0391;
constexpr int32_t kGreekCapitalLast = 0x03A9;
constexpr int32_t kGreekCapitalGap = 0x03A2;  // unassigned, between rho and sigma
constexpr int32_t kGreekSmallFirst = 0x03B1;
constexpr int32_t kGreekSmallLast = 0x03C9;
// Letter forms of the Greek symbols block that stand for small letters (vartheta, phi, varpi, varkappa, varrho,
// lunate epsilon).
constexpr int32_t kGreekSmallVariants[] = {0x03D1, 0x03D5, 0x03D6, 0x03F0, 0x03F1, 0x03F5};

int32_t symbol_unicode(int32_t id) {
    const CMlSymbolRow* row = first_symbol_row(id);
    return row ? row->unicode : 0;
}

}  // namespace

bool cml_is_upper_greek(int32_t id) {
    int32_t u = symbol_unicode(id);
    return u >= kGreekCapitalFirst && u <= kGreekCapitalLast && u != kGreekCapitalGap;
}

bool cml_is_lower_greek(int32_t id) {
    int32_t u = symbol_unicode(id);
    if (u >= kGreekSmallFirst && u <= kGreekSmallLast) return true;
    for (int32_t variant : kGreekSmallVariants)
        if (u == variant) return true;
    return false;
}

std::string cml_variable_entity(int32_t code, int mode) {
    const CMlSymbolRow* row = last_variable_row(code);
    return row ? cml_entity_text(row->unicode, row->entity_use, row->entity, mode) : kNone;
}

int32_t cml_variable_by_unicode(int32_t unicode) {
    if (unicode == 0) return -1;
    for (const CMlSymbolRow& row : cml_variable_table())
        if (row.unicode == unicode) return row.id;
    return -1;
}

std::string cml_embell_entity(int32_t code, int mode) {
    const CMlSymbolRow* row = last_row(cml_embell_table(), code);
    return row ? cml_entity_text(row->unicode, row->entity_use, row->entity, mode) : kNone;
}

std::string cml_entity_use_entity(int32_t unicode, int mode) {
    for (const CMlSymbolRow& row : cml_entity_use_table())
        if (row.unicode == unicode) return cml_entity_text(unicode, row.entity_use, row.entity, mode);
    return kNone;
}
