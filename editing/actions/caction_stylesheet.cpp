/*
 * Puts the preferences sheet's values in force by first copying them into the action's own arrays
 * and then exchanging those arrays with the editor's entries, so after execute the action holds
 * the values that were replaced. Undo and redo both go through exchange, which repeats the same
 * swap under a state guard, so each call flips which set is in force. Every successful swap is
 * followed by refresh_after_attributes.
 */
#include "editing/actions/caction_stylesheet.h"

#include <utility>

#include "editing/editor/ceqn_editor.h"

namespace {

// Exchanges the kept settings with the equation's; false when the equation lacks an entry.
bool swap_settings(ceqn_editor& e, caction_definestylesheet& a) {
    // Every entry is checked before anything is swapped, so a missing entry returns false with no
    // setting half exchanged.
    for (int i = 0; i < ceqn_size_count; ++i) {
        if (e.size_unit_raw(i) == nullptr) return false;
    }
    for (int i = 0; i < ceqn_style_count; ++i) {
        if (e.style_entry(i) == nullptr) return false;
    }
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        if (e.spacing_unit(i) == nullptr) return false;
    }
    for (int i = 0; i < ceqn_size_count; ++i) std::swap(*e.size_unit_raw(i), a.sizes[i]);
    for (int i = 0; i < ceqn_style_count; ++i) {
        ceqn_style* s = e.style_entry(i);
        // Only the name and value of each style change places.
        std::swap(s->name, a.styles[i].name);
        std::swap(s->value, a.styles[i].value);
    }
    for (int i = 0; i < ceqn_spacing_count; ++i) std::swap(*e.spacing_unit(i), a.spacings[i]);
    std::swap(e.gap, a.gap);
    return true;
}

}  // namespace

bool caction_definestylesheet::execute(const cunit* new_sizes, const ceqn_style* new_styles, const cunit* new_spacings,
                                       const int (*new_gap)[ceqn_gap_columns]) {
    if (state != state_created || editor == nullptr || new_sizes == nullptr || new_styles == nullptr ||
        new_spacings == nullptr || new_gap == nullptr)
        return false;
    for (int i = 0; i < ceqn_size_count; ++i) sizes[i] = new_sizes[i];
    for (int i = 0; i < ceqn_style_count; ++i) styles[i] = new_styles[i];
    for (int i = 0; i < ceqn_spacing_count; ++i) spacings[i] = new_spacings[i];
    for (int r = 0; r < ceqn_gap_rows; ++r) {
        for (int c = 0; c < ceqn_gap_columns; ++c) gap[r][c] = new_gap[r][c];
    }
    // A failed swap returns with state still created, so undo and redo refuse this action
    // afterwards.
    if (!swap_settings(*editor, *this)) return false;
    editor->refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_definestylesheet::exchange(int from, int to) {
    // The guard lets undo act only on a done action and redo only on an undone one; the swap is
    // its own inverse.
    if (state != from || editor == nullptr) return false;
    if (!swap_settings(*editor, *this)) return false;
    editor->refresh_after_attributes();
    state = to;
    return true;
}
