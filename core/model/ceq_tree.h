#pragma once
// Tree surgery on equation nodes. Siblings form a doubly linked list whose first node the parent
// points to; a character carries its accents in its record (a first accent per position, further
// ones at that position as its siblings, and an attachment list through next_accent); a phantom
// owns its content box and a matrix the line nodes of its rules. Every operation keeps those links
// consistent; a null node argument makes it a no-op answering null (or 0).

#include <cstdint>

#include "core/model/ceq.h"
#include "core/tables/ceqn_vocabulary.h"

// Node factories shared with the element classes: a row box (kind 1) with its cinfo_box, and a
// multi-line box (kind 2) with its cinfo_multibox.
ceq* ceq_new_box(std::int32_t subkind, std::int32_t size_level);
ceq* ceq_new_multibox(std::int32_t alignment, std::int32_t value);
// Whether a node is a box of some kind (a row, a multi-line box or a row box): what an equation's root
// is and what holds rows of nodes. False for a null node.
bool ceq_is_box_like(const ceq* node);
// Whether a node is a phantom (horizontal or vertical), which holds its content aside from its children.
bool ceq_is_phantom(const ceq* node);

int ceq_sibling_count(const ceq* node);
ceq* ceq_first_sibling(ceq* node);
ceq* ceq_last_sibling(ceq* node);
ceq* ceq_first_child(ceq* node);

// Makes list (from its head) the parent's children; the parent's former children are not touched.
ceq* ceq_set_children(ceq* parent, ceq* list);
// Links list (from its head) after node's last sibling, under node's parent; returns the head.
ceq* ceq_append_siblings(ceq* node, ceq* list);
// Inserts the whole list containing `list` right after / right before node.
ceq* ceq_insert_after(ceq* node, ceq* list);
ceq* ceq_insert_before(ceq* node, ceq* list);
// Takes node out of its list (its children stay with it); returns node.
ceq* ceq_unlink(ceq* node);

// Puts a new multi-line box in a box's place and the box inside it; null for other kinds.
ceq* ceq_wrap_in_multibox(ceq* box, std::int32_t alignment, std::int32_t value);
ceq* ceq_wrap_in_multibox(ceq* box);
// Fills an empty box: with the children of a box or multi-line box `node` (which is then freed),
// or else with node's whole sibling list.
void ceq_fill_box(ceq* box, ceq* node);

// The first (last) box reached from node: boxes answer, multi-line and row boxes are entered.
// While "Western" is 1, a box that is the first of a fraction-like template (the vertical and
// script vertical fractions, arrow_under_over_box, buildrel, rdivision_quotient) gives way to the
// box after it (before it, for ceq_last_box).
ceq* ceq_first_box(ceq* node);
ceq* ceq_last_box(ceq* list);
// The deepest baseline of a box of size index `level`, measured from the list's parent top.
std::int32_t ceq_max_baseline_for_level(const ceq* list, std::int32_t level);

ceq* ceq_enclosing_template(ceq* node);
ceq* ceq_enclosing_template_in(ceq* node, const std::int32_t* codes, int count);
ceq* ceq_enclosing_kind_in(ceq* node, const std::int32_t* kinds, int count);
ceq* ceq_find_template_ancestor(ceq* node, std::int32_t code);

// Attach an accent at position 0-4 of a character (no-op without the character's record).
void ceq_attach_accent_0(ceq* character, ceq* accent);
void ceq_attach_accent_1(ceq* character, ceq* accent);
void ceq_attach_accent_2(ceq* character, ceq* accent);
void ceq_attach_accent_3(ceq* character, ceq* accent);
void ceq_attach_accent_4(ceq* character, ceq* accent);
void ceq_attach_accent(ceq* character, int position, ceq* accent);
// Detaches the most recently attached accent and returns it (not deleted).
ceq* ceq_remove_last_accent(ceq* character);
// Deletes an attachment list, following next_accent.
void ceq_free_accents(ceq* first_accent);

// Deletes node, its subtree and its attachments; does not unlink it.
void ceq_free_tree(ceq* node);
// Unlinks, then frees.
void ceq_delete(ceq* node);
// Unlinks and frees node but keeps its children, whose detached list (head) is returned.
ceq* ceq_free_node_keep_children(ceq* node);
