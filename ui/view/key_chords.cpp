/*
 * Turns Qt key events into the keymap's chords. Letters and digits map straight across, and named
 * keys go through a table. Punctuation, including the shifted symbols of the US layout, is first
 * taken back to its unshifted key and then looked up. Modifiers become the keymap's flags.
 */
#include "ui/view/key_chords.h"

#include "editing/palette/shortcut_keys.h"

namespace qv::ui {

namespace {

// A shifted symbol of the US layout back to the key that types it.
int unshifted_key(int qt_key) {
    // Qt's codes for these symbols equal their characters. Shift+1 arrives as '!' and is taken
    // back to '1'.
    static constexpr struct {
        int symbol;
        int key;
    } k_shifted[] = {{'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'},  {'^', '6'}, {'&', '7'},
                     {'*', '8'}, {'(', '9'}, {')', '0'}, {':', ';'}, {'+', '='},  {'<', ','}, {'_', '-'},
                     {'>', '.'}, {'?', '/'}, {'~', '`'}, {'{', '['}, {'|', '\\'}, {'"', '\''}};
    for (const auto& s : k_shifted)
        if (s.symbol == qt_key) return s.key;
    // Any key not in the table comes back unchanged, so unshifted punctuation passes straight
    // through.
    return qt_key;
}

// The keymap's key of a Qt key; 0 for a key it does not know.
int key_of(int qt_key) {
    using namespace qv::app;
    // Letters are always uppercase 'A'..'Z' (Qt::Key_C gives 'C'), because Shift is carried in the
    // modifiers instead.
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
    static constexpr struct {
        int qt;
        int key;
    } k_named[] = {
        {Qt::Key_Backspace, key_backspace},
        {Qt::Key_Tab, key_tab},
        {Qt::Key_Backtab, key_tab},
        {Qt::Key_Return, key_return},
        {Qt::Key_Enter, key_return},
        {Qt::Key_Escape, key_escape},
        {Qt::Key_PageUp, key_page_up},
        {Qt::Key_PageDown, key_page_down},
        {Qt::Key_End, key_end},
        {Qt::Key_Home, key_home},
        {Qt::Key_Left, key_left},
        {Qt::Key_Up, key_up},
        {Qt::Key_Right, key_right},
        {Qt::Key_Down, key_down},
        {Qt::Key_Insert, key_insert},
        {Qt::Key_Delete, key_delete},
    };
    for (const auto& n : k_named)
        if (n.qt == qt_key) return n.key;
    static constexpr struct {
        int character;
        int key;
    } k_punctuation[] = {
        {';', vk_semicolon},  {'=', vk_equals},        {',', vk_comma},     {'-', vk_minus},
        {'.', vk_period},     {'/', vk_slash},         {'`', vk_backquote}, {'[', vk_left_bracket},
        {'\\', vk_backslash}, {']', vk_right_bracket}, {'\'', vk_quote},
    };
    // Shift+= arrives as '+', becomes '=' and then vk_equals. Shift+1 arrives as '!', becomes '1',
    // matches no punctuation, and is returned as '1' below.
    const int base = unshifted_key(qt_key);
    for (const auto& p : k_punctuation)
        if (p.character == base) return p.key;
    if (base >= '0' && base <= '9') return base;
    // Unknown keys give 0. The chord still carries the modifiers.
    return 0;
}

}  // namespace

unsigned key_modifiers(Qt::KeyboardModifiers m) {
    unsigned modifiers = 0;
    // Only Ctrl, Shift and Alt are carried. Meta and the keypad flag are dropped.
    if (m.testFlag(Qt::ControlModifier)) modifiers |= qv::app::mod_ctrl;
    if (m.testFlag(Qt::ShiftModifier)) modifiers |= qv::app::mod_shift;
    if (m.testFlag(Qt::AltModifier)) modifiers |= qv::app::mod_alt;
    return modifiers;
}

qv::app::key_chord key_chord_of(const QKeyEvent& event) {
    return {key_of(event.key()), key_modifiers(event.modifiers())};
}

bool is_modifier_key(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Menu:
            return true;
        default:
            return false;
    }
}

}  // namespace qv::ui
