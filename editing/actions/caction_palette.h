#pragma once
// The palette commands: a template or symbol palette cell, or a clip, inserted at the caret as one
// undoable step. A cell is performed by its group's handler, which fills the action's do-record;
// the action keeps what undo and redo need. Nodes are never copied: undo takes the inserted nodes
// out through a caction_blockdelete and redo puts the same nodes back.

#include <cstdint>
#include <string_view>

#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_action.h"

class ceq;
class caction_blockdelete;
struct ceqn_selection_range;

class caction_palette : public ceqn_action {
public:
    ~caction_palette() override;

    bool execute() override { return false; }
    // Performs item `item` of group `group` (0-17) at the caret. False, leaving the equation and a
    // selection as they were, when the cell inserts nothing. `flags`: the ceqn_key_flags the cell
    // was chosen with.
    bool execute(int group, int item, unsigned flags = 0);
    bool undo() override;
    bool redo() override;

    // Node insertions: the box that received the node and the node before it (the first of a run);
    // accents: the character's box and the character.
    ceq* box = nullptr;
    ceq* before = nullptr;
    // The inserted node (the last of a run), or the appended accent.
    ceq* inserted = nullptr;
    ceqn_do_record record;
    caction_blockdelete* replaced_selection = nullptr;
    caction_blockdelete* insert_delete = nullptr;

protected:
    caction_palette(ceqn_editor* editor, std::int32_t kind);

private:
    void refresh(ceq* changed);
    bool undo_insertion();
    void finish_accent_step();
};

// A template palette cell.
class caction_template : public caction_palette {
public:
    explicit caction_template(ceqn_editor* editor);
};

// A symbol palette cell. Characters typed after it keep the typing attributes they had before it.
class caction_symbol : public caction_palette {
public:
    explicit caction_symbol(ceqn_editor* editor);
};

// A clip: QVF text read and inserted at the caret (several lines join the caret line's halves).
class caction_macro : public ceqn_action {
public:
    explicit caction_macro(ceqn_editor* editor);
    ~caction_macro() override;

    bool execute() override { return false; }
    // False, with the equation and a selection as they were, when the text does not read or holds
    // nothing to insert.
    bool execute(std::string_view qvf);
    bool undo() override;
    bool redo() override;

    caction_blockdelete* replaced_selection = nullptr;
    caction_blockdelete* insert_delete = nullptr;
    ceqn_selection_range* inserted_range = nullptr;

protected:
    // Paste inserts the same way; it lets the reader ask about texts of other versions.
    caction_macro(ceqn_editor* editor, std::int32_t kind, bool quiet_versions);

private:
    bool quiet_versions_ = true;
};
