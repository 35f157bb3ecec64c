/*
 * Tests the helpers behind the length fields: trimming number text, formatting a value, mapping
 * unit-list positions, range and clamp checks on typed text, converting text between units against
 * a 12 pt base, collecting a typed length and dropping characters no key could type. Every case
 * table reports failures with its input so that a failing row can be found.
 */
#include "app/prefs/length_field.h"

#include <gtest/gtest.h>

#include "app/values/value_helpers.h"

namespace {

using namespace qv::app;

TEST(LengthField, TrimmedNumbers) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"12.500", "12.5"},    {"12.000", "12"}, {"-0.250", "-0.25"}, {"0.000", "0"}, {"120", "120"},  // no point
        {".500", ".500"},  // the point comes first
        {"100.010", "100.01"},
    };
    // Zeros after a point are dropped, and the point itself once nothing follows it. A text
    // without a point stays unchanged.
    for (const auto& c : cases) {
        std::string text = c.in;
        trim_number_text(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(LengthField, AValueAsAFieldShowsIt) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.0, "12"}, {4.5, "4.5"}, {1.23456, "1.235"}, {-0.25, "-0.25"}, {0.0, "0"}, {-0.0004, "0"}, {2835.0, "2835"},
    };
    // Values are rounded to three decimals and then trimmed, so 1.23456 gives "1.235" and -0.0004
    // gives "0", not "-0".
    for (const auto& c : cases) EXPECT_EQ(format_length_text(c.value), c.text) << c.value;
}

TEST(LengthField, UnitListsReadAndShowTheirUnits) {
    // Pica sits at position 5 in the full list and at 4 without percent, one place earlier, and
    // the no-percent list starts at points.
    EXPECT_EQ(unit_list_entries(unit_list_kind::all_units).size(), 6u);
    EXPECT_STREQ(unit_list_entries(unit_list_kind::no_percent).front(), "pt");
    EXPECT_EQ(unit_list_entries(unit_list_kind::percent_only).size(), 1u);
    const struct {
        unit_list_kind kind;
        int position;
        int unit;
    } cases[] = {
        {unit_list_kind::all_units, 0, cunit::unit_percent},    {unit_list_kind::all_units, 5, cunit::unit_pica},
        {unit_list_kind::no_percent, 0, cunit::unit_point},     {unit_list_kind::no_percent, 4, cunit::unit_pica},
        {unit_list_kind::percent_only, 0, cunit::unit_percent},
    };
    for (const auto& c : cases) {
        // Each mapping is checked both ways, from position to unit and back.
        EXPECT_EQ(unit_from_list_position(c.kind, c.position), c.unit) << c.position;
        EXPECT_EQ(list_position_of_unit(c.kind, c.unit), c.position) << c.unit;
    }
    // A full size in percent has no entry in its list; a percent-only list shows "%" for any unit.
    EXPECT_EQ(list_position_of_unit(unit_list_kind::no_percent, cunit::unit_percent), -1);
    EXPECT_EQ(list_position_of_unit(unit_list_kind::percent_only, cunit::unit_mm), 0);
    // A unit the list does not hold has position -1.
    EXPECT_EQ(list_position_of_unit(unit_list_kind::all_units, 7), -1);
}

TEST(LengthField, TypingRules) {
    const struct {
        const char* text;
        int unit;
        length_rule rule;
        const char* fixed;  // null: the text stays
        int string_id;
        bool message;
    } cases[] = {
        {"-600", cunit::unit_percent, k_range_by_unit, "100", 59396, true},
        {"999", cunit::unit_percent, k_range_by_unit, nullptr, 0, false},
        {"200", cunit::unit_point, k_range_by_unit, "127", 59397, true},
        {"50", cunit::unit_mm, k_range_by_unit, "44.8", 59399, true},
        {"44.8", cunit::unit_mm, k_range_by_unit, nullptr, 0, false},
        {"8p4", cunit::unit_pica, k_range_by_unit, nullptr, 0, false},
        // Nine characters are checked: the zeros read 0 and the digits after them are not seen.
        {"000000000999999", cunit::unit_point, k_range_by_unit, nullptr, 0, false},
        {"101", cunit::unit_percent, clamp_rule(0, 100), "100", 0, false},
        {"-1", cunit::unit_percent, clamp_rule(0, 100), "0", 0, false},
        {"50", cunit::unit_percent, clamp_rule(0, 100), nullptr, 0, false},
        {"0", cunit::unit_inch, k_width_rule, nullptr, 0, false},
        {"1000", cunit::unit_mm, k_width_rule, nullptr, 0, false},
        {"1001", cunit::unit_mm, k_width_rule, "100", 0, true},
        {"3000", cunit::unit_point, k_width_rule, "100", 0, true},
        {"-5", cunit::unit_point, k_width_rule, "100", 0, true},
        {"23000", cunit::unit_percent, k_width_rule, nullptr, 0, false},  // of 12 pt: 2760 pt
        {"99999", cunit::unit_point, k_no_rule, nullptr, 0, false},
    };
    for (const auto& c : cases) {
        // A fix is expected only for rows with replacement text. Each fix is checked for its
        // string id and for whether it carries a message. For example, 200 pt under its unit's
        // range becomes "127", and 50 mm becomes "44.8".
        const std::optional<length_text_fix> fix = check_length_text(c.text, c.unit, c.rule);
        ASSERT_EQ(fix.has_value(), c.fixed != nullptr) << c.text << " in unit " << c.unit;
        if (!fix) continue;
        EXPECT_EQ(fix->text, c.fixed) << c.text;
        EXPECT_EQ(fix->string_id, c.string_id) << c.text;
        EXPECT_EQ(!fix->message.empty(), c.message) << c.text;
        // A range's or a clamp's replacement is in range: writing it ends the checking.
        if (c.rule.kind != length_rule_kind::width) {
            // Checking the replacement again gives no fix, so writing it into the field does not
            // start another correction.
            EXPECT_FALSE(check_length_text(fix->text, c.unit, c.rule)) << c.text;
        }
    }
}

TEST(LengthField, UnitChangesWriteTheSameLength) {
    // The base size turns percentages into points: 50% of 12 pt is 6 pt, and 6 pt is 50%.
    constexpr float k_base = 12.0f;
    const struct {
        const char* text;
        int from;
        int to;
        const char* out;
    } cases[] = {
        {"12", cunit::unit_point, cunit::unit_mm, "4.2333269"}, {"4.2333269", cunit::unit_mm, cunit::unit_point, "12"},
        {"42", cunit::unit_point, cunit::unit_pica, "3p6"},     {"3p6", cunit::unit_pica, cunit::unit_point, "42"},
        {"50", cunit::unit_percent, cunit::unit_point, "6"},    {"6", cunit::unit_point, cunit::unit_percent, "50"},
        {"1", cunit::unit_inch, cunit::unit_point, "72"},
    };
    // A pica text is picas, then p, then points: 42 pt is 3 picas (36) plus 6, so "3p6". The mm
    // round trip returns exactly "12".
    for (const auto& c : cases) EXPECT_EQ(convert_length_text(c.text, c.from, c.to, k_base), c.out) << c.text;

    // 12 pt in Q takes ten characters, the most a field is given, and reads back as 12 pt.
    const std::string q = convert_length_text("12", cunit::unit_point, cunit::unit_q, k_base);
    // The Q text fits the room a converted field is given.
    EXPECT_LE(q.size(), k_length_field_converted_chars);
    // The first four characters equal "12" only when the whole text is "12", so the round trip is
    // exact.
    EXPECT_EQ(convert_length_text(q, cunit::unit_q, cunit::unit_point, k_base).substr(0, 4), "12");
    // Without a base size a percentage cannot be converted: the number stays as it was read.
    EXPECT_EQ(convert_length_text("7.5", cunit::unit_percent, cunit::unit_point, std::nullopt), "7.5");
}

TEST(LengthField, CollectedLengths) {
    const struct {
        std::string text;
        int unit;
        float value;
    } cases[] = {
        {"1p6", cunit::unit_pica, 1.5f},
        {"", cunit::unit_point, 0.0f},
        {"abc", cunit::unit_mm, 0.0f},
        {"12.25", cunit::unit_percent, 12.25f},
        // Only 127 characters are read: the 5 after them is not.
        {std::string(127, '0') + "5", cunit::unit_point, 0.0f},
        {std::string(126, '0') + "5", cunit::unit_point, 5.0f},
    };
    for (const auto& c : cases) {
        // The unit is kept as given. Empty or non-numeric text reads 0, and "1p6" in picas is 1 +
        // 6/12 = 1.5.
        const cunit length = collect_length_text(c.text, c.unit);
        EXPECT_EQ(length.unit, c.unit) << c.text;
        // 126 zeros and a 5 make 127 characters and read 5. With 127 zeros the 5 is the 128th
        // character and is not read.
        EXPECT_FLOAT_EQ(length.value, c.value) << c.text;
    }
}

TEST(LengthField, EditedTextsLoseTheLettersAKeyCouldNotType) {
    const struct {
        const char* text;
        int caret;
        const char* kept;  // null: nothing dropped
        int kept_caret;
    } cases[] = {
        {"1a2", 3, "12", 2},      {"1a2", 2, "12", 1}, {"3p6", 3, nullptr, 0},  // a pica text the sheet wrote
        {"1p6x", 4, "1p6", 3},                                                  // a p that a digit follows, once
        {"1p6p2", 5, "1p62", 4},                                                // the second p goes
        {"p", 1, "", 0},                                                        // no digit follows
        {"-12.5", 5, nullptr, 0}, {"Zz", 0, "", 0},
    };
    for (const auto& c : cases) {
        // No fix means nothing was dropped. Otherwise the caret moves back one place for each
        // dropped character before it: in "1a2" a caret at 3 goes to 2, and one at 2 goes to 1.
        const std::optional<length_field_fix> fix = filter_length_field(c.text, c.caret);
        ASSERT_EQ(fix.has_value(), c.kept != nullptr) << c.text;
        if (!fix) continue;
        EXPECT_EQ(fix->text, c.kept) << c.text;
        EXPECT_EQ(fix->caret, c.kept_caret) << c.text;
    }
    // Digits, the point and the minus are accepted keys, while letters, even an upper-case P, are
    // refused.
    EXPECT_FALSE(length_field_accepts(U'a'));
    EXPECT_FALSE(length_field_accepts(U'P'));
    EXPECT_TRUE(length_field_accepts(U'7'));
    EXPECT_TRUE(length_field_accepts(U'.'));
    EXPECT_TRUE(length_field_accepts(U'-'));
}

}  // namespace
