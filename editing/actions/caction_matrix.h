#pragma once
// Matrix commands: add a row above or below the caret's cell or a column left or right of it,
// delete the caret's row or column, and put a matrix built in the matrix dialog in place of the one
// around the caret, keeping the cells the two have in common. Adding and deleting keep the rule
// tables as they were before and after, so that undo and redo give every rule back exactly; a rule
// that a deletion leaves without a place (its span collapsed, or no longer between two rows or
// columns) is kept by the action until it is dropped.

#include <cstdint>

#include "core/model/ceq_info.h"
#include "editing/editor/ceqn_action.h"
#include "editing/editor/ceqn_editor.h"

// What a matrix command changes: a row or a column.
inline constexpr int ceqn_matrix_column = 2;
inline constexpr int ceqn_matrix_row = 1;

// The counts and rules of a matrix at one moment.
struct ceqn_matrix_rules {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    cinfo_matrix_rule hlines[k_matrix_rule_count] = {};
    cinfo_matrix_rule vlines[k_matrix_rule_count] = {};

    void take(const cinfo_matrix& m);
    void give(cinfo_matrix& m) const;
    bool holds(const ceq* line) const;
};

// What adding and deleting share: the matrix, the caret's cell, the selection as it was, the rules
// before and after, and the row's cells or the column taken out of the tree.
class caction_matrix_edit : public ceqn_action {
public:
    caction_matrix_edit(ceqn_editor* e, std::int32_t kind_) : ceqn_action(e, kind_, true) {}
    ~caction_matrix_edit() override;
    bool execute() override { return false; }

    ceq* matrix = nullptr;
    int column = 0;
    int row = 0;
    int what = ceqn_matrix_row;
    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    std::uint8_t saved_selecting = 0;
    ceqn_matrix_rules before;
    ceqn_matrix_rules after;
    // The column, or the cells of the row top to bottom by column, while out of the tree.
    ceq* kept_column = nullptr;
    ceq* kept_cells[k_matrix_rule_count] = {};
    bool holds_kept = false;

protected:
    // Finds the matrix and the caret's cell and saves the selection; false when the caret is in no cell.
    bool locate();
    void save_selection();
    void restore_selection();
    // Takes out (puts in) column `c` or the cells of row `r`.
    void take_out(int c, int r);
    void put_in(int c, int r);
    void caret_to_cell(int c, int r);
    cinfo_matrix* record() const;
};

class caction_matrix_add : public caction_matrix_edit {
public:
    explicit caction_matrix_add(ceqn_editor* e) : caction_matrix_edit(e, kind_matrix_add) {}
    using caction_matrix_edit::execute;
    // what: 2 a column, else a row; where: nonzero before the caret's cell, 0 after it. Refused
    // (with a beep) for a matrix that already has the most rows or columns a matrix may have.
    bool execute(int what, int where);
    bool undo() override;
    bool redo() override;

    int where = 0;
};

class caction_matrix_del : public caction_matrix_edit {
public:
    explicit caction_matrix_del(ceqn_editor* e) : caction_matrix_edit(e, kind_matrix_del) {}
    using caction_matrix_edit::execute;
    // Refused (with a beep) for the only row or column: no cell would be left for the caret.
    bool execute(int what);
    bool undo() override;
    bool redo() override;

private:
    void remove_again();
};

class caction_matrix_change : public ceqn_action {
public:
    explicit caction_matrix_change(ceqn_editor* e) : ceqn_action(e, kind_matrix_change, true) {}
    ~caction_matrix_change() override;
    bool execute() override { return false; }
    // `replacement` belongs to no tree; the action owns it from a successful execute on.
    bool execute(ceq* matrix, ceq* replacement);
    bool undo() override { return swap_back(state_done, state_undone); }
    bool redo() override { return swap_back(state_undone, state_done); }

    ceq* in_tree = nullptr;
    ceq* kept = nullptr;
    ceq* saved_start_box = nullptr;
    ceq* saved_end_box = nullptr;
    ceq* saved_start_node = nullptr;
    ceq* saved_end_node = nullptr;
    ceq* saved_caret_box = nullptr;
    ceq* saved_caret_node = nullptr;
    std::uint8_t saved_selecting = 0;

private:
    bool swap_back(int from, int to);
};
