#include "editing/actions/caction_blockdelete.h"

#include <utility>

#include "core/model/ceq_tree.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// The node in box reached first from the box's start: a or b (either may be null, the start).
bool comes_first(ceq* box, ceq* a, ceq* b) {
    if (a == nullptr) return true;
    if (b == nullptr) return false;
    for (ceq* n = box->first_child; n != nullptr; n = n->next) {
        if (n == a) return true;
        if (n == b) return false;
    }
    return true;
}

void free_run(ceq* first) {
    while (first != nullptr) {
        ceq* next = first->next;
        first->next = nullptr;
        first->previous = nullptr;
        ceq_free_tree(first);
        first = next;
    }
}

}  // namespace

caction_blockdelete::caction_blockdelete(ceqn_editor* editor_) : ceqn_action(caction_kind_blockdelete), editor(editor_) {
    if (editor == nullptr || !editor->has_selected_nodes()) return;
    box = editor->selection_start_box;
    ceq* a = editor->selection_start_node;
    ceq* b = editor->selection_end_node;
    if (!comes_first(box, a, b)) std::swap(a, b);
    after = a;
    first = a != nullptr ? a->next : box->first_child;
    last = b;
}

caction_blockdelete::~caction_blockdelete() {
    if (removed) free_run(first);
}

bool caction_blockdelete::execute() {
    if (removed || box == nullptr || first == nullptr || last == nullptr) return false;
    ceq* before = first->previous;
    ceq* rest = last->next;
    if (before != nullptr) {
        before->next = rest;
    } else {
        box->first_child = rest;
    }
    if (rest != nullptr) rest->previous = before;
    first->previous = nullptr;
    last->next = nullptr;
    for (ceq* n = first; n != nullptr; n = n->next) n->parent = nullptr;
    removed = true;
    editor->end_selection();
    editor->set_caret(box, after);
    if (auto* record = dynamic_cast<cinfo_box*>(box->info)) {
        if (record->first_dirty != nullptr && record->first_dirty->parent != box) record->first_dirty = nullptr;
    }
    editor->mark_dirty_upwards(rest != nullptr ? rest : (before != nullptr ? before : box));
    return true;
}

bool caction_blockdelete::undo() {
    if (!removed) return false;
    ceq* rest = after != nullptr ? after->next : box->first_child;
    for (ceq* n = first; n != nullptr; n = n->next) n->parent = box;
    first->previous = after;
    last->next = rest;
    if (after != nullptr) {
        after->next = first;
    } else {
        box->first_child = first;
    }
    if (rest != nullptr) rest->previous = last;
    removed = false;
    editor->set_caret(box, last);
    editor->mark_dirty_upwards(first);
    return true;
}

bool caction_blockdelete::redo() { return execute(); }
