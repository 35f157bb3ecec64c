#pragma once
// Nudges of the selection: one step left, right, up or down, or an exact offset (Reset Nudge sets
// (0, 0)). Each keeps every moved node's offset before and after, so that undo gives each node its
// own old offset back, also where a node refused a step at the limit or the nodes had different
// offsets before.

#include <cstdint>
#include <vector>

#include "core/base/mypoint.h"
#include "editing/editor/ceqn_action.h"
#include "editing/editor/ceqn_editor.h"

class caction_nudge : public ceqn_action {
public:
    caction_nudge(ceqn_editor* e, std::int32_t kind_) : ceqn_action(e, kind_, true) {}
    bool execute() override { return false; }
    bool undo() override { return put_back(state_done, state_undone); }
    bool redo() override { return put_back(state_undone, state_done); }

    struct moved {
        ceq* node;
        mypoint before;
        mypoint after;
    };
    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    std::vector<moved> nodes;

protected:
    // Refused without a selection or when no copy of it can be made (an empty selected box, a
    // range whose ends are one node); then runs `move` and records what it moved.
    template <class Move>
    bool run(Move move);

private:
    bool put_back(int from, int to);
};

// A step of one layout unit at the current zoom, in the direction (dx, dy) of -1, 0 or 1.
class caction_nudge_step : public caction_nudge {
public:
    caction_nudge_step(ceqn_editor* e, std::int32_t kind_, int dx_, int dy_)
        : caction_nudge(e, kind_), dx(dx_), dy(dy_) {}
    bool execute() override;

    const int dx;
    const int dy;
    int step = 0;
};

class caction_nudgeleft : public caction_nudge_step {
public:
    explicit caction_nudgeleft(ceqn_editor* e) : caction_nudge_step(e, kind_nudgeleft, -1, 0) {}
};
class caction_nudgeright : public caction_nudge_step {
public:
    explicit caction_nudgeright(ceqn_editor* e) : caction_nudge_step(e, kind_nudgeright, 1, 0) {}
};
class caction_nudgeup : public caction_nudge_step {
public:
    explicit caction_nudgeup(ceqn_editor* e) : caction_nudge_step(e, kind_nudgeup, 0, -1) {}
};
class caction_nudgedown : public caction_nudge_step {
public:
    explicit caction_nudgedown(ceqn_editor* e) : caction_nudge_step(e, kind_nudgedown, 0, 1) {}
};

class caction_nudge_set : public caction_nudge {
public:
    explicit caction_nudge_set(ceqn_editor* e) : caction_nudge(e, kind_nudge_set) {}
    using caction_nudge::execute;
    // Values beyond -960..960 are clamped with a beep.
    bool execute(int x, int y);
};
