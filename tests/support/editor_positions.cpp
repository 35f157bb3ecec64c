/*
 * Checks that the editor's caret, selection ends and anchor refer to nodes still in the tree under
 * its root. It returns the first broken rule as a message, or "" when every rule holds. It gathers
 * every node reachable from the root, then tests each position: its box must be in that set, and
 * its node must be null or a direct child of the box. When a sub-object is selected, a node under
 * a template or character is also accepted. The checks run as caret, selected sub-object,
 * selection, then anchor, so an earlier fault hides any later one.
 */
#include "support/editor_positions.h"

#include <cstdint>
#include <unordered_set>

#include "core/model/ceq_tree.h"
#include "core/services/ceq_walk.h"
#include "editing/editor/ceqn_editor.h"

namespace qv::test {

namespace {

// Recursion depth follows the depth of the tree.
void collect_all(const ceq* n, std::unordered_set<const ceq*>& out) {
    out.insert(n);
    ceq_for_each_child(n, ceq_walk::all, [&](const ceq* c) { collect_all(c, out); });
}

bool is_kind(const ceq* n, std::int32_t kind) { return n != nullptr && n->kind == kind; }

// A node directly in a template or a character: a sub-object that Alt+click selects.
bool is_sub_object(const ceq* n) {
    return n != nullptr && n->parent != nullptr &&
           (n->parent->kind == ceq_kind_template || n->parent->kind == ceq_kind_char);
}

}  // namespace

std::string position_fault(const ceqn_editor& e) {
    std::unordered_set<const ceq*> live;
    collect_all(e.root, live);
    const auto in_tree = [&](const ceq* n) { return live.count(n) != 0; };
    // A null node is accepted whenever its box is in the tree.
    const auto position = [&](const ceq* box, const ceq* node, bool sub_object_allowed) {
        if (!in_tree(box)) return false;
        if (node == nullptr) return true;
        if (!in_tree(node)) return false;
        return node->parent == box || (sub_object_allowed && is_sub_object(node));
    };
    // A node under a template or character counts as a selected sub-object only while a selection
    // is active.
    const bool sub_object = e.selection_active != 0 && is_sub_object(e.caret_after);
    if (!is_kind(e.caret_box, ceq_kind_box) || !position(e.caret_box, e.caret_after, sub_object))
        return "the caret is not in a box of the tree";
    if (sub_object) {
        // A selected sub-object is the whole selection, and its owner stands in the caret's box.
        const ceq* s = e.caret_after;
        // is_sub_object has already ensured that s->parent is not null.
        if (s->parent->parent != e.caret_box) return "the selected sub-object's owner is not in the caret's box";
        if (e.selection_start_box != e.caret_box || e.selection_end_box != e.caret_box || e.selection_start_node != s ||
            e.selection_end_node != s)
            return "a selection with a sub-object at the caret is not that sub-object alone";
    }
    if (e.selection_active != 0) {
        const ceq* start = e.selection_start_box;
        const ceq* end = e.selection_end_box;
        if (!position(start, e.selection_start_node, sub_object) || !position(end, e.selection_end_node, sub_object))
            return "a selection end is not in the tree";
        if (!is_kind(start, ceq_kind_box) && !is_kind(start, ceq_kind_multibox)) return "the selection is not in a box";
        // Ends in different boxes are allowed only when both boxes are lines of one multi-line
        // box.
        if (start != end && !(is_kind(start->parent, ceq_kind_multibox) && start->parent == end->parent))
            return "the selection's ends are neither in one box nor lines of one multi-line box";
    }
    // With no anchor box, the anchor node must also be null.
    if (e.anchor_box == nullptr) return e.anchor_node == nullptr ? "" : "an anchor node without its box";
    if (!is_kind(e.anchor_box, ceq_kind_box) || !position(e.anchor_box, e.anchor_node, false))
        return "the anchor is not in a box of the tree";
    return "";
}

}  // namespace qv::test
