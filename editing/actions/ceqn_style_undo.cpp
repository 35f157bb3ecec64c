#include "editing/actions/ceqn_style_undo.h"

void ceqn_style_undo::restore(ceqn_editor* editor, bool after) const {
    const auto& changes = noted_.changes();
    bool changed = false;
    const auto put = [&](ceq* node, const ceqn_style_state& state) {
        if (ceqn_style_of(node) == state) return;
        ceqn_set_style(node, state);
        node->mark_changed();
        node->set_flag(CEQ_NEEDS_LAYOUT, true);
        changed = true;
    };
    // Nodes the edit took out of the tree get their styles too, for the redo that brings them back.
    if (after) {
        for (const auto& c : changes) put(c.node, c.after);
    } else {
        for (auto c = changes.rbegin(); c != changes.rend(); ++c) put(c->node, c->before);
    }
    if (!changed) return;
    // The restyled letters may stand anywhere in the rows the edit touched: the tree is laid out
    // afresh, then the caret and its rectangles follow as after any edit.
    editor->invalidate_node_forced(editor->root);
    editor->refresh_after_edit(editor->caret_reference_node());
}
