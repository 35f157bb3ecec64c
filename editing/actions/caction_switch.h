#pragma once
// Commands that switch one property of the template or box around the caret in place, without
// touching its content: the frame of a box template, where an operator's limits stand, whether an
// integral sign grows with its integrand, the rule under a box and the space around one line. Each
// keeps the value it replaced, so that undo and redo are the same swap.

#include "core/base/cunit.h"
#include "editing/editor/ceqn_action.h"

class ceq;

// The frame types a box template's frame offers.
inline constexpr int ceqn_frame_type_count = 37;
// The rule under a box (caction_boxunderline): none, as wide as the box, as wide as the widest box.
inline constexpr int box_rule_none = 0;
inline constexpr int box_rule_box_width = 4;
inline constexpr int box_rule_max_width = 8;

// The rule type a box shows now.
int box_rule_type(const ceq* box);

class caction_change_frame_type : public ceqn_action {
public:
    explicit caction_change_frame_type(ceqn_editor* e) : ceqn_action(e, kind_change_frame_type, true) {}
    bool execute() override { return false; }
    // Gives the box template around the caret the frame type; the selection ends either way.
    bool execute(int frame_type);
    bool undo() override { return swap_back(state_done, state_undone); }
    bool redo() override { return swap_back(state_undone, state_done); }

    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    ceq* saved_caret_node = nullptr;
    ceq* saved_caret_box = nullptr;
    ceq* frame = nullptr;
    int other_type = 0;

private:
    bool swap_back(int from, int to);
};

class caction_change_limit_position : public ceqn_action {
public:
    explicit caction_change_limit_position(ceqn_editor* e) : ceqn_action(e, kind_change_limit_position, true) {}
    // Moves the limits of the operator or integral around the caret beside it or under and over it.
    bool execute() override;
    bool undo() override { return switch_back(state_done, state_undone); }
    bool redo() override { return switch_back(state_undone, state_done); }

    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    ceq* templ = nullptr;

private:
    bool switch_back(int from, int to);
};

class caction_change_variable_integral : public ceqn_action {
public:
    explicit caction_change_variable_integral(ceqn_editor* e) : ceqn_action(e, kind_change_variable_integral, true) {}
    // Makes the integral sign around the caret fixed when it grows with its integrand, and the
    // other way round.
    bool execute() override;
    bool undo() override { return switch_back(state_done, state_undone); }
    bool redo() override { return switch_back(state_undone, state_done); }

    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    ceq* templ = nullptr;

private:
    bool switch_back(int from, int to);
};

class caction_boxunderline : public ceqn_action {
public:
    explicit caction_boxunderline(ceqn_editor* e) : ceqn_action(e, kind_boxunderline, true) {}
    bool execute() override { return false; }
    // Gives a box the rule type (box_rule_*); false for a node that is no box or an unchanged type.
    bool execute(ceq* box, int type);
    bool undo() override { return swap_back(state_done, state_undone); }
    bool redo() override { return swap_back(state_undone, state_done); }

    ceq* node = nullptr;
    int other_type = 0;

private:
    bool swap_back(int from, int to);
};

class caction_line_spacing : public ceqn_action {
public:
    explicit caction_line_spacing(ceqn_editor* e) : ceqn_action(e, kind_line_spacing, true) {}
    bool execute() override { return false; }
    // Sets the space before and after the caret's line; false when nothing changes.
    bool execute(int leading_unit, float leading, int trailing_unit, float trailing);
    bool undo() override { return swap_back(state_done, state_undone); }
    bool redo() override { return swap_back(state_undone, state_done); }

    ceq* box = nullptr;
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    cunit other_leading;
    cunit other_trailing;

private:
    bool swap_back(int from, int to);
};
