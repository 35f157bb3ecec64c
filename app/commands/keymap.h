// The keymap: every key chord of an equation window and the id of the command it runs, beside the
// command map. The menus name a command's first chord from it and the window's shortcuts are made
// from it; the view hands every key press to press_key as a chord and typed text to type_text, so
// one table says what a key means. The palette cells' own keys (Ctrl+letter, the Ctrl+T, Ctrl+K
// and Ctrl+G prefixes, the Apps-key pairs) stay the editor's tables (editing/palette/shortcut_keys.h):
// press_key asks them for a chord the keymap does not bind, and for every key while one of their
// prefixes waits for its second key.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/commands/command_map.h"
#include "editing/actions/ceqn_key_flags.h"

namespace qv::app {

// The modifiers of a chord: the editor's key flags, and Alt.
enum key_modifier : unsigned {
    mod_ctrl = ceqn_key_ctrl,
    mod_shift = ceqn_key_shift,
    mod_caps_lock = ceqn_key_caps_lock,  // never part of a binding
    mod_apps = ceqn_key_apps,            // never part of a binding
    mod_alt = 16,
};

// The keys a chord names besides letters and digits (their upper-case characters) and the
// punctuation keys (editing's vk_ codes): Windows virtual-key codes, as the editor's tables use.
enum named_key : int {
    key_backspace = 8,
    key_tab = 9,
    key_return = 13,
    key_escape = 27,
    key_page_up = 33,
    key_page_down = 34,
    key_end = 35,
    key_home = 36,
    key_left = 37,
    key_up = 38,
    key_right = 39,
    key_down = 40,
    key_insert = 45,
    key_delete = 46,
};

struct key_chord {
    int key = 0;
    unsigned modifiers = 0;
    bool operator==(const key_chord&) const = default;
};

struct key_binding {
    key_chord chord;
    int command;
};

std::span<const key_binding> keymap();
// The command a chord runs (Caps Lock and the Apps key aside); 0: none.
int command_of_chord(key_chord chord);
// The chord a command's menu item names: its first binding (key 0: none).
key_chord menu_chord(int command);
// A chord as menus and Qt's portable key text spell it: "Ctrl+Alt+Shift+C", "Shift+Return", "Del".
std::string chord_text(key_chord chord);
// A menu text: the label, then a tab and the command's menu chord when it has one.
std::string menu_text(int command, std::string_view label);

// A key press in the document, the modifiers being the press's own: a palette shortcut or the
// keymap's command runs and the window shows the result. False when the key is no command (its
// text, if any, is typed with type_text).
bool press_key(command_context& context, key_chord chord);
// Text typed with the given modifiers (from_input_method: the input method's committed text,
// which is typed whatever modifiers and swallowed characters say): characters, Return from the
// input method, Shift with "^" or "_" a superscript or subscript where the caret follows
// something. Control characters are dropped; a character beyond 16 bits is refused with a beep.
void type_text(command_context& context, std::u32string_view text, unsigned modifiers, bool from_input_method);

}  // namespace qv::app
