#pragma once
// Small node questions and cuts the Plain TeX reader's steps share.

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"

namespace plain_tex_nodes {

inline bool is_box(const ceq* n) { return n != nullptr && n->kind == ceq_kind_box; }
inline bool is_pile(const ceq* n) { return n != nullptr && n->kind == ceq_kind_multibox; }
inline bool is_mark(const ceq* n) { return n != nullptr && n->kind == ceq_kind_align; }

inline ceq* first_of(ceq* v) { return v != nullptr ? ceq_first_sibling(v) : nullptr; }

inline void detach_chain(ceq* first) {
    for (ceq* n = first; n != nullptr; n = n->next) n->parent = nullptr;
}

// Cuts [from, to] out of its list; answers from.
inline ceq* cut(ceq* from, ceq* to) {
    ceq* before = from->previous;
    ceq* after = to->next;
    ceq* parent = from->parent;
    if (before != nullptr) before->next = after;
    if (after != nullptr) after->previous = before;
    if (parent != nullptr && parent->first_child == from) parent->first_child = after;
    from->previous = nullptr;
    to->next = nullptr;
    detach_chain(from);
    return from;
}

// Child i (from 0) of a node, null when it has fewer.
inline ceq* child(ceq* node, int i) {
    ceq* c = node != nullptr ? node->first_child : nullptr;
    while (c != nullptr && i-- > 0) c = c->next;
    return c;
}

}  // namespace plain_tex_nodes
