// Alignment values: the line alignment of multi-line boxes and matrices, and the alignment fields
// of fences, fraction-like templates, scripts and operators with limits, found from the caret.
#include <iterator>

#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"

#include "editing/editor/ceqn_editor.h"
#include "editing/editor/ceqn_selection_targets.h"
#include "editing/editor/ceqn_template_families.h"

namespace {

// Bit 1 selects the horizontal value and bit 2 the vertical one, so a flags value of 3 writes
// both; the public methods refuse a call with neither bit set.
constexpr int k_align_horizontal = 1;
constexpr int k_align_vertical = 2;

bool is_matrix(const ceq* n) { return ceqn_edit_traits_of(n).grid; }

// Writes h into alignment and v into value, each only when its flag bit is set; a node whose
// record is not a cinfo_multibox is left untouched.
void write_multibox(ceq* n, int flags, int h, int v) {
    auto* m = dynamic_cast<cinfo_multibox*>(n->info);
    if (m == nullptr) return;
    if ((flags & k_align_horizontal) != 0) m->alignment = h;
    if ((flags & k_align_vertical) != 0) m->value = v;
}

// Each column child is written as a multi-line box first, and then the matrix record's
// column_align and row_align take the same h and v, so the columns and the matrix agree.
void write_matrix(ceq* n, int flags, int h, int v) {
    for (ceq* column = n->first_child; column != nullptr; column = column->next) write_multibox(column, flags, h, v);
    auto* m = dynamic_cast<cinfo_matrix*>(n->info);
    if (m == nullptr) return;
    if ((flags & k_align_horizontal) != 0) m->column_align = h;
    if ((flags & k_align_vertical) != 0) m->row_align = v;
}

// The template of the list nearest the caret (the caret node, else its box, included); null while
// a selection is active or when there is none.
cinfo_align* align_record(ceq* templ) { return templ != nullptr ? dynamic_cast<cinfo_align*>(templ->info) : nullptr; }

}  // namespace

bool ceqn_editor::align_subtree(ceq* node, int flags, int h, int v) {
    if (node == nullptr || (flags & (k_align_horizontal | k_align_vertical)) == 0) return false;
    bool found = false;
    // The recursive call sits on the left of the || so that it still runs for every child once
    // found is already true; boxes nested at any depth are aligned.
    for (ceq* c = node->first_child; c != nullptr; c = c->next) found = align_subtree(c, flags, h, v) || found;
    // Lines is tested before grid, so a node with both traits is written only as a multi-line box.
    if (ceqn_edit_traits_of(node).lines) {
        write_multibox(node, flags, h, v);
        found = true;
    } else if (is_matrix(node)) {
        write_matrix(node, flags, h, v);
        found = true;
    }
    // Each level that found an owner below it marks itself dirty, so mark_dirty_upwards can run
    // several times along one path.
    if (found) mark_dirty_upwards(node);
    return found;
}

// The nearest multi-line box or matrix strictly above the caret's start node.
static ceq* line_owner_at_caret(const ceqn_editor& e) {
    ceq* start = e.caret_after;
    // With no caret node, the search starts at the box's first child, so the box itself can be the
    // owner; an empty box starts at itself, so only its ancestors can be the owner.
    if (start == nullptr && e.caret_box != nullptr)
        start = e.caret_box->first_child != nullptr ? e.caret_box->first_child : e.caret_box;
    if (start == nullptr) return nullptr;
    for (ceq* n = start->parent; n != nullptr; n = n->parent) {
        if (ceqn_edit_traits_of(n).lines || is_matrix(n)) return n;
    }
    return nullptr;
}

bool ceqn_editor::align_at_caret(int flags, int h, int v) {
    // A selection is handled by align_selection instead. Unlike align_subtree, only the one
    // nearest owner is written here, and nothing nested inside it.
    if (selection_active != 0 || (flags & (k_align_horizontal | k_align_vertical)) == 0) return false;
    ceq* target = line_owner_at_caret(*this);
    if (target == nullptr) return false;
    if (is_matrix(target)) {
        write_matrix(target, flags, h, v);
    } else {
        write_multibox(target, flags, h, v);
    }
    mark_dirty_upwards(target);
    return true;
}

bool ceqn_editor::align_selection(int flags, int h, int v) {
    const ceqn_selection_targets t = ceqn_selection_shape(*this);
    // Every other shape is searched target by target through its whole subtree, so a range that
    // covers a matrix aligns both the matrix and any boxes inside it.
    if (t.shape == ceqn_selection_targets::none || t.shape == ceqn_selection_targets::sub_object) return false;
    bool found = false;
    ceqn_for_each_target(t, [&](ceq* n) { found = align_subtree(n, flags, h, v) || found; });
    return found;
}

bool ceqn_editor::set_fence_mode_at_caret(int mode, int& old_mode) {
    cinfo_align* a = align_record(ceqn_template_at_caret(*this, ceqn_is_fence_code));
    if (a == nullptr) return false;
    // The previous value is written only on success, and the caller can keep it to restore the
    // mode.
    old_mode = a->mode;
    a->mode = mode;
    return true;
}

bool ceqn_editor::set_template_align_at_caret(int value, int& old_value) {
    cinfo_align* a = align_record(ceqn_template_at_caret(*this, ceqn_is_aligned_template_code));
    if (a == nullptr) return false;
    // Fraction-like templates keep their alignment in position, the same field that operators with
    // limits use.
    old_value = a->position;
    a->position = value;
    return true;
}

bool ceqn_editor::set_largeop_align_at_caret(int value, int& old_value) {
    cinfo_align* a = align_record(ceqn_template_at_caret(*this, ceqn_is_largeop_code));
    if (a == nullptr) return false;
    old_value = a->position;
    a->position = value;
    return true;
}

bool ceqn_editor::set_script_align_at_caret(int mode, int& old_mode, int value, int& old_value) {
    cinfo_align* a = align_record(ceqn_template_at_caret(*this, ceqn_is_script_code));
    if (a == nullptr) return false;
    // Scripts store two values, and both are saved before either one is overwritten.
    old_mode = a->mode;
    old_value = a->value;
    a->mode = mode;
    a->value = value;
    return true;
}
