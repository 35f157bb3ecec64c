#pragma once
// Alignment commands: the line alignment of multi-line boxes and matrices (of a selection, or of the
// one around the caret), and the alignment fields of the nearest fence, fraction-like template,
// script or operator with limits around the caret. A selection is undone through its copy; the
// others keep the value they replaced, so that undo and redo are one swap.

#include <cstdint>

#include "editing/editor/ceqn_action.h"
#include "editing/editor/ceqn_editor.h"

class caction_align : public ceqn_action {
public:
    explicit caction_align(ceqn_editor* e) : ceqn_action(e, kind_align, true) {}
    bool execute() override { return false; }
    // flags: bit 1 the horizontal value h, bit 2 the vertical value v.
    bool execute(int flags, int h, int v);
    bool undo() override { return swap_back(state_done, state_undone); }
    bool redo() override { return swap_back(state_undone, state_done); }

    bool with_selection = false;
    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    ceqn_selection_copy copy;
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    ceq* target = nullptr;
    int other_h = 0;
    int other_v = 0;

private:
    bool swap_back(int from, int to);
};

// The fence mode, template alignment, limit alignment and script alignment at the caret: one value
// (two for scripts) swapped with the template's.
class caction_template_align : public ceqn_action {
public:
    enum class field { fence_mode, template_align, largeop_align, script_align };
    caction_template_align(ceqn_editor* e, std::int32_t kind_, field which_)
        : ceqn_action(e, kind_, true), which(which_) {}
    bool execute() override { return false; }
    bool execute(int value, int second = 0);
    bool undo() override { return swap_back(state_done, state_undone); }
    bool redo() override { return swap_back(state_undone, state_done); }

    const field which;
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    int other = 0;
    int other_second = 0;

private:
    bool set(int value, int second);
    bool swap_back(int from, int to);
};

class caction_fence_align : public caction_template_align {
public:
    explicit caction_fence_align(ceqn_editor* e) : caction_template_align(e, kind_fence_align, field::fence_mode) {}
};
class caction_root_align : public caction_template_align {
public:
    explicit caction_root_align(ceqn_editor* e) : caction_template_align(e, kind_root_align, field::template_align) {}
};
class caction_largeop_align : public caction_template_align {
public:
    explicit caction_largeop_align(ceqn_editor* e) : caction_template_align(e, kind_align, field::largeop_align) {}
};
class caction_scriptbox_align : public caction_template_align {
public:
    explicit caction_scriptbox_align(ceqn_editor* e)
        : caction_template_align(e, kind_scriptbox_align, field::script_align) {}
};

class caction_fence_height : public ceqn_action {
public:
    explicit caction_fence_height(ceqn_editor* e) : ceqn_action(e, kind_fence_height, true) {}
    bool execute() override { return false; }
    // Refused for a node that is no fence template.
    bool execute(ceq* fence, int level);
    bool undo() override { return swap_back(state_done, state_undone); }
    bool redo() override { return swap_back(state_undone, state_done); }

    ceq* fence = nullptr;
    // The caret and the selection of the other state, swapped in together.
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    std::uint8_t saved_selecting = 0;
    int other_level = 0;

private:
    bool swap_back(int from, int to);
};
