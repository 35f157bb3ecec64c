#pragma once
// Removal of the editor's selection. The removed nodes are kept (and owned) until the action is
// deleted, so that undo can put them back where they were.

#include "editing/actions/ceqn_action.h"

class ceq;
class ceqn_editor;

inline constexpr std::int32_t caction_kind_blockdelete = 2;

class caction_blockdelete : public ceqn_action {
public:
    // Captures the editor's current selection.
    explicit caction_blockdelete(ceqn_editor* editor);
    ~caction_blockdelete() override;

    // Unlinks the selected nodes and leaves the caret where the selection began; false (and
    // nothing changed) when there is nothing to remove.
    bool execute() override;
    bool undo() override;
    bool redo() override;

    ceqn_editor* editor;
    ceq* box = nullptr;
    ceq* after = nullptr;  // the node before the removed run, null at the box's start
    ceq* first = nullptr;  // the removed run, first to last, while it is out of the tree
    ceq* last = nullptr;
    bool removed = false;
};
