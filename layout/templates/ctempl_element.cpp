#include "layout/templates/ctempl_element.h"

namespace {

// Nodes a row passes over when it looks for a template's content at its edge.
bool is_unseen_at_edge(const ceq* n) {
    return n->kind == ceq_kind_mathstrut || n->kind == ceq_kind_vphantom || n->kind == ceq_kind_align ||
           n->kind == ceq_kind_mathstrut_ascent || n->kind == ceq_kind_mathstrut_descent;
}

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
