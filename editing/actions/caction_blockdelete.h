#pragma once
// Removal of the editor's selection as a reversible step. Every command that replaces or removes a
// selection makes one, runs it and keeps it for its own undo; it is never on the undo stack by
// itself. The removed nodes are not copied: they keep their links (the first still points back to
// the node before it, the last forward to the node after it), which is what undo puts back, and the
// action owns them while they are out of the tree.

#include "editing/editor/ceqn_action.h"

class ceq;
class ceqn_editor;

class caction_blockdelete : public ceqn_action {
public:
    // The shape that was deleted.
    enum : int {
        mode_lines = 1,         // two lines of a multi-line box that keeps two lines or more
        mode_lines_to_one = 2,  // the same, leaving one line, which takes the box's place
        mode_range = 3,         // a range inside one box
        mode_multibox = 4,      // a whole multi-line box, replaced by an empty box
        mode_whole_box = 5,     // the whole content of one box
    };

    explicit caction_blockdelete(ceqn_editor* editor);
    ~caction_blockdelete() override;

    // Removes the selection and leaves the caret where it was; false (nothing changed) without a
    // selection, with an empty selected box or a selection of nothing.
    bool execute() override;
    // Puts the content back and shows it selected.
    bool undo() override;
    bool redo() override;

    int mode = 0;
    ceq* result_box = nullptr;
    ceq* result_node = nullptr;
    ceq* removed_box = nullptr;
    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    ceq* next_line = nullptr;
    ceq* lower_line = nullptr;
    ceq* first_deleted = nullptr;
    ceq* last_deleted = nullptr;

private:
    void clear_record();
    void remove_lines();
    void restore_lines();
    void finish_removal();
};
