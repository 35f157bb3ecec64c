// Nudges: a node drawn shifted by a small offset, in 1/32 pt, without changing the layout around
// it. The equation lists the nodes whose offset is not (0, 0), so that its bounds take them in.
#include <cstdlib>

#include "core/services/ceqn_auto_style.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/editor/ceqn_selection_targets.h"
#include "platform/ui_services/ui_services.h"

namespace {

// 30 points either way.
constexpr int k_nudge_limit = 960;

void refuse_beep() { qv::platform::ui().beep(qv::platform::message_icon::error); }

// Sets the offset and keeps the equation's nudge list to the nodes that have one.
void place(ceqn& eqn, ceq* node, int x, int y) {
    // The list changes only when the offset crosses between zero and non-zero, so each node is
    // listed once.
    const bool was_zero = node->nudge.x == 0 && node->nudge.y == 0;
    node->nudge.x = x;
    node->nudge.y = y;
    const bool is_zero = x == 0 && y == 0;
    if (is_zero && !was_zero) eqn.nudges.remove(node);
    if (!is_zero && was_zero) eqn.nudges.add(node);
    node->mark_changed();
}

// True only when every node of the subtree has exactly offset p.
bool subtree_nudge_is(const ceq* node, const mypoint& p) {
    if (node->nudge.x != p.x || node->nudge.y != p.y) return false;
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) {
        if (!subtree_nudge_is(c, p)) return false;
    }
    return true;
}

// Only the descendants are checked, not the node itself.
bool below_is_zero(const ceq* node) {
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) {
        if (!subtree_nudge_is(c, mypoint(0, 0))) return false;
    }
    return true;
}

}  // namespace

// One point at the current zoom, rounded, with a floor of 1. Examples: 100% gives 32, 200% gives
// 16, and 10000% gives 0.82, which becomes 0 and then 1. A zero scale counts as 100%.
int ceqn_editor::nudge_step() const {
    const std::uint32_t percent = scale != 0 ? scale : 100;
    const int step = static_cast<int>(3200.0 / percent + 0.5);
    return step > 0 ? step : 1;
}

void ceqn_editor::nudge_node_by(ceq* node, int dx, int dy) {
    if (node == nullptr) return;
    // Each axis is checked on its own: an axis that would go past the limit beeps and stays put,
    // while the other still moves. Example: x = 950 and dx = 32 give 982, so dx becomes 0.
    if (std::abs(node->nudge.x + dx) > k_nudge_limit) {
        refuse_beep();
        dx = 0;
    }
    if (std::abs(node->nudge.y + dy) > k_nudge_limit) {
        refuse_beep();
        dy = 0;
    }
    if (dx == 0 && dy == 0) return;
    place(*this, node, node->nudge.x + dx, node->nudge.y + dy);
    // The node's subtree is marked for a new layout.
    set_flag_recursive(node, CEQ_LAID_OUT, false);
}

void ceqn_editor::set_node_nudge(ceq* node, int x, int y) {
    if (node == nullptr) return;
    // An absolute offset past the limit is clamped rather than refused. Example: 1000 becomes 960.
    if (std::abs(x) > k_nudge_limit) {
        refuse_beep();
        x = x < 0 ? -k_nudge_limit : k_nudge_limit;
    }
    if (std::abs(y) > k_nudge_limit) {
        refuse_beep();
        y = y < 0 ? -k_nudge_limit : k_nudge_limit;
    }
    place(*this, node, x, y);
}

bool ceqn_editor::node_nudge_is(const ceq* node, const mypoint& point) const {
    return node != nullptr && subtree_nudge_is(node, point);
}

void ceqn_editor::nudge_targets(myarray<ceq*>& out) {
    const ceqn_selection_targets t = ceqn_selection_shape(*this);
    if (t.shape == ceqn_selection_targets::none && selection_active != 0 && selection_start_box != nullptr &&
        selection_start_box == selection_end_box && selection_start_box->first_child == nullptr) {
        // An empty selected box moves as itself.
        out.append(&selection_start_box, 1);
        return;
    }
    ceqn_for_each_target(t, [&](ceq* n) { out.append(&n, 1); });
}

void ceqn_editor::nudge_selection_by(int dx, int dy) {
    if (selection_active == 0 || selection_start_box == nullptr) return;
    myarray<ceq*> targets;
    nudge_targets(targets);
    for (std::uint32_t i = 0; i < targets.count(); ++i) {
        ceq* n = nullptr;
        targets.get(i, &n);
        nudge_node_by(n, dx, dy);
    }
}

void ceqn_editor::set_selection_nudge(int x, int y) {
    if (selection_active == 0) return;
    myarray<ceq*> targets;
    nudge_targets(targets);
    for (std::uint32_t i = 0; i < targets.count(); ++i) {
        ceq* n = nullptr;
        targets.get(i, &n);
        set_node_nudge(n, x, y);
    }
}

// Answers the offset shared by the selection. With no selection it is that of the node before the
// caret, and a sub-object gives its own. Otherwise every target must have the same offset and
// descendants with zero offset; any other mix answers false.
bool ceqn_editor::selection_nudge(mypoint& point) {
    if (selection_active == 0) {
        if (caret_after == nullptr) return false;
        point = caret_after->nudge;
        return true;
    }
    const ceqn_selection_targets t = ceqn_selection_shape(*this);
    if (t.shape == ceqn_selection_targets::sub_object) {
        point = t.node->nudge;
        return true;
    }
    myarray<ceq*> targets;
    nudge_targets(targets);
    if (targets.count() == 0) return false;
    ceq* first = nullptr;
    targets.get(0, &first);
    const mypoint common = first->nudge;
    for (std::uint32_t i = 0; i < targets.count(); ++i) {
        ceq* n = nullptr;
        targets.get(i, &n);
        if (n->nudge.x != common.x || n->nudge.y != common.y || !below_is_zero(n)) return false;
    }
    point = common;
    return true;
}
