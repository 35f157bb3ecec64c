/*
 * Inserts a freshly built template node at the editor's caret. ctempl_insert_at_caret stamps the
 * typing size level, the explicit-size flag and the typing colour onto the node and onto one child
 * per slot. It then hands the node to ctempl_place_at_caret. That function removes or ends any
 * active selection, gives the node and removal to the do-record, links the node at the caret,
 * moves the caret into the entry box and flags the editor for layout. Every early return frees the
 * node, so a caller gives up the node as soon as it makes the call.
 */
#include "editing/insert/templ_insert.h"

#include <memory>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// A selection is empty only when both ends stand at the start of one box that is not the root
// holding something.
bool selection_holds_something(const ceqn_editor* e) {
    // Ends in two different boxes mean the span crosses boxes, so it counts as holding something
    // without looking further.
    if (e->selection_start_box != e->selection_end_box) return true;
    // A selection whose start box is the root counts as holding something as soon as the root has
    // any child.
    if (e->selection_start_box == e->root && e->root != nullptr && e->root->first_child != nullptr) return true;
    // Within one ordinary box, a non-null start or end node means an end stands after some node
    // rather than at the box's start.
    return e->selection_start_node != nullptr || e->selection_end_node != nullptr;
}

// Maps a slot's size position to a size level. For example, a script slot gets
// script_size_level(typing level), and "same" falls through to return the typing level unchanged.
int level_at(ctempl_child_slot::level at, int level) {
    switch (at) {
        case ctempl_child_slot::level::script:
            return script_size_level(level);
        case ctempl_child_slot::level::symbol:
            return symbol_size_level(level);
        case ctempl_child_slot::level::same:
            break;
    }
    return level;
}

void take_typing_attributes(const ceqn_editor* e, ceq* n, int level) {
    n->size_level = level;
    n->set_flag(CEQ_HAS_SIZE, (e->typing_flags & CEQ_HAS_SIZE) != 0);
    n->color = e->typing_color;
}

// Counts every child and requires at least one and at least `count`. The slot loop in
// ctempl_insert_at_caret follows child->next once per slot, so this check keeps it from stepping
// onto a null child.
bool has_children(ceq* node, std::size_t count) {
    std::size_t n = 0;
    for (ceq* c = node->first_child; c != nullptr; c = c->next) ++n;
    return n >= 1 && n >= count;
}

// Asks the class's element for its entry box. It falls back to the first child when the subkind
// has no element or the element returns null.
ceq* entry_box_of(ceq* node) {
    const ceqn_element* e = template_element_for_code(node->subkind);
    ceq* box = e != nullptr ? e->entry_box(node) : nullptr;
    return box != nullptr ? box : node->first_child;
}

// Links the node directly after caret_after when there is one. With no caret_after, an empty box
// gets the node as its only child and a non-empty box gets it as the new first child.
void link_at_caret(ceqn_editor* e, ceq* node) {
    if (e->caret_after != nullptr) {
        ceq_insert_after(e->caret_after, node);
    } else if (e->caret_box->first_child != nullptr) {
        ceq_insert_before(e->caret_box->first_child, node);
    } else {
        ceq_set_children(e->caret_box, node);
    }
}

}  // namespace

bool ctempl_insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, ceq* node,
                            std::span<const ctempl_child_slot> children, ceq* entry) {
    // The caret test accepts an active selection with an end box in place of a caret box, because
    // ctempl_place_at_caret can take its caret box from the selection's end box.
    if (editor == nullptr || node == nullptr || !has_children(node, children.size()) ||
        (editor->caret_box == nullptr && (editor->selection_active == 0 || editor->selection_end_box == nullptr))) {
        ceq_free_tree(node);
        return false;
    }
    const int level = editor->typing_size_level;
    take_typing_attributes(editor, node, level);
    ceq* child = node->first_child;
    for (const ctempl_child_slot& slot : children) {
        take_typing_attributes(editor, child, level_at(slot.at, level));
        child = child->next;
    }
    return ctempl_place_at_caret(editor, record, node, entry);
}

bool ctempl_place_at_caret(ceqn_editor* editor, ceqn_do_record* record, ceq* node, ceq* entry) {
    if (editor == nullptr || node == nullptr || node->first_child == nullptr ||
        (editor->caret_box == nullptr && (editor->selection_active == 0 || editor->selection_end_box == nullptr))) {
        ceq_free_tree(node);
        return false;
    }
    ceqn_selection_copy copy;
    bool copied = false;
    std::unique_ptr<caction_blockdelete> removal;
    // Only selection_active == 1 with content is deleted. The copy is taken before the block
    // delete executes, since the deletion would otherwise lose what is pasted back into the
    // template.
    if (editor->selection_active == 1 && selection_holds_something(editor)) {
        if (ceqn_program().keep_selection != 0) copied = editor->copy_selection(copy);
        removal = std::make_unique<caction_blockdelete>(editor);
        if (!removal->execute()) {
            ceq_free_tree(node);
            return false;
        }
    } else if (editor->selection_active != 0) {
        ceq* box = editor->selection_end_box;
        editor->end_selection();
        editor->caret_box = box;
        editor->caret_after = nullptr;
        editor->typing_attributes_stale = 1;
        editor->modified = 0;
        editor->needs_layout = 0;
    }

    // release hands ownership of the insert info and the removal to the record. With a null
    // record, info is destroyed when the function returns.
    auto info = std::make_unique<cinfo_do_insert_template>();
    info->node = node;
    info->blockdelete = removal.release();
    if (record != nullptr) record->set_insert_template(info.release());

    // A caller's entry is used only when it is a direct child of this node; otherwise the class's
    // entry box is chosen.
    if (entry == nullptr || entry->parent != node) entry = entry_box_of(node);
    // The copy is pasted while the node is still detached, before it is linked into the tree.
    if (copied) editor->paste_selection_copy(entry, copy);
    link_at_caret(editor, node);
    editor->caret_box = entry;
    editor->caret_after = nullptr;
    if (copied) {
        // Whole lines make the entry box a multi-line box, which is then selected whole.
        editor->select_range(entry, nullptr,
                             ceqn_edit_traits_of(entry).lines ? nullptr : ceq_last_sibling(entry->first_child));
        editor->refresh_selection_sizes();
    }
    editor->typing_attributes_stale = 1;
    editor->modified = 1;
    editor->needs_layout = 1;
    // Dirty marking runs after linking, so the marks reach the caret box and its ancestors as well
    // as the node.
    editor->mark_dirty_upwards(node);
    return true;
}
