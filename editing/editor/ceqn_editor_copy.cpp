// Copies of the tree: a node with its record, a whole subtree, and the selected part of a box,
// which an insertion takes into the box of the template it puts in the selection's place.
#include <memory>
#include <new>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// Frees a run of siblings that belongs to no tree.
void free_run(ceq* first) {
    while (first != nullptr) {
        ceq* next = first->next;
        first->next = nullptr;
        first->previous = nullptr;
        ceq_free_tree(first);
        first = next;
    }
}

bool is_matrix(const ceq* n) { return n->kind == ceq_kind_template && n->subkind == ctempl_code_matrix; }

// Owns a node under construction until it is complete.
using node_holder = std::unique_ptr<ceq, decltype(&ceq_free_tree)>;

ceq* clone_or_throw(const ceq* node) {
    ceq* copy = ceqn_editor::clone_subtree(node);
    if (copy == nullptr) throw std::bad_alloc();
    return copy;
}

// Copies what the node holds besides its children into copy, whose record is a fresh copy of the
// source's (without those attachments).
void clone_attachments(const ceq* source, ceq* copy) {
    if (source->kind == ceq_kind_char) {
        const auto* from = dynamic_cast<const cinfo_char*>(source->info);
        if (from == nullptr) return;
        // Attached again in their order, each at its own position, they stack as they did.
        for (const ceq* a = from->accents; a != nullptr; a = a->next_accent) {
            ceq_attach_accent(copy, a->subkind, clone_or_throw(a));
        }
    } else if (source->kind == ceq_kind_vphantom || source->kind == ceq_kind_hphantom) {
        const auto* from = dynamic_cast<const cinfo_phantom*>(source->info);
        auto* to = dynamic_cast<cinfo_phantom*>(copy->info);
        if (from == nullptr || to == nullptr || from->content == nullptr) return;
        to->content = clone_or_throw(from->content);
        to->content->parent = copy;
    } else if (is_matrix(source)) {
        const auto* from = dynamic_cast<const cinfo_matrix*>(source->info);
        auto* to = dynamic_cast<cinfo_matrix*>(copy->info);
        if (from == nullptr || to == nullptr) return;
        for (int i = 0; i < k_matrix_rule_count; ++i) {
            if (const ceq* rule = from->hline_node(i)) {
                to->set_hline(i, from->hlines[i].from, from->hlines[i].to, clone_or_throw(rule));
                to->hline_node(i)->parent = copy;
            }
            if (const ceq* rule = from->vline_node(i)) {
                to->set_vline(i, from->vlines[i].from, from->vlines[i].to, clone_or_throw(rule));
                to->vline_node(i)->parent = copy;
            }
        }
    }
}

// The first and last selected node of a selection within one box (false when it holds none).
bool selected_run(const ceqn_editor& e, ceq*& first, ceq*& last) {
    if (!e.has_selected_nodes()) return false;
    ceq* box = e.selection_start_box;
    // The selection runs between its two ends in either order; an end is the node the position
    // follows, null for the box's start.
    ceq* a = e.selection_start_node;
    ceq* b = e.selection_end_node;
    bool a_first = a == nullptr;
    if (!a_first && b != nullptr) {
        for (ceq* n = box->first_child; n != nullptr; n = n->next) {
            if (n == a) {
                a_first = true;
                break;
            }
            if (n == b) break;
        }
    }
    ceq* before = a_first ? a : b;
    last = a_first ? b : a;
    first = before != nullptr ? before->next : box->first_child;
    return first != nullptr && last != nullptr;
}

}  // namespace

ceqn_selection_copy::~ceqn_selection_copy() { free_run(first); }

bool ceqn_editor::copy_node(const ceq* source, ceq* target) {
    if (source == nullptr || target == nullptr) return false;
    target->kind = source->kind;
    target->subkind = source->subkind;
    target->style = source->style;
    target->size_level = source->size_index();
    target->spacing_class = source->spacing_class;
    target->color = source->color;
    target->back_color = source->back_color;
    target->code = source->code;
    target->box = source->box;
    target->painted_box = source->painted_box;
    target->extent = source->extent;
    target->nudge = source->nudge;
    target->painted_nudge = source->painted_nudge;
    target->baseline = source->baseline;
    target->flags = source->flags;
    target->visited = source->visited;
    target->param = source->param;
    target->cell.assign(source->cell);
    delete target->info;
    target->info = nullptr;
    if (source->info != nullptr) {
        target->info = source->info->copy();
        if (target->info == nullptr) return false;
    }
    return true;
}

ceq* ceqn_editor::clone_subtree(const ceq* node) {
    if (node == nullptr) return nullptr;
    try {
        node_holder copy(ceq_new(node->kind, node->subkind, node->code), &ceq_free_tree);
        if (!copy_node(node, copy.get())) return nullptr;
        clone_attachments(node, copy.get());
        ceq* last = nullptr;
        for (const ceq* c = node->first_child; c != nullptr; c = c->next) {
            ceq* child = clone_or_throw(c);
            if (last == nullptr) {
                ceq_set_children(copy.get(), child);
            } else {
                ceq_insert_after(last, child);
            }
            last = child;
        }
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (std::uint32_t) {
        // The node budget of a read in progress ran out.
        return nullptr;
    }
}

bool ceqn_editor::copy_selection(ceqn_selection_copy& copy) {
    ceq* from = nullptr;
    ceq* last = nullptr;
    if (!selected_run(*this, from, last)) return false;
    ceq* head = nullptr;
    ceq* tail = nullptr;
    for (ceq* n = from;; n = n->next) {
        ceq* c = clone_subtree(n);
        if (c == nullptr) {
            free_run(head);
            return false;
        }
        if (tail == nullptr) {
            head = c;
        } else {
            tail->next = c;
            c->previous = tail;
        }
        tail = c;
        if (n == last || n->next == nullptr) break;
    }
    free_run(copy.first);
    copy.first = head;
    return true;
}

void ceqn_editor::paste_selection_copy(ceq* box, ceqn_selection_copy& copy) {
    if (box == nullptr || copy.first == nullptr) return;
    ceq* run = copy.first;
    copy.first = nullptr;
    for (ceq* n = run; n != nullptr; n = n->next) n->parent = nullptr;
    if (box->first_child == nullptr) {
        ceq_set_children(box, run);
    } else {
        ceq_append_siblings(box->first_child, run);
    }
    mark_dirty_upwards(run);
}

void ceqn_editor::refresh_selection_sizes() {
    ceq* first = nullptr;
    ceq* last = nullptr;
    if (!selected_run(*this, first, last)) return;
    ceq* box = selection_start_box;
    const std::int32_t level = box->size_index();
    for (ceq* n = first; n != nullptr; n = n->next) {
        ceq_apply_size_level(n, level);
        if (n == last) break;
    }
    ceqn_auto_style_run(box);
    mark_dirty_upwards(box);
}
