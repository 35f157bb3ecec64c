#pragma once
// The one procedure by which every template class inserts a new template at the caret. A class's
// inserter (inserters.h, defined beside this) builds its node with the class's new_node, sets what
// its own arguments choose, and hands the node here.

#include <span>

#include "editing/insert/inserters.h"
#include "layout/templates/ctempl_frame.h"

// Inserts `node` at the caret, in the place of an active selection:
// - the node and each child that `children` names take the typing size level (children in script
//   or symbol position its script or symbol level), the explicit-size mark when the typing size is
//   explicit, and the typing colour;
// - a selection that holds nodes is removed; with "KeepSelection" on, a copy of it goes into the
//   template's entry box and stays selected there; an empty selection is ended at its end box;
// - the record (the node and the removal) goes to the palette command's do-record;
// - the caret ends at the start of the entry box (the class's entry_box, as a rule its first child,
//   or `entry` when given: a child of the node that a class chooses by a setting).
// False, with the tree unchanged and the node freed, when there is no node or children, no caret,
// or the selection cannot be removed.
bool ctempl_insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, ceq* node,
                            std::span<const ctempl_child_slot> children, ceq* entry = nullptr);

// A new node of template class T, made with T::new_node(args...), inserted with its class's slots.
template <class T, class... Args>
bool ctempl_insert_new(ceqn_editor* editor, ceqn_do_record* record, Args... args) {
    return ctempl_insert_at_caret(editor, record, T::new_node(args...), T::instance.child_slots());
}

// The steps after the typing attributes: a node whose class gives them out itself (the matrix, to its
// columns and cells) inserts through this. `entry` is the box that takes the caret.
bool ctempl_place_at_caret(ceqn_editor* editor, ceqn_do_record* record, ceq* node, ceq* entry);
