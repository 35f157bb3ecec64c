/*
 * Lays out the operator-box templates: a large-operator sign with an operand box on its right and,
 * by the code, no limit, a lower limit, or both limits, hung beside the sign like scripts or
 * centred below and above it. new_node hands the sign to ctempl_new_with_limits, which puts it
 * last after the operand and limits, and set_size_level passes levels down the same way. layout
 * puts the operand and sign on one baseline, places the limits, and shifts everything so nothing
 * starts above the top or left of zero. Last, it moves the operand right past the sign, or past
 * any limit in its way, and takes the operand's baseline as the template's.
 */
#include "layout/templates/limits/ctempl_opboxes.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/geometry/placement.h"
#include "layout/templates/ctempl_layout.h"
#include "layout/templates/integrals/ctempl_integrals.h"
#include "layout/templates/limits/ctempl_limits.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

// The record position that centres the operand on the sign instead of standing it on the sign's
// baseline.
constexpr std::int32_t k_position_centre = 1;

constexpr slot k_operand = slot::box(0);
constexpr slot k_lower = slot::box(1, slot::level::script);
constexpr slot k_upper = slot::box(2, slot::level::script);
constexpr slot k_operator = slot::element("\\L", ceq_kind_largeop, false, slot::level::symbol);

// Slot lists follow the child order, sign last; there is no upper-only list, so a code with an
// upper limit always has both.
constexpr slot k_no_limit_slots[] = {k_operand, k_operator};
constexpr slot k_lower_slots[] = {k_operand, k_lower, k_operator};
constexpr slot k_both_slots[] = {k_operand, k_lower, k_upper, k_operator};

// The lengths an operator box reads: the gap to the operand at the template's size, the limits
// below and above against the base size. The template with both limits below and above rounds
// them; the others truncate.
struct operator_lengths {
    int operand_gap = 0;  // "Large operator gap"
    int over_height = 0;  // "Over box height"
    int under_depth = 0;  // "Under box depth"
    int min_gap = 0;      // "Minimum gap" (not raised to a unit here)
};

// The operand gap scales with the template's level size `p`, the other three with the base size
// `b`; `rounded` picks rounding over truncation, so 3.6 layout units gives 4 rather than 3.
operator_lengths lengths_for(ceqn* eqn, const ceq* node, bool rounded) {
    const float p = ctempl_level_points(eqn, node);
    const float b = eqn->base_size_pt();
    const auto at = [&](float points, spacing_index i) {
        const float v = eqn->cunit_to_layout(eqn->spacings[i], points);
        return rounded ? round_to_int(v) : trunc_to_int(v);
    };
    operator_lengths l;
    l.operand_gap = at(p, spacing_large_operator_gap);
    l.over_height = at(b, spacing_over_box_height);
    l.under_depth = at(b, spacing_under_box_depth);
    l.min_gap = at(b, spacing_limit_min_gap);
    return l;
}

}  // namespace

template <ctempl_code Code>
ceq* ctempl_operator_box<Code>::new_node(int symbol, int value) {
    ceq* op = celem_largeop::new_node(symbol, value);
    // The sign's level must be set before it is attached, since ctempl_new_with_limits leaves
    // levels alone.
    op->size_level = symbol_size_level(0);
    return ctempl_new_with_limits(Code, with_lower, with_upper, op);
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_operator_box<Code>::child_slots() const {
    if constexpr (with_upper) {
        return k_both_slots;
    } else if constexpr (with_lower) {
        return k_lower_slots;
    } else {
        return k_no_limit_slots;
    }
}

template <ctempl_code Code>
int ctempl_operator_box<Code>::set_size_level(ceq* node, int level) const {
    ctempl_set_limits_levels(node, level, symbol_size_level(level));
    return 0;
}

template <ctempl_code Code>
int ctempl_operator_box<Code>::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    ceq* operand = nullptr;
    ceq* lower = nullptr;
    ceq* upper = nullptr;
    ceq* op = nullptr;
    if constexpr (with_upper) {
        // Boxes come back in child order; a node whose children do not match is left unlaid,
        // returning 0.
        if (!get_template_boxes(node, 4, &operand, &lower, &upper, &op)) return 0;
    } else if constexpr (with_lower) {
        if (!get_template_boxes(node, 3, &operand, &lower, &op)) return 0;
    } else {
        if (!get_template_boxes(node, 2, &operand, &op)) return 0;
    }
    const operator_lengths l = lengths_for(eqn, node, Code == ctempl_code_op_under_over_box);
    ctempl_setup_cell(eqn, node);
    const int one = trunc_to_int(eqn->to_layout(1.0f));

    const cinfo_align* a = ctempl_align_of(node);
    if (operand->kind == ceq_kind_multibox || (a != nullptr && a->position == k_position_centre)) {
        operand->baseline =
            ctempl_centred_operand_baseline(eqn, operand, eqn->to_layout(ctempl_level_points(eqn, node)));
    }
    // Whichever baseline is higher moves down to the other, so nothing moves up: a sign baseline
    // of 30 and an operand baseline of 20 move the operand down 10.
    if (op->baseline > operand->baseline) {
        move_down(operand, op->baseline - operand->baseline);
    } else {
        move_down(op, operand->baseline - op->baseline);
    }

    int x = op->box.right;
    if constexpr (limits_beside) {
        // The upper limit hangs from the sign's ink top rather than its box top.
        if constexpr (with_upper) ctempl_hang_upper_limit_beside(eqn, op, op->box.top + op->extent.top, upper, one);
        ctempl_hang_lower_limit_beside(eqn, op, lower, one);
        if constexpr (with_upper) {
            // An upper limit risen above the top pulls all four boxes down together, keeping their
            // relative places.
            if (upper->box.top < 0) {
                const int dy = -upper->box.top;
                for (ceq* n : {op, operand, lower, upper}) move_down(n, dy);
            }
            move_right(upper, op->box.right + one);
        }
        move_right(lower, op->box.right + one);

        // The operand slides in past limits that leave it clear vertically.
        bool clear = lower->box.top > ink_bottom(operand);
        int after = lower->box.right;
        if constexpr (with_upper) {
            clear = clear && ink_bottom(upper) < operand->box.top;
            after = std::max(after, upper->box.right);
        }
        if (!clear) x = after;
    } else if constexpr (with_lower) {
        if constexpr (with_upper) {
            const int op_ink_top = op->box.top + op->extent.top;
            // `e` is where the sign's ink top must go relative to the upper limit's top: a gap
            // below its ink, or "Over box height" below its baseline, whichever is lower. With
            // upper top 0, ink bottom 20, baseline 15, gap 2, height 10 and sign ink top 5, `e` is
            // 20 and the sign's ink top lands at 25.
            const int by_gap = upper->extent.bottom - op_ink_top + l.min_gap;
            const int by_height = upper->baseline - op_ink_top + l.over_height;
            const int e = upper->box.top + std::max(by_gap, by_height);
            if (e > 0) {
                move_down(operand, e);
                move_down(op, e);
            } else {
                move_down(upper, -e);
            }
        }
        // The lower limit's baseline goes "Under box depth" below the sign's ink, or its top
        // "Minimum gap" below, whichever is lower.
        move_down(lower, op->box.top + op->extent.bottom + std::max(l.under_depth - lower->baseline, l.min_gap));

        const int w = op->box.width();
        int m = 0;
        if constexpr (with_upper) {
            // Each limit is centred on the sign by halving both widths separately; a limit wider
            // than the sign gets a negative left edge.
            move_right(lower, w / 2 - lower->box.width() / 2);
            move_right(upper, w / 2 - upper->box.width() / 2);
            m = std::min(lower->box.left, upper->box.left);
        } else {
            move_right(lower, (w - lower->box.width()) / 2);
            m = lower->box.left;
        }
        // The operand needs no shift here because it is placed horizontally only at the end.
        if (m < 0) {
            move_right(op, -m);
            move_right(lower, -m);
            if constexpr (with_upper) move_right(upper, -m);
        }

        x = op->box.right;
        if constexpr (with_upper) {
            // A limit pushes the operand when it sticks out right of the operator and reaches it.
            const bool upper_pushes = upper->box.right > op->box.right && ink_bottom(upper) > operand->box.top;
            const bool lower_pushes = lower->box.right > op->box.right && lower->box.top < ink_bottom(operand);
            if (upper_pushes && lower_pushes) {
                x = std::max(lower->box.right, upper->box.right);
            } else if (upper_pushes) {
                x = upper->box.right;
            } else if (lower_pushes) {
                x = lower->box.right;
            }
        } else {
            // With only a lower limit, a sign reaching farther right than the limit leaves the
            // operand next to the sign in any case.
            const bool clear = op->box.right > lower->box.right || lower->box.top > ink_bottom(operand);
            if (!clear) x = lower->box.right;
        }
    }

    // The operand starts one "Large operator gap" past `x`.
    move_right(operand, x + l.operand_gap);
    ctempl_finish_layout(node, operand->box.top + operand->baseline);
    return 0;
}

template class ctempl_operator_box<ctempl_code_op_box>;
template class ctempl_operator_box<ctempl_code_op_sub_box>;
template class ctempl_operator_box<ctempl_code_op_sub_super_box>;
template class ctempl_operator_box<ctempl_code_op_under_box>;
template class ctempl_operator_box<ctempl_code_op_under_over_box>;
