/*
 * Keeps a bounded undo and redo history of command objects. Both stacks reserve depth null slots
 * up front, and their counts track the slots in use. A full undo stack drops its oldest action,
 * while a full redo stack refuses. Undo and redo move the top action across and delete it when the
 * other stack refuses it; both end any typing run.
 */
#include "editing/editor/ceqn_action_mgr.h"

#include <vector>

ceqn_action_mgr::ceqn_action_mgr(unsigned depth_) : depth(depth_), undo_stack(true), redo_stack(true) {
    // A depth of 0 reserves nothing, and every push is then refused.
    if (depth == 0) return;
    const std::vector<ceqn_action*> empty(depth, nullptr);
    // Without its slots a stack takes nothing; the editor then works without history.
    if (!undo_stack.append(empty.data(), depth) || !redo_stack.append(empty.data(), depth)) depth = 0;
}

ceqn_action* ceqn_action_mgr::last_undo() const {
    ceqn_action* top = nullptr;
    if (undo_count == 0 || !undo_stack.get(undo_count - 1, &top)) return nullptr;
    return top;
}

bool ceqn_action_mgr::push_undo(ceqn_action* action) {
    if (action == nullptr || !action->undoable || action->state != ceqn_action::state_done) return false;
    // A stack with fewer than depth slots means the reservation failed, so the history stays off.
    if (depth == 0 || undo_stack.count() < depth) return false;
    if (undo_count < depth) {
        undo_stack.set(undo_count++, action);
        return true;
    }
    // Full stack: with depth 3 holding A, B and C, pushing D deletes A, shifts B and C down to
    // slots 0 and 1, and puts D in slot 2; the count stays 3.
    ceqn_action* oldest = nullptr;
    undo_stack.get(0, &oldest);
    delete oldest;
    for (unsigned i = 1; i < depth; ++i) {
        ceqn_action* moved = nullptr;
        undo_stack.get(i, &moved);
        undo_stack.set(i - 1, moved);
    }
    undo_stack.set(depth - 1, action);
    return true;
}

bool ceqn_action_mgr::push_redo(ceqn_action* action) {
    if (action == nullptr || !action->undoable || action->state != ceqn_action::state_undone) return false;
    // A full redo stack refuses the action, and undo then deletes it.
    if (redo_count >= depth || redo_stack.count() < depth) return false;
    redo_stack.set(redo_count++, action);
    return true;
}

void ceqn_action_mgr::clear_stack(myclassarray<ceqn_action>& stack, unsigned& count) {
    for (unsigned i = 0; i < count; ++i) {
        ceqn_action* action = nullptr;
        stack.get(i, &action);
        // The slot is nulled before the delete, so the stack never holds a freed pointer.
        stack.set(i, nullptr);
        delete action;
    }
    count = 0;
}

void ceqn_action_mgr::clear_redo() { clear_stack(redo_stack, redo_count); }

bool ceqn_action_mgr::undo() {
    if (undo_count == 0) return false;
    merging = false;
    ceqn_action* action = nullptr;
    undo_stack.get(undo_count - 1, &action);
    undo_stack.set(undo_count - 1, nullptr);
    --undo_count;
    // The action's own result is ignored. push_redo accepts it only in the undone state, so an
    // action that did not reach that state is deleted here.
    action->undo();
    if (!push_redo(action)) delete action;
    return true;
}

bool ceqn_action_mgr::redo() {
    if (redo_count == 0) return false;
    merging = false;
    ceqn_action* action = nullptr;
    redo_stack.get(redo_count - 1, &action);
    redo_stack.set(redo_count - 1, nullptr);
    --redo_count;
    // As in undo: an action left outside the done state is refused by push_undo and deleted, while
    // the call still reports true.
    action->redo();
    if (!push_undo(action)) delete action;
    return true;
}

void ceqn_action_mgr::reset() {
    clear_stack(undo_stack, undo_count);
    clear_stack(redo_stack, redo_count);
    merging = false;
}
