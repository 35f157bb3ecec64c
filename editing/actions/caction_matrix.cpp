/*
 * Adds and deletes a row or column of the matrix holding the caret, and swaps a whole matrix for
 * another, each as an undoable action. A matrix node's children are columns, and each column's
 * children are cells; the cinfo_matrix record on the matrix holds the counts and the horizontal
 * and vertical rule tables. Add and delete first call locate to find the caret's cell indexes,
 * snapshot the record into before and after, and move nodes with put_in and take_out. Undo and
 * redo replay these at the same indexes and give back the matching snapshot. Taken-out nodes
 * belong to the action while holds_kept is set.
 */
#include "editing/actions/caction_matrix.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/templates/matrix/ctempl_matrix.h"
#include "platform/ui_services/ui_services.h"

namespace {

// A matrix is any node with the grid trait.
bool is_matrix(const ceq* n) { return n != nullptr && ceqn_edit_traits_of(n).grid; }

// The n-th child from 0; null when the chain ends first.
ceq* nth_child(ceq* node, int n) {
    // Example: n 0 is the first child and n 2 the third; a null node answers null.
    ceq* c = node != nullptr ? node->first_child : nullptr;
    for (int i = 0; c != nullptr && i < n; ++i) c = c->next;
    return c;
}

// Inserts an unlinked node at index i of parent's children (after the last when i is the count).
void insert_at(ceq* parent, int i, ceq* node) {
    // An index past the last child also appends, because nth_child answers null there.
    if (ceq* at = nth_child(parent, i)) {
        ceq_insert_before(at, node);
    } else if (parent->first_child != nullptr) {
        ceq_insert_after(ceq_last_sibling(parent->first_child), node);
    } else {
        ceq_set_children(parent, node);
    }
}

// Played when adding or deleting is refused.
void refuse_beep() { qv::platform::ui().beep(qv::platform::message_icon::error); }

// A new empty cell or column the size of its neighbour.
void take_level(ceq* node, const ceq* neighbour) {
    // Without a neighbour, the node keeps its defaults.
    if (neighbour == nullptr) return;
    node->size_level = neighbour->size_level;
    node->set_flag(CEQ_HAS_SIZE, neighbour->has_flag(CEQ_HAS_SIZE));
    node->color = neighbour->color;
}

// Rules of one direction when a row or column is inserted at index i: the rules from i move one
// index up and rule i is empty; the crossing rules reach over the new one.
void shift_for_insert(cinfo_matrix_rule* own, int count, cinfo_matrix_rule* crossing, int i) {
    // The loop starts at the count capped to the table's last index, so it never writes past the
    // table. Example: count 3, i 1: entries 2 and 1 move to 3 and 2, and entry 1 becomes empty. A
    // crossing rule spanning 0 to 2 then spans 0 to 3.
    for (int k = std::min(count, k_matrix_rule_count - 1); k > i; --k) own[k] = own[k - 1];
    own[i] = {};
    for (int k = 0; k < k_matrix_rule_count; ++k) {
        cinfo_matrix_rule& r = crossing[k];
        if (r.node == nullptr) continue;
        if (r.from >= i) ++r.from;
        if (r.to >= i) ++r.to;
    }
}

// Rules of one direction when row or column i goes: rule i goes with it, the rules above move one
// index down, the crossing rules lose it from their span. A rule left without a place (a span that
// collapsed, or no longer between two of the remaining rows or columns) leaves the record; the
// action's rule tables still hold its line node.
void shift_for_delete(cinfo_matrix_rule* own, int new_count, cinfo_matrix_rule* crossing, int i) {
    for (int k = i; k < k_matrix_rule_count - 1; ++k) own[k] = own[k + 1];
    own[k_matrix_rule_count - 1] = {};
    // Only indices below new_count - 1 stay. Example: 4 rows down to 3 keeps entries 0 and 1. With
    // one row or column left, every entry is cleared.
    for (int k = std::max(new_count - 1, 0); k < k_matrix_rule_count; ++k) own[k] = {};
    for (int k = 0; k < k_matrix_rule_count; ++k) {
        cinfo_matrix_rule& r = crossing[k];
        if (r.node == nullptr) continue;
        // Example, deleting row 2: a span 3 to 4 becomes 2 to 3, a span 1 to 3 becomes 1 to 2, and
        // a span 2 to 2 becomes 2 to 1 and is cleared.
        if (r.from > i) {
            --r.from;
            --r.to;
        } else if (r.to >= i) {
            --r.to;
        }
        if (r.to < r.from) r = {};
    }
}

}  // namespace

// Snapshots copy the counts and both rule tables; the rules' line nodes are shared as pointers,
// not copied.
void ceqn_matrix_rules::take(const cinfo_matrix& m) {
    rows = m.rows;
    columns = m.columns;
    std::copy(std::begin(m.hlines), std::end(m.hlines), hlines);
    std::copy(std::begin(m.vlines), std::end(m.vlines), vlines);
}

void ceqn_matrix_rules::give(cinfo_matrix& m) const {
    m.rows = rows;
    m.columns = columns;
    std::copy(std::begin(hlines), std::end(hlines), m.hlines);
    std::copy(std::begin(vlines), std::end(vlines), m.vlines);
}

// Tells the destructor whether a line node still sits in a snapshot's tables.
bool ceqn_matrix_rules::holds(const ceq* line) const {
    for (int i = 0; i < k_matrix_rule_count; ++i) {
        if (hlines[i].node == line || vlines[i].node == line) return true;
    }
    return false;
}

// --- Adding and deleting ---

caction_matrix_edit::~caction_matrix_edit() {
    // The taken-out column or cells are owned here only while holds_kept is set: after an add is
    // undone, or while a delete stands.
    if (holds_kept) {
        ceq_free_tree(kept_column);
        for (ceq* cell : kept_cells) ceq_free_tree(cell);
    }
    if (state == state_created) return;
    // The rule lines of the state not in force that the state in force does not hold.
    const ceqn_matrix_rules& active = state == state_done ? after : before;
    // A rule line named only by the state out of force is not reachable from the record, so it is
    // freed. A line named by both states stays with the matrix.
    const ceqn_matrix_rules& inactive = state == state_done ? before : after;
    for (int i = 0; i < k_matrix_rule_count; ++i) {
        for (ceq* line : {inactive.hlines[i].node, inactive.vlines[i].node}) {
            if (line != nullptr && !active.holds(line)) ceq_free_tree(line);
        }
    }
}

cinfo_matrix* caction_matrix_edit::record() const {
    // Null when there is no matrix or when its info is not a matrix record.
    return matrix != nullptr ? dynamic_cast<cinfo_matrix*>(matrix->info) : nullptr;
}

bool caction_matrix_edit::locate() {
    ceqn_editor& e = *editor;
    // A caret box without a parent cannot be inside a matrix cell.
    if (e.caret_box == nullptr || e.caret_box->parent == nullptr) return false;
    // The nearest grid ancestor of the caret is the matrix; the loop stops once one is found.
    for (ceq* n = e.caret_box; n != nullptr && matrix == nullptr; n = n->parent) {
        if (is_matrix(n)) matrix = n;
    }
    ceq* cell = nullptr;
    // The cell is the nearest ancestor that is a row-trait node inside a cells-trait column of
    // that matrix, so a caret deep inside a nested box still finds its cell.
    for (ceq* n = e.caret_box; n != nullptr && cell == nullptr; n = n->parent) {
        if (ceqn_edit_traits_of(n).row && n->parent != nullptr && ceqn_edit_traits_of(n->parent).cells &&
            n->parent->parent == matrix)
            cell = n;
    }
    const cinfo_matrix* m = record();
    if (cell == nullptr || m == nullptr) return false;
    int c = 0;
    // Indexes come from walking columns and cells, bounded by the record's counts; a cell beyond
    // them makes locate fail.
    for (ceq* col = matrix->first_child; col != nullptr && c < m->columns; col = col->next, ++c) {
        int r = 0;
        for (ceq* x = col->first_child; x != nullptr && r < m->rows; x = x->next, ++r) {
            if (x == cell) {
                column = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

void caction_matrix_edit::save_selection() {
    ceqn_editor& e = *editor;
    // Records everything needed to put the caret and selection back exactly as they were before
    // the action.
    saved_start_box = e.selection_start_box;
    saved_end_box = e.selection_end_box;
    saved_start_node = e.selection_start_node;
    saved_end_node = e.selection_end_node;
    saved_caret_box = e.caret_box;
    saved_caret_node = e.caret_after;
    saved_selecting = e.selection_active;
}

void caction_matrix_edit::restore_selection() {
    ceqn_editor& e = *editor;
    e.selection_start_box = saved_start_box;
    e.selection_end_box = saved_end_box;
    e.selection_start_node = saved_start_node;
    e.selection_end_node = saved_end_node;
    e.caret_box = saved_caret_box;
    e.caret_after = saved_caret_node;
    e.selection_active = saved_selecting;
}

void caction_matrix_edit::take_out(int c, int r) {
    // A column goes out whole. A row goes out as the r-th cell of each column, for at most
    // k_matrix_rule_count columns, and those cells are kept here until put_in.
    if (what == ceqn_matrix_column) {
        kept_column = ceq_unlink(nth_child(matrix, c));
    } else {
        int i = 0;
        for (ceq* col = matrix->first_child; col != nullptr && i < k_matrix_rule_count; col = col->next, ++i)
            kept_cells[i] = ceq_unlink(nth_child(col, r));
    }
    holds_kept = true;
}

void caction_matrix_edit::put_in(int c, int r) {
    if (what == ceqn_matrix_column) {
        // Nodes go back at the same index, and absent ones are skipped. After this the tree owns
        // them again.
        if (kept_column != nullptr) insert_at(matrix, c, kept_column);
    } else {
        int i = 0;
        for (ceq* col = matrix->first_child; col != nullptr && i < k_matrix_rule_count; col = col->next, ++i) {
            if (kept_cells[i] != nullptr) insert_at(col, r, kept_cells[i]);
        }
    }
    holds_kept = false;
}

void caction_matrix_edit::caret_to_cell(int c, int r) {
    ceqn_editor& e = *editor;
    e.end_selection();
    // The caret goes to the start of the cell at column c, row r, and any selection is ended.
    e.caret_box = nth_child(nth_child(matrix, c), r);
    e.caret_after = nullptr;
}

bool caction_matrix_add::execute(int what_, int where_) {
    if (state != state_created || editor == nullptr || !locate()) return false;
    cinfo_matrix& m = *record();
    // Any value other than column means a row.
    what = what_ == ceqn_matrix_column ? ceqn_matrix_column : ceqn_matrix_row;
    where = where_;
    // A matrix has at most as many rows and columns as its files may name.
    if ((what == ceqn_matrix_column ? m.columns : m.rows) >= ctempl_matrix_max_size) {
        refuse_beep();
        return false;
    }
    save_selection();
    before.take(m);
    if (what == ceqn_matrix_column) {
        // neighbour is the caret's column, taken before the index moves. where 0 inserts after it;
        // any other value inserts at its place and pushes it on. Example: with the caret in column
        // 2, where 0 gives new column 3, otherwise the new column is 2.
        const ceq* neighbour = nth_child(matrix, column);
        if (where == 0) ++column;
        kept_column = celem_rowbox::new_node(m.column_align, m.row_align);
        if (kept_column == nullptr) return false;
        take_level(kept_column, neighbour);
        // One empty cell per row, each sized like the neighbour's cell in the same row.
        for (int r = 0; r < m.rows; ++r) {
            ceq* cell = ceq_new_box(0, 0);
            take_level(cell, nth_child(const_cast<ceq*>(neighbour), r));
            insert_at(kept_column, r, cell);
        }
        put_in(column, row);
        // Vertical rules shift as columns do, while horizontal rules reach over the new column.
        shift_for_insert(m.vlines, m.columns, m.hlines, column);
        ++m.columns;
    } else {
        const int old_row = row;
        if (where == 0) ++row;
        int i = 0;
        for (ceq* col = matrix->first_child; col != nullptr && i < k_matrix_rule_count; col = col->next, ++i) {
            // Each column gets one new empty cell, sized like its cell in the caret's old row.
            kept_cells[i] = ceq_new_box(0, 0);
            take_level(kept_cells[i], nth_child(col, old_row));
        }
        put_in(column, row);
        shift_for_insert(m.hlines, m.rows, m.vlines, row);
        ++m.rows;
    }
    // after holds the grown record, which is given back again on redo.
    after.take(m);
    caret_to_cell(column, row);
    editor->refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_matrix_add::undo() {
    if (state != state_done || editor == nullptr || record() == nullptr) return false;
    // The added nodes come out again and become owned by the action, and the before snapshot
    // brings back the counts and rules.
    take_out(column, row);
    before.give(*record());
    restore_selection();
    editor->refresh_after_attributes();
    state = state_undone;
    return true;
}

bool caction_matrix_add::redo() {
    if (state != state_undone || editor == nullptr || record() == nullptr) return false;
    // A column redo has nothing to put back without a kept node.
    if (what == ceqn_matrix_column && kept_column == nullptr) return false;
    put_in(column, row);
    after.give(*record());
    caret_to_cell(column, row);
    editor->refresh_after_attributes();
    state = state_done;
    return true;
}

void caction_matrix_del::remove_again() {
    cinfo_matrix& m = *record();
    // Shared by execute and redo: take out at the saved index, shift the rules and decrease the
    // count.
    take_out(column, row);
    if (what == ceqn_matrix_column) {
        shift_for_delete(m.vlines, m.columns - 1, m.hlines, column);
        --m.columns;
    } else {
        shift_for_delete(m.hlines, m.rows - 1, m.vlines, row);
        --m.rows;
    }
    // The caret goes to the cell now at the deleted place, or to the one before it at the end.
    caret_to_cell(std::min(column, m.columns - 1), std::min(row, m.rows - 1));
}

bool caction_matrix_del::execute(int what_) {
    if (state != state_created || editor == nullptr || !locate()) return false;
    cinfo_matrix& m = *record();
    what = what_ == ceqn_matrix_column ? ceqn_matrix_column : ceqn_matrix_row;
    // The only row or column leaves no cell for the caret.
    if ((what == ceqn_matrix_column ? m.columns : m.rows) <= ctempl_matrix_min_size) {
        refuse_beep();
        return false;
    }
    save_selection();
    // The before snapshot still names any rule line the delete drops. Undo can therefore restore
    // it, and the destructor frees it if the delete stands.
    before.take(m);
    remove_again();
    after.take(m);
    editor->refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_matrix_del::undo() {
    if (state != state_done || editor == nullptr || record() == nullptr) return false;
    // The kept nodes return at the same index, and then the before snapshot restores the counts
    // and rules.
    put_in(column, row);
    before.give(*record());
    restore_selection();
    editor->refresh_after_attributes();
    state = state_undone;
    return true;
}

bool caction_matrix_del::redo() {
    if (state != state_undone || editor == nullptr || record() == nullptr) return false;
    // Redo repeats the removal at the same indexes, and the after snapshot then replaces the
    // record's tables.
    remove_again();
    after.give(*record());
    editor->refresh_after_attributes();
    state = state_done;
    return true;
}

// --- Change Matrix ---

caction_matrix_change::~caction_matrix_change() { ceq_free_tree(kept); }

bool caction_matrix_change::execute(ceq* old_matrix, ceq* replacement) {
    if (state != state_created || editor == nullptr) return false;
    // The replacement must be a matrix not yet in any tree, and both matrices need a record and a
    // first child with the cells trait.
    if (!is_matrix(old_matrix) || !is_matrix(replacement) || replacement->parent != nullptr) return false;
    const auto* mo = dynamic_cast<const cinfo_matrix*>(old_matrix->info);
    const auto* mn = dynamic_cast<const cinfo_matrix*>(replacement->info);
    if (mo == nullptr || mn == nullptr || old_matrix->first_child == nullptr ||
        !ceqn_edit_traits_of(old_matrix->first_child).cells || replacement->first_child == nullptr ||
        !ceqn_edit_traits_of(replacement->first_child).cells)
        return false;
    ceqn_editor& e = *editor;
    saved_start_box = e.selection_start_box;
    saved_end_box = e.selection_end_box;
    saved_start_node = e.selection_start_node;
    saved_end_node = e.selection_end_node;
    saved_caret_box = e.caret_box;
    saved_caret_node = e.caret_after;
    saved_selecting = e.selection_active;
    // The new matrix stands where the old one stood, at its size.
    ceq_apply_size_level(replacement, old_matrix->size_index());
    // If the swap fails, nothing is kept and the action stays created. Afterwards in_tree is the
    // matrix in the document and kept the one out of it, which the destructor frees.
    if (!e.replace_node(old_matrix, replacement)) return false;
    in_tree = replacement;
    kept = old_matrix;
    ceq* new_column = replacement->first_child;
    ceq* old_column = old_matrix->first_child;
    // Cells are copied only where both matrices have them. Example: an old matrix of 2 columns by
    // 3 rows into a new one of 3 by 2 copies columns 0 and 1, rows 0 and 1; the rest keep the
    // replacement's own cells.
    for (int c = 0; c < mo->columns && c < mn->columns && new_column != nullptr && old_column != nullptr;
         ++c, new_column = new_column->next, old_column = old_column->next) {
        ceq* new_cell = new_column->first_child;
        ceq* old_cell = old_column->first_child;
        for (int r = 0; r < mo->rows && r < mn->rows && new_cell != nullptr && old_cell != nullptr;
             ++r, old_cell = old_cell->next) {
            ceq* copy = ceqn_editor::clone_subtree(old_cell);
            // The next cell is read before new_cell is replaced and freed.
            ceq* next = new_cell->next;
            // A clone that cannot take the cell's place is freed, and the replacement's own cell
            // stays.
            if (copy != nullptr && e.replace_node(new_cell, copy)) {
                ceq_free_tree(new_cell);
            } else {
                ceq_free_tree(copy);
            }
            new_cell = next;
        }
    }
    e.end_selection();
    // The caret starts in the replacement's first cell.
    e.caret_box = ctempl_matrix::first_cell(replacement);
    e.caret_after = nullptr;
    e.refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_matrix_change::swap_back(int from, int to) {
    // Serves both undo and redo: from is the state required and to the state reached.
    if (state != from || editor == nullptr || in_tree == nullptr || kept == nullptr) return false;
    ceqn_editor& e = *editor;
    // The two matrices trade places and pointers, so in_tree always names the one in the document
    // and kept the one the destructor frees.
    if (!e.replace_node(in_tree, kept)) return false;
    std::swap(in_tree, kept);
    // The editor's caret and selection are exchanged with the saved ones, so the next swap brings
    // the current ones back.
    ceq* start_box = e.selection_start_box;
    ceq* end_box = e.selection_end_box;
    ceq* start_node = e.selection_start_node;
    ceq* end_node = e.selection_end_node;
    ceq* caret_box = e.caret_box;
    ceq* caret_node = e.caret_after;
    const std::uint8_t selecting = e.selection_active;
    e.selection_start_box = saved_start_box;
    e.selection_end_box = saved_end_box;
    e.selection_start_node = saved_start_node;
    e.selection_end_node = saved_end_node;
    e.caret_box = saved_caret_box;
    e.caret_after = saved_caret_node;
    e.selection_active = saved_selecting;
    saved_start_box = start_box;
    saved_end_box = end_box;
    saved_start_node = start_node;
    saved_end_node = end_node;
    saved_caret_box = caret_box;
    saved_caret_node = caret_node;
    saved_selecting = selecting;
    e.refresh_after_attributes();
    state = to;
    return true;
}
