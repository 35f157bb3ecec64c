// A key press or a click's modifiers as the keymap (app/commands/keymap.h) names them: the view
// and the palettes turn Qt's events into chords and modifiers here, and interpret nothing.
#pragma once

#include <QKeyEvent>

#include "app/commands/keymap.h"

namespace qv::ui {

// The keymap's modifiers of Qt's (Ctrl, Shift, Alt).
unsigned key_modifiers(Qt::KeyboardModifiers modifiers);
// The chord of a key press; key 0 for a key the keymap and the editor do not know.
qv::app::key_chord key_chord_of(const QKeyEvent& event);
// Whether the key is a modifier key alone (Shift, Ctrl, Alt, the Windows and the menu keys).
bool is_modifier_key(int qt_key);

}  // namespace qv::ui
