// The small controls' decisions: the font list's order, kinds and recent section, type-ahead
// completion, separator rows and the arrowhead preview painted with the program's painter.
#include "app/commands/custom_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv::app;
using kind = qv::platform::font_service::family_kind;
using family = qv::platform::font_service::installed_family;

std::vector<std::string> names(const font_list& list) {
    std::vector<std::string> out;
    for (const font_list_entry& e : list.entries()) out.push_back((e.recent ? "*" : "") + e.name);
    return out;
}

TEST(FontList, FillsInCollatedOrderWithoutVerticalFacesOrTwins) {
    font_list list;
    const family families[] = {{"zapf", kind::device},    {"Arial", kind::truetype},  {"@Gothic", kind::truetype},
                               {"arial", kind::truetype}, {"Bodoni", kind::device},   {"ARIAL", kind::truetype},
                               {"", kind::truetype},      {"Courier", kind::truetype}};
    list.fill(families);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Arial", "Bodoni", "Courier", "zapf"}));
    EXPECT_EQ(list.kind_of("Bodoni"), kind::device);
    EXPECT_EQ(list.kind_of("courier"), kind::truetype);
    EXPECT_FALSE(list.kind_of("@Gothic").has_value());
}

TEST(FontList, SevenChoicesLeaveTheSixLatestAtTheTopAndEachAlsoInItsPlace) {
    std::vector<family> families;
    for (const char* n : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"})
        families.push_back({n, kind::truetype});
    font_list list;
    list.fill(families);
    for (const char* n : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"})
        EXPECT_EQ(list.close_up(n, n, ""), n);
    EXPECT_EQ(list.recent_count(), 6u);
    const std::vector<std::string> expected = {"*Eta", "*Zeta", "*Epsilon", "*Delta", "*Gamma", "*Beta", "Alpha",
                                               "Beta", "Delta", "Epsilon",  "Eta",    "Gamma",  "Theta", "Zeta"};
    EXPECT_EQ(names(list), expected);
    EXPECT_TRUE(list.separator_below(5));
    EXPECT_FALSE(list.separator_below(4));
    EXPECT_FALSE(list.separator_below(6));
    // A recent font chosen again moves to the top; the section keeps its length.
    EXPECT_EQ(list.close_up("Gamma", "Gamma", ""), "Gamma");
    EXPECT_EQ(names(list)[0], "*Gamma");
    EXPECT_EQ(names(list)[1], "*Eta");
    EXPECT_EQ(list.recent_count(), 6u);
    EXPECT_EQ(list.entries().size(), expected.size());
}

TEST(FontList, ATypedNameThatIsNoFontGivesWayToTheFallback) {
    font_list list;
    const family families[] = {{"Times", kind::truetype}, {"Tahoma", kind::truetype}};
    list.fill(families);
    EXPECT_EQ(list.close_up("", "Nonesuch", ""), "");
    EXPECT_EQ(list.recent_count(), 0u);
    // A fallback that is a font becomes recent as if chosen.
    EXPECT_EQ(list.close_up("", "Nonesuch", "Times"), "Times");
    EXPECT_EQ(names(list)[0], "*Times");
    // A typed name of the list counts as chosen, in the list's spelling.
    EXPECT_EQ(list.close_up("", "tahoma", ""), "Tahoma");
    EXPECT_EQ(names(list)[0], "*Tahoma");
    EXPECT_EQ(list.recent_count(), 2u);
}

TEST(Completion, TheFirstEntryThatBeginsWithTheTextCompletesIt) {
    const std::vector<std::string> entries = {"Times", "Tahoma", "12 pt", "14 pt"};
    struct completion_case {
        const char* typed;
        int start, end;
        const char* text;
        int entry, sel_start, sel_end;
    };
    const completion_case cases[] = {
        {"Ti", 2, 2, "Times", 0, 2, 5},   // the tail selected: the next key replaces it
        {"T", 1, 1, "Times", 0, 1, 5},    // the first of two that fit
        {"ta", 2, 2, "Tahoma", 1, 2, 6},  // without regard to case
        {"1", 1, 1, "12 pt", 2, 1, 5},   {"14 pt", 5, 5, "14 pt", 3, 5, 5},  // the whole entry: nothing left to select
        {"Tx", 2, 2, "Tx", -1, 2, 2},                                        // begins no entry: stands as typed
        {"Ti", 0, 1, "Times", 0, 0, 1},                                      // a selection before the end is kept
        {"", 0, 0, "", -1, 0, 0},
    };
    for (const completion_case& c : cases) {
        const completion got = complete_text(entries, c.typed, c.start, c.end);
        EXPECT_EQ(got.text, c.text) << c.typed;
        EXPECT_EQ(got.entry, c.entry) << c.typed;
        EXPECT_EQ(got.selection_start, c.sel_start) << c.typed;
        EXPECT_EQ(got.selection_end, c.sel_end) << c.typed;
    }
}

TEST(SeparatorRows, CountNegativePositionsFromTheEndAndSkipTheLastEntry) {
    struct rows_case {
        std::vector<int> positions;
        int count;
        std::vector<int> rows;
    };
    const rows_case cases[] = {
        {{1}, 4, {1}}, {{3}, 4, {}}, {{-1}, 4, {2}}, {{0, -2}, 4, {0, 1}}, {{-9, 9}, 4, {}}, {{0}, 0, {}}, {{0}, 1, {}},
    };
    for (const rows_case& c : cases) EXPECT_EQ(separator_rows(c.positions, c.count), c.rows) << c.count;
}

TEST(ArrowPreview, UnsetValuesPaintNothing) {
    qv::platform::bitmap picture(60, 30);
    picture.fill(qv::platform::rgb_white);
    EXPECT_FALSE(paint_arrow_preview(picture, {}));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(picture.pixel(x, y), qv::platform::rgb_white);
    }
}

TEST(ArrowPreview, TheHeadTheShaftTheAxisTheFrameAndTheMarks) {
    // a 20 high, back at 12, joint at 9, shaft 4 thick
    const arrow_preview_values v{20, 12, 9, 4};
    qv::platform::bitmap picture(160, 24);
    picture.fill(qv::platform::rgb_white);
    ASSERT_TRUE(paint_arrow_preview(picture, v));
    struct pixel_case {
        int x, y;
        qv::platform::rgb_color colour;
        const char* what;
    };
    const pixel_case cases[] = {
        {4, 7, k_arrow_preview_ink, "inside the head"},
        {100, 9, k_arrow_preview_ink, "the shaft, out to the right edge"},
        {159, 8, k_arrow_preview_ink, "the shaft's end"},
        {100, 7, qv::platform::rgb_white, "above the shaft"},
        {100, 12, qv::platform::rgb_white, "below the shaft"},
        {100, 10, k_arrow_preview_axis, "the axis through the middle"},
        {145, 10, k_arrow_preview_ink, "the shaft beyond the axis' end"},
        {12, 15, k_arrow_preview_frame, "the frame's right side"},
        {11, 22, qv::platform::rgb_white, "below the frame"},
        {8, 11, k_arrow_preview_marks, "the mark around the joint (9, 12)"},
        {13, 19, k_arrow_preview_marks, "the mark around the back (12, 20)"},
    };
    for (const pixel_case& c : cases) EXPECT_EQ(picture.pixel(c.x, c.y), c.colour) << c.what;
}

// The status bar's zoom box: (k + 2) items high, k the set length or the entries (at least 2); with
// no set length a list that does not fit below goes where there is more room, cut to whole items.
TEST(StatusCombo, TheDroppedListsHeightAndSide) {
    struct list_case {
        int length, count, above, below;
        int height;
        bool up;
        const char* what;
    };
    const list_case cases[] = {
        {0, 9, 100, 500, 11 * 15, false, "nine entries fit below"},
        {0, 1, 100, 500, 4 * 15, false, "at least two entries"},
        {3, 9, 100, 50, 5 * 15, false, "a set length is kept as it is"},
        {1, 9, 100, 500, 4 * 15, false, "a set length of at least two"},
        {0, 9, 700, 60, 11 * 15, true, "near the bottom: upward, where there is room"},
        {0, 9, 100, 60, 90, true, "cut to the whole items that fit above"},
        {0, 9, 40, 100, 90, false, "more room below: cut there"},
    };
    for (const list_case& c : cases) {
        const dropped_list_place place = status_list_place(c.length, c.count, 15, c.above, c.below);
        EXPECT_EQ(place.height, c.height) << c.what;
        EXPECT_EQ(place.above, c.up) << c.what;
    }
}

}  // namespace
