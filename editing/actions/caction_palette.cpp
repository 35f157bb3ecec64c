#include "editing/actions/caction_palette.h"

#include <memory>
#include <new>

#include "core/base/myinputstream.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_element.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/editor/ceqn_do.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// Flags a read clip's nodes take once inserted: laid out and painted afresh.
constexpr std::uint32_t k_clip_set = CEQ_FRESH | CEQ_NEEDS_LAYOUT;
constexpr std::uint32_t k_clip_clear = CEQ_LAID_OUT;

// Every row noted as changed from its first child. The whole tree is laid out afresh after a clip,
// but a row's pass starts where the row notes its first change, and the change the caret reports
// is noted in the row the clip's last line ends in, after the clip's own nodes there: they would be
// left where the reader made them (a second line drawn small and piled up at its start).
void note_rows_changed_from_their_start(ceq* node) {
    if (node == nullptr) return;
    if (node->kind == ceq_kind_box) {
        if (auto* record = dynamic_cast<cinfo_box*>(node->info)) record->first_dirty = node->first_child;
    }
    for (ceq* c = node->first_child; c != nullptr; c = c->next) note_rows_changed_from_their_start(c);
}

// With a selection, a caret that stands on a selected sub-object (directly in a template or a
// character) takes no insertion.
bool caret_on_sub_object(const ceqn_editor* e) {
    if (e->selection_active == 0 || e->caret_after == nullptr) return false;
    return ceqn_is_part_of_parent(e->caret_after);
}

// Selects a range of one box or across lines, with no caret, for a removal to take.
void select_for_removal(ceqn_editor* e, ceq* start_box, ceq* start_node, ceq* end_box, ceq* end_node) {
    e->selection_start_box = start_box;
    e->selection_start_node = start_node;
    e->selection_end_box = end_box;
    e->selection_end_node = end_node;
    e->selection_active = 1;
    e->caret_box = nullptr;
    e->caret_after = nullptr;
}

// Whether the caret stands in an empty box of its own of a template that has just gone in: the
// template's insertion marked it changed from itself up (ctempl_place_at_caret), and marking again
// from the new box would restyle the same neighbours and note the same change in the same rows.
bool caret_in_marked_template(const ceqn_do_record& record, const ceq* inserted, const ceq* caret) {
    return record.kind() == ceqn_do_record::kind_insert_template && inserted != nullptr && caret != nullptr &&
           caret->parent == inserted && ceqn_edit_traits_of(caret).row && caret->first_child == nullptr;
}

void detach_and_free(ceq* n) {
    n->parent = nullptr;
    n->first_child = nullptr;
    n->next = nullptr;
    n->previous = nullptr;
    n->next_accent = nullptr;
    ceq_free_tree(n);
}

}  // namespace

caction_palette::caction_palette(ceqn_editor* editor_, std::int32_t kind_) : ceqn_action(editor_, kind_, true) {}

caction_palette::~caction_palette() {
    delete insert_delete;
    delete replaced_selection;
    if (record.kind() == ceqn_do_record::kind_append_accent && state == state_undone && inserted != nullptr) {
        detach_and_free(inserted);
    } else if (record.kind() == ceqn_do_record::kind_delete_accent && state == state_done) {
        auto* saved = static_cast<cinfo_do_delete_accent*>(record.info());
        for (ceq* accent = saved->accents; accent != nullptr;) {
            ceq* next = accent->next_accent;
            detach_and_free(accent);
            accent = next;
        }
    }
}

caction_template::caction_template(ceqn_editor* editor_) : caction_palette(editor_, kind_template) {}
caction_symbol::caction_symbol(ceqn_editor* editor_) : caction_palette(editor_, kind_symbol) {}

// Lays the equation out again, marked changed from `changed` up first (null: the step itself marked
// what it changed).
void caction_palette::refresh(ceq* changed) {
    if (kind == kind_template) {
        editor->refresh_after_edit(changed);
        return;
    }
    // A symbol leaves the typing attributes alone, so the next typed character keeps them.
    editor->reset_anchor();
    editor->mark_dirty_upwards(changed);
    editor->modified = 1;
    editor->autosave_due = true;
    editor->invalidate_node(editor->root);
    editor->save_cursor_rects();
    editor->save_goal_column();
}

bool caction_palette::execute(int group, int item, unsigned flags) {
    if (editor == nullptr || state != state_created || caret_on_sub_object(editor)) return false;
    const myarray<ceqn_do*>& groups = kind == kind_template ? editor->template_groups : editor->symbol_groups;
    ceqn_do* handler = nullptr;
    if (group < 0 || !groups.get(static_cast<std::uint32_t>(group), &handler) || handler == nullptr) return false;
    if (!handler->insert_chosen_item(record, item, flags)) {
        // A selection removed before the insertion failed comes back: the user loses nothing.
        auto* info = dynamic_cast<cinfo_do_insert_node*>(record.info());
        if (info != nullptr && info->blockdelete != nullptr) {
            info->blockdelete->undo();
            editor->refresh_after_edit(editor->caret_reference_node());
        }
        return false;
    }
    switch (record.kind()) {
        case ceqn_do_record::kind_insert_template:
        case ceqn_do_record::kind_insert_symbol:
        case ceqn_do_record::kind_insert_char:
        case ceqn_do_record::kind_insert_phantom: {
            auto* info = static_cast<cinfo_do_insert_node*>(record.info());
            inserted = info->node;
            replaced_selection = info->blockdelete;
            info->blockdelete = nullptr;
            ceq* first = info->first != nullptr ? info->first : info->node;
            box = first->parent;
            before = first->previous;
            break;
        }
        case ceqn_do_record::kind_append_accent: {
            auto* info = static_cast<cinfo_do_append_accent*>(record.info());
            inserted = info->accent;
            before = info->character;
            box = before->parent;
            break;
        }
        case ceqn_do_record::kind_delete_accent: {
            before = static_cast<cinfo_do_delete_accent*>(record.info())->character;
            box = before->parent;
            break;
        }
        default:
            break;
    }
    ceq* changed = editor->caret_reference_node();
    refresh(caret_in_marked_template(record, inserted, changed) ? nullptr : changed);
    state = state_done;
    return true;
}

bool caction_palette::undo_insertion() {
    if (insert_delete != nullptr) return insert_delete->redo();
    insert_delete = new (std::nothrow) caction_blockdelete(editor);
    if (insert_delete == nullptr) return false;
    editor->select_range(box, before, inserted);
    editor->caret_box = nullptr;
    editor->caret_after = nullptr;
    if (insert_delete->execute()) return true;
    // The insertion stays in place, the caret after it.
    delete insert_delete;
    insert_delete = nullptr;
    editor->end_selection();
    editor->set_caret(box, inserted);
    return false;
}

void caction_palette::finish_accent_step() {
    editor->end_selection();
    editor->set_caret(box, before);
    editor->mark_dirty_upwards(before);
}

bool caction_palette::undo() {
    if (editor == nullptr || state != state_done) return false;
    switch (record.kind()) {
        case ceqn_do_record::kind_insert_template:
        case ceqn_do_record::kind_insert_symbol:
        case ceqn_do_record::kind_insert_char:
        case ceqn_do_record::kind_insert_phantom:
            if (!undo_insertion()) return false;
            if (replaced_selection != nullptr) replaced_selection->undo();
            break;
        case ceqn_do_record::kind_append_accent:
            ceq_remove_last_accent(before);
            finish_accent_step();
            break;
        case ceqn_do_record::kind_delete_accent: {
            auto* saved = static_cast<cinfo_do_delete_accent*>(record.info());
            cinfo_char* info = ceq_char_info(before);
            for (int i = 0; i < k_do_accent_slot_count; ++i) info->accent_slot[i] = saved->slots[i];
            info->accents = saved->accents;
            finish_accent_step();
            break;
        }
        default:
            break;
    }
    refresh(editor->caret_reference_node());
    state = state_undone;
    return true;
}

bool caction_palette::redo() {
    if (editor == nullptr || state != state_undone) return false;
    switch (record.kind()) {
        case ceqn_do_record::kind_insert_template:
        case ceqn_do_record::kind_insert_symbol:
        case ceqn_do_record::kind_insert_char:
        case ceqn_do_record::kind_insert_phantom:
            if (insert_delete == nullptr) return false;
            if (replaced_selection != nullptr) replaced_selection->redo();
            insert_delete->undo();
            editor->end_selection();
            editor->set_caret(box, inserted);
            break;
        case ceqn_do_record::kind_append_accent:
            ceq_attach_accent(before, inserted->subkind, inserted);
            finish_accent_step();
            break;
        case ceqn_do_record::kind_delete_accent: {
            cinfo_char* info = ceq_char_info(before);
            for (ceq*& slot : info->accent_slot) slot = nullptr;
            info->accents = nullptr;
            finish_accent_step();
            break;
        }
        default:
            break;
    }
    refresh(editor->caret_reference_node());
    state = state_done;
    return true;
}

caction_macro::caction_macro(ceqn_editor* editor_) : ceqn_action(editor_, kind_macro, true) {}

caction_macro::caction_macro(ceqn_editor* editor_, std::int32_t kind_, bool quiet_versions)
    : ceqn_action(editor_, kind_, true), quiet_versions_(quiet_versions) {}

caction_macro::~caction_macro() {
    delete insert_delete;
    delete replaced_selection;
    delete inserted_range;
}

bool caction_macro::execute(std::string_view qvf) {
    ceqn_editor* e = editor;
    if (e == nullptr || state != state_created || caret_on_sub_object(e)) return false;
    ceq* target = e->selection_active != 0 ? e->selection_start_box : e->caret_box;
    if (target == nullptr) return false;
    ceqn_import_mgr reader;
    ceq* tree = nullptr;
    {
        // A clip of another version inserts without asking about it.
        const bool asked = ceqn_reread_suppression;
        if (quiet_versions_) ceqn_reread_suppression = true;
        mybufferinputstream in(qvf.data(), static_cast<std::uint32_t>(qvf.size()));
        tree = reader.read(&in, target->size_index());
        ceqn_reread_suppression = asked;
    }
    if (tree == nullptr || tree->first_child == nullptr) {
        ceq_free_tree(tree);
        return false;
    }
    std::unique_ptr<caction_blockdelete> removal;
    if (e->selection_active != 0) {
        if (e->selection_is_empty()) {
            e->end_empty_selection();
        } else {
            removal = std::make_unique<caction_blockdelete>(e);
            if (!removal->execute()) {
                ceq_free_tree(tree);
                return false;
            }
        }
    }
    auto range = std::make_unique<ceqn_selection_range>();
    e->merge_colors(reader.colors, tree);
    if (!e->insert_tree_at_caret(tree, range.get())) {
        // The selection comes back before the failure is reported: nothing is lost.
        if (removal != nullptr) {
            removal->undo();
            e->refresh_after_edit(e->caret_reference_node());
        }
        ceq_free_tree(tree);
        return false;
    }
    replaced_selection = removal.release();
    inserted_range = range.release();
    e->set_flag_recursive(e->root, k_clip_set, true);
    e->set_flag_recursive(e->root, k_clip_clear, false);
    note_rows_changed_from_their_start(e->root);
    e->refresh_after_edit(e->caret_reference_node());
    state = state_done;
    return true;
}

bool caction_macro::undo() {
    if (editor == nullptr || state != state_done || inserted_range == nullptr) return false;
    if (insert_delete != nullptr) {
        if (!insert_delete->redo()) return false;
    } else {
        insert_delete = new (std::nothrow) caction_blockdelete(editor);
        if (insert_delete == nullptr) return false;
        const ceqn_selection_range& r = *inserted_range;
        ceq* first = r.start_node;
        select_for_removal(editor, r.start_box, first != nullptr ? first->previous : nullptr, r.end_box, r.end_node);
        if (!insert_delete->execute()) {
            delete insert_delete;
            insert_delete = nullptr;
            editor->end_selection();
            editor->set_caret(r.end_box, r.end_node);
            return false;
        }
    }
    if (replaced_selection != nullptr) replaced_selection->undo();
    editor->refresh_after_edit(editor->caret_reference_node());
    state = state_undone;
    return true;
}

bool caction_macro::redo() {
    if (editor == nullptr || state != state_undone || insert_delete == nullptr) return false;
    if (replaced_selection != nullptr) replaced_selection->redo();
    insert_delete->undo();
    editor->end_selection();
    editor->set_caret(inserted_range->end_box, inserted_range->end_node);
    editor->refresh_after_edit(editor->caret_reference_node());
    state = state_done;
    return true;
}
