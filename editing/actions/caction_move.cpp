#include "editing/actions/caction_move.h"

#include "core/model/ceqn_scale.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/editor/ceqn_selection_targets.h"

bool caction_movement::execute() {
    if (state != state_created || editor == nullptr) return false;
    if (editor->extending && ceqn_is_sub_object(editor->caret_after)) {
        // A selected fraction bar or accent has no place in its owner's row to extend from: the
        // extension starts at the caret after the owner, as if the owner had been clicked.
        editor->end_selection();
        editor->caret_off_sub_object();
        editor->anchor_box = editor->caret_box;
        editor->anchor_node = editor->caret_after;
    }
    if (editor->selection_active != 0 && !editor->extending) {
        if (toward_start_) {
            editor->collapse_to_selection_start();
        } else {
            editor->collapse_to_selection_end();
        }
        editor->end_selection();
        // A selected fraction bar or accent is no place for the caret: it stands after the
        // sub-object's owner, in the owner's box.
        editor->caret_off_sub_object();
    } else {
        move();
    }
    editor->typing_attributes_stale = 1;
    editor->save_cursor_rects();
    if (!vertical_) editor->save_goal_column();
    state = state_done;
    return true;
}

void caction_left::move() {
    if (editor->extending) {
        editor->extend_step_left();
    } else {
        editor->step_left();
    }
}

void caction_right::move() {
    if (editor->extending) {
        editor->extend_step_right();
    } else {
        editor->step_right();
    }
}

void caction_up::move() { editor->move_up(editor->goal_x); }
void caction_down::move() { editor->move_down(editor->goal_x); }
void caction_home::move() { editor->caret_to_box_start(); }
void caction_end::move() { editor->caret_to_box_end(); }
void caction_top::move() { editor->caret_to_top(); }
void caction_bottom::move() { editor->caret_to_bottom(); }
void caction_tab::move() { editor->tab(); }
void caction_backtab::move() { editor->backtab(); }

bool caction_selectall::execute() {
    if (state != state_created || editor == nullptr || !editor->select_all_in_root()) return false;
    state = state_done;
    return true;
}

bool caction_viewrate::execute(int percent) {
    if (editor == nullptr || !ceqn_zoom_in_range(percent)) return false;
    editor->set_flag_recursive(editor->root, CEQ_FRESH | CEQ_NEEDS_LAYOUT, true);
    editor->set_flag_recursive(editor->root, CEQ_LAID_OUT, false);
    ceqn_set_scale(*editor, static_cast<std::uint32_t>(percent));
    editor->save_cursor_rects();
    editor->save_goal_column();
    state = state_done;
    return true;
}
