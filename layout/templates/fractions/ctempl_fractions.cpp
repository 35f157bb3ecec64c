#include "layout/templates/fractions/ctempl_fractions.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/cvariable_fences.h"
#include "layout/stretchy/cvariable_lines.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/settings/settings.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

constexpr float k_percent = 100.0f;
constexpr std::int32_t k_align_baseline = 0;
constexpr std::int32_t k_default_numerator_first = 1;

constexpr slot k_full_size_slots[] = {slot::box(0), slot::box(0), slot::stretchy()};
constexpr slot k_script_slots[] = {slot::box(1, slot::level::script), slot::box(2, slot::level::script),
                                   slot::stretchy(slot::level::script)};

constexpr bool is_script(ctempl_code code) {
    return code == ctempl_code_script_vertical_fraction || code == ctempl_code_script_diagonal_fraction;
}
constexpr bool is_vertical(ctempl_code code) {
    return code == ctempl_code_vertical_fraction || code == ctempl_code_script_vertical_fraction;
}

// The stroke thickness of the bar or slash: "Bar thickness", or "Sub-bar thickness" at the
// fraction level of `ruled` (the fraction, or for the diagonal fraction what holds it); bold strokes
// are thicker by the bold adjustment (a plain percentage). Never below one unit. `exact`, when
// given, receives the thickness before it was made whole.
int stroke_thickness(ceqn* eqn, const ceq* node, const ceq* ruled, const ceq* stroke, bool bold_aware, bool rounded,
                     float* exact = nullptr) {
    const auto which = static_cast<spacing_index>(ceq_fraction_level(ruled != nullptr ? ruled : node));
    float t = ctempl_spacing_exact(eqn, node, which);
    if (bold_aware && (eqn->face_for_node(stroke) & myfont_bold) != 0)
        t *= 1.0f + eqn->spacings[spacing_bold_line_adjustment].value / k_percent;
    if (exact != nullptr) *exact = t;
    const int whole = rounded ? round_to_int(t) : trunc_to_int(t);
    return std::max(whole, 1);
}

// The template's own cell, in the face of the template for the vertical fractions.
void setup_cell(ceqn* eqn, ceq* node, bool own_face) {
    ctempl_setup_cell(eqn, node);
    if (!own_face) return;
    // The cell was just measured in the plain face: only another face is measured again.
    const std::int32_t face = eqn->face_for_node(node);
    if (face == node->cell.face) return;
    node->cell.face = face;
    node->cell.myfont::measure(static_cast<float>(eqn->scale));
}

// The slope (height over width) of the diagonal stroke: the template font's cell height over its
// ascent. A font that measures no ascent (none installed, size 0) leaves the stroke at 45 degrees.
float cell_slope(const ceq* node) {
    const int a = node->cell.ascent;
    const int d = node->cell.descent;
    if (a <= 0) return 1.0f;
    return static_cast<float>(a + d) / static_cast<float>(a);
}

std::int32_t position_of(const ceq* node) {
    const cinfo_align* a = ctempl_align_of(node);
    return a != nullptr ? a->position : k_align_baseline;
}

void set_stroke(ceq* stroke, int thickness, float exact) {
    stroke->extent.set(0, 0, stroke->box.width(), stroke->box.height());
    cvariable_element::set_stroke_thickness(stroke, thickness, exact);
}

void shift_across(int dx, std::initializer_list<ceq*> nodes) {
    for (ceq* n : nodes) n->box.offset(dx, 0);
}

// Numerator over bar over denominator, the bar centred on the math axis.
void layout_vertical(ceqn* eqn, ceq* node) {
    ceq* den = nullptr;
    ceq* num = nullptr;
    ceq* bar = nullptr;
    if (!get_template_boxes(node, 3, &den, &num, &bar)) return;
    const int rise = ctempl_spacing_truncated(eqn, num, spacing_numerator_height);
    const int depth = ctempl_spacing_truncated(eqn, den, spacing_denominator_depth);
    // The fraction's own lengths, and its em, at its level's size.
    const float points = ctempl_level_points(eqn, node);
    const int over = trunc_to_int(ctempl_spacing_at(eqn, points, spacing_bar_overhang));
    const int gap = std::max(trunc_to_int(ctempl_spacing_at(eqn, points, spacing_min_gap_to_bar)), 0);
    float exact = 0.0f;
    const int t = stroke_thickness(eqn, node, node, bar, true, true, &exact);
    setup_cell(eqn, node, true);

    // Codes that are no line of their own (a double line's sibling codes) keep the box they have.
    const int length = std::max(num->box.width(), den->box.width()) + 2 * over;
    if (const cvariable_hline* line = cvariable_hline::of(bar)) line->stretch(eqn, bar, length, t);
    set_stroke(bar, t, exact);
    num->box.offset(centred_start(0, bar->box.width(), num->box.width()), 0);
    den->box.offset(centred_start(0, bar->box.width(), den->box.width()), 0);

    // The bar lies "Numerator height" below the numerator's (last line's) baseline, or the least
    // gap below its ink, whichever is lower.
    const ceq* last = num;
    if (num->kind == ceq_kind_multibox && num->first_child != nullptr) last = ceq_last_sibling(num->first_child);
    const int num_baseline = last == num ? num->baseline : last->box.top + last->baseline;
    bar->box.offset(0, top_below(ink_bottom(num), gap, num_baseline, rise));

    // The denominator's baseline lies "Denominator depth" below the bar, as measured from the top
    // of an em whose part below the baseline is "Baseline displacement" percent; its ink keeps at
    // least the least gap from the bar.
    const float em = eqn->to_layout(points);
    const float below_pct = eqn->spacings[spacing_baseline_displacement].value;
    const float above = em * (k_percent - below_pct) / k_percent;
    const float below = em * below_pct / k_percent;
    den->box.offset(0, bar->box.bottom + std::max(depth - trunc_to_int(above), gap - den->extent.top));

    ctempl_finish_layout(node, 0);
    const std::int32_t position = position_of(node);
    // The bar's true middle, not its top half's last unit, stands "above - (above + below) / 2"
    // over the baseline, to the nearest unit: at a few units to the point (small zooms) a unit
    // rounded the wrong way puts the bar on a stroke of "=" instead of on the axis.
    const float bar_middle = (static_cast<float>(bar->box.top) + static_cast<float>(bar->box.bottom)) * 0.5f;
    node->baseline = position == k_align_baseline ? round_to_int(bar_middle + above - (above + below) * 0.5f)
                                                  : ctempl_aligned_baseline(node, den, position);
}

// Numerator up and left, denominator down and right, the stroke through the point between them.
void layout_diagonal(ceqn* eqn, ceq* node, bool script) {
    ceq* num = nullptr;
    ceq* den = nullptr;
    ceq* slash = nullptr;
    if (!get_template_boxes(node, 3, &num, &den, &slash)) return;
    const int g = ctempl_spacing_truncated(eqn, node, spacing_slash_gap);
    // The full-size fraction's stroke follows the fraction level of what holds it.
    float exact = 0.0f;
    const int t = script ? stroke_thickness(eqn, node, node, slash, false, false, &exact)
                         : stroke_thickness(eqn, node, node->parent, slash, true, true, &exact);
    setup_cell(eqn, node, false);
    const float k = cell_slope(node);

    // The denominator starts one unit below the numerator's ink, right of the stroke.
    const int ymid = num->box.top + num->extent.bottom + 1;
    den->box.offset(num->box.right + 2 * g + t, ymid);
    const int x0 = num->box.right + g + 1;
    const int ybottom = den->box.top + den->extent.bottom;
    slash->box.set(
        trunc_to_int(static_cast<float>(x0) - static_cast<float>(ybottom - ymid) / k), 0,
        trunc_to_int(static_cast<float>(x0) + static_cast<float>(ymid - num->box.top) / k + static_cast<float>(t)),
        ybottom);
    shift_across(-std::min(num->box.left, slash->box.left), {num, den, slash});
    set_stroke(slash, t, exact);

    ctempl_finish_layout(node, 0);
    const std::int32_t position = position_of(node);
    // On the baseline, the template font's em is centred on the denominator's top edge.
    node->baseline = position == k_align_baseline
                         ? den->box.top - (node->cell.ascent + node->cell.descent) / 2 + node->cell.ascent
                         : ctempl_aligned_baseline(node, den, position);
}

// Numerator and denominator on one baseline, a slash twice as steep as the diagonal stroke between.
void layout_slash(ceqn* eqn, ceq* node) {
    ceq* num = nullptr;
    ceq* den = nullptr;
    ceq* slash = nullptr;
    if (!get_template_boxes(node, 3, &num, &den, &slash)) return;
    const int g = ctempl_spacing_truncated(eqn, node, spacing_slash_gap);
    float exact = 0.0f;
    const int t = stroke_thickness(eqn, node, node, slash, true, true, &exact);
    setup_cell(eqn, node, false);
    const float m = 2.0f * cell_slope(node);

    align_baselines(num, den);
    // The slash passes through a point the gap beyond the right end of the numerator's descent (its
    // ink below the baseline, at least the font's descent).
    const int ybottom = std::max(num->box.bottom, den->box.bottom);
    const int x1 = num->box.right + g;
    const int yc = num->baseline + std::max(node->cell.descent, num->extent.bottom - num->baseline) + g;
    const float x1f = static_cast<float>(x1);
    slash->box.set(trunc_to_int(x1f - static_cast<float>(ybottom - yc) / m), 0,
                   trunc_to_int(x1f + static_cast<float>(yc) / m + static_cast<float>(t)), ybottom);
    // The numerator's bottom right corner and the denominator's top left corner keep the gap from
    // the slash at their heights.
    num->box.offset(trunc_to_int(static_cast<float>(yc - num->box.bottom) / m), 0);
    den->box.offset(trunc_to_int(x1f + static_cast<float>(yc - den->box.top) / m + static_cast<float>(t + g)), 0);
    set_stroke(slash, t, exact);
    shift_across(-std::min(slash->box.left, num->box.left), {num, den, slash});

    ctempl_finish_layout(node, 0);
    switch (position_of(node)) {
        case 1:
            node->baseline = ctempl_aligned_baseline(node, num, 1);
            break;
        case 2:
            node->baseline = node->box.top + std::max(ceq_max_baseline_for_level(num, num->size_index()),
                                                      ceq_max_baseline_for_level(den, den->size_index()));
            break;
        default:
            node->baseline = std::max(baseline_y(num), baseline_y(den));
            break;
    }
}

void link_children(ceq* node, ceq* first, ceq* second, ceq* stroke) {
    ceq_set_children(node, first);
    ceq_append_siblings(first, second);
    ceq_append_siblings(first, stroke);
}

ceq* new_fraction(ctempl_code code, ceq* first, ceq* second, ceq* stroke) {
    ceq* node = ctempl_new_node(code);
    link_children(node, first, second, stroke);
    return node;
}

}  // namespace

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_fraction<Code>::child_slots() const {
    if constexpr (is_script(Code)) {
        return k_script_slots;
    } else {
        return k_full_size_slots;
    }
}

template <ctempl_code Code>
int ctempl_fraction<Code>::set_size_level(ceq* node, int level) const {
    if (node == nullptr) return 0;
    ceq* first = nullptr;
    ceq* second = nullptr;
    ceq* stroke = nullptr;
    if (!get_template_boxes(node, 3, &first, &second, &stroke)) return 0;
    const int boxes = is_script(Code) ? script_size_level(level) : level;
    celem_box::instance.set_size_level(first, boxes);
    celem_box::instance.set_size_level(second, boxes);
    stroke->reset_layout(level);
    return 0;
}

template <ctempl_code Code>
int ctempl_fraction<Code>::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    if constexpr (is_vertical(Code)) {
        layout_vertical(eqn, node);
    } else if constexpr (Code == ctempl_code_slash_fraction) {
        layout_slash(eqn, node);
    } else {
        layout_diagonal(eqn, node, is_script(Code));
    }
    return 0;
}

template class ctempl_fraction<ctempl_code_vertical_fraction>;
template class ctempl_fraction<ctempl_code_script_vertical_fraction>;
template class ctempl_fraction<ctempl_code_diagonal_fraction>;
template class ctempl_fraction<ctempl_code_script_diagonal_fraction>;
template class ctempl_fraction<ctempl_code_slash_fraction>;

const ctempl_vertical_fraction ctempl_vertical_fraction::instance;
const ctempl_script_vertical_fraction ctempl_script_vertical_fraction::instance;
const ctempl_diagonal_fraction ctempl_diagonal_fraction::instance;
const ctempl_script_diagonal_fraction ctempl_script_diagonal_fraction::instance;
const ctempl_slash_fraction ctempl_slash_fraction::instance;

ceq* ctempl_vertical_fraction::new_node(std::int32_t bar_code) {
    ceq* bar = nullptr;
    switch (bar_code) {
        case cvariable_code_horizontal_double_line:
            bar = cvariable_horizontal_double_line::new_node();
            break;
        case cvariable_code_horizontal_triple_line:
            bar = cvariable_horizontal_triple_line::new_node();
            break;
        case cvariable_code_horizontal_transparent_line:
            bar = cvariable_horizontal_transparent_line::new_node();
            break;
        default:
            bar = cvariable_horizontal_line::new_node();
            break;
    }
    if (bar == nullptr) return nullptr;
    return new_fraction(code, celem_box::new_node(0, 0), celem_box::new_node(0, 0), bar);
}

ceq* ctempl_script_vertical_fraction::new_node() {
    // Denominator first.
    return new_fraction(code, celem_box::new_node(1, 1), celem_box::new_node(2, 1),
                        cvariable_horizontal_line::new_node());
}

ceq* ctempl_diagonal_fraction::new_node() {
    return new_fraction(code, celem_box::new_node(0, 0), celem_box::new_node(0, 0), cvariable_slash::new_node());
}

ceq* ctempl_script_diagonal_fraction::new_node() {
    // Numerator first.
    return new_fraction(code, celem_box::new_node(2, 1), celem_box::new_node(1, 1), cvariable_slash::new_node());
}

ceq* ctempl_slash_fraction::new_node() {
    return new_fraction(code, celem_box::new_node(0, 0), celem_box::new_node(0, 0), cvariable_slash::new_node());
}

bool ctempl_numerator_first() {
    // Asked at every fraction made: the store's look-up (a lock and two case-blind map searches) runs
    // again only once the settings changed. The count is read first, so a change made during the
    // look-up leaves the count kept behind and the next call reads again.
    thread_local std::uint64_t read_at = 0;
    thread_local bool numerator_first = true;
    if (const std::uint64_t now = qv::platform::profile_changes(); now != read_at) {
        numerator_first = qv::platform::profile().get_int(qv::platform::k_section_settings, "Western",
                                                          k_default_numerator_first) == 1;
        read_at = now;
    }
    return numerator_first;
}
