// What the shape, spacing and gap-table pages of the Equation Preferences decide without their
// windows: which length each row edits, the clamps, the space kinds, the arrowhead values and
// presets, and the gap table's edits.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/prefs/gap_table_edits.h"
#include "app/prefs/shape_choices.h"
#include "app/prefs/spacing_page_table.h"
#include "core/tables/ceqn_tables.h"

namespace {

using namespace qv::app;

// ------------------------------------------------------------------------------ spacing pages

TEST(SpacingPageTable, EveryLengthOfTheLengthPagesIsOnExactlyOneRow) {
    // Seven lengths are on no page; nine are on the export margin page.
    const std::set<int> elsewhere = {38, 52, 53, 54, 123, 133, 134, 57, 58, 59, 60, 112, 117, 121, 122, 130};
    std::map<int, int> rows_of;
    int pages = 0;
    for (const spacing_page& page : spacing_length_pages()) {
        ++pages;
        EXPECT_GE(page.rows.size(), 3u) << page.heading;
        EXPECT_LE(page.rows.size(), 10u) << page.heading;
        for (const spacing_row& row : page.rows) {
            ++rows_of[row.spacing];
            EXPECT_STRNE(ceqn_spacing_label(row.spacing), "") << page.heading << " row " << row.spacing;
            EXPECT_FALSE(picture_of(page, row).empty()) << row.spacing;
        }
    }
    EXPECT_EQ(pages, k_spacing_length_page_count);
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        EXPECT_EQ(rows_of[i], elsewhere.contains(i) ? 0 : 1) << "spacing " << i;
    }
}

// The program's own list of what each titled page shows holds the same lengths as the rows.
TEST(SpacingPageTable, EachPageShowsTheLengthsItsTitleListsInTheModelTables) {
    for (const spacing_page& page : spacing_length_pages()) {
        const ceqn_spacing_page* listed = nullptr;
        for (int p = 0; p < ceqn_spacing_page_count(); ++p) {
            if (std::string(ceqn_spacing_page_at(p)->title) == page.heading) listed = ceqn_spacing_page_at(p);
        }
        ASSERT_NE(listed, nullptr) << page.heading;
        std::set<int> expected(listed->indices, listed->indices + listed->count);
        std::set<int> shown;
        for (const spacing_row& row : page.rows) shown.insert(row.spacing);
        EXPECT_EQ(shown, expected) << page.heading;
    }
}

const spacing_row& row_of(int spacing) {
    for (const spacing_page& page : spacing_length_pages()) {
        for (const spacing_row& row : page.rows) {
            if (row.spacing == spacing) return row;
        }
    }
    ADD_FAILURE() << "no row edits spacing " << spacing;
    static const spacing_row none{-1};
    return none;
}

TEST(SpacingPageTable, PercentRowsClampSilentlyToTheirBounds) {
    struct clamp_case {
        int spacing;  // the row
        double typed;
        std::optional<int> becomes;
    };
    const clamp_case cases[] = {
        {96, 150, 100},
        {96, -1, 0},
        {96, 50, std::nullopt},  // Min. Ascent reserve
        {98, 60, 50},
        {98, 50, std::nullopt},  // Baseline displacement
        {114, 40, 50},
        {114, 250, 200},
        {114, 120, std::nullopt},  // Integral circle size
        {94, 120, 100},
        {99, 101, 100},
        {97, 51, 50},             // Sub-box line, bold line, descent reserve
        {0, -900, std::nullopt},  // Overhang adjustment takes any number
        {1, 5000, std::nullopt},  // range rows are checked by their unit
    };
    for (const clamp_case& c : cases) {
        EXPECT_EQ(clamp_replacement(row_of(c.spacing), c.typed), c.becomes) << c.spacing << " " << c.typed;
    }
    EXPECT_EQ(row_of(0).rule, row_rule::none);
    EXPECT_EQ(row_of(111).units, row_units::percent_fixed);
    EXPECT_EQ(row_of(111).rule, row_rule::range_by_unit);
    for (int percent_by_unit : {114, 98, 96, 97}) EXPECT_EQ(row_of(percent_by_unit).units, row_units::percent_by_unit);
    for (int fixed : {99, 94, 111}) EXPECT_EQ(row_of(fixed).units, row_units::percent_fixed);
}

// --------------------------------------------------------------------------------- space kinds

TEST(SpaceKinds, EntriesAndCodesFollowTheList) {
    ASSERT_EQ(space_kind_texts().size(), static_cast<std::size_t>(k_space_kind_count));
    struct kind_case {
        int entry;
        const char* text;
        int code;
    };
    const kind_case cases[] = {
        {0, "Space char of the font", 5},
        {4, "1/4 Em Space", 8},
        {8, "'n' space", 28},
        {16, "Full Size", 14},
        {17, "0 pt", 0},
        {23, "0.5 q", 24},
        {28, "5 q", 22},
    };
    for (const kind_case& c : cases) {
        EXPECT_STREQ(space_kind_texts()[static_cast<std::size_t>(c.entry)], c.text);
        EXPECT_EQ(space_code_of_entry(c.entry), c.code) << c.text;
        EXPECT_EQ(space_kind_entry(c.code), c.entry) << c.text;
    }
    // A code no entry stands for shows the font's space, and is stored as that when chosen again.
    EXPECT_EQ(space_kind_entry(27), 0);
    EXPECT_EQ(space_kind_entry(-3), 0);
    EXPECT_EQ(space_code_of_entry(space_kind_entry(27)), 5);
    EXPECT_EQ(space_code_of_entry(29), 5);
    EXPECT_EQ(space_code_of_entry(-1), 5);
    // A cell is read through its low 16 bits.
    EXPECT_EQ(space_kind_entry(0x10008), 4);
}

// ----------------------------------------------------------------------------------- arrowheads

TEST(Arrowheads, EveryPresetReadsBackFromTheOutlinesItBuilds) {
    ASSERT_EQ(arrowhead_presets().size(), static_cast<std::size_t>(k_arrowhead_preset_count));
    EXPECT_STREQ(arrowhead_presets()[0].name, "Document Setting");
    EXPECT_STREQ(arrowhead_presets()[8].name, "Diamond 2");
    EXPECT_EQ(arrowhead_presets()[8].values, (arrowhead_values{{60, 40, 80, 8, 28}}));
    for (const arrowhead_preset& preset : arrowhead_presets()) {
        ceqn_glyph left, right;
        build_arrowheads(preset.values, left, right);
        EXPECT_EQ(arrowhead_values_of(left), preset.values) << preset.name;
        ceqn_glyph expected_right;
        expected_right.set_right_arrowhead(preset.values.v[0], preset.values.v[1], preset.values.v[2],
                                           preset.values.v[3], preset.values.v[4]);
        EXPECT_TRUE(right.same_as(expected_right)) << preset.name;
    }
}

TEST(Arrowheads, AMirroredOutlineReadsItsDistancesFromItsPeakDistance) {
    // Second point below the first: x measured back from the header's peak distance (length 90).
    const mypoint points[5] = {{70, 25}, {10, 0}, {90, 20}, {10, 40}, {70, 15}};
    ceqn_glyph mirrored;
    mirrored.set_points(5, points, 30, 90, 40);
    EXPECT_EQ(arrowhead_values_of(mirrored), (arrowhead_values{{40, 80, 20, 10, 30}}));
}

TEST(Arrowheads, ClicksMoveByTheirStepWithinBoundsThatFollowTheOtherValues) {
    struct click_case {
        arrowhead_values values;
        arrowhead_value which;
        int clicks;
        std::optional<int> becomes;
    };
    const auto h = arrowhead_value::height;
    const auto t = arrowhead_value::thickness;
    const click_case cases[] = {
        {{{60, 80, 55, 8, 28}}, h, 1, 62},  // height and thickness step by 2
        {{{60, 80, 55, 8, 28}}, t, -1, 6},
        {{{60, 80, 55, 8, 28}}, arrowhead_value::peak, 1, 81},  // the others by 1
        {{{60, 80, 55, 8, 28}}, arrowhead_value::scale, -1, 27},
        {{{20, 80, 55, 20, 28}}, h, -1, std::nullopt},  // height never below the thickness
        {{{40, 80, 55, 40, 28}}, t, 1, std::nullopt},   // thickness never above the height
        {{{40, 80, 55, 38, 28}}, t, 1, 40},
        {{{122, 80, 55, 8, 28}}, h, 1, std::nullopt},  // 122 is the highest height
        {{{60, 0, 55, 8, 28}}, arrowhead_value::peak, -1, std::nullopt},
        {{{60, 80, 1, 8, 28}}, arrowhead_value::center, -1, std::nullopt},
        {{{60, 80, 140, 8, 28}}, arrowhead_value::center, 1, std::nullopt},
        {{{60, 80, 55, 2, 28}}, t, -1, std::nullopt},
        {{{60, 80, 55, 8, 50}}, arrowhead_value::scale, 1, std::nullopt},
        {{{60, 80, 55, 8, 1}}, arrowhead_value::scale, -1, std::nullopt},
    };
    for (const click_case& c : cases) {
        EXPECT_EQ(arrowhead_value_after(c.values, c.which, c.clicks), c.becomes)
            << static_cast<int>(c.which) << " from " << c.values[c.which] << " by " << c.clicks;
    }
}

// ------------------------------------------------------------------------------------ gap table

TEST(GapTableEdits, APairStoresTheCodeOfItsEntryInItsCell) {
    gap_table gap = {};
    // Relation followed by Opening is row 4, column 5; "1/4 Em Space" is code 8.
    ASSERT_TRUE(set_gap_pair(gap, 4, 5, 4));
    EXPECT_EQ(gap[4][5], 8);
    EXPECT_EQ(gap[5][4], 0);
    EXPECT_EQ(gap_pair_entry(gap, 4, 5), 4);
    // A cell the list has no entry for shows the font's space; chosen again it stores 5.
    gap[2][3] = 27;
    EXPECT_EQ(gap_pair_entry(gap, 2, 3), 0);
    ASSERT_TRUE(set_gap_pair(gap, 2, 3, gap_pair_entry(gap, 2, 3)));
    EXPECT_EQ(gap[2][3], 5);
    // Without a class (a list left empty) nothing is stored.
    const gap_table before = {};
    gap_table untouched = {};
    EXPECT_FALSE(set_gap_pair(untouched, -1, 3, 4));
    EXPECT_FALSE(set_gap_pair(untouched, 3, 11, 4));
    EXPECT_EQ(gap_pair_entry(untouched, 11, 0), -1);
    EXPECT_EQ(std::memcmp(before, untouched, sizeof before), 0);
}

TEST(GapTableEdits, FunctionSpacesAndSwitchesTouchOnlyTheirOwnCellsAndBits) {
    gap_table gap = {};
    gap[ceqn_gap_flag_row][ceqn_gap_flag_column] = ceqn_gap_flag_integral_sizes;
    gap[ceqn_gap_flag_row][5] = 77;
    set_gap_function(gap, k_gap_function_column, 6);           // "1/2 Em Space", code 4
    set_gap_function(gap, k_gap_function_letters_column, 17);  // "0 pt", code 0
    set_gap_function(gap, 5, 6);                               // no such function cell
    EXPECT_EQ(gap[ceqn_gap_flag_row][0], 4);
    EXPECT_EQ(gap[ceqn_gap_flag_row][1], 0);
    EXPECT_EQ(gap[ceqn_gap_flag_row][5], 77);
    EXPECT_EQ(gap_function_entry(gap, k_gap_function_column), 6);

    EXPECT_EQ(atom_classes_listed(gap), 9);
    set_gap_switch(gap, k_gap_separate_letters_digits, true);
    EXPECT_EQ(atom_classes_listed(gap), 11);
    set_gap_switch(gap, k_gap_comma_decimal, true);
    set_gap_switch(gap, k_gap_not_in_scripts, true);
    EXPECT_EQ(gap[ceqn_gap_flag_row][ceqn_gap_flag_column], 0x1 | 0x2 | 0x4 | 0x8);
    set_gap_switch(gap, k_gap_separate_letters_digits, false);
    EXPECT_EQ(gap[ceqn_gap_flag_row][ceqn_gap_flag_column], 0x1 | 0x4 | 0x8);
    EXPECT_EQ(atom_classes_listed(gap), 9);
    EXPECT_TRUE(gap_switch(gap, k_gap_comma_decimal));
}

// The page's cells carried into another table (the equation's): every pair, the two function spaces
// and the three switches; the rest of the switch row and the size page's switch bit stay.
TEST(GapTableEdits, TheRuleCellsCarryIntoAnotherTableAndNothingElse) {
    gap_table page = {};
    for (int r = 0; r < ceqn_gap_rows; ++r)
        for (int c = 0; c < ceqn_gap_columns; ++c) page[r][c] = (r * 5 + c) % 29 + 1;
    page[ceqn_gap_flag_row][ceqn_gap_flag_column] = 0x2 | 0x8;  // integral-size bit clear
    gap_table document = {};
    document[ceqn_gap_flag_row][ceqn_gap_flag_column] = ceqn_gap_flag_integral_sizes | k_gap_comma_decimal;
    copy_rule_cells(page, document);
    for (int r = 0; r < k_atom_class_count; ++r)
        for (int c = 0; c < k_atom_class_count; ++c) EXPECT_EQ(document[r][c], page[r][c]) << r << "," << c;
    EXPECT_EQ(document[ceqn_gap_flag_row][0], page[ceqn_gap_flag_row][0]);
    EXPECT_EQ(document[ceqn_gap_flag_row][1], page[ceqn_gap_flag_row][1]);
    for (int c = 2; c < ceqn_gap_flag_column; ++c) EXPECT_EQ(document[ceqn_gap_flag_row][c], 0) << c;
    EXPECT_EQ(document[ceqn_gap_flag_row][ceqn_gap_flag_column], ceqn_gap_flag_integral_sizes | 0x2 | 0x8);
}

}  // namespace
