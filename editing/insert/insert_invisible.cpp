// Insertion at the caret of the elements that put space into a row (spaces, struts), of alignment
// marks, and the attachment of accents to the character before the caret. The element classes
// live below the editor; their insertion operations are defined here, with the editor's state.
#include <memory>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/inserters.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/elements/spaces/elem_alignmark.h"
#include "layout/elements/spaces/elem_mathstrut.h"
#include "layout/elements/spaces/elem_space.h"

namespace {

// The typing flags a space does not take: style, font, point size, face and colour.
constexpr std::uint32_t k_space_dropped_flags =
    CEQ_HAS_STYLE | CEQ_HAS_FONT | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR;

bool selection_holds_something(const ceqn_editor* e) {
    if (e->selection_start_box != e->selection_end_box) return true;
    if (e->selection_start_box == e->root && e->root != nullptr && e->root->first_child != nullptr) return true;
    return e->selection_start_node != nullptr || e->selection_end_node != nullptr;
}

// Clears the way for an insertion: a selection that holds nodes is deleted (its action goes to
// `removal`), an empty one is ended at its end box. False when the deletion failed.
bool clear_selection(ceqn_editor* e, std::unique_ptr<caction_blockdelete>& removal) {
    if (e->selection_active == 0) return true;
    if (selection_holds_something(e)) {
        removal = std::make_unique<caction_blockdelete>(e);
        if (!removal->execute()) return false;
        return true;
    }
    ceq* box = e->selection_end_box;
    e->end_selection();
    e->caret_box = box;
    e->caret_after = nullptr;
    e->typing_attributes_stale = 1;
    return true;
}

// Links the node at the caret and puts the caret after it.
void link_at_caret(ceqn_editor* e, ceq* node) {
    if (e->caret_after != nullptr) {
        ceq_insert_after(e->caret_after, node);
    } else if (e->caret_box != nullptr && e->caret_box->first_child != nullptr) {
        ceq_insert_before(e->caret_box->first_child, node);
    } else {
        ceq_set_children(e->caret_box, node);
    }
    e->caret_after = node;
}

template <class Record>
bool insert_node(ceqn_editor* e, ceqn_do_record* do_record, ceq* node, void (ceqn_do_record::*hand)(Record*)) {
    if (e == nullptr || node == nullptr) {
        ceq_free_tree(node);
        return false;
    }
    std::unique_ptr<caction_blockdelete> removal;
    if (!clear_selection(e, removal) || e->caret_box == nullptr) {
        ceq_free_tree(node);
        return false;
    }
    auto record = std::make_unique<Record>();
    record->node = node;
    record->blockdelete = removal.release();
    if (do_record != nullptr) (do_record->*hand)(record.release());
    link_at_caret(e, node);
    return true;
}

bool insert_strut(ceqn_editor* e, ceqn_do_record* do_record, ceq* node) {
    if (!insert_node<cinfo_do_insert_phantom>(e, do_record, node, &ceqn_do_record::set_insert_phantom)) return false;
    e->typing_attributes_stale = 1;
    return true;
}

}  // namespace

bool ceqn_inserter<celem_space>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, int code) {
    if (editor == nullptr || code < 0 || code >= k_space_code_count) return false;
    ceq* node = celem_space::new_node(code);
    node->style = 0;
    node->size_level = editor->typing_size_level;
    node->flags =
        (node->flags & ~CEQ_EXPLICIT_MASK) | (editor->typing_flags & CEQ_EXPLICIT_MASK & ~k_space_dropped_flags);
    if (!insert_node<cinfo_do_insert_symbol>(editor, record, node, &ceqn_do_record::set_insert_symbol)) return false;
    node->set_flag(CEQ_FRESH | CEQ_NEEDS_LAYOUT, true);
    node->set_flag(CEQ_LAID_OUT, false);
    return true;
}

bool ceqn_inserter<celem_mathstrut>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return insert_strut(editor, record, celem_mathstrut::new_node());
}

bool ceqn_inserter<celem_mathstrut_ascent>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return insert_strut(editor, record, celem_mathstrut_ascent::new_node());
}

bool ceqn_inserter<celem_mathstrut_descent>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return insert_strut(editor, record, celem_mathstrut_descent::new_node());
}

bool ceqn_inserter<celem_mathstrut_h>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, int value) {
    return insert_strut(editor, record, celem_mathstrut_h::new_node(value));
}

bool ceqn_inserter<celem_align>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    if (editor == nullptr || editor->caret_box == nullptr) return false;
    const ceq* after = editor->caret_after;
    const ceq* following = after != nullptr ? after->next : editor->caret_box->first_child;
    if ((after != nullptr && after->kind == ceq_kind_align) ||
        (following != nullptr && following->kind == ceq_kind_align))
        return false;
    ceq* node = celem_align::new_node();
    node->style = 0;
    node->size_level = editor->typing_size_level;
    node->flags = (node->flags & ~CEQ_EXPLICIT_MASK) | (editor->typing_flags & CEQ_HAS_SIZE);
    return insert_node<cinfo_do_insert_symbol>(editor, record, node, &ceqn_do_record::set_insert_symbol);
}

bool ceqn_inserter<celem_accent>::append_to_char(ceqn_editor* editor, ceqn_do_record* record, ceq* character,
                                                 int position, int accent_code) {
    if (editor == nullptr || editor->selection_active != 0) return false;
    ceq* target = character != nullptr ? character : editor->caret_after;
    if (target == nullptr || !ceqn_edit_traits_of(target).text) return false;
    // The palettes attach before, after, above and through; nothing asks for below.
    if (position < caccent_before || position > caccent_through || position == caccent_below) return false;
    ceq* accent = celem_accent::new_node(position, accent_code);
    accent->color = editor->typing_color;
    ceq_attach_accent(target, position, accent);
    accent->size_level = target->size_index();
    auto undo = std::make_unique<cinfo_do_append_accent>();
    undo->character = target;
    undo->accent = accent;
    if (record != nullptr) record->set_append_accent(undo.release());
    editor->mark_dirty_upwards(accent);
    return true;
}
