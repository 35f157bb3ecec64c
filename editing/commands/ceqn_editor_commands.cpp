// The command methods: each makes its command object, runs it, and keeps it for undo or deletes it.
#include <new>

#include "editing/actions/caction_delete.h"
#include "editing/actions/caction_move.h"
#include "editing/actions/caction_switch.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/caction_char.h"

namespace {

// A movement or Select All: run once and dropped; a successful one ends a run of typing.
template <class Action>
bool run_never_kept(ceqn_editor& e) {
    // On allocation failure the history is dropped, as for every command. The action is always
    // deleted after it runs, because these commands are never undone.
    auto* action = new (std::nothrow) Action(&e);
    if (action == nullptr) {
        e.action_mgr.reset();
        return false;
    }
    const bool ran = action->execute();
    delete action;
    // Only a successful move ends a typing run: after typing "ab", Left, then "c", the "c" becomes
    // an undo step of its own. A failed move leaves the run open.
    if (ran) e.action_mgr.merging = false;
    return ran;
}

// An undoable command: made, run with its arguments, then kept or deleted.
template <class Action, class Run>
bool run_undoable(ceqn_editor& e, Run run, bool merge_after = false) {
    // merge_after is true only for typing and Return, so the next keystroke of the same kind can
    // extend this action instead of making a new one.
    auto* action = new (std::nothrow) Action(&e);
    if (action == nullptr) {
        e.action_mgr.reset();
        return false;
    }
    const bool ran = run(*action);
    return e.keep_action(action, ran, merge_after);
}

}  // namespace

// A failed action is deleted and ends any run. A successful one first empties the redo stack,
// since a new edit makes the undone steps unreachable, then is offered to the undo stack.
bool ceqn_editor::keep_action(ceqn_action* action, bool ran, bool merge_after) {
    if (!ran) {
        action_mgr.merging = false;
        delete action;
        return false;
    }
    action_mgr.clear_redo();
    action_mgr.merging = false;
    // push_undo refuses an action that is not undoable, not in the done state, or arrives when the
    // history has no slots; it is deleted here, yet the command still counts as done.
    if (!action_mgr.push_undo(action)) delete action;
    // The run flag is set only after the push, so that this action becomes the target that
    // merge_target finds.
    action_mgr.merging = merge_after;
    return true;
}

// Returns the top undo action only while a run is open and its kind matches: after typing "a",
// typing "b" finds that caction_char and extends it, whereas after a move it finds nothing.
ceqn_action* ceqn_editor::merge_target(std::int32_t kind) const {
    if (!action_mgr.merging) return nullptr;
    ceqn_action* top = action_mgr.last_undo();
    return top != nullptr && top->kind == kind ? top : nullptr;
}

bool ceqn_editor::cmd_left() { return run_never_kept<caction_left>(*this); }
bool ceqn_editor::cmd_right() { return run_never_kept<caction_right>(*this); }
bool ceqn_editor::cmd_up() { return run_never_kept<caction_up>(*this); }
bool ceqn_editor::cmd_down() { return run_never_kept<caction_down>(*this); }
bool ceqn_editor::cmd_home() { return run_never_kept<caction_home>(*this); }
bool ceqn_editor::cmd_end() { return run_never_kept<caction_end>(*this); }
bool ceqn_editor::cmd_top() { return run_never_kept<caction_top>(*this); }
bool ceqn_editor::cmd_bottom() { return run_never_kept<caction_bottom>(*this); }
bool ceqn_editor::cmd_tab() { return run_never_kept<caction_tab>(*this); }
bool ceqn_editor::cmd_backtab() { return run_never_kept<caction_backtab>(*this); }
bool ceqn_editor::cmd_selectall() { return run_never_kept<caction_selectall>(*this); }

// Zooming never touches the run flag and is always deleted, whatever it returns.
bool ceqn_editor::cmd_viewrate(int percent) {
    auto* action = new (std::nothrow) caction_viewrate(this);
    if (action == nullptr) {
        action_mgr.reset();
        return false;
    }
    // Zooming leaves a run of typing going.
    const bool ran = action->execute(percent);
    delete action;
    return ran;
}

// These go through run_undoable without merging, so success or failure always ends a typing run.
bool ceqn_editor::cmd_change_frame_type(int frame_type) {
    return run_undoable<caction_change_frame_type>(*this, [&](auto& a) { return a.execute(frame_type); });
}

bool ceqn_editor::cmd_change_limit_position() {
    return run_undoable<caction_change_limit_position>(*this, [](auto& a) { return a.execute(); });
}

bool ceqn_editor::cmd_change_variable_integral() {
    return run_undoable<caction_change_variable_integral>(*this, [](auto& a) { return a.execute(); });
}

bool ceqn_editor::cmd_boxunderline(ceq* box, int type) {
    if (box == nullptr) return false;
    return run_undoable<caction_boxunderline>(*this, [&](auto& a) { return a.execute(box, type); });
}

bool ceqn_editor::cmd_line_spacing(int leading_unit, float leading, int trailing_unit, float trailing) {
    return run_undoable<caction_line_spacing>(
        *this, [&](auto& a) { return a.execute(leading_unit, leading, trailing_unit, trailing); });
}

// dynamic_cast yields null both when there is no target and when the top action of this kind is
// some other class, so the code then falls through to a new action.
bool ceqn_editor::cmd_char(std::uint16_t ch, unsigned flags) {
    if (auto* run = dynamic_cast<caction_char*>(merge_target(kind_char))) {
        // If extending the run fails, the run ends and no new action is tried for this keystroke.
        if (run->execute(ch, flags)) return true;
        action_mgr.merging = false;
        return false;
    }
    return run_undoable<caction_char>(
        *this, [&](auto& a) { return a.execute(ch, flags); }, true);
}

// Return follows the same extend-or-start pattern as typing, with its own kind, so Return never
// merges into a run of typed characters.
bool ceqn_editor::cmd_return() {
    if (auto* run = dynamic_cast<caction_return*>(merge_target(kind_return))) {
        if (run->execute()) return true;
        action_mgr.merging = false;
        return false;
    }
    return run_undoable<caction_return>(
        *this, [](auto& a) { return a.execute(); }, true);
}

namespace {

// Delete and Backspace: a press continues the run on top of the undo stack when it removes one
// more ordinary node; a new action starts a run only when it removed an ordinary node.
template <class Action>
bool press_delete(ceqn_editor& e, std::int32_t kind) {
    auto* run = dynamic_cast<Action*>(e.merge_target(kind));
    // Even while a run is open, a new action is made when the top one says it cannot take one more
    // removal.
    if (run != nullptr && run->can_continue_run()) {
        if (run->execute()) return true;
        e.action_mgr.merging = false;
        return false;
    }
    auto* action = new (std::nothrow) Action(&e);
    if (action == nullptr) {
        e.action_mgr.reset();
        return false;
    }
    const bool ran = action->execute();
    // A run starts only when nothing was selected and the removed node was an ordinary one;
    // removing a selection or a special node stands as an undo step of its own.
    const bool merge = ran && action->selection_delete == nullptr && action->info.tag == ceqn_delete_info::tag_normal;
    return e.keep_action(action, ran, merge);
}

}  // namespace

// Delete and Backspace use different kinds, so switching from one to the other starts a new undo
// step.
bool ceqn_editor::cmd_delete() { return press_delete<caction_delete>(*this, kind_delete); }
bool ceqn_editor::cmd_backdelete() { return press_delete<caction_backdelete>(*this, kind_backdelete); }
