#pragma once
// The five shapes a selection takes, as the attribute, nudge and alignment commands walk it: a
// sub-object alone, a whole multi-line box, a whole box, a range inside one box, and a range across
// lines of one multi-line box. Each shape names its top-level targets, which the commands change
// (with everything inside them) or read.

#include "core/services/ceqn_element.h"
#include "editing/editor/ceqn_editor.h"

struct ceqn_selection_targets {
    enum shape_t { none, sub_object, whole_multibox, whole_box, range, lines };

    shape_t shape = none;
    // sub_object: the node; whole_multibox and whole_box: the box; range: the box holding it;
    // lines: the multi-line box.
    ceq* node = nullptr;
    ceq* box = nullptr;
    // range: the first and last target. lines: the first line with its first target (null when
    // nothing of it is selected) and the last line with its last target (null: nothing of it).
    ceq* first = nullptr;
    ceq* last = nullptr;
    ceq* first_line = nullptr;
    ceq* last_line = nullptr;
};

// Whether the caret node is a sub-object: a node directly in a template or a character.
inline bool ceqn_is_sub_object(const ceq* node) {
    return node != nullptr && node->parent != nullptr && ceqn_is_part_of_parent(node);
}

// The shape of the editor's selection; shape none without one (or for two equal ends).
ceqn_selection_targets ceqn_selection_shape(const ceqn_editor& e);

// Calls fn for every top-level target in document order: the node or box itself for the first
// three shapes, the range's nodes, or the first line's nodes, each middle line whole, and the last
// line's nodes.
template <class Fn>
void ceqn_for_each_target(const ceqn_selection_targets& t, Fn fn) {
    auto run = [&](ceq* from, const ceq* to) {
        for (ceq* n = from; n != nullptr; n = n->next) {
            fn(n);
            if (n == to) break;
        }
    };
    switch (t.shape) {
        case ceqn_selection_targets::sub_object:
            fn(t.node);
            break;
        case ceqn_selection_targets::whole_multibox:
        case ceqn_selection_targets::whole_box:
            fn(t.box);
            break;
        case ceqn_selection_targets::range:
            run(t.first, t.last);
            break;
        case ceqn_selection_targets::lines:
            if (t.first != nullptr) run(t.first, nullptr);
            for (ceq* line = t.first_line->next; line != nullptr && line != t.last_line; line = line->next) fn(line);
            if (t.last != nullptr) run(t.last_line->first_child, t.last);
            break;
        default:
            break;
    }
}

// The nodes a reader looks at: the targets, except that a whole box gives its nodes and a whole
// multi-line box the nodes of every line; it never descends further.
template <class Fn>
void ceqn_for_each_read_node(const ceqn_selection_targets& t, Fn fn) {
    switch (t.shape) {
        case ceqn_selection_targets::whole_multibox:
            for (ceq* line = t.box->first_child; line != nullptr; line = line->next) {
                for (ceq* n = line->first_child; n != nullptr; n = n->next) fn(n);
            }
            break;
        case ceqn_selection_targets::whole_box:
            for (ceq* n = t.box->first_child; n != nullptr; n = n->next) fn(n);
            break;
        case ceqn_selection_targets::lines:
            ceqn_for_each_target(t, [&](ceq* n) {
                if (n->parent == t.box) {
                    for (ceq* c = n->first_child; c != nullptr; c = c->next) fn(c);
                } else {
                    fn(n);
                }
            });
            break;
        default:
            ceqn_for_each_target(t, fn);
            break;
    }
}
