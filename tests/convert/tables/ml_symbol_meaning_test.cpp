// The built-in symbol table (resources/fonts/symbols.tsv, column "unicode") and the converter's symbol table
// must give every symbol the same Unicode meaning, or MathML written by one side reads back as another symbol.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "convert/tables/ml_symbol_table.h"
#include "support/read_tsv.h"

namespace {

constexpr int32_t k_no_character = 0;
constexpr int32_t k_malformed = -1;
constexpr int32_t k_unicode_max = 0x10FFFF;

// "U+XXXX" (4 to 6 hex digits) or "0"; k_malformed for anything else.
int32_t parse_code_point(const std::string& text) {
    if (text == "0") return k_no_character;
    if (text.size() < 6 || text.size() > 8 || text.compare(0, 2, "U+") != 0) return k_malformed;
    int32_t value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return k_malformed;
        value = value * 16 + digit;
    }
    return value > 0 && value <= k_unicode_max ? value : k_malformed;
}

// Index -> meaning of the core table.
using core_meanings = std::map<int32_t, int32_t>;

// Every converter id compared with the core index of the same number: the rows of an id that have a character
// must all have the core's, and an id has no character exactly where the core has 0. A row without a character
// beside one with it (an alternative spelling kept for reading only) is allowed. One message per fault.
std::vector<std::string> meaning_disagreements(const core_meanings& core, std::span<const CMlSymbolRow> rows) {
    std::map<int32_t, std::set<int32_t>> converter;  // id -> characters of its rows
    for (const CMlSymbolRow& row : rows) {
        auto& chars = converter[row.id];
        if (row.unicode != k_no_character) chars.insert(row.unicode);
    }
    std::vector<std::string> faults;
    for (const auto& [id, chars] : converter) {
        const auto it = core.find(id);
        if (it == core.end()) {
            faults.push_back("converter id " + std::to_string(id) + " has no core row");
            continue;
        }
        if (chars.size() > 1) {
            faults.push_back("converter rows of id " + std::to_string(id) + " mean different characters");
            continue;
        }
        const int32_t converter_value = chars.empty() ? k_no_character : *chars.begin();
        if (converter_value != it->second)
            faults.push_back("id " + std::to_string(id) + ": core " + std::to_string(it->second) + ", converter " +
                             std::to_string(converter_value));
    }
    return faults;
}

struct core_table {
    core_meanings meaning;
    std::map<std::string, int32_t> index_of;  // TeX name -> index
    std::vector<std::string> malformed;
};

const core_table& load_core() {
    static const core_table table = [] {
        core_table t;
        const qv::test::tsv_table rows(std::string(QV_RESOURCE_DIR) + "/fonts/symbols.tsv");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int32_t index = std::stoi(rows.at(r, "index"));
            const int32_t value = parse_code_point(rows.at(r, "unicode"));
            if (value == k_malformed) t.malformed.push_back(rows.at(r, "name") + " " + rows.at(r, "unicode"));
            t.meaning[index] = value;
            t.index_of[rows.at(r, "name")] = index;
        }
        return t;
    }();
    return table;
}

CMlSymbolRow fixture_row(int32_t id, int32_t unicode, int32_t preferred) {
    return {id, "g", unicode, preferred, 1, "?", "?", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, "?", "?", "?"};
}

TEST(MlSymbolMeaning, CodePointsParseStrictly) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"U+0041", 0x41},
        {"U+1D6A4", 0x1D6A4},
        {"U+10FFFF", 0x10FFFF},
        {"U+110000", k_malformed},
        {"U+0000", k_malformed},
        {"U+41", k_malformed},
        {"u+0041", k_malformed},
        {"U+00g1", k_malformed},
        {"U+0041 ", k_malformed},
        {"", k_malformed},
        {"@uni23A9", k_malformed},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_code_point(c.text), c.value) << '"' << c.text << '"';
}

TEST(MlSymbolMeaning, ComparisonReportsEachKindOfFault) {
    const core_meanings core = {{8, 0x25C7}, {54, 0x00B4}, {55, 0}, {238, 0x0237}, {412, 0x20D7}, {600, 0x25A0}};
    const CMlSymbolRow agreeing[] = {
        fixture_row(8, 0x25C7, 0),   fixture_row(54, 0x00B4, 1),  fixture_row(55, 0, 0),
        fixture_row(238, 0, 0),      fixture_row(238, 0x0237, 1),  // a reading-only spelling without a character
        fixture_row(412, 0x20D7, 0), fixture_row(600, 0x25A0, 1),
    };
    EXPECT_TRUE(meaning_disagreements(core, agreeing).empty());

    const CMlSymbolRow faulty[] = {
        fixture_row(8, 0x25CA, 1),                                  // another character
        fixture_row(54, 0x0301, 1),                                 // combining where the core means spacing
        fixture_row(55, 0x2322, 0),                                 // a character where the core has none
        fixture_row(238, 0x0237, 1), fixture_row(238, 0x1D6A5, 0),  // rows of one id disagree
        fixture_row(412, 0, 0),                                     // none where the core has one
        fixture_row(716, 0x41, 1),                                  // no such core row
    };
    const auto faults = meaning_disagreements(core, faulty);
    ASSERT_EQ(faults.size(), 6u);
    EXPECT_EQ(faults[0], "id 8: core 9671, converter 9674");
    EXPECT_EQ(faults[1], "id 54: core 180, converter 769");
    EXPECT_EQ(faults[2], "id 55: core 0, converter 8994");
    EXPECT_EQ(faults[3], "converter rows of id 238 mean different characters");
    EXPECT_EQ(faults[4], "id 412: core 8407, converter 0");
    EXPECT_EQ(faults[5], "converter id 716 has no core row");
}

TEST(MlSymbolMeaning, CoreAndConverterAgreeOnEverySymbol) {
    const core_table& core = load_core();
    EXPECT_TRUE(core.malformed.empty()) << core.malformed.front();
    ASSERT_EQ(core.meaning.size(), 716u);
    for (const std::string& fault : meaning_disagreements(core.meaning, cml_symbol_table())) ADD_FAILURE() << fault;
}

// The character of every symbol leads back, through the converter's reverse look-up, to a symbol with that
// meaning; where several symbols share a character (variants), the reverse look-up picks its preferred one.
TEST(MlSymbolMeaning, ReverseLookupLandsOnASymbolOfTheSameMeaning) {
    const core_table& core = load_core();
    std::set<int32_t> converter_ids;
    for (const CMlSymbolRow& row : cml_symbol_table()) converter_ids.insert(row.id);
    for (const auto& [index, value] : core.meaning) {
        if (value <= k_no_character || converter_ids.count(index) == 0) continue;
        const int32_t back = cml_symbol_id_by_unicode(value);
        ASSERT_NE(back, -1) << index;
        EXPECT_EQ(core.meaning.at(back), value) << "index " << index << " reads back as " << back;
    }
}

// Decisions the data records, one per rule: a guard against a regenerated table quietly taking another source.
TEST(MlSymbolMeaning, TellingMeanings) {
    struct Case {
        const char* name;
        int32_t unicode;
        int32_t read_back_as;
    };  // -1: no character
    const Case cases[] = {
        {"\\phi", 0x03D5, 375},
        {"\\varphi", 0x03C6, 503},  // MathML 2 phi and phiv
        {"\\setminus", 0x2216, 424},
        {"\\varnothing", 0x2205, 182},  // MathML 2 setmn, varnothing
        {"\\imath", 0x0131, 225},
        {"\\jmath", 0x0237, 238},
        {"\\Diamond", 0x25C7, 8},
        {"\\lozenge", 0x25CA, 281},  // not the operator \diamond
        {"\\square", 0x25A1, 435},   // the row with a command wins
        {"\\acute", 0x00B4, 54},
        {"\\check", 0x02C7, 132},  // spacing accents
        {"\\widehat", 0x02C6, 217},
        {"\\vec", 0x20D7, 518},  // wide as narrow; arrow combining
        {"\\parenlefttp", 0x239B, 369},
        {"\\japanone", 0x2460, 235},  // pieces and product glyphs
        {"\\shortrightarrow", 0x2192, 401},
        {"\\hdots", 0x2026, 246},  // variants read back as the base
        {"\\ninsmall", 0x2209, 321},
        {"\\sixdots", 0, -1},
        {"\\layedS", 0, -1},
    };
    const core_table& core = load_core();
    for (const Case& c : cases) {
        const auto it = core.index_of.find(c.name);
        ASSERT_NE(it, core.index_of.end()) << c.name;
        EXPECT_EQ(core.meaning.at(it->second), c.unicode) << c.name;
        if (c.unicode != k_no_character) {
            EXPECT_EQ(cml_symbol_id_by_unicode(c.unicode), c.read_back_as) << c.name;
        }
    }
}

}  // namespace
