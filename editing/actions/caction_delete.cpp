/*
 * Carries out Delete and Backspace as undoable actions on the equation tree. remove_next and
 * remove_previous pick what lies beside the caret and hand it to remove_node, remove_accent,
 * join_lines or the accent-template branch. Each of these fills one tagged record in info and sets
 * state to done. put_back and take_out_again read that record to relink the very same nodes for
 * undo and redo, and both run inside styles. A press made with a selection hands all the work to a
 * block-delete action kept in selection_delete. The destructor frees only what, in the current
 * state, is out of the tree.
 */
#include "editing/actions/caction_delete.h"

#include <cstring>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// Cleared with set_flag_recursive over every subtree an edit touches, so the laid-out mark no
// longer holds there and layout runs again.
constexpr std::uint32_t k_stale_marks = CEQ_LAID_OUT;

// A record is of a class when the name is its own or when the ceq_info base answers yes. The
// qualified call runs the base version directly, since a virtual call here would come back to the
// same override and never end. A null name only reaches the base.
bool names(const char* class_name, const char* own, const ceq_info& record) {
    return (class_name != nullptr && std::strcmp(class_name, own) == 0) || record.ceq_info::is_kind_of(class_name);
}

// Backspace unwraps these instead of selecting them. The slots test comes first, so a node with an
// accent subkind but no slots is treated as an ordinary node.
bool is_accent_template(const ceq* n) {
    return n != nullptr && ceqn_edit_traits_of(n).slots &&
           (n->subkind == ctempl_code_left_accent || n->subkind == ctempl_code_upper_accent ||
            n->subkind == ctempl_code_right_accent);
}

// A box counts as a line when its parent has the lines trait, that is, when it is one row of a
// multi-line box; only such boxes are joined at their ends.
bool is_line(const ceq* box) {
    return box != nullptr && box->parent != nullptr && ceqn_edit_traits_of(box->parent).lines;
}

// Takes a node out of its row; its own links stay as they were.
void unlink_keep_links(ceq* n) {
    // The node's previous, next and parent fields survive. remove_node relies on this to read the
    // node that stood before it, and Backspace to move the caret there. The parent's first_child
    // is only rewritten when the node led the row.
    if (n->previous != nullptr) {
        n->previous->next = n->next;
    } else if (n->parent != nullptr) {
        n->parent->first_child = n->next;
    }
    if (n->next != nullptr) n->next->previous = n->previous;
}

// Appends a chain behind a line's nodes, or makes it the content of an empty line.
void append_chain(ceq* line, ceq* chain) {
    // An empty chain changes nothing. Its previous link is cleared because a chain cut from
    // another line may still point back there.
    if (chain == nullptr) return;
    chain->previous = nullptr;
    if (line->first_child != nullptr) {
        ceq_append_siblings(line->first_child, chain);
    } else {
        ceq_set_children(line, chain);
    }
}

// Cuts a line's nodes after `boundary` (all of them when null) and answers the cut-off chain.
ceq* cut_after(ceq* line, ceq* boundary) {
    // Example: a line holding a b c cut after a answers b c and leaves a; cut after null answers a
    // b c and leaves the line empty. The cut-off nodes keep their parent fields, and the caller
    // sets them when it places the chain.
    ceq* tail = boundary != nullptr ? boundary->next : line->first_child;
    if (boundary != nullptr) {
        boundary->next = nullptr;
    } else {
        line->first_child = nullptr;
    }
    if (tail != nullptr) tail->previous = nullptr;
    return tail;
}

// Puts `node` where `old` stood among its siblings (or as the root).
void take_place(ceqn_editor* e, ceq* old, ceq* node) {
    // The old node's own links are left untouched, so the caller can still reach its former place
    // or put it back with another take_place. In the root case the editor receives the new node as
    // its root.
    node->parent = old->parent;
    node->previous = old->previous;
    node->next = old->next;
    if (old->previous != nullptr) {
        old->previous->next = node;
    } else if (old->parent != nullptr) {
        old->parent->first_child = node;
    }
    if (old->next != nullptr) old->next->previous = node;
    if (old->parent == nullptr) e->set_root(node);
}

// Every link, the accent link included, is cleared before the free, so the free starts from a node
// that points at nothing it shared with the tree.
void detach_and_free(ceq* n) {
    n->parent = nullptr;
    n->first_child = nullptr;
    n->next = nullptr;
    n->previous = nullptr;
    n->next_accent = nullptr;
    ceq_free_tree(n);
}

// A box with the look of the line it replaces.
ceq* box_like(const ceq* line) {
    // Answers null when the new box cannot be made, and join_lines then gives up before the tree
    // is touched. Geometry, style, flags and colours are copied field by field.
    ceq* box = ceq_new_box(line->subkind, line->size_index());
    if (box == nullptr) return nullptr;
    box->box = line->box;
    box->extent = line->extent;
    box->nudge = line->nudge;
    box->baseline = line->baseline;
    box->style = line->style;
    box->flags = line->flags;
    box->color = line->color;
    box->back_color = line->back_color;
    return box;
}

}  // namespace

// Each record answers its own class name and otherwise defers to ceq_info, through names.
bool cdelete_normal_info::is_kind_of(const char* c) const { return names(c, "cdelete_normal_info", *this); }
bool cdelete_multibox_to_multibox_info::is_kind_of(const char* c) const {
    return names(c, "cdelete_multibox_to_multibox_info", *this);
}
bool cdelete_multibox_to_box_info::is_kind_of(const char* c) const {
    return names(c, "cdelete_multibox_to_box_info", *this);
}
bool cdelete_accent_info::is_kind_of(const char* c) const { return names(c, "cdelete_accent_info", *this); }
bool cdelete_template_accent_info::is_kind_of(const char* c) const {
    return names(c, "cdelete_template_accent_info", *this);
}

// forward is fixed for the action's life and picks the caret side in every later step: true for
// Delete, false for Backspace.
caction_delete_base::caction_delete_base(ceqn_editor* editor_, std::int32_t kind_, bool forward)
    : ceqn_action(editor_, kind_, true), forward_(forward) {}

caction_delete_base::~caction_delete_base() {
    // A selection delete owns everything it removed, and no record was set beside it, so it is
    // freed alone.
    if (selection_delete != nullptr) {
        delete selection_delete;
        return;
    }
    // Once the action is done, the removed nodes live only in the record and are freed here. After
    // undo they are back in the tree, and only the replacing box of a line join is out of it.
    if (state == state_done) {
        switch (info.tag) {
            case ceqn_delete_info::tag_normal: {
                auto* r = info.as<cdelete_normal_info>();
                // The run is walked from first to last through next links and stops at last,
                // because last's next still points at a node left in the row (remove_node keeps
                // the links of what it removes). Each node is cut loose before its free.
                for (ceq* n = r->first; n != nullptr;) {
                    ceq* next = n == r->last ? nullptr : n->next;
                    n->parent = nullptr;
                    n->next = nullptr;
                    n->previous = nullptr;
                    ceq_free_tree(n);
                    n = next;
                }
                break;
            }
            case ceqn_delete_info::tag_lines:
                // The removed line's content was moved into the kept line, so only the empty line
                // itself goes.
                detach_and_free(info.as<cdelete_multibox_to_multibox_info>()->removed_line);
                break;
            case ceqn_delete_info::tag_lines_to_box: {
                ceq* lines = info.as<cdelete_multibox_to_box_info>()->multibox;
                // The multi-line box is out of the tree, but its lines' content now lives in the
                // new box; emptying each line first leaves that content out of what is freed.
                for (ceq* l = lines->first_child; l != nullptr; l = l->next) l->first_child = nullptr;
                lines->parent = nullptr;
                lines->next = nullptr;
                lines->previous = nullptr;
                ceq_free_tree(lines);
                break;
            }
            case ceqn_delete_info::tag_accent:
                detach_and_free(info.as<cdelete_accent_info>()->accent);
                break;
            case ceqn_delete_info::tag_template_accent: {
                // The template is out of the tree; its content belongs to the row.
                ceq* t = info.as<cdelete_template_accent_info>()->template_node;
                // The first slot gave its content to the row, so its child link is cleared before
                // the template is freed.
                if (t->first_child != nullptr) t->first_child->first_child = nullptr;
                t->parent = nullptr;
                t->next = nullptr;
                t->previous = nullptr;
                ceq_free_tree(t);
                break;
            }
            default:
                break;
        }
    } else if (state == state_undone && info.tag == ceqn_delete_info::tag_lines_to_box) {
        // After undo the new box is out of the tree and its content is back in the lines, so the
        // box is the one node to free.
        detach_and_free(info.as<cdelete_multibox_to_box_info>()->new_box);
    }
}

bool caction_delete_base::delete_selection() {
    // The block-delete action does the work. When it fails it is deleted, and this action stays in
    // its created state.
    auto* removal = new caction_blockdelete(editor);
    if (!removal->execute()) {
        delete removal;
        return false;
    }
    selection_delete = removal;
    state = state_done;
    return true;
}

bool caction_delete_base::can_continue_run() const {
    // Merging is only offered with a caret and no selection, and only to a run of ordinary
    // removals; a join, accent or template record never grows.
    if (editor == nullptr || editor->selection_active != 0 || editor->caret_box == nullptr) return false;
    if (info.tag != ceqn_delete_info::tag_normal) return false;
    // The node is found the way remove_next and remove_previous find it. Delete takes the one
    // after caret_after, or the box's first child when the caret is at its start. Backspace takes
    // caret_after itself.
    ceq* n = forward_ ? (editor->caret_after != nullptr ? editor->caret_after->next : editor->caret_box->first_child)
                      : editor->caret_after;
    if (n == nullptr || ceq_has_accents(n)) return false;
    return forward_ || !is_accent_template(n);
}

void caction_delete_base::select_template(ceq* node) {
    ceq* box = editor->caret_box;
    // The range from the node before the template up to the template covers exactly the template.
    // caret_after is cleared, and Delete moves the caret to the selection's end.
    editor->select_range(box, node->previous, node);
    editor->caret_after = nullptr;
    if (forward_) editor->caret_to_selection_end();
    // Shift extends the template's selection from its start.
    editor->reset_anchor();
}

bool caction_delete_base::remove_accent(ceq* character) {
    // Only the last accent goes. A character without accents answers null and nothing is recorded.
    // The character stays in place, and the record keeps the accent node for undo.
    ceq* accent = ceq_remove_last_accent(character);
    if (accent == nullptr) return false;
    auto* r = info.set_accent();
    r->character = character;
    r->accent = accent;
    editor->refresh_after_edit(character);
    state = state_done;
    return true;
}

bool caction_delete_base::remove_node(ceq* node) {
    ceq* box = editor->caret_box;
    // Unlinking first lets the steps below read node->previous, which still names the node that
    // stood before it.
    unlink_keep_links(node);
    // Backspace moves the caret back over the removed node; Delete leaves it where it is.
    if (!forward_) editor->caret_after = node->previous;
    // The first press starts a run of one node. Later presses in a run extend the same chain
    // instead of starting a new record.
    if (state == state_created) {
        auto* r = info.set_normal();
        r->box = box;
        r->before = node->previous;
        r->latest = r->first = r->last = node;
    } else {
        auto* r = info.as<cdelete_normal_info>();
        // Delete appends: the node moved into latest's place in the row, and its previous link is
        // turned to latest to continue the chain. Backspace prepends and moves before back.
        // Example: with x a b and the caret after b, the first Backspace records before a and
        // chain b. The second takes a, sets before to x, first to a and a->next to b, giving chain
        // a b behind x.
        if (forward_) {
            r->last = node;
            node->previous = r->latest;
        } else {
            r->before = node->previous;
            r->first = node;
            node->next = r->latest;
        }
        r->latest = node;
    }
    finish_removal();
    return true;
}

bool caction_delete_base::join_lines(ceq* upper, ceq* lower) {
    ceq* lines = upper->parent;
    // boundary is the last node of the upper line. The caret lands there after the join, and undo
    // cuts the line apart again there.
    ceq* boundary = ceq_last_sibling(upper->first_child);
    // With a line above upper or below lower, the box keeps at least two lines. In that case lower
    // is emptied into upper and cut out, and it keeps its own links and parent for undo.
    if (upper->previous != nullptr || lower->next != nullptr) {
        ceq* content = lower->first_child;
        lower->first_child = nullptr;
        append_chain(upper, content);
        upper->next = lower->next;
        if (lower->next != nullptr) lower->next->previous = upper;
        auto* r = info.set_multibox_to_multibox();
        r->kept_line = upper;
        r->removed_line = lower;
        r->boundary = boundary;
        editor->set_caret(upper, boundary);
        editor->set_flag_recursive(upper, k_stale_marks, false);
    } else {
        // With just these two lines, the whole multi-line box gives way to one plain box holding
        // both contents, upper's first. The multi-line box stays whole, with its lines emptied, so
        // undo can put it back.
        ceq* box = box_like(upper);
        if (box == nullptr) return false;
        take_place(editor, lines, box);
        ceq* content = upper->first_child;
        upper->first_child = nullptr;
        append_chain(box, content);
        content = lower->first_child;
        lower->first_child = nullptr;
        append_chain(box, content);
        auto* r = info.set_multibox_to_box();
        r->multibox = lines;
        r->new_box = box;
        r->boundary = boundary;
        editor->set_caret(box, boundary);
        editor->set_flag_recursive(box, k_stale_marks, false);
    }
    finish_removal();
    return true;
}

void caction_delete_base::finish_removal() {
    ceq* node = editor->caret_after;
    ceq* box = editor->caret_box;
    ceq* mark = box;
    // The nodes from the caret onward are marked as needing layout and as changed, and the refresh
    // starts at the caret's node. At the start of a non-empty box, the box is marked and its first
    // child is used; an empty box refreshes itself.
    if (node != nullptr) {
        for (ceq* n = node; n != nullptr; n = n->next) {
            editor->set_flag_recursive(n, CEQ_NEEDS_LAYOUT, true);
            editor->mark_changed_recursive(n);
        }
        mark = node;
    } else if (box->first_child != nullptr) {
        box->mark_changed();
        mark = box->first_child;
    }
    editor->refresh_after_edit(mark);
    state = state_done;
}

caction_delete::caction_delete(ceqn_editor* editor_) : caction_delete_base(editor_, kind_delete, true) {}

bool caction_delete::execute() {
    // The removal runs inside styles.edit, which answers remove_next's result.
    return styles.edit([&] { return remove_next(); });
}

bool caction_delete::remove_next() {
    if (editor == nullptr) return false;
    // With a selection the press deletes it, but only as the action's first step; an action that
    // already removed something answers false.
    if (editor->selection_active != 0) return state == state_created && delete_selection();
    ceq* box = editor->caret_box;
    if (box == nullptr) return false;
    // The node after the caret is caret_after's successor, or the first child when the caret is at
    // the box's start.
    ceq* node = editor->caret_after != nullptr ? editor->caret_after->next : box->first_child;
    if (node != nullptr) {
        // Templates are selected rather than removed, and that press answers false. Accented
        // characters lose one accent before they themselves can go.
        if (ceqn_edit_traits_of(node).slots) {
            select_template(node);
            return false;
        }
        if (ceq_has_accents(node)) return remove_accent(node);
        return remove_node(node);
    }
    // At the end of a line, Delete pulls up the next line of the same multi-line box. This happens
    // only as the first step of an action, so a run of removals never crosses lines.
    if (!is_line(box) || box->next == nullptr || state != state_created) return false;
    return join_lines(box, box->next);
}

caction_backdelete::caction_backdelete(ceqn_editor* editor_) : caction_delete_base(editor_, kind_backdelete, false) {}

bool caction_backdelete::execute() {
    return styles.edit([&] { return remove_previous(); });
}

bool caction_backdelete::remove_previous() {
    if (editor == nullptr) return false;
    if (editor->selection_active != 0) return state == state_created && delete_selection();
    ceq* box = editor->caret_box;
    if (box == nullptr) return false;
    ceq* node = editor->caret_after;
    if (node != nullptr) {
        // Tested before the slots check below, since accent templates have slots too.
        if (is_accent_template(node)) {
            // Unwrapping only starts an action; it never continues a run.
            if (state != state_created) return false;
            ceq* slot = node->first_child;
            ceq* content = slot != nullptr ? slot->first_child : nullptr;
            auto* r = info.set_template_accent();
            r->template_node = node;
            r->box = box;
            r->before = node->previous;
            // The content of the first slot moves into the row just in front of the template,
            // keeping its order, and first and last record its ends for undo. An empty template
            // records neither and relies on before.
            if (content != nullptr) {
                slot->first_child = nullptr;
                r->first = content;
                r->last = ceq_last_sibling(content);
                ceq_insert_before(node, content);
            }
            // The template leaves the row with all its links cleared; it now hangs only from the
            // record.
            unlink_keep_links(node);
            node->previous = nullptr;
            node->next = nullptr;
            node->parent = nullptr;
            editor->set_flag_recursive(box, k_stale_marks, false);
            // caret_after is set to the first unwrapped node, or to the node before the template
            // when the template was empty.
            editor->set_caret(box, r->first != nullptr ? r->first : r->before);
            editor->refresh_after_edit(box);
            state = state_done;
            return true;
        }
        if (ceqn_edit_traits_of(node).slots) {
            select_template(node);
            return false;
        }
        if (ceq_has_accents(node)) return remove_accent(node);
        return remove_node(node);
    }
    // At a line's start, Backspace merges this line into the one above, and the upper line is the
    // one kept.
    if (!is_line(box) || box->previous == nullptr || state != state_created) return false;
    return join_lines(box->previous, box);
}

bool caction_delete_base::undo() {
    if (editor == nullptr) return false;
    // Undo and redo run inside styles, which handles the styling around the relinking.
    return styles.undo(editor, [&] { return put_back(); });
}

bool caction_delete_base::redo() {
    if (editor == nullptr) return false;
    return styles.redo(editor, [&] { return take_out_again(); });
}

bool caction_delete_base::put_back() {
    // A selection delete undoes itself; no record was set.
    if (selection_delete != nullptr) {
        if (!selection_delete->undo()) return false;
        state = state_undone;
        return true;
    }
    ceq* mark = nullptr;
    switch (info.tag) {
        case ceqn_delete_info::tag_normal: {
            auto* r = info.as<cdelete_normal_info>();
            // The chain is spliced back between before and whatever now follows it. Example: row x
            // c with before x and chain a b gives after c, and the row becomes x a b c.
            ceq* after = r->before != nullptr ? r->before->next : r->box->first_child;
            r->first->previous = r->before;
            r->last->next = after;
            if (after != nullptr) after->previous = r->last;
            if (r->before != nullptr) {
                r->before->next = r->first;
            } else {
                r->box->first_child = r->first;
            }
            // Each restored node gets the box as its parent again, and the restored run is then
            // selected.
            for (ceq* n = r->first; n != nullptr; n = n == r->last ? nullptr : n->next) n->parent = r->box;
            editor->set_flag_recursive(r->box, k_stale_marks, false);
            editor->select_range(r->box, r->before, r->last);
            editor->caret_to_selection_end();
            mark = r->box->first_child;
            break;
        }
        case ceqn_delete_info::tag_lines: {
            auto* r = info.as<cdelete_multibox_to_multibox_info>();
            // removed is relinked behind kept and takes back every node after boundary.
            ceq* kept = r->kept_line;
            ceq* removed = r->removed_line;
            removed->previous = kept;
            removed->next = kept->next;
            if (kept->next != nullptr) kept->next->previous = removed;
            kept->next = removed;
            removed->parent = kept->parent;
            // Example: kept holding a b c d with boundary b sends c d back to removed. A null
            // boundary, meaning kept was empty before the join, sends all of it back.
            ceq* tail = cut_after(kept, r->boundary);
            if (tail != nullptr) ceq_set_children(removed, tail);
            editor->end_selection();
            editor->set_caret(kept, r->boundary);
            editor->set_flag_recursive(kept, k_stale_marks, false);
            editor->set_flag_recursive(removed, k_stale_marks, false);
            mark = kept->first_child != nullptr ? kept->first_child : kept;
            break;
        }
        case ceqn_delete_info::tag_lines_to_box: {
            auto* r = info.as<cdelete_multibox_to_box_info>();
            ceq* lines = r->multibox;
            // The multi-line box returns where the new box stands; its two lines are still its
            // children, empty.
            take_place(editor, r->new_box, lines);
            ceq* first = lines->first_child;
            ceq* second = first->next;
            ceq* all = r->new_box->first_child;
            r->new_box->first_child = nullptr;
            ceq* tail = all;
            // The new box's content splits after boundary: the part up to boundary goes to the
            // first line and the rest to the second. Example: a b joined with c d at boundary b
            // gives a b and c d again. A null boundary means the upper line was empty, so
            // everything goes to the second line.
            if (r->boundary != nullptr) {
                tail = r->boundary->next;
                r->boundary->next = nullptr;
                if (tail != nullptr) tail->previous = nullptr;
                all->previous = nullptr;
                ceq_set_children(first, all);
            }
            if (tail != nullptr) ceq_set_children(second, tail);
            // The new box is now out of the tree, and the destructor frees it while the action
            // stays undone.
            r->new_box->parent = nullptr;
            r->new_box->previous = nullptr;
            r->new_box->next = nullptr;
            editor->end_selection();
            editor->set_caret(first, r->boundary);
            editor->set_flag_recursive(first, k_stale_marks, false);
            editor->set_flag_recursive(second, k_stale_marks, false);
            mark = first;
            break;
        }
        case ceqn_delete_info::tag_accent: {
            auto* r = info.as<cdelete_accent_info>();
            // The saved accent node is attached again with its own subkind.
            ceq_attach_accent(r->character, r->accent->subkind, r->accent);
            editor->end_selection();
            // Delete puts the caret before the character and Backspace after it, matching where
            // the caret stood for the press.
            editor->set_caret(r->character->parent, forward_ ? r->character->previous : r->character);
            mark = r->character;
            break;
        }
        case ceqn_delete_info::tag_template_accent: {
            auto* r = info.as<cdelete_template_accent_info>();
            ceq* t = r->template_node;
            // With content, the template goes back before the first content node, and the content
            // is then cut from the row and given back to the first slot. Without content, before
            // places it: after that node, or at the start of the box, or as its only child.
            if (r->first != nullptr) {
                ceq_insert_before(r->first, t);
                ceq* after = r->last->next;
                t->next = after;
                if (after != nullptr) after->previous = t;
                r->last->next = nullptr;
                r->first->previous = nullptr;
                ceq_set_children(t->first_child, r->first);
            } else if (r->before != nullptr) {
                ceq_insert_after(r->before, t);
            } else if (r->box->first_child != nullptr) {
                ceq_insert_before(r->box->first_child, t);
            } else {
                ceq_set_children(r->box, t);
            }
            editor->end_selection();
            // The caret is left after the restored template.
            editor->set_caret(r->box, t);
            editor->set_flag_recursive(t, k_stale_marks, false);
            mark = t;
            break;
        }
        default:
            return false;
    }
    editor->refresh_after_edit(mark);
    state = state_undone;
    return true;
}

bool caction_delete_base::take_out_again() {
    if (selection_delete != nullptr) {
        if (!selection_delete->redo()) return false;
        state = state_done;
        return true;
    }
    ceq* mark = nullptr;
    switch (info.tag) {
        case ceqn_delete_info::tag_normal: {
            auto* r = info.as<cdelete_normal_info>();
            // put_back never changed the chain's inner links, so cutting out first to last only
            // rewires its neighbours. The caret then goes after before.
            ceq* after = r->last->next;
            if (r->before != nullptr) {
                r->before->next = after;
            } else {
                r->box->first_child = after;
            }
            if (after != nullptr) after->previous = r->before;
            editor->end_selection();
            editor->set_caret(r->box, r->before);
            editor->set_flag_recursive(r->box, k_stale_marks, false);
            mark = r->before != nullptr ? r->before : r->box;
            break;
        }
        case ceqn_delete_info::tag_lines: {
            auto* r = info.as<cdelete_multibox_to_multibox_info>();
            ceq* kept = r->kept_line;
            ceq* removed = r->removed_line;
            // Same steps as the first join: lower's content moves to kept, and lower drops out
            // with its own links kept.
            ceq* content = removed->first_child;
            removed->first_child = nullptr;
            append_chain(kept, content);
            kept->next = removed->next;
            if (removed->next != nullptr) removed->next->previous = kept;
            editor->end_selection();
            editor->set_caret(kept, r->boundary);
            editor->set_flag_recursive(kept, k_stale_marks, false);
            mark = kept;
            break;
        }
        case ceqn_delete_info::tag_lines_to_box: {
            auto* r = info.as<cdelete_multibox_to_box_info>();
            ceq* lines = r->multibox;
            // The new box takes the multi-line box's place again and collects the lines' content
            // in order, leaving the lines empty.
            take_place(editor, lines, r->new_box);
            for (ceq* l = lines->first_child; l != nullptr; l = l->next) {
                ceq* content = l->first_child;
                l->first_child = nullptr;
                append_chain(r->new_box, content);
            }
            editor->end_selection();
            editor->set_caret(r->new_box, r->boundary);
            editor->set_flag_recursive(r->new_box, k_stale_marks, false);
            mark = r->new_box;
            break;
        }
        case ceqn_delete_info::tag_accent: {
            auto* r = info.as<cdelete_accent_info>();
            // The answer is not kept, since r->accent already names the accent node.
            ceq_remove_last_accent(r->character);
            editor->end_selection();
            editor->set_caret(r->character->parent, forward_ ? r->character->previous : r->character);
            mark = r->character;
            break;
        }
        case ceqn_delete_info::tag_template_accent: {
            auto* r = info.as<cdelete_template_accent_info>();
            ceq* t = r->template_node;
            // Same steps as the first unwrap, using the recorded content ends instead of looking
            // them up again.
            ceq* slot = t->first_child;
            if (r->first != nullptr) {
                slot->first_child = nullptr;
                ceq_insert_before(t, r->first);
            }
            unlink_keep_links(t);
            t->previous = nullptr;
            t->next = nullptr;
            t->parent = nullptr;
            editor->end_selection();
            editor->set_caret(r->box, r->first != nullptr ? r->first : r->before);
            editor->set_flag_recursive(r->box, k_stale_marks, false);
            mark = r->box;
            break;
        }
        default:
            return false;
    }
    editor->refresh_after_edit(mark);
    state = state_done;
    return true;
}
