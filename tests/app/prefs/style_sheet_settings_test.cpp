/*
 * Checks that style sheet settings captured from an equation, then written back onto an equation,
 * carry every kind of setting the sheet edits: styles, sizes, spacings, font slot names, the gap
 * table with its flag cell, the sum and integral shapes, and both arrowheads.
 * capture_style_sheet_settings reads from a ceqn into the settings, and
 * restore_style_sheet_settings writes them onto a ceqn. Both tests judge the result by comparing
 * two whole equations with expect_same_settings.
 */
#include "app/prefs/style_sheet_settings.h"

#include <gtest/gtest.h>

namespace {

using qv::app::capture_style_sheet_settings;
using qv::app::restore_style_sheet_settings;
using qv::app::style_sheet_settings;

// Changes one entry of every kind the sheet edits.
void change_everything(ceqn& equation) {
    equation.styles[4] = ceqn_style("Changed Font", ceqn_face_bold);
    equation.sizes[2] = cunit(cunit::unit_mm, 7.5f);
    equation.spacings[139] = cunit(cunit::unit_pica, 2.0f);
    equation.font_names[47] = "Other";
    // XOR flips the integral-sizes bit in the flag cell whatever its starting state, so a restore
    // must bring back the flag as well as the numeric gaps.
    equation.gap[ceqn_gap_flag_row][ceqn_gap_flag_column] ^= ceqn_gap_flag_integral_sizes;
    equation.gap[0][0] += 3;
    // Picks 3 when the shape is already 2 and 2 otherwise, so the shape changes from any starting
    // value; the integral shape below works the same way.
    equation.set_sum_choice(equation.sum_choice() == 2 ? 3 : 2);
    equation.set_int_choice(equation.int_choice() == 2 ? 3 : 2);
    equation.arrow_left.set_left_arrowhead(40, 90, 20, 10, 100);
    equation.arrow_right.set_right_arrowhead(41, 91, 21, 11, 101);
}

// Uses EXPECT, not ASSERT, so one run reports every mismatch, each tagged with its kind and index;
// names are compared by content through mystring_compare.
void expect_same_settings(const ceqn& a, const ceqn& b) {
    for (int i = 0; i < ceqn_style_count; ++i) {
        EXPECT_EQ(mystring_compare(a.styles[i].name, b.styles[i].name), 0) << "style " << i;
        EXPECT_EQ(a.styles[i].value, b.styles[i].value) << "style " << i;
    }
    for (int i = 0; i < ceqn_size_count; ++i) {
        EXPECT_EQ(a.sizes[i].unit, b.sizes[i].unit) << "size " << i;
        EXPECT_EQ(a.sizes[i].value, b.sizes[i].value) << "size " << i;
    }
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        EXPECT_EQ(a.spacings[i].unit, b.spacings[i].unit) << "spacing " << i;
        EXPECT_EQ(a.spacings[i].value, b.spacings[i].value) << "spacing " << i;
    }
    for (int i = 0; i < ceqn_font_slot_count; ++i)
        EXPECT_EQ(mystring_compare(a.font_names[i], b.font_names[i]), 0) << "font slot " << i;
    for (int r = 0; r < ceqn_gap_rows; ++r)
        for (int c = 0; c < ceqn_gap_columns; ++c) EXPECT_EQ(a.gap[r][c], b.gap[r][c]) << r << "," << c;
    EXPECT_EQ(a.sum_choice(), b.sum_choice());
    EXPECT_EQ(a.int_choice(), b.int_choice());
    EXPECT_TRUE(a.arrow_left.same_as(b.arrow_left));
    EXPECT_TRUE(a.arrow_right.same_as(b.arrow_right));
}

// Both equations start default-built, and edited is captured before it is changed, so only a
// complete restore can make it match original again.
TEST(StyleSheetSettings, RestoringWhatWasCapturedPutsBackEveryKindOfSetting) {
    ceqn original;
    ceqn edited;
    style_sheet_settings at_open;
    capture_style_sheet_settings(edited, at_open);
    change_everything(edited);
    restore_style_sheet_settings(at_open, edited);
    expect_same_settings(original, edited);
}

// working is altered after the copy is made; if the copy shared arrowhead or gap storage with
// working, target would pick up those changes and differ from changed.
TEST(StyleSheetSettings, ACopyOwnsItsArrowheadsAndTablesApartFromTheOriginal) {
    ceqn changed;
    change_everything(changed);
    style_sheet_settings working;
    capture_style_sheet_settings(changed, working);
    style_sheet_settings copy(working);
    working.left_arrowhead.set_left_arrowhead(1, 2, 1, 1, 1);
    working.gap[0][0] = -1;
    ceqn target;
    restore_style_sheet_settings(copy, target);
    expect_same_settings(changed, target);
}

}  // namespace
