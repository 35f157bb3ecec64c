/*
 * Implements undoable attribute commands. Face, size, style, colour, font-dialog and default-style
 * changes all go through run: it needs a selection, saves the selection ends and the caret, copies
 * the selected nodes and then applies the change given as a lambda. exchange restores the saved
 * selection and caret and swaps the copy in, for both undo and redo. caction_backcolor needs no
 * selection: it changes one node's background colour, or the editor's when no node is given, and
 * swaps the old value back.
 */
#include "editing/actions/caction_attribute.h"

#include <utility>

#include "platform/ui_services/ui_services.h"

namespace {

constexpr const char* k_caption = "Quorvelix";

void set_background(ceq* node, int color_id) {
    node->back_color = color_id;
    // Ids 0 and 1 are the default colours: no background of its own.
    node->set_flag(CEQ_HAS_BACKCOLOR, color_id > 1);
}

}  // namespace

// tell decides whether a missing selection shows a message. Face, size and style pass true;
// colour, font dialog and default style pass false.
template <class Apply>
bool caction_attribute::run(bool tell, Apply apply) {
    if (state != state_created || editor == nullptr) return false;
    ceqn_editor& e = *editor;
    if (e.selection_active == 0) {
        if (tell) qv::platform::message_box(ceqn_select_first_message, k_caption);
        return false;
    }
    saved_start_box = e.selection_start_box;
    saved_end_box = e.selection_end_box;
    saved_start_node = e.selection_start_node;
    saved_end_node = e.selection_end_node;
    // The caret is kept too, so that undo shows the selection with the caret where it stood.
    saved_caret_box = e.caret_box;
    saved_caret_node = e.caret_after;
    // On a failed copy, any nodes already copied are freed and kind is set to 0, which exchange
    // checks before it acts.
    if (!e.copy_selection(copy)) {
        ceqn_editor::free_selection_copy_nodes(copy);
        copy.kind = 0;
        return false;
    }
    // The change is applied only once the copy holds the unchanged nodes.
    apply(e);
    e.refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_attribute::exchange(int from, int to) {
    if (state != from || editor == nullptr || copy.kind == 0) return false;
    ceqn_editor& e = *editor;
    e.selection_start_box = saved_start_box;
    e.selection_end_box = saved_end_box;
    e.selection_start_node = saved_start_node;
    e.selection_end_node = saved_end_node;
    e.caret_box = saved_caret_box;
    e.caret_after = saved_caret_node;
    // The selection is made active again because the exchange works on the selection's nodes.
    e.selection_active = 1;
    e.exchange_with_selection_copy(copy);
    e.refresh_after_attributes();
    state = to;
    return true;
}

bool caction_face::execute(int bits, bool on) {
    return run(true, [&](ceqn_editor& e) { e.apply_face_to_selection(bits, on); });
}

bool caction_eqsize::execute(int level) {
    return run(true, [&](ceqn_editor& e) { e.apply_size_level_to_selection(level); });
}

bool caction_eqstyle::execute(int style) {
    return run(true, [&](ceqn_editor& e) { e.apply_style_to_selection(style); });
}

bool caction_color::execute(int color_id) {
    return run(false, [&](ceqn_editor& e) { e.apply_color_to_selection(color_id); });
}

// Each part is applied only when its flag is set, in the order name, face, size.
bool caction_fontdlg::execute(const mystring& name, bool apply_name, int face, bool apply_face, float size,
                              bool apply_size, bool face_on, bool size_relative) {
    return run(false, [&](ceqn_editor& e) {
        if (apply_name) e.apply_font_to_selection(name);
        if (apply_face) e.apply_face_to_selection(face, face_on);
        if (apply_size) e.apply_point_size_to_selection(size, size_relative);
    });
}

bool caction_defaultstyle::execute() {
    return run(false, [](ceqn_editor& e) { e.refresh_selection_sizes(); });
}

// A null target_node changes the editor's background rather than a node's.
bool caction_backcolor::execute(int color_id, ceq* target_node) {
    if (state != state_created || editor == nullptr) return false;
    ceqn_editor& e = *editor;
    saved_caret_box = e.caret_box;
    saved_caret_node = e.caret_after;
    saved_start_box = e.selection_start_box;
    saved_end_box = e.selection_end_box;
    saved_start_node = e.selection_start_node;
    saved_end_node = e.selection_end_node;
    saved_selecting = e.selection_active;
    target = target_node;
    if (target != nullptr) {
        other_color = target->back_color;
        set_background(target, color_id);
    } else {
        other_color = e.background_color;
        e.background_color = color_id;
    }
    e.refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_backcolor::swap_back(int from, int to) {
    if (state != from || editor == nullptr) return false;
    ceqn_editor& e = *editor;
    // The caret comes back whole: a box with the node of another box would put it outside the tree.
    // The selection comes back with it: one made since (a sub-object's, say) would otherwise be kept
    // with a caret that is not on it, and its ends would name nodes the caret's box does not hold.
    if (saved_caret_box != nullptr) {
        e.caret_box = saved_caret_box;
        e.caret_after = saved_caret_node;
        e.selection_start_box = saved_start_box;
        e.selection_end_box = saved_end_box;
        e.selection_start_node = saved_start_node;
        e.selection_end_node = saved_end_node;
        e.selection_active = saved_selecting;
    }
    // The colour in place now is kept for the next swap. For example, execute sets 5 over 1 and
    // keeps 1; undo sets 1 and keeps 5; redo sets 5 again.
    int now = 0;
    if (target != nullptr) {
        now = target->back_color;
        set_background(target, other_color);
    } else {
        now = e.background_color;
        e.background_color = other_color;
    }
    other_color = now;
    e.refresh_after_attributes();
    state = to;
    return true;
}
