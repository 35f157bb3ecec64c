#include "layout/templates/roots/ctempl_radical.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/cvariable_radicals.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

constexpr slot k_square_root_slots[] = {slot::box(0), slot::stretchy()};
// The index is read with box subkind 2 at the script level.
constexpr slot k_indexed_root_slots[] = {slot::box(0), slot::box(2, slot::level::script), slot::stretchy()};

// A radicand taller than this many ems raises the index further.
constexpr float k_tall_radicand_em = 1.3f;
constexpr std::int32_t k_position_centre = 1;

// The number a percentage setting holds, as a fraction (its unit not applied).
float ratio(const ceqn* eqn, spacing_index i) { return eqn->spacings[i].value / 100.0f; }

// The sign's class shapes it around the radicand (whatever stretchy code the sign has).
void stretch_sign(ceqn* eqn, ceq* sign, ceq* radicand) {
    if (const cvariable_element* c = cvariable_element::of(sign)) c->stretch(eqn, sign, radicand);
}

void move(ceq* node, int dx, int dy) { node->box.offset(dx, dy); }

int lowest_bottom(const ceq* node) {
    int bottom = 0;
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) bottom = std::max(bottom, c->box.bottom);
    return bottom;
}

// The box, the font cell, the baseline by the alignment position (centred: the cell on the sign's
// middle; otherwise the radicand's or the deepest at its level) and the ink.
void finish(ceqn* eqn, ceq* node, const ceq* radicand, const ceq* sign) {
    ceq_fit_box_to_children(node);
    ctempl_setup_cell(eqn, node);
    const cinfo_align* a = ctempl_align_of(node);
    const std::int32_t position = a != nullptr ? a->position : 0;
    node->baseline = position == k_position_centre
                         ? axis_baseline(sign->box.top, sign->box.bottom, trunc_to_int(node->cell.ascent),
                                         trunc_to_int(node->cell.descent))
                         : ctempl_aligned_baseline(node, radicand, position);
    ceq_extent_from_children(node);
}

// Sets the index over the sign's tail. The sign has been stretched around the radicand.
void place_index(ceqn* eqn, ceq* node, ceq* radicand, ceq* index, ceq* sign, bool mirrored) {
    const float em = eqn->to_layout(eqn->font_size_pt_for_node(node));
    const int vgap0 = ctempl_spacing(eqn, node, spacing_script_vertical_gap);
    const int hgap0 = ctempl_spacing(eqn, node, spacing_script_horizontal_gap);
    const float tail = ratio(eqn, spacing_radical_tail_end_width) + ratio(eqn, spacing_radical_tail_width);
    const float slope = tail + ratio(eqn, spacing_radical_slope_width);
    const float tail_end_elevation = ratio(eqn, spacing_radical_tail_end_elevation);
    const float tail_end_height = ratio(eqn, spacing_radical_tail_end_height);
    const float width_ratio = ratio(eqn, spacing_radical_width_ratio);
    const float raising = ratio(eqn, spacing_script_gap_raising_ratio);

    // Up: the index's ink bottom a gap above the top of the tail end; a tall radicand widens the gap.
    int vgap = vgap0;
    const int radicand_height = radicand->box.height();
    if (em > 0.0f && static_cast<float>(radicand_height) > k_tall_radicand_em * em)
        vgap = trunc_to_int(vgap0 + vgap0 * (static_cast<float>(radicand_height) / em - 1.0f) * raising);
    const float sign_height = static_cast<float>(sign->box.height());
    const int dy = trunc_to_int(static_cast<float>(index->extent.bottom + vgap) -
                                (sign_height - sign_height * tail_end_elevation - sign_height * tail_end_height));
    if (dy > 0) {
        move(sign, 0, dy);
        move(radicand, 0, dy);
    } else {
        move(index, 0, -dy);
    }

    // Across: the tail grows with the radical's height beyond one em, up to its share of the widest
    // sign. The height is the one this layout gives the radical (nothing across changes it), so a
    // first layout and every later one agree.
    const int wcap = ctempl_spacing_truncated(eqn, node, spacing_radical_max_tall_width);
    const int w = std::max(trunc_to_int(em * slope), wcap);
    const float height = static_cast<float>(lowest_bottom(node));
    const float p = std::min(em * tail + (height - em) * width_ratio * tail, static_cast<float>(w) * tail);
    // Without an em or a tail there is nothing to scale the gap by.
    const float unit = em * tail;
    const int hgap = unit > 0.0f ? trunc_to_int(hgap0 + hgap0 * p / unit) : hgap0;
    if (mirrored) {
        // The index starts the gap after the start of the tail at the sign's right end.
        move(index, trunc_to_int(static_cast<float>(sign->box.width() + hgap) - p), 0);
        return;
    }
    // The index ends the gap short of the end of the tail; a wide one pushes the radical right.
    const int dx = trunc_to_int(static_cast<float>(index->box.width() + hgap) - p);
    if (dx > 0) {
        move(sign, dx, 0);
        move(radicand, dx, 0);
    } else {
        move(index, -dx, 0);
    }
}

}  // namespace

template <ctempl_code Code>
ceq* ctempl_radical<Code>::new_node() {
    ceq* node = ctempl_new_node(Code);
    ceq* radicand = ceq_new_box(0, 0);
    ceq_set_children(node, radicand);
    if constexpr (with_index) ceq_append_siblings(radicand, ceq_new_box(1, 1));
    ceq_append_siblings(radicand, mirrored ? cvariable_rsqrt::new_node() : cvariable_sqrt::new_node());
    return node;
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_radical<Code>::child_slots() const {
    if constexpr (with_index) return k_indexed_root_slots;
    return k_square_root_slots;
}

template <ctempl_code Code>
int ctempl_radical<Code>::layout(ceqn* eqn, ceq* node) const {
    ceq* radicand = nullptr;
    ceq* index = nullptr;
    ceq* sign = nullptr;
    if (eqn == nullptr) return 0;
    if constexpr (with_index) {
        if (!get_template_boxes(node, 3, &radicand, &index, &sign)) return 0;
    } else {
        if (!get_template_boxes(node, 2, &radicand, &sign)) return 0;
    }
    ctempl_setup_cell(eqn, node);
    stretch_sign(eqn, sign, radicand);
    if constexpr (with_index) place_index(eqn, node, radicand, index, sign, mirrored);
    finish(eqn, node, radicand, sign);
    return 0;
}

template class ctempl_radical<ctempl_code_sqrt>;
template class ctempl_radical<ctempl_code_root_of>;
template class ctempl_radical<ctempl_code_rsqrt>;
template class ctempl_radical<ctempl_code_rroot_of>;
