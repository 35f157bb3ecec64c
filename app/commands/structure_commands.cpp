// The structure and layout commands: line and row alignment, the options of the fence, script,
// fraction-like and large-operator templates around the caret, integral and limit forms, lines
// between boxes, matrix rows and columns, and nudges. Each finds the template of its family that
// encloses the caret, runs the editor's undoable command and re-displays; its update handler
// enables it exactly when it would act.
#include "app/commands/structure_commands.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/commands/command_ids.h"
#include "app/commands/document_dialogs.h"
#include "core/model/ceq_tree.h"
#include "core/tables/ceqn_vocabulary.h"
#include "editing/editor/ceqn_template_families.h"
#include "layout/templates/matrix/ctempl_matrix.h"

namespace qv::app {

namespace {

// --- Template families, searched from the caret node (or its box) upwards ---

constexpr auto is_fence = ceqn_is_fence_code;
constexpr auto is_script = ceqn_is_script_code;
constexpr auto is_aligned = ceqn_is_aligned_template_code;
constexpr auto is_largeop = ceqn_is_largeop_code;
constexpr auto is_integral = ceqn_is_integral_code;
// Three code ranges count as limit forms: the operator sub-super to over forms, the integral box
// forms and the operator box forms; each test relies on the codes of its range being consecutive.
bool is_limit_form(std::int32_t c) {
    return (c >= ctempl_code_op_sub_super && c <= ctempl_code_op_over) ||
           (c >= ctempl_code_int_sub_box && c <= ctempl_code_int_under_over_box) ||
           (c >= ctempl_code_op_sub_box && c <= ctempl_code_op_under_over_box);
}
// The under/over subset of the limit forms; update_limit_position uses it to name the other
// position, so a template with limits under and over offers Sub-Super.
bool limits_under_over(std::int32_t c) {
    return c == ctempl_code_op_under_over || c == ctempl_code_op_under || c == ctempl_code_op_over ||
           c == ctempl_code_int_under_box || c == ctempl_code_int_under_over_box || c == ctempl_code_op_under_box ||
           c == ctempl_code_op_under_over_box;
}

using family = bool (*)(std::int32_t);

// The nearest template of the family around the caret; none while a selection is active.
ceq* template_at_caret(const CQuorvelixDoc& d, family in_family) { return ceqn_template_at_caret(d, in_family); }
// Null both when there is no template and when its info is not a cinfo_align, so every handler
// that goes through it treats either case as nothing to act on.
cinfo_align* align_of(ceq* templ) { return templ != nullptr ? dynamic_cast<cinfo_align*>(templ->info) : nullptr; }

// Every command that changed the equation ends here: it scrolls the caret into view, redraws and
// then reports the change.
void finish(CQuorvelixDoc& doc) {
    doc.scroll_to_cursor();
    view_refresh(doc);
    report_change(doc);
}

// Instantiated once per family predicate, so each alignment, rotate and dialog item is enabled
// exactly when its handler would find a cinfo_align to act on.
template <family F>
void update_family(command_context& c, command_ui& ui) {
    ui.enabled = align_of(template_at_caret(c.doc, F)) != nullptr;
}

// --- Line and row alignment ---

struct alignment_item {
    // The command id from command_ids.
    int id;
    // The option number that is passed to cmd_align and compared with the typing attributes.
    int option;
};
// align_at_period maps to option 5, which on_line_align passes as cmd_align's second argument and
// update_line_align compares with typing_line_align.
constexpr alignment_item k_line_alignments[] = {
    {cmd::align_left, 0},        {cmd::align_center, 1},          {cmd::align_right, 2},
    {cmd::align_at_relation, 3}, {cmd::align_all_at_relation, 4}, {cmd::align_at_period, 5},
    {cmd::align_at_comma, 6},
};
// Top is option 1 and bottom 2 even though base is listed first; the order of the array does not
// matter because option_of searches by id.
constexpr alignment_item k_row_alignments[] = {
    {cmd::row_align_base, 0},
    {cmd::row_align_top, 1},
    {cmd::row_align_bottom, 2},
};
// A linear search by id; every instantiation comes from a QV_LINE or QV_ROW entry, whose id is in
// the matching table.
template <std::size_t N>
int option_of(const alignment_item (&items)[N], int id) {
    return std::find_if(std::begin(items), std::end(items), [id](const alignment_item& a) { return a.id == id; })
        ->option;
}
// True only when the caret's box exists and has a parent of that kind; either null pointer gives
// false, which disables the item.
bool caret_box_parent_is(const CQuorvelixDoc& d, std::int32_t kind) {
    return d.caret_box != nullptr && d.caret_box->parent != nullptr && d.caret_box->parent->kind == kind;
}
template <int Id>
void on_line_align(command_context& c) {
    // Line alignment calls cmd_align with 1 as its first argument and the option second; the third
    // argument stays 0.
    c.doc.cmd_align(1, option_of(k_line_alignments, Id), 0);
    finish(c.doc);
}
template <int Id>
void update_line_align(command_context& c, command_ui& ui) {
    ui.checkable = true;
    // Enabled inside a multibox or a rowbox, while row alignment below needs a rowbox.
    ui.enabled = caret_box_parent_is(c.doc, ceq_kind_multibox) || caret_box_parent_is(c.doc, ceq_kind_rowbox);
    // Refreshes typing_mask and typing_line_align from the caret before they are read, so the
    // check mark follows the current position.
    c.doc.update_typing_attributes();
    // Checked only when the alignments bit is set and the stored option equals this item's; for
    // example Align Right is checked when typing_line_align is 2.
    ui.checked = (c.doc.typing_mask & typing_mask_alignments) != 0 &&
                 c.doc.typing_line_align == option_of(k_line_alignments, Id);
}
template <int Id>
void on_row_align(command_context& c) {
    // Row alignment calls cmd_align with 2 first and the option as the third argument, leaving the
    // line option at 0.
    c.doc.cmd_align(2, 0, option_of(k_row_alignments, Id));
    finish(c.doc);
}
template <int Id>
void update_row_align(command_context& c, command_ui& ui) {
    ui.checkable = true;
    ui.enabled = caret_box_parent_is(c.doc, ceq_kind_rowbox);
    c.doc.update_typing_attributes();
    // Rows keep their option in typing_line_align2, separate from the line option.
    ui.checked = (c.doc.typing_mask & typing_mask_alignments) != 0 &&
                 c.doc.typing_line_align2 == option_of(k_row_alignments, Id);
}

// --- Fences ---

void on_fence_rotate(command_context& c) {
    cinfo_align* a = align_of(template_at_caret(c.doc, is_fence));
    if (a == nullptr) return;
    // next_fence_option steps the current mode and wraps 5 back to 0.
    c.doc.cmd_fence_align(next_fence_option(a->mode));
    finish(c.doc);
}
template <int Delta>
void on_fence_step(command_context& c) {
    ceq* fence = template_at_caret(c.doc, is_fence);
    cinfo_align* a = align_of(fence);
    if (a == nullptr) return;
    // Delta 0 is the Reset item and asks for height 0; otherwise the target is the current height
    // plus Delta, so a value of 10 with Delta 1 gives 11.
    const int step = Delta == 0 ? 0 : a->value + Delta;
    // A target outside -10 to 10 does nothing, so Increase at 10 is a no-op; update_fence_higher
    // disables that case anyway.
    if (step < k_fence_step_least || step > k_fence_step_most) return;
    c.doc.cmd_fence_height(fence, step);
    finish(c.doc);
}
void update_fence_higher(command_context& c, command_ui& ui) {
    const cinfo_align* a = align_of(template_at_caret(c.doc, is_fence));
    // Enabled only while the fence is below the top step.
    ui.enabled = a != nullptr && a->value < k_fence_step_most;
}
void update_fence_lower(command_context& c, command_ui& ui) {
    const cinfo_align* a = align_of(template_at_caret(c.doc, is_fence));
    // Enabled only while the fence is above the bottom step.
    ui.enabled = a != nullptr && a->value > k_fence_step_least;
}
void update_fence_reset(command_context& c, command_ui& ui) {
    const cinfo_align* a = align_of(template_at_caret(c.doc, is_fence));
    const int step = a != nullptr ? a->value : 0;
    char text[64];
    // The reset item shows the current height; %+d adds a sign when it is non-zero, so a step of 3
    // shows "Reset Fence Height [+3]" and a step of 0 shows "[0]".
    std::snprintf(text, sizeof text, step != 0 ? "%s [%+d]" : "%s [%d]", "Reset Fence Height", step);
    ui.text = text;
    // Disabled without a fence and when the height is already 0, since resetting would change
    // nothing.
    ui.enabled = a != nullptr && step != 0;
}

// --- Scripts, aligned templates, large operators ---

void on_script_rotate(command_context& c) {
    cinfo_align* a = align_of(template_at_caret(c.doc, is_script));
    if (a == nullptr) return;
    // Only the mode rotates; the shift in a->value is passed back unchanged.
    c.doc.cmd_scriptbox_align(next_script_option(a->mode), a->value);
    finish(c.doc);
}
void on_template_rotate(command_context& c) {
    cinfo_align* a = align_of(template_at_caret(c.doc, is_aligned));
    if (a == nullptr) return;
    // Aligned templates rotate their position field, not mode, through the 0, 1, 2 cycle.
    c.doc.cmd_root_align(next_template_option(a->position));
    finish(c.doc);
}
void on_largeop_rotate(command_context& c) {
    cinfo_align* a = align_of(template_at_caret(c.doc, is_largeop));
    if (a == nullptr) return;
    // Large operators toggle between option 1 and 0.
    c.doc.cmd_largeop_align(next_largeop_option(a->position));
    finish(c.doc);
}

// --- Integrals and limits ---

bool sign_is_stretchy(const ceq* templ) {
    // Looks only at the template's direct children; a stretchy child among them means the sign
    // currently varies in height.
    for (const ceq* n = templ->first_child; n != nullptr; n = n->next)
        if (n->kind == ceq_kind_stretchy) return true;
    return false;
}
void on_integral_height(command_context& c) {
    // The lookup only keeps the editor's command from running without an integral around the
    // caret.
    if (template_at_caret(c.doc, is_integral) == nullptr) return;
    c.doc.cmd_change_variable_integral();
    finish(c.doc);
}
void update_integral_height(command_context& c, command_ui& ui) {
    const ceq* t = template_at_caret(c.doc, is_integral);
    ui.enabled = t != nullptr;
    // The text names the other form, so a stretchy sign offers the fixed height form.
    if (t != nullptr)
        ui.text = sign_is_stretchy(t) ? "Change to Fixed Height Integral" : "Change to Variable Height Integral";
}
void on_limit_position(command_context& c) {
    // The same guard, over all three limit form ranges.
    if (template_at_caret(c.doc, is_limit_form) == nullptr) return;
    c.doc.cmd_change_limit_position();
    finish(c.doc);
}
void update_limit_position(command_context& c, command_ui& ui) {
    const ceq* t = template_at_caret(c.doc, is_limit_form);
    ui.enabled = t != nullptr;
    if (t != nullptr)
        ui.text = limits_under_over(t->subkind) ? "Change Limit Position to Sub-Super"
                                                : "Change Limit Position to Under-Over";
}

// --- Lines between boxes ---

ceq* line_target(const CQuorvelixDoc& d, bool above) {
    // A line between two boxes is kept as a flag on the upper box: "above" targets the box before
    // the caret's box, "below" targets the caret's box itself, but only when a box follows it.
    ceq* box = d.caret_box;
    if (box == nullptr || box->kind != ceq_kind_box) return nullptr;
    if (above) return box->previous != nullptr && box->previous->kind == ceq_kind_box ? box->previous : nullptr;
    return box->next != nullptr && box->next->kind == ceq_kind_box ? box : nullptr;
}
// Either width counts as a line, so the add item toggles both kinds off.
bool has_line(const ceq* box) { return box->has_flag(CEQ_UNDERLINE) || box->has_flag(CEQ_UNDERLINE_FULL); }
// The codes passed to cmd_boxunderline: 0 removes the line, and 4 and 8 give the two widths, which
// update_line_width matches to CEQ_UNDERLINE and CEQ_UNDERLINE_FULL.
constexpr int k_line_none = 0;
constexpr int k_line_box_wide = 4;
constexpr int k_line_max_wide = 8;

template <bool Above>
void on_add_line(command_context& c) {
    ceq* target = line_target(c.doc, Above);
    if (target == nullptr) return;
    // A new line defaults to the maximum width.
    int code = k_line_max_wide;
    // The add item toggles, so an existing line of either width is removed.
    if (has_line(target)) {
        code = k_line_none;
    } else if (target->parent != nullptr && target->parent->kind == ceq_kind_multibox) {
        c.doc.update_typing_attributes();
        if (c.doc.typing_line_align == 2) code = k_line_box_wide;
    }
    c.doc.cmd_boxunderline(target, code);
    finish(c.doc);
}
template <bool Above>
void update_add_line(command_context& c, command_ui& ui) {
    const ceq* target = line_target(c.doc, Above);
    ui.enabled = target != nullptr;
    // With a line present the text switches to Delete; otherwise the entry's own text stays.
    if (target != nullptr && has_line(target)) ui.text = Above ? "Delete Line Above" : "Delete Line Below";
}
template <bool Above, int Code>
void on_line_width(command_context& c) {
    ceq* target = line_target(c.doc, Above);
    if (target == nullptr) return;
    // Sets the chosen width outright, replacing an existing line of the other width.
    c.doc.cmd_boxunderline(target, Code);
    finish(c.doc);
}
template <bool Above, int Code>
void update_line_width(command_context& c, command_ui& ui) {
    const ceq* target = line_target(c.doc, Above);
    ui.checkable = true;
    ui.enabled = target != nullptr;
    // The box-wide item is checked by CEQ_UNDERLINE and the max-wide item by CEQ_UNDERLINE_FULL.
    ui.checked = target != nullptr && target->has_flag(Code == k_line_box_wide ? CEQ_UNDERLINE : CEQ_UNDERLINE_FULL);
}

// --- Matrices ---

// The template palette's matrix group and its cell that asks for the matrix's size.
constexpr int k_matrix_group = 13;
constexpr int k_matrix_dialog_item = 11;

// The caret in a cell: the caret node or its box is a box in a row of a matrix.
bool caret_in_matrix_cell(const CQuorvelixDoc& d) {
    // Either the caret node or its box may qualify; it must be a box whose parent is a rowbox
    // whose parent is the matrix template, exactly two levels up.
    for (const ceq* n : {d.caret_after, d.caret_box}) {
        if (n == nullptr || n->kind != ceq_kind_box || n->parent == nullptr || n->parent->kind != ceq_kind_rowbox)
            continue;
        const ceq* m = n->parent->parent;
        if (m != nullptr && m->kind == ceq_kind_template && m->subkind == ctempl_code_matrix) return true;
    }
    return false;
}
void on_matrix_add_dialog(command_context& c) {
    // Inserts a new matrix through the palette's template command, using the cell that asks for
    // its size.
    c.doc.cmd_template(k_matrix_group, k_matrix_dialog_item);
    finish(c.doc);
}
// Adding a matrix is only offered without a selection.
void update_matrix_add_dialog(command_context& c, command_ui& ui) { ui.enabled = c.doc.selection_active == 0; }
template <int What, int Where>
void on_matrix_add(command_context& c) {
    // The table uses What 1 for rows and 2 for columns, and Where 1 for above or left and 0 for
    // below or right.
    if (!caret_in_matrix_cell(c.doc)) return;
    c.doc.cmd_matrix_add(What, Where);
    finish(c.doc);
}
template <int What>
void on_matrix_delete(command_context& c) {
    if (!caret_in_matrix_cell(c.doc)) return;
    // Deletes the caret's row (What 1) or column (What 2).
    c.doc.cmd_matrix_del(What);
    finish(c.doc);
}
void update_matrix_cell(command_context& c, command_ui& ui) { ui.enabled = caret_in_matrix_cell(c.doc); }

// --- Nudges ---

template <bool (ceqn_editor::*Nudge)()>
void on_nudge(command_context& c) {
    // Nudges move a selection only; the editor command's bool result is not used.
    if (c.doc.selection_active == 0) return;
    (c.doc.*Nudge)();
    finish(c.doc);
}
void update_nudge(command_context& c, command_ui& ui) { ui.enabled = c.doc.selection_active != 0; }
void on_nudge_reset(command_context& c) {
    if (c.doc.selection_active == 0) return;
    // Setting the offset to (0, 0) puts the selection back where it was.
    c.doc.cmd_nudge_set(0, 0);
    finish(c.doc);
}
void update_nudge_reset(command_context& c, command_ui& ui) {
    mypoint nudge;
    // Stays enabled when selection_nudge returns false; it is disabled only when the reported
    // offset is exactly (0, 0).
    ui.enabled = c.doc.selection_active != 0 && !(c.doc.selection_nudge(nudge) && nudge.x == 0 && nudge.y == 0);
}

// --- The dialogs ---

// The dialogs of the window, or the message that there are none.
document_dialogs* dialogs_or_tell(const char* what) {
    // Without dialogs the user is told that `what` is not available, and the caller returns on
    // null.
    document_dialogs* d = get_document_dialogs();
    if (d == nullptr) report_not_available(what);
    return d;
}

// Opens a radio dialog on the option of the template around the caret; its preview and OK apply
// through `apply`, Cancel puts the option it opened with back.
void run_option_dialog(command_context& c, option_dialog which, int initial, bool (*apply)(CQuorvelixDoc&, int),
                       const char* what) {
    document_dialogs* d = dialogs_or_tell(what);
    if (d == nullptr) return;
    CQuorvelixDoc& doc = c.doc;
    // Each preview adds 1 when apply reports a change and 0 otherwise, so only real steps are
    // counted.
    int previews = 0;
    const std::optional<int> chosen =
        d->choose_option(which, initial, [&doc, &previews, apply](int option) { previews += apply(doc, option); });
    if (chosen) {
        // OK undoes the counted previews and then applies the choice once, so the result is a
        // single undo step.
        TakeBackPreviews(doc, previews);
        apply(doc, *chosen);
    } else if (previews > 0) {
        // Cancel applies the opening option again instead of undoing; it is skipped when no
        // preview changed anything.
        apply(doc, initial);
    }
    // The apply functions already called finish for each step; this reports the outcome once more
    // after the dialog closes.
    report_change(doc);
}

void on_fence_dialog(command_context& c) {
    const cinfo_align* a = align_of(template_at_caret(c.doc, is_fence));
    if (a == nullptr) return;
    // Fences open their dialog on a->mode, while the template and large operator dialogs open on
    // a->position.
    run_option_dialog(c, option_dialog::fence, a->mode, ApplyFenceAlign, "The fence alignment dialog");
}
void on_template_dialog(command_context& c) {
    const cinfo_align* a = align_of(template_at_caret(c.doc, is_aligned));
    if (a == nullptr) return;
    run_option_dialog(c, option_dialog::template_align, a->position, ApplyTemplateAlign,
                      "The template alignment dialog");
}
void on_largeop_dialog(command_context& c) {
    const cinfo_align* a = align_of(template_at_caret(c.doc, is_largeop));
    if (a == nullptr) return;
    run_option_dialog(c, option_dialog::large_operator, a->position, ApplyLargeOpAlign, "The large operator dialog");
}

// The script box level of the caret's size: sub-subscript sizes are level 1 and 2.
int script_box_level(int size_level) { return size_level == 2 ? 1 : size_level == 10 ? 2 : 0; }

void on_script_dialog(command_context& c) {
    const cinfo_align* a = align_of(template_at_caret(c.doc, is_script));
    if (a == nullptr) return;
    document_dialogs* d = dialogs_or_tell("The script alignment dialog");
    if (d == nullptr) return;
    CQuorvelixDoc& doc = c.doc;
    // Refreshes typing_size_level, which script_box_level reads to pick the dialog's level.
    doc.update_typing_attributes();
    // The starting mode and shift are copied before the dialog opens, because previews rewrite the
    // template that a points into and Cancel needs the old values.
    const int initial_mode = a->mode, initial_shift = a->value;
    int mode = initial_mode, shift = initial_shift;
    int previews = 0;
    // mode and shift are in-out: they go in as the current values and hold the choice when the
    // dialog returns true.
    const bool ok = d->choose_script_alignment(script_box_level(doc.typing_size_level), mode, shift,
                                               [&doc, &previews](int m, int v) {
                                                   // Each preview counts its step and redraws without
                                                   // scrolling or reporting a change.
                                                   previews += doc.cmd_scriptbox_align(m, v);
                                                   view_refresh(doc);
                                               });
    if (ok) {
        TakeBackPreviews(doc, previews);
        doc.cmd_scriptbox_align(mode, shift);
    } else if (previews > 0) {
        doc.cmd_scriptbox_align(initial_mode, initial_shift);
    }
    // Runs whether the dialog was accepted or cancelled.
    finish(doc);
}

ceq* matrix_at_caret(const CQuorvelixDoc& d) {
    // Starts from caret_after when it exists, else from caret_box, and returns the nearest matrix
    // template among the ancestors.
    for (ceq* n = d.caret_after != nullptr ? d.caret_after : d.caret_box; n != nullptr; n = n->parent)
        if (n->kind == ceq_kind_template && n->subkind == ctempl_code_matrix) return n;
    return nullptr;
}

void on_matrix_dialog(command_context& c) {
    // The cell check guarantees that a matrix lies above the caret before the walk looks for it.
    if (!caret_in_matrix_cell(c.doc)) return;
    ceq* matrix = matrix_at_caret(c.doc);
    const cinfo_matrix* record = ctempl_matrix::record_of(matrix);
    if (record == nullptr) return;
    document_dialogs* d = dialogs_or_tell("The matrix dialog");
    if (d == nullptr) return;
    // The dialog starts from the current layout, including the rules inside the grid.
    ceqn_matrix_choice layout = matrix_choice_of(*record);
    if (d->choose_matrix_layout(layout)) {
        ceq* replacement = matrix_with_layout(layout);
        // When cmd_matrix_change fails the new tree is freed here, since it belongs to no tree; on
        // success it is left to the equation.
        if (replacement != nullptr && !c.doc.cmd_matrix_change(matrix, replacement)) ceq_free_tree(replacement);
    }
    finish(c.doc);
}

void on_fence_height_dialog(command_context& c) {
    ceq* fence = template_at_caret(c.doc, is_fence);
    const cinfo_align* a = align_of(fence);
    if (a == nullptr) return;
    if (document_dialogs* d = dialogs_or_tell("The fence height dialog"))
        d->adjust_fence_height(c.doc, fence, a->value);
    finish(c.doc);
}

void on_line_spacing_dialog(command_context& c) {
    // Only a caret inside a plain box has a line whose spacing can be set.
    if (c.doc.caret_box == nullptr || c.doc.caret_box->kind != ceq_kind_box) return;
    if (document_dialogs* d = dialogs_or_tell("The line spacing dialog")) d->adjust_line_spacing(c.doc);
    finish(c.doc);
}
void update_line_spacing(command_context& c, command_ui& ui) {
    ui.enabled = c.doc.caret_box != nullptr && c.doc.caret_box->kind == ceq_kind_box;
}

// Each entry gets the handler and update instantiations for its own id, so the id appears only
// once per line.
#define QV_LINE(id, text) \
    { id, text, on_line_align<id>, update_line_align<id> }
#define QV_ROW(id, text) \
    { id, text, on_row_align<id>, update_row_align<id> }

// The id, menu text, handler and update handler of each command; structure_commands() exposes this
// array.
constexpr command_entry k_structure_commands[] = {
    QV_LINE(cmd::align_left, "Align &Left"),
    QV_LINE(cmd::align_center, "Align &Center"),
    QV_LINE(cmd::align_right, "Align &Right"),
    QV_LINE(cmd::align_at_relation, "Align at =<> ..."),
    QV_LINE(cmd::align_all_at_relation, "Align All Lines at =<> ..."),
    QV_LINE(cmd::align_at_period, "Align at ."),
    QV_LINE(cmd::align_at_comma, "Align at ,"),
    QV_ROW(cmd::row_align_top, "Align &Top"),
    QV_ROW(cmd::row_align_base, "Align &Base"),
    QV_ROW(cmd::row_align_bottom, "Align Botto&m"),
    {cmd::line_spacing, "Line Spacing for this Line...", on_line_spacing_dialog, update_line_spacing},
    {cmd::nudge_left, "Nudge &Left", on_nudge<&ceqn_editor::cmd_nudgeleft>, update_nudge},
    {cmd::nudge_right, "Nudge &Right", on_nudge<&ceqn_editor::cmd_nudgeright>, update_nudge},
    {cmd::nudge_up, "Nudge &Up", on_nudge<&ceqn_editor::cmd_nudgeup>, update_nudge},
    {cmd::nudge_down, "Nudge &Down", on_nudge<&ceqn_editor::cmd_nudgedown>, update_nudge},
    {cmd::nudge_reset, "&Reset Nudge", on_nudge_reset, update_nudge_reset},
    {cmd::line_above, "Add Line &Above", on_add_line<true>, update_add_line<true>},
    {cmd::line_above_box, "   &This Box Wide", on_line_width<true, k_line_box_wide>,
     update_line_width<true, k_line_box_wide>},
    {cmd::line_above_max, "   &Max. Box Wide", on_line_width<true, k_line_max_wide>,
     update_line_width<true, k_line_max_wide>},
    {cmd::line_below, "Add Line &Below", on_add_line<false>, update_add_line<false>},
    {cmd::line_below_box, "   &This Box Wide", on_line_width<false, k_line_box_wide>,
     update_line_width<false, k_line_box_wide>},
    {cmd::line_below_max, "   &Max. Box Wide", on_line_width<false, k_line_max_wide>,
     update_line_width<false, k_line_max_wide>},
    {cmd::matrix_add, "Add &Matrix...", on_matrix_add_dialog, update_matrix_add_dialog},
    {cmd::matrix_change, "&Change Matrix...", on_matrix_dialog, update_matrix_cell},
    {cmd::row_above, "Add Row &Above", on_matrix_add<1, 1>, update_matrix_cell},
    {cmd::row_below, "Add Row &Below", on_matrix_add<1, 0>, update_matrix_cell},
    {cmd::column_left, "Add Column &Left", on_matrix_add<2, 1>, update_matrix_cell},
    {cmd::column_right, "Add Column &Right", on_matrix_add<2, 0>, update_matrix_cell},
    {cmd::row_delete, "&Delete Row", on_matrix_delete<1>, update_matrix_cell},
    {cmd::column_delete, "D&elete Column", on_matrix_delete<2>, update_matrix_cell},
    {cmd::fence_align, "&Fence Alignment...", on_fence_dialog, update_family<is_fence>},
    {cmd::fence_align_rotate, "F&ence Alignment Rotate", on_fence_rotate, update_family<is_fence>},
    {cmd::fence_higher, "&Increase Fence Height", on_fence_step<1>, update_fence_higher},
    {cmd::fence_lower, "&Decrease Fence Height", on_fence_step<-1>, update_fence_lower},
    {cmd::fence_reset, "&Reset Fence Height", on_fence_step<0>, update_fence_reset},
    {cmd::fence_adjust, "&Adjust Fence Height...", on_fence_height_dialog, update_family<is_fence>},
    {cmd::script_align, "S&uper/Subscript Alignment...", on_script_dialog, update_family<is_script>},
    {cmd::script_align_rotate, "Su&per/Subscript Alignment Rotate", on_script_rotate, update_family<is_script>},
    {cmd::template_align, "&Template Alignment...", on_template_dialog, update_family<is_aligned>},
    {cmd::template_align_rotate, "Te&mplate Alignment Rotate", on_template_rotate, update_family<is_aligned>},
    {cmd::largeop_align, "Large &Operator Alignment...", on_largeop_dialog, update_family<is_largeop>},
    {cmd::largeop_align_rotate, "Larg&e Operator Alignment Rotate", on_largeop_rotate, update_family<is_largeop>},
    {cmd::integral_height, "Change Integral Height", on_integral_height, update_integral_height},
    {cmd::limit_position, "Change Limit Position", on_limit_position, update_limit_position},
};

#undef QV_LINE
#undef QV_ROW

}  // namespace

namespace {

// The alignment operations act on the template around the caret, never on a selection.
template <family F>
bool apply_to_family(CQuorvelixDoc& doc, bool (ceqn_editor::*command)(int), int option) {
    // Without a template of the family it returns false, so the dialog's preview counter is not
    // raised.
    if (template_at_caret(doc, F) == nullptr) return false;
    // Calls the given editor member on the document, which the pointer-to-member form requires.
    const bool changed = (doc.*command)(option);
    finish(doc);
    return changed;
}

}  // namespace

bool ApplyFenceAlign(CQuorvelixDoc& doc, int option) {
    // Previewed and applied through run_option_dialog with the fence dialog.
    return apply_to_family<is_fence>(doc, &ceqn_editor::cmd_fence_align, option);
}
bool ApplyTemplateAlign(CQuorvelixDoc& doc, int option) {
    return apply_to_family<is_aligned>(doc, &ceqn_editor::cmd_root_align, option);
}
bool ApplyLargeOpAlign(CQuorvelixDoc& doc, int option) {
    return apply_to_family<is_largeop>(doc, &ceqn_editor::cmd_largeop_align, option);
}
// The same range check as on_fence_step, but the step is absolute rather than a delta.
bool ApplyFenceHeight(CQuorvelixDoc& doc, int step) {
    ceq* fence = template_at_caret(doc, is_fence);
    if (fence == nullptr || step < k_fence_step_least || step > k_fence_step_most) return false;
    const bool changed = doc.cmd_fence_height(fence, step);
    finish(doc);
    return changed;
}
bool ApplyLineSpacing(CQuorvelixDoc& doc, int leading_unit, float leading, int trailing_unit, float trailing) {
    // The arguments go to cmd_line_spacing unchanged, and the display is refreshed even when
    // nothing changed.
    const bool changed = doc.cmd_line_spacing(leading_unit, leading, trailing_unit, trailing);
    finish(doc);
    return changed;
}

void TakeBackPreviews(CQuorvelixDoc& doc, int& previews) {
    bool undone = false;
    for (; previews > 0; --previews) {
        // Stops early once nothing is left to undo, and the count is still cleared below.
        if (!doc.action_mgr.can_undo()) break;
        // undo() is called before the OR, so every step is undone even after undone is already
        // true.
        undone = doc.action_mgr.undo() || undone;
    }
    // Cleared on every path, including the early break, so a second call undoes nothing.
    previews = 0;
    // Redraws only when at least one undo reported success.
    if (undone) finish(doc);
}

ceqn_matrix_choice matrix_choice_of(const cinfo_matrix& record) {
    // Brace order is columns, rows, column alignment, row alignment.
    ceqn_matrix_choice choice{record.columns, record.rows, record.column_align, record.row_align};
    choice.same_width = record.same_width != 0;
    choice.second_flag = record.second_flag;
    // Bounded both by the record's rules and by the choice's arrays.
    for (int i = 0; i < k_matrix_rule_count && i < k_matrix_choice_rules; ++i) {
        std::int32_t from = 0, to = 0;
        ceq* line = nullptr;
        // Writes the rule's extent into from and to, and its node into line.
        record.hline(i, &from, &to, &line);
        // A rule is kept only if a line node exists and its index lies below the row count; for
        // example, with 3 rows index 3 is dropped.
        if (line != nullptr && i < record.rows) choice.horizontal[i] = {true, 0, from, to};
        // Reset so that a horizontal rule found at this index is not taken for a vertical one.
        line = nullptr;
        record.vline(i, &from, &to, &line);
        // Vertical rules are limited by the column count in the same way.
        if (line != nullptr && i < record.columns) choice.vertical[i] = {true, 0, from, to};
    }
    return choice;
}

ceq* matrix_with_layout(const ceqn_matrix_choice& layout) {
    // A new matrix built from the chosen counts and alignments, to which the chosen rules are then
    // added.
    ceq* matrix = ctempl_matrix::new_node(layout.columns, layout.rows, layout.column_align, layout.row_align);
    add_matrix_choice_rules(matrix, layout);
    return matrix;
}

// Traced: 2 gives 3, 5 gives 0, and any value above 5 also gives 0.
int next_fence_option(int option) { return option >= 5 ? 0 : option + 1; }
// Traced: 3 gives 4, 5 gives 0, and 0 or -1 gives 1.
int next_script_option(int option) { return option >= 1 && option <= 4 ? option + 1 : option == 5 ? 0 : 1; }
// Traced: 0 gives 1, 1 gives 2, and 2 or anything else gives 0.
int next_template_option(int option) { return option == 0 ? 1 : option == 1 ? 2 : 0; }
// Traced: 0 or 3 gives 1, and 1 gives 0.
int next_largeop_option(int option) { return option != 1 ? 1 : 0; }

std::span<const command_entry> structure_commands() { return k_structure_commands; }

}  // namespace qv::app
