// The converter's notation tables: shapes, transcribed rows, and the look-ups' scanning order and tie-breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_form_table.h"
#include "convert/tables/ml_space_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tables/ml_version_table.h"
#include "convert/tables/ml_word_table.h"

namespace {

// Platform values passed to every look-up that takes a platform and a version; cml_version_table
// gives 8 rows for kWin and 20 for kMac, so the two values select separate data.
constexpr int kWin = 0;
constexpr int kMac = 1;

// Linear scan in table order that returns the first row carrying the id, or nullptr when none
// does. Ids repeat across rows (741 rows, 714 ids), so for id 0 this is row 0, whose AsciiMath is
// "\"A\"", not row 1.
const CMlSymbolRow* first_symbol_row(int32_t id) {
    for (const CMlSymbolRow& row : cml_symbol_table())
        if (row.id == id) return &row;
    return nullptr;
}

// Collects every row of the id in table order; the occurrence numbers in TellingSymbolRows index
// into this vector, and an unknown id gives an empty vector.
std::vector<const CMlSymbolRow*> symbol_rows(int32_t id) {
    std::vector<const CMlSymbolRow*> rows;
    for (const CMlSymbolRow& row : cml_symbol_table())
        if (row.id == id) rows.push_back(&row);
    return rows;
}

// Pins each table's row count, so data that gains or loses a row fails here even when every spot
// check below still passes.
TEST(MlTables, SizesAsShipped) {
    EXPECT_EQ(cml_symbol_table().size(), 741u);
    EXPECT_EQ(cml_variable_table().size(), 79u);
    EXPECT_EQ(cml_embell_table().size(), 25u);
    EXPECT_EQ(cml_entity_use_table().size(), 12u);
    EXPECT_EQ(cml_character_table().size(), 148u);
    EXPECT_EQ(cml_doublestruck_table().size(), 26u);
    EXPECT_EQ(cml_script_table().size(), 26u);
    EXPECT_EQ(cml_fraktur_table().size(), 26u);
    EXPECT_EQ(cml_integral_table().size(), 8u);
    EXPECT_EQ(cml_bigop_table().size(), 19u);
    EXPECT_EQ(cml_space_char_table().size(), 6u);
    EXPECT_EQ(cml_space_table().size(), 30u);
    EXPECT_EQ(cml_space_size_table().size(), 12u);
    EXPECT_EQ(cml_function_word_table().size(), 20u);
    EXPECT_EQ(cml_character_word_table().size(), 29u);
    EXPECT_EQ(cml_special_char_table().size(), 7u);
    EXPECT_EQ(cml_operator_table().size(), 3u);
    EXPECT_EQ(cml_latex_function_name_list().size(), 38u);
    EXPECT_EQ(cml_latex_textmode_command_list().size(), 7u);
    EXPECT_EQ(cml_version_table(kWin).size(), 8u);
    EXPECT_EQ(cml_version_table(kMac).size(), 20u);

    // 741 rows carry 714 distinct ids spanning 0 to 715, so 27 rows repeat an id and two values
    // inside that range are never used.
    std::set<int32_t> ids;
    for (const CMlSymbolRow& row : cml_symbol_table()) ids.insert(row.id);
    EXPECT_EQ(ids.size(), 714u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 715);
}

// Rows are not in id order: row 7 has id 694 and row 707 has id 540. Look-ups that stop at the
// first match or keep the last one depend on this exact order.
TEST(MlTables, SymbolRowOrderAsShipped) {
    auto table = cml_symbol_table();
    struct Expect {
        std::size_t row;
        int32_t id;
        const char* glyph;
    };
    const Expect cases[] = {
        {0, 0, "Alpha"},
        {1, 0, "Alpha"},
        {2, 1, "Bbbk"},
        {7, 694, "CheckedBox"},
        {13, 591, "DiamondM"},
        {14, 646, "DiamondL"},
        {740, 715, "shortrightarrow"},
        {707, 540, "zzeurob"},
    };
    for (const Expect& c : cases) {
        EXPECT_EQ(table[c.row].id, c.id) << c.row;
        EXPECT_STREQ(table[c.row].glyph, c.glyph) << c.row;
    }
    // Duplicate ids are expected: id 130 has five rows and id 575 has three.
    EXPECT_EQ(symbol_rows(130).size(), 5u);  // cdots
    EXPECT_EQ(symbol_rows(575).size(), 3u);  // greater
}

// The values the product ships for a few symbols, one row per (id, occurrence).
TEST(MlTables, TellingSymbolRows) {
    // A nullptr in entity, latex or speech skips that field; asciimath and mathematica are always
    // compared, and latex_mask is checked only together with latex.
    struct Expect {
        int32_t id;
        std::size_t occurrence;
        const char* entity;
        const char* latex;
        int32_t mask;
        const char* ascii;
        const char* speech;
        const char* mathematica;
    };
    const Expect cases[] = {
        {0, 0, "Alpha", "\\Alpha", 0, "\"A\"", "capital alpha", "capital alpha"},
        {0, 1, "Alpha", "\\Alpha", 0, "Alpha", "capital alpha", "capital alpha"},
        {57, 0, "alpha", "\\alpha", 0, "alpha", "alpha", "alpha"},
        {227, 0, "infin", "\\infty", 0, "oo", "infinite", "\\[Infinity]"},
        {257, 0, nullptr, "\\leq", 0, "le", "less than or equal to", "\\[LessEqual]"},
        {257, 1, nullptr, "\\le", 0, "le", "less than or equal to", "\\[LessEqual]"},
        {401, 0, nullptr, "\\rightarrow", 0, "rarr", "right arrow", "\\[RightArrow]"},
        {401, 1, nullptr, "\\to", 0, "rarr", "to", "\\[RightArrow]"},
        {373, 0, "part", "\\partial", 0, "del", "partial", "\\[PartialD]"},
        {378, 0, "plus", "?", 0, "+", "plus", "+"},
        {464, 0, "times", "\\times", 0, "xx", nullptr, "\\[Times]"},
        {304, 0, nullptr, nullptr, 0, "!=", "not equals", "!="},
        {3, 0, nullptr, "\\Bumpeq", 129, "?", "?", "\\[HumpDownHump]"},
        {4, 0, nullptr, "\\Cap", 1, "?", nullptr, "intersection"},  // AsciiMath's cap is U+2229, not Cap
    };
    for (const Expect& c : cases) {
        auto rows = symbol_rows(c.id);
        // Checked before rows[c.occurrence] is read, so a missing occurrence stops this case
        // instead of reading past the vector.
        ASSERT_GT(rows.size(), c.occurrence) << c.id;
        const CMlSymbolRow& row = *rows[c.occurrence];
        if (c.entity) {
            EXPECT_STREQ(row.entity, c.entity) << c.id;
        }
        if (c.latex) {
            EXPECT_STREQ(row.latex, c.latex) << c.id;
            EXPECT_EQ(row.latex_mask, c.mask) << c.id;
        }
        EXPECT_STREQ(row.asciimath, c.ascii) << c.id;
        if (c.speech) {
            EXPECT_STREQ(row.speech, c.speech) << c.id;
        }
        EXPECT_STREQ(row.mathematica, c.mathematica) << c.id;
    }
    // Id 378 has entity_use 2, which fits EntityModes: plus stays numeric ("#x2b") in mode 1 and
    // is written by name only in mode 2.
    EXPECT_EQ(first_symbol_row(378)->entity_use, 2);
}

// Well-known characters of filled rows, by glyph name: a guard against a wrong source match.
TEST(MlTables, FilledUnicodeSpotChecks) {
    // Glyph names mapped to the code point their rows must carry. Every row with one of these
    // glyphs is checked, including repeated glyphs.
    const std::map<std::string, int32_t> expected = {
        {"in", 0x2208},    {"int", 0x222B},      {"downarrow", 0x2193}, {"updownarrow", 0x2195}, {"P", 0x00B6},
        {"S", 0x00A7},     {"neq", 0x2260},      {"leq", 0x2264},       {"geq", 0x2265},         {"sum", 0x2211},
        {"nabla", 0x2207}, {"forall", 0x2200},   {"exists", 0x2203},    {"emptyset", 0x2205},    {"Omega", 0x03A9},
        {"times", 0x00D7}, {"pm", 0x00B1},       {"cdot", 0x22C5},      {"ldots", 0x2026},       {"euro", 0x20AC},
        {"equal", 0x003D}, {"minus", 0x2212},    {"plus", 0x002B},      {"varepsilon", 0x03B5},  {"varphi", 0x03C6},
        {"aleph", 0x2135}, {"subseteq", 0x2286}, {"otimes", 0x2297},    {"mapsto", 0x21A6},      {"Rightarrow", 0x21D2},
        {"prime", 0x2032},
    };
    std::set<std::string> seen;
    for (const CMlSymbolRow& row : cml_symbol_table()) {
        auto it = expected.find(row.glyph);
        if (it == expected.end()) continue;
        seen.insert(row.glyph);
        EXPECT_EQ(row.unicode, it->second) << row.glyph;
    }
    // Requiring every expected glyph to be seen keeps a glyph that is missing from the table from
    // passing silently.
    EXPECT_EQ(seen.size(), expected.size());
}

// Each Unicode value has exactly one preferred row, and the reverse look-up lands on it; rows without a
// character are exactly those the data file says no Unicode character shows.
TEST(MlTables, EveryUnicodeMapsBackToItsRow) {
    // Counts preferred rows per nonzero code point; operator[] makes a code point with no
    // preferred row read as 0, which the assertion below rejects.
    std::map<int32_t, int> preferred_rows;
    for (const CMlSymbolRow& row : cml_symbol_table())
        if (row.unicode != 0 && row.preferred == 1) ++preferred_rows[row.unicode];
    // Each character must have exactly one preferred row. The reverse look-up must return that
    // row's id, and from a non-preferred row it must still return some id, possibly another id
    // that has the preferred row.
    for (const CMlSymbolRow& row : cml_symbol_table()) {
        if (row.unicode == 0) continue;
        ASSERT_EQ(preferred_rows[row.unicode], 1) << row.glyph;
        int32_t back = cml_symbol_id_by_unicode(row.unicode);
        if (row.preferred == 1)
            EXPECT_EQ(back, row.id) << row.glyph;
        else
            EXPECT_NE(back, -1) << row.glyph;
    }

    // Walks the data file alongside the table: after blank and '#' lines are skipped, the n-th
    // data line must be the n-th table row, so the generator has to keep line order and emit one
    // row per line.
    std::ifstream in(std::string(QV_RESOURCE_DIR) + "/convert/ml_symbol_table.tsv");
    ASSERT_TRUE(in) << "symbol table data file";
    std::string line;
    std::size_t index = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Guards the index before it is used, so extra data lines fail instead of reading past the
        // table.
        ASSERT_LT(index, cml_symbol_table().size());
        const CMlSymbolRow& row = cml_symbol_table()[index++];
        // A line marked "u:none" must give unicode 0, and unicode 0 must appear only on such
        // lines.
        bool no_character = line.find("u:none") != std::string::npos;
        EXPECT_EQ(row.unicode == 0, no_character) << row.glyph;
        // Every data line must name a source for each of the seven fields, "u:" through "x:".
        for (const char* field : {"u:", "e:", "l:", "m:", "a:", "s:", "x:"})
            EXPECT_NE(line.find(field), std::string::npos) << row.glyph << " names no source for " << field;
    }
    // Equal counts also rule out table rows that no data line accounts for.
    EXPECT_EQ(index, cml_symbol_table().size());
}

// Where some row of a character has a LaTeX command, the reverse look-up lands on such a row: a character read
// from MathML is written to LaTeX as that command.
TEST(MlTables, ReadingACharacterKeepsItsLatexCommand) {
    // Code points where at least one row has a real LaTeX command; "?" is the table's mark for
    // none, and cml_symbol_id_by_latex("?") gives -1.
    std::set<int32_t> with_command;
    for (const CMlSymbolRow& row : cml_symbol_table())
        if (row.unicode != 0 && std::string(row.latex) != "?") with_command.insert(row.unicode);
    for (int32_t unicode : with_command) {
        // The winner is the first preferred row of the character in table order, the same row the
        // preferred-first scan stops at.
        const CMlSymbolRow* winner = nullptr;
        for (const CMlSymbolRow& row : cml_symbol_table())
            if (row.unicode == unicode && row.preferred == 1 && !winner) winner = &row;
        ASSERT_NE(winner, nullptr) << std::hex << unicode;
        EXPECT_EQ(cml_symbol_id_by_unicode(unicode), winner->id);
        // The preferred row must itself have a command. A preferred flag on a "?" row would lose
        // the command when a character read from MathML is written as LaTeX.
        EXPECT_STRNE(winner->latex, "?") << winner->glyph << " wins U+" << std::hex << unicode;
    }
    // Traced from character to id to LaTeX: U+25C7 is written as \Diamond and U+25A1 as \square.
    EXPECT_EQ(cml_symbol_latex(cml_symbol_id_by_unicode(0x25C7)).text, "\\Diamond");
    EXPECT_EQ(cml_symbol_latex(cml_symbol_id_by_unicode(0x25A1)).text, "\\square");
}

// LaTeX has no commands for the capital Greek letters that look like Latin ones: the writers put the upright
// Latin letter, while the readers still know the commands.
TEST(MlTables, CapitalGreekLookAlikesWriteCompilableLatex) {
    struct Case {
        int32_t id;
        const char* command;
        const char* written;
    };
    const Case cases[] = {
        {0, "\\Alpha", "\\mathrm{A}"},    {2, "\\Beta", "\\mathrm{B}"}, {5, "\\Chi", "\\mathrm{X}"},
        {10, "\\Epsilon", "\\mathrm{E}"}, {11, "\\Eta", "\\mathrm{H}"}, {16, "\\Iota", "\\mathrm{I}"},
        {18, "\\Kappa", "\\mathrm{K}"},   {27, "\\Mu", "\\mathrm{M}"},  {28, "\\Nu", "\\mathrm{N}"},
        {36, "\\Rho", "\\mathrm{P}"},     {44, "\\Tau", "\\mathrm{T}"}, {53, "\\Zeta", "\\mathrm{Z}"},
    };
    // For each look-alike, the writer gives the upright Latin letter with package_mask 0, while
    // reading the Greek command still returns the id. Matching "\\Alpha+1" from position 0 returns
    // just the command and stops at "+".
    for (const Case& c : cases) {
        EXPECT_TRUE(cml_is_upper_greek(c.id)) << c.id;
        EXPECT_EQ(cml_symbol_latex(c.id).text, c.written) << c.id;
        EXPECT_EQ(cml_symbol_latex(c.id).package_mask, 0) << c.id;
        EXPECT_EQ(cml_symbol_id_by_latex(c.command), c.id) << c.command;
        std::size_t position = 0;
        EXPECT_EQ(cml_match_symbol_latex(std::string(c.command) + "+1", position), c.command);
    }
    // Every spelling stands in for one of these letters, and the other capitals keep their commands.
    EXPECT_EQ(cml_symbol_latex_written_table().size(), std::size(cases));
    // Capitals with a distinct shape, such as Delta (7) and Omega (29), keep their own commands.
    EXPECT_EQ(cml_symbol_latex(7).text, "\\Delta");
    EXPECT_EQ(cml_symbol_latex(29).text, "\\Omega");
}

// The editor's own symbol catalogue numbers its symbols by TeX name; wherever a converter glyph has a catalogue
// entry of the same name, the converter's symbol id is that entry's index.
TEST(MlTables, SymbolIdsFollowTheCatalogue) {
    // Each line holds id, glyph and catalogue index; a negative index means the glyph has no
    // catalogue entry and is not compared.
    std::ifstream in(std::string(QV_RESOURCE_DIR) + "/convert/ml_symbol_core_names.tsv");
    ASSERT_TRUE(in);
    std::string line;
    std::set<int32_t> ids;
    int matched = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int32_t id = 0, index = 0;
        std::string glyph;
        fields >> id >> glyph >> index;
        // The stream fails on a line with a missing column or a non-numeric id or index.
        ASSERT_TRUE(fields) << line;
        ids.insert(id);
        // The glyph named in the file must be the glyph of the id's first row in the table.
        ASSERT_NE(first_symbol_row(id), nullptr) << id;
        EXPECT_STREQ(first_symbol_row(id)->glyph, glyph.c_str());
        if (index >= 0) {
            EXPECT_EQ(index, id) << glyph;
            ++matched;
        }
    }
    // The file covers all 714 ids, the same count found in SizesAsShipped.
    EXPECT_EQ(ids.size(), 714u);
    // At least 681 ids must equal their catalogue index, which leaves room for glyphs whose index
    // is negative.
    EXPECT_GT(matched, 680);
}

TEST(MlTables, ReverseScanTieBreak) {
    // The fourth field is the preferred flag. Ids 10 and 11 share 0x41 with no preferred row; of
    // 12, 13 and 14 on 0x42, only 13 and 14 are preferred.
    const CMlSymbolRow fixture[] = {
        {10, "a", 0x41, 0, 1, "x", "?", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, "?", "?", "?"},
        {11, "b", 0x41, 0, 1, "x", "?", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, "?", "?", "?"},
        {12, "c", 0x42, 0, 1, "y", "?", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, "?", "?", "?"},
        {13, "d", 0x42, 1, 1, "y", "?", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, "?", "?", "?"},
        {14, "e", 0x42, 1, 1, "y", "?", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, "?", "?", "?"},
    };
    // Runs the same preferred-first scan the real look-ups use, over a fixture small enough to
    // trace by hand.
    auto by_unicode = [&](int32_t u) {
        return cml_scan_preferred(fixture, [&](const CMlSymbolRow& r) { return r.unicode == u; });
    };
    // 0x41 matches rows 10 and 11, and neither is preferred, so the scan keeps the last match: 11.
    EXPECT_EQ(by_unicode(0x41), 11);  // only non-preferred rows: the last one
    // 0x42 first meets non-preferred 12 and then preferred 13, where it stops, so 14 is never
    // reached.
    EXPECT_EQ(by_unicode(0x42), 13);  // the first preferred row ends the scan
    EXPECT_EQ(by_unicode(0x43), -1);
}

TEST(MlTables, SymbolLookups) {
    EXPECT_EQ(cml_symbol_id_by_unicode(0x2192), 401);
    EXPECT_EQ(cml_symbol_id_by_unicode(0x2190), 248);
    // U+10FFFF, the highest code point, is in no row, so the look-up returns -1 rather than a
    // nearest row.
    EXPECT_EQ(cml_symbol_id_by_unicode(0x10FFFF), -1);
    // The "none" values of the table are not keys.
    EXPECT_EQ(cml_symbol_id_by_unicode(0), -1);
    // "?" marks a missing entity in many rows, so it must not find any of them.
    EXPECT_EQ(cml_symbol_id_by_entity("?"), -1);
    EXPECT_EQ(cml_symbol_id_by_entity("infin"), 227);
    EXPECT_EQ(cml_symbol_id_by_entity("no-such"), -1);
    EXPECT_EQ(cml_symbol_id_by_latex("\\le"), 257);
    EXPECT_EQ(cml_symbol_id_by_latex("\\to"), 401);
    EXPECT_EQ(cml_symbol_id_by_latex("?"), -1);
    // Id 257 has the rows \leq and \le: the reader accepts both, and the writer uses the first
    // row's \leq.
    EXPECT_EQ(cml_symbol_latex(257).text, "\\leq");
    EXPECT_EQ(cml_symbol_latex(3).package_mask, 129);
    // Id 710 has no command, so the writer returns the "?" mark, not an empty string.
    EXPECT_EQ(cml_symbol_latex(710).text, "?");
    EXPECT_EQ(cml_symbol_asciimath(464), "xx");
    EXPECT_EQ(cml_symbol_mathematica(401), "\\[RightArrow]");
    // An id outside the table gives "?" rather than failing.
    EXPECT_EQ(cml_symbol_mathematica(9999), "?");
    // The operator table holds only 3 rows, so "+" resolves to 378 while "==" is not a key.
    EXPECT_EQ(cml_symbol_id_by_operator("+"), 378);
    EXPECT_EQ(cml_symbol_id_by_operator("=="), -1);
    EXPECT_EQ(cml_operator_text(291), "-");
    // Alpha has no operator row, so its operator text is "?".
    EXPECT_EQ(cml_operator_text(57), "?");
    EXPECT_TRUE(cml_is_upper_greek(29));  // Omega
    EXPECT_FALSE(cml_is_upper_greek(57));
    EXPECT_TRUE(cml_is_lower_greek(57));   // alpha
    EXPECT_TRUE(cml_is_lower_greek(501));  // varepsilon
    EXPECT_FALSE(cml_is_lower_greek(401));
}

// Mode 0 always spells the code point in hex and mode 2 uses the name. Mode 1 uses the name only
// for rows that allow it: infin is named, plus stays "#x2b".
TEST(MlTables, EntityModes) {
    struct Case {
        int32_t id;
        int mode;
        const char* text;
    };
    const Case cases[] = {
        {378, 0, "#x2b"},  {378, 1, "#x2b"},  {378, 2, "plus"}, {227, 0, "#x221e"},
        {227, 1, "infin"}, {227, 2, "infin"}, {9999, 2, "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(cml_symbol_entity(c.id, c.mode), c.text) << c.id << " mode " << c.mode;
    // Finds the first row without a character; mode 0 has no code point to spell for it and must
    // give "?".
    const CMlSymbolRow* none = nullptr;
    for (const CMlSymbolRow& row : cml_symbol_table())
        if (row.unicode == 0) {
            none = &row;
            break;
        }
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(cml_symbol_entity(none->id, 0), "?");
}

TEST(MlTables, StretchyEmbellishmentAndEntityUse) {
    // Code 9 has several rows, and the entity comes from the last, U+27E8; the older U+2329 still
    // reads back as 9 below.
    EXPECT_EQ(cml_variable_entity(9, 0), "#x27e8");  // the last row of the code wins
    EXPECT_EQ(cml_variable_entity(34, 0), "#x27e7");
    EXPECT_EQ(cml_variable_entity(1, 2), "int");
    // Code 0 gives "?" in both the numeric and the named mode.
    EXPECT_EQ(cml_variable_entity(0, 0), "?");
    EXPECT_EQ(cml_variable_entity(0, 2), "?");
    EXPECT_EQ(cml_variable_entity(99, 2), "?");
    EXPECT_EQ(cml_variable_by_unicode(0x222B), 1);
    EXPECT_EQ(cml_variable_by_unicode(0x27E8), 9);
    EXPECT_EQ(cml_variable_by_unicode(0), -1);
    // The names written mean the characters written (lobrk is U+27E6, code 33); VERT is no entity at all.
    EXPECT_EQ(cml_variable_entity(9, 2), "lang");
    EXPECT_EQ(cml_variable_entity(10, 1), "rang");
    EXPECT_EQ(cml_variable_entity(33, 2), "lobrk");
    // Code 57 has no entity name, so even mode 2 falls back to the numeric reference "#x7c".
    EXPECT_EQ(cml_variable_entity(57, 2), "#x7c");
    EXPECT_EQ(cml_variable_entity(15, 2), "OverBrace");
    // Code 15 is named OverBrace in mode 2 but spelled as U+23DE in mode 0, while U+FE37 also
    // reads back as 15.
    EXPECT_EQ(cml_variable_entity(15, 0), "#x23de");
    EXPECT_EQ(cml_variable_entity(39, 0), "#x2772");
    // Characters that older documents carry for these codes still read back as them.
    struct Older {
        int32_t unicode;
        int32_t code;
    };
    // Pairs of older and current characters that must give the same code, for example 0x2329 and
    // the current 0x27E8 both giving 9, and 0x301A and 0x27E6 both giving 33.
    const Older older[] = {
        {0x2329, 9},  {0x232A, 10}, {0xFE37, 15}, {0x23DE, 15}, {0xFE38, 16}, {0xFE35, 19},
        {0xFE36, 20}, {0x301A, 33}, {0x27E6, 33}, {0x3014, 39}, {0x3015, 40},
    };
    for (const Older& o : older) EXPECT_EQ(cml_variable_by_unicode(o.unicode), o.code) << std::hex << o.unicode;
    EXPECT_EQ(cml_embell_entity(20, 2), "deg");
    EXPECT_EQ(cml_embell_entity(5, 0), "#x2032");
    EXPECT_EQ(cml_embell_entity(15, 2), "?");
    // The entity-use table is keyed by code point: U+222C stays numeric in mode 1 and is "Int"
    // only in mode 2, U+2192 is "rarr" already in mode 1, and an unlisted 0x41 gives "?".
    EXPECT_EQ(cml_entity_use_entity(0x222C, 1), "#x222c");
    EXPECT_EQ(cml_entity_use_entity(0x222C, 2), "Int");
    EXPECT_EQ(cml_entity_use_entity(0x2192, 1), "rarr");
    EXPECT_EQ(cml_entity_use_entity(0x41, 2), "?");
}

// Every entity the stretchy-symbol look-up gives, in every mode, is its code's last row's, as a scan of the table
// finds it; numeric references spell the code point in lower-case hexadecimal, however many digits it takes.
TEST(MlTables, StretchyEntitiesAreTheLastRowsOfTheirCodes) {
    // Rebuilds the expected text by the stated rule: no row gives "?"; mode 2, or mode 1 with
    // entity_use 1, gives the name; otherwise the code point in lower-case hex, or "?" when it is
    // 0.
    const auto reference = [](const CMlSymbolRow* row, int mode) -> std::string {
        if (row == nullptr) return "?";
        if (mode == 2 || (mode == 1 && row->entity_use == 1)) return row->entity;
        if (row->unicode == 0) return "?";
        std::ostringstream text;
        text << "#x" << std::hex << std::nouppercase << row->unicode;
        return text.str();
    };
    // Codes run from -1 to one past the highest, so the codes just outside both ends of the table
    // must also give "?".
    int32_t highest = 0;
    for (const CMlSymbolRow& row : cml_variable_table()) highest = std::max(highest, row.id);
    for (int32_t code = -1; code <= highest + 1; ++code) {
        // Keeps overwriting, so what is left is the last row of the code in table order, which is
        // the row the look-up must agree with.
        const CMlSymbolRow* last = nullptr;
        for (const CMlSymbolRow& row : cml_variable_table())
            if (row.id == code) last = &row;
        for (const int mode : {0, 1, 2})
            EXPECT_EQ(cml_variable_entity(code, mode), reference(last, mode)) << code << " mode " << mode;
    }
    struct Case {
        int32_t unicode;
        const char* text;
    };
    // No padding or fixed width: 0x7 is "#x7" and 0x10FFFF is "#x10ffff".
    const Case cases[] = {
        {0x7, "#x7"}, {0x10, "#x10"}, {0xABCD, "#xabcd"}, {0x1D400, "#x1d400"}, {0x10FFFF, "#x10ffff"}};
    for (const Case& c : cases) EXPECT_EQ(cml_entity_text(c.unicode, 0, "name", 0), c.text);
    EXPECT_EQ(cml_entity_text(0, 0, "name", 0), "?");
    // With the second and fourth arguments both 1, the given name is returned even for 0x41, which
    // appears in no table.
    EXPECT_EQ(cml_entity_text(0x41, 1, "name", 1), "name");
}

TEST(MlTables, SpeechAndPrefixMatches) {
    // Id 3 has no speech text, so one is built from "symbol of" and the glyph, with the separator
    // argument between the words: "symbol-of-Bumpeq".
    EXPECT_EQ(cml_symbol_speech(401, " "), "right arrow");
    EXPECT_EQ(cml_symbol_speech(3, " "), "symbol of Bumpeq");
    EXPECT_EQ(cml_symbol_speech(3, "-"), "symbol-of-Bumpeq");

    // Prefix matches return the id and the exact matched text, so the caller can continue after
    // "symbol of Bumpeq" at " then".
    CMlSymbolMatch m = cml_symbol_id_by_speech("symbol of Bumpeq then");
    EXPECT_EQ(m.id, 3);
    EXPECT_EQ(m.matched, "symbol of Bumpeq");
    m = cml_symbol_id_by_speech("less than or equal to x");
    EXPECT_EQ(m.id, 257);
    EXPECT_EQ(m.matched, "less than or equal to");
    // Empty input matches nothing, giving -1.
    EXPECT_EQ(cml_symbol_id_by_speech("").id, -1);

    // The AsciiMath match stops at the key: "!=x" matches "!=" and leaves "x".
    m = cml_symbol_id_by_asciimath("!=x");
    EXPECT_EQ(m.id, 304);
    EXPECT_EQ(m.matched, "!=");
    EXPECT_EQ(cml_symbol_id_by_asciimath("oo+1").id, 227);
    EXPECT_EQ(cml_symbol_id_by_asciimath("?").id, -1);

    // The position is both input and output: starting at 1, "\alpha" is six characters long, so
    // the position moves to 7.
    std::size_t pos = 1;
    EXPECT_EQ(cml_match_symbol_latex("x\\alpha+1", pos), "\\alpha");
    EXPECT_EQ(pos, 7u);
    pos = 0;
    // "\alphabet" does not match "\alpha" because a letter follows, and the position is left
    // unchanged.
    EXPECT_EQ(cml_match_symbol_latex("\\alphabet", pos), "");
    EXPECT_EQ(pos, 0u);
    pos = 0;
    EXPECT_EQ(cml_match_symbol_latex("\\le", pos), "\\le");
    // A start of 10, beyond the three-character string, gives an empty result rather than reading
    // out of range.
    pos = 10;
    EXPECT_EQ(cml_match_symbol_latex("\\le", pos), "");
}

TEST(MlTables, MtefCodes) {
    // The first argument is the typeface. 'W' resolves to Omega (29) in both typefaces 6 and 5.
    EXPECT_EQ(cml_symbol_id_by_mtef3(6, 'W'), 29);  // Omega in the symbol face reads as capital Greek
    EXPECT_EQ(cml_symbol_id_by_mtef3(5, 'W'), 29);
    EXPECT_EQ(cml_symbol_id_by_mtef3(4, 'a'), 57);
    EXPECT_EQ(cml_symbol_id_by_mtef3(0xFF, 0xFF), -1);
    EXPECT_EQ(cml_symbol_id_by_mtef5(4, 0x03B1), 57);
    // The summation sign in the symbol face is capital Greek 0xA3, which only the low byte of Sigma matches.
    EXPECT_EQ(cml_symbol_id_by_mtef5(6, 0x2211), 41);
    EXPECT_EQ(cml_symbol_id_by_mtef5(6, 0x2192), 401);
    // No row holds 0x7F92 exactly, but its low byte 0x92 is the low byte of U+2192, so typeface 6
    // and that byte give 401.
    EXPECT_EQ(cml_symbol_id_by_mtef5(6, 0x7F92), 401);  // no exact match: typeface and low byte decide
    // The typeface is part of the key: the same U+2192 in typeface 7 finds nothing.
    EXPECT_EQ(cml_symbol_id_by_mtef5(7, 0x2192), -1);
}

TEST(MlTables, CharacterTable) {
    struct Case {
        int32_t unicode;
        int platform;
        int version;
        uint8_t byte;
    };
    // A byte of 0 means none. The euro is 0x80 on Windows from version 372 and 0xDB on Mac from
    // 585; one version lower, or version 372 on Mac, gives 0.
    const Case cases[] = {
        {0x20AC, kWin, 372, 0x80}, {0x20AC, kMac, 585, 0xDB}, {0x20AC, kWin, 371, 0},    {0x20AC, kMac, 584, 0},
        {0x20AC, kMac, 372, 0},    {0x00E9, kWin, 900, 0xE9}, {0x00E9, kMac, 900, 0x8E}, {0x2260, kMac, 900, 0xAD},
        {0x2260, kWin, 900, 0},    {0x41, kWin, 900, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cml_codepage_byte(c.unicode, c.platform, c.version), c.byte) << std::hex << c.unicode;

    EXPECT_EQ(cml_char_entity(0x20AC, 2), "euro");
    // 0x120AC & 0xFFFF is 0x20AC, so the entity look-up still finds "euro".
    EXPECT_EQ(cml_char_entity(0x120AC, 2), "euro");  // compared on 16 bits
    // U+2206 has no name, so the numeric form is given in both modes 1 and 2.
    EXPECT_EQ(cml_char_entity(0x2206, 2), "#x2206");
    EXPECT_EQ(cml_char_entity(0x2206, 1), "#x2206");
    EXPECT_EQ(cml_char_entity(0x41, 2), "?");
    EXPECT_EQ(cml_char_latex(0x20AC).text, "\\text{\\texteuro}");
    // The euro and U+201A set different mask bits, 1024 and 2048.
    EXPECT_EQ(cml_char_latex(0x20AC).package_mask, 1024);
    EXPECT_EQ(cml_char_latex(0x201A).text, "\\quotesinglbase");
    EXPECT_EQ(cml_char_latex(0x201A).package_mask, 2048);
    EXPECT_EQ(cml_char_latex(0x0192).text, "\\textit{f}");
    EXPECT_EQ(cml_char_text(0x00B1), "+-");
    EXPECT_EQ(cml_char_text(0x2260), "\\[NotEqual]");
    EXPECT_EQ(cml_char_text(0x00E9), "?");
    // Only the entity look-up compares on 16 bits; a character beyond the basic plane has no LaTeX or plain text.
    EXPECT_EQ(cml_char_latex(0x120AC).text, "?");
    EXPECT_EQ(cml_char_latex(0x120AC).package_mask, 0);
    EXPECT_EQ(cml_char_text(0x1221E), "?");
    // The LaTeX-to-character look-up is version-gated: \quotesinglbase is found on Windows 372 but
    // not on Windows 371 or Mac 584.
    EXPECT_EQ(cml_char_by_latex("\\quotesinglbase", kWin, 372), 0x201A);
    EXPECT_EQ(cml_char_by_latex("\\quotesinglbase", kWin, 371), -1);
    EXPECT_EQ(cml_char_by_latex("\\quotesinglbase", kMac, 584), -1);
    EXPECT_EQ(cml_char_by_latex("?", kMac, 900), -1);
    EXPECT_EQ(cml_special_char_latex(0x2146), "d");
    // An empty string is a real answer here, distinct from the "?" an unlisted 0x41 gets.
    EXPECT_EQ(cml_special_char_latex(0x2062), "");
    EXPECT_EQ(cml_special_char_latex(0x41), "?");
}

TEST(MlTables, StyledLetters) {
    // Mode 0 gives the code point: double-struck A is U+1D538, while C is U+2102 from the
    // letterlike block; mode 1 can give the name "Copf".
    EXPECT_EQ(cml_doublestruck_entity('A', 0), "#x1d538");
    EXPECT_EQ(cml_doublestruck_entity('C', 0), "#x2102");
    EXPECT_EQ(cml_doublestruck_entity('C', 1), "Copf");
    EXPECT_EQ(cml_script_entity('B', 2), "Bscr");
    EXPECT_EQ(cml_fraktur_entity('Z', 0), "#x2128");
    // These tables have 26 rows, the capitals only: small 'a' and '[', the character after 'Z',
    // both give "?".
    EXPECT_EQ(cml_fraktur_entity('a', 2), "?");
    EXPECT_EQ(cml_script_entity('[', 2), "?");
    EXPECT_EQ(cml_doublestruck_letter_by_pua(0xEF8C, kWin, 372), 'A');
    // Private-use codes are consecutive except where a letter lives elsewhere: 0xEF8E is D because
    // C is not in this run.
    EXPECT_EQ(cml_doublestruck_letter_by_pua(0xEF8E, kWin, 372), 'D');  // C is in the letterlike block
    EXPECT_EQ(cml_script_letter_by_pua(0xEF35, kMac, 585), 'A');
    EXPECT_EQ(cml_fraktur_letter_by_pua(0xEF5D, kMac, 585), 'A');
    // The Mac version 584 is below the gate that 585 meets, so the letter is 0, meaning none.
    EXPECT_EQ(cml_fraktur_letter_by_pua(0xEF5D, kMac, 584), 0);
    EXPECT_EQ(cml_doublestruck_letter_by_pua(0x1234, kWin, 900), 0);
}

TEST(MlTables, IntegralsAndBigOperators) {
    // \lcircleleftint is found on Windows from version 372 (kind 43) but not at 371.
    auto row = cml_integral_by_latex("\\lcircleleftint", kWin, 372);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kind, 43);
    EXPECT_FALSE(cml_integral_by_latex("\\lcircleleftint", kWin, 371));
    EXPECT_FALSE(cml_integral_by_latex("?", kWin, 900));
    EXPECT_TRUE(cml_integral_by_unicode(0x2233, kMac, 554));
    EXPECT_FALSE(cml_integral_by_unicode(0x2233, kMac, 553));
    row = cml_integral_by_asciimath("oint", kWin, 200);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->unicode, 0x222E);
    EXPECT_TRUE(cml_has_integral_form(1, 3, kWin, 200));
    EXPECT_FALSE(cml_has_integral_form(1, 4, kWin, 900));
    EXPECT_FALSE(cml_has_integral_form(44, 1, kWin, 371));

    // U+2210 is id 145, the \coprod row that the generator data lists with versions 200 and 440.
    auto op = cml_bigop_by_unicode(0x2210, kWin, 200);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->id, 145);
    // The big operators write the n-ary characters of their symbols and read the binary ones as well.
    struct Bigop {
        int32_t id;
        const char* latex;
        int32_t nary;
        int32_t binary;
    };
    const Bigop bigops[] = {
        {84, "\\bigcap", 0x22C2, 0x2229},    {86, "\\bigcup", 0x22C3, 0x222A},  {90, "\\bigsqcup", 0x2A06, 0x2294},
        {94, "\\biguplus", 0x2A04, 0x228E},  {87, "\\bigodot", 0x2A00, 0x2299}, {88, "\\bigoplus", 0x2A01, 0x2295},
        {89, "\\bigotimes", 0x2A02, 0x2297},
    };
    // Writing a big operator gives its n-ary character, and reading either that character or the
    // binary one gives back the same id.
    for (const Bigop& b : bigops) {
        auto written = cml_bigop_by_latex(b.latex, kWin, 200);
        ASSERT_TRUE(written) << b.latex;
        EXPECT_EQ(written->unicode, b.nary) << b.latex;
        for (int32_t unicode : {b.nary, b.binary}) {
            auto read = cml_bigop_by_unicode(unicode, kMac, 440);
            ASSERT_TRUE(read) << std::hex << unicode;
            EXPECT_EQ(read->id, b.id) << std::hex << unicode;
        }
    }
    // Every operator writes the character of its symbol.
    std::set<int32_t> written_ids;
    // Only each id's first row in table order is compared with the symbol's character; later rows
    // of the same id are skipped by the failed insert.
    for (const CMlBigopRow& row : cml_bigop_table()) {
        if (!written_ids.insert(row.id).second) continue;
        EXPECT_EQ(row.unicode, first_symbol_row(row.id)->unicode) << row.latex;
    }
    // \bigsqcup is gated at Mac 440: found there, absent at 439.
    EXPECT_EQ(cml_bigop_by_latex("\\bigsqcup", kMac, 440)->id, 90);
    EXPECT_FALSE(cml_bigop_by_latex("\\bigsqcup", kMac, 439));
    EXPECT_FALSE(cml_bigop_by_asciimath("?", kWin, 900));
}

TEST(MlTables, Decorations) {
    EXPECT_EQ(cml_under_kind_by_char(0x23DF, kWin, 200), 16);
    // U+0303 is over kind 41 from Windows 372; Windows 371 and Mac 553 give -1.
    EXPECT_EQ(cml_over_kind_by_char(0x0303, kWin, 371), -1);
    EXPECT_EQ(cml_over_kind_by_char(0x0303, kWin, 372), 41);
    EXPECT_EQ(cml_over_kind_by_char(0x0303, kMac, 553), -1);
    EXPECT_TRUE(cml_has_over_form(42, kMac, 554));
    EXPECT_EQ(cml_wide_kind_by_char(0x25B3, kWin, 200), 525);
    EXPECT_EQ(cml_arrow_kind_by_char(0x21C1, kMac, 440), 54);
    EXPECT_EQ(cml_over_arrow_kind_by_char(0x20D1, kWin, 372), 53);
    EXPECT_EQ(cml_long_arrow_kind_by_char(0x21CC, kWin, 372), 50);
    // Character 0 is never a key and gives -1.
    EXPECT_EQ(cml_long_arrow_kind_by_char2(0, kWin, 900), -1);
    EXPECT_TRUE(cml_has_long_arrow_form(45, kWin, 372));
    EXPECT_FALSE(cml_has_long_arrow_form2(45, kWin, 371));
    EXPECT_EQ(cml_embell_by_char(0x0308, kWin, 200), 9);
    EXPECT_EQ(cml_prime_by_char(0x00B0, kWin, 200), 21);
    EXPECT_EQ(cml_reversed_prime_by_char(0x2035, kWin, 200), 16);
    EXPECT_TRUE(cml_has_over_brace_form(17, kWin, 372));
    EXPECT_FALSE(cml_has_under_brace_form(18, kWin, 371));
}

TEST(MlTables, Spaces) {
    // Codes 15 to 27 come from the Mac side, as the cases below suggest with "2pt" giving 15 only
    // on Mac. On Windows, even at version 65534, their widths must not round-trip to the same
    // code.
    for (int32_t code = 15; code <= 27; ++code) {
        std::string width = cml_space_width(code);
        EXPECT_NE(cml_space_code_by_width(width, kWin, 65534), code) << code;
    }
    EXPECT_EQ(cml_space_code_by_width("2pt", kWin, 900), -1);
    EXPECT_EQ(cml_space_code_by_width("2pt", kMac, 440), 15);
    EXPECT_EQ(cml_space_code_by_width("0.33em", kWin, 200), 3);
    EXPECT_EQ(cml_space_code_by_char(0x2009, kWin, 200), 2);
    EXPECT_EQ(cml_space_code_by_char(0x2009, kWin, 199), -1);
    EXPECT_EQ(cml_space_code_by_latex("~", kWin, 200), 12);
    EXPECT_EQ(cml_space_code_by_latex("\\ ", kWin, 200), 12);
    EXPECT_EQ(cml_space_code_by_latex("\\quad", kWin, 200), 13);
    EXPECT_EQ(cml_space_code_by_latex("\\hspace{2pt}", kWin, 900), -1);
    EXPECT_EQ(cml_space_width(27), " ");
    EXPECT_EQ(cml_space_latex(0), " ");
    EXPECT_EQ(cml_space_latex_short(1), "");
    EXPECT_EQ(cml_space_latex_short(4), "\\,\\,\\,");
    // Code 30 gives an empty string, not "?".
    EXPECT_EQ(cml_space_width(30), "");
    // Only some codes count blanks: 22 gives 1 and 21 gives 0; a negative code gives 0 rather than
    // failing.
    EXPECT_EQ(cml_space_blank_count(22), 1);
    EXPECT_EQ(cml_space_blank_count(21), 0);
    EXPECT_EQ(cml_space_blank_count(-1), 0);

    struct Case {
        const char* number;
        const char* unit;
        int platform;
        int32_t code;
    };
    // The same number can mean different codes per platform: 0.4pt is 1 on Windows and 23 on Mac,
    // while on Mac code 1 is 0.7pt. Unparsable numbers ("abc", "1x", "") and unknown units such as
    // mm give -1.
    const Case cases[] = {
        {"0.05", "em", kMac, 25}, {"0.05", "em", kWin, 7}, {"0.2", "em", kWin, 8},  {"1", "em", kWin, 6},
        {"1.5", "em", kWin, -1},  {"0.4", "pt", kWin, 1},  {"0.4", "pt", kMac, 23}, {"0.7", "pt", kMac, 1},
        {"3.5", "pt", kMac, 17},  {"3.5", "pt", kWin, -1}, {"1", "mm", kWin, -1},   {"abc", "em", kWin, -1},
        {"1x", "em", kWin, -1},   {"", "em", kWin, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cml_space_code_by_size(c.number, c.unit, c.platform, 900), c.code) << c.number << c.unit;
}

TEST(MlTables, Words) {
    EXPECT_EQ(cml_function_word("sinh"), "hyperbolic sine");
    // Function words are exact keys: "sinhx" finds nothing.
    EXPECT_EQ(cml_function_word("sinhx"), "");
    EXPECT_EQ(cml_character_word("|"), "vertical line");
    EXPECT_EQ(cml_character_word("-"), "negative");

    std::size_t pos = 0;
    // "hyperbolic sine" is 15 characters long, so the key is "sinh" and the position moves to 15,
    // before " of x".
    EXPECT_EQ(cml_function_key_at("hyperbolic sine of x", pos), "sinh");
    EXPECT_EQ(pos, 15u);
    pos = 0;
    // "sine" followed by "s" is not a whole word, so nothing matches and the position stays at 0.
    EXPECT_EQ(cml_function_key_at("sines", pos), "");
    EXPECT_EQ(pos, 0u);
    pos = 4;
    EXPECT_EQ(cml_character_key_at("a b commas", pos), "");  // a word must end at a blank or the end
    EXPECT_EQ(pos, 4u);
    std::size_t at = 5;
    // From index 5, "comma" runs to the end of the string at 10.
    EXPECT_EQ(cml_character_key_at("a b  comma", at), ",");
    EXPECT_EQ(at, 10u);
    at = 2;  // the comma that ends a group ends the word before it
    // From index 2, "exclamation mark" is 16 characters long, giving 18; the comma at 18 is left
    // for the caller.
    EXPECT_EQ(cml_character_key_at("n exclamation mark, b", at), "!");
    EXPECT_EQ(at, 18u);
    at = 99;
    // A start of 99, beyond the string, gives an empty key.
    EXPECT_EQ(cml_character_key_at("comma", at), "");

    EXPECT_TRUE(cml_is_latex_function_name("limsup"));
    EXPECT_TRUE(cml_is_latex_function_name("Pr"));
    EXPECT_FALSE(cml_is_latex_function_name("csch"));
    EXPECT_TRUE(cml_is_latex_textmode("\\mbox{a}"));
    EXPECT_TRUE(cml_is_latex_textmode("\\Join"));
    // "\mbox{a}" and "\Join" count as text mode, but "\Join x", with more text after the command,
    // does not.
    EXPECT_FALSE(cml_is_latex_textmode("\\Join x"));
}

TEST(MlTables, VersionsAndLocaleFonts) {
    // Windows 371 finds code 538. Mac 999, above every row, still finds code 715, while Windows
    // 199 finds none.
    const CMlVersionRow* row = cml_find_version(kWin, 371);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->code, 538);
    EXPECT_STREQ(row->text, "2, 1, 0");
    row = cml_find_version(kMac, 585);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->text, "4, 1, 9");
    EXPECT_EQ(cml_find_version(kMac, 999)->code, 715);
    EXPECT_EQ(cml_find_version(kWin, 199), nullptr);
    // Locale names are compared exactly: the lower-case "japanese_japan.932" and an unlisted "C"
    // give an empty font name.
    EXPECT_EQ(cml_locale_windows_font("Korean_Korea.949"), "GulimChe");
    EXPECT_EQ(cml_locale_mac_font("Japanese_Japan.932"), "\x83\x71\x83\x89\x83\x4D\x83\x6D\x8A\x70\x83\x53 Pro W3");
    EXPECT_EQ(cml_locale_mac_font("C"), "");
    EXPECT_EQ(cml_locale_windows_font("japanese_japan.932"), "");
}

}  // namespace

namespace {

// The mathematical alphanumeric block at the ends of its runs and in its holes: each code is its letter and look,
// and the codes between and after the runs are none.
TEST(MlTables, MathematicalAlphanumericsAreTheirLettersInTheirLook) {
    struct Case {
        char32_t code;
        char32_t base;
        bool bold;
        bool italic;
        cml_alphabet alphabet;
    };
    // Each code must give its base character, its bold and italic flags and its alphabet. The
    // block's holes, such as 0x1D455, still give their letter.
    const Case cases[] = {
        {0x1D400, U'A', true, false, cml_alphabet::none},            // bold capital A
        {0x1D433, U'z', true, false, cml_alphabet::none},            // bold small z
        {0x1D455, U'h', false, true, cml_alphabet::none},            // the hole of italic h (it is U+210E)
        {0x1D49C, U'A', false, false, cml_alphabet::script},         // script capital A
        {0x1D53B, U'D', false, false, cml_alphabet::double_struck},  // double-struck D
        {0x1D5BA, U'a', false, false, cml_alphabet::sans_serif},     // sans-serif small a
        {0x1D6A3, U'z', false, false, cml_alphabet::monospace},      // the last monospace letter
        {0x1D6A4, U'\u0131', false, true, cml_alphabet::none},       // italic dotless i
        {0x1D6A8, U'\u0391', true, false, cml_alphabet::none},       // bold capital Alpha
        {0x1D6B9, U'\u03F4', true, false, cml_alphabet::none},       // bold capital theta symbol
        {0x1D6C1, U'\u2207', true, false, cml_alphabet::none},       // bold nabla
        {0x1D6FC, U'\u03B1', false, true, cml_alphabet::none},       // italic small alpha
        {0x1D7C9, U'\u03D6', true, true, cml_alphabet::sans_serif},  // the last Greek: sans-serif bold italic pi symbol
        {0x1D7CE, U'0', true, false, cml_alphabet::none},            // bold zero
        {0x1D7E1, U'9', false, false, cml_alphabet::double_struck},  // double-struck nine
        {0x1D7FF, U'9', false, false, cml_alphabet::monospace},      // the block's last code
    };
    for (const Case& c : cases) {
        const std::optional<cml_alphanumeric> look = cml_math_alphanumeric(c.code);
        ASSERT_TRUE(look.has_value()) << std::hex << static_cast<unsigned>(c.code);
        EXPECT_EQ(look->base, c.base) << std::hex << static_cast<unsigned>(c.code);
        EXPECT_EQ(look->bold, c.bold) << std::hex << static_cast<unsigned>(c.code);
        EXPECT_EQ(look->italic, c.italic) << std::hex << static_cast<unsigned>(c.code);
        EXPECT_EQ(look->alphabet, c.alphabet) << std::hex << static_cast<unsigned>(c.code);
    }
    // Codes just past a run (0x1D6A6, 0x1D7CA), just outside the block (0x1D3FF, 0x1D800) and
    // outside it altogether ('A', 0x1F600) give no value.
    for (const char32_t none :
         {char32_t{0x1D3FF}, char32_t{0x1D6A6}, char32_t{0x1D7CA}, char32_t{0x1D800}, char32_t{'A'}, char32_t{0x1F600}})
        EXPECT_FALSE(cml_math_alphanumeric(none).has_value()) << std::hex << static_cast<unsigned>(none);
}

}  // namespace
