#pragma once
// The keyboard's ways to the palette cells, as data: the Ctrl shortcuts, the three two-key
// prefixes (Ctrl+T templates, Ctrl+K symbols and spaces, Ctrl+G Greek letters) and the Apps-key
// pairs (a palette, then a cell). The editor's handle_shortcut_key and handle_palette_key read
// them; each entry ends in cmd_template or cmd_symbol like a click on the cell.

#include <cstdint>
#include <span>

#include "editing/actions/ceqn_key_flags.h"
#include "editing/palette/palette_groups.h"

// Virtual-key codes of the keys the tables name besides letters and digits (which are their
// upper-case characters).
enum ceqn_virtual_key : int {
    vk_shift = 0x10,
    vk_control = 0x11,
    vk_alt = 0x12,
    vk_semicolon = 186,
    vk_equals = 187,
    vk_comma = 188,
    vk_minus = 189,
    vk_period = 190,
    vk_slash = 191,
    vk_backquote = 192,
    vk_left_bracket = 219,
    vk_backslash = 220,
    vk_right_bracket = 221,
    vk_quote = 222,
    vk_oem_102 = 226,  // the extra key of 102-key keyboards, which acts like "\"
};

// A palette cell a key names; group -1: the key is no shortcut in that state.
struct shortcut_target {
    palette_family family = palette_family::templates;
    int group = -1;
    int item = 0;
    bool valid() const { return group >= 0; }
};

// One key of a table: the cell without Shift and Caps Lock, with Shift, with Caps Lock, with both.
struct shortcut_row {
    int key = 0;
    shortcut_target plain;
    shortcut_target shift;
    shortcut_target caps;
    shortcut_target caps_shift;
};

enum class shortcut_table : std::uint8_t {
    ctrl,      // Ctrl+key at once
    prefix_t,  // after Ctrl+T
    prefix_k,  // after Ctrl+K
    prefix_g,  // after Ctrl+G
};

std::span<const shortcut_row> shortcut_rows(shortcut_table table);
// The cell a key names in a table with the given modifiers (invalid when none).
shortcut_target shortcut_lookup(shortcut_table table, int key, unsigned flags);

// The prefix keys and the values of ceqn_editor::shortcut_prefix they set.
inline constexpr int k_prefix_none = 0;
inline constexpr int k_prefix_t = 1;
inline constexpr int k_prefix_k = 2;
inline constexpr int k_prefix_g = 3;

// The Apps-key palettes: states 1-18 the template palette's groups, 19-36 the symbol palette's; a
// key's index in the cell labels "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ" (-1 for any other key).
inline constexpr int k_palette_key_states = 36;
int palette_key_index(int key);
