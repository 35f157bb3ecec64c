// The document's command map: every menu command of an equation window as an id with its menu
// text, its handler and the update handler that enables, checks or renames its menu item. The
// families live in their own units (edit, view, style, structure, speech); the GUI builds its menus
// and tool bar from the map (menu_layout.h) and runs the handlers through run_command, so every
// command runs and is tested without a window.
#pragma once

#include <span>
#include <string>

#include "app/document/quorvelix_doc.h"

namespace qv::app {

// What the commands ask of the window around the document. The GUI implements it over Qt; tests
// and headless programs record the requests.
class command_services {
public:
    virtual ~command_services() = default;
    // The main frame's zoom box shows a zoom (percent).
    virtual void show_zoom(int percent) = 0;
    // Opens an http or https address with the desktop's web browser; false when it could not.
    virtual bool open_web_address(const std::string& address) = 0;
    // Reads spoken text aloud with the speech voice, stopping what it was saying; false when no
    // voice is available.
    virtual bool speak(const std::string& text) = 0;
    // The clipboard's offer, for the enabling of Paste and Paste as Text.
    virtual bool clipboard_has_text() = 0;
    virtual bool clipboard_has_equation() = 0;
    // The window's print command, the page setup its prints use, and closing the document's
    // window (which asks to save).
    virtual void print() = 0;
    virtual void print_setup() = 0;
    virtual void close_window() = 0;
};

struct command_context {
    CQuorvelixDoc& doc;
    command_services& services;
    // The modifiers of the key press or click that runs the command (key_modifier bits, keymap.h):
    // a command reads them here, never from the keyboard while it runs.
    unsigned modifiers = 0;
};

// What an update handler says of a menu item: enabled, whether it is a checked item and is
// checked, and the text it reads (empty: the map's text; a handler names the chord with menu_text).
struct command_ui {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    std::string text;
};

using command_handler = void (*)(command_context&);
using command_update = void (*)(command_context&, command_ui&);

struct command_entry {
    int id;
    // The menu text with its mnemonic ("&"). In command_map() and find_command() it is followed,
    // after a tab, by the command's chord from the keymap (keymap.h); the families write none.
    const char* text;
    command_handler handler;
    // Null: always enabled, never checked.
    command_update update;
};

// The whole map, ordered by id.
std::span<const command_entry> command_map();
const command_entry* find_command(int id);
// Runs a command's handler; false when the map has no such id.
bool run_command(command_context& context, int id);
// What the command's update handler says (a command without one: enabled).
command_ui update_command(command_context& context, int id);

// The families, each in its own unit.
std::span<const command_entry> edit_commands();
std::span<const command_entry> view_commands();
std::span<const command_entry> style_commands();
std::span<const command_entry> structure_commands();
std::span<const command_entry> speech_commands();
// The commands only keys run: caret movement, Tab, Return, Delete and Backspace (key_commands.cpp).
std::span<const command_entry> key_commands();

// The full re-display that ends nearly every command: the whole tree laid out again, the cursor
// rectangles and goal column stored, then the window brought up to date as redisplay does.
void view_refresh(CQuorvelixDoc& doc);
// The re-display after an edit, the one sequence every window update ends in: the root laid out
// again where it changed, the view scrolled to the cursor, the scroll sizes and position set, the
// picture repainted and shown.
void redisplay(CQuorvelixDoc& doc, document_view& view);
// redisplay on the document's view (nothing without one).
void redisplay_after_edit(CQuorvelixDoc& doc);
// The document's modified flag taken from the editor's.
void report_change(CQuorvelixDoc& doc);

// The message of a command whose work another part of the program does not offer yet.
inline constexpr const char* k_not_available_format = "%s is not available yet.";
void report_not_available(const char* what);

}  // namespace qv::app
