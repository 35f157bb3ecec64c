/*
 * Switches one property of the template or box around the caret in place. Each execute finds its
 * target, mostly through template_around_caret walking up parents from the caret node. It saves
 * the caret, and for frames the selection, writes the new value while keeping the old one in the
 * action, and marks layout. Undo and redo share one swap_back or switch_back guarded by the from
 * and to states, so applying it again restores the other value. Relayout is whole-tree through
 * relayout_all or flag-based through relayout_lines.
 */
#include "editing/actions/caction_switch.h"

#include <utility>

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// Operators and integrals with limits, in pairs: beside as scripts, under and over.
constexpr std::int32_t k_limit_pairs[][2] = {
    {ctempl_code_op_sub_super, ctempl_code_op_under_over},
    {ctempl_code_op_sub, ctempl_code_op_under},
    {ctempl_code_op_super, ctempl_code_op_over},
    {ctempl_code_int_sub_box, ctempl_code_int_under_box},
    {ctempl_code_int_sub_super_box, ctempl_code_int_under_over_box},
    {ctempl_code_op_sub_box, ctempl_code_op_under_box},
    {ctempl_code_op_sub_super_box, ctempl_code_op_under_over_box},
};

// The other code of a limit pair; -1 for a code of no pair.
std::int32_t other_limit_code(std::int32_t code) {
    // Each call returns the partner, so applying it twice gives back the start: op_sub yields
    // op_under and op_under yields op_sub.
    for (const auto& pair : k_limit_pairs) {
        if (pair[0] == code) return pair[1];
        if (pair[1] == code) return pair[0];
    }
    return -1;
}

bool is_integral_template(std::int32_t code) {
    // Relies on the integral template codes forming one contiguous range from int_box to
    // int_under_over_box.
    return code >= ctempl_code_int_box && code <= ctempl_code_int_under_over_box;
}

// The nearest template from the caret upwards (the caret node itself included) that pred accepts.
template <class Pred>
ceq* template_around_caret(ceqn_editor* e, Pred pred) {
    // Starts at caret_after, the node before the caret, when there is one, else at the caret box;
    // only nodes whose traits have slots are offered to pred.
    for (ceq* n = e->caret_after != nullptr ? e->caret_after : e->caret_box; n != nullptr; n = n->parent) {
        if (ceqn_edit_traits_of(n).slots && pred(n->subkind)) return n;
    }
    return nullptr;
}

// The end of the template switches: the whole equation is laid out again.
void relayout_all(ceqn_editor* e) {
    // Marks the root dirty, changed and force-invalidated, and flags the typing attributes, the
    // modified state and autosave.
    e->mark_dirty_upwards(e->root);
    e->mark_changed_recursive(e->root);
    e->invalidate_node_forced(e->root);
    e->typing_attributes_stale = 1;
    e->modified = 1;
    e->autosave_due = true;
}

// Undo and redo of the switches end the selection; a caret that stood on a selected sub-object
// (the switch was made with one selected) then goes beside the sub-object's owner.
void clear_selection(ceqn_editor* e) {
    e->end_selection();
    e->caret_off_sub_object();
}

// The integral sign of an integral template: its last slot's follower, at a place fixed by the code.
ceq* integral_sign(ceq* templ) {
    // The index counts children from the first: int_box gives the second child, the sub and under
    // boxes the third, every other code the fourth; a template with fewer children yields null.
    int index = 0;
    switch (templ->subkind) {
        case ctempl_code_int_box:
            index = 1;
            break;
        case ctempl_code_int_sub_box:
        case ctempl_code_int_under_box:
            index = 2;
            break;
        default:
            index = 3;
            break;
    }
    ceq* n = templ->first_child;
    for (int i = 0; n != nullptr && i < index; ++i) n = n->next;
    return n;
}

// Fixed and growing integral signs in the same order: integral, contour integral and the two
// contour integrals with an arrow.
constexpr std::int32_t k_stretchy_integrals[] = {cvariable_code_integral, cvariable_code_ointegral,
                                                 cvariable_code_oint_arrow_r, cvariable_code_oint_arrow_l};

bool switch_integral_sign(ceq* templ) {
    ceq* sign = integral_sign(templ);
    if (sign == nullptr) return false;
    if (sign->kind == ceq_kind_stretchy) {
        std::int32_t variant = 0;
        // The loop keeps the last match; a subkind missing from the table leaves variant 0, the
        // plain integral.
        for (std::int32_t i = 0; i < 4; ++i) {
            if (k_stretchy_integrals[i] == sign->subkind) variant = i;
        }
        delete sign->info;
        // The old record is deleted before the replacement, and subkind becomes the table index
        // rather than a variable code.
        sign->info = new cinfo_largeop(0, sign->code);
        sign->kind = ceq_kind_integral;
        sign->subkind = variant;
        return true;
    }
    if (sign->kind == ceq_kind_integral) {
        const auto* record = dynamic_cast<const cinfo_largeop*>(sign->info);
        const std::int32_t variant = sign->subkind;
        // Without a large-operator record the code falls back to 1.
        sign->code = record != nullptr ? record->value : 1;
        // Variant 0 or an out-of-range value becomes the plain integral; a contour integral saved
        // as variant 1 returns as cvariable_code_ointegral.
        sign->subkind = variant >= 1 && variant <= 3 ? k_stretchy_integrals[variant] : cvariable_code_integral;
        sign->kind = ceq_kind_stretchy;
        // Stretching and drawing keep their choice in a stretch record; the large-operator record
        // has nothing for them.
        delete sign->info;
        sign->info = new cinfo_stretch();
        return true;
    }
    return false;
}

void write_box_rule(ceq* box, int type) {
    // Both flags are cleared first, so at most one ends up set and any other type leaves no rule.
    box->set_flag(CEQ_UNDERLINE | CEQ_UNDERLINE_FULL, false);
    if (type == box_rule_box_width) box->set_flag(CEQ_UNDERLINE, true);
    if (type == box_rule_max_width) box->set_flag(CEQ_UNDERLINE_FULL, true);
}

cinfo_box* box_record(ceq* box) { return box != nullptr ? dynamic_cast<cinfo_box*>(box->info) : nullptr; }

}  // namespace

int box_rule_type(const ceq* box) {
    // The full-width flag is tested first, so it wins when both are set.
    if (box->has_flag(CEQ_UNDERLINE_FULL)) return box_rule_max_width;
    if (box->has_flag(CEQ_UNDERLINE)) return box_rule_box_width;
    return box_rule_none;
}

bool caction_change_frame_type::execute(int frame_type) {
    if (state != state_created || editor == nullptr) return false;
    // The command ends the selection: a caret on a selected sub-object leaves it first, and undo
    // brings it back there.
    editor->caret_off_sub_object();
    // Saved after the caret leaves a sub-object, so undo restores the caret at its new place.
    saved_start_box = editor->selection_start_box;
    saved_end_box = editor->selection_end_box;
    saved_start_node = editor->selection_start_node;
    saved_end_node = editor->selection_end_node;
    saved_caret_box = editor->caret_box;
    saved_caret_node = editor->caret_after;
    editor->selection_active = 0;
    // The selection is already off here, so a bad type still ends it.
    if (frame_type < 0 || frame_type >= ceqn_frame_type_count) return false;
    ceq* box_templ = template_around_caret(editor, [](std::int32_t code) { return code == ctempl_code_box; });
    ceq* content = box_templ != nullptr ? box_templ->first_child : nullptr;
    // The frame is the box template's second child and must carry a cinfo_boxstyle record.
    ceq* frame_node = content != nullptr ? content->next : nullptr;
    auto* record = frame_node != nullptr ? dynamic_cast<cinfo_boxstyle*>(frame_node->info) : nullptr;
    if (record == nullptr) return false;
    frame = frame_node;
    other_type = record->frame_type;
    record->frame_type = frame_type;
    relayout_all(editor);
    state = state_done;
    return true;
}

bool caction_change_frame_type::swap_back(int from, int to) {
    if (state != from || frame == nullptr) return false;
    auto* record = dynamic_cast<cinfo_boxstyle*>(frame->info);
    if (record == nullptr) return false;
    // The saved endpoints come back, but with selection_active 0 they are not shown as a
    // selection.
    editor->selection_start_box = saved_start_box;
    editor->selection_end_box = saved_end_box;
    editor->selection_start_node = saved_start_node;
    editor->selection_end_node = saved_end_node;
    editor->caret_box = saved_caret_box;
    editor->caret_after = saved_caret_node;
    editor->selection_active = 0;
    std::swap(record->frame_type, other_type);
    relayout_all(editor);
    state = to;
    return true;
}

bool caction_change_limit_position::execute() {
    if (state != state_created || editor == nullptr) return false;
    saved_caret_box = editor->caret_box;
    saved_caret_node = editor->caret_after;
    // Only codes that belong to a limit pair are accepted.
    ceq* t = template_around_caret(editor, [](std::int32_t code) { return other_limit_code(code) >= 0; });
    if (t == nullptr) return false;
    templ = t;
    templ->subkind = other_limit_code(templ->subkind);
    relayout_all(editor);
    state = state_done;
    return true;
}

bool caction_change_limit_position::switch_back(int from, int to) {
    // The template must still hold a pair code before it is flipped back.
    if (state != from || templ == nullptr || other_limit_code(templ->subkind) < 0) return false;
    editor->caret_box = saved_caret_box;
    editor->caret_after = saved_caret_node;
    clear_selection(editor);
    templ->subkind = other_limit_code(templ->subkind);
    relayout_all(editor);
    state = to;
    return true;
}

bool caction_change_variable_integral::execute() {
    if (state != state_created || editor == nullptr) return false;
    saved_caret_box = editor->caret_box;
    saved_caret_node = editor->caret_after;
    ceq* t = template_around_caret(editor, is_integral_template);
    // templ is set only when the sign actually switched.
    if (t == nullptr || !switch_integral_sign(t)) return false;
    templ = t;
    relayout_all(editor);
    state = state_done;
    return true;
}

bool caction_change_variable_integral::switch_back(int from, int to) {
    if (state != from || templ == nullptr) return false;
    editor->caret_box = saved_caret_box;
    editor->caret_after = saved_caret_node;
    clear_selection(editor);
    // The same switch that made the change turns it back, fixed to stretchy or the other way.
    if (!switch_integral_sign(templ)) return false;
    relayout_all(editor);
    state = to;
    return true;
}

bool caction_boxunderline::execute(ceq* box, int type) {
    // Only nodes whose traits mark them as rows are accepted.
    if (state != state_created || editor == nullptr || box == nullptr || !ceqn_edit_traits_of(box).row) return false;
    node = box;
    other_type = box_rule_type(box);
    // Asking for the current type returns false, so no empty step reaches the undo list.
    if (type == other_type) return false;
    write_box_rule(box, type);
    editor->typing_attributes_stale = 1;
    editor->modified = 1;
    editor->autosave_due = true;
    editor->mark_dirty_upwards(box);
    // Dirty marks go only upwards from the box, while the whole equation is repainted.
    editor->invalidate_node(editor->root);
    editor->update_typing_attributes();
    state = state_done;
    return true;
}

bool caction_boxunderline::swap_back(int from, int to) {
    if (state != from || node == nullptr || !ceqn_edit_traits_of(node).row) return false;
    // The current type is read before writing, so other_type then holds the type just replaced.
    const int current = box_rule_type(node);
    write_box_rule(node, other_type);
    other_type = current;
    editor->typing_attributes_stale = 1;
    editor->modified = 1;
    editor->autosave_due = true;
    editor->mark_dirty_upwards(node);
    editor->invalidate_node(editor->root);
    state = to;
    return true;
}

namespace {

void relayout_lines(ceqn_editor* e) {
    // Layout is forced through flags on every node; the cursor rectangles and goal column are
    // saved afterwards.
    e->set_flag_recursive(e->root, CEQ_NEEDS_LAYOUT, true);
    e->set_flag_recursive(e->root, CEQ_LAID_OUT, false);
    e->invalidate_node(e->root);
    e->typing_attributes_stale = 1;
    e->modified = 1;
    e->autosave_due = true;
    e->save_cursor_rects();
    e->save_goal_column();
}

// Exact float equality: a length differing only by rounding counts as a change.
bool same_length(const cunit& a, int unit, float value) { return a.unit == unit && a.value == value; }

}  // namespace

bool caction_line_spacing::execute(int leading_unit, float leading, int trailing_unit, float trailing) {
    if (state != state_created || editor == nullptr) return false;
    cinfo_box* record = box_record(editor->caret_box);
    if (record == nullptr) return false;
    // When both lengths are unchanged nothing is recorded.
    if (same_length(record->space_before, leading_unit, leading) &&
        same_length(record->space_after, trailing_unit, trailing))
        return false;
    box = editor->caret_box;
    saved_caret_box = editor->caret_box;
    saved_caret_node = editor->caret_after;
    other_leading = record->space_before;
    other_trailing = record->space_after;
    record->space_before = cunit(leading_unit, leading);
    record->space_after = cunit(trailing_unit, trailing);
    relayout_lines(editor);
    state = state_done;
    return true;
}

bool caction_line_spacing::swap_back(int from, int to) {
    cinfo_box* record = box_record(box);
    if (state != from || record == nullptr) return false;
    // Swapping the caret with the saved one lets undo restore the caret from execute time and redo
    // the caret from undo time.
    std::swap(editor->caret_box, saved_caret_box);
    std::swap(editor->caret_after, saved_caret_node);
    std::swap(record->space_before, other_leading);
    std::swap(record->space_after, other_trailing);
    relayout_lines(editor);
    state = to;
    return true;
}
