#pragma once
// Typing and Return. A run of typed characters is one undo step, and so is a run of Returns: the
// command method runs the action on top of the undo stack again instead of making a new one. Both
// replace an active selection through a caction_blockdelete that they keep for undo. Nodes are
// never copied: undo and redo move the same nodes in and out of the tree.

#include <cstdint>

#include "editing/actions/ceqn_style_undo.h"
#include "editing/editor/ceqn_action.h"

class ceq;
class caction_blockdelete;

class caction_char : public ceqn_action {
public:
    explicit caction_char(ceqn_editor* editor);
    ~caction_char() override;

    // A character action runs only with its character.
    bool execute() override { return false; }
    // Inserts the character at the caret (a space for control codes and the space bar, the
    // operator symbols for "+", "-" and "="); true when it was inserted. A failure leaves the
    // action and the equation as they were, the replaced selection included. `flags` are the
    // ceqn_key_flags of the key that typed it: Shift makes the space bar type the program's
    // shifted space.
    bool execute(std::uint16_t ch, unsigned flags = 0);
    bool undo() override;
    bool redo() override;

    ceq* run_box = nullptr;
    ceq* run_before = nullptr;
    ceq* run_first = nullptr;
    ceq* run_last = nullptr;
    caction_blockdelete* replaced_selection = nullptr;
    caction_blockdelete* run_delete = nullptr;
    // What styling did to the run and its neighbours (a function name recognised), for undo and redo.
    ceqn_style_undo styles;

private:
    bool insert(std::uint16_t ch, unsigned flags);
    bool take_out();
    bool put_back();
};

class caction_return : public ceqn_action {
public:
    enum : int {
        mode_wrapped = 1,  // the first Return wrapped the line into a new multi-line box
        mode_lines = 2,    // the line already was a line of a multi-line box
    };

    explicit caction_return(ceqn_editor* editor);
    ~caction_return() override;

    // Splits the caret's line at the caret; the caret goes to the start of the new line.
    bool execute() override;
    bool undo() override;
    bool redo() override;

    int mode = 0;
    ceq* split_line = nullptr;
    ceq* split_node = nullptr;
    ceq* first_new_line = nullptr;
    ceq* last_new_line = nullptr;
    ceq* multibox = nullptr;
    caction_blockdelete* replaced_selection = nullptr;
    ceqn_style_undo styles;

private:
    bool split();
    bool join();
    bool split_again();
};

// The codes of the characters a typed key becomes.
inline constexpr std::uint16_t k_typed_plus = 43;
inline constexpr std::uint16_t k_typed_minus = 45;
inline constexpr std::uint16_t k_typed_equals = 61;
inline constexpr std::uint16_t k_typed_space = 32;
inline constexpr std::uint16_t k_last_control_code = 15;
