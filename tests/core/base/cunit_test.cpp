/*
 * Checks cunit, a length made of a unit code and a float value. The unit codes are none, percent,
 * point, q, mm, inch and pica. value_in converts a length to another unit through points, using
 * the base in points as 100 percent; it replaces a base below 1 with 12. to_points keeps the base
 * as given. Unknown or unitless units give 0 in conversions and a blank suffix. set_unit converts
 * in place but leaves unitless lengths alone.
 */
#include "core/base/cunit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Cunit, ConvertsBetweenEveryPairOfUnits) {
    struct Case {
        std::int32_t unit;
        float value;
        std::int32_t target;
        float base;
        float expected;
    };
    // Factors in points: inch 72, mm 2.83465, q 0.708661, pica 12. Example: 1 pica to percent of a
    // 24-point base is 12 / 24 = 50.
    const Case cases[] = {
        {cunit::unit_percent, 50.0f, cunit::unit_point, 0.5f, 6.0f},  // base below 1 becomes 12
        {cunit::unit_percent, 50.0f, cunit::unit_point, 24.0f, 12.0f},
        {cunit::unit_mm, 10.0f, cunit::unit_point, 12.0f, 28.3465f},
        {cunit::unit_inch, 1.0f, cunit::unit_q, 12.0f, 101.60006f},
        {cunit::unit_inch, 1.0f, cunit::unit_pica, 12.0f, 6.0f},
        {cunit::unit_point, 36.0f, cunit::unit_inch, 12.0f, 0.5f},
        {cunit::unit_point, 6.0f, cunit::unit_percent, 12.0f, 50.0f},
        {cunit::unit_pica, 1.0f, cunit::unit_percent, 24.0f, 50.0f},
        {cunit::unit_q, 4.0f, cunit::unit_mm, 12.0f, 4.0f * 0.708661f / 2.83465f},
        {cunit::unit_none, 5.0f, cunit::unit_point, 12.0f, 0.0f},
        {7, 5.0f, cunit::unit_point, 12.0f, 0.0f},
        {cunit::unit_point, 5.0f, cunit::unit_none, 12.0f, 0.0f},
        {cunit::unit_point, 5.0f, 7, 12.0f, 0.0f},
        {-1, 5.0f, cunit::unit_point, 12.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(cunit(c.unit, c.value).value_in(c.target, c.base), c.expected)
            << c.value << " in unit " << c.unit << " to unit " << c.target;
    }
}

TEST(Cunit, UsesTheRoundedFactorsInSinglePrecision) {
    // Exactly the single-precision quotient with the rounded Q factor.
    EXPECT_EQ(cunit(cunit::unit_inch, 1.0f).value_in(cunit::unit_q, 12.0f), 72.0f / 0.708661f);
    // 72 / 25.4 would give 28.346457, more than 4 float steps away at this size.
    const float mm = cunit(cunit::unit_mm, 10.0f).value_in(cunit::unit_point, 12.0f);
    // Exact float equality: the result must be the single-precision product with the rounded mm
    // factor.
    EXPECT_EQ(mm, 10.0f * 2.83465f);
    EXPECT_NE(mm, static_cast<float>(10.0 * 72.0 / 25.4));
}

TEST(Cunit, ToPointsKeepsSmallBases) {
    const cunit half(cunit::unit_percent, 50.0f);
    // to_points keeps the 0.5 base: 50 percent of 0.5 is 0.25. value_in replaces the base with 12,
    // so it gives 6.
    EXPECT_FLOAT_EQ(half.to_points(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(half.value_in(cunit::unit_point, 0.5f), 6.0f);
    // A pica needs no base, so a zero base still gives 24 points.
    EXPECT_FLOAT_EQ(cunit(cunit::unit_pica, 2.0f).to_points(0.0f), 24.0f);
    EXPECT_EQ(cunit(9, 2.0f).to_points(12.0f), 0.0f);
}

TEST(Cunit, SetUnitConvertsInPlaceButLeavesUnitlessLengthsAlone) {
    cunit length(cunit::unit_inch, 0.5f);
    length.set_unit(cunit::unit_point, 12.0f);
    EXPECT_EQ(length.unit, cunit::unit_point);
    EXPECT_FLOAT_EQ(length.value, 36.0f);
    // 36 points against a 72-point base is 50 percent.
    length.set_unit(cunit::unit_percent, 72.0f);
    EXPECT_EQ(length.unit, cunit::unit_percent);
    EXPECT_FLOAT_EQ(length.value, 50.0f);
    length.set_unit(cunit::unit_percent, 12.0f);  // same unit: no change whatever the base
    EXPECT_FLOAT_EQ(length.value, 50.0f);

    cunit unitless(cunit::unit_none, 3.0f);
    // A unitless length keeps both its unit and its value after set_unit.
    unitless.set_unit(cunit::unit_point, 12.0f);
    EXPECT_EQ(unitless.unit, cunit::unit_none);
    EXPECT_EQ(unitless.value, 3.0f);
}

TEST(Cunit, DefaultIsZeroPoints) {
    const cunit zero;
    EXPECT_EQ(zero.unit, cunit::unit_point);
    EXPECT_EQ(zero.value, 0.0f);
    // Zero stays zero in any unit.
    EXPECT_EQ(zero.value_in(cunit::unit_percent, 18.0f), 0.0f);
}

TEST(Cunit, SuffixesFitThreeBytes) {
    const std::pair<std::int32_t, std::string> cases[] = {
        {0, " "}, {1, "%"}, {2, "pt"}, {3, "q"}, {4, "mm"}, {5, "in"}, {6, "pc"}, {7, " "}, {-3, " "},
    };
    for (const auto& [unit, suffix] : cases) {
        // One byte past suffix_size is pre-filled with '#'; it must survive untouched, and the
        // suffix plus its terminator must fit within suffix_size bytes.
        char out[cunit::suffix_size + 1];
        std::memset(out, '#', sizeof out);
        cunit(unit, 1.0f).unit_suffix(out);
        EXPECT_EQ(std::string(out), suffix) << unit;
        EXPECT_EQ(out[cunit::suffix_size], '#') << unit;
    }
    // A null buffer is accepted.
    cunit().unit_suffix(nullptr);
}

}  // namespace
