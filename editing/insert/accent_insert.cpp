/*
 * Puts an accent from the palette onto the item before the caret. A character gets the accent
 * through the character accent inserter. A template is wrapped: a new accent template of the
 * chosen position is built, its content box is filled with copies of the item ending at the caret
 * (the template, plus any script templates before it and their base), the originals are removed by
 * a block delete, and the new template is linked where they stood. The do record is given the new
 * node together with that block delete.
 */
#include "editing/insert/accent_insert.h"

#include <memory>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/inserters.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/templates/accents/ctempl_accents.h"
#include "platform/ui_services/ui_services.h"

namespace {

// Frees a chain of unlinked copies from its head.
void free_chain(ceq* head) {
    // Each node's next is read before its links are cleared, because the node is gone once it has
    // been freed.
    while (head != nullptr) {
        ceq* next = head->next;
        head->next = nullptr;
        head->previous = nullptr;
        head->parent = nullptr;
        ceq_free_tree(head);
        head = next;
    }
}

// The first node of the item that ends at `last`: a script template takes the script templates
// directly before it and then their base along (none when they start the box).
ceq* item_start(ceq* last) {
    // A node that is not a script template is an item of its own. For box content "x, sup, sub"
    // with last = sub, the walk goes back to sup and returns x. If sup started the box, sup would
    // be returned.
    if (!ceq_is_script_template(last)) return last;
    ceq* first = last;
    while (first->previous != nullptr && ceq_is_script_template(first->previous)) first = first->previous;
    return first->previous != nullptr ? first->previous : first;
}

// Copies of the nodes from `first` through `last`, chained in their order; null when a copy fails
// (the copies made so far are freed).
ceq* copy_run(const ceq* first, const ceq* last) {
    ceq* head = nullptr;
    // The loop ends only at `last`, so `last` must be reachable from `first` through next links in
    // the same box.
    for (const ceq* n = first;; n = n->next) {
        ceq* copy = ceqn_editor::clone_subtree(n);
        if (copy == nullptr) {
            free_chain(head);
            return nullptr;
        }
        if (head == nullptr) {
            head = copy;
        } else {
            // Later copies join the chain that starts at head, keeping document order.
            ceq_append_siblings(head, copy);
        }
        if (n == last) return head;
    }
}

void take_typing_attributes(const ceqn_editor* e, ceq* n) {
    // The new template and its parts take the editor's current typing size, colour and size flag.
    // The flag is cleared as well as set, so it matches the editor's flag exactly.
    n->size_level = e->typing_size_level;
    n->set_flag(CEQ_HAS_SIZE, (e->typing_flags & CEQ_HAS_SIZE) != 0);
    n->color = e->typing_color;
}

void beep() { qv::platform::ui().beep(qv::platform::message_icon::none); }

}  // namespace

template <ctempl_code Code>
bool ceqn_inserter<ctempl_accent<Code>>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                         std::int32_t accent_code) {
    // A node must stand before the caret, because it is the item that gets wrapped.
    if (editor == nullptr || editor->caret_box == nullptr || editor->caret_after == nullptr) return false;
    ceq* node = ctempl_accent<Code>::new_node(accent_code);
    ceq* content = node->first_child;
    // The template, its first child (the content box that receives the copies) and that child's
    // next sibling all take the typing attributes.
    for (ceq* n : {node, content, content->next}) take_typing_attributes(editor, n);

    ceq* last = editor->caret_after;
    ceq* first = item_start(last);
    ceq* copies = copy_run(first, last);
    if (copies == nullptr) {
        ceq_free_tree(node);
        return false;
    }
    ceq_set_children(content, copies);

    // The originals go as a selection of the item, so that undo puts them back.
    editor->select_range(editor->caret_box, first->previous, last);
    // If the originals cannot be removed, the unlinked template and its copies are freed and the
    // selection is ended, which leaves the document unchanged.
    auto removal = std::make_unique<caction_blockdelete>(editor);
    if (!removal->execute()) {
        ceq_free_tree(node);
        editor->end_selection();
        return false;
    }

    auto info = std::make_unique<cinfo_do_insert_template>();
    info->node = node;
    info->blockdelete = removal.release();
    if (record != nullptr) record->set_insert_template(info.release());

    // After the deletion, caret_after is whatever stood before the removed item. The template goes
    // after that node; at the start of a box it goes before the existing content; in an emptied
    // box it becomes the only child.
    ceq* box = editor->caret_box;
    if (editor->caret_after != nullptr) {
        ceq_insert_after(editor->caret_after, node);
    } else if (box->first_child != nullptr) {
        ceq_insert_before(box->first_child, node);
    } else {
        ceq_set_children(box, node);
    }
    // The caret stands after the template, not in it.
    editor->caret_after = node;
    // Typing attributes are marked stale because the caret has moved onto a new node; layout and
    // repaint are requested from the template upwards.
    editor->typing_attributes_stale = 1;
    editor->modified = 1;
    editor->needs_layout = 1;
    editor->mark_dirty_upwards(node);
    return true;
}

// The member is defined in this file, so each of the three accent positions is instantiated here
// explicitly.
template struct ceqn_inserter<ctempl_accent<ctempl_code_left_accent>>;
template struct ceqn_inserter<ctempl_accent<ctempl_code_upper_accent>>;
template struct ceqn_inserter<ctempl_accent<ctempl_code_right_accent>>;

bool accent_palette_insert(ceqn_editor* editor, ceqn_do_record* record, int position, int accent_code) {
    if (editor == nullptr) return false;
    ceq* before = editor->caret_after;
    if (editor->selection_active != 0 || before == nullptr) {
        beep();
        return false;
    }
    // The position is passed on with the accent, and the character inserter places the accent at
    // that position.
    if (ceqn_edit_traits_of(before).text)
        return ceqn_inserter<celem_accent>::append_to_char(editor, record, before, position, accent_code);
    if (ceqn_edit_traits_of(before).slots) {
        // Each position maps to its own accent template class. Any other position value falls
        // through to the beep.
        switch (position) {
            case caccent_before:
                return ceqn_inserter<ctempl_left_accent>::insert_at_caret(editor, record, accent_code);
            case caccent_after:
                return ceqn_inserter<ctempl_right_accent>::insert_at_caret(editor, record, accent_code);
            case caccent_above:
                return ceqn_inserter<ctempl_upper_accent>::insert_at_caret(editor, record, accent_code);
            default:
                break;
        }
    }
    beep();
    return false;
}
