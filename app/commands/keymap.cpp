/*
 * Maps key chords to command ids through one constant table, and turns key presses and typed text
 * into editor calls. command_of_chord and menu_chord scan the table from the top, so the first
 * matching row wins in both directions; chord_text and menu_text spell a chord for menus.
 * press_key lets a waiting palette prefix, or the palette shortcut tables, take a key before the
 * bound command runs. type_text feeds the editor one code point at a time and turns Shift with ^
 * or _ into script templates.
 */
#include "app/commands/keymap.h"

#include <algorithm>
#include <array>

#include "app/commands/command_ids.h"
#include "app/commands/view_commands.h"
#include "editing/palette/shortcut_keys.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

// Combinations of the chord modifiers used by the table below. mod_alt is this layer's own bit,
// not one of the editor's key flags.
constexpr unsigned k_ctrl_shift = mod_ctrl | mod_shift;
constexpr unsigned k_ctrl_alt = mod_ctrl | mod_alt;
constexpr unsigned k_ctrl_alt_shift = mod_ctrl | mod_alt | mod_shift;
constexpr unsigned k_alt_shift = mod_alt | mod_shift;
// The modifiers a binding names: Caps Lock and the Apps key are the palette shortcuts' own.
constexpr unsigned k_bound_modifiers = mod_ctrl | mod_shift | mod_alt;

// Kept constexpr so that the whole keymap stays a compile-time table.
constexpr key_binding bind(int key, unsigned modifiers, int command) { return {{key, modifiers}, command}; }

// A command's first chord is the one its menu item names.
constexpr key_binding k_keymap[] = {
    // Edit and window.
    bind('Z', mod_ctrl, cmd::undo),
    bind(key_backspace, mod_alt, cmd::undo),
    bind('Z', k_ctrl_shift, cmd::redo),
    // Ctrl+Y redoes, as in every other editor; Show Controls keeps its menu item without a chord.
    bind('Y', mod_ctrl, cmd::redo),
    bind('X', mod_ctrl, cmd::cut),
    bind('X', k_ctrl_shift, cmd::cut),
    bind('C', mod_ctrl, cmd::copy),
    bind('V', mod_ctrl, cmd::paste),
    bind(key_insert, 0, cmd::paste),
    bind(key_insert, mod_shift, cmd::paste),
    bind('V', k_ctrl_shift, cmd::paste_as_text),
    // Delete: the selection, or the item after the caret; with Shift alone a selection is cut.
    bind(key_delete, 0, cmd::delete_selection),
    bind(key_delete, mod_shift, cmd::delete_selection),
    bind(key_delete, mod_ctrl, cmd::delete_selection),
    bind(key_delete, k_ctrl_shift, cmd::delete_selection),
    bind('A', mod_ctrl, cmd::select_all),
    bind('A', k_ctrl_shift, cmd::select_all),
    bind('C', k_ctrl_alt, cmd::copy_as_mathml),
    bind('C', k_ctrl_alt_shift, cmd::copy_as_ams_latex),
    bind('C', k_ctrl_shift, cmd::copy_as_plain_tex),
    bind(key_return, mod_shift, cmd::convert_tex),
    bind('M', mod_ctrl, cmd::make_clip),
    bind(vk_semicolon, mod_ctrl, cmd::preferences),
    bind('E', mod_ctrl, cmd::style_set),
    bind('W', mod_ctrl, cmd::close),
    bind('W', k_ctrl_shift, cmd::close),
    bind('S', mod_ctrl, cmd::save),
    bind('S', k_ctrl_shift, cmd::save_as),
    bind('P', mod_ctrl, cmd::print),
    // Speech.
    bind('T', k_ctrl_alt_shift, cmd::speak),
    bind('A', k_ctrl_alt, cmd::wolfram_query),
    // Structure: alignment, nudges (Alt with or without Ctrl and Shift), matrices, fences, scripts.
    bind('L', k_ctrl_alt, cmd::align_left),
    bind('J', k_ctrl_alt, cmd::align_center),
    bind('R', k_ctrl_alt, cmd::align_right),
    bind(key_left, k_ctrl_alt, cmd::nudge_left),
    bind(key_left, mod_alt, cmd::nudge_left),
    bind(key_left, k_alt_shift, cmd::nudge_left),
    bind(key_left, k_ctrl_alt_shift, cmd::nudge_left),
    bind(key_right, k_ctrl_alt, cmd::nudge_right),
    bind(key_right, mod_alt, cmd::nudge_right),
    bind(key_right, k_alt_shift, cmd::nudge_right),
    bind(key_right, k_ctrl_alt_shift, cmd::nudge_right),
    bind(key_up, k_ctrl_alt, cmd::nudge_up),
    bind(key_up, mod_alt, cmd::nudge_up),
    bind(key_up, k_alt_shift, cmd::nudge_up),
    bind(key_up, k_ctrl_alt_shift, cmd::nudge_up),
    bind(key_down, k_ctrl_alt, cmd::nudge_down),
    bind(key_down, mod_alt, cmd::nudge_down),
    bind(key_down, k_alt_shift, cmd::nudge_down),
    bind(key_down, k_ctrl_alt_shift, cmd::nudge_down),
    bind('M', k_ctrl_shift, cmd::matrix_add),
    bind('M', k_ctrl_alt, cmd::matrix_change),
    bind('6', mod_ctrl, cmd::fence_align),
    bind('6', k_ctrl_shift, cmd::fence_align_rotate),
    bind('6', k_ctrl_alt, cmd::fence_higher),
    bind('6', k_ctrl_alt_shift, cmd::fence_lower),
    bind('7', mod_ctrl, cmd::script_align),
    bind('7', k_ctrl_shift, cmd::script_align_rotate),
    bind('7', k_ctrl_alt, cmd::template_align_rotate),
    bind('7', k_ctrl_alt_shift, cmd::largeop_align_rotate),
    // Style, face and size.
    bind('D', k_ctrl_shift, cmd::style_math_default),
    bind('U', mod_ctrl, cmd::style_user1),
    bind('U', k_ctrl_shift, cmd::style_user2),
    bind('P', k_ctrl_shift, cmd::face_plain),
    bind('B', mod_ctrl, cmd::face_bold),
    bind('I', k_ctrl_shift, cmd::face_italic),
    bind('5', k_ctrl_shift, cmd::define_style),
    bind('U', k_ctrl_alt, cmd::size_user1),
    bind('U', k_ctrl_alt_shift, cmd::size_user2),
    bind('O', k_ctrl_shift, cmd::other_size),
    bind(vk_period, mod_ctrl, cmd::size_plus_1),
    bind(vk_period, k_ctrl_shift, cmd::size_plus_tenth),
    bind(vk_comma, mod_ctrl, cmd::size_minus_1),
    bind(vk_comma, k_ctrl_shift, cmd::size_minus_tenth),
    bind('5', k_ctrl_alt, cmd::define_size),
    bind('5', mod_ctrl, cmd::define_spacing),
    // View.
    bind('D', mod_ctrl, cmd::refresh),
    bind('1', mod_ctrl, cmd::zoom_100),
    bind('2', mod_ctrl, cmd::zoom_200),
    bind('3', mod_ctrl, cmd::zoom_300),
    bind('4', mod_ctrl, cmd::zoom_400),
    bind('1', k_ctrl_shift, cmd::zoom_minus_100),
    bind('2', k_ctrl_shift, cmd::zoom_plus_100),
    bind('3', k_ctrl_shift, cmd::zoom_plus_10),
    bind('4', k_ctrl_shift, cmd::zoom_plus_1),
    bind(key_page_up, mod_shift, cmd::zoom_step_in),
    bind(key_page_down, mod_shift, cmd::zoom_step_out),
    bind('Y', k_ctrl_shift, cmd::show_nesting_level),
    bind('Y', k_ctrl_alt, cmd::show_master_baseline),
    bind('Y', k_ctrl_alt_shift, cmd::show_bounds),
    // The caret: with Shift the selection extends from its anchor.
    bind(key_left, 0, cmd::caret_left),
    bind(key_left, mod_shift, cmd::caret_left),
    bind(key_right, 0, cmd::caret_right),
    bind(key_right, mod_shift, cmd::caret_right),
    bind(key_up, 0, cmd::caret_up),
    bind(key_up, mod_shift, cmd::caret_up),
    bind(key_down, 0, cmd::caret_down),
    bind(key_down, mod_shift, cmd::caret_down),
    bind(key_home, 0, cmd::caret_home),
    bind(key_home, mod_shift, cmd::caret_home),
    bind(key_left, mod_ctrl, cmd::caret_home),
    bind(key_left, k_ctrl_shift, cmd::caret_home),
    bind(key_end, 0, cmd::caret_end),
    bind(key_end, mod_shift, cmd::caret_end),
    bind(key_right, mod_ctrl, cmd::caret_end),
    bind(key_right, k_ctrl_shift, cmd::caret_end),
    bind(key_page_up, 0, cmd::caret_top),
    bind(key_page_up, mod_ctrl, cmd::caret_top),
    bind(key_page_up, k_ctrl_shift, cmd::caret_top),
    bind(key_home, mod_ctrl, cmd::caret_top),
    bind(key_home, k_ctrl_shift, cmd::caret_top),
    bind(key_page_down, 0, cmd::caret_bottom),
    bind(key_page_down, mod_ctrl, cmd::caret_bottom),
    bind(key_page_down, k_ctrl_shift, cmd::caret_bottom),
    bind(key_end, mod_ctrl, cmd::caret_bottom),
    bind(key_end, k_ctrl_shift, cmd::caret_bottom),
    bind(key_up, mod_ctrl, cmd::caret_up_to_top),
    bind(key_up, k_ctrl_shift, cmd::caret_up_to_top),
    bind(key_down, mod_ctrl, cmd::caret_down_to_bottom),
    bind(key_down, k_ctrl_shift, cmd::caret_down_to_bottom),
    // Slots, lines and Backspace.
    bind(key_tab, 0, cmd::next_slot),
    bind(key_tab, mod_shift, cmd::previous_slot),
    bind(key_return, 0, cmd::new_line),
    bind(key_backspace, 0, cmd::back_delete),
    bind(key_backspace, mod_shift, cmd::back_delete),
};

// A display name for a key that is not a letter or a digit, used only by chord_text.
struct key_name {
    int key;
    const char* name;
};
// A key missing from this list gets no text from chord_text at all.
constexpr key_name k_key_names[] = {
    {key_backspace, "Backspace"},
    {key_tab, "Tab"},
    {key_return, "Return"},
    {key_escape, "Esc"},
    {key_page_up, "PgUp"},
    {key_page_down, "PgDown"},
    {key_end, "End"},
    {key_home, "Home"},
    {key_left, "Left"},
    {key_up, "Up"},
    {key_right, "Right"},
    {key_down, "Down"},
    {key_insert, "Ins"},
    {key_delete, "Del"},
    {vk_semicolon, ";"},
    {vk_equals, "="},
    {vk_comma, ","},
    {vk_minus, "-"},
    {vk_period, "."},
    {vk_slash, "/"},
    {vk_backquote, "`"},
    {vk_left_bracket, "["},
    {vk_backslash, "\\"},
    {vk_right_bracket, "]"},
    {vk_quote, "'"},
};

// The group of the superscript and subscript templates, and their cells.
constexpr int k_script_group = 2;
// The item indexes within k_script_group that type_text passes to cmd_template for Shift+^ and
// Shift+_.
constexpr int k_superscript_item = 0;
constexpr int k_subscript_item = 1;

}  // namespace

std::span<const key_binding> keymap() { return k_keymap; }

// Caps Lock and the Apps key are masked off before matching, so a Ctrl+Z pressed with Caps Lock on
// still finds undo. The scan is linear and returns the first row with an equal chord, so a later
// row that repeats a chord is never reached. An unbound chord gives 0.
int command_of_chord(key_chord chord) {
    chord.modifiers &= k_bound_modifiers;
    for (const key_binding& b : k_keymap)
        if (b.chord == chord) return b.command;
    return 0;
}

// The first row for the command wins, so row order decides what a menu shows. For example, undo
// shows Ctrl+Z rather than Alt+Backspace because the Ctrl+Z row comes first. A command with no row
// gives a default chord whose key is 0.
key_chord menu_chord(int command) {
    for (const key_binding& b : k_keymap)
        if (b.command == command) return b.chord;
    return {};
}

// Prefixes always come in the order Ctrl, Alt, Shift whatever bits are set. For example, {'C',
// Ctrl|Alt|Shift} gives "Ctrl+Alt+Shift+C".
std::string chord_text(key_chord chord) {
    std::string text;
    if ((chord.modifiers & mod_ctrl) != 0) text += "Ctrl+";
    if ((chord.modifiers & mod_alt) != 0) text += "Alt+";
    if ((chord.modifiers & mod_shift) != 0) text += "Shift+";
    // Only upper-case letters and digits are their own text; any other code has to be found in
    // k_key_names.
    if ((chord.key >= 'A' && chord.key <= 'Z') || (chord.key >= '0' && chord.key <= '9')) {
        text += static_cast<char>(chord.key);
        return text;
    }
    for (const key_name& n : k_key_names) {
        if (n.key == chord.key) return text + n.name;
    }
    // For an unknown key the whole text is dropped, modifier prefixes included.
    return {};
}

std::string menu_text(int command, std::string_view label) {
    std::string text(label);
    const key_chord chord = menu_chord(command);
    // For example, undo with the label "&Undo" becomes "&Undo\tCtrl+Z". A command without a chord
    // keeps its bare label.
    if (chord.key != 0) text += "\t" + chord_text(chord);
    return text;
}

// The command is looked up before the palette tables are tried, but it only runs if neither
// palette table takes the key.
bool press_key(command_context& c, key_chord chord) {
    CQuorvelixDoc& doc = c.doc;
    const int command = command_of_chord(chord);
    // A palette prefix (Ctrl+T, Ctrl+K, Ctrl+G) or an Apps-key palette takes the next key, whatever
    // it is; otherwise the palette shortcuts have the chords the keymap leaves free.
    const bool palette_pending = doc.shortcut_prefix != k_prefix_none || doc.palette_key_state != 0;
    // While a palette is waiting, even a bound chord goes to the palette tables first. If they
    // refuse it, control falls through and the bound command still runs.
    if (palette_pending || command == 0) {
        // Alt is removed because it is not one of the editor's key flags. The shortcut tables see
        // only Ctrl, Shift, Caps Lock and Apps.
        const unsigned flags = chord.modifiers & ~static_cast<unsigned>(mod_alt);
        // The Apps-key palette table is asked only when the magic Apps key is enabled, and only
        // after the shortcut table has refused the key.
        if (doc.handle_shortcut_key(chord.key, flags) ||
            (magic_apps_key_enabled() && doc.handle_palette_key(chord.key, flags))) {
            // This is the same follow-up on_key_command does after a caret command, except that
            // the goal column is always saved because a palette insertion is never a vertical
            // move.
            doc.update_typing_attributes();
            doc.save_cursor_rects();
            doc.save_goal_column();
            doc.extending = false;
            redisplay_after_edit(doc);
            report_change(doc);
            return true;
        }
    }
    if (command == 0) return false;
    // The handler receives the press's full modifiers, Caps Lock included, so caret commands can
    // see Shift and extend the selection.
    c.modifiers = chord.modifiers;
    run_command(c, command);
    return true;
}

void type_text(command_context& c, std::u32string_view text, unsigned modifiers, bool from_input_method) {
    CQuorvelixDoc& e = c.doc;
    if (text.empty()) return;
    if (!from_input_method) {
        // swallow_char drops exactly one keyboard text event and then clears itself. Input-method
        // text never consumes it.
        if (e.swallow_char) {
            e.swallow_char = false;
            return;
        }
        // Keyboard text typed with Ctrl or Alt is left to press_key, so it inserts nothing here.
        if ((modifiers & (mod_ctrl | mod_alt)) != 0) return;
    }
    // Only Shift and Caps Lock reach the editor with a typed character. Input-method text is typed
    // with no flags at all.
    const unsigned flags = from_input_method ? 0 : modifiers & (mod_shift | mod_caps_lock);
    bool typed = false;
    // Whole code points: a character of the input method is never split into bytes.
    for (const char32_t ch : text) {
        // NUL and line feed are always skipped. A carriage return becomes Return only when it
        // comes from the input method, and it is dropped otherwise.
        if (ch == 0 || ch == '\n') continue;
        if (ch == '\r') {
            if (from_input_method) typed = e.cmd_return() || typed;
            continue;
        }
        // Remaining control characters and DEL are dropped silently, without a beep.
        if (ch < 0x20 || ch == 0x7F) continue;
        if (ch > 0xFFFF) {
            // The equation's characters are 16-bit codes: a character beyond them is refused.
            qv::platform::ui().beep(qv::platform::message_icon::error);
            // Only the character that is too wide is refused; the rest of the text is still typed.
            continue;
        }
        // caret_after being non-null stands for something before the caret for the script to
        // attach to. The template is inserted and the function returns at once, so any characters
        // after the ^ or _ in this text are not typed.
        if ((flags & mod_shift) != 0 && e.caret_after != nullptr && (ch == '^' || ch == '_')) {
            e.cmd_template(k_script_group, ch == '^' ? k_superscript_item : k_subscript_item, flags);
            redisplay_after_edit(e);
            return;
        }
        // The call is on the left of ||, so it runs for every character even after typed has
        // become true.
        typed = e.cmd_char(static_cast<std::uint16_t>(ch), flags) || typed;
    }
    redisplay_after_edit(e);
    // The change is reported only when at least one call accepted a character, while the view is
    // redisplayed in every case.
    if (typed) report_change(e);
}

}  // namespace qv::app
