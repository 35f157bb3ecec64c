// Caret movement through the tree, selection by movement, Select All and scrolling.
#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_element.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// The last child of a box, or null for a null box; a caret at a box's end sits after this node.
ceq* last_node(const ceq* box) { return box != nullptr ? ceq_last_sibling(box->first_child) : nullptr; }

// Tolerates null, so a missing sibling such as slot->next can be passed directly.
bool is_kind(const ceq* n, std::int32_t kind) { return n != nullptr && n->kind == kind; }

// The fraction-like templates, whose slots Tab visits in reverse order under "Western".
bool is_fraction_like(const ceq* n) {
    // A node without slots is rejected before its subkind is read, so an ordinary node never
    // matches a template code here.
    if (!ceqn_edit_traits_of(n).slots) return false;
    switch (n->subkind) {
        case ctempl_code_vertical_fraction:
        case ctempl_code_script_vertical_fraction:
        case ctempl_code_arrow_under_over_box:
        case ctempl_code_buildrel:
        case ctempl_code_rdivision_quotient:
            return true;
        default:
            return false;
    }
}

// The bars and arrows that close a fraction-like template's first-visited slot.
bool is_bar_or_arrow(const ceq* n) {
    // Tested on the node after a slot: a slot directly followed by one of these separators is the
    // one Tab visits first.
    if (!is_kind(n, ceq_kind_stretchy)) return false;
    switch (n->subkind) {
        case cvariable_code_horizontal_line:
        case cvariable_code_leftarrow:
        case cvariable_code_rightarrow:
        case cvariable_code_leftrightarrow:
        case cvariable_code_rdivision:
        case cvariable_code_sright_lleft_arrows:
        case cvariable_code_lright_sleft_arrows:
        case cvariable_code_lright_lleft_arrows:
        case cvariable_code_sright_lleft_harpoons:
        case cvariable_code_lright_sleft_harpoons:
        case cvariable_code_lright_lleft_harpoons:
            return true;
        default:
            return false;
    }
}

// A cell or line reached as a target: a multi-line box gives its first (last) line.
ceq* first_line_of(ceq* n) { return ceqn_edit_traits_of(n).lines ? n->first_child : n; }
// Used when arriving from below or from the right, where the caret belongs on the facing last
// line.
ceq* last_line_of(ceq* n) { return ceqn_edit_traits_of(n).lines ? ceq_last_sibling(n->first_child) : n; }

// The node of the same index in another list.
ceq* nth_sibling(ceq* first, int index) {
    ceq* n = first;
    // Takes index steps; a list shorter than index + 1 gives null, for example index 2 in a
    // two-node list.
    for (int i = 0; n != nullptr && i < index; ++i) n = n->next;
    return n;
}

// Vertical centre of a node's box; slot_above and slot_below compare it only among children of one
// template.
int middle(const ceq* n) { return n->box.top + n->box.height() / 2; }

}  // namespace

// Scans leftward starting at node itself, so a template at node is found; a null node or no
// template gives null.
ceq* ceqn_editor::template_at_or_before(ceq* node) {
    for (ceq* n = node; n != nullptr; n = n->previous) {
        if (ceqn_edit_traits_of(n).slots) return n;
    }
    return nullptr;
}

// Rightward counterpart; tab passes the node after the caret, so any template to the caret's right
// in its box is found.
ceq* ceqn_editor::template_at_or_after(ceq* node) {
    for (ceq* n = node; n != nullptr; n = n->next) {
        if (ceqn_edit_traits_of(n).slots) return n;
    }
    return nullptr;
}

// Finds the nearest row at or before node in this list; multi-line and cell containers are
// searched from their last child inward, so a row nested in them counts, while other nodes,
// templates included, are passed over without descending.
ceq* ceqn_editor::box_at_or_before(ceq* node) {
    for (ceq* n = node; n != nullptr; n = n->previous) {
        const ceqn_edit_traits t = ceqn_edit_traits_of(n);
        if (t.row) return n;
        if (t.lines || t.cells) {
            if (ceq* b = box_at_or_before(last_node(n))) return b;
        }
    }
    return nullptr;
}

// Mirror of box_at_or_before, descending from first children; Tab uses it to find the next box
// after a slot or line.
ceq* ceqn_editor::box_at_or_after(ceq* node) {
    for (ceq* n = node; n != nullptr; n = n->next) {
        const ceqn_edit_traits t = ceqn_edit_traits_of(n);
        if (t.row) return n;
        if (t.lines || t.cells) {
            if (ceq* b = box_at_or_after(n->first_child)) return b;
        }
    }
    return nullptr;
}

ceq* ceqn_editor::slot_above(ceq* box) {
    // Only for a box sitting directly in a template. The first sibling row or multi-line box in
    // child order whose centre is above box's centre wins, not the nearest; a multi-line target
    // yields its last line so the caret faces the move.
    if (box == nullptr || !ceqn_edit_traits_of(box->parent).slots) return nullptr;
    const int m = middle(box);
    for (ceq* n = box->parent->first_child; n != nullptr; n = n->next) {
        const ceqn_edit_traits t = ceqn_edit_traits_of(n);
        if ((t.row || t.lines) && middle(n) < m) return last_line_of(n);
    }
    return nullptr;
}

ceq* ceqn_editor::slot_below(ceq* box) {
    // Same scan, taking the first sibling centred below and a multi-line target's first line.
    if (box == nullptr || !ceqn_edit_traits_of(box->parent).slots) return nullptr;
    const int m = middle(box);
    for (ceq* n = box->parent->first_child; n != nullptr; n = n->next) {
        const ceqn_edit_traits t = ceqn_edit_traits_of(n);
        if ((t.row || t.lines) && middle(n) > m) return first_line_of(n);
    }
    return nullptr;
}

namespace {

// The caret right before (after) a node, in the box that holds it; false when its parent is no box.
bool before_node(ceqn_editor& e, ceq* node) {
    // Needs node to sit in a row; for a first child, previous is null, which is the box-start
    // position.
    if (node == nullptr || !ceqn_edit_traits_of(node->parent).row) return false;
    e.caret_box = node->parent;
    e.caret_after = node->previous;
    return true;
}

bool after_node(ceqn_editor& e, ceq* node) {
    // As with before_node, the caret is untouched when false.
    if (node == nullptr || !ceqn_edit_traits_of(node->parent).row) return false;
    e.caret_box = node->parent;
    e.caret_after = node;
    return true;
}

bool at_start(ceqn_editor& e, ceq* box) {
    // A null box fails without moving, so callers can pass lookups that may find nothing.
    if (box == nullptr) return false;
    e.caret_box = box;
    e.caret_after = nullptr;
    return true;
}

bool at_end(ceqn_editor& e, ceq* box) {
    if (box == nullptr) return false;
    e.caret_box = box;
    e.caret_after = last_node(box);
    return true;
}

ceq* node_after_caret(const ceqn_editor& e) {
    // Needs a non-null caret_box; a null caret_after means the caret is at the start, so the first
    // child follows it.
    return e.caret_after != nullptr ? e.caret_after->next : e.caret_box->first_child;
}

}  // namespace

bool ceqn_editor::step_left() {
    // Returns false while a selection is shown unless extending, leaving the caret where it was.
    if (caret_box == nullptr || (selection_active != 0 && !extending)) return false;
    // A node left of the caret is skipped if plain or entered if it is a template.
    if (ceq* n = caret_after) {
        if (!ceqn_edit_traits_of(n).slots) {
            caret_after = n->previous;
            return true;
        }
        // Entering from the right starts from the last child for a matrix and the first child
        // otherwise, then parks the caret at the end of ceq_first_box of that node.
        ceq* entry = n->subkind == ctempl_code_matrix ? last_node(n) : n->first_child;
        return at_end(*this, ceq_first_box(entry));
    }
    // Caret at a box start: the move leaves the box, and where it goes depends on what holds the
    // box.
    ceq* parent = caret_box->parent;
    if (parent == nullptr) return false;
    const ceqn_edit_traits holder = ceqn_edit_traits_of(parent);
    if (holder.slots) return before_node(*this, parent);
    if (holder.lines) {
        // Previous line of a multi-line box; with none, a root multi-line box stops the caret,
        // while a nested one is exited before its template.
        if (caret_box->previous != nullptr) return at_end(*this, caret_box->previous);
        if (parent->parent == nullptr) return false;
        return before_node(*this, ceq_enclosing_template(parent));
    }
    if (holder.cells) {
        // Extending never moves into a neighbouring cell; it exits the template. Otherwise
        // caret_box at index 2 goes to the third child of the previous holder, at the end of its
        // last line; a shorter holder falls through to exiting.
        if (!extending && parent->previous != nullptr) {
            ceq* cell = nth_sibling(parent->previous->first_child, ceq_sibling_index(caret_box));
            if (cell != nullptr) return at_end(*this, last_line_of(cell));
        }
        return before_node(*this, ceq_enclosing_template(parent));
    }
    return false;
}

// Mirror of step_left, except that entering a template always targets the first box of its first
// child, and the step fails unless that box is a row.
bool ceqn_editor::step_right() {
    if (caret_box == nullptr || (selection_active != 0 && !extending)) return false;
    if (ceq* n = node_after_caret(*this)) {
        if (!ceqn_edit_traits_of(n).slots) {
            caret_after = n;
            return true;
        }
        ceq* entry = ceq_first_box(n->first_child);
        return ceqn_edit_traits_of(entry).row && at_start(*this, entry);
    }
    ceq* parent = caret_box->parent;
    if (parent == nullptr) return false;
    const ceqn_edit_traits holder = ceqn_edit_traits_of(parent);
    if (holder.slots) return after_node(*this, parent);
    if (holder.lines) {
        if (caret_box->next != nullptr) return at_start(*this, caret_box->next);
        if (parent->parent == nullptr) return false;
        return after_node(*this, ceq_enclosing_template(parent));
    }
    if (holder.cells) {
        if (!extending && parent->next != nullptr) {
            ceq* cell = nth_sibling(parent->next->first_child, ceq_sibling_index(caret_box));
            if (cell != nullptr) return at_start(*this, first_line_of(cell));
        }
        return after_node(*this, ceq_enclosing_template(parent));
    }
    return false;
}

namespace {

// The root box and the lines of a root multi-line box, which a selection never leaves.
bool is_top_level_box(const ceq* box) {
    return box->parent == nullptr || (ceqn_edit_traits_of(box->parent).lines && box->parent->parent == nullptr);
}

}  // namespace

// Unlike step_left, templates are crossed as single nodes and never entered and cells are not
// crossed, so the selection grows by whole nodes outward; lines of a multi-line box are still
// crossed.
bool ceqn_editor::extend_step_left() {
    if (caret_box == nullptr) return false;
    if (caret_after != nullptr) {
        caret_after = caret_after->previous;
        return true;
    }
    if (ceqn_edit_traits_of(caret_box->parent).lines && caret_box->previous != nullptr)
        return at_end(*this, caret_box->previous);
    // At the start of the root or of a root line, the selection cannot grow further left.
    if (is_top_level_box(caret_box)) return false;
    return before_node(*this, ceq_enclosing_template(caret_box));
}

// Mirror of extend_step_left toward the right.
bool ceqn_editor::extend_step_right() {
    if (caret_box == nullptr) return false;
    if (ceq* n = node_after_caret(*this)) {
        caret_after = n;
        return true;
    }
    if (ceqn_edit_traits_of(caret_box->parent).lines && caret_box->next != nullptr)
        return at_start(*this, caret_box->next);
    if (is_top_level_box(caret_box)) return false;
    return after_node(*this, ceq_enclosing_template(caret_box));
}

// goal is an absolute x; child boxes are offset by the target's absolute left. The caret goes to
// the start if the first node begins at or past goal, else after the first node whose right edge
// reaches goal, else after the last node. Example: left 100, right edges 10, 20, 30, goal 115:
// node two ends at 120 ≥ 115, so the caret goes after it.
bool ceqn_editor::place_at_goal(ceq* target, int goal) {
    if (target == nullptr) return false;
    myrect pos;
    myrect ext;
    absolute_boxes(target, pos, ext);
    const int x0 = pos.left;
    caret_box = target;
    caret_after = nullptr;
    ceq* first = target->first_child;
    if (first == nullptr || first->box.left + x0 >= goal) return true;
    for (ceq* n = first; n != nullptr; n = n->next) {
        caret_after = n;
        if (n->box.right + x0 >= goal) break;
    }
    return true;
}

bool ceqn_editor::move_up(int goal) { return move_vertically(vertical_move::up, goal); }
bool ceqn_editor::move_down(int goal) { return move_vertically(vertical_move::down, goal); }

bool ceqn_editor::move_vertically(vertical_move direction, int goal) {
    // Fails while a selection is shown without extending, and when the caret's box has no parent.
    if (caret_box == nullptr || (selection_active != 0 && !extending)) return false;
    ceq* parent = caret_box->parent;
    if (parent == nullptr) return false;
    const bool up = direction == vertical_move::up;
    // What "up" means at each step, and its mirror for "down".
    const auto neighbour = [up](ceq* n) { return up ? n->previous : n->next; };
    const auto facing_line = [up](ceq* cell) { return up ? last_line_of(cell) : first_line_of(cell); };
    const auto slot_beyond = [up](ceq* box) { return up ? slot_above(box) : slot_below(box); };
    const auto sideways = [this, up] { return up ? cmd_left() : cmd_right(); };
    const auto past = [this, up](ceq* templ) { return up ? before_node(*this, templ) : after_node(*this, templ); };
    const ceqn_edit_traits in = ceqn_edit_traits_of(parent);
    // In a template slot: go to the slot above or below when one exists; extending, or no slot
    // that way, falls back to a sideways move.
    if (in.slots) {
        if (!extending) {
            if (ceq* s = slot_beyond(caret_box)) return at_start(*this, s);
        }
        return sideways();
    }
    if (in.lines) {
        // The neighbouring line of the same multi-line box, at the goal column.
        if (ceq* line = neighbour(caret_box)) return place_at_goal(line, goal);
        // Extending never leaves a multi-line box vertically; it moves sideways instead.
        if (extending) return sideways();
        ceq* holder = parent->parent;
        if (holder == nullptr) return false;
        // The multi-line box is itself a cell: go to the neighbouring cell's facing line; at the
        // edge the move fails and the caret stays.
        if (ceqn_edit_traits_of(holder).cells) {
            ceq* cell = neighbour(parent);
            return cell != nullptr && place_at_goal(facing_line(cell), goal);
        }
        // The multi-line box is a template slot: go to the slot beyond it, else past the template.
        if (ceqn_edit_traits_of(holder).slots) {
            if (ceq* s = slot_beyond(parent)) return at_start(*this, s);
            return past(holder);
        }
        // The one place the two directions differ: a multi-line box standing in a row of
        // other nodes is left by Up as Left leaves it, while Down stays on its last line.
        return up ? cmd_left() : false;
    }
    // A single-line cell: go to the neighbouring cell unless extending; extending, or an edge
    // cell, moves past parent->parent.
    if (in.cells) {
        if (!extending) {
            if (ceq* cell = neighbour(caret_box)) return place_at_goal(facing_line(cell), goal);
        }
        return past(parent->parent);
    }
    // From the box's near end, as one step would leave it.
    caret_after = up ? nullptr : last_node(caret_box);
    return up ? step_left() : step_right();
}

bool ceqn_editor::caret_to_box_start() {
    if (caret_box == nullptr) return false;
    caret_after = nullptr;
    return true;
}

bool ceqn_editor::caret_to_box_end() {
    if (caret_box == nullptr) return false;
    caret_after = last_node(caret_box);
    return true;
}

// Needs an existing caret; a row root gives its start, a multi-line root its first line's start,
// and any other root gives false.
bool ceqn_editor::caret_to_top() {
    if (caret_box == nullptr || root == nullptr) return false;
    if (ceqn_edit_traits_of(root).row) return at_start(*this, root);
    if (ceqn_edit_traits_of(root).lines) return at_start(*this, root->first_child);
    return false;
}

bool ceqn_editor::caret_to_bottom() {
    if (caret_box == nullptr || root == nullptr) return false;
    if (ceqn_edit_traits_of(root).row) return at_end(*this, root);
    if (ceqn_edit_traits_of(root).lines) return at_end(*this, last_node(root));
    return false;
}

namespace {

// Tab from the end of a box: the next box after it, the next line or cell, or out of the template.
bool tab_from_box_end(ceqn_editor& e, ceq* box) {
    // The next box is searched among later siblings, descending through multi-line and cell
    // containers. A root multi-line box wraps from its last line to its first; a nested one counts
    // as a cell. Cells go to the next cell or the next holder's first cell; anything else exits
    // after the template.
    if (ceq* b = ceqn_editor::box_at_or_after(box->next)) return at_start(e, first_line_of(b));
    ceq* parent = box->parent;
    if (parent == nullptr) return false;
    ceq* cell = box;
    if (ceqn_edit_traits_of(parent).lines) {
        if (parent->parent == nullptr) return at_start(e, parent->first_child);
        cell = parent;
    }
    if (ceqn_edit_traits_of(cell->parent).cells) {
        ceq* next_cell = cell->next != nullptr           ? cell->next
                         : cell->parent->next != nullptr ? cell->parent->next->first_child
                                                         : nullptr;
        if (next_cell != nullptr) return at_start(e, first_line_of(next_cell));
    }
    return after_node(e, ceq_enclosing_template(box));
}

bool backtab_from_box_start(ceqn_editor& e, ceq* box) {
    // Mirror of tab_from_box_end, landing at box ends and wrapping a root multi-line box to its
    // last line's end.
    if (ceq* b = ceqn_editor::box_at_or_before(box->previous)) return at_end(e, last_line_of(b));
    ceq* parent = box->parent;
    if (parent == nullptr) return false;
    ceq* cell = box;
    if (ceqn_edit_traits_of(parent).lines) {
        if (parent->parent == nullptr) return at_end(e, last_node(parent));
        cell = parent;
    }
    if (ceqn_edit_traits_of(cell->parent).cells) {
        ceq* previous_cell = cell->previous != nullptr           ? cell->previous
                             : cell->parent->previous != nullptr ? last_node(cell->parent->previous)
                                                                 : nullptr;
        if (previous_cell != nullptr) return at_end(e, last_line_of(previous_cell));
    }
    return before_node(e, ceq_enclosing_template(box));
}

}  // namespace

bool ceqn_editor::tab() {
    if (caret_box == nullptr) return false;
    ceq* next = node_after_caret(*this);
    // An empty root has nowhere to go.
    if (caret_box == root && root->first_child == nullptr) return false;
    // From the end of the root box, Tab wraps to its start.
    if (caret_box == root && next == nullptr) return at_start(*this, root);
    ceq* parent = caret_box->parent;
    // Under "Western", slots of fraction-like templates follow their own order instead of the
    // generic one below.
    if (ceqn_program().western == 1 && is_fraction_like(parent)) {
        ceq* slot = caret_box;
        // The first-visited slot is the one directly before a bar or arrow, or buildrel's last
        // slot.
        const bool last_of_buildrel = parent->subkind == ctempl_code_buildrel && slot->next == nullptr;
        const bool first_visited = is_bar_or_arrow(slot->next) || last_of_buildrel;
        const bool empty = slot->first_child == nullptr;
        ceq* held = template_at_or_after(slot->first_child);
        if (first_visited) {
            // Away from the first-visited slot's start, go to the start of the box before the
            // slot.
            if (caret_after != nullptr) return at_start(*this, box_at_or_before(slot->previous));
            // An empty first-visited slot, or buildrel's last slot holding a template, sends the
            // caret to the end of the preceding box.
            if (empty || (last_of_buildrel && held != nullptr)) return at_end(*this, box_at_or_before(slot->previous));
            // Otherwise a template in the slot is entered at the end of its last box; a plain slot
            // sends the caret to its own end.
            if (held != nullptr) return at_end(*this, ceq_last_box(held->first_child));
            return at_end(*this, slot);
        }
        // In the other slot, when not at its start or when empty, continue as Tab from the end of
        // the next box after the slot, or of the slot itself when there is none.
        if (caret_after != nullptr || empty) {
            ceq* after_slot = box_at_or_after(slot->next);
            return tab_from_box_end(*this, after_slot != nullptr ? after_slot : slot);
        }
        if (held != nullptr) return at_start(*this, ceq_first_box(held->first_child));
        return at_end(*this, slot);
    }
    // Generic order: a template right of the caret is entered at the start of its first box; a
    // template without boxes falls through.
    if (ceq* t = template_at_or_after(next)) {
        if (ceq* entry = ceq_first_box(t->first_child)) return at_start(*this, entry);
    }
    // Nodes but no template remain: this Tab goes to the box end, and the next one leaves the box.
    if (next != nullptr) return at_end(*this, caret_box);
    return tab_from_box_end(*this, caret_box);
}

// Backward mirror without the Western case: a template at or left of the caret is entered at its
// last box's end; otherwise the caret goes to the box start, wraps from the root's start to its
// end, or leaves through backtab_from_box_start.
bool ceqn_editor::backtab() {
    if (caret_box == nullptr) return false;
    if (ceq* t = template_at_or_before(caret_after)) {
        if (ceq* b = ceq_last_box(t->first_child)) return at_end(*this, b);
    }
    if (caret_after != nullptr) return at_start(*this, caret_box);
    if (caret_box == root) return at_end(*this, root);
    return backtab_from_box_start(*this, caret_box);
}

// The selection's ends decide where the caret goes, not the caret: an undone deletion shows its
// content selected with no caret at all, and a movement must still leave a caret.
void ceqn_editor::collapse_to_selection_start() {
    ceq* start = selection_start_box;
    ceq* end = selection_end_box;
    // A caret after a node for which ceqn_is_part_of_parent holds wins: the caret moves to just
    // before that node, if its parent is a row.
    if (caret_after != nullptr && caret_after->parent != nullptr && ceqn_is_part_of_parent(caret_after)) {
        if (before_node(*this, caret_after)) return;
    }
    if (start == nullptr || end == nullptr) return;
    // A multi-line start box collapses to its first line's start.
    if (ceqn_edit_traits_of(start).lines) {
        at_start(*this, start->first_child);
        return;
    }
    // Ends in different boxes: the end whose box has the smaller top is taken, with its node.
    if (start != end) {
        const bool start_higher = start->box.top < end->box.top;
        caret_box = start_higher ? start : end;
        caret_after = start_higher ? selection_start_node : selection_end_node;
        return;
    }
    ceq* a = selection_start_node;
    ceq* b = selection_end_node;
    caret_box = start;
    // Same box: a null end node means the box start, the leftmost place; otherwise the lower
    // sibling index wins.
    if (a == nullptr || b == nullptr) {
        caret_after = nullptr;
    } else {
        caret_after = ceq_sibling_index(a) <= ceq_sibling_index(b) ? a : b;
    }
}

// Mirror of collapse_to_selection_start toward the later end.
void ceqn_editor::collapse_to_selection_end() {
    ceq* start = selection_start_box;
    ceq* end = selection_end_box;
    if (caret_after != nullptr && caret_after->parent != nullptr && ceqn_is_part_of_parent(caret_after)) {
        if (after_node(*this, caret_after)) return;
    }
    if (start == nullptr || end == nullptr) return;
    if (ceqn_edit_traits_of(start).lines) {
        at_end(*this, last_node(start));
        return;
    }
    if (start != end) {
        const bool start_lower = start->box.top > end->box.top;
        caret_box = start_lower ? start : end;
        caret_after = start_lower ? selection_start_node : selection_end_node;
        return;
    }
    ceq* a = selection_start_node;
    ceq* b = selection_end_node;
    caret_box = start;
    // Both ends null gives the box end; one null gives the other node, since the box start is
    // never the later end; otherwise the higher index wins.
    if (a == nullptr && b == nullptr) {
        caret_after = last_node(start);
    } else if (a == nullptr || b == nullptr) {
        caret_after = a != nullptr ? a : b;
    } else {
        caret_after = ceq_sibling_index(a) >= ceq_sibling_index(b) ? a : b;
    }
}

bool ceqn_editor::select_all_in_root() {
    // Fails on an empty root. A row root is selected from start to end, a multi-line root from its
    // first line's start to its last line's end; the caret goes to the start.
    if (root == nullptr || root->first_child == nullptr) return false;
    ceq* s = ceqn_edit_traits_of(root).row ? root : root->first_child;
    ceq* last_line = ceq_last_sibling(s);
    selection_start_box = s;
    selection_start_node = nullptr;
    selection_end_box = last_line;
    selection_end_node = last_node(last_line);
    caret_box = s;
    caret_after = nullptr;
    selection_active = 1;
    // Shift extends Select All from the start.
    reset_anchor();
    update_typing_attributes();
    return true;
}

void ceqn_editor::extend_selection_to_cursor() {
    // Makes the caret the selection's moving end and the anchor its fixed end; with no anchor yet,
    // the caret's box becomes the anchor box.
    if (caret_box == nullptr) return;
    if (anchor_box == nullptr) anchor_box = caret_box;
    selection_end_box = caret_box;
    selection_end_node = caret_after;
    auto end_it = [&] {
        anchor_box = nullptr;
        anchor_node = nullptr;
        extending = false;
        selection_active = 0;
    };
    // Anchor and caret in one empty box: nothing can be selected.
    if (anchor_box == caret_box && caret_box->first_child == nullptr) {
        end_it();
        return;
    }
    // Two lines of one multi-line box can be the selection's ends directly.
    const bool same_multibox = anchor_box != caret_box && ceqn_edit_traits_of(anchor_box->parent).lines &&
                               anchor_box->parent == caret_box->parent;
    if (same_multibox || anchor_box == caret_box) {
        selection_start_box = anchor_box;
        selection_start_node = anchor_node;
    } else {
        // Otherwise the anchor is lifted: start from its node, else the box's first child, else
        // the box itself, and climb until the parent is the caret's box or a line of the caret's
        // multi-line box.
        ceq* n = anchor_node != nullptr               ? anchor_node
                 : anchor_box->first_child != nullptr ? anchor_box->first_child
                                                      : anchor_box->parent;
        const bool caret_in_lines = ceqn_edit_traits_of(caret_box->parent).lines;
        while (n != nullptr && n->parent != nullptr && n->parent != caret_box &&
               !(caret_in_lines && n->parent->parent == caret_box->parent)) {
            n = n->parent;
        }
        if (n == nullptr || n->parent == nullptr) {
            // The anchor lies outside the caret's box: nothing to lift it to.
            end_it();
            return;
        }
        selection_start_box = n->parent;
        // In the anchor's own box the anchor node stays the end; higher up, the ancestor met on
        // the climb is the end.
        selection_start_node = n->parent == anchor_box ? anchor_node : n;
    }
    // Ends at the same position select nothing, so the selection is dropped.
    if (selection_start_box == selection_end_box && selection_start_node == selection_end_node) {
        end_it();
        return;
    }
    selection_active = 1;
}

void ceqn_editor::scroll_to_cursor() {
    // Keeps the selection's moving end, or else the caret, in view with ceqn_scroll_margin around
    // it; x is the right edge of the node before it, or the box's left at the start.
    ceq* box = selection_active != 0 ? selection_end_box : caret_box;
    ceq* node = selection_active != 0 ? selection_end_node : caret_after;
    if (box == nullptr || root == nullptr) return;
    myrect pos;
    myrect ext;
    absolute_boxes(box, pos, ext);
    myrect root_pos;
    absolute_boxes(root, root_pos, ext);
    const int x = pos.left + (node != nullptr ? node->box.right : 0);
    const int y = pos.top + (node != nullptr ? node->box.top : 0);
    const int w = view_width;
    const int h = view_height;
    int hx = scroll_pos.x;
    // A box reaching the root's right edge uses inclusive bounds and resets to 0 when the view is
    // wider than the box; other boxes use strict bounds and reset only when the whole root fits.
    if (pos.right == root_pos.right) {
        if (x <= hx) hx = std::max(0, x - ceqn_scroll_margin);
        // Past the right side, the caret is put margin units inside the right edge: x 500 and
        // width 200 give hx = 300 plus the margin.
        if (x >= hx + w) hx = std::max(0, x - w + ceqn_scroll_margin);
        // A box wider than the view leaves no gap on its right: its right edge is placed margin
        // units inside the view.
        if (hx + w > pos.right && pos.width() > w) hx = pos.right - w + ceqn_scroll_margin;
        if (w > pos.width()) hx = 0;
    } else {
        if (x < hx) hx = std::max(0, x - ceqn_scroll_margin);
        if (x > hx + w) hx = std::max(0, x - w + ceqn_scroll_margin);
        if (hx + w > pos.right && pos.width() > w) hx = pos.right - w + ceqn_scroll_margin;
        if (root_pos.width() < w) hx = 0;
    }
    int vy = scroll_pos.y;
    // The whole box is fitted vertically: a box taller than the view, or reaching below it, is
    // aligned to the bottom; one reaching above the top puts y margin units below the top.
    if (pos.height() > h || pos.bottom >= vy + h) {
        vy = std::max(0, pos.bottom - h + ceqn_scroll_margin);
    } else if (pos.top <= vy) {
        vy = std::max(0, y - ceqn_scroll_margin);
    }
    // A root shorter than the view never scrolls vertically.
    if (root_pos.height() < h) {
        vy = 0;
    } else if (vy + h > pos.bottom && pos.height() > h) {
        vy = pos.bottom - h + ceqn_scroll_margin;
    }
    scroll_pos.x = hx;
    scroll_pos.y = vy;
}

void ceqn_editor::scroll_by(int dx, int dy) {
    if (root == nullptr) return;
    myrect pos;
    myrect ext;
    absolute_boxes(root, pos, ext);
    // Forward scrolling stops where the view's edge meets the root's, and backward scrolling is
    // only floored at 0. Root right 800, view 300, x 450, dx 100 gives min(550, 500) = 500; a root
    // narrower than the view gives a negative cap, which the floor makes 0.
    if (dx > 0) scroll_pos.x = std::min(scroll_pos.x + dx, pos.right - view_width);
    if (dx < 0) scroll_pos.x += dx;
    if (dy > 0) scroll_pos.y = std::min(scroll_pos.y + dy, pos.bottom - view_height);
    if (dy < 0) scroll_pos.y += dy;
    scroll_pos.x = std::max(0, scroll_pos.x);
    scroll_pos.y = std::max(0, scroll_pos.y);
}
