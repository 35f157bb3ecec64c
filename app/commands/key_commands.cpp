// The commands only keys run: the caret's movements, where the Shift the key was pressed with
// extends the selection from its anchor, and Tab, Return and Backspace. After each the typing
// attributes, the caret rectangles and (but for the vertical moves) the goal column follow the
// caret, and the window shows the result.
#include "app/commands/command_ids.h"
#include "app/commands/command_map.h"
#include "app/commands/keymap.h"

namespace qv::app {

namespace {

enum key_kind : int {
    key_moves = 1,     // Shift extends the selection
    key_vertical = 2,  // the goal column stays for the next vertical move
    key_keeps_apps_palette = 4,
};

template <bool (ceqn_editor::*Command)(), int Kind>
void on_key_command(command_context& c) {
    CQuorvelixDoc& e = c.doc;
    const bool moves = (Kind & key_moves) != 0;
    if (moves && (c.modifiers & mod_shift) != 0) {
        e.extending = true;
        if (e.selection_active == 0) {
            e.anchor_box = e.caret_box;
            e.anchor_node = e.caret_after;
        }
    }
    (e.*Command)();
    // An Apps-key palette waiting for its cell is given up by any other key but Tab.
    if ((Kind & key_keeps_apps_palette) == 0 && (c.modifiers & mod_ctrl) == 0) e.palette_key_state = 0;
    if (e.extending) e.extend_selection_to_cursor();
    e.update_typing_attributes();
    e.save_cursor_rects();
    if ((Kind & key_vertical) == 0) e.save_goal_column();
    e.extending = false;
    redisplay_after_edit(e);
    report_change(e);
}

constexpr command_entry k_key_commands[] = {
    {cmd::caret_left, "Left", on_key_command<&ceqn_editor::cmd_left, key_moves>, nullptr},
    {cmd::caret_right, "Right", on_key_command<&ceqn_editor::cmd_right, key_moves>, nullptr},
    {cmd::caret_up, "Up", on_key_command<&ceqn_editor::cmd_up, key_moves | key_vertical>, nullptr},
    {cmd::caret_down, "Down", on_key_command<&ceqn_editor::cmd_down, key_moves | key_vertical>, nullptr},
    {cmd::caret_home, "Start of Line", on_key_command<&ceqn_editor::cmd_home, key_moves>, nullptr},
    {cmd::caret_end, "End of Line", on_key_command<&ceqn_editor::cmd_end, key_moves>, nullptr},
    {cmd::caret_top, "Top", on_key_command<&ceqn_editor::cmd_top, key_moves>, nullptr},
    {cmd::caret_bottom, "Bottom", on_key_command<&ceqn_editor::cmd_bottom, key_moves>, nullptr},
    {cmd::caret_up_to_top, "Up to the Top", on_key_command<&ceqn_editor::cmd_top, key_moves | key_vertical>, nullptr},
    {cmd::caret_down_to_bottom, "Down to the Bottom",
     on_key_command<&ceqn_editor::cmd_bottom, key_moves | key_vertical>, nullptr},
    {cmd::next_slot, "Next Slot", on_key_command<&ceqn_editor::cmd_tab, key_keeps_apps_palette>, nullptr},
    {cmd::previous_slot, "Previous Slot", on_key_command<&ceqn_editor::cmd_backtab, key_keeps_apps_palette>, nullptr},
    {cmd::new_line, "New Line", on_key_command<&ceqn_editor::cmd_return, 0>, nullptr},
    {cmd::back_delete, "Delete Back", on_key_command<&ceqn_editor::cmd_backdelete, 0>, nullptr},
};

}  // namespace

std::span<const command_entry> key_commands() { return k_key_commands; }

}  // namespace qv::app
