/*
 * Checks how the main window's placement and the eight tool bars are saved to and restored from a
 * profile store kept in memory. It covers the defaults on a first start, the stored rectangle
 * text, and round trips of each bar's position, side, floating flag and visibility. It also covers
 * fitting a saved window into a work area and which bars are offered. Each test builds its own
 * empty store, so no state carries between them.
 */
#include "app/shell/frame_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qv::app;
using qv::platform::k_section_settings;
using qv::platform::k_section_window_size;

// With nothing stored, every value below comes from the built-in defaults.
TEST(FrameState, FirstStartTakesTheDefaultPlacementAndBars) {
    auto store = qv::platform::make_memory_profile();
    const window_placement p = read_window_placement(*store);
    // A first start opens a 999 by 699 window with its corner at (1, 1), neither minimized nor
    // maximized.
    EXPECT_EQ(p.normal, (frame_rect{1, 1, 1000, 700}));
    EXPECT_FALSE(p.minimized);
    EXPECT_FALSE(p.maximized);

    const frame_bars_state bars = read_frame_bars(*store);
    struct expected {
        frame_bar bar;
        int x, y;
        bool floating;
    };
    // Only the clips bar starts floating; each of the other seven starts docked at its listed
    // position.
    const expected k_defaults[] = {
        {frame_bar::clips, 740, 80, true},         {frame_bar::color, 600, 270, false},
        {frame_bar::size, 670, 80, false},         {frame_bar::nudge, 600, 80, false},
        {frame_bar::template_bar, 30, 250, false}, {frame_bar::symbol, 30, 305, false},
        {frame_bar::user_item, 30, 360, false},    {frame_bar::edit, 30, 30, false},
    };
    for (const auto& e : k_defaults) {
        const frame_bar_state& b = bars[e.bar];
        EXPECT_EQ(b.x, e.x) << frame_bar_keys_of(e.bar).caption;
        EXPECT_EQ(b.y, e.y) << frame_bar_keys_of(e.bar).caption;
        EXPECT_EQ(b.floating, e.floating) << frame_bar_keys_of(e.bar).caption;
        EXPECT_TRUE(b.shown);
        // Every bar starts shown and docked to the top, whether or not it floats.
        EXPECT_EQ(b.side, k_dock_side_top);
    }
    // The clips bar's size defaults to a height of 550 and a width of 0.
    EXPECT_EQ(bars.clips_height, 550);
    EXPECT_EQ(bars.clips_width, 0);
}

TEST(FrameState, PlacementRoundTripsInTheStoredFormat) {
    auto store = qv::platform::make_memory_profile();
    // A rectangle with both the minimized and the maximized flag set, so that both flags must be
    // written and read back.
    const window_placement p{{12, 34, 812, 634}, true, true};
    write_window_placement(*store, p);
    // Each coordinate is zero-padded to four digits and separated by single spaces, so 12 becomes
    // "0012". The two flags are stored as integers under "icon" and "max".
    EXPECT_EQ(store->get_string(k_section_window_size, "rect", ""), "0012 0034 0812 0634");
    EXPECT_EQ(store->get_int(k_section_window_size, "icon", -1), 1);
    EXPECT_EQ(store->get_int(k_section_window_size, "max", -1), 1);
    EXPECT_EQ(read_window_placement(*store), p);
}

TEST(FrameState, RectTextsAreReadLikeTheScanOfFourNumbers) {
    EXPECT_EQ(parse_frame_rect("0001 0001 1000 0700"), (frame_rect{1, 1, 1000, 700}));
    // Negative coordinates, such as a maximized window's border beyond the screen, are accepted
    // and need no padding.
    EXPECT_EQ(parse_frame_rect("-8 -8 1928 1088"), (frame_rect{-8, -8, 1928, 1088}));
    // Three numbers, letters, or a number too large to hold are each rejected with an empty result
    // rather than a partial rectangle.
    EXPECT_FALSE(parse_frame_rect("1 2 3"));
    EXPECT_FALSE(parse_frame_rect("a b c d"));
    EXPECT_FALSE(parse_frame_rect("1 2 3 99999999999"));
    // A stored rectangle without area gives the default window instead of an invisible one.
    auto store = qv::platform::make_memory_profile();
    // Left equals right and top equals bottom, so the stored rectangle has zero width and zero
    // height.
    store->write_string(k_section_window_size, "rect", "0100 0100 0100 0100");
    EXPECT_EQ(read_window_placement(*store).normal, k_default_frame_rect);
}

TEST(FrameState, BarsRoundTripAndAFloatingBarKeepsItsDockingSide) {
    auto store = qv::platform::make_memory_profile();
    frame_bars_state state = read_frame_bars(*store);
    // The template bar's docking side is stored under "CPTemp".
    state[frame_bar::template_bar].side = k_dock_side_bottom;
    write_frame_bars(*store, state);
    EXPECT_EQ(store->get_int(k_section_settings, "CPTemp", 0), k_dock_side_bottom);

    state[frame_bar::template_bar].floating = true;
    state[frame_bar::template_bar].side = k_dock_side_top;  // what a floating bar reports does not count
    state[frame_bar::template_bar].x = 400;
    state[frame_bar::symbol].shown = false;
    state[frame_bar::clips].x = 900;
    state.clips_width = 120;  // shrunk below the least stored size
    state.clips_height = 700;
    write_frame_bars(*store, state);
    // The side stays bottom after the bar floats: the side written is the last one it docked to.
    EXPECT_EQ(store->get_int(k_section_settings, "CPTemp", 0), k_dock_side_bottom);
    EXPECT_EQ(store->get_int(k_section_settings, "TempFloating", 0), 1);
    // The width of 120 is raised to 160 when stored, while the height of 700 is stored as given.
    EXPECT_EQ(store->get_int(k_section_settings, "rMx2", 0), 160);
    EXPECT_EQ(store->get_int(k_section_settings, "rMy2", 0), 700);
    EXPECT_EQ(store->get_int(k_section_settings, "OtherSize", -1), 0);

    // Reading back restores the floating flag, the remembered docking side, the x of 400, the
    // hidden symbol bar and the clips bar's x of 900.
    const frame_bars_state back = read_frame_bars(*store);
    EXPECT_TRUE(back[frame_bar::template_bar].floating);
    EXPECT_EQ(back[frame_bar::template_bar].side, k_dock_side_bottom);
    EXPECT_EQ(back[frame_bar::template_bar].x, 400);
    EXPECT_FALSE(back[frame_bar::symbol].shown);
    EXPECT_EQ(back[frame_bar::clips].x, 900);
}

TEST(FrameState, ColourBarPositionIsWrittenOnlyWhileItFloats) {
    auto store = qv::platform::make_memory_profile();
    frame_bars_state state = read_frame_bars(*store);
    state[frame_bar::color].floating = false;
    state[frame_bar::color].x = 5;
    write_frame_bars(*store, state);
    // A docked colour bar writes no "CLx", so the default of -1 comes back; its floating flag is
    // still written, as 0.
    EXPECT_EQ(store->get_int(k_section_settings, "CLx", -1), -1);
    EXPECT_EQ(store->get_int(k_section_settings, "ColorFloating", -1), 0);
    // The size bar keeps its position whether it floats or not.
    EXPECT_EQ(store->get_int(k_section_settings, "SzBx", -1), 670);
    // Floated by the user, the colour bar floats there at the next start.
    state[frame_bar::color].floating = true;
    write_frame_bars(*store, state);
    // Once it floats, its x of 5 is written and read back together with the floating flag.
    EXPECT_EQ(store->get_int(k_section_settings, "CLx", -1), 5);
    const frame_bars_state back = read_frame_bars(*store);
    EXPECT_TRUE(back[frame_bar::color].floating);
    EXPECT_EQ(back[frame_bar::color].x, 5);
}

// The work area starts 24 pixels down. A window keeps its size where it fits and is shifted back
// inside, or is cut to the area when it is larger. For example, {1, -19, 1000, 680} is 699 high
// and moves down to top 24, so its bottom becomes 723. The 600 by 400 window at {900, 800} is
// pushed left and up until its corner meets (1280, 1024).
TEST(FrameState, AWindowIsFittedWholeIntoTheWorkArea) {
    const frame_rect area{0, 24, 1280, 1024};
    struct fit_case {
        const char* what;
        frame_rect stored, expected;
    };
    const fit_case cases[] = {
        {"inside stays", {50, 60, 750, 560}, {50, 60, 750, 560}},
        {"title bar above the top", {1, -19, 1000, 680}, {1, 24, 1000, 723}},
        {"off the right and bottom", {900, 800, 1500, 1200}, {680, 624, 1280, 1024}},
        {"larger than the screen", {-8, -8, 1928, 1088}, {0, 24, 1280, 1024}},
        {"on a screen that is gone", {3000, 2000, 3800, 2600}, {480, 424, 1280, 1024}},
    };
    // Each failure is labelled with the case's description.
    for (const fit_case& c : cases) EXPECT_EQ(fit_within(c.stored, area), c.expected) << c.what;
}

TEST(FrameState, OnlyBarsWithContentsAreOffered) {
    // The eight bars listed here must each report contents.
    for (frame_bar bar : {frame_bar::clips, frame_bar::color, frame_bar::template_bar, frame_bar::symbol,
                          frame_bar::user_item, frame_bar::edit, frame_bar::nudge, frame_bar::size}) {
        EXPECT_TRUE(frame_bar_has_contents(bar)) << frame_bar_keys_of(bar).caption;
    }
}

}  // namespace
