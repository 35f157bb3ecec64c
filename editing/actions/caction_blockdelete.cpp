#include "editing/actions/caction_blockdelete.h"

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "editing/editor/ceqn_editor.h"
#include "layout/elements/boxes/elem_box.h"

namespace {

// Puts `replacement` in `old`'s place (parent, neighbours, or the root); old keeps its own links.
void take_place(ceqn_editor* editor, ceq* old, ceq* replacement) {
    // Old's own links are left untouched, so a later take_place the other way round, as undo and
    // redo of mode_multibox do, puts old back exactly where it was.
    replacement->parent = old->parent;
    replacement->previous = old->previous;
    replacement->next = old->next;
    // A node with no previous sibling is reached only through its parent's first_child, so that
    // link moves instead; a parentless node is the root and is replaced there.
    if (old->previous != nullptr) {
        old->previous->next = replacement;
    } else if (old->parent != nullptr) {
        old->parent->first_child = replacement;
    }
    if (old->next != nullptr) old->next->previous = replacement;
    if (old->parent == nullptr) editor->set_root(replacement);
}

void detach(ceq* node) {
    node->parent = nullptr;
    node->previous = nullptr;
    node->next = nullptr;
}

// Frees the chain from `first` forward, through `last` (or to its end when last is null).
void free_forward(ceq* first, const ceq* last) {
    for (ceq* n = first; n != nullptr;) {
        // next is read before detach, which clears it; when n reaches last the walk stops even
        // though last still links forward to the node after it.
        ceq* next = n == last ? nullptr : n->next;
        detach(n);
        ceq_free_tree(n);
        n = next;
    }
}

// A box's layout starts over from its first node: its remembered first changed node may now be
// out of the tree.
void forget_dirty_start(ceq* box) {
    // Only a box whose info is a cinfo_box has the record; a null box or other info leaves nothing
    // to do.
    if (auto* record = dynamic_cast<cinfo_box*>(box != nullptr ? box->info : nullptr)) record->first_dirty = nullptr;
}

void mark_box_for_layout(ceqn_editor* editor, ceq* box) {
    box->set_flag(CEQ_LAID_OUT, false);
    box->mark_changed();
    forget_dirty_start(box);
    // A script template stands against a sibling, its base, which may have come or gone: placing
    // the row anew does not lay out a child whose own content did not change.
    for (ceq* c = box->first_child; c != nullptr; c = c->next) {
        if (!ceq_is_script_template(c)) continue;
        c->mark_changed();
        c->set_flag(CEQ_NEEDS_LAYOUT, true);
    }
    // An empty box starts the upward marking from itself.
    editor->mark_dirty_upwards(box->first_child != nullptr ? box->first_child : box);
}

// Nodes put back into the tree have no pixels on screen: they were erased when they left, and
// the marks they kept describe a picture that is gone.
void unmark_painted(ceqn_editor* editor, ceq* first, const ceq* last) {
    // Walks like free_forward: through last inclusive, or to the chain's end when last is null,
    // never following last's forward link.
    for (ceq* n = first; n != nullptr; n = n == last ? nullptr : n->next) editor->mark_changed_recursive(n);
}

}  // namespace

caction_blockdelete::caction_blockdelete(ceqn_editor* editor_) : ceqn_action(editor_, kind_blockdelete, true) {}

caction_blockdelete::~caction_blockdelete() {
    // Undone: the content is back in the tree and owned by it. Only mode_multibox leaves a node
    // outside, the empty box made by execute, which still links to the neighbours it had, hence
    // the detach.
    if (state == state_undone) {
        if (mode == mode_multibox && result_box != nullptr) {
            detach(result_box);
            ceq_free_tree(result_box);
        }
        return;
    }
    // Still created means nothing ran and nothing is owned.
    if (state != state_done) return;
    switch (mode) {
        case mode_whole_box:
            // The box's whole former chain, ending at its original last node.
            free_forward(first_deleted, nullptr);
            break;
        case mode_multibox:
            // The multi-line box with all its lines; the empty box standing in for it stays in the
            // tree.
            detach(removed_box);
            ceq_free_tree(removed_box);
            break;
        case mode_range:
            free_forward(first_deleted, last_deleted);
            break;
        case mode_lines:
        case mode_lines_to_one: {
            // The lines strictly between the upper and the lower line; when the lower line
            // followed the upper one directly, next_line equals lower_line and none are freed.
            for (ceq* line = next_line; line != nullptr && line != lower_line;) {
                ceq* next = line->next;
                detach(line);
                ceq_free_tree(line);
                line = next;
            }
            // The upper line's deleted tail, whose last node still ends the chain with a null
            // next.
            free_forward(first_deleted, nullptr);
            // The lower line's deleted head is walked backwards from last_deleted, because
            // last_deleted->next still points at the remainder that now lives in the upper line;
            // the first of these nodes has a null previous.
            for (ceq* n = last_deleted; n != nullptr;) {
                ceq* previous = n->previous;
                detach(n);
                ceq_free_tree(n);
                n = previous;
            }
            detach(lower_line);
            // Its children from the remainder on were moved to the upper line, so the link is cut
            // before the tree is freed.
            lower_line->first_child = nullptr;
            ceq_free_tree(lower_line);
            if (mode == mode_lines_to_one) {
                detach(removed_box);
                // Its one remaining line, the upper one, took its place in the tree and must
                // survive.
                removed_box->first_child = nullptr;
                ceq_free_tree(removed_box);
            }
            break;
        }
        default:
            break;
    }
}

void caction_blockdelete::clear_record() {
    mode = 0;
    result_box = result_node = removed_box = nullptr;
    saved_start_box = saved_end_box = saved_start_node = saved_end_node = nullptr;
    next_line = lower_line = first_deleted = last_deleted = nullptr;
}

bool caction_blockdelete::execute() {
    // A second execute, or one without a selection, changes nothing.
    if (state != state_created || editor == nullptr || editor->selection_active == 0) return false;
    clear_record();
    ceq* caret_node = editor->caret_after;
    if (editor->selection_active == 1 && caret_node != nullptr && caret_node->parent != nullptr &&
        ceqn_is_part_of_parent(caret_node))
        return false;
    ceq* start_box = editor->selection_start_box;
    ceq* end_box = editor->selection_end_box;
    if (start_box == nullptr || end_box == nullptr) return false;
    ceq* start_node = editor->selection_start_node;
    ceq* end_node = editor->selection_end_node;

    // A selection starting in a box with the lines trait deletes that whole multi-line box,
    // whatever box the selection ends in.
    if (ceqn_edit_traits_of(start_box).lines) {
        ceq* line = start_box->first_child;
        // The empty box copies the first line's subkind, size, style, flags and colours, or takes
        // zeros when the box has no line.
        ceq* box = celem_box::new_node(line != nullptr ? line->subkind : 0, line != nullptr ? line->size_index() : 0);
        if (box == nullptr) return false;
        if (line != nullptr) {
            box->style = line->style;
            box->flags = line->flags;
            box->color = line->color;
            box->back_color = line->back_color;
        }
        mode = mode_multibox;
        // The multi-line box keeps its links, so undo can swap it back with take_place.
        take_place(editor, start_box, box);
        removed_box = start_box;
        editor->caret_box = box;
        editor->caret_after = nullptr;
    } else if (start_box == end_box) {
        ceq* box = start_box;
        if (box->first_child == nullptr) return false;
        // Null at both ends means the whole content: the chain is cut off at the box and kept
        // whole from first_deleted.
        if (start_node == nullptr && end_node == nullptr) {
            mode = mode_whole_box;
            first_deleted = box->first_child;
            box->first_child = nullptr;
            editor->caret_box = box;
            editor->caret_after = nullptr;
        } else {
            // The boundary before the range is the selection node that comes first among the
            // siblings: laid-out edges cannot tell a zero-width node from its neighbour.
            ceq* before = nullptr;
            ceq* last = nullptr;
            // One null end marks the box's start, so the range runs from the first child through
            // the other node. Example: children a b c d, start_node c, end_node null: a, b, c go,
            // d becomes first and the caret sits at the box start.
            if (start_node == nullptr || end_node == nullptr) {
                last = start_node != nullptr ? start_node : end_node;
            } else if (start_node == end_node) {
                return false;
            } else if (ceq_sibling_index(start_node) < ceq_sibling_index(end_node)) {
                before = start_node;
                last = end_node;
            } else {
                before = end_node;
                last = start_node;
            }
            mode = mode_range;
            first_deleted = before != nullptr ? before->next : box->first_child;
            last_deleted = last;
            ceq* after = last->next;
            if (before != nullptr) {
                // Only the kept neighbours are relinked; first_deleted still points back to before
                // and last_deleted forward to after, which undo relies on.
                before->next = after;
            } else {
                box->first_child = after;
            }
            if (after != nullptr) after->previous = before;
            editor->caret_box = box;
            editor->caret_after = before;
        }
    } else {
        // Two boxes: the one nearer the top is the upper line, whichever end of the selection it
        // holds; equal tops take end_box as upper.
        const bool end_is_upper = end_box->box.top <= start_box->box.top;
        result_box = end_is_upper ? end_box : start_box;
        lower_line = end_is_upper ? start_box : end_box;
        result_node = end_is_upper ? end_node : start_node;
        last_deleted = end_is_upper ? start_node : end_node;
        // The upper line keeps its nodes through result_node and loses the rest; the lower line
        // loses its nodes through last_deleted.
        first_deleted = result_node != nullptr ? result_node->next : result_box->first_child;
        // Saved before remove_lines rewires upper->next, so the lines in between can be found
        // again by undo and the destructor.
        next_line = result_box->next;
        remove_lines();
        editor->caret_box = result_box;
        editor->caret_after = result_node;
    }
    // Kept so undo can show the same selection again.
    saved_start_box = start_box;
    saved_end_box = end_box;
    saved_start_node = start_node;
    saved_end_node = end_node;
    finish_removal();
    return true;
}

// Joins the upper line's kept nodes with the lower line's remainder and takes the lines after the
// upper one, through the lower one, out of the multi-line box.
void caction_blockdelete::remove_lines() {
    ceq* upper = result_box;
    // The lower line's nodes after last_deleted, or all of them when the selection began at that
    // line's start.
    ceq* remainder = last_deleted != nullptr ? last_deleted->next : lower_line->first_child;
    if (result_node != nullptr) {
        result_node->next = remainder;
    } else {
        upper->first_child = remainder;
    }
    if (remainder != nullptr) remainder->previous = result_node;
    ceq_set_children(upper, upper->first_child);
    // The lower line's next neighbour becomes the upper's; the lines between and the lower line
    // stay linked among themselves for undo.
    upper->next = lower_line->next;
    if (lower_line->next != nullptr) lower_line->next->previous = upper;
    mode = mode_lines;
    // With one line left, that line replaces the whole multi-line box, recorded in removed_box for
    // undo and the destructor.
    if (upper->previous == nullptr && upper->next == nullptr) {
        mode = mode_lines_to_one;
        removed_box = upper->parent;
        take_place(editor, removed_box, upper);
    }
    // The upper line stands elsewhere now (or holds the lower line's rest): laid out afresh.
    mark_box_for_layout(editor, upper);
}

void caction_blockdelete::restore_lines() {
    ceq* upper = result_box;
    // The box still holds its own links, so relinking its neighbours undoes take_place;
    // upper->previous is null because lines_to_one is chosen only when the upper line had no
    // previous sibling.
    if (mode == mode_lines_to_one) {
        ceq* box = removed_box;
        if (box->previous != nullptr) {
            box->previous->next = box;
        } else if (box->parent != nullptr) {
            box->parent->first_child = box;
        }
        if (box->next != nullptr) box->next->previous = box;
        if (box->parent == nullptr) editor->set_root(box);
        box->first_child = upper;
        upper->parent = box;
        upper->previous = nullptr;
    }
    if (result_node != nullptr) {
        result_node->next = first_deleted;
    } else {
        upper->first_child = first_deleted;
    }
    // last_deleted->next was left pointing at the remainder, so the lower line's chain closes
    // again; with last_deleted null the remainder is the lower line's first child and gets a null
    // previous.
    ceq* remainder = last_deleted != nullptr ? last_deleted->next : lower_line->first_child;
    if (remainder != nullptr) remainder->previous = last_deleted;
    ceq_set_children(lower_line, lower_line->first_child);
    if (lower_line->next != nullptr) lower_line->next->previous = lower_line;
    // The upper line links again to the lines that followed it; the last of those, lower_line,
    // regained its own next neighbour above.
    upper->next = next_line;
    if (next_line != nullptr) next_line->previous = upper;
    mark_box_for_layout(editor, upper);
}

void caction_blockdelete::finish_removal() {
    // The caret, placed by execute or redo, names the kept box and the node before the gap; undo
    // and redo reuse both.
    result_box = editor->caret_box;
    result_node = editor->caret_after;
    editor->end_selection();
    editor->extending = false;
    forget_dirty_start(result_box);
    editor->refresh_after_edit(editor->caret_reference_node());
    state = state_done;
}

bool caction_blockdelete::undo() {
    if (state != state_done || editor == nullptr) return false;
    ceq* box = result_box;
    switch (mode) {
        case mode_whole_box:
            // The removed chain hung off first_deleted whole, so it simply becomes the box's
            // content again.
            ceq_set_children(box, first_deleted);
            unmark_painted(editor, first_deleted, nullptr);
            break;
        case mode_multibox:
            take_place(editor, result_box, removed_box);
            // The multi-line box is what gets laid out and refreshed; the empty box stays alive
            // until redo or the destructor.
            box = removed_box;
            editor->mark_changed_recursive(removed_box);
            break;
        case mode_range: {
            // last_deleted still points at the node that followed the range.
            ceq* after = last_deleted->next;
            if (result_node != nullptr) {
                result_node->next = first_deleted;
            } else {
                box->first_child = first_deleted;
            }
            if (after != nullptr) after->previous = last_deleted;
            unmark_painted(editor, first_deleted, last_deleted);
            break;
        }
        case mode_lines:
        case mode_lines_to_one:
            restore_lines();
            break;
        default:
            return false;
    }
    // The restored lines from next_line through lower_line are marked for repainting and layout;
    // the loop stops at lower_line because the lines after it were never removed.
    if (mode == mode_lines || mode == mode_lines_to_one) {
        box->set_flag(CEQ_LAID_OUT, false);
        box->mark_changed();
        unmark_painted(editor, first_deleted, last_deleted);
        for (ceq* line = next_line; line != nullptr; line = line->next) {
            editor->mark_changed_recursive(line);
            mark_box_for_layout(editor, line);
            if (line == lower_line) break;
        }
    }
    mark_box_for_layout(editor, box);
    editor->selection_start_box = saved_start_box;
    editor->selection_end_box = saved_end_box;
    editor->selection_start_node = saved_start_node;
    editor->selection_end_node = saved_end_node;
    // The selection is shown as kind 1, whatever kind it had before the removal.
    editor->selection_active = 1;
    editor->caret_to_selection_end();
    editor->refresh_after_edit(box->first_child != nullptr ? box->first_child : box);
    state = state_undone;
    return true;
}

bool caction_blockdelete::redo() {
    if (state != state_undone || editor == nullptr) return false;
    switch (mode) {
        case mode_whole_box:
            // The deleted chain is still held from first_deleted, so dropping the box's link
            // removes it again.
            result_box->first_child = nullptr;
            break;
        case mode_multibox:
            take_place(editor, removed_box, result_box);
            break;
        case mode_range: {
            ceq* after = last_deleted->next;
            if (result_node != nullptr) {
                result_node->next = after;
            } else {
                result_box->first_child = after;
            }
            if (after != nullptr) after->previous = result_node;
            break;
        }
        case mode_lines:
        case mode_lines_to_one:
            remove_lines();
            break;
        default:
            return false;
    }
    // Clears the restored selection and puts the caret where execute left it, so finish_removal
    // reads the same result_box and result_node.
    editor->end_selection();
    editor->caret_box = result_box;
    editor->caret_after = result_node;
    finish_removal();
    return true;
}
