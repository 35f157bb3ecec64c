// The main frame's own commands: the Window menu's bar toggles and detached-palette commands, and
// the View menu's palette sizes. They act on the frame's windows, not on a document, so the frame
// handles them itself; their ids, texts and values are here.
#pragma once

#include <optional>
#include <span>

#include "app/shell/frame_state.h"

namespace qv::app {

namespace frame_cmd {
inline constexpr int main_toolbar = 59392, template_bar = 32832, symbol_bar = 32833, user_item_bar = 32823,
                     clips_window = 32822, color_window = 32904, nudge_window = 32968, size_info_window = 32969,
                     reset_bar_locations = 32984, hide_detached_palettes = 32981, close_detached_palettes = 32997,
                     status_bar = 59393, tab_bar = 32821;
inline constexpr int palette_list_100 = 32991, palette_list_150 = 32992, palette_list_200 = 32993,
                     palette_window_100 = 32994, palette_window_150 = 32995, palette_window_200 = 32996;
}  // namespace frame_cmd

// One item of the Window menu after Cascade and Tile; id 0 is a separator.
struct window_menu_item {
    int id;
    const char* text;
    std::optional<frame_bar> bar;  // the bar a toggle shows and hides
};
std::span<const window_menu_item> window_menu_items();

// The View menu's "&Palette Size" entries: the docked palettes' size, then the detached ones'.
struct palette_size_item {
    int id;
    const char* text;
    bool window;  // false: the palette list (docked bars); true: the detached palettes
    int percent;
};
inline constexpr const char* k_palette_size_menu = "&Palette Size";
std::span<const palette_size_item> palette_size_items();

// Where "Reset Loc of all floating windows" puts the bars: the nudge, size, clips and colour bars
// always, the palette bars only while they float.
struct bar_reset_position {
    frame_bar bar;
    int x, y;
    bool only_while_floating;
};
std::span<const bar_reset_position> bar_reset_positions();

}  // namespace qv::app
