#pragma once
// The undo and redo stacks of one editor. Each stack has `depth` slots (the oldest action at slot
// 0, the top at the count minus 1; slots above the count are null); the manager owns every action
// on them and deletes one whenever it drops it. The merge flag lets the commands that type, split
// lines or delete one node at a time run the action on top of the undo stack again, so that a
// run of them undoes as one step; the manager clears it but never tests it.

#include "core/base/myclassarray.h"
#include "editing/editor/ceqn_action.h"

class ceqn_action_mgr {
public:
    explicit ceqn_action_mgr(unsigned depth);
    ceqn_action_mgr(const ceqn_action_mgr&) = delete;
    ceqn_action_mgr& operator=(const ceqn_action_mgr&) = delete;
    virtual ~ceqn_action_mgr() = default;

    bool can_undo() const { return undo_count != 0; }
    bool can_redo() const { return redo_count != 0; }
    // The top of the undo stack, left there; null when empty.
    ceqn_action* last_undo() const;

    // Takes a done, undoable action; a full stack deletes its oldest action to make room. False
    // (the action not taken) for a null, never-kept or not-done action.
    bool push_undo(ceqn_action* action);
    // Takes an undone, undoable action while the redo stack has room.
    bool push_redo(ceqn_action* action);
    void clear_redo();

    // Undoes the top action and moves it to the redo stack (redo: the other way); false on an empty
    // stack. An action that the other stack does not take is deleted.
    bool undo();
    bool redo();

    // Drops the whole history. The depth stays: the stacks keep their slots, so the history works
    // again from the next push on.
    void reset();

    unsigned depth;
    unsigned undo_count = 0;
    unsigned redo_count = 0;
    myclassarray<ceqn_action> undo_stack;
    myclassarray<ceqn_action> redo_stack;
    bool merging = false;

private:
    static void clear_stack(myclassarray<ceqn_action>& stack, unsigned& count);
};
