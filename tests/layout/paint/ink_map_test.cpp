// The record of a picture's ink, piece by piece: a piece is claimed once (two nodes drawn in the
// same place each need their own piece), and an area may only be reused when every piece in it
// goes the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "layout/paint/ink_map.h"

using qv::platform::pixel_rect;

namespace {

// Three glyphs in a row whose ink touches (each reaches a pixel into the next), and a long rule
// under all three.
ink_map row_with_rule() {
    std::vector<pixel_rect> pieces{{20, 0, 31, 10}, {0, 0, 11, 10}, {10, 0, 21, 10}, {0, 12, 30, 13}, {5, 5, 5, 9}};
    ink_map map;
    map.assign(pieces);
    return map;
}

TEST(InkMap, APieceIsClaimedOnceAndOnlyWhereItIs) {
    ink_map map = row_with_rule();
    EXPECT_TRUE(map.claim({10, 0, 21, 10}, {}));
    EXPECT_FALSE(map.claim({10, 0, 21, 10}, {})) << "the same piece claimed twice";
    EXPECT_FALSE(map.claim({10, 0, 21, 11}, {})) << "a piece the picture does not hold";
    EXPECT_FALSE(map.claim({5, 5, 5, 9}, {})) << "empty pieces are not kept";

    std::vector<pixel_rect> twice{{0, 0, 4, 4}, {0, 0, 4, 4}};
    ink_map same_place;
    same_place.assign(twice);
    EXPECT_TRUE(same_place.claim({0, 0, 4, 4}, {}));
    EXPECT_TRUE(same_place.claim({0, 0, 4, 4}, {3, 0}));
    EXPECT_FALSE(same_place.claim({0, 0, 4, 4}, {}));
}

// A map is made afresh at every paint from the paint's list, in the room the last one had: every
// piece starts unclaimed, whether the list came in order (taken over as it is) or not (merged).
TEST(InkMap, AMapMadeAgainStartsUnclaimed) {
    const std::vector<pixel_rect> in_order{{0, 0, 11, 10}, {10, 0, 21, 10}, {20, 0, 31, 10}};
    const std::vector<pixel_rect> out_of_order{{20, 0, 31, 10}, {0, 0, 11, 10}, {10, 0, 21, 10}};
    ink_map map;
    for (const std::vector<pixel_rect>* listed : {&in_order, &out_of_order, &in_order}) {
        std::vector<pixel_rect> pieces = *listed;
        map.assign(pieces);
        for (const pixel_rect& r : in_order) ASSERT_TRUE(map.claim(r, {0, 2}));
        EXPECT_FALSE(map.claim(in_order[1], {0, 2}));
        EXPECT_TRUE(map.only_moving_by({0, 0, 31, 10}, {0, 2}));
    }
    std::vector<pixel_rect> none;
    map.assign(none);
    EXPECT_FALSE(map.claim(in_order[0], {}));
    EXPECT_TRUE(map.only_moving_by({0, 0, 31, 10}, {}));
}

TEST(InkMap, AnAreaIsReusableOnlyWhereAllItsInkGoesOneWay) {
    struct step {
        pixel_rect area;
        pixel_shift shift;
        bool reusable;
    };
    ink_map map = row_with_rule();
    // The first glyph stays, the second and third move right by 4; the rule is not claimed (it is
    // drawn again, longer).
    ASSERT_TRUE(map.claim({0, 0, 11, 10}, {}));
    ASSERT_TRUE(map.claim({10, 0, 21, 10}, {4, 0}));
    ASSERT_TRUE(map.claim({20, 0, 31, 10}, {4, 0}));
    const step steps[] = {
        {{0, 0, 10, 10}, {}, true},        // the first glyph short of its neighbour's edge
        {{0, 0, 11, 10}, {}, false},       // its last column holds the moving neighbour's edge
        {{11, 0, 31, 10}, {4, 0}, true},   // the two moving glyphs together
        {{11, 0, 31, 10}, {5, 0}, false},  // ... not with another shift
        {{20, 0, 31, 13}, {4, 0}, false},  // reaching down to the rule, which goes away
        {{40, 0, 50, 20}, {7, 7}, true},   // where there is no ink at all
        {{0, 20, 0, 30}, {}, true},        // an empty area
    };
    for (const step& s : steps)
        EXPECT_EQ(map.only_moving_by(s.area, s.shift), s.reusable)
            << "area " << s.area.left << "," << s.area.top << "," << s.area.right << "," << s.area.bottom;
}

TEST(InkMap, AWidePieceEarlyInTheOrderIsStillFound) {
    // Sorted by left edge, the rule comes first; an area at the far right must still meet it.
    std::vector<pixel_rect> pieces{{0, 50, 400, 51}, {10, 0, 20, 10}, {300, 0, 310, 10}};
    ink_map map;
    map.assign(pieces);
    ASSERT_TRUE(map.claim({300, 0, 310, 10}, {}));
    EXPECT_TRUE(map.only_moving_by({290, 0, 320, 20}, {}));
    EXPECT_FALSE(map.only_moving_by({290, 0, 320, 60}, {}));
}

// A run of glyphs checked as one area learns which piece stops it: the leftmost in the way, so that
// the glyphs left of it need not be checked again.
TEST(InkMap, WhatStandsInTheWayIsTheLeftmostPieceNotGoingAlong) {
    ink_map map = row_with_rule();
    ASSERT_TRUE(map.claim({0, 0, 11, 10}, {}));
    // The second and third glyphs and the rule go away.
    const pixel_rect* first = map.in_the_way({0, 0, 31, 10}, {});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, (pixel_rect{10, 0, 21, 10}));
    // Reaching down to the rule, which starts at the far left, finds the rule first.
    first = map.in_the_way({0, 0, 31, 13}, {});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, (pixel_rect{0, 12, 30, 13}));
    EXPECT_EQ(map.in_the_way({0, 0, 10, 10}, {}), nullptr);
}

// A paint lists its pieces in a few stretches, each sorted, which the map merges; many stretches
// are sorted instead. Either way the map answers as a plain sorted list would: the leftmost piece in
// the way, each piece claimed once, empty pieces dropped.
TEST(InkMap, PiecesListedInStretchesAnswerAsASortedList) {
    std::mt19937 random(7);
    for (const int stretches : {1, 2, 3, 5, 8, 9, 20}) {
        std::vector<pixel_rect> pieces;
        for (int s = 0; s < stretches; ++s) {
            std::vector<pixel_rect> stretch;
            const int count = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < count; ++i) {
                const int l = static_cast<int>(random() % 60), t = static_cast<int>(random() % 8);
                // Now and then an empty piece, or the piece before it again.
                if (i > 0 && random() % 7 == 0)
                    stretch.push_back(stretch.back());
                else
                    stretch.push_back(
                        {l, t, l + static_cast<int>(random() % 6), t + 1 + static_cast<int>(random() % 4)});
            }
            std::sort(stretch.begin(), stretch.end(), qv::platform::corner_order);
            pieces.insert(pieces.end(), stretch.begin(), stretch.end());
        }
        std::vector<pixel_rect> sorted;
        for (const pixel_rect& r : pieces)
            if (!r.is_empty()) sorted.push_back(r);
        std::sort(sorted.begin(), sorted.end(), qv::platform::corner_order);
        ink_map map;
        map.assign(pieces);
        // Every other piece is claimed as moving right; each claim takes one piece of those listed.
        std::vector<bool> moving(sorted.size(), false);
        for (std::size_t i = 0; i < sorted.size(); i += 2) {
            ASSERT_TRUE(map.claim(sorted[i], {1, 0})) << stretches << " stretches, piece " << i;
            moving[i] = true;
        }
        // A second claim of the first piece takes its twin, where there is one.
        const bool twin = sorted.size() > 1 && sorted[1] == sorted[0];
        EXPECT_EQ(map.claim(sorted[0], {1, 0}), twin);
        if (twin) moving[1] = true;
        for (int x = 0; x < 70; x += 3) {
            const pixel_rect area{x, 0, x + 5, 12};
            const pixel_rect* found = map.in_the_way(area, {1, 0});
            const pixel_rect* expected = nullptr;
            for (std::size_t i = 0; i < sorted.size() && expected == nullptr; ++i)
                if (!moving[i] && sorted[i].meets(area)) expected = &sorted[i];
            ASSERT_EQ(found == nullptr, expected == nullptr) << stretches << " stretches, area at " << x;
            if (found != nullptr) {
                EXPECT_EQ(*found, *expected) << stretches << " stretches, area at " << x;
            }
        }
    }
}

// A row of glyphs claims its pieces one after another, and then asks for its whole area: passing
// over the pieces it claimed gives the answer asking them would, pieces before and after them, and
// pieces of other shifts among them, still found.
TEST(InkMap, PassingOverPiecesClaimedInOrderAnswersAsAskingThem) {
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        std::vector<pixel_rect> sorted;
        const int count = 4 + static_cast<int>(random() % 20);
        for (int i = 0; i < count; ++i) {
            const int l = static_cast<int>(random() % 80), t = static_cast<int>(random() % 8);
            sorted.push_back({l, t, l + 1 + static_cast<int>(random() % 12), t + 1 + static_cast<int>(random() % 6)});
        }
        std::sort(sorted.begin(), sorted.end(), qv::platform::corner_order);
        // Each piece once, so that a claim takes the very piece it names.
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        std::vector<pixel_rect> listed = sorted;
        ink_map map;
        map.assign(listed);
        // Every other piece before the row is claimed as moving one way (the last of them the one
        // just before it), the row another.
        const std::size_t begin = random() % sorted.size();
        const std::size_t end = begin + 1 + random() % (sorted.size() - begin);
        for (std::size_t i = begin % 2 == 0 ? 1 : 0; i < begin; i += 2) ASSERT_TRUE(map.claim(sorted[i], {0, 3}));
        const pixel_shift row{2, 0};
        const ink_map::claim_mark mark = map.mark();
        for (std::size_t i = begin; i < end; ++i) ASSERT_TRUE(map.claim(sorted[i], row));
        std::size_t at_begin = 0, at_end = 0;
        ASSERT_TRUE(map.claimed_in_order_since(mark, at_begin, at_end)) << "round " << round;
        ASSERT_EQ(at_begin, begin) << "round " << round;
        ASSERT_EQ(at_end, end) << "round " << round;
        for (int x = 0; x < 90; x += 4) {
            for (const int width : {3, 20, 90}) {
                const pixel_rect area{x, 0, x + width, 14};
                EXPECT_EQ(map.in_the_way(area, row, at_begin, at_end), map.in_the_way(area, row))
                    << "round " << round << ", area at " << x << " wide " << width;
            }
        }
        // Claims out of the map's order, or one finding nothing, are not in order.
        if (end - begin >= 2) {
            ink_map again;
            std::vector<pixel_rect> relisted = sorted;
            again.assign(relisted);
            const ink_map::claim_mark backwards = again.mark();
            ASSERT_TRUE(again.claim(sorted[end - 1], row));
            ASSERT_TRUE(again.claim(sorted[begin], row));
            EXPECT_FALSE(again.claimed_in_order_since(backwards, at_begin, at_end)) << "round " << round;
            const ink_map::claim_mark missing = again.mark();
            EXPECT_FALSE(again.claim({500, 0, 501, 1}, row));
            EXPECT_FALSE(again.claimed_in_order_since(missing, at_begin, at_end)) << "round " << round;
        }
    }
}

// A row's pieces claimed in one call answer as claimed one by one: the same ones missing (a piece the
// map has not, or has claimed already), the same claims in the map's order, the same pieces claimed
// with each shift. The row mostly lists them in the map's order, now and then one out of it.
TEST(InkMap, PiecesClaimedInOneCallAnswerAsClaimedOneByOne) {
    std::mt19937 random(23);
    for (int round = 0; round < 60; ++round) {
        std::vector<pixel_rect> sorted;
        const int count = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) {
            const int l = static_cast<int>(random() % 80), t = static_cast<int>(random() % 8);
            if (i > 0 && random() % 6 == 0)
                sorted.push_back(sorted.back());  // two pieces in one place
            else
                sorted.push_back(
                    {l, t, l + 1 + static_cast<int>(random() % 12), t + 1 + static_cast<int>(random() % 6)});
        }
        std::sort(sorted.begin(), sorted.end(), qv::platform::corner_order);
        std::vector<pixel_rect> wanted;
        for (std::size_t i = random() % sorted.size(); i < sorted.size(); ++i) {
            switch (random() % 10) {
                case 0:
                    wanted.push_back({90, 0, 91, 1});
                    break;  // not in the map
                case 1:
                    wanted.push_back(sorted[random() % sorted.size()]);
                    break;  // out of order, or claimed
                case 2:
                    break;  // passed over
                default:
                    wanted.push_back(sorted[i]);
            }
        }
        const pixel_shift before{0, 3}, row{2, 0};
        std::vector<pixel_rect> listed_once = sorted, listed_each = sorted;
        ink_map one_by_one, each;
        one_by_one.assign(listed_once);
        each.assign(listed_each);
        // A piece or two claimed before the row, with another shift.
        for (std::size_t i = 0; i < sorted.size(); i += 5) {
            ASSERT_EQ(one_by_one.claim(sorted[i], before), each.claim(sorted[i], before));
        }
        const ink_map::claim_mark mark_once = one_by_one.mark(), mark_each = each.mark();
        std::vector<std::size_t> missing_once, missing_each;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (!one_by_one.claim(wanted[i], row)) missing_once.push_back(i);
        const pixel_rect* const end = wanted.data() + wanted.size();
        for (const pixel_rect* at = wanted.data(); (at = each.claim_each(at, end, row)) != end; ++at)
            missing_each.push_back(static_cast<std::size_t>(at - wanted.data()));
        EXPECT_EQ(missing_each, missing_once) << "round " << round;
        std::size_t begin_once = 0, end_once = 0, begin_each = 0, end_each = 0;
        const bool in_order_once = one_by_one.claimed_in_order_since(mark_once, begin_once, end_once);
        EXPECT_EQ(each.claimed_in_order_since(mark_each, begin_each, end_each), in_order_once) << "round " << round;
        if (in_order_once) {
            EXPECT_EQ(begin_each, begin_once) << "round " << round;
            EXPECT_EQ(end_each, end_once) << "round " << round;
        }
        // Every piece left is claimed alike: as moving with the row, or another way, or not at all.
        for (const pixel_rect& piece : sorted)
            for (const pixel_shift shift : {before, row, pixel_shift{}})
                EXPECT_EQ(each.only_moving_by(piece, shift), one_by_one.only_moving_by(piece, shift))
                    << "round " << round;
        for (const pixel_rect& piece : sorted) EXPECT_EQ(each.claim(piece, {}), one_by_one.claim(piece, {}));
    }
}

}  // namespace
