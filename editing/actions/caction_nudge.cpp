/*
 * Records and applies a nudge of the selection. run refuses unless the action is fresh and the
 * selection can be copied, saves the selection and caret, records each target's offset, runs the
 * move, then records the offsets it left. put_back restores that selection and caret and gives
 * each node its before or after offset.
 */
#include "editing/actions/caction_nudge.h"

namespace {

// Keeps the editor's nudges list in step with the offset: a node going from (3, 0) to (0, 0)
// leaves it, one going from (0, 0) to (3, 0) joins it.
void restore(ceqn_editor& e, ceq* node, const mypoint& p) {
    const bool was_zero = node->nudge.x == 0 && node->nudge.y == 0;
    node->nudge = p;
    const bool is_zero = p.x == 0 && p.y == 0;
    if (is_zero && !was_zero) e.nudges.remove(node);
    if (!is_zero && was_zero) e.nudges.add(node);
}

}  // namespace

template <class Move>
bool caction_nudge::run(Move move) {
    if (state != state_created || editor == nullptr) return false;
    ceqn_editor& e = *editor;
    if (e.selection_active == 0) return false;
    {
        // Only whether a copy can be made matters: what cannot be copied cannot be moved.
        ceqn_selection_copy probe;
        if (!e.copy_selection(probe)) return false;
    }
    saved_start_box = e.selection_start_box;
    saved_end_box = e.selection_end_box;
    saved_start_node = e.selection_start_node;
    saved_end_node = e.selection_end_node;
    saved_caret_box = e.caret_box;
    saved_caret_node = e.caret_after;
    myarray<ceq*> targets;
    e.nudge_targets(targets);
    for (std::uint32_t i = 0; i < targets.count(); ++i) {
        ceq* n = nullptr;
        targets.get(i, &n);
        // Both offsets start as the current one; after is overwritten once the move has run.
        nodes.push_back({n, n->nudge, n->nudge});
    }
    move(e);
    for (moved& m : nodes) m.after = m.node->nudge;
    e.refresh_after_attributes();
    state = state_done;
    return true;
}

bool caction_nudge::put_back(int from, int to) {
    if (state != from || editor == nullptr) return false;
    ceqn_editor& e = *editor;
    e.selection_start_box = saved_start_box;
    e.selection_end_box = saved_end_box;
    e.selection_start_node = saved_start_node;
    e.selection_end_node = saved_end_node;
    e.caret_box = saved_caret_box;
    e.caret_after = saved_caret_node;
    // A nudge only runs with a selection, so one is always active again.
    e.selection_active = 1;
    const bool undoing = to == state_undone;
    for (const moved& m : nodes) restore(e, m.node, undoing ? m.before : m.after);
    e.refresh_after_attributes();
    state = to;
    return true;
}

bool caction_nudge_step::execute() {
    return run([&](ceqn_editor& e) {
        step = e.nudge_step();
        e.nudge_selection_by(dx * step, dy * step);
    });
}

bool caction_nudge_set::execute(int x, int y) {
    return run([&](ceqn_editor& e) { e.set_selection_nudge(x, y); });
}
