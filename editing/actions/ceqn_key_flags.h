#pragma once
// The modifiers of a key press or a click, as the window reads them from its event and hands them
// to the command: a command never asks the keyboard for them while it runs.

enum ceqn_key_flags : unsigned {
    ceqn_key_ctrl = 1,
    ceqn_key_shift = 2,
    ceqn_key_caps_lock = 4,  // Caps Lock toggled on
    ceqn_key_apps = 8,       // the Apps (context-menu) key held
};
