/*
 * Checks mypoint and myrect, built through a helper that calls set(left, top, right, bottom).
 * Width and height are absolute differences that must not overflow at int32 extremes. contains
 * includes all edges but is never normalised, so a flipped rectangle contains nothing. offset
 * moves both edges on each axis, and set_from and assign copy another rectangle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/base/mypoint.h"
#include "core/base/myrect.h"

namespace {

myrect rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    myrect r;
    r.set(left, top, right, bottom);
    return r;
}

TEST(Mypoint, ValuesAndComparisons) {
    mypoint p;
    EXPECT_TRUE(p.is_zero());
    p.set(0, -1);
    EXPECT_FALSE(p.is_zero());
    mypoint q(3, 4);
    p.assign(q);
    EXPECT_TRUE(p.equals(q));
    EXPECT_FALSE(p.equals(mypoint(3, 5)));
}

TEST(Myrect, WidthAndHeightAreAbsoluteDifferences) {
    EXPECT_EQ(rect(10, 0, 2, 5).width(), 8);
    EXPECT_EQ(rect(10, 0, 2, 5).height(), 5);
    // From top 9 to bottom -3 the height is 12.
    EXPECT_EQ(rect(0, 9, 0, -3).height(), 12);
    // Extreme coordinates must not overflow while the difference is computed.
    const auto big = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(rect(0, 0, big, 0).width(), big);
    EXPECT_EQ(rect(-5, 0, big - 10, 0).width(), big - 5);
}

TEST(Myrect, ContainsIncludesEdgesWithoutNormalising) {
    const myrect r = rect(0, 0, 10, 20);
    struct Case {
        std::int32_t x, y;
        bool inside;
    };
    // Points on the edges, such as (10,20) and (5,20), count as inside.
    const Case cases[] = {{0, 0, true}, {10, 20, true}, {5, 20, true}, {11, 5, false}, {5, -1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(r.contains_xy(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(r.contains(mypoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
    }
    // A flipped rectangle contains nothing, not even its corners.
    EXPECT_FALSE(rect(10, 0, 0, 20).contains_xy(5, 5));
    // With left 10 and right 0, even the corner (10,0) is outside.
    EXPECT_FALSE(rect(10, 0, 0, 20).contains_xy(10, 0));
}

TEST(Myrect, OffsetSetAndAssign) {
    myrect r = rect(1, 2, 3, 4);
    // Adds 10 to both horizontal edges and -2 to both vertical ones: (1,2,3,4) becomes
    // (11,0,13,2).
    r.offset(10, -2);
    EXPECT_TRUE(r.equals(rect(11, 0, 13, 2)));
    myrect s;
    s.set_from(r);
    EXPECT_TRUE(s.equals(r));
    myrect t;
    // assign returns the rectangle it copied into, so the call can be chained.
    EXPECT_TRUE(t.assign(r).equals(r));
    EXPECT_FALSE(t.equals(rect(11, 0, 13, 3)));
}

}  // namespace
