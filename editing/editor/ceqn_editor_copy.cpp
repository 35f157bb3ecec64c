// Copies of the tree: a node with its record, a whole subtree, and the selected part of a box,
// which an insertion takes into the box of the template it puts in the selection's place.
#include <memory>
#include <new>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// Frees a run of siblings that belongs to no tree.
void free_run(ceq* first) {
    // Each node's `next` is read before the node is freed, and its sibling links are cleared so
    // the node reaches `ceq_free_tree` standing alone.
    while (first != nullptr) {
        ceq* next = first->next;
        first->next = nullptr;
        first->previous = nullptr;
        ceq_free_tree(first);
        first = next;
    }
}

// A node counts as a matrix by its `grid` edit trait, not by its kind.
bool is_matrix(const ceq* n) { return ceqn_edit_traits_of(n).grid; }

// Owns a node under construction until it is complete.
using node_holder = std::unique_ptr<ceq, decltype(&ceq_free_tree)>;

// A null clone becomes `std::bad_alloc`, so a failure deep in a nested copy unwinds to the catch
// in `clone_subtree`, where `node_holder` frees the half-built copy.
ceq* clone_or_throw(const ceq* node) {
    ceq* copy = ceqn_editor::clone_subtree(node);
    if (copy == nullptr) throw std::bad_alloc();
    return copy;
}

// Copies what the node holds besides its children into copy, whose record is a fresh copy of the
// source's (without those attachments).
void clone_attachments(const ceq* source, ceq* copy) {
    // Only one branch applies. Text nodes carry accents, phantoms carry a content subtree, and
    // matrices carry rule nodes, all of them outside the child list.
    if (ceqn_edit_traits_of(source).text) {
        // Nothing is copied when the record is not a character record.
        const auto* from = dynamic_cast<const cinfo_char*>(source->info);
        if (from == nullptr) return;
        // Attached again in their order, each at its own position, they stack as they did.
        for (const ceq* a = from->accents; a != nullptr; a = a->next_accent) {
            ceq_attach_accent(copy, a->subkind, clone_or_throw(a));
        }
    } else if (source->kind == ceq_kind_vphantom || source->kind == ceq_kind_hphantom) {
        const auto* from = dynamic_cast<const cinfo_phantom*>(source->info);
        auto* to = dynamic_cast<cinfo_phantom*>(copy->info);
        // Nothing is copied when either record has another type or the phantom has no content.
        if (from == nullptr || to == nullptr || from->content == nullptr) return;
        to->content = clone_or_throw(from->content);
        // The cloned content hangs off the record rather than the child list, so its parent is set
        // here.
        to->content->parent = copy;
    } else if (is_matrix(source)) {
        const auto* from = dynamic_cast<const cinfo_matrix*>(source->info);
        auto* to = dynamic_cast<cinfo_matrix*>(copy->info);
        if (from == nullptr || to == nullptr) return;
        // The record's own copy starts its alignments and flags afresh; a copy of the matrix keeps them.
        to->row_align = from->row_align;
        to->column_align = from->column_align;
        to->same_width = from->same_width;
        to->second_flag = from->second_flag;
        // Every rule slot is checked for both a horizontal and a vertical rule. A clone keeps its
        // source's from/to span and is parented to the copy, because the record, not the child
        // list, holds it.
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

}  // namespace

// A record dropped without being pasted frees the copies it still owns.
ceqn_selection_copy::~ceqn_selection_copy() { ceqn_editor::free_selection_copy_nodes(*this); }

// Copies every field of the node except its tree links (parent, siblings, children), plus a fresh
// copy of its record. The size is taken through `size_index()`. Answers false for a null argument
// or a failed record copy; in the latter case the target is left with no record.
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
    target->extent = source->extent;
    target->nudge = source->nudge;
    target->baseline = source->baseline;
    target->flags = source->flags;
    target->visited = source->visited;
    target->param = source->param;
    target->cell.assign(source->cell);
    // The target's old record goes first so the assignment leaks nothing; if the copy then fails,
    // `info` stays null.
    delete target->info;
    target->info = nullptr;
    if (source->info != nullptr) {
        target->info = source->info->copy();
        if (target->info == nullptr) return false;
    }
    return true;
}

// Builds the node, then its record attachments, then its children in order. `node_holder` frees
// the partial copy on every exit before `release`, including the false return from `copy_node`.
// Both catches turn a failure into nullptr.
ceq* ceqn_editor::clone_subtree(const ceq* node) {
    if (node == nullptr) return nullptr;
    try {
        // A null from `ceq_new` makes `copy_node` answer false, so it needs no check of its own.
        node_holder copy(ceq_new(node->kind, node->subkind, node->code), &ceq_free_tree);
        if (!copy_node(node, copy.get())) return nullptr;
        clone_attachments(node, copy.get());
        ceq* last = nullptr;
        // Each child is cloned through `clone_or_throw`, so a failure at any depth unwinds here.
        // The first clone becomes the children, and each later one goes after the previous.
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

namespace {

// A new box for copied nodes, with a copy of the source box's record.
ceq* copy_holder_for(const ceq* source) {
    // The holder keeps the kind `ceq_new_box` gives it; only its record mirrors the source box,
    // and the record it came with is deleted when replaced.
    ceq* box = ceq_new_box(0, 0);
    if (box == nullptr) return nullptr;
    if (source->info != nullptr) {
        ceq_info* record = source->info->copy();
        if (record == nullptr) {
            ceq_free_tree(box);
            return nullptr;
        }
        delete box->info;
        box->info = record;
    }
    return box;
}

// Clones the nodes from `first` through `last` (or to the end when last is null) into `box`;
// answers the first and last clone. False on a failed clone (the clones made so far stay in box).
bool clone_run_into(ceq* box, ceq* first, const ceq* last, ceq*& first_clone, ceq*& last_clone) {
    // Example: with children A B C D E, first B and last D give clones of B, C and D. With last
    // null, or with last not met after first, the run goes to the end.
    first_clone = nullptr;
    last_clone = nullptr;
    for (ceq* n = first; n != nullptr; n = n->next) {
        ceq* c = ceqn_editor::clone_subtree(n);
        if (c == nullptr) return false;
        if (last_clone == nullptr) {
            ceq_set_children(box, c);
            first_clone = c;
        } else {
            ceq_insert_after(last_clone, c);
        }
        last_clone = c;
        if (n == last) break;
    }
    return true;
}

// Links `node` after `tail` in a chain that belongs to no parent.
void chain_after(ceq* tail, ceq* node) {
    // Only sibling links are set, and the parent stays as it was; a chain like this is freed by
    // `free_run`.
    tail->next = node;
    node->previous = tail;
}

// A copy record's box as a multi-line box: its record replaced; false when none can be made.
bool make_multibox(ceq* box) {
    // `nothrow` makes a failed allocation answer null instead of throwing, leaving the box
    // unchanged.
    auto* record = new (std::nothrow) cinfo_multibox(0, 0);
    if (record == nullptr) return false;
    delete box->info;
    box->info = record;
    box->kind = ceq_kind_multibox;
    return true;
}

// Frees a holder box alone, its content gone elsewhere.
void free_copy_holder(ceq* box) {
    // `first_child` is cleared so the content now placed elsewhere is not freed with the holder.
    if (box == nullptr) return;
    box->first_child = nullptr;
    box->parent = nullptr;
    box->next = nullptr;
    box->previous = nullptr;
    ceq_free_tree(box);
}

}  // namespace

// Which pointer owns the copies depends on the kind. The box kinds own the tree at `copy_box`,
// lines own a sibling chain of boxes starting at `copy_box`, and a node copy owns the single clone
// at `first_copy`. All four pointers are cleared afterwards, so a second call frees nothing.
void ceqn_editor::free_selection_copy_nodes(ceqn_selection_copy& c) {
    switch (c.kind) {
        case ceqn_selection_copy::kind_multibox:
        case ceqn_selection_copy::kind_box:
        case ceqn_selection_copy::kind_range:
            ceq_free_tree(c.copy_box);
            break;
        case ceqn_selection_copy::kind_lines:
            free_run(c.copy_box);
            break;
        case ceqn_selection_copy::kind_node:
            ceq_free_tree(c.first_copy);
            break;
        default:
            break;
    }
    c.copy_box = nullptr;
    c.copy_end_box = nullptr;
    c.first_copy = nullptr;
    c.last_copy = nullptr;
}

bool ceqn_editor::copy_selection(ceqn_selection_copy& c) {
    // Copies a record still holds would be lost with its pointers.
    free_selection_copy_nodes(c);
    // The source pointers are reset so a failed copy does not report those of the previous one.
    c.start_box = c.end_box = c.first_node = c.last_node = nullptr;
    if (selection_active == 0) return false;
    ceq* caret_node = caret_after;
    // When the node before the caret counts as part of its parent (per `ceqn_is_part_of_parent`),
    // that node alone is copied, whatever the selection boxes hold.
    if (caret_node != nullptr && caret_node->parent != nullptr && ceqn_is_part_of_parent(caret_node)) {
        c.kind = ceqn_selection_copy::kind_node;
        c.first_node = c.last_node = caret_node;
        c.first_copy = c.last_copy = clone_subtree(caret_node);
        return c.first_copy != nullptr;
    }
    ceq* start = selection_start_box;
    ceq* end = selection_end_box;
    if (start == nullptr || end == nullptr) return false;
    // A start box with the `lines` trait is cloned whole, and the end box is not looked at.
    if (ceqn_edit_traits_of(start).lines) {
        c.kind = ceqn_selection_copy::kind_multibox;
        c.start_box = c.end_box = start;
        c.copy_box = c.copy_end_box = clone_subtree(start);
        return c.copy_box != nullptr;
    }
    if (start == end) {
        // An empty box gives no copy.
        if (start->first_child == nullptr) return false;
        c.start_box = c.end_box = start;
        ceq* a = selection_start_node;
        ceq* b = selection_end_node;
        // With neither end node set, the whole box is selected.
        if (a == nullptr && b == nullptr) {
            c.kind = ceqn_selection_copy::kind_box;
            c.copy_box = c.copy_end_box = clone_subtree(start);
            return c.copy_box != nullptr;
        }
        c.kind = ceqn_selection_copy::kind_range;
        ceq* first = start->first_child;
        ceq* last = nullptr;
        // A selection node names the node just before an edge, so the range is a->next through b.
        // Example: with children P Q R S, a = P and b = R give Q and R. With one end null, the
        // range runs from the first child to the other end. Equal ends make an empty range.
        if (a == nullptr || b == nullptr) {
            last = a != nullptr ? a : b;
        } else if (a == b) {
            return false;
        } else {
            // Laid-out edges cannot tell a zero-width node from its neighbour: count siblings.
            const bool a_first = ceq_sibling_index(a) < ceq_sibling_index(b);
            first = (a_first ? a : b)->next;
            last = a_first ? b : a;
        }
        c.first_node = first;
        c.last_node = last;
        c.copy_box = c.copy_end_box = copy_holder_for(start);
        if (c.copy_box == nullptr) return false;
        // A run that produced no clone counts as a failure.
        return clone_run_into(c.copy_box, first, last, c.first_copy, c.last_copy) && c.first_copy != nullptr;
    }
    c.kind = ceqn_selection_copy::kind_lines;
    // The box whose top is higher is the upper one; on a tie the end box counts as upper.
    const bool end_is_upper = end->box.top <= start->box.top;
    ceq* upper = end_is_upper ? end : start;
    ceq* lower = end_is_upper ? start : end;
    ceq* upper_end = end_is_upper ? selection_end_node : selection_start_node;
    ceq* lower_end = end_is_upper ? selection_start_node : selection_end_node;
    c.start_box = upper;
    c.end_box = lower;
    // A null end node means the selection starts before the upper line's first child, so the whole
    // line is taken.
    c.first_node = upper_end != nullptr ? upper_end->next : upper->first_child;
    c.last_node = lower_end;
    ceq* upper_copy = copy_holder_for(upper);
    if (upper_copy == nullptr) return false;
    c.copy_box = upper_copy;
    ceq* ignored = nullptr;
    if (c.first_node != nullptr && !clone_run_into(upper_copy, c.first_node, nullptr, c.first_copy, ignored))
        return false;
    ceq* tail = upper_copy;
    // Every line strictly between the two boxes in sibling order is cloned whole and chained after
    // the upper holder.
    for (ceq* line = upper->next; line != nullptr && line != lower; line = line->next) {
        ceq* whole = clone_subtree(line);
        if (whole == nullptr) return false;
        chain_after(tail, whole);
        tail = whole;
    }
    ceq* lower_copy = copy_holder_for(lower);
    // On an early false the partial chain stays at `copy_box` under kind_lines, so
    // `free_selection_copy_nodes` or the destructor frees it.
    if (lower_copy == nullptr) return false;
    chain_after(tail, lower_copy);
    c.copy_end_box = lower_copy;
    // With a null lower end, nothing comes from the lower line and its holder stays empty.
    if (lower_end != nullptr && !clone_run_into(lower_copy, lower->first_child, lower_end, ignored, c.last_copy))
        return false;
    return true;
}

// Moves the copies into `box`, then clears the record's pointers so its destructor does not free
// them. On an early return the record keeps ownership.
void ceqn_editor::paste_selection_copy(ceq* box, ceqn_selection_copy& c) {
    if (box == nullptr) return;
    switch (c.kind) {
        case ceqn_selection_copy::kind_multibox:
        case ceqn_selection_copy::kind_box: {
            if (c.copy_box == nullptr) return;
            // A multi-line copy goes only into an empty box, which first becomes a multi-line box.
            if (c.kind == ceqn_selection_copy::kind_multibox && (box->first_child != nullptr || !make_multibox(box)))
                return;
            ceq* content = c.copy_box->first_child;
            if (content != nullptr) {
                // Pasted content goes after any children the box already has.
                if (box->first_child != nullptr) {
                    ceq_append_siblings(box->first_child, content);
                } else {
                    ceq_set_children(box, content);
                }
            }
            free_copy_holder(c.copy_box);
            break;
        }
        case ceqn_selection_copy::kind_lines: {
            // The chained holders and cloned lines become the lines of `box`, each given the plain
            // box kind.
            if (c.copy_box == nullptr || box->first_child != nullptr || !make_multibox(box)) return;
            for (ceq* line = c.copy_box; line != nullptr; line = line->next) line->kind = ceq_kind_box;
            ceq_set_children(box, c.copy_box);
            break;
        }
        case ceqn_selection_copy::kind_range:
        case ceqn_selection_copy::kind_node: {
            ceq* chain = c.first_copy;
            if (chain == nullptr) return;
            // `copy_box` is the holder of a range copy and null for a node copy;
            // `free_copy_holder` does nothing with null.
            if (c.copy_box != nullptr) c.copy_box->first_child = nullptr;
            chain->previous = nullptr;
            if (box->first_child != nullptr) {
                ceq_append_siblings(box->first_child, chain);
            } else {
                ceq_set_children(box, chain);
            }
            free_copy_holder(c.copy_box);
            break;
        }
        default:
            return;
    }
    c.copy_box = nullptr;
    c.copy_end_box = nullptr;
    c.first_copy = nullptr;
    c.last_copy = nullptr;
    // Dirt is marked from the first child when there is one, so that it reaches the box's
    // ancestors.
    mark_dirty_upwards(box->first_child != nullptr ? box->first_child : box);
}

namespace {

// Detaches a holder node whose content went elsewhere and frees it.
void free_holder(ceq* n) {
    // Every link is cleared so that freeing reaches neither the moved content nor its former
    // siblings.
    n->parent = nullptr;
    n->previous = nullptr;
    n->next = nullptr;
    n->first_child = nullptr;
    ceq_free_tree(n);
}

void take_back_color(ceq* box, const ceq* from) {
    // The box keeps its own background colour unless that colour is 0.
    if (box->back_color == 0) box->back_color = from->back_color;
}

}  // namespace

// Splits the caret box's children at the caret into a left part (ending at `caret_after`) and a
// right part, then puts the tree's content between them. Row content joins the caret box. With
// lines, the first line joins the caret box, the right part moves to the end of the last line, and
// the other lines become lines beside the caret box. The caret moves to the end of the insertion,
// and `range` answers the inserted span.
bool ceqn_editor::insert_tree_at_caret(ceq* tree, ceqn_selection_range* range) {
    if (range != nullptr) *range = {};
    // Refuses while a selection is active or when the tree has no content.
    if (selection_active != 0 || tree == nullptr || tree->first_child == nullptr || caret_box == nullptr) return false;
    // A multi-line tree of one line would leave the caret line's tail in a line that goes away:
    // such a tree is that line's content.
    ceq* holder = tree;
    if (ceqn_edit_traits_of(tree).lines && tree->first_child->next == nullptr) {
        holder = tree->first_child;
        if (holder->first_child == nullptr) return false;
    }
    ceqn_selection_range r;
    ceq* box = caret_box;
    ceq* left = caret_after;
    ceq* right = left != nullptr ? left->next : box->first_child;
    if (left != nullptr) {
        left->next = nullptr;
    } else {
        box->first_child = nullptr;
    }
    if (right != nullptr) right->previous = nullptr;

    ceq* lines = nullptr;
    if (!ceqn_edit_traits_of(holder).lines) {
        ceq* chain = holder->first_child;
        holder->first_child = nullptr;
        r = {box, box, chain, ceq_last_sibling(chain)};
        // The right part is appended to the chain before the chain joins the left part, giving the
        // order left, chain, right.
        if (right != nullptr) ceq_append_siblings(chain, right);
        if (left != nullptr) {
            ceq_append_siblings(left, chain);
        } else {
            ceq_set_children(box, chain);
        }
        take_back_color(box, holder);
        // For a one-line tree, the holder is its line, so the tree lets go of the line before both
        // are freed.
        if (holder != tree) tree->first_child = nullptr;
        free_holder(holder);
        if (holder != tree) free_holder(tree);
        // Layout flags are cleared and styling runs again over the changed box.
        set_flag_recursive(box, CEQ_LAID_OUT, false);
        ceqn_auto_style_run(box);
    } else {
        ceq* first_line = tree->first_child;
        ceq* last_line = ceq_last_sibling(first_line);
        ceq* head = first_line->first_child;
        first_line->first_child = nullptr;
        // The range ends at the last line's last original node, before the right part follows it.
        r = {box, last_line, head, ceq_last_sibling(last_line->first_child)};
        if (head != nullptr) {
            head->previous = nullptr;
            if (left != nullptr) {
                ceq_append_siblings(left, head);
            } else {
                ceq_set_children(box, head);
            }
        }
        if (right != nullptr) {
            if (last_line->first_child != nullptr) {
                ceq_append_siblings(last_line->first_child, right);
            } else {
                ceq_set_children(last_line, right);
            }
        }
        // The lines after the first one, whose content merged into the caret box, start at
        // `second_line`.
        ceq* second_line = first_line->next;
        take_back_color(box, first_line);
        // When the caret box is already a line of a multi-line box, the tree's other lines are
        // spliced in after it and reparented, and the tree and its first line are freed.
        if (box->parent != nullptr && ceqn_edit_traits_of(box->parent).lines) {
            lines = box->parent;
            ceq* after = box->next;
            box->next = second_line;
            second_line->previous = box;
            last_line->next = after;
            if (after != nullptr) after->previous = last_line;
            // Reparenting stops at `last_line`, so the lines that followed the caret box keep
            // their parent as it was.
            for (ceq* l = second_line; l != nullptr; l = l == last_line ? nullptr : l->next) l->parent = lines;
            tree->first_child = nullptr;
            free_holder(first_line);
            free_holder(tree);
        } else {
            // Otherwise the tree becomes the multi-line box. It takes the caret box's place (as
            // the root if the box had no parent), and the caret box becomes its first line.
            // Example: caret box B holds x|y and the tree's lines hold a and b; afterwards B holds
            // xa, the second line holds by, and both are under the tree.
            lines = tree;
            tree->parent = box->parent;
            tree->previous = box->previous;
            tree->next = box->next;
            if (box->previous != nullptr) {
                box->previous->next = tree;
            } else if (box->parent != nullptr) {
                box->parent->first_child = tree;
            }
            if (box->next != nullptr) box->next->previous = tree;
            if (box->parent == nullptr) set_root(tree);
            box->parent = tree;
            box->previous = nullptr;
            box->next = second_line;
            second_line->previous = box;
            tree->first_child = box;
            free_holder(first_line);
        }
        set_flag_recursive(lines, CEQ_LAID_OUT, false);
        for (ceq* l = lines->first_child; l != nullptr; l = l->next) ceqn_auto_style_run(l);
    }
    mark_dirty_upwards(box->first_child != nullptr ? box->first_child : box);
    // The caret lands after the last inserted node.
    caret_box = r.end_box;
    caret_after = r.end_node;
    typing_attributes_stale = 1;
    if (range != nullptr) *range = r;
    return true;
}
