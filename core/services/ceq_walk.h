#pragma once
// The one walk over a node's children. A node's children are its row of `first_child` and the
// siblings after it, and then the extra children its element names (a character's accents, a
// phantom's content): painting, flag setting, the layout dump and the fuzz targets all visit them
// through here, so that a construct that holds nodes elsewhere says so in one place, its element.

#include "core/model/ceq.h"
#include "core/services/ceqn_element.h"

enum class ceq_walk {
    all,      // every child and every extra child
    painted,  // the children and the extra children the painter draws as it draws children
};

// Calls fn(child) for each extra child of node the walk takes, in order (a walk that goes along the
// row of children in its own way visits these after it).
template <typename Fn>
void ceq_for_each_extra_child(ceq* node, ceq_walk which, Fn&& fn) {
    const ceqn_element* element = ceqn_element_for_node(node);
    if (element == nullptr) return;
    auto extra = [&](ceq* child, ceq_extra_role role) {
        if (which == ceq_walk::all || role == ceq_extra_role::painted) fn(child);
    };
    element->visit_extra_children(node, ceq_extra_visitor(extra));
}

// Calls fn(child) for each child of node in order, then for each extra child the walk takes.
template <typename Fn>
void ceq_for_each_child(ceq* node, ceq_walk which, Fn&& fn) {
    if (node == nullptr) return;
    for (ceq* c = node->first_child; c != nullptr; c = c->next) fn(c);
    ceq_for_each_extra_child(node, which, fn);
}

// The same over a tree that is only read.
template <typename Fn>
void ceq_for_each_child(const ceq* node, ceq_walk which, Fn&& fn) {
    ceq_for_each_child(const_cast<ceq*>(node), which, [&](ceq* c) { fn(static_cast<const ceq*>(c)); });
}
