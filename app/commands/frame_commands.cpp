/*
 * Holds the frame's menu tables: the Window menu's bar toggles and detached-palette commands, the
 * View menu's palette sizes, and where each bar goes when bar locations are reset. The tables are
 * constant. window_menu_items filters its table once, on the first call, and drops the toggles of
 * bars that have nothing in them; the other two accessors return their tables unchanged.
 */
#include "app/commands/frame_commands.h"

#include <vector>

namespace qv::app {

namespace {

// Rows appear in menu order. A row with id 0 and no text is a separator. Rows without a bar are
// plain commands, not toggles, so the filter below always keeps them.
constexpr window_menu_item k_window_items[] = {
    {frame_cmd::main_toolbar, "&Main Toolbar", frame_bar::edit},
    {frame_cmd::template_bar, "Tem&plate Bar", frame_bar::template_bar},
    {frame_cmd::symbol_bar, "S&ymbol Bar", frame_bar::symbol},
    {frame_cmd::user_item_bar, "&User Item Toolbar", frame_bar::user_item},
    {frame_cmd::clips_window, "C&lips Window", frame_bar::clips},
    {frame_cmd::color_window, "C&olor Window", frame_bar::color},
    {frame_cmd::nudge_window, "&Nudge Window", frame_bar::nudge},
    {frame_cmd::size_info_window, "Size &Info Window", frame_bar::size},
    {0, nullptr, std::nullopt},
    {frame_cmd::reset_bar_locations, "&Reset Loc of all floating windows", std::nullopt},
    {frame_cmd::hide_detached_palettes, "Hide all Detached &Palettes", std::nullopt},
    {frame_cmd::close_detached_palettes, "Close all Detached &Palettes", std::nullopt},
    {0, nullptr, std::nullopt},
    {frame_cmd::status_bar, "&Status Bar", std::nullopt},
};

constexpr palette_size_item k_palette_sizes[] = {
    {frame_cmd::palette_list_100, "Palette list in &100%", false, 100},
    {frame_cmd::palette_list_150, "Palette list in &150%", false, 150},
    {frame_cmd::palette_list_200, "Palette list in &200%", false, 200},
    {frame_cmd::palette_window_100, "Palette window in &100%", true, 100},
    {frame_cmd::palette_window_150, "Palette window in &150%", true, 150},
    {frame_cmd::palette_window_200, "Palette window in &200%", true, 200},
};

constexpr bar_reset_position k_reset_positions[] = {
    {frame_bar::nudge, 600, 80, false},    {frame_bar::size, 670, 80, false},        {frame_bar::clips, 740, 80, false},
    {frame_bar::color, 600, 270, false},   {frame_bar::template_bar, 30, 250, true}, {frame_bar::symbol, 30, 305, true},
    {frame_bar::user_item, 30, 360, true},
};

}  // namespace

std::span<const window_menu_item> window_menu_items() {
    // A bar with nothing in it is not offered.
    static const std::vector<window_menu_item> offered = [] {
        std::vector<window_menu_item> items;
        for (const window_menu_item& item : k_window_items) {
            // frame_bar_has_contents is asked only once, while the static is first built, so a bar
            // that gains contents later stays out of the menu for the rest of the run.
            if (!item.bar || frame_bar_has_contents(*item.bar)) items.push_back(item);
        }
        return items;
    }();
    // The span views the function-local static, so it stays valid after the call returns.
    return offered;
}
std::span<const palette_size_item> palette_size_items() { return k_palette_sizes; }
std::span<const bar_reset_position> bar_reset_positions() { return k_reset_positions; }

}  // namespace qv::app
