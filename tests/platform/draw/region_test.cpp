#include "platform/draw/region.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace qv::platform {
namespace {

// Every pixel of a window around the region agrees with the predicate.
void expect_pixels(const region& r, const std::function<bool(int, int)>& inside) {
    for (int y = -2; y < 40; ++y)
        for (int x = -2; x < 40; ++x) ASSERT_EQ(r.contains(x, y), inside(x, y)) << x << "," << y;
}

TEST(Region, RectangleCoversLeftTopUpToRightBottom) {
    region r(pixel_rect{2, 3, 6, 5});
    expect_pixels(r, [](int x, int y) { return x >= 2 && x < 6 && y >= 3 && y < 5; });
    EXPECT_EQ(r.bounds(), (pixel_rect{2, 3, 6, 5}));
    EXPECT_TRUE(region(pixel_rect{4, 4, 4, 9}).is_empty());
    EXPECT_EQ(region(pixel_rect{6, 5, 2, 3}), r) << "corners given the wrong way round";
}

TEST(Region, UnionAndDifferenceCoverExactlyTheCombinedPixels) {
    const pixel_rect a{0, 0, 20, 10}, b{10, 5, 30, 25}, hole{5, 2, 15, 20};
    region r(a);
    r.unite(region(b)).subtract(region(hole));
    expect_pixels(r, [&](int x, int y) { return (a.contains(x, y) || b.contains(x, y)) && !hole.contains(x, y); });
    // The rectangles it answers are disjoint and cover the same pixels.
    region rebuilt;
    int area = 0;
    for (const auto& rect : r.rects()) {
        rebuilt.unite(region(rect));
        area += rect.width() * rect.height();
    }
    EXPECT_EQ(rebuilt, r);
    int counted = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) counted += r.contains(x, y);
    EXPECT_EQ(area, counted);
}

TEST(Region, SamePixelsCompareEqualWhateverTheOrderOfBuilding) {
    region one(pixel_rect{0, 0, 10, 10});
    one.unite(region(pixel_rect{10, 0, 20, 10}));
    region two(pixel_rect{0, 0, 20, 5});
    two.unite(region(pixel_rect{0, 5, 20, 10}));
    EXPECT_EQ(one, two);
    EXPECT_EQ(one, region(pixel_rect{0, 0, 20, 10}));
}

TEST(Region, DifferenceOfAGrownSelectionIsOnlyTheNewPart) {
    region before(pixel_rect{0, 0, 10, 4});
    region after(pixel_rect{0, 0, 16, 4});
    after.unite(region(pixel_rect{0, 4, 6, 8}));
    region added = after;
    added.subtract(before);
    expect_pixels(added, [](int x, int y) {
        return (x >= 10 && x < 16 && y >= 0 && y < 4) || (x >= 0 && x < 6 && y >= 4 && y < 8);
    });
    region all_gone = before;
    all_gone.subtract(after);
    EXPECT_TRUE(all_gone.is_empty());
}

// Rectangles united in one sweep make the same region as united one by one, and intersection keeps
// exactly the shared pixels, in any mix of overlapping, touching and apart rectangles.
TEST(Region, OneSweepUnionAndIntersectionCoverExactlyTheirPixels) {
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> at(-2, 36), side(0, 12);
    for (int round = 0; round < 40; ++round) {
        std::vector<pixel_rect> rects;
        region one_by_one;
        const int n = 1 + round % 13;
        for (int i = 0; i < n; ++i) {
            const int x = at(gen), y = at(gen);
            // Some are given the wrong way round or empty.
            const pixel_rect r = i % 5 == 4 ? pixel_rect{x + side(gen), y + side(gen), x, y}
                                            : pixel_rect{x, y, x + side(gen), y + side(gen)};
            rects.push_back(r);
            one_by_one.unite(region(r));
        }
        const region swept = region::from_rects(rects);
        ASSERT_EQ(swept, one_by_one) << "round " << round;
        const region other(pixel_rect{at(gen), at(gen), 30, 30});
        region both = swept;
        both.intersect(other);
        expect_pixels(both, [&](int x, int y) { return swept.contains(x, y) && other.contains(x, y); });
    }
    EXPECT_TRUE(region::from_rects({}).is_empty());
    // A single rectangle, the wrong way round or empty, as the sweep would take it.
    for (const pixel_rect& r : {pixel_rect{4, 9, 1, 2}, pixel_rect{3, 3, 3, 8}, pixel_rect{-5, 2, 6, 7}}) {
        const pixel_rect both[] = {r, r};
        EXPECT_EQ(region::from_rects(std::span<const pixel_rect>(&r, 1)), region::from_rects(both));
    }
}

// Union, difference and intersection of two regions of many pieces (overlapping, touching, apart,
// in bands that touch or not) cover exactly the pixels they should and are the canonical region of
// those pixels, whichever side is empty.
TEST(Region, CombinationsOfManyPiecesCoverExactlyTheirPixels) {
    std::mt19937 gen(17);
    std::uniform_int_distribution<int> at(-2, 30), side(0, 9);
    const auto random_region = [&](int pieces) {
        std::vector<pixel_rect> rects;
        for (int i = 0; i < pieces; ++i) {
            const int x = at(gen), y = at(gen);
            rects.push_back({x, y, x + side(gen), y + side(gen)});
        }
        return region::from_rects(rects);
    };
    for (int round = 0; round < 60; ++round) {
        const region a = random_region(round % 9), b = random_region((round / 3) % 9);
        region united = a, without = a, shared = a;
        united.unite(b);
        without.subtract(b);
        shared.intersect(b);
        expect_pixels(united, [&](int x, int y) { return a.contains(x, y) || b.contains(x, y); });
        expect_pixels(without, [&](int x, int y) { return a.contains(x, y) && !b.contains(x, y); });
        expect_pixels(shared, [&](int x, int y) { return a.contains(x, y) && b.contains(x, y); });
        // Canonical: the same as the region of the same pixels built one row of pixels at a time.
        for (const region* r : {&united, &without, &shared}) {
            std::vector<pixel_rect> pixel_rows;
            for (int y = -5; y < 45; ++y)
                for (int x = -5; x < 45; ++x)
                    if (r->contains(x, y)) pixel_rows.push_back({x, y, x + 1, y + 1});
            ASSERT_EQ(*r, region::from_rects(pixel_rows)) << "round " << round;
        }
    }
}

TEST(Region, OffsetMovesEveryPixel) {
    region r(pixel_rect{0, 0, 3, 3});
    r.unite(region(pixel_rect{5, 5, 7, 7}));
    r.offset(-2, 4);
    EXPECT_TRUE(r.contains(-2, 4));
    EXPECT_TRUE(r.contains(4, 10));
    EXPECT_FALSE(r.contains(0, 0));
    EXPECT_EQ(r.bounds(), (pixel_rect{-2, 4, 5, 11}));
}

}  // namespace
}  // namespace qv::platform
