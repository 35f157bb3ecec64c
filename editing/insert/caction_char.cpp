/*
 * Undoable typing actions. caction_char inserts typed characters and spaces at the caret, and
 * repeated execute calls extend a single run. Undo removes the whole run with one block delete and
 * then restores any selection the first keystroke replaced; redo reverses both steps.
 * caction_return splits the caret's line into a new line, wrapping a lone box in a multi-line box
 * when it is not already in one. Its undo joins the lines and unwraps the box; its redo relinks
 * the same lines. Each execute, undo and redo runs inside styles.
 */
#include "editing/insert/caction_char.h"

#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_tables.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/actions/ceqn_key_flags.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/inserters.h"
#include "layout/elements/chars/elem_char.h"
#include "layout/elements/spaces/elem_space.h"

namespace {

// The layout and paint marks a moved line loses, so that it is laid out and painted afresh.
constexpr std::uint32_t k_stale_marks = CEQ_LAID_OUT;

bool is_template_or_char(const ceq* n) {
    return n != nullptr && (ceqn_edit_traits_of(n).slots || ceqn_edit_traits_of(n).text);
}

bool insert_typed(ceqn_editor* e, ceqn_do_record* record, std::uint16_t ch, unsigned flags) {
    // Control codes and the typed space become a space: Shift picks the program's shift space,
    // otherwise its normal space. Plus, minus and equals become symbol characters, and everything
    // else is inserted as a typed character.
    if (ch <= k_last_control_code || ch == k_typed_space) {
        const bool shift = (flags & ceqn_key_shift) != 0;
        return ceqn_inserter<celem_space>::insert_at_caret(e, record,
                                                           shift ? ceqn_program().space_shift : ceqn_program().space2);
    }
    switch (ch) {
        case k_typed_plus:
            return ceqn_inserter<celem_char>::insert_at_caret(e, record, celem_char_symbol, ceqn_symbol_plus);
        case k_typed_minus:
            return ceqn_inserter<celem_char>::insert_at_caret(e, record, celem_char_symbol, ceqn_symbol_minus);
        case k_typed_equals:
            return ceqn_inserter<celem_char>::insert_at_caret(e, record, celem_char_symbol, ceqn_symbol_equal);
        default:
            return ceqn_inserter<celem_char>::insert_at_caret(e, record, celem_char_typed, ch);
    }
}

// Moves a chain of nodes behind a line's content (or makes it the content of an empty line).
void append_content(ceq* line, ceq* chain) {
    if (chain == nullptr) return;
    chain->previous = nullptr;
    if (line->first_child != nullptr) {
        ceq_append_siblings(line->first_child, chain);
    } else {
        ceq_set_children(line, chain);
    }
}

// Cuts a line's content after `node` (all of it when null) and gives it to `to`.
void move_tail(ceq* line, ceq* node, ceq* to) {
    // For a line "a b c" with node = a, b and c move to `to` and a's next is cleared. With node
    // null, the whole content moves and the line is left empty.
    ceq* tail = node != nullptr ? node->next : line->first_child;
    if (tail == nullptr) return;
    if (node != nullptr) {
        node->next = nullptr;
    } else {
        line->first_child = nullptr;
    }
    tail->previous = nullptr;
    ceq_set_children(to, tail);
}

// A node leaves the tree without taking anything with it.
void detach_and_free(ceq* n) {
    // first_child and next_accent are cleared too, so that children and accents relinked elsewhere
    // (a line's moved content, a multi-line box's first line) survive the free.
    n->parent = nullptr;
    n->first_child = nullptr;
    n->next = nullptr;
    n->previous = nullptr;
    n->next_accent = nullptr;
    ceq_free_tree(n);
}

}  // namespace

caction_char::caction_char(ceqn_editor* editor_) : ceqn_action(editor_, kind_char, true) {}

// Both deletions belong to the action, and each one holds the nodes it removed.
caction_char::~caction_char() {
    delete run_delete;
    delete replaced_selection;
}

// Execute is called once per keystroke on the same action. Each call adds one node to the run.
bool caction_char::execute(std::uint16_t ch, unsigned flags) {
    if (editor == nullptr) return false;
    return styles.edit([&] { return insert(ch, flags); });
}

bool caction_char::undo() {
    if (editor == nullptr || state != state_done) return false;
    return styles.undo(editor, [&] { return take_out(); });
}

bool caction_char::redo() {
    // run_delete exists only after a first undo has built it.
    if (editor == nullptr || state != state_undone || run_delete == nullptr) return false;
    return styles.redo(editor, [&] { return put_back(); });
}

bool caction_char::insert(std::uint16_t ch, unsigned flags) {
    ceqn_do_record record;
    const bool inserted = insert_typed(editor, &record, ch, flags);
    // The record may hold no info, or info of another kind, so the cast result is checked.
    auto* info = dynamic_cast<cinfo_do_insert_node*>(record.record());
    if (!inserted || info == nullptr || info->node == nullptr) {
        // A selection removed before the insertion failed comes back: the user loses nothing.
        if (info != nullptr && info->blockdelete != nullptr) {
            info->blockdelete->undo();
            editor->refresh_after_edit(editor->caret_reference_node());
        }
        return false;
    }
    ceq* node = info->node;
    // The first keystroke fixes the run: its box, the node before it (null at the box start) and
    // the deletion of the selection it replaced, which the action now owns. Later keystrokes only
    // move run_last. Typing "ab" at a box start gives run_before = null, run_first = a and
    // run_last = b.
    if (state == state_created) {
        run_first = node;
        run_last = node;
        replaced_selection = info->blockdelete;
        info->blockdelete = nullptr;
        run_box = node->parent;
        run_before = node->previous;
    } else {
        run_last = node;
    }
    editor->extending = false;
    editor->refresh_after_edit(node);
    state = state_done;
    return true;
}

bool caction_char::take_out() {
    // A later undo repeats the deletion built by the first undo, so the same nodes leave again.
    if (run_delete != nullptr) {
        if (!run_delete->redo()) return false;
    } else {
        run_delete = new caction_blockdelete(editor);
        // The run is selected as the range after run_before through run_last, so that one block
        // delete takes every typed node.
        editor->select_range(run_box, run_before, run_last);
        editor->caret_box = nullptr;
        editor->caret_after = nullptr;
        if (!run_delete->execute()) {
            // The typed run stays; the replaced selection stays held, so nothing is lost.
            delete run_delete;
            run_delete = nullptr;
            editor->end_selection();
            editor->set_caret(run_box, run_last);
            return false;
        }
    }
    // The run is removed first, and the replaced selection then comes back at the place its
    // deletion recorded.
    if (replaced_selection != nullptr) replaced_selection->undo();
    editor->refresh_after_edit(editor->caret_reference_node());
    state = state_undone;
    return true;
}

bool caction_char::put_back() {
    // Selection out, then the run in: each deletion restores its nodes at the place it recorded.
    if (replaced_selection != nullptr) replaced_selection->redo();
    run_delete->undo();
    editor->end_selection();
    // The caret returns to the position just after the last typed node.
    editor->set_caret(run_box, run_last);
    editor->refresh_after_edit(run_last);
    state = state_done;
    return true;
}

caction_return::caction_return(ceqn_editor* editor_) : ceqn_action(editor_, kind_return, true) {}

caction_return::~caction_return() {
    delete replaced_selection;
    // Only after an undo do the new lines (and, in wrapped mode, the multi-line box) stand outside
    // the tree and belong to the action. In every other state the tree holds them. The walk
    // follows the links join kept among the new lines and stops at last_new_line.
    if (state != state_undone || first_new_line == nullptr) return;
    for (ceq* line = first_new_line; line != nullptr;) {
        ceq* next = line == last_new_line ? nullptr : line->next;
        detach_and_free(line);
        line = next;
    }
    if (mode == mode_wrapped && multibox != nullptr) detach_and_free(multibox);
}

bool caction_return::execute() {
    // A done action may execute again: each further Return splits again. first_new_line is kept
    // from the first split, and last_new_line moves to the newest line.
    if (editor == nullptr || (state != state_created && state != state_done)) return false;
    return styles.edit([&] { return split(); });
}

bool caction_return::undo() {
    if (editor == nullptr || state != state_done) return false;
    return styles.undo(editor, [&] { return join(); });
}

bool caction_return::redo() {
    if (editor == nullptr || state != state_undone) return false;
    return styles.redo(editor, [&] { return split_again(); });
}

bool caction_return::split() {
    ceqn_editor* e = editor;
    ceq* line = nullptr;
    if (e->selection_active != 0) {
        // With a selection, the new line copies the kind and size of the box where the selection
        // starts. A non-empty selection is deleted and kept for undo; an empty one is simply
        // ended.
        if (e->caret_after != nullptr && is_template_or_char(e->caret_after->parent)) return false;
        if (e->selection_start_box == nullptr) return false;
        line = ceq_new_box(e->selection_start_box->subkind, e->selection_start_box->size_index());
        if (line == nullptr) return false;
        if (!e->selection_is_empty()) {
            auto* removal = new caction_blockdelete(e);
            if (!removal->execute()) {
                delete removal;
                ceq_free_tree(line);
                return false;
            }
            delete replaced_selection;
            replaced_selection = removal;
        } else {
            e->end_empty_selection();
        }
    } else {
        // Without a selection, only a row box can be split.
        if (e->caret_box == nullptr || !ceqn_edit_traits_of(e->caret_box).row) return false;
        line = ceq_new_box(e->caret_box->subkind, e->caret_box->size_index());
        if (line == nullptr) return false;
    }
    ceq* box = e->caret_box;
    ceq* node = e->caret_after;
    // The split point is recorded once, from the first split, because join and split_again rely on
    // it.
    if (state == state_created) {
        split_line = box;
        split_node = node;
    }
    ceq* lines = box->parent;
    if (lines != nullptr && ceqn_edit_traits_of(lines).lines) {
        if (state == state_created) mode = mode_lines;
    } else {
        // A box outside a line container is wrapped in a new multi-line box. When the box was the
        // root, the wrapper becomes the root.
        const bool was_root = box->parent == nullptr;
        lines = ceq_wrap_in_multibox(box);
        if (was_root) e->set_root(lines);
        if (state == state_created) mode = mode_wrapped;
    }
    ceq_insert_after(box, line);
    // The new line copies the old line's cell, baseline and size before it takes over the content
    // after the caret.
    line->cell.assign(box->cell);
    line->baseline = box->baseline;
    line->size_level = box->size_index();
    move_tail(box, node, line);
    if (node != nullptr) {
        ceqn_auto_style_run(box);
        ceqn_auto_style_run(line);
    }
    // Both lines lose their laid-out mark, so layout measures them afresh.
    e->set_flag_recursive(box, k_stale_marks, false);
    e->set_flag_recursive(line, k_stale_marks, false);
    e->mark_dirty_upwards(box);
    last_new_line = line;
    if (state == state_created) first_new_line = line;
    multibox = lines;
    e->set_caret(line, nullptr);
    e->refresh_after_edit(e->caret_reference_node());
    state = state_done;
    return true;
}

bool caction_return::join() {
    ceqn_editor* e = editor;
    // The newest line's content goes back onto the end of the split line.
    ceq* content = last_new_line->first_child;
    last_new_line->first_child = nullptr;
    append_content(split_line, content);
    // The new lines leave together, keeping their links among themselves.
    ceq* after = last_new_line->next;
    split_line->next = after;
    if (after != nullptr) after->previous = split_line;
    // A split line with no siblings left was the only line of the wrapper. It takes the wrapper's
    // place in the holder, or becomes the root. The wrapper keeps its own links, which split_again
    // reads.
    if (split_line->previous == nullptr && split_line->next == nullptr) {
        ceq* holder = multibox->parent;
        split_line->parent = holder;
        split_line->previous = multibox->previous;
        split_line->next = multibox->next;
        if (multibox->previous != nullptr) {
            multibox->previous->next = split_line;
        } else if (holder != nullptr) {
            holder->first_child = split_line;
        }
        if (multibox->next != nullptr) multibox->next->previous = split_line;
        if (holder == nullptr) e->set_root(split_line);
    }
    e->end_selection();
    e->set_caret(split_line, split_node);
    e->set_flag_recursive(split_line, k_stale_marks, false);
    e->mark_dirty_upwards(split_line);
    // The replaced selection is restored only after the lines are joined and the caret is back at
    // the split point.
    if (replaced_selection != nullptr) replaced_selection->undo();
    e->refresh_after_edit(split_line);
    state = state_undone;
    return true;
}

bool caction_return::split_again() {
    ceqn_editor* e = editor;
    if (replaced_selection != nullptr) replaced_selection->redo();
    e->end_selection();
    e->set_caret(split_line, split_node);
    // If undo unwrapped the line, the multi-line box takes the line's place again and holds it as
    // its only child.
    if (split_line->parent != multibox) {
        ceq* holder = split_line->parent;
        if (holder == nullptr) {
            e->set_root(multibox);
            multibox->parent = nullptr;
            multibox->previous = nullptr;
            multibox->next = nullptr;
        } else {
            multibox->parent = holder;
            multibox->previous = split_line->previous;
            multibox->next = split_line->next;
            if (split_line->previous != nullptr) {
                split_line->previous->next = multibox;
            } else {
                holder->first_child = multibox;
            }
            if (split_line->next != nullptr) split_line->next->previous = multibox;
        }
        multibox->first_child = split_line;
        split_line->parent = multibox;
        split_line->previous = nullptr;
        split_line->next = nullptr;
    }
    // The kept chain of new lines is relinked after the split line, and the content after
    // split_node moves into the newest line.
    ceq* after = split_line->next;
    split_line->next = first_new_line;
    first_new_line->previous = split_line;
    last_new_line->next = after;
    if (after != nullptr) after->previous = last_new_line;
    move_tail(split_line, split_node, last_new_line);
    if (split_node != nullptr) {
        ceqn_auto_style_run(split_line);
        ceqn_auto_style_run(last_new_line);
    }
    // Each line from the split line through the newest line loses its laid-out mark.
    for (ceq* line = split_line; line != nullptr; line = line == last_new_line ? nullptr : line->next)
        e->set_flag_recursive(line, k_stale_marks, false);
    e->mark_dirty_upwards(split_line);
    e->set_caret(last_new_line, nullptr);
    e->refresh_after_edit(e->caret_reference_node());
    state = state_done;
    return true;
}
