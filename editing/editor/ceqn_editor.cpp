#include "editing/editor/ceqn_editor.h"

ceqn_editor::ceqn_editor() = default;

void ceqn_editor::set_caret(ceq* box, ceq* after) {
    caret_box = box;
    caret_after = after;
    typing_attributes_stale = 1;
}

void ceqn_editor::select_range(ceq* box, ceq* start, ceq* end) {
    selection_active = 1;
    selection_kind = 1;
    selection_start_box = box;
    selection_end_box = box;
    selection_start_node = start;
    selection_end_node = end;
}

void ceqn_editor::end_selection() {
    selection_active = 0;
    selection_kind = 0;
    selection_start_box = nullptr;
    selection_end_box = nullptr;
    selection_start_node = nullptr;
    selection_end_node = nullptr;
}

bool ceqn_editor::has_selected_nodes() const {
    return selection_active != 0 && selection_start_box != nullptr && selection_start_box == selection_end_box &&
           selection_start_node != selection_end_node;
}
