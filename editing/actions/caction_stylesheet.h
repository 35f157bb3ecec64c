#pragma once
// The equation preferences sheet's OK as one command: the equation's 11 sizes, 33 styles, 140
// spacing lengths and gap table replaced at once. The action keeps the values not in force, so
// that undo and redo are one exchange of all four.

#include "core/base/cunit.h"
#include "core/model/ceqn_values.h"
#include "core/tables/ceqn_tables.h"
#include "editing/editor/ceqn_action.h"

class caction_definestylesheet : public ceqn_action {
public:
    explicit caction_definestylesheet(ceqn_editor* e) : ceqn_action(e, kind_definestylesheet, true) {}
    bool execute() override { return false; }
    bool execute(const cunit* new_sizes, const ceqn_style* new_styles, const cunit* new_spacings,
                 const int (*new_gap)[ceqn_gap_columns]);
    bool undo() override { return exchange(state_done, state_undone); }
    bool redo() override { return exchange(state_undone, state_done); }

    cunit sizes[ceqn_size_count];
    ceqn_style styles[ceqn_style_count];
    cunit spacings[ceqn_spacing_count];
    int gap[ceqn_gap_rows][ceqn_gap_columns] = {};

private:
    bool exchange(int from, int to);
};
