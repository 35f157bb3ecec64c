#pragma once
// The one procedure by which every template class inserts a new template at the caret. A class's
// insert_at_caret (declared with the class in layout/templates, defined beside this) builds its
// node with its new_node, sets what its own arguments choose, and hands the node here.

#include <span>

#include "layout/templates/ctempl_frame.h"

class ceq;
class ceqn_do_record;
class ceqn_editor;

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
