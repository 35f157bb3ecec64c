#include "app/values/value_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>

#include "app/document/active_document.h"
#include "core/base/cunit.h"
#include "core/model/ceq_tree.h"
#include "support/locales.h"

namespace {

using namespace qv::app;

TEST(FormatDecimal, Table) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.45, 0, "3"},         {2.44, 0, "2"},     {1.5, 2, "1.5"},    {0.25, 2, "0.25"},
        {-0.25, 2, "-.25"},     {0.0, 3, "0"},      {-3.0, 2, "-3"},    {12.0, 3, "12"},
        {0.333333, 3, "0.333"}, {0.9996, 3, "1"},   {-1.25, 1, "-1.3"}, {1234567.0, 0, "1234567"},
        {0.004, 2, "0"},        {0.046, 2, "0.05"}, {99.996, 2, "100"}, {7.125, 3, "7.125"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_decimal(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(FormatLength, Table) {
    constexpr float k_base = 12.0f;
    const struct {
        int unit;
        float points;
        const char* text;
    } cases[] = {
        {cunit::unit_pica, 30.0f, "2p6"},
        {cunit::unit_pica, 120.0f, "10p0"},
        {cunit::unit_pica, 12.0f, "1p0"},
        {cunit::unit_pica, 13.1f, "1.0916667"},
        {cunit::unit_point, 12.0f, "12"},
        {cunit::unit_point, 12.5f, "12.5"},
        {cunit::unit_percent, 12.0f, "100"},
        {cunit::unit_percent, 3.0f, "25"},
        {cunit::unit_inch, 36.0f, "0.5"},
        {cunit::unit_mm, 2.83465f, "1"},
        {cunit::unit_q, 0.708661f, "1"},
        {cunit::unit_point, 0.0f, "0"},
        {99, 7.0f, "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_length(c.unit, c.points, k_base), c.text) << c.unit << " " << c.points;
    EXPECT_EQ(format_length(cunit::unit_point, 12.0f, std::nullopt), "");
    EXPECT_EQ(format_length(cunit::unit_point, 12.0f, 0.0f), "");
}

TEST(ParseLengthText, Table) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"2p6", 2.5},   {"2P6", 2.5},     {"p6", 0.5},  {"2p", 2.0}, {"abc", 0.0},     {"", 0.0},
        {"12.5", 12.5}, {"12.5pt", 12.5}, {"-3", -3.0}, {" 7", 7.0}, {"0.25in", 0.25}, {"10p0", 10.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(parse_length_text(c.text), c.value) << c.text;
}

// A length shown in any unit reads back as the same length.
TEST(FormatLength, EveryUnitReadsBack) {
    constexpr float k_base = 10.0f;
    for (int unit = cunit::unit_percent; unit <= cunit::unit_pica; ++unit) {
        for (float points : {0.5f, 6.0f, 12.0f, 13.1f, 30.0f, 72.0f, 100.25f}) {
            const std::string text = format_length(unit, points, k_base);
            const float back = unit_to_points(unit, static_cast<float>(parse_length_text(text)), k_base);
            EXPECT_NEAR(back, points, 1e-4) << unit << " " << text;
        }
    }
}

TEST(FormatLength, TheCLocaleDoesNotMatter) {
    QV_REQUIRE_DECIMAL_COMMA_LOCALE(comma);
    EXPECT_EQ(format_length(cunit::unit_point, 12.5f, 12.0f), "12.5");
    EXPECT_DOUBLE_EQ(parse_length_text("12.5"), 12.5);
}

TEST(UnitToPoints, EveryUnit) {
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_percent, 50.0f, 12.0f), 6.0f);
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_percent, 50.0f, std::nullopt), 50.0f);
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_point, 7.0f, 12.0f), 7.0f);
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_q, 1.0f, 12.0f), 0.708661f);
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_mm, 1.0f, 12.0f), 2.83465f);
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_inch, 1.0f, 12.0f), 72.0f);
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_pica, 2.5f, 12.0f), 30.0f);
    EXPECT_FLOAT_EQ(unit_to_points(42, 3.0f, 12.0f), 3.0f);
}

// A field's text read in double: nine digits in q come back as the whole points they were written
// from, and a length beyond a float's range is infinite, which the range checks refuse.
TEST(UnitToPoints, FieldTextsKeepTheirPrecisionAndHugeLengthsAreInfinite) {
    EXPECT_EQ(unit_to_points(cunit::unit_q, parse_length_text("16.933343"), 12.0f), 12.0f);
    EXPECT_EQ(
        format_length(cunit::unit_point, unit_to_points(cunit::unit_q, parse_length_text("16.933343"), 12.0f), 12.0f),
        "12");
    const std::string huge = "1" + std::string(308, '0');
    EXPECT_EQ(unit_to_points(cunit::unit_point, parse_length_text(huge), 12.0f),
              std::numeric_limits<float>::infinity());
    EXPECT_EQ(unit_to_points(cunit::unit_mm, -1e300, 12.0f), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(unit_to_points(cunit::unit_percent, 1e300, 12.0f), std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_inch, 1e30, 12.0f), 7.2e31f);
}

TEST(UnitToPoints, PercentagesFollowTheActiveDocument) {
    CQuorvelixDoc doc;
    const float base = doc.base_size_pt();
    {
        scoped_active_document active(&doc);
        EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_percent, 200.0f), 2 * base);
        EXPECT_EQ(format_length(cunit::unit_percent, base), "100");
        EXPECT_EQ(normalize_length_field("2p6", cunit::unit_pica, cunit::unit_point), "30");
    }
    EXPECT_FLOAT_EQ(unit_to_points(cunit::unit_percent, 200.0f), 200.0f);
    EXPECT_EQ(format_length(cunit::unit_point, 12.0f), "");
}

TEST(FormatUnitNumber, PicasWhenExact) {
    EXPECT_EQ(format_unit_number(2.5f, 2, cunit::unit_pica), "2p6");
    EXPECT_EQ(format_unit_number(1.0916f, 2, cunit::unit_pica), "1.09");
    EXPECT_EQ(format_unit_number(2.5f, 2, cunit::unit_point), "2.5");
}

TEST(SpacingMap, BothWays) {
    const std::int16_t list[] = {5,  25, 7, 2,  8, 3,  4,  6,  28, 29, 26, 9,  10, 11, 12,
                                 13, 14, 0, 23, 1, 15, 16, 17, 24, 18, 19, 20, 21, 22};
    for (std::int16_t i = 0; i < 29; ++i) {
        EXPECT_EQ(spacing_from_list_index(i), list[i]) << i;
        EXPECT_EQ(list_index_from_spacing(list[i]), i) << list[i];
    }
    EXPECT_EQ(spacing_from_list_index(17), 0);
    EXPECT_EQ(list_index_from_spacing(0), 17);
    EXPECT_EQ(spacing_from_list_index(-1), 5);
    EXPECT_EQ(spacing_from_list_index(29), 5);
    EXPECT_EQ(list_index_from_spacing(27), 0);
    EXPECT_EQ(list_index_from_spacing(30), 0);
    EXPECT_EQ(list_index_from_spacing(-4), 0);
}

TEST(CheckDialogValue, Ranges) {
    const auto problem = check_dialog_value(3, 50);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->string_id, 59399);
    EXPECT_EQ(problem->message, "Please enter a value between 0~44");
    EXPECT_EQ(problem->replacement, "44.8");
    EXPECT_FALSE(check_dialog_value(3, -300));
    EXPECT_FALSE(check_dialog_value(3, 44.8));
    EXPECT_TRUE(check_dialog_value(3, -300.5));
    EXPECT_EQ(check_dialog_value(0, 1000)->replacement, "100");
    EXPECT_EQ(check_dialog_value(5, 100)->replacement, "1p0");
    EXPECT_EQ(check_dialog_value(4, 1.78)->string_id, 59400);
    EXPECT_FALSE(check_dialog_value(4, 1.77));
    EXPECT_FALSE(check_dialog_value(6, 1e9));
}

TEST(ColourValues, AlphaByteAndUse) {
    EXPECT_EQ(swap_alpha_byte(0x00123456u), 0xFF123456u);
    EXPECT_EQ(swap_alpha_byte(0xFF123456u), 0x00123456u);
    EXPECT_EQ(swap_alpha_byte(0x01000000u), 0u);
    ceq* box = ceq_new_box(0, 0);
    ceq* child = ceq_new_box(0, 0);
    child->color = 7;
    ceq_set_children(box, child);
    EXPECT_TRUE(color_in_use(7, box));
    EXPECT_FALSE(color_in_use(8, box));
    EXPECT_FALSE(color_in_use(7, nullptr));
    ceq_free_tree(box);
}

// Halves round up, so negative halves go toward zero; other negative values go to the nearest integer.
TEST(Rounding, RoundToIntTakesTheNearestWithHalvesUp) {
    const struct {
        double value;
        int expected;
    } cases[] = {{2.5, 3},  {-2.5, -2}, {2.49, 2}, {-2.7, -3},      {-2.6, -3},       {-3.5, -3},
                 {-0.5, 0}, {-0.6, -1}, {0.0, 0},  {1e20, INT_MAX}, {-1e20, INT_MIN}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(round_to_int(c.value), c.expected) << c.value;
}

TEST(Rounding, CeilAndFloor) {
    EXPECT_EQ(ceil_to_int(2.1), 3);
    EXPECT_EQ(ceil_to_int(-2.1), -2);
    EXPECT_EQ(floor_to_int(-2.1), -3);
    EXPECT_EQ(floor_to_int(2.9), 2);
    std::string digits = "-12345";
    reverse_digits(digits);
    EXPECT_EQ(digits, "-54321");
}

}  // namespace
