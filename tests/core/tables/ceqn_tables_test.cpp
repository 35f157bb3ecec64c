/*
 * Pins the built-in tables to expected values. The symbol table is checked row by row against the
 * symbols.tsv and glyphs.tsv resources. The function names and their first-letter index are
 * checked, as are the default sizes, styles, font sets, spacing lengths and their pages, gaps,
 * character classes, script weights and arrowhead outlines. Lookups past the end of a table are
 * checked to give a fallback row, a zero row, null or an empty label. The sum and integral choice
 * functions patch shared symbol rows in place, so that test puts the default choices back before
 * it ends.
 */
#include "core/tables/ceqn_tables.h"

#include <gtest/gtest.h>

#include "support/read_tsv.h"

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qv::test::read_tsv;
using qv::test::tsv_table;

// QV_RESOURCE_DIR must expand to the folder that holds fonts/symbols.tsv and fonts/glyphs.tsv.
const std::string resource_dir = QV_RESOURCE_DIR;

TEST(CeqnSymbols, EveryRowMatchesTheFontSymbolTable) {
    const tsv_table rows(resource_dir + "/fonts/symbols.tsv");
    // The table holds 716 rows, indices 0 to 715. Each row is fetched by its own index column, so
    // the file's row order does not matter.
    ASSERT_EQ(rows.size(), 716u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int index = std::stoi(rows.at(r, "index"));
        const std::string& name = rows.at(r, "name");
        const ceqn_symbol* s = ceqn_symbol_at(index);
        EXPECT_EQ(s->index, index);
        EXPECT_STREQ(s->name, name.c_str()) << index;
        EXPECT_EQ(s->font_slot, std::stoi(rows.at(r, "slot"))) << name;
        EXPECT_EQ(s->spacing_class, std::stoi(rows.at(r, "class"))) << name;
        EXPECT_EQ(s->code, std::stoi(rows.at(r, "code"))) << name;
    }
}

TEST(CeqnSymbols, EveryCodeIsAGlyphOfTheFaceItsSlotNames) {
    // Glyph sets of the generated faces, and each face's set.
    std::map<std::string, std::string> face_set;
    std::map<std::string, std::set<int>> set_codes;
    // glyphs.tsv mixes two kinds of row, told apart by the first column. "face" rows map a face
    // name to a glyph-set name, and "glyph" rows add one code to a set, so several faces can share
    // a set.
    for (const auto& cols : read_tsv(resource_dir + "/fonts/glyphs.tsv")) {
        if (cols.at(0) == "face") face_set[cols.at(1)] = cols.at(2);
        if (cols.at(0) == "glyph") set_codes[cols.at(1)].insert(std::stoi(cols.at(2)));
    }
    ASSERT_FALSE(face_set.empty());
    for (int i = 0; i < ceqn_symbol_count; ++i) {
        const ceqn_symbol* s = ceqn_symbol_at(i);
        // The Greek slots give their codes in the layout of the legacy Greek face; layout maps them
        // for the factory face.
        const bool greek = s->font_slot == 2 || s->font_slot == 4;
        const std::string face = greek ? std::string("QVGreek") : ceqn_default_font_name(s->font_slot);
        const auto it = face_set.find(face);
        ASSERT_NE(it, face_set.end()) << "no generated face " << face;
        // Only the low 16 bits of the code are looked up in the face's glyph set, and a count of 1
        // means the glyph is present.
        EXPECT_EQ(set_codes[it->second].count(s->code & 0xFFFF), 1u)
            << s->name << " slot " << s->font_slot << " code " << s->code << " in " << face;
    }
}

TEST(CeqnSymbols, TellingRowsAndTheFallback) {
    struct Case {
        int index;
        const char* name;
        int slot;
        int code;
    };
    const Case cases[] = {
        {228, "\\int", 9, 35},          {229, "\\integralbt", 9, 101},
        {230, "\\integralex", 9, 100},  {231, "\\integraltp", 9, 99},
        {346, "\\oint", 9, 36},         {450, "\\sum", 9, 33},
        {529, "\\xint", 15, 33},        {367, "\\parenleftbt", 9, 76},
        {372, "\\parenrighttp", 9, 78}, {715, "\\shortrightarrow", -1, -1},
        {0, "\\Alpha", -1, -1},         {54, "\\acute", -1, -1},
        {518, "\\vec", -1, -1},
    };
    for (const auto& c : cases) {
        const ceqn_symbol* s = ceqn_symbol_at(c.index);
        EXPECT_STREQ(s->name, c.name);
        // Rows with slot -1 have only their name checked. The others also pin the font slot and
        // code, for example \int in slot 9 with code 35.
        if (c.slot >= 0) {
            EXPECT_EQ(s->font_slot, c.slot) << c.name;
            EXPECT_EQ(s->code, c.code) << c.name;
        }
    }
    for (int beyond : {716, 717, 100000, -1}) {
        const ceqn_symbol* s = ceqn_symbol_at(beyond);
        EXPECT_STREQ(s->name, "\\unknown") << beyond;
        EXPECT_EQ(s->index, 716);
        EXPECT_EQ(s->font_slot, 1);
        EXPECT_EQ(s->spacing_class, 0);
        EXPECT_EQ(s->code, 63);
    }
    // The stretchy openings in the Variable fonts.
    const std::map<std::string, int> variable_slots = {
        {"\\lparen", 12}, {"\\overbrace", 12},    {"\\lbracket", 13},   {"\\underparen", 13},
        {"\\lfloor", 14}, {"\\ropenbracket", 14}, {"\\widevarhat", 14}, {"\\xint", 15},
    };
    std::map<int, int> class_counts;
    for (int i = 0; i < ceqn_symbol_count; ++i) {
        const ceqn_symbol* s = ceqn_symbol_at(i);
        ++class_counts[s->spacing_class];
        const auto it = variable_slots.find(s->name);
        if (it != variable_slots.end()) {
            EXPECT_EQ(s->font_slot, it->second) << s->name;
        }
    }
    // The four counts add up to 276 + 72 + 312 + 56 = 716, so every row has one of the spacing
    // classes 0, 3, 4 or 9.
    EXPECT_EQ(class_counts, (std::map<int, int>{{0, 276}, {3, 72}, {4, 312}, {9, 56}}));
}

TEST(CeqnSymbols, SumAndIntChoicesPatchTheSharedRowsWithinTheirTables) {
    // Choice 2 rewrites the shared int, oint and xint rows, and choice 3 rewrites them again. The
    // out-of-range choice 4 restores the values of choice 1, which are 35, 36 and 33, the same
    // codes the row test expects.
    ceqn_apply_int_choice(2);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_int)->font_slot, 9);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_int)->code, 119);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_oint)->code, 120);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_xint)->font_slot, 15);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_xint)->code, 43);
    ceqn_apply_int_choice(3);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_int)->code, 121);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_xint)->code, 53);
    // Out of range: the factory choice 1, never a row beyond the table.
    ceqn_apply_int_choice(4);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_int)->code, 35);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_oint)->code, 36);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_xint)->code, 33);

    // sum_codes[k] is the sum code for choice k + 1. Invalid choices (0, 7, -3 and 1000) fall back
    // to choice 2, code 47, and not to choice 1.
    const int sum_codes[] = {33, 47, 124, 123, 82, 83};
    for (int choice = 1; choice <= 6; ++choice) {
        ceqn_apply_sum_choice(choice);
        EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_sum)->code, sum_codes[choice - 1]) << choice;
    }
    for (int bad : {0, 7, -3, 1000}) {
        ceqn_apply_sum_choice(bad);
        EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_sum)->code, 47) << bad;  // SUM 2
    }
    // Past their last entry, index 6 for sums and 9 for integrals, both lookups return the entry
    // at 0. Integral entry 8 still holds code 53, the xint code that choice 3 sets.
    EXPECT_EQ(ceqn_sum_symbol_at(4)->font_slot, 4);
    EXPECT_EQ(ceqn_sum_symbol_at(5)->font_slot, 2);
    EXPECT_EQ(ceqn_sum_symbol_at(6), ceqn_sum_symbol_at(0));
    EXPECT_EQ(ceqn_int_symbol_at(9), ceqn_int_symbol_at(0));
    EXPECT_EQ(ceqn_int_symbol_at(8)->code, 53);
    // The patched rows are shared by every lookup, so the default choices are applied again to
    // keep later tests from seeing these codes.
    ceqn_apply_sum_choice(ceqn_default_sum_choice);
    ceqn_apply_int_choice(ceqn_default_int_choice);
}

TEST(CeqnFunctions, TableAndFirstLetterIndex) {
    ceqn_table handle;
    const struct {
        int index;
        const char* name;
        int value;
    } entries[] = {{0, "Im", 1}, {1, "Pr", 0}, {27, "lg", 1}, {28, "lim", 0}, {48, "varprojlim", 0}};
    for (const auto& e : entries) {
        mystring name = ceqn_function_at(e.index)->name;
        EXPECT_STREQ(name.c_str(), e.name);
        EXPECT_EQ(ceqn_function_at(e.index)->value, e.value);
    }
    // The names are in byte order, which the first-letter index relies on.
    for (int i = 1; i < ceqn_function_count; ++i) {
        // A strictly negative strcmp for each neighbouring pair also rules out duplicate names.
        mystring a = ceqn_function_at(i - 1)->name;
        mystring b = ceqn_function_at(i)->name;
        EXPECT_LT(std::strcmp(a.c_str(), b.c_str()), 0) << i;
    }
    const struct {
        int c;
        int index;
    } first[] = {{'l', 27}, {'z', 0}, {'a', 3}, {'v', 45}, {'s', 39}, {'R', 2}, {'I', 0}, {300, 0}, {-1, 0}};
    // The first-letter index gives the first row whose name starts with that byte, for example 'l'
    // gives 27, the row "lg". 'z', 300 and -1 all give 0.
    for (const auto& f : first) EXPECT_EQ(ceqn_function_index_for_char(f.c), f.index) << f.c;
    // The longest function name is 10 bytes, the length of "varprojlim".
    EXPECT_EQ(ceqn_function_max_length(), 10);
}

TEST(CeqnDefaults, SizesStylesAndFontSets) {
    const struct {
        int level;
        std::int32_t unit;
        float value;
        const char* name;
    } sizes[] = {{0, cunit::unit_point, 12, "Full size"},           {1, cunit::unit_percent, 50, "Subscript size"},
                 {3, cunit::unit_percent, 145, "Symbol size"},      {8, cunit::unit_percent, 160, "Integral Symbol"},
                 {10, cunit::unit_percent, 25, "Subsub-Subscript"}, {11, cunit::unit_point, 12, ""}};
    // Level 11 comes after the named levels. It has an empty name and the same 12 points as level
    // 0.
    for (const auto& s : sizes) {
        EXPECT_EQ(ceqn_default_size(s.level)->unit, s.unit) << s.level;
        EXPECT_EQ(ceqn_default_size(s.level)->value, s.value) << s.level;
        EXPECT_STREQ(ceqn_size_name(s.level), s.name);
    }
    const struct {
        int index;
        const char* font;
        int face;
    } styles[] = {{0, "REVizeruvOdi", 0},  {2, "REVizeruvOdi", 2},    {3, "VAVizovarUvoZavez", 2},
                  {5, "REVizeruvOdi", 1},  {7, "Times New Roman", 0}, {8, "Courier New", 0},
                  {22, "REVizeruvOdi", 1}, {32, "REVizeruvOdi", 0},   {33, "REVizeruvOdi", 0}};
    for (const auto& s : styles) {
        mystring name = ceqn_default_style(s.index)->name;
        EXPECT_STREQ(name.c_str(), s.font) << s.index;
        EXPECT_EQ(ceqn_default_style(s.index)->value, s.face) << s.index;
    }
    // Style kind 10 is the operator kind, the same number the auto style test expects for the plus
    // sign.
    EXPECT_STREQ(ceqn_style_kind_label(10), "Operator + - = < >");

    const struct {
        int set;
        int slot;
        const char* font;
    } fonts[] = {{0, 0, "REVizeruvOdi"},
                 {0, 4, "VAVizovarUvoZavez"},
                 {0, 13, "QVVariableB"},
                 {0, 45, "QVVariableB"},
                 {1, 2, "QVGreek"},
                 {1, 33, "REDivur"},
                 {2, 12, "QVVariableA"},
                 {2, 28, "QVa VariableA"},
                 {2, 47, "QVa VariableD"},
                 {3, 12, "QVa VariableA"},
                 {3, 16, "QVa CenturyS"},
                 {3, 18, "RAr Uzoru"},
                 {3, 20, "RAr UzoruS"},
                 {3, 21, "QVa Arrow S"},
                 {3, 34, "RAr Uzoru"},
                 {3, 36, "RAr UzoruSS"},
                 {3, 47, "QVa VariableD SS"},
                 {4, 0, ""},
                 {0, 48, ""}};
    // Set 4 and slot 48 lie outside the font-set table and give empty names.
    for (const auto& f : fonts) EXPECT_STREQ(ceqn_font_set_name(f.set, f.slot), f.font) << f.set << "/" << f.slot;
    // Set 0 is the default set. Set 1 repeats every 16 slots, so slot s names the same font as
    // slot s % 16.
    for (int slot = 0; slot < ceqn_font_slot_count; ++slot) {
        EXPECT_STREQ(ceqn_default_font_name(slot), ceqn_font_set_name(0, slot));
        EXPECT_STREQ(ceqn_font_set_name(1, slot), ceqn_font_set_name(1, slot % 16)) << slot;
    }
    EXPECT_STREQ(ceqn_font_set_label(3), "QVa Quorvelix Fonts( ~S & ~SS fonts in Sub/Sub-sub boxes)");
}

TEST(CeqnDefaults, SpacingLengthsLabelsAndPages) {
    const struct {
        int index;
        std::int32_t unit;
        float value;
        const char* label;
    } cases[] = {
        {0, cunit::unit_percent, 0, "Overhang adjustment"},
        {3, cunit::unit_percent, 5.8f, "Line thickness"},
        {7, cunit::unit_point, 0.35f, "Bar thickness"},
        {46, cunit::unit_percent, -10, "Top Overhang"},
        {38, cunit::unit_percent, 50, ""},
        {54, cunit::unit_point, 1.5f, ""},
        {62, cunit::unit_percent, 5, "Subspcript Before gap"},
        {112, cunit::unit_percent, 95, "Overpint Black Limit"},
        {117, cunit::unit_mm, 0, "Max. Equation Width"},
        {133, cunit::unit_none, 0, ""},
        {139, cunit::unit_percent, 20, "Corner Side gap"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ceqn_default_spacing(c.index)->unit, c.unit) << c.index;
        // EXPECT_FLOAT_EQ is used because values such as 5.8 and 0.35 have no exact binary form.
        EXPECT_FLOAT_EQ(ceqn_default_spacing(c.index)->value, c.value) << c.index;
        EXPECT_STREQ(ceqn_spacing_label(c.index), c.label) << c.index;
    }
    // Index 140 is one past the last length, spacing_corner_side_gap (139). It gives a zero row
    // with unit 0 and value 0, and any larger index returns that same row pointer.
    const cunit* zero = ceqn_default_spacing(140);
    EXPECT_EQ(zero->unit, 0);
    EXPECT_EQ(zero->value, 0.0f);
    EXPECT_EQ(ceqn_default_spacing(100000), zero);

    // Every labelled length is on exactly one page; unlabelled ones on none.
    ASSERT_EQ(ceqn_spacing_page_count(), 17);
    std::map<int, int> seen;
    // Tallies each length index over all pages, so a length filed on two pages, or an unlabelled
    // length filed on any page, shows up in the count below.
    for (int p = 0; p < ceqn_spacing_page_count(); ++p) {
        const ceqn_spacing_page* page = ceqn_spacing_page_at(p);
        for (int k = 0; k < page->count; ++k) ++seen[page->indices[k]];
    }
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        EXPECT_EQ(seen[i], ceqn_spacing_label(i)[0] != '\0' ? 1 : 0) << i;
    }
    EXPECT_STREQ(ceqn_spacing_page_at(0)->title, "Fences and Vertical Bars");
    EXPECT_EQ(ceqn_spacing_page_at(0)->indices[2], 61);
    // Page 17 is one past the last page and gives null.
    EXPECT_EQ(ceqn_spacing_page_at(17), nullptr);
}

TEST(CeqnDefaults, GapTableAndCharacterClasses) {
    const struct {
        int row, column, value;
    } gaps[] = {{0, 1, 7},  {1, 1, 7},   {3, 0, 8},  {4, 0, 3},  {7, 4, 7},
                {11, 0, 2}, {11, 10, 0}, {12, 0, 0}, {0, 11, 0}, {-1, 0, 0}};
    // Row -1, row 12 and column 11 all give 0, and row 5 is 0 in every one of its 11 columns.
    for (const auto& g : gaps) EXPECT_EQ(ceqn_default_gap(g.row, g.column), g.value) << g.row << "," << g.column;
    for (int c = 0; c < 11; ++c) EXPECT_EQ(ceqn_default_gap(5, c), 0);

    const struct {
        int c, cls;
    } classes[] = {{'x', 9}, {'Q', 9}, {'7', 10}, {'=', 4}, {'<', 4}, {'|', 3}, {'^', 3}, {'-', 3}, {'(', 5},
                   {'}', 6}, {';', 7}, {'.', 0},  {'!', 0}, {0, 0},   {200, 0}, {300, 0}, {-5, 0}};
    // Letters of either case are class 9 and digits are class 10. 0, 200, 300, -5 and some
    // punctuation such as '.' and '!' give 0.
    for (const auto& c : classes) EXPECT_EQ(ceqn_char_class(c.c), c.cls) << c.c;

    EXPECT_FLOAT_EQ(ceqn_default_root_param(1), 0.6f);
    EXPECT_FLOAT_EQ(ceqn_default_root_param(4), 0.085f);
    const struct {
        int code, slot;
    } stretchy[] = {{0, 9},   {1, 15},  {4, 12},  {6, 13}, {12, 14}, {16, 12}, {20, 13},
                    {33, 14}, {42, 14}, {44, 15}, {62, 9}, {63, 0},  {64, 0}};
    // Maps a stretchy code to its font slot; slots 12 to 15 match the Variable-font slots checked
    // in the symbol test, and codes 63 and 64 give 0.
    for (const auto& s : stretchy) EXPECT_EQ(ceqn_stretchy_font_class(s.code), s.slot) << s.code;
}

TEST(CeqnDefaults, ScriptWeights) {
    // Packs a row's eight weights into a vector so that a whole row compares in one expression.
    // Exact float equality holds because every expected weight is an exact binary fraction.
    const auto same = [](const ceqn_script_weight* w, std::vector<float> v) {
        const float got[] = {w->w1, w->w2, w->w3, w->w4, w->w5, w->w6, w->w7, w->w8};
        return std::vector<float>(got, got + 8) == v;
    };
    EXPECT_TRUE(same(ceqn_script_weight_table1('a'), {0, 0, 0.5f, 0.5f, 0, 0, 0, 0}));
    EXPECT_TRUE(same(ceqn_script_weight_table1('f'), {0, 0, 1.5f, 1.25f, 0, 0, 0, 0}));
    EXPECT_TRUE(same(ceqn_script_weight_table1('L'), {0, 0, 0.5f, 0.5f, 1.5f, 1.25f, 1.0f, 0.75f}));
    EXPECT_TRUE(same(ceqn_script_weight_table2('a'), {0, 0, 0, 0, 0, 0, 0.5f, 0.5f}));
    EXPECT_TRUE(same(ceqn_script_weight_table2('T'), {0.5f, 0.25f, 0.25f, 0, 1.25f, 1.0f, 1.5f, 1.25f}));
    EXPECT_TRUE(same(ceqn_script_weight_table2('W'), {1.25f, 1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.5f, 1.25f}));
    // Both tables are indexed by byte. 255 is a real row of zeros, while 256 and -1 return the
    // very same row pointer as code 0.
    EXPECT_TRUE(same(ceqn_script_weight_table2(255), {0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ceqn_script_weight_table2(256), ceqn_script_weight_table2(0));
    EXPECT_EQ(ceqn_script_weight_table1(-1), ceqn_script_weight_table1(0));
}

TEST(CeqnDefaults, ArrowheadsAreMirrorImages) {
    const ceqn_glyph* left = ceqn_default_arrow_left();
    const ceqn_glyph* right = ceqn_default_arrow_right();
    // Each default arrowhead has five points, is 120 long and 80 high, and point_at returns null
    // past the last point.
    ASSERT_EQ(left->count, 5u);
    EXPECT_EQ(left->value, 33);
    EXPECT_EQ(left->length, 120);
    EXPECT_EQ(left->height, 80);
    EXPECT_EQ(left->point_at(0)->x, 80);
    EXPECT_EQ(left->point_at(0)->y, 47);
    EXPECT_EQ(left->point_at(5), nullptr);
    ASSERT_EQ(right->count, 5u);
    // Right point i mirrors left point 4 - i across the length: it has the same y, and its x is
    // reflected to length - x. The outline therefore runs in the opposite order.
    for (std::uint32_t i = 0; i < 5; ++i) {
        const mypoint* l = left->point_at(4 - i);
        const mypoint* r = right->point_at(i);
        EXPECT_EQ(r->x, left->length - l->x) << i;
        EXPECT_EQ(r->y, l->y) << i;
    }
}

TEST(CeqnGlyph, ArrowheadOutlinesFromFiveNumbers) {
    ceqn_glyph g;
    // The shaft edges sit at (height - fourth)/2 and (height + fourth)/2. With 10 and 2 that gives
    // y 4 and 6, and the tip lies at height/2 = 5.
    g.set_right_arrowhead(10, 6, 8, 2, 7);
    const std::vector<std::pair<int, int>> right = {{0, 4}, {2, 0}, {8, 5}, {2, 10}, {0, 6}};
    ASSERT_EQ(g.count, 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g.point_at(i)->x, right[i].first) << i;
        EXPECT_EQ(g.point_at(i)->y, right[i].second) << i;
    }
    EXPECT_EQ(g.value, 7);
    EXPECT_EQ(g.length, 6);
    EXPECT_EQ(g.height, 10);

    // Here the edges are (80 + 14)/2 = 47 and (80 - 14)/2 = 33 around a tip at 40. These arguments
    // rebuild the default left arrowhead exactly.
    g.set_left_arrowhead(80, 120, 80, 14, 33);
    const std::vector<std::pair<int, int>> left = {{80, 47}, {120, 80}, {0, 40}, {120, 0}, {80, 33}};
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g.point_at(i)->x, left[i].first) << i;
        EXPECT_EQ(g.point_at(i)->y, left[i].second) << i;
    }
    EXPECT_TRUE(g.same_as(*ceqn_default_arrow_left()));
    // Odd halvings truncate toward zero.
    g.set_left_arrowhead(-7, 3, 1, 2, 0);
    EXPECT_EQ(g.point_at(0)->y, -2);
    EXPECT_EQ(g.point_at(2)->y, -3);

    ceqn_glyph copy;
    copy.assign(*ceqn_default_arrow_right());
    EXPECT_TRUE(copy.same_as(*ceqn_default_arrow_right()));
    // Assigning a glyph to itself must keep its five points.
    copy.assign(copy);
    EXPECT_EQ(copy.count, 5u);
}

}  // namespace
