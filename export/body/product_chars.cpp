/*
 * Maps each code of a product face to the Unicode character its glyph shows, and each built-in
 * symbol or stretchy code to the character the converters write for it. A compiled-in
 * tab-separated table is parsed once, on first use, into one 256-entry table per glyph set; "face"
 * rows then point family names, blanks removed, at those set tables. Symbols from the converters'
 * table override a set's glyph characters at the codes their font slot occupies. The public
 * lookups return 0 for any family, code or symbol they cannot place.
 */
#include "export/body/product_chars.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/tables/ml_table_rows.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"

// The glyph table the product faces are generated from, compiled in as text.
std::string_view qv_product_glyph_table_text();

namespace {

constexpr std::size_t k_codes = 256;
using code_table = std::array<std::uint32_t, k_codes>;

// The font slot of the symbol table whose codes a glyph set lays out; the Symbol-font and text sets
// belong to no slot.
struct set_slot {
    std::string_view set;
    std::int32_t slot;
};
// The slot numbers must match the font_slot values of the built-in symbol table; a set with no
// entry here keeps its glyph characters unchanged.
constexpr set_slot k_set_slots[] = {
    {"qvgreek", 4}, {"arrow", 5},  {"binary", 6},     {"negate", 7},     {"relation", 8},   {"variable2", 9},
    {"etc", 10},    {"extra", 11}, {"variableA", 12}, {"variableB", 13}, {"variableC", 14}, {"variableD", 15},
};

// Glyph names of the source fonts that are no "uniXXXX" name, with their characters.
struct named_glyph {
    std::string_view name;
    std::uint32_t unicode;
};
constexpr named_glyph k_named_glyphs[] = {
    {"braceleft", 0x7B},   {"braceright", 0x7D}, {"bracketleft", 0x5B}, {"bracketright", 0x5D},
    {"parenleft", 0x28},   {"parenright", 0x29}, {"integral", 0x222B},  {"contourintegral", 0x222E},
    {"summation", 0x2211}, {"product", 0x220F},  {"tildecomb", 0x0303}, {"circumflexcmb", 0x0302},
    {"radical", 0x221A},   {"bar", 0x7C},
};

std::string without_blanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ') out.push_back(c);
    return out;
}

// Returns 0 unless every character is a hex digit, so an empty string or "1G" gives 0, the same as
// no character.
std::uint32_t hex_value(std::string_view digits) {
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    return ec == std::errc() && end == digits.data() + digits.size() ? v : 0;
}

// The character of a glyph column: "U+XXXX", or a source glyph name whose part before the first '.'
// (a size variant's suffix) is "uniXXXX" or a name above.
std::uint32_t glyph_unicode(std::string_view glyph) {
    if (glyph.starts_with("U+")) return hex_value(glyph.substr(2));
    // Cutting at the first '.' maps "uni0041.big" to "uni0041" and then to 0x41; a name with no
    // '.' is kept whole.
    glyph = glyph.substr(0, glyph.find('.'));
    // Only exactly four hex digits are read here; a longer "uni" name falls through to the named
    // glyphs and then to 0.
    if (glyph.size() == 7 && glyph.starts_with("uni")) return hex_value(glyph.substr(3));
    for (const named_glyph& g : k_named_glyphs)
        if (g.name == glyph) return g.unicode;
    return 0;
}

// Always returns at least one column, so c[0] is always readable; a trailing tab yields an empty
// last column.
std::vector<std::string_view> columns(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', pos);
        out.push_back(line.substr(pos, tab == std::string_view::npos ? tab : tab - pos));
        if (tab == std::string_view::npos) return out;
        pos = tab + 1;
    }
}

struct product_tables {
    // Glyph set -> its table; family without blanks -> its glyph set's table.
    std::unordered_map<std::string, code_table> sets;
    std::unordered_map<std::string, const code_table*> families;
};

const product_tables& tables() {
    // The static local is built once, on the first call, and is shared by every lookup afterwards.
    static const product_tables t = [] {
        product_tables out;
        std::vector<std::pair<std::string, std::string>> faces;
        const std::string_view text = qv_product_glyph_table_text();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            if (line.ends_with('\r')) line.remove_suffix(1);
            // Blank lines and lines starting with '#' are comments of the table text.
            if (line.empty() || line.front() == '#') continue;
            const std::vector<std::string_view> c = columns(line);
            if (c[0] == "face" && c.size() >= 3) {
                // Faces are collected here and resolved only after all glyph rows are read, so a
                // face row may come before its set's glyphs.
                faces.emplace_back(without_blanks(c[1]), std::string(c[2]));
            } else if (c[0] == "glyph" && c.size() >= 5) {
                unsigned code = 0;
                const auto [at, ec] = std::from_chars(c[2].data(), c[2].data() + c[2].size(), code);
                // The code column must be a whole decimal number below 256; any other row is
                // skipped.
                if (ec != std::errc() || at != c[2].data() + c[2].size() || code >= k_codes) continue;
                auto [set, made] = out.sets.try_emplace(std::string(c[1]));
                // A new set starts with every code at 0; a later row for the same set and code
                // overwrites an earlier one.
                if (made) set->second.fill(0);
                set->second[code] = glyph_unicode(c[4]);
            }
        }
        // A built-in symbol at a code of its slot's set says what the code means.
        for (const set_slot& s : k_set_slots) {
            auto set = out.sets.find(std::string(s.set));
            if (set == out.sets.end()) continue;
            code_table meant{};
            for (std::int32_t i = 0; i < ceqn_symbol_count; ++i) {
                const ceqn_symbol* symbol = ceqn_symbol_at(i);
                if (symbol == nullptr || symbol->font_slot != s.slot) continue;
                const auto code = static_cast<std::size_t>(symbol->code & 0xFFFF);
                // When several symbols share a code in one slot, the first in symbol order wins.
                if (code >= k_codes || meant[code] != 0) continue;
                meant[code] = product_symbol_meaning(i);
            }
            for (std::size_t code = 0; code < k_codes; ++code)
                if (meant[code] != 0 && set->second[code] != 0) set->second[code] = meant[code];
        }
        for (const auto& [family, set] : faces)
            if (auto found = out.sets.find(set); found != out.sets.end()) out.families[family] = &found->second;
        return out;
    }();
    return t;
}

const code_table* table_of(std::string_view family) {
    const product_tables& t = tables();
    // Blanks are dropped before lookup, so "A B" and "AB" find the same table; letter case still
    // matters.
    const auto found = t.families.find(without_blanks(family));
    return found == t.families.end() ? nullptr : found->second;
}

}  // namespace

std::uint32_t product_char_unicode(std::string_view family, unsigned code) {
    const code_table* t = table_of(family);
    // Unknown families and codes of 256 or more give 0, as do codes whose glyph has no readable
    // character.
    return t != nullptr && code < k_codes ? (*t)[code] : 0;
}

// The pointer addresses 256 entries that live for the rest of the program.
const std::uint32_t* product_char_table(std::string_view family) {
    const code_table* t = table_of(family);
    return t != nullptr ? t->data() : nullptr;
}

bool product_char_family(std::string_view family) { return table_of(family) != nullptr; }

std::uint32_t product_symbol_meaning(std::int32_t symbol) {
    // The converters' table, by symbol: the preferred row's character, else the first row's.
    static const std::vector<std::uint32_t> meanings = [] {
        std::vector<std::uint32_t> m(ceqn_symbol_count, 0);
        std::vector<bool> preferred(ceqn_symbol_count, false);
        for (const CMlSymbolRow& row : cml_symbol_table()) {
            if (row.id < 0 || row.id >= ceqn_symbol_count || row.unicode <= 0) continue;
            const auto at = static_cast<std::size_t>(row.id);
            // The first usable row is kept until a preferred row replaces it; after that, later
            // rows are ignored. Rows (id 3, 0x41, not preferred), (3, 0x42, preferred), (3, 0x43,
            // preferred) give 0x42.
            if (m[at] != 0 && (preferred[at] || row.preferred != 1)) continue;
            m[at] = static_cast<std::uint32_t>(row.unicode);
            preferred[at] = row.preferred == 1;
        }
        return m;
    }();
    return symbol >= 0 && symbol < ceqn_symbol_count ? meanings[static_cast<std::size_t>(symbol)] : 0;
}

std::uint32_t product_stretchy_meaning(std::int32_t code) {
    constexpr std::uint32_t k_root_sign = 0x221A, k_solidus = 0x2F;
    // These codes are answered before the table, so they read as 0 whatever rows the converters'
    // table holds for them.
    switch (code) {
        case cvariable_code_sqrt:
        case cvariable_code_rsqrt:
            return k_root_sign;
        case cvariable_code_slash:
            return k_solidus;
        case cvariable_code_horizontal_line:
        case cvariable_code_horizontal_double_line:
        case cvariable_code_horizontal_triple_line:
        case cvariable_code_horizontal_transparent_line:
        case cvariable_code_horizontal_double_line_b:
        case cvariable_code_horizontal_double_line_c:
        case cvariable_code_box:
        // The pictures draw nothing for the vertical arrows.
        case cvariable_code_uparrow:
        case cvariable_code_downarrow:
        case cvariable_code_updownarrow:
            return 0;
        default:
            break;
    }
    // The character the converters write: the code's last row.
    static const std::vector<std::uint32_t> meanings = [] {
        std::vector<std::uint32_t> m(cvariable_code_count, 0);
        // A later row for the same code overwrites an earlier one, so the last row with a positive
        // character wins.
        for (const CMlSymbolRow& row : cml_variable_table())
            if (row.id >= 0 && row.id < cvariable_code_count && row.unicode > 0)
                m[static_cast<std::size_t>(row.id)] = static_cast<std::uint32_t>(row.unicode);
        return m;
    }();
    return code >= 0 && code < cvariable_code_count ? meanings[static_cast<std::size_t>(code)] : 0;
}
