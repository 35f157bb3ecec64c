#pragma once
// An editing command as an object. The editor's command method makes one, runs it, and keeps it on
// the undo stack (undoable commands that did something) or deletes it. Execute does the work the
// first time; undo and redo swap the tree between the states before and after it.

#include <cstdint>

class ceqn_editor;

// The kind of every command object. The gaps (9, 10, 11, 18, 30, 36) are numbers no command uses;
// the large-operator alignment shares kind_align with the template alignment.
enum ceqn_action_kind : std::int32_t {
    kind_align = 1,
    kind_backdelete = 2,
    kind_blockdelete = 3,
    kind_bottom = 4,
    kind_backtab = 5,
    kind_char = 6,
    kind_copy = 7,
    kind_cut = 8,
    kind_delete = 12,
    kind_down = 13,
    kind_end = 14,
    kind_eqsize = 15,
    kind_eqstyle = 16,
    kind_face = 17,
    kind_home = 19,
    kind_left = 20,
    kind_macro = 21,
    kind_nudgedown = 22,
    kind_nudgeleft = 23,
    kind_nudgeright = 24,
    kind_nudgeup = 25,
    kind_paste = 26,
    kind_return = 27,
    kind_right = 28,
    kind_selectall = 29,
    kind_symbol = 31,
    kind_tab = 32,
    kind_template = 33,
    kind_top = 34,
    kind_up = 35,
    kind_viewrate = 37,
    kind_fontdlg = 38,
    kind_defaultstyle = 39,
    kind_definestylesheet = 40,
    kind_color = 41,
    kind_copyAsTeX = 42,
    kind_matrix_add = 43,
    kind_matrix_del = 44,
    kind_matrix_change = 45,
    kind_nudge_set = 46,
    kind_fence_align = 47,
    kind_root_align = 48,
    kind_fence_height = 49,
    kind_scriptbox_align = 50,
    kind_copyAsLaTeX = 51,
    kind_copyAsMathML = 52,
    kind_boxunderline = 53,
    kind_backcolor = 54,
    kind_copyAsAsciiMath = 55,
    kind_line_spacing = 56,
    kind_copyAsMathSpeech = 57,
    kind_copyAsWolframAlpha = 58,
    kind_change_limit_position = 59,
    kind_change_variable_integral = 60,
    kind_change_frame_type = 61,
};

class ceqn_action {
public:
    enum : int { state_created = 0, state_done = 1, state_undone = 2 };

    ceqn_action(ceqn_editor* editor_, std::int32_t kind_, bool undoable_)
        : undoable(undoable_), kind(kind_), editor(editor_) {}
    ceqn_action(const ceqn_action&) = delete;
    ceqn_action& operator=(const ceqn_action&) = delete;
    // Derived commands free what they own, which depends on their state.
    virtual ~ceqn_action() = default;

    // Runs a command that needs no arguments; true when it did something. A command that takes
    // arguments has its own execute with them, and this one answers false.
    virtual bool execute() = 0;
    // Reverts a done action (state 1 to 2); redo re-applies an undone one (2 to 1). Commands that
    // are never kept answer false.
    virtual bool undo() = 0;
    virtual bool redo() = 0;

    bool undoable;
    int state = state_created;
    std::int32_t kind;
    ceqn_editor* editor;
};
