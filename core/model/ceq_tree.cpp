/*
 * Builds, links, searches and frees the node tree. Nodes are joined by parent, first_child and
 * doubly linked next and previous sibling pointers, and every linking helper keeps those pointers
 * consistent. Freeing goes children first, then what a node owns beyond its children (accents,
 * phantom content, matrix rule lines), then the node itself, whose destructor drops its record.
 * The first-box and last-box searches also read the program-wide western setting, which flips
 * which box of a fraction-like template they pick.
 */
#include "core/model/ceq_tree.h"

#include <memory>
#include <new>

#include "core/model/ceqn_program_values.h"

namespace {

// Compares a template's subkind against the five template codes whose box order the western
// setting flips.
bool is_fraction_like(std::int32_t code) {
    return code == ctempl_code_vertical_fraction || code == ctempl_code_script_vertical_fraction ||
           code == ctempl_code_arrow_under_over_box || code == ctempl_code_buildrel ||
           code == ctempl_code_rdivision_quotient;
}

// The box must be a direct child of a template for the flip to apply.
bool in_fraction_like_template(const ceq* box) {
    const ceq* p = box->parent;
    return p != nullptr && p->kind == ceq_kind_template && is_fraction_like(p->subkind);
}

// Read on every call, so a change to the program setting affects the next search.
bool western_order() { return ceqn_program().western == 1; }

bool is_matrix(const ceq* n) { return n->kind == ceq_kind_template && n->subkind == ctempl_code_matrix; }

// Frees what a node owns besides its children: a character's accents, a phantom's content, a
// matrix's rule lines.
void free_attachments(ceq* node) {
    // A character's accents are freed by following the next_accent chain. The slot pointers refer
    // into that same chain, so they are only cleared, never freed a second time.
    if (node->kind == ceq_kind_char) {
        if (cinfo_char* c = ceq_char_info(node)) {
            ceq_free_accents(c->accents);
            c->accents = nullptr;
            for (auto& slot : c->accent_slot) slot = nullptr;
        }
    } else if (ceq_is_phantom(node)) {
        if (auto* p = dynamic_cast<cinfo_phantom*>(node->info)) {
            ceq_free_tree(p->content);
            p->content = nullptr;
        }
    } else if (is_matrix(node)) {
        if (auto* m = dynamic_cast<cinfo_matrix*>(node->info)) {
            // These bounds match cinfo_matrix::copy: horizontal rules 0 to rows-2 and vertical
            // rules 0 to columns-2, capped at 32.
            for (int i = 0; i < m->rows - 1 && i < k_matrix_rule_count; ++i) {
                ceq_free_tree(m->hlines[i].node);
                m->hlines[i].node = nullptr;
            }
            for (int i = 0; i < m->columns - 1 && i < k_matrix_rule_count; ++i) {
                ceq_free_tree(m->vlines[i].node);
                m->vlines[i].node = nullptr;
            }
        }
    }
}

}  // namespace

bool ceq_is_box_like(const ceq* node) {
    return node != nullptr &&
           (node->kind == ceq_kind_box || node->kind == ceq_kind_multibox || node->kind == ceq_kind_rowbox);
}

bool ceq_is_phantom(const ceq* node) {
    return node != nullptr && (node->kind == ceq_kind_vphantom || node->kind == ceq_kind_hphantom);
}

// The unique_ptr deletes the node if allocating its record throws. A budget refusal in ceq_new
// throws before any node exists.
ceq* ceq_new_box(std::int32_t subkind, std::int32_t size_level) {
    std::unique_ptr<ceq> box(ceq_new(ceq_kind_box, subkind, 0));
    box->size_level = size_level;
    box->info = new cinfo_box;
    return box.release();
}

ceq* ceq_new_multibox(std::int32_t alignment, std::int32_t value) {
    // A pool failure gives null here. A budget refusal still throws from the constructor, after
    // the nothrow placement delete has returned the block.
    ceq* node = new (std::nothrow) ceq(ceq_kind_multibox, 0, 0);
    if (node == nullptr) return nullptr;
    node->info = new (std::nothrow) cinfo_multibox(alignment, value);
    // The record pointer is null at this point, so deleting the node frees only the node.
    if (node->info == nullptr) {
        delete node;
        return nullptr;
    }
    return node;
}

// Counts the node itself plus its siblings on both sides. For the middle node of three, that is 1
// + 1 + 1 = 3.
int ceq_sibling_count(const ceq* node) {
    if (node == nullptr) return 0;
    int count = 1;
    for (const ceq* n = node->previous; n != nullptr; n = n->previous) ++count;
    for (const ceq* n = node->next; n != nullptr; n = n->next) ++count;
    return count;
}

ceq* ceq_first_sibling(ceq* node) {
    if (node == nullptr) return nullptr;
    while (node->previous != nullptr) node = node->previous;
    return node;
}

ceq* ceq_last_sibling(ceq* node) {
    if (node == nullptr) return nullptr;
    while (node->next != nullptr) node = node->next;
    return node;
}

ceq* ceq_first_child(ceq* node) { return node != nullptr ? node->first_child : nullptr; }

// The list may be passed by any member. The parent's previous children are replaced without being
// freed or unlinked, so the caller must already have dealt with them.
ceq* ceq_set_children(ceq* parent, ceq* list) {
    if (parent == nullptr || list == nullptr) return nullptr;
    ceq* head = ceq_first_sibling(list);
    parent->first_child = head;
    for (ceq* n = head; n != nullptr; n = n->next) n->parent = parent;
    return head;
}

// The whole list, found from any member, joins the end of the node's row and takes on the node's
// parent.
ceq* ceq_append_siblings(ceq* node, ceq* list) {
    if (node == nullptr || list == nullptr) return nullptr;
    ceq* head = ceq_first_sibling(list);
    for (ceq* n = head; n != nullptr; n = n->next) n->parent = node->parent;
    ceq* last = ceq_last_sibling(node);
    last->next = head;
    head->previous = last;
    return head;
}

// The list goes between the node and its old next, which may be null when the node was last in its
// row.
ceq* ceq_insert_after(ceq* node, ceq* list) {
    if (node == nullptr || list == nullptr) return nullptr;
    ceq* head = ceq_first_sibling(list);
    ceq* tail = ceq_last_sibling(list);
    for (ceq* n = head; n != nullptr; n = n->next) n->parent = node->parent;
    tail->next = node->next;
    head->previous = node;
    if (node->next != nullptr) node->next->previous = tail;
    node->next = head;
    return head;
}

ceq* ceq_insert_before(ceq* node, ceq* list) {
    if (node == nullptr || list == nullptr) return nullptr;
    ceq* head = ceq_first_sibling(list);
    ceq* tail = ceq_last_sibling(list);
    for (ceq* n = head; n != nullptr; n = n->next) n->parent = node->parent;
    tail->next = node;
    head->previous = node->previous;
    // When the node was first in its row, the parent's first_child must move to the list head, or
    // the list would be unreachable from the parent.
    if (node->previous != nullptr) {
        node->previous->next = head;
    } else if (node->parent != nullptr) {
        node->parent->first_child = head;
    }
    node->previous = tail;
    return head;
}

// The parent's first_child is updated only when this node really was it. The node's own children
// stay attached to it.
ceq* ceq_unlink(ceq* node) {
    if (node == nullptr) return nullptr;
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else if (node->parent != nullptr && node->parent->first_child == node) {
        node->parent->first_child = node->next;
    }
    if (node->next != nullptr) node->next->previous = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
    node->parent = nullptr;
    return node;
}

// Only plain boxes are wrapped. The wrapper takes the box's place among its neighbours and under
// its parent, and the box becomes the wrapper's only child. size_index of a plain box is just its
// size_level.
ceq* ceq_wrap_in_multibox(ceq* box, std::int32_t alignment, std::int32_t value) {
    if (box == nullptr || box->kind != ceq_kind_box) return nullptr;
    ceq* wrapper = ceq_new_multibox(alignment, value);
    if (wrapper == nullptr) return nullptr;
    wrapper->size_level = box->size_index();
    wrapper->parent = box->parent;
    wrapper->previous = box->previous;
    wrapper->next = box->next;
    if (box->previous != nullptr) {
        box->previous->next = wrapper;
    } else if (box->parent != nullptr && box->parent->first_child == box) {
        box->parent->first_child = wrapper;
    }
    if (box->next != nullptr) box->next->previous = wrapper;
    box->previous = nullptr;
    box->next = nullptr;
    box->parent = wrapper;
    wrapper->first_child = box;
    return wrapper;
}

ceq* ceq_wrap_in_multibox(ceq* box) { return ceq_wrap_in_multibox(box, 0, 0); }

void ceq_fill_box(ceq* box, ceq* node) {
    if (box == nullptr || node == nullptr || box->kind != ceq_kind_box) return;
    // A box or multibox given as content is dissolved: its children move into the box and it is
    // deleted. first_child is cleared first so the emptied node keeps no link to them.
    if (node->kind == ceq_kind_box || node->kind == ceq_kind_multibox) {
        ceq_set_children(box, node->first_child);
        ceq_unlink(node);
        node->first_child = nullptr;
        delete node;
    } else {
        // Any other node becomes the start of the box's children, along with all of its siblings.
        ceq_set_children(box, node);
    }
}

// Takes the first box-like node among the siblings and descends into multibox and rowbox nodes
// until it reaches a plain box. Under the western setting, a box heading a fraction-like template
// hands back the box after it when that is also a plain box.
ceq* ceq_first_box(ceq* node) {
    for (ceq* n = node; n != nullptr; n = n->first_child) {
        while (n != nullptr && !ceq_is_box_like(n)) n = n->next;
        if (n == nullptr) return nullptr;
        if (n->kind == ceq_kind_box) {
            if (western_order() && in_fraction_like_template(n) && n->next != nullptr &&
                n->next->kind == ceq_kind_box) {
                return n->next;
            }
            return n;
        }
    }
    return nullptr;
}

// The mirror of ceq_first_box: takes the last box-like sibling at each level. Under the western
// setting, inside a fraction-like template, it hands back the box before it.
ceq* ceq_last_box(ceq* list) {
    for (ceq* n = list; n != nullptr;) {
        ceq* last = nullptr;
        for (ceq* p = n; p != nullptr; p = p->next) {
            if (ceq_is_box_like(p)) last = p;
        }
        if (last == nullptr) return nullptr;
        if (last->kind == ceq_kind_box) {
            if (western_order() && in_fraction_like_template(last) && last->previous != nullptr &&
                last->previous->kind == ceq_kind_box) {
                return last->previous;
            }
            return last;
        }
        n = last->first_child;
    }
    return nullptr;
}

// Returns the greatest top + baseline among boxes at the given size index, with each container's
// top added to what is found below it. For example, a box at top 10 with baseline 5 gives 15,
// while a box at top 3 with baseline 4 inside a multibox at top 20 gives 27. The result is 0 when
// no box matches.
std::int32_t ceq_max_baseline_for_level(const ceq* list, std::int32_t level) {
    std::int32_t result = 0;
    for (const ceq* p = list; p != nullptr; p = p->next) {
        bool descend = false;
        if (p->kind == ceq_kind_box) {
            // A box at another level is skipped together with everything inside it.
            if (p->size_index() != level) continue;
            const std::int32_t candidate = p->box.top + p->baseline;
            if (candidate > result) result = candidate;
            descend = true;
        } else if (p->kind == ceq_kind_multibox || p->kind == ceq_kind_rowbox || p->kind == ceq_kind_template ||
                   p->kind == ceq_kind_largeop) {
            descend = true;
        }
        if (descend) {
            const std::int32_t r = p->box.top + ceq_max_baseline_for_level(p->first_child, level);
            if (r > result) result = r;
        }
    }
    return result;
}

ceq* ceq_enclosing_template(ceq* node) {
    // The node itself is tested first, so a template returns itself.
    for (ceq* n = node; n != nullptr; n = n->parent) {
        if (n->kind == ceq_kind_template) return n;
    }
    return nullptr;
}

ceq* ceq_enclosing_template_in(ceq* node, const std::int32_t* codes, int count) {
    if (codes == nullptr) return nullptr;
    for (ceq* n = node; n != nullptr; n = n->parent) {
        if (n->kind != ceq_kind_template) continue;
        // A count of 0 or less matches nothing, and the walk ends with null.
        for (int i = 0; i < count; ++i) {
            if (n->subkind == codes[i]) return n;
        }
    }
    return nullptr;
}

ceq* ceq_enclosing_kind_in(ceq* node, const std::int32_t* kinds, int count) {
    if (kinds == nullptr) return nullptr;
    for (ceq* n = node; n != nullptr; n = n->parent) {
        for (int i = 0; i < count; ++i) {
            if (n->kind == kinds[i]) return n;
        }
    }
    return nullptr;
}

// A one-element code list taken from the parameter's address.
ceq* ceq_find_template_ancestor(ceq* node, std::int32_t code) { return ceq_enclosing_template_in(node, &code, 1); }

// Accents at the same position stack as siblings under their slot, through next and previous.
// Every accent of the character is also chained, in the order attached, through next_accent.
// Out-of-range positions and null inputs change nothing.
void ceq_attach_accent(ceq* character, int position, ceq* accent) {
    cinfo_char* info = ceq_char_record(character);
    if (info == nullptr || accent == nullptr || position < 0 || position >= k_accent_position_count) return;
    ceq*& slot = info->accent_slot[position];
    if (slot == nullptr) {
        slot = accent;
    } else {
        ceq* last = ceq_last_sibling(slot);
        last->next = accent;
        accent->previous = last;
    }
    accent->parent = character;
    accent->next_accent = nullptr;
    if (info->accents == nullptr) {
        info->accents = accent;
    } else {
        ceq* a = info->accents;
        while (a->next_accent != nullptr) a = a->next_accent;
        a->next_accent = accent;
    }
}

void ceq_attach_accent_0(ceq* character, ceq* accent) { ceq_attach_accent(character, 0, accent); }
void ceq_attach_accent_1(ceq* character, ceq* accent) { ceq_attach_accent(character, 1, accent); }
void ceq_attach_accent_2(ceq* character, ceq* accent) { ceq_attach_accent(character, 2, accent); }
void ceq_attach_accent_3(ceq* character, ceq* accent) { ceq_attach_accent(character, 3, accent); }
void ceq_attach_accent_4(ceq* character, ceq* accent) { ceq_attach_accent(character, 4, accent); }

// Detaches the most recently attached accent without freeing it, and returns it.
ceq* ceq_remove_last_accent(ceq* character) {
    cinfo_char* info = ceq_char_record(character);
    if (info == nullptr || info->accents == nullptr) return nullptr;
    ceq* before = nullptr;
    ceq* last = info->accents;
    while (last->next_accent != nullptr) {
        before = last;
        last = last->next_accent;
    }
    if (last->previous != nullptr) {
        // Stacked on an earlier accent at the same position.
        last->previous->next = nullptr;
        last->previous = nullptr;
    } else if (before == nullptr) {
        for (auto& slot : info->accent_slot) slot = nullptr;
        info->accents = nullptr;
        return last;
    } else {
        // It was first at its position, so only the slot that points to it is cleared.
        for (auto& slot : info->accent_slot) {
            if (slot == last) slot = nullptr;
        }
    }
    // Ends the attachment chain at the accent before, so the detached one is no longer listed.
    if (before != nullptr) before->next_accent = nullptr;
    return last;
}

void ceq_free_accents(ceq* first_accent) {
    while (first_accent != nullptr) {
        ceq* next = first_accent->next_accent;
        delete first_accent;
        first_accent = next;
    }
}

// The next sibling is saved before each child is freed. Recursion goes as deep as the tree. Only
// the node and what lies below it are freed, not its siblings.
void ceq_free_tree(ceq* node) {
    if (node == nullptr) return;
    for (ceq* child = node->first_child; child != nullptr;) {
        ceq* next = child->next;
        ceq_free_tree(child);
        child = next;
    }
    node->first_child = nullptr;
    free_attachments(node);
    delete node;
}

void ceq_delete(ceq* node) {
    if (node == nullptr) return;
    // Unlinking first keeps the neighbours' and parent's links valid after the node is gone.
    ceq_unlink(node);
    ceq_free_tree(node);
}

// The returned children remain linked among themselves but have no parent. The caller must place
// them or free them.
ceq* ceq_free_node_keep_children(ceq* node) {
    if (node == nullptr) return nullptr;
    ceq_unlink(node);
    ceq* head = node->first_child;
    node->first_child = nullptr;
    // No child may keep pointing at the freed node.
    for (ceq* n = head; n != nullptr; n = n->next) n->parent = nullptr;
    free_attachments(node);
    delete node;
    return head;
}
