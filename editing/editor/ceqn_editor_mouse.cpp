// Mouse selection: clicks, double clicks and drags turned into caret positions and selections
// through hit tests over the laid-out tree.
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// How far the root and its lines reach right and down in hit tests.
constexpr std::int32_t k_far = 2147480000;

// A row, multi-line or cell box can hold a caret or a hit.
bool is_box_kind(const ceq* n) {
    const ceqn_edit_traits t = ceqn_edit_traits_of(n);
    return t.row || t.lines || t.cells;
}

bool is_matrix(const ceq* n) { return ceqn_edit_traits_of(n).grid; }

}  // namespace

// Starts from the box's laid-out rectangle. The root reaches far right and down. A line of a
// multi-line box reaches down to the next line's top, so a click between lines lands on the upper
// one; lines of a root multi-line box also reach far right, and the last of them reaches far down.
myrect ceqn_editor::hit_rect(const ceq* box) const {
    myrect r;
    myrect ext;
    absolute_boxes(box, r, ext);
    if (box->parent == nullptr) {
        r.right = k_far;
        r.bottom = k_far;
        return r;
    }
    const ceq* lines = box->parent;
    if (ceqn_edit_traits_of(lines).lines) {
        const bool root_lines = lines->parent == nullptr;
        if (root_lines) r.right = k_far;
        if (box->next != nullptr) {
            myrect next;
            absolute_boxes(box->next, next, ext);
            r.bottom = next.top;
        } else if (root_lines) {
            r.bottom = k_far;
        }
    }
    return r;
}

// Mode 0 answers a caret position: the last child whose left third the point has passed, or null
// before the first child. Other modes look for sub-objects: matrix rules (vertical rules first),
// empty non-box slots of templates, and accents of characters. Every mode answers true once the
// point is in the rectangle, even with no node.
bool ceqn_editor::hit_in_rect(ceq* box, const myrect& rect, const mypoint& p, int mode, ceq*& node_out) {
    node_out = nullptr;
    if (!rect.contains(p)) return false;
    myrect origin;
    myrect ext;
    absolute_boxes(box, origin, ext);
    if (mode == 0) {
        // A point lies before a node while it is left of a third of the node's width (compared in
        // thirds: a third of a width is rarely a whole unit).
        const std::int64_t x = p.x - origin.left;
        for (ceq* n = box->first_child; n != nullptr; n = n->next) {
            // The difference is widened to 64 bits before it is tripled. Example: a child at left
            // 10 with width 30, and x = 19, gives 27 < 30, so the point is before it; x = 21 gives
            // 33, so the point is after it.
            if (3 * (x - n->box.left) < n->box.width()) break;
            node_out = n;
        }
        return true;
    }
    const auto contains = [&](const ceq* s) {
        myrect r;
        myrect e;
        absolute_boxes(s, r, e);
        return r.contains(p);
    };
    for (ceq* n = box->first_child; n != nullptr; n = n->next) {
        if (is_matrix(n)) {
            const auto* m = dynamic_cast<const cinfo_matrix*>(n->info);
            if (m == nullptr) continue;
            for (int i = 0; i < k_matrix_rule_count; ++i) {
                if (ceq* rule = m->vline_node(i); rule != nullptr && contains(rule)) return node_out = rule, true;
            }
            for (int i = 0; i < k_matrix_rule_count; ++i) {
                if (ceq* rule = m->hline_node(i); rule != nullptr && contains(rule)) return node_out = rule, true;
            }
        } else if (ceqn_edit_traits_of(n).slots) {
            for (ceq* s = n->first_child; s != nullptr; s = s->next) {
                if (!is_box_kind(s) && s->first_child == nullptr && contains(s)) return node_out = s, true;
            }
        } else if (ceqn_edit_traits_of(n).text) {
            const auto* record = dynamic_cast<const cinfo_char*>(n->info);
            for (ceq* a = record != nullptr ? record->accents : nullptr; a != nullptr; a = a->next_accent) {
                if (contains(a)) return node_out = a, true;
            }
        }
    }
    return true;
}

bool ceqn_editor::hit_test_box(ceq* box, const mypoint& p, int mode, ceq*& node_out) {
    node_out = nullptr;
    if (box == nullptr) return false;
    return hit_in_rect(box, hit_rect(box), p, mode, node_out);
}

// Depth first: a node that is neither a box kind nor has children is skipped. A node below the
// root must contain the point, with a line of a multi-line box tested by its extended hit
// rectangle. Children are tried first, and only a row takes the hit itself.
bool ceqn_editor::hit_tree(ceq* n, const mypoint& p, int mode, ceq*& box_out, ceq*& node_out) {
    if (n == nullptr || (!is_box_kind(n) && n->first_child == nullptr)) return false;
    if (n->parent != nullptr) {
        myrect r;
        myrect ext;
        if (ceqn_edit_traits_of(n).row && ceqn_edit_traits_of(n->parent).lines) {
            r = hit_rect(n);
        } else {
            absolute_boxes(n, r, ext);
        }
        if (!r.contains(p)) return false;
    }
    // The deepest box wins.
    for (ceq* c = n->first_child; c != nullptr; c = c->next) {
        if (hit_tree(c, p, mode, box_out, node_out)) return true;
    }
    if (!ceqn_edit_traits_of(n).row) return false;
    ceq* node = nullptr;
    if (!hit_in_rect(n, hit_rect(n), p, mode, node)) return false;
    box_out = n;
    node_out = node;
    return true;
}

bool ceqn_editor::hit_test_tree(ceq* node, const mypoint& p, int mode, ceq*& box_out, ceq*& node_out) {
    box_out = nullptr;
    node_out = nullptr;
    return hit_tree(node, p, mode, box_out, node_out);
}

// Climbs from `start` through every ancestor row, testing in mode 0. For a row that is a line of a
// multi-line box, every line of that box is tried in order before the climb goes on.
bool ceqn_editor::hit_test_upward(ceq* start, const mypoint& p, ceq*& box_out, ceq*& node_out) {
    box_out = nullptr;
    node_out = nullptr;
    for (ceq* b = start; b != nullptr; b = b->parent) {
        if (!ceqn_edit_traits_of(b).row) continue;
        if (b->parent != nullptr && ceqn_edit_traits_of(b->parent).lines) {
            for (ceq* line = b->parent->first_child; line != nullptr; line = line->next) {
                if (hit_test_box(line, p, 0, node_out)) return box_out = line, true;
            }
            continue;
        }
        if (hit_test_box(b, p, 0, node_out)) return box_out = b, true;
    }
    return false;
}

// Marks typing attributes stale and refreshes them, ends merging in `action_mgr`, and saves the
// cursor rectangles and goal column for the new caret.
void ceqn_editor::finish_mouse_selection() {
    typing_attributes_stale = 1;
    action_mgr.merging = false;
    update_typing_attributes();
    save_cursor_rects();
    save_goal_column();
}

// Nudged nodes are tried first, at the place they are drawn. Then the whole tree is tested, in
// mode 1 for a sub-object click and in mode 0 otherwise. A miss clears the anchor and the
// selection and answers false.
bool ceqn_editor::click_at(const mypoint& p, bool sub_object) {
    double_click_toggle = false;
    if (root == nullptr) return false;
    ceq* box = nullptr;
    ceq* node = nullptr;
    // Nudged nodes first, where they are drawn: the point taken back by the node's nudge meets
    // the node where it was laid out.
    for (const ceq_nudge* r = nudges.first(); r != nudges.end(); r = r->next) {
        ceq* n = r->node;
        if (!nudged_in_tree(n)) continue;
        const mypoint q{p.x - nudge_to_layout(n->nudge.x, scale), p.y - nudge_to_layout(n->nudge.y, scale)};
        if (hit_test_tree(n, q, 0, box, node)) {
            end_selection();
            caret_box = anchor_box = box;
            caret_after = anchor_node = node;
            finish_mouse_selection();
            return true;
        }
    }
    if (!hit_test_tree(root, p, sub_object ? 1 : 0, box, node)) {
        anchor_box = nullptr;
        anchor_node = nullptr;
        end_selection();
        caret_off_sub_object();
        return false;
    }
    // A sub-object click selects the hit node (or the whole box when none was hit) and leaves no
    // anchor, so a later drag has nothing to extend from.
    if (sub_object) {
        if (node != nullptr) {
            // The sub-object's owner (a template or a character) stands in `box`.
            select_range(box, node, node);
            caret_box = box;
            caret_after = node;
        } else {
            select_range(box, nullptr, nullptr);
            caret_box = box;
            caret_after = nullptr;
        }
        anchor_box = nullptr;
        anchor_node = nullptr;
    } else {
        end_selection();
        caret_box = anchor_box = box;
        caret_after = anchor_node = node;
    }
    finish_mouse_selection();
    mark_changed_recursive(root);
    return true;
}

// Selects the run of siblings that share the kind of the node before the caret. Example: with
// children a b + c, where a and b share a kind and the caret is after b, the run is a..b, passed
// as (null, b) because `select_range` takes the node before the start.
bool ceqn_editor::select_word() {
    if (caret_box == nullptr) return false;
    // The run is one of the caret's row: from a selected sub-object, the row its owner stands in.
    caret_off_sub_object();
    // At the start of the box, the first child serves as the reference.
    ceq* ref = caret_after != nullptr ? caret_after : caret_box->first_child;
    if (ref == nullptr) return false;
    ceq* first = ref;
    while (first->previous != nullptr && first->previous->kind == ref->kind) first = first->previous;
    ceq* last = ref;
    while (last->next != nullptr && last->next->kind == ref->kind) last = last->next;
    select_range(caret_box, first->previous, last);
    caret_after = nullptr;
    anchor_box = caret_box;
    anchor_node = nullptr;
    finish_mouse_selection();
    return true;
}

bool ceqn_editor::select_box() {
    if (caret_box == nullptr) return false;
    // The whole box is selected, from before its first child through its last.
    select_range(caret_box, nullptr, ceq_last_sibling(caret_box->first_child));
    caret_after = nullptr;
    anchor_box = caret_box;
    anchor_node = nullptr;
    finish_mouse_selection();
    return true;
}

// `q` and `r` are the box and caret node hit by the upward test from the anchor box. When the
// point falls back on the anchor, the selection collapses to a caret there. Otherwise the
// selection runs from the anchor side to the hit.
void ceqn_editor::drag_select_to(const mypoint& p) {
    ceq* q = nullptr;
    ceq* r = nullptr;
    const auto back_to_anchor = [&] {
        end_selection();
        caret_box = anchor_box;
        caret_after = anchor_node;
    };
    if (anchor_box != nullptr && hit_test_upward(anchor_box, p, q, r)) {
        if (q == anchor_box && (anchor_box->first_child == nullptr || r == anchor_node)) {
            back_to_anchor();
        } else {
            ceq* side_box = anchor_box;
            ceq* side_node = anchor_node;
            // When the anchor and the hit are lines of the same multi-line box, the selection
            // spans the lines as they are.
            const bool same_lines = q != anchor_box && anchor_box->parent != nullptr &&
                                    ceqn_edit_traits_of(anchor_box->parent).lines && anchor_box->parent == q->parent;
            bool ok = true;
            if (q != anchor_box && !same_lines) {
                // Lift the anchor to q's level; the lifted node is inside the selection when the
                // drag started in its left half.
                // From an empty box, the box itself climbs.
                ceq* start = anchor_node != nullptr               ? anchor_node
                             : anchor_box->first_child != nullptr ? anchor_box->first_child
                                                                  : anchor_box;
                // The level of q: q itself, or any line of the multi-line box q is a line of.
                const bool q_is_line = q->parent != nullptr && ceqn_edit_traits_of(q->parent).lines;
                const auto at_q_level = [&](const ceq* box) {
                    return box == q || (q_is_line && box != nullptr && box->parent == q->parent);
                };
                ceq* lifted = start;
                while (lifted != nullptr && !at_q_level(lifted->parent)) lifted = lifted->parent;
                ok = lifted != nullptr;
                if (ok) {
                    side_box = lifted->parent;
                    side_node = lifted;
                    myrect s;
                    myrect l;
                    myrect ext;
                    absolute_boxes(start, s, ext);
                    absolute_boxes(lifted, l, ext);
                    // In an empty box the drag started at the box's left edge.
                    const int started_at = start == anchor_box ? s.left : s.right;
                    // Example: the lifted node spans 100 to 140 and the drag started at 110, which
                    // is below 120, so the side node becomes the node before it and the lifted
                    // node is inside the selection.
                    if (started_at < l.left + l.width() / 2) side_node = lifted->previous;
                }
            }
            if (!ok) {
                back_to_anchor();
            } else if (side_box == q && side_node == r) {
                back_to_anchor();
            } else {
                selection_active = 1;
                selection_kind = 1;
                selection_start_box = side_box;
                selection_start_node = side_node;
                selection_end_box = q;
                selection_end_node = r;
                caret_box = q;
                caret_after = r;
            }
        }
    }
    finish_mouse_selection();
}

// The anchor is taken from the caret only when nothing is selected, so extending an existing
// selection keeps its anchor.
void ceqn_editor::begin_extending() {
    extending = true;
    if (selection_active == 0) {
        anchor_box = caret_box;
        anchor_node = caret_after;
    }
}

void ceqn_editor::shift_click_at(const mypoint& point) {
    begin_extending();
    drag_select_to(point);
    end_extending();
}

// The first double click selects a word, and the next one, while the toggle is set, selects the
// whole box. `click_at` clears the toggle.
bool ceqn_editor::double_click_at(const mypoint& point) {
    if (double_click_toggle) {
        double_click_toggle = false;
        return select_box();
    }
    click_at(point);
    const bool selected = select_word();
    double_click_toggle = true;
    return selected;
}
