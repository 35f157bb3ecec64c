#include "layout/templates/integrals/ctempl_integrals.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/cvariable_integrals.h"
#include "layout/templates/ctempl_layout.h"
#include "layout/templates/limits/ctempl_limits.h"
#include "platform/system/system.h"

namespace {

using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

constexpr float k_percent = 100.0f;
constexpr std::int32_t k_position_centre = 1;
constexpr std::uint8_t k_stretchy_sign = 1;

// The INT choices whose signs lean: their limits below and above centre on points taken from the
// glyph's advance and origin, not on the sign's box.
constexpr int k_leaning_choice_a = 1;
constexpr int k_leaning_choice_b = 3;
// How far (in points) a lower limit beside the sign starts right of the sign, by INT choice.
constexpr float lower_offset_points(int int_choice) {
    if (int_choice == k_leaning_choice_a) return 0.0f;
    if (int_choice == k_leaning_choice_b) return 2.0f;
    return 1.0f;
}

constexpr slot k_integrand = slot::box(0);
constexpr slot k_lower = slot::box(1, slot::level::script);
constexpr slot k_upper = slot::box(2, slot::level::script);
constexpr slot k_sign = slot::element("\\I", ceq_kind_integral, true, slot::level::symbol);

constexpr slot k_no_limit_slots[] = {k_integrand, k_sign};
constexpr slot k_lower_slots[] = {k_integrand, k_lower, k_sign};
constexpr slot k_both_slots[] = {k_integrand, k_lower, k_upper, k_sign};

// A spacing length at a point size, truncated toward zero.
int length_at(const ceqn* eqn, float points, spacing_index index) {
    return trunc_to_int(eqn->cunit_to_layout(eqn->spacings[index], points));
}

// The lengths an integral reads: the gaps to the integrand and the sign's shift at the template's
// size; the limits below and above measured against the base size.
struct integral_lengths {
    int box_gap = 0;         // "Integral box gap"
    int vertical_shift = 0;  // "Integral vertical shift"
    int subbox_shift = 0;    // "Integral subbox shift"
    int max_between = 0;     // "Max height to stay inbetween script boxes"
    int over_height = 0;     // "Over box height"
    int under_depth = 0;     // "Under box depth"
    int min_gap = 0;         // "Minimum gap" (not raised to a unit here)
};

integral_lengths lengths_for(ceqn* eqn, const ceq* node) {
    const float p = ctempl_level_points(eqn, node);
    const float b = eqn->base_size_pt();
    integral_lengths l;
    l.box_gap = length_at(eqn, p, spacing_integral_box_gap);
    l.vertical_shift = length_at(eqn, p, spacing_integral_vertical_shift);
    l.subbox_shift = length_at(eqn, p, spacing_integral_subbox_shift);
    l.max_between = length_at(eqn, p, spacing_max_height_between_scripts);
    l.over_height = length_at(eqn, b, spacing_over_box_height);
    l.under_depth = length_at(eqn, b, spacing_under_box_depth);
    l.min_gap = length_at(eqn, b, spacing_limit_min_gap);
    return l;
}

int ink_height(const ceq* n) { return n->extent.height(); }

// Where the integrand goes across: right after the sign when no limit reaches it vertically, after
// the limits otherwise. A positive "Max height to stay inbetween script boxes" lets only an
// integrand shorter than that slide in; a negative one never lets it.
int integrand_left(const ceq* integrand, int between, int after, bool overlap_free, int max_between) {
    if (max_between < 0) return after;
    if (max_between > 0 && ink_height(integrand) >= max_between) return after;
    return overlap_free ? between : after;
}

ceq* new_sign(std::uint8_t stretchy, int type, int variant) {
    if (stretchy != k_stretchy_sign) return celem_integral::new_node(type, variant);
    switch (type) {
        case 0:
            return cvariable_integral::new_node(variant);
        case 1:
            return cvariable_ointegral::new_node(variant);
        case 2:
            return cvariable_oint_arrow_r::new_node(variant);
        case 3:
            return cvariable_oint_arrow_l::new_node(variant);
        default:
            return nullptr;
    }
}

}  // namespace

int ctempl_centred_operand_baseline(const ceqn* eqn, const ceq* operand, float em) {
    const float v = eqn->spacings[spacing_baseline_displacement].value;
    const float above = em * (k_percent - v) / k_percent;
    const float below = em * v / k_percent;
    return (operand->box.top + operand->box.bottom) / 2 + trunc_to_int((above - below) / 2.0f);
}

template <ctempl_code Code>
ceq* ctempl_integral<Code>::new_node(std::uint8_t stretchy, int type, int variant) {
    ceq* sign = new_sign(stretchy, type, variant);
    if (sign == nullptr) return nullptr;
    sign->size_level = symbol_size_level(0);
    return ctempl_new_with_limits(Code, with_lower, with_upper, sign);
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_integral<Code>::child_slots() const {
    if constexpr (with_upper) {
        return k_both_slots;
    } else if constexpr (with_lower) {
        return k_lower_slots;
    } else {
        return k_no_limit_slots;
    }
}

template <ctempl_code Code>
int ctempl_integral<Code>::set_size_level(ceq* node, int level) const {
    if (node == nullptr || node->first_child == nullptr) return 0;
    // A stretchy sign grows with the integrand at the template's own level.
    const ceq* sign = ceq_last_sibling(node->first_child);
    ctempl_set_limits_levels(node, level, sign->kind == ceq_kind_stretchy ? level : symbol_size_level(level));
    return 0;
}

template <ctempl_code Code>
int ctempl_integral<Code>::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    ceq* integrand = nullptr;
    ceq* lower = nullptr;
    ceq* upper = nullptr;
    ceq* sign = nullptr;
    if constexpr (with_upper) {
        if (!get_template_boxes(node, 4, &integrand, &lower, &upper, &sign)) return 0;
    } else if constexpr (with_lower) {
        if (!get_template_boxes(node, 3, &integrand, &lower, &sign)) return 0;
    } else {
        if (!get_template_boxes(node, 2, &integrand, &sign)) return 0;
    }

    // A stretchy sign grows to the integrand; an integral element keeps the size it has. A stretchy
    // symbol of another family (text can hold any) is not sized: its own stretch would move the
    // integrand as it moves its own content, again at every layout, so it stands as an empty box.
    if (sign->kind == ceq_kind_stretchy) {
        if (!cvariable_in_family(sign->subkind, cvariable_family_integral)) {
            sign->box.set(0, 0, 0, 0);
            sign->extent.set(0, 0, 0, 0);
            sign->baseline = 0;
        } else if (const cvariable_element* c = cvariable_element::of(sign)) {
            c->stretch(eqn, sign, integrand);
        }
    }
    const integral_lengths l = lengths_for(eqn, node);
    ctempl_setup_cell(eqn, node);
    const int one = trunc_to_int(eqn->to_layout(1.0f));
    // The choice the sign's glyphs were taken by: a value outside the table's choices is the
    // factory choice there, and so it is here.
    const int int_choice = ceqn_checked_int_choice(eqn->int_choice());
    const bool leaning = int_choice == k_leaning_choice_a || int_choice == k_leaning_choice_b;

    const cinfo_align* a = ctempl_align_of(node);
    if (integrand->kind == ceq_kind_multibox || (a != nullptr && a->position == k_position_centre)) {
        integrand->baseline =
            ctempl_centred_operand_baseline(eqn, integrand, eqn->to_layout(ctempl_level_points(eqn, node)));
    }
    if (sign->baseline > integrand->baseline) {
        move_down(integrand, sign->baseline - integrand->baseline);
    } else {
        move_down(sign, integrand->baseline - sign->baseline);
    }

    int between = sign->box.right;
    int after = sign->box.right;
    bool overlap_free = true;
    if constexpr (limits_beside) {
        if constexpr (with_upper)
            ctempl_hang_upper_limit_beside(eqn, sign, sign->box.top + sign->extent.top, upper, one);
        ctempl_hang_lower_limit_beside(eqn, sign, lower, one);
        if constexpr (with_upper) {
            if (upper->box.top < 0) {
                const int dy = -upper->box.top;
                for (ceq* n : {sign, integrand, lower, upper}) move_down(n, dy);
            }
            move_right(upper, sign->box.right + one);
        }
        const int h = trunc_to_int(eqn->to_layout(lower_offset_points(int_choice)));
        // After a glyph sign, the end of the last glyph's advance less its origin.
        const int x = sign->kind == ceq_kind_stretchy
                          ? sign->box.right + h
                          : sign->box.left + glyph_sign_count(sign) * sign->cell.advance - sign->cell.origin_x + h;
        move_right(lower, x + l.subbox_shift);
        if (lower->box.left < sign->box.left) move_right(lower, sign->box.left - lower->box.left);

        after = lower->box.right;
        overlap_free = ink_top(lower) > ink_bottom(integrand);
        if constexpr (with_upper) {
            after = std::max(after, upper->box.right);
            overlap_free = overlap_free && ink_bottom(upper) < ink_top(integrand);
        }
    } else if constexpr (with_lower) {
        if constexpr (with_upper) {
            const int sign_ink_top = sign->box.top + sign->extent.top;
            const int by_gap = upper->extent.bottom - sign_ink_top + l.min_gap;
            const int by_height = upper->baseline - sign_ink_top + l.over_height;
            const int e = upper->box.top + std::max(by_gap, by_height);
            if (e > 0) {
                move_down(integrand, e);
                move_down(sign, e);
            } else {
                move_down(upper, -e);
            }
        }
        move_down(lower, sign->box.top + sign->extent.bottom + std::max(l.under_depth - lower->baseline, l.min_gap));

        const int w = sign->box.width();
        if (leaning) {
            const int adv = sign->cell.advance;
            const int ox = sign->cell.origin_x;
            move_right(lower, (w + ox - adv) / 2 - lower->box.width() / 2);
            if constexpr (with_upper) move_right(upper, (w + adv - ox) / 2 - upper->box.width() / 2);
        } else {
            move_right(lower, (w - lower->box.width()) / 2);
            if constexpr (with_upper) move_right(upper, (w - upper->box.width()) / 2);
        }
        int m = lower->box.left;
        if constexpr (with_upper) m = std::min(m, upper->box.left);
        if (m < 0) {
            move_right(sign, -m);
            move_right(lower, -m);
            if constexpr (with_upper) move_right(upper, -m);
        }

        between = sign->box.right;
        after = std::max(lower->box.right, sign->box.right);
        overlap_free = ink_top(lower) > ink_bottom(integrand);
        if constexpr (with_upper) {
            after = std::max(after, upper->box.right);
            overlap_free = overlap_free && ink_bottom(upper) < ink_top(integrand);
        }
    }

    const int x = with_lower ? integrand_left(integrand, between, after, overlap_free, l.max_between) : between;
    move_right(integrand, x + l.box_gap);
    // "Integral vertical shift" raises the sign alone; the limits keep their places.
    move_down(sign, -l.vertical_shift);

    ctempl_finish_layout(node, integrand->box.top + integrand->baseline);
    return 0;
}

template class ctempl_integral<ctempl_code_int_box>;
template class ctempl_integral<ctempl_code_int_sub_box>;
template class ctempl_integral<ctempl_code_int_sub_super_box>;
template class ctempl_integral<ctempl_code_int_under_box>;
template class ctempl_integral<ctempl_code_int_under_over_box>;
