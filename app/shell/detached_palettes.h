// The 36 detached palettes of the main frame: each button of the template and symbol palettes can
// float its cell grid as a window of its own. Each keeps three keys in "QVSetting": its name (1
// when it was open at the last close) and its name followed by " x" and " y" (the screen position
// of its window's top-left corner, 10 each by default). The frame reads them once when it is made
// and writes them once when it closes.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "platform/settings/settings.h"

namespace qv::app {

struct detached_palette_row {
    const char* name;
    int kind;    // 0 template palette, 1 symbol palette
    int button;  // the palette button whose grid it shows
};

inline constexpr std::size_t k_detached_palette_count = 36;
inline constexpr int k_detached_palette_default_position = 10;

// The palettes in the frame's order (symbols first, the templates after).
std::span<const detached_palette_row, k_detached_palette_count> detached_palette_rows();
// The index in that order of the palette of a button; -1 for a button that has none.
int detached_palette_index(int kind, int button);
// The order in which a start opens them again: the frame's order with "Align" last.
std::span<const int, k_detached_palette_count> detached_palette_restore_order();

struct detached_palette_state {
    bool open = false;  // open at the last close
    int x = k_detached_palette_default_position;
    int y = k_detached_palette_default_position;
    bool operator==(const detached_palette_state&) const = default;
};

detached_palette_state read_detached_palette(qv::platform::profile_store& store, const detached_palette_row& row);
// An open palette writes 1 and its position; a closed one writes 0 and leaves its position as stored.
void write_detached_palette(qv::platform::profile_store& store, const detached_palette_row& row,
                            const detached_palette_state& state);

// The stored scales of the docked palettes ("PaletteIconList") and of the detached ones
// ("PaletteIconWin").
inline constexpr const char* k_palette_list_scale_key = "PaletteIconList";
inline constexpr const char* k_palette_window_scale_key = "PaletteIconWin";

}  // namespace qv::app
