#include "layout/templates/ctempl_element.h"

#include "layout/geometry/row_spacing.h"

namespace {

// What a neighbour outside the template does not meet at the template's edge: the zero-width marks
// a row passes over, and the full strut too. In a row a full strut is a node of its own, which its
// neighbours meet as any node without spacing (they advance by their width, with no gap); inside a
// template's box it only makes the content tall and stands at neither edge.
bool is_unseen_at_edge(const ceq* n) { return ceqn_is_row_mark(n) || n->kind == ceq_kind_mathstrut; }

}  // namespace

const ceq* ctempl_first_box_edge_element(const ceq* node, bool last) {
    if (node == nullptr) return nullptr;
    const ceq* box = ceq_first_box(node->first_child);
    if (box == nullptr || box->kind != ceq_kind_box) return nullptr;
    if (box->parent != nullptr && (box->parent->kind == ceq_kind_multibox || box->parent->kind == ceq_kind_rowbox))
        return nullptr;
    if (!last) {
        for (const ceq* c = box->first_child; c != nullptr; c = c->next) {
            if (!is_unseen_at_edge(c)) return c;
        }
        return nullptr;
    }
    for (const ceq* c = ceq_last_sibling(box->first_child); c != nullptr; c = c->previous) {
        if (!is_unseen_at_edge(c)) return c;
    }
    return nullptr;
}
