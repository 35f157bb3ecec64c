// Insertion of characters at the caret (the character element's insert operations). They live
// with the editor because they work on its caret, selection and typing state.

#include <memory>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/inserters.h"
#include "layout/elements/chars/elem_char.h"

namespace {

// Either bit counts as an explicit font in style_from_typing: a typed character keeps the style
// and flags new_node gave it, and a double-byte character drops to style 0.
constexpr std::uint32_t font_or_face = ceqn_typing_font | ceqn_typing_face;

// The typing attributes every inserted character takes after its style.
void take_typing_attributes(ceqn_editor* editor, ceq* node) {
    const std::uint32_t typing = editor->typing_flags;
    // With a point size among the typing flags, the node's flags become the typing flags without
    // the size bits. This replaces whatever flags style_from_typing set just before.
    if ((typing & ceqn_typing_point_size) != 0) node->flags = (typing & ~ceqn_typing_size) | CEQ_NEW_FLAGS;
    node->size_level = editor->typing_size_level;
    node->color = editor->typing_color;
    // A symbol still at style 0 takes the typing font name even without an explicit font. An empty
    // font name is never copied.
    const bool symbol_of_default_style = node->subkind == celem_char_symbol && node->style == 0;
    if (!editor->typing_font_name.empty() && ((typing & ceqn_typing_font) != 0 || symbol_of_default_style))
        node->cell.name = editor->typing_font_name;
    if ((typing & ceqn_typing_face) != 0) node->cell.face = editor->typing_face;
    // The point size is copied only when it is flagged and positive, so a size of 0 leaves the
    // cell's own size.
    if ((typing & ceqn_typing_point_size) != 0 && editor->typing_point_size > 0)
        node->cell.size = editor->typing_point_size;
}

// Style and flags of a new node from the typing attributes. A node's layout marks stay: the
// typing flags carry attributes only.
void style_from_typing(ceqn_editor* editor, ceq* node) {
    const std::uint32_t typing = editor->typing_flags;
    const bool explicit_style = (typing & ceqn_typing_style) != 0;
    const bool explicit_font = (typing & font_or_face) != 0;
    // Choosing the style. For a typed character, an explicit style wins; otherwise
    // ceqn_typed_char_style picks one from the code and the style bit is dropped. Double-byte
    // characters default to the sign style, and symbols to ceqn_symbol_style of their index. An
    // explicit font or face overrides an explicit style in every class.
    switch (node->subkind) {
        case celem_char_typed:
            if (explicit_font) break;
            if (explicit_style) {
                node->style = editor->typing_style;
                node->flags = typing | CEQ_NEW_FLAGS;
            } else {
                node->style = ceqn_typed_char_style(node->code);
                node->flags = (typing & ~ceqn_typing_style) | CEQ_NEW_FLAGS;
            }
            break;
        case celem_char_double_byte:
            if (explicit_font) {
                node->style = 0;
                node->flags = (typing & ~ceqn_typing_style) | CEQ_NEW_FLAGS;
            } else if (explicit_style) {
                node->style = editor->typing_style;
                node->flags = typing | CEQ_NEW_FLAGS;
            } else {
                node->style = ceqn_style_sign;
                node->flags = (typing & ~ceqn_typing_style) | CEQ_NEW_FLAGS;
            }
            break;
        default:  // symbol
            node->style = ceqn_symbol_style(node->code);
            if (explicit_style && !explicit_font) {
                node->style = editor->typing_style;
                node->flags = typing | CEQ_NEW_FLAGS;
            }
            break;
    }
    take_typing_attributes(editor, node);
}

// Links a made node at the caret, replacing a selection; false (the node freed) when the selection
// cannot be removed.
template <class Record>
bool insert_node(ceqn_editor* editor, ceqn_do_record* record, ceq* node, void (ceqn_do_record::*hand_over)(Record*)) {
    // The undo record is made before anything can fail. With a do-record it is handed over at
    // once; without one, `own` frees it on return, so the insertion still happens but nothing
    // keeps it.
    auto* info = new Record;
    if (record != nullptr) {
        (record->*hand_over)(info);
    }
    std::unique_ptr<Record> own(record == nullptr ? info : nullptr);
    style_from_typing(editor, node);
    caction_blockdelete* removal = nullptr;
    // A selection holding nodes is deleted first, and its action is kept in the record for undo.
    // An empty one is only ended. If the deletion fails, the new node is freed and the tree stays
    // as it was.
    if (editor->selection_active != 0) {
        if (!editor->selection_is_empty()) {
            removal = new caction_blockdelete(editor);
            if (!removal->execute()) {
                delete removal;
                ceq_free_tree(node);
                return false;
            }
        } else {
            editor->end_empty_selection();
        }
    }
    info->node = node;
    info->blockdelete = removal;
    // The node is linked after the caret's node, or at the front of the caret box when the caret
    // is at its start, or as the box's only child when the box is empty.
    if (editor->caret_after != nullptr) {
        ceq_insert_after(editor->caret_after, node);
    } else if (editor->caret_box->first_child != nullptr) {
        ceq_insert_before(editor->caret_box->first_child, node);
    } else {
        ceq_set_children(editor->caret_box, node);
    }
    // The caret moves past the new node, so the next typed character lands after it.
    editor->caret_after = node;
    editor->modified = 1;
    editor->needs_layout = 1;
    editor->mark_dirty_upwards(node);
    return true;
}

// Every insertion needs an editor and a caret box; without them the node is never made.
bool can_insert(const ceqn_editor* editor) { return editor != nullptr && editor->caret_box != nullptr; }

}  // namespace

// Classes outside typed, symbol and double-byte return false before any node is made.
bool ceqn_inserter<celem_char>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, int char_class, int code) {
    switch (char_class) {
        case celem_char_typed:
            return insert_plain_char(editor, record, code);
        case celem_char_symbol:
            return insert_symbol(editor, record, code);
        case celem_char_double_byte:
            return insert_wide_char(editor, record, code);
        default:
            return false;
    }
}

bool ceqn_inserter<celem_char>::insert_plain_char(ceqn_editor* editor, ceqn_do_record* record, int code) {
    if (!can_insert(editor)) return false;
    return insert_node(editor, record, celem_char::new_node(celem_char_typed, code), &ceqn_do_record::set_insert_char);
}

bool ceqn_inserter<celem_char>::insert_wide_char(ceqn_editor* editor, ceqn_do_record* record, int code) {
    if (!can_insert(editor)) return false;
    return insert_node(editor, record, celem_char::new_node(celem_char_double_byte, code),
                       &ceqn_do_record::set_insert_char);
}

// Symbols are recorded through set_insert_symbol, while typed and double-byte characters go
// through set_insert_char.
bool ceqn_inserter<celem_char>::insert_symbol(ceqn_editor* editor, ceqn_do_record* record, int index) {
    if (!can_insert(editor)) return false;
    return insert_node(editor, record, celem_char::new_node(celem_char_symbol, index),
                       &ceqn_do_record::set_insert_symbol);
}

bool ceqn_inserter<celem_char>::insert_char_in_style(ceqn_editor* editor, ceqn_do_record* record, int code, int style) {
    // After a successful insertion, caret_after is the new node. Its style is then forced, and any
    // face is cleared and unflagged, so the given style is what draws it.
    if (!insert_plain_char(editor, record, code)) return false;
    ceq* node = editor->caret_after;
    node->style = style;
    node->cell.face = 0;
    node->flags = (node->flags & ~CEQ_HAS_FACE) | CEQ_HAS_STYLE;
    return true;
}
