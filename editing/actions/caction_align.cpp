/*
 * Implements undoable alignment commands. caction_align aligns either the selection, keeping a
 * copy of the nodes first, or the nearest multi-line box or matrix above the caret, keeping its
 * old values. caction_template_align keeps the value that the editor's setter reports it replaced.
 * caction_fence_height keeps a fence's old level together with the caret and the selection. Each
 * execute runs only from state_created, and undo and redo both go through a swap that trades the
 * current values for the saved ones, so repeated undo and redo alternate.
 */
#include "editing/actions/caction_align.h"

#include <utility>

#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"

namespace {

bool is_matrix(const ceq* n) { return ceqn_edit_traits_of(n).grid; }

// A fence is a node whose edit traits have slots and whose subkind is one of the four fence
// template codes; a null node is refused first.
bool is_fence(const ceq* n) {
    return n != nullptr && ceqn_edit_traits_of(n).slots &&
           (n->subkind == ctempl_code_left_right || n->subkind == ctempl_code_left || n->subkind == ctempl_code_right ||
            n->subkind == ctempl_code_mid);
}

// The values of a multi-line box, or a matrix's own.
void read_values(const ceq* n, int& h, int& v) {
    // The matrix record is tried first. When the info is neither record, h and v are left as the
    // caller set them.
    if (const auto* m = dynamic_cast<const cinfo_matrix*>(n->info)) {
        h = m->column_align;
        v = m->row_align;
    } else if (const auto* b = dynamic_cast<const cinfo_multibox*>(n->info)) {
        h = b->alignment;
        v = b->value;
    }
}

void write_values(ceq* n, int h, int v) {
    if (auto* m = dynamic_cast<cinfo_matrix*>(n->info)) {
        m->column_align = h;
        m->row_align = v;
    } else if (auto* b = dynamic_cast<cinfo_multibox*>(n->info)) {
        b->alignment = h;
        b->value = v;
    }
}

void clear_selection(ceqn_editor& e) { e.end_selection(); }

}  // namespace

// Saves what swap_back needs. With a selection, that is its ends and a copy taken before the
// change. Without one, it is the caret and the alignment values of the target found above it.
bool caction_align::execute(int flags, int h, int v) {
    if (state != state_created || editor == nullptr) return false;
    ceqn_editor& e = *editor;
    bool ran = false;
    if (e.selection_active != 0) {
        with_selection = true;
        saved_start_box = e.selection_start_box;
        saved_end_box = e.selection_end_box;
        saved_start_node = e.selection_start_node;
        saved_end_node = e.selection_end_node;
        // The copy is taken before align_selection, so it holds the unaligned nodes that undo
        // exchanges back in.
        if (!e.copy_selection(copy)) return false;
        ran = e.align_selection(flags, h, v);
    } else {
        saved_caret_box = e.caret_box;
        saved_caret_node = e.caret_after;
        ceq* start = e.caret_after;
        // With the caret at the start of a box, the walk starts from the box's first child, so its
        // parent, the caret box itself, is tested first. An empty box starts from the box, so the
        // search begins at its parent.
        if (start == nullptr && e.caret_box != nullptr)
            start = e.caret_box->first_child != nullptr ? e.caret_box->first_child : e.caret_box;
        for (ceq* n = start != nullptr ? start->parent : nullptr; n != nullptr && target == nullptr; n = n->parent) {
            if (ceqn_edit_traits_of(n).lines || is_matrix(n)) target = n;
        }
        if (target == nullptr) return false;
        // The values before alignment go into other_h and other_v, which the first undo writes
        // back.
        read_values(target, other_h, other_v);
        ran = e.align_at_caret(flags, h, v);
    }
    // When the editor refuses, the state stays state_created, so undo and redo are refused too.
    if (!ran) return false;
    e.refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_align::swap_back(int from, int to) {
    if (state != from || editor == nullptr) return false;
    ceqn_editor& e = *editor;
    if (with_selection) {
        e.selection_start_box = saved_start_box;
        e.selection_end_box = saved_end_box;
        e.selection_start_node = saved_start_node;
        e.selection_end_node = saved_end_node;
        e.selection_active = 1;
        // The exchange puts the copied nodes in and keeps the replaced ones in the copy, so the
        // same call serves undo and redo.
        e.exchange_with_selection_copy(copy);
    } else {
        if (target == nullptr) return false;
        int h = 0;
        int v = 0;
        // The current values are read before writing and then kept for the next swap. For example,
        // old 0,0 aligned to 2,1: undo writes 0,0 and keeps 2,1, and redo writes 2,1 back.
        read_values(target, h, v);
        if (is_matrix(target)) {
            // The columns take the matrix's values; the matrix's own are swapped.
            for (ceq* column = target->first_child; column != nullptr; column = column->next)
                write_values(column, other_h, other_v);
        }
        write_values(target, other_h, other_v);
        other_h = h;
        other_v = v;
        e.mark_dirty_upwards(target);
        // Any selection is ended and the caret goes back to where it stood at execute.
        clear_selection(e);
        e.caret_box = saved_caret_box;
        e.caret_after = saved_caret_node;
    }
    e.refresh_after_attributes();
    state = to;
    return true;
}

// Dispatches on which. Each setter acts at the caret and reports the value it replaced, and only a
// successful call overwrites other and other_second. other_second stays 0 for every field but
// script_align.
bool caction_template_align::set(int value, int second) {
    ceqn_editor& e = *editor;
    int old = 0;
    int old_second = 0;
    bool done = false;
    switch (which) {
        case field::fence_mode:
            done = e.set_fence_mode_at_caret(value, old);
            break;
        case field::template_align:
            done = e.set_template_align_at_caret(value, old);
            break;
        case field::largeop_align:
            done = e.set_largeop_align_at_caret(value, old);
            break;
        case field::script_align:
            done = e.set_script_align_at_caret(value, old, second, old_second);
            break;
    }
    if (!done) return false;
    other = old;
    other_second = old_second;
    return true;
}

bool caction_template_align::execute(int value, int second) {
    if (state != state_created || editor == nullptr) return false;
    if (!set(value, second)) return false;
    saved_caret_box = editor->caret_box;
    saved_caret_node = editor->caret_after;
    editor->refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_template_align::swap_back(int from, int to) {
    if (state != from || editor == nullptr) return false;
    ceqn_editor& e = *editor;
    // The caret must come back before set runs again, because the setters change the template
    // around the caret; a moved caret would reach a different template.
    e.caret_box = saved_caret_box;
    e.caret_after = saved_caret_node;
    clear_selection(e);
    if (!set(other, other_second)) return false;
    e.refresh_after_attributes();
    state = to;
    return true;
}

bool caction_fence_height::execute(ceq* node, int level) {
    if (state != state_created || editor == nullptr || !is_fence(node)) return false;
    auto* a = dynamic_cast<cinfo_align*>(node->info);
    if (a == nullptr) return false;
    fence = node;
    saved_caret_box = editor->caret_box;
    saved_caret_node = editor->caret_after;
    saved_start_box = editor->selection_start_box;
    saved_end_box = editor->selection_end_box;
    saved_start_node = editor->selection_start_node;
    saved_end_node = editor->selection_end_node;
    // These fields hold the other state's caret and selection; swap_back trades them with the
    // editor's.
    saved_selecting = editor->selection_active;
    other_level = a->value;
    a->value = level;
    editor->refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_fence_height::swap_back(int from, int to) {
    if (state != from || editor == nullptr || fence == nullptr) return false;
    auto* a = dynamic_cast<cinfo_align*>(fence->info);
    if (a == nullptr) return false;
    ceqn_editor& e = *editor;
    // The selection goes with the caret: one made since (a sub-object's, say) would otherwise stay
    // with a caret that is not on it.
    std::swap(e.caret_box, saved_caret_box);
    std::swap(e.caret_after, saved_caret_node);
    std::swap(e.selection_start_box, saved_start_box);
    std::swap(e.selection_end_box, saved_end_box);
    std::swap(e.selection_start_node, saved_start_node);
    std::swap(e.selection_end_node, saved_end_node);
    std::swap(e.selection_active, saved_selecting);
    // After the swap, other_level holds the level just removed, so the next call restores it.
    std::swap(a->value, other_level);
    e.refresh_after_attributes();
    state = to;
    return true;
}
