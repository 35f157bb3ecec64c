#include "layout/templates/limits/ctempl_limits.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

// The operator box is read at the large-symbol level, the limits at the script level.
constexpr slot k_operator = slot::box(4, slot::level::symbol);
constexpr slot k_lower = slot::box(1, slot::level::script);
constexpr slot k_upper = slot::box(2, slot::level::script);

constexpr slot k_both_slots[] = {k_operator, k_lower, k_upper};
constexpr slot k_lower_slots[] = {k_operator, k_lower};
constexpr slot k_upper_slots[] = {k_operator, k_upper};

// The first baseline of a limit: a multi-line limit's first line's.
int first_baseline(const ceq* limit) {
    if (limit->kind == ceq_kind_multibox && limit->first_child != nullptr)
        return limit->first_child->box.top + limit->first_child->baseline;
    return limit->baseline;
}

// Lengths of the limits below and above, at the operator box's size.
struct stacked_lengths {
    int height = 0;  // "Limit height": upper limit's baseline over the operator's
    int depth = 0;   // "Limit depth": lower limit's baseline under the operator's
    int gap = 0;     // "Minimum gap", never below one unit
};

stacked_lengths stacked_lengths_for(const ceqn* eqn, const ceq* op) {
    stacked_lengths l;
    l.height = ctempl_spacing_truncated(eqn, op, spacing_limit_height);
    l.depth = ctempl_spacing_truncated(eqn, op, spacing_limit_depth);
    l.gap = std::max(ctempl_spacing_truncated(eqn, op, spacing_limit_min_gap), 1);
    return l;
}

// The operator goes under the upper limit: its top the gap below the limit's ink, its baseline
// "Limit height" below the limit's, whichever is lower.
void set_under_upper(ceq* op, const ceq* upper, const stacked_lengths& l) {
    move_down(op, upper->box.top + std::max(upper->extent.bottom + l.gap, upper->baseline - op->baseline + l.height));
}

// The lower limit goes under the operator: its first baseline "Limit depth" below the operator's,
// its top the gap below the operator's ink, whichever is lower.
void set_under_operator(const ceq* op, ceq* lower, const stacked_lengths& l) {
    move_down(lower, op->box.top + std::max(op->baseline - first_baseline(lower) + l.depth, op->extent.bottom + l.gap));
}

// Of two boxes on one left edge, the narrower moves to the middle of the wider.
void centre_pair(ceq* a, ceq* b) {
    if (a->box.width() > b->box.width()) {
        move_right(b, (a->box.width() - b->box.width()) / 2);
    } else {
        move_right(a, (b->box.width() - a->box.width()) / 2);
    }
}

// Of three boxes on one left edge, the widest stays and the others are centred on it; the operator
// counts as widest on a tie with a limit, the lower limit only when strictly wider than the upper.
void centre_three(ceq* op, ceq* lower, ceq* upper) {
    const int o = op->box.width();
    const int d = lower->box.width();
    const int u = upper->box.width();
    if (o >= d && o >= u) {
        move_right(upper, (o - u) / 2);
        move_right(lower, (o - d) / 2);
    } else if (d > u) {
        move_right(upper, (d - u) / 2);
        move_right(op, (d - o) / 2);
    } else {
        move_right(op, (u - o) / 2);
        move_right(lower, (u - d) / 2);
    }
}

void link(ceq* node, std::initializer_list<ceq*> children) {
    ceq* first = nullptr;
    for (ceq* c : children) {
        if (first == nullptr) {
            ceq_set_children(node, c);
            first = c;
        } else {
            ceq_append_siblings(first, c);
        }
    }
}

}  // namespace

void ctempl_hang_lower_limit_beside(ceqn* eqn, ceq* base, ceq* lower, int one) {
    move_down(lower, base->box.top + base->extent.bottom + one - lower->baseline);
    move_down(lower, std::max(0, eqn->node_center_y(base) + one - lower->box.top));
}

void ctempl_hang_upper_limit_beside(ceqn* eqn, ceq* base, int top, ceq* upper, int one) {
    move_down(upper, top + one - eqn->node_center_y(upper));
    move_down(upper, std::min(0, eqn->node_center_y(base) - upper->box.bottom - one));
}

template <ctempl_code Code>
ceq* ctempl_limit_operator<Code>::new_node() {
    ceq* node = ctempl_new_node(Code, false);
    ceq* op = ceq_new_box(4, symbol_size_level(0));
    if constexpr (with_lower && with_upper) {
        link(node, {op, ceq_new_box(1, script_size_level(0)), ceq_new_box(2, script_size_level(0))});
    } else if constexpr (with_lower) {
        link(node, {op, ceq_new_box(1, script_size_level(0))});
    } else {
        link(node, {op, ceq_new_box(2, script_size_level(0))});
    }
    return node;
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_limit_operator<Code>::child_slots() const {
    if constexpr (with_lower && with_upper) {
        return k_both_slots;
    } else if constexpr (with_lower) {
        return k_lower_slots;
    } else {
        return k_upper_slots;
    }
}

template <ctempl_code Code>
int ctempl_limit_operator<Code>::set_size_level(ceq* node, int level) const {
    if (node == nullptr) return 0;
    ceq* op = node->first_child;
    if (op == nullptr) return 0;
    celem_box::instance.set_size_level(op, symbol_size_level(level));
    for (ceq* limit = op->next; limit != nullptr; limit = limit->next)
        celem_box::instance.set_size_level(limit, script_size_level(level));
    return 0;
}

template <ctempl_code Code>
int ctempl_limit_operator<Code>::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    ceq* op = nullptr;
    ceq* lower = nullptr;
    ceq* upper = nullptr;
    if constexpr (with_lower && with_upper) {
        if (!get_template_boxes(node, 3, &op, &lower, &upper)) return 0;
    } else if constexpr (with_lower) {
        if (!get_template_boxes(node, 2, &op, &lower)) return 0;
    } else {
        if (!get_template_boxes(node, 2, &op, &upper)) return 0;
    }
    ctempl_setup_cell(eqn, node);
    const int one = trunc_to_int(eqn->to_layout(1.0f));

    if constexpr (beside) {
        // Both limits start one point right of the operator box, then hang on it.
        if constexpr (with_upper) move_right(upper, op->box.right + one);
        if constexpr (with_lower) move_right(lower, op->box.right + one);
        if constexpr (with_upper) ctempl_hang_upper_limit_beside(eqn, op, op->box.top, upper, one);
        if constexpr (with_lower) ctempl_hang_lower_limit_beside(eqn, op, lower, one);
        // Nothing starts above the template's top.
        if constexpr (with_upper) {
            if (upper->box.top < 0) {
                const int dy = -upper->box.top;
                move_down(op, dy);
                move_down(upper, dy);
                if constexpr (with_lower) move_down(lower, dy);
            }
        }
    } else {
        const stacked_lengths l = stacked_lengths_for(eqn, op);
        if constexpr (with_upper) set_under_upper(op, upper, l);
        if constexpr (with_lower) set_under_operator(op, lower, l);
        if constexpr (with_lower && with_upper) {
            centre_three(op, lower, upper);
        } else if constexpr (with_lower) {
            centre_pair(lower, op);
        } else {
            centre_pair(upper, op);
        }
    }

    // The template's own font cell is centred on the operator box.
    ctempl_finish_layout(node, axis_baseline(op->box.top, op->box.bottom, node->cell.ascent, node->cell.descent));
    return 0;
}

template class ctempl_limit_operator<ctempl_code_op_sub_super>;
template class ctempl_limit_operator<ctempl_code_op_sub>;
template class ctempl_limit_operator<ctempl_code_op_super>;
template class ctempl_limit_operator<ctempl_code_op_under_over>;
template class ctempl_limit_operator<ctempl_code_op_under>;
template class ctempl_limit_operator<ctempl_code_op_over>;

ceq* ctempl_new_with_limits(std::int32_t code, bool lower, bool upper, ceq* symbol) {
    ceq* node = ctempl_new_node(code);
    ceq* main = ceq_new_box(0, 0);
    ceq_set_children(node, main);
    if (lower) ceq_append_siblings(main, ceq_new_box(1, script_size_level(0)));
    if (upper) ceq_append_siblings(main, ceq_new_box(2, script_size_level(0)));
    ceq_append_siblings(main, symbol);
    return node;
}

void ctempl_set_limits_levels(ceq* node, int level, int symbol_level) {
    if (node == nullptr || node->first_child == nullptr) return;
    ceq* main = node->first_child;
    celem_box::instance.set_size_level(main, level);
    for (ceq* c = main->next; c != nullptr; c = c->next) {
        if (c->next == nullptr) {
            c->reset_layout(symbol_level);
        } else {
            celem_box::instance.set_size_level(c, script_size_level(level));
        }
    }
}
