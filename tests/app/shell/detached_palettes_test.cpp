/*
 * Checks the table of detached palettes, which has one row per button of two palette kinds, each
 * with its own settings name, and how each palette's open flag and position are kept in a profile
 * store. detached_palette_index maps a kind and a button to a row, or to -1 when there is none.
 * detached_palette_restore_order gives the order in which rows reopen at start-up.
 * read_detached_palette and write_detached_palette keep the state under the row's name, with " x"
 * and " y" added for the position.
 */
#include "app/shell/detached_palettes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace qv::app;
using qv::platform::k_section_settings;

// Two kinds of 18 buttons give 36 pairs; 36 distinct names means no two rows share keys in the
// store.
TEST(DetachedPalettes, EveryButtonOfBothPalettesHasOnePalette) {
    std::set<std::pair<int, int>> buttons;
    std::set<std::string> names;
    for (const detached_palette_row& row : detached_palette_rows()) {
        buttons.insert({row.kind, row.button});
        names.insert(row.name);
    }
    EXPECT_EQ(buttons.size(), 36u);
    EXPECT_EQ(names.size(), 36u);
    for (int kind : {0, 1}) {
        for (int button = 0; button < 18; ++button) {
            const int index = detached_palette_index(kind, button);
            ASSERT_GE(index, 0) << kind << " " << button;
            EXPECT_EQ(detached_palette_rows()[static_cast<std::size_t>(index)].kind, kind);
            EXPECT_EQ(detached_palette_rows()[static_cast<std::size_t>(index)].button, button);
        }
    }
    EXPECT_EQ(detached_palette_index(0, 18), -1);
    EXPECT_EQ(detached_palette_index(2, 0), -1);
    EXPECT_STREQ(detached_palette_rows()[static_cast<std::size_t>(detached_palette_index(1, 3))].name, "Cup");
    EXPECT_STREQ(detached_palette_rows()[static_cast<std::size_t>(detached_palette_index(0, 15))].name, "TSpace");
}

TEST(DetachedPalettes, AStartReopensInTheFrameOrderWithAlignLast) {
    // 36 distinct indexes in the order means no row is restored twice; Cup comes first and Align
    // last.
    const auto order = detached_palette_restore_order();
    std::set<int> seen(order.begin(), order.end());
    EXPECT_EQ(seen.size(), 36u);
    EXPECT_STREQ(detached_palette_rows()[static_cast<std::size_t>(order.back())].name, "Align");
    EXPECT_STREQ(detached_palette_rows()[static_cast<std::size_t>(order.front())].name, "Cup");
    EXPECT_STREQ(detached_palette_rows()[static_cast<std::size_t>(order[33])].name, "TSpace");
    EXPECT_STREQ(detached_palette_rows()[static_cast<std::size_t>(order[34])].name, "AlignV");
}

TEST(DetachedPalettes, OpenPalettesKeepTheirPlaceAndClosedOnesTheLastPlace) {
    auto store = qv::platform::make_memory_profile();
    const detached_palette_row& cup = detached_palette_rows()[0];
    // With nothing stored, a palette reads as closed at 10, 10.
    EXPECT_EQ(read_detached_palette(*store, cup), (detached_palette_state{false, 10, 10}));

    write_detached_palette(*store, cup, {true, 420, -35});
    EXPECT_EQ(store->get_int(k_section_settings, "Cup", -1), 1);
    EXPECT_EQ(store->get_int(k_section_settings, "Cup x", -1), 420);
    EXPECT_EQ(store->get_int(k_section_settings, "Cup y", 0), -35);
    EXPECT_EQ(read_detached_palette(*store, cup), (detached_palette_state{true, 420, -35}));

    // Writing a closed state stores 0 but leaves the position keys as they were, so the read
    // returns the last open place, 420, -35.
    write_detached_palette(*store, cup, {false, 10, 10});
    EXPECT_EQ(store->get_int(k_section_settings, "Cup", -1), 0);
    EXPECT_EQ(read_detached_palette(*store, cup), (detached_palette_state{false, 420, -35}));

    // Only 1 reopens.
    store->write_int(k_section_settings, "Cup", 2);
    EXPECT_FALSE(read_detached_palette(*store, cup).open);
}

}  // namespace
