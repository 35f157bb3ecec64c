/*
 * Checks that zoom text is accepted only as plain decimal digits whose value lies within the zoom
 * range, with leading zeros allowed. It also checks that the range includes both of its ends and
 * nothing past them.
 */
#include "core/model/ceqn_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

// Every zoom given as text (the command line's --zoom, a settings value) is read by the one
// parser against the one range.
TEST(ZoomText, TakesDecimalPercentagesWithinTheRangeOnly) {
    struct row {
        std::string_view text;
        std::optional<int> zoom;
    };
    // std::nullopt means the text is rejected. 4294967496 is 4294967296 plus 200, so a parser that
    // wrapped at 32 bits would yield 200.
    const row rows[] = {
        {"10", 10},
        {"3200", 3200},
        {"200", 200},
        {"00400", 400},
        {"9", std::nullopt},
        {"3201", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"-200", std::nullopt},
        {"+200", std::nullopt},
        {"200%", std::nullopt},
        {" 200", std::nullopt},
        {"2e2", std::nullopt},
        {"999999", std::nullopt},
        {"4294967496", std::nullopt},
    };
    for (const row& r : rows) EXPECT_EQ(ceqn_parse_zoom(r.text), r.zoom) << '"' << r.text << '"';
}

TEST(ZoomRange, HoldsItsEndsAndNothingPast) {
    EXPECT_TRUE(ceqn_zoom_in_range(ceqn_zoom_least));
    EXPECT_TRUE(ceqn_zoom_in_range(ceqn_zoom_most));
    EXPECT_FALSE(ceqn_zoom_in_range(ceqn_zoom_least - 1));
    EXPECT_FALSE(ceqn_zoom_in_range(ceqn_zoom_most + 1));
    // The negative of the largest zoom, passed as a long long, must fail too.
    EXPECT_FALSE(ceqn_zoom_in_range(-static_cast<long long>(ceqn_zoom_most)));
}

}  // namespace
