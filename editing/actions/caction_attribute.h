#pragma once
// Commands that change how the selected part of an equation looks: face, size level, style, colour,
// the font dialog's name, face and point size, and Math Default. Each takes a copy of the selection
// before the change; undo swaps the selected nodes' attributes with the copy's, and redo swaps them
// back, so one exchange serves both ways whatever the command changed. The background colour of a
// box, a box template's frame or the equation keeps the value it replaced instead.

#include <cstdint>

#include "core/base/mystring.h"
#include "editing/editor/ceqn_action.h"
#include "editing/editor/ceqn_editor.h"

// The message of the size, style and face commands run without a selection.
inline constexpr const char* ceqn_select_first_message =
    "Please select a part before you apply this command.\n\nQuorvelix automatically applies the default setting while "
    "typing. So some settings should be applied after typing.\n";

class caction_attribute : public ceqn_action {
public:
    caction_attribute(ceqn_editor* e, std::int32_t kind_) : ceqn_action(e, kind_, true) {}
    bool execute() override { return false; }
    bool undo() override { return exchange(state_done, state_undone); }
    bool redo() override { return exchange(state_undone, state_done); }

    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    ceqn_selection_copy copy;

protected:
    // The common execute: refused without a selection (with the message when `tell`), then the
    // copy, the change, the refresh.
    template <class Apply>
    bool run(bool tell, Apply apply);

private:
    bool exchange(int from, int to);
};

class caction_face : public caction_attribute {
public:
    explicit caction_face(ceqn_editor* e) : caction_attribute(e, kind_face) {}
    using caction_attribute::execute;
    // bits: 1 bold, 2 italic; on sets them, off clears them.
    bool execute(int bits, bool on);
};

class caction_eqsize : public caction_attribute {
public:
    explicit caction_eqsize(ceqn_editor* e) : caction_attribute(e, kind_eqsize) {}
    using caction_attribute::execute;
    bool execute(int level);
};

class caction_eqstyle : public caction_attribute {
public:
    explicit caction_eqstyle(ceqn_editor* e) : caction_attribute(e, kind_eqstyle) {}
    using caction_attribute::execute;
    bool execute(int style);
};

class caction_color : public caction_attribute {
public:
    explicit caction_color(ceqn_editor* e) : caction_attribute(e, kind_color) {}
    using caction_attribute::execute;
    bool execute(int color_id);
};

class caction_fontdlg : public caction_attribute {
public:
    explicit caction_fontdlg(ceqn_editor* e) : caction_attribute(e, kind_fontdlg) {}
    using caction_attribute::execute;
    bool execute(const mystring& name, bool apply_name, int face, bool apply_face, float size, bool apply_size,
                 bool face_on, bool size_relative);
};

class caction_defaultstyle : public caction_attribute {
public:
    explicit caction_defaultstyle(ceqn_editor* e) : caction_attribute(e, kind_defaultstyle) {}
    bool execute() override;
};

class caction_backcolor : public ceqn_action {
public:
    explicit caction_backcolor(ceqn_editor* e) : ceqn_action(e, kind_backcolor, true) {}
    bool execute() override { return false; }
    // A null target: the equation's own background.
    bool execute(int color_id, ceq* target);
    bool undo() override { return swap_back(state_done, state_undone); }
    bool redo() override { return swap_back(state_undone, state_done); }

    // The caret and the selection as the colour found them: undo and redo put both back together.
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    std::uint8_t saved_selecting = 0;
    ceq* target = nullptr;
    int other_color = 0;

private:
    bool swap_back(int from, int to);
};
