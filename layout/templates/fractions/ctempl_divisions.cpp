#include "layout/templates/fractions/ctempl_divisions.h"

#include <algorithm>
#include <initializer_list>

#include "core/base/myfont.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/stretchy/cvariable_divisions.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

constexpr float k_percent = 100.0f;
constexpr std::int32_t k_align_centre = 1;
constexpr std::int32_t k_align_bottom = 2;

constexpr slot k_one_box_slots[] = {slot::box(0), slot::stretchy()};
constexpr slot k_two_box_slots[] = {slot::box(0), slot::box(0), slot::stretchy()};

// What the template's em gives the vertical rules: the part of the em above the baseline (the
// "Baseline displacement" percentage lies below it) and one point, both in layout units.
struct em_parts {
    float above = 0;
    int point = 0;
};

em_parts em_parts_of(ceqn* eqn, const ceq* node) {
    const float em = eqn->to_layout(ctempl_level_points(eqn, node));
    const float below_pct = eqn->spacings[spacing_baseline_displacement].value;
    return {em * (k_percent - below_pct) / k_percent, trunc_to_int(eqn->to_layout(1.0f))};
}

bool is_bold(ceqn* eqn, const ceq* node) { return (eqn->face_for_node(node) & myfont_bold) != 0; }

// The line thickness from spacing `which` at the template's size, thicker by the bold adjustment
// for a bold sign; never below one unit.
int line_thickness(ceqn* eqn, const ceq* node, const ceq* sign, spacing_index which) {
    float t = ctempl_spacing_exact(eqn, node, which);
    if (is_bold(eqn, sign)) t *= 1.0f + eqn->spacings[spacing_bold_line_adjustment].value / k_percent;
    return std::max(round_to_int(t), 1);
}

// The template's cell becomes the closing parenthesis the bracket's curve is drawn from, measured at
// the equation's scale; answers the width of its ink. The plain division measures it in the script
// or script-script variant of the glyph's font slot at those sizes.
int setup_sign_cell(ceqn* eqn, ceq* node, bool script_variants, std::int32_t face) {
    const ceqn_symbol* entry = ceqn_symbol_at(ceqn_symbol_rparen);
    int font_slot = entry->font_slot;
    if (script_variants) font_slot += ceq_font_slot_offset(node->size_index());
    if (const mystring* name = eqn->font_name_slot(font_slot)) node->cell.name = *name;
    node->cell.face = face;
    const float points = eqn->font_size_pt_for_node(node);
    if (points > 0) node->cell.size = points;
    node->cell.code = static_cast<std::uint16_t>(entry->code & 0xFFFF);
    node->cell.measure(static_cast<float>(eqn->scale));
    return node->cell.glyph_box().width();
}

std::int32_t position_of(const ceq* node) {
    const cinfo_align* a = ctempl_align_of(node);
    return a != nullptr ? a->position : 0;
}

bool is_multiline(const ceq* box) { return box->kind == ceq_kind_multibox && box->first_child != nullptr; }

// The line of a box whose baseline or height counts: a multi-line box's first or last line, else
// the box itself.
const ceq* first_line(const ceq* box) { return is_multiline(box) ? box->first_child : box; }
const ceq* last_line(const ceq* box) { return is_multiline(box) ? ceq_last_sibling(box->first_child) : box; }

// The baseline of a box's first or last line in the template.
int first_line_baseline(const ceq* box) {
    const ceq* line = first_line(box);
    return line == box ? box->box.top + box->baseline : box->box.top + line->box.top + line->baseline;
}
int last_line_baseline(const ceq* box) {
    const ceq* line = last_line(box);
    return line == box ? box->box.top + box->baseline : box->box.top + line->box.top + line->baseline;
}

const cvariable_division_bar_over* bar_over(const ceq* sign) {
    return dynamic_cast<const cvariable_division_bar_over*>(cvariable_element::of(sign));
}
const cvariable_division_bar_under* bar_under(const ceq* sign) {
    return dynamic_cast<const cvariable_division_bar_under*>(cvariable_element::of(sign));
}

void shift_across(int dx, std::initializer_list<ceq*> nodes) {
    for (ceq* n : nodes) n->box.offset(dx, 0);
}

// A sign that reaches left of the template's edge takes the template's content right with it.
void keep_right_of_edge(const ceq* sign, std::initializer_list<ceq*> nodes) {
    if (sign->box.left < 0) shift_across(-sign->box.left, nodes);
}

// The narrower of two boxes moves right to end where the wider one ends.
void align_right_edges(ceq* a, ceq* b) {
    if (a->box.width() > b->box.width())
        b->box.offset(a->box.right - b->box.width(), 0);
    else
        a->box.offset(b->box.right - a->box.width(), 0);
}

// The box around the children and the baseline by the alignment position: centred on the cell,
// the lowest line of `reference`'s level, or (on the baseline) `own` as the class chose it.
void finish(ceq* node, const ceq* reference, int own) {
    ceq_fit_box_to_children(node);
    const std::int32_t position = position_of(node);
    node->baseline = position == k_align_centre || position == k_align_bottom
                         ? ctempl_aligned_baseline(node, reference, position)
                         : own;
    ceq_extent_from_children(node);
}

// How far under the bar a dividend's baseline stands: "Denominator depth" below the bar as measured
// from the top of the em, at least a point, and the bar's thickness.
int depth_under_bar(ceqn* eqn, const ceq* dividend, const em_parts& em, int thickness) {
    const int depth = ctempl_spacing_truncated(eqn, dividend, spacing_denominator_depth);
    return std::max(depth - trunc_to_int(em.above), em.point) + thickness;
}

// The bracket over the dividend; the bar starts at the template's top.
void layout_division(ceqn* eqn, ceq* node) {
    ceq* dividend = nullptr;
    ceq* sign = nullptr;
    if (!get_template_boxes(node, 2, &dividend, &sign)) return;
    const em_parts em = em_parts_of(eqn, node);
    const int t = line_thickness(eqn, node, sign, spacing_bar_thickness);
    const int w = setup_sign_cell(eqn, node, true, eqn->face_for_node(sign) & myfont_bold);

    dividend->box.offset(0, depth_under_bar(eqn, dividend, em, t));
    if (const auto* s = bar_over(sign)) s->stretch(eqn, sign, dividend, 0, w);
    keep_right_of_edge(sign, {dividend, sign});
    finish(node, dividend, first_line_baseline(dividend));
}

// The quotient over the bar, its right edge on the dividend's; the bar spans both.
void layout_division_quotient(ceqn* eqn, ceq* node) {
    ceq* dividend = nullptr;
    ceq* quotient = nullptr;
    ceq* sign = nullptr;
    if (!get_template_boxes(node, 3, &dividend, &quotient, &sign)) return;
    const em_parts em = em_parts_of(eqn, node);
    const int t = line_thickness(eqn, node, sign, spacing_bar_thickness);
    const int rise = ctempl_spacing_truncated(eqn, dividend, spacing_numerator_height);
    const int w = setup_sign_cell(eqn, node, false, eqn->face_for_node(sign) & myfont_bold);

    align_right_edges(quotient, dividend);
    // The bar's top lies "Numerator height" below the quotient's last baseline, and at least a point
    // below its ink.
    const ceq* last = last_line(quotient);
    const int last_baseline = last == quotient ? quotient->baseline : last->box.top + last->baseline;
    const int bar_top = std::max(last_baseline + rise, quotient->extent.bottom + em.point);
    dividend->box.offset(0, bar_top + depth_under_bar(eqn, dividend, em, t));
    if (const auto* s = bar_over(sign)) {
        s->stretch(eqn, sign, dividend, bar_top, w);
        const int wider_by = quotient->box.width() - dividend->box.width();
        if (wider_by > 0) sign->box.left -= wider_by;
    }
    sign->extent.set(0, 0, sign->box.width(), sign->box.height());
    keep_right_of_edge(sign, {quotient, dividend, sign});
    finish(node, dividend, first_line_baseline(dividend));
}

// The mirrored bracket wraps the box's last line from below.
void layout_rdivision(ceqn* eqn, ceq* node) {
    ceq* enclosed = nullptr;
    ceq* sign = nullptr;
    if (!get_template_boxes(node, 2, &enclosed, &sign)) return;
    const int w = setup_sign_cell(eqn, node, false, eqn->face_for_node(sign) & myfont_bold);

    const ceq* line = last_line(enclosed);
    const myrect& span = line == enclosed ? enclosed->box : line->box;
    if (const auto* s = bar_under(sign)) s->stretch(eqn, sign, enclosed, span.top, span.bottom, w);
    keep_right_of_edge(sign, {enclosed, sign});
    finish(node, enclosed, last_line_baseline(enclosed));
}

// The mirrored bracket with a lower box under its bar, right-aligned with the enclosed box.
void layout_rdivision_quotient(ceqn* eqn, ceq* node) {
    ceq* lower = nullptr;
    ceq* enclosed = nullptr;
    ceq* sign = nullptr;
    if (!get_template_boxes(node, 3, &lower, &enclosed, &sign)) return;
    const em_parts em = em_parts_of(eqn, node);
    const int t = line_thickness(eqn, node, sign, spacing_bar_thickness);
    cvariable_element::set_stroke_thickness(sign, t);
    const int rise = ctempl_spacing_truncated(eqn, enclosed, spacing_numerator_height);
    const int w = setup_sign_cell(eqn, node, false, eqn->face_for_node(sign) & myfont_bold);

    align_right_edges(lower, enclosed);
    const ceq* line = last_line(enclosed);
    // A single box's height is the stretch's own measure of it.
    if (const auto* s = bar_under(sign)) {
        s->stretch(eqn, sign, enclosed, line == enclosed ? enclosed->box.top : line->box.top,
                   line == enclosed ? 0 : line->box.bottom, w);
        const int wider_by = lower->box.width() - enclosed->box.width();
        if (wider_by > 0) sign->box.left -= wider_by;
    }
    sign->extent.set(0, 0, sign->box.width(), sign->box.height());
    // The last line's ink ends "Numerator height" (at least a point) and the bar above the sign's
    // bottom; the lower box hangs "Denominator depth" under it.
    const int gap = std::max(rise, em.point);
    const int line_top = line == enclosed ? 0 : line->box.top;
    enclosed->box.offset(0, sign->box.bottom - (gap + line->extent.bottom + line_top + t));
    lower->box.offset(
        0, sign->box.bottom +
               std::max(ctempl_spacing_truncated(eqn, enclosed, spacing_denominator_depth) - trunc_to_int(em.above),
                        em.point));
    keep_right_of_edge(sign, {lower, enclosed, sign});
    finish(node, lower, last_line_baseline(enclosed));
}

// The angle along the box's left and lower sides, its bar under the last line.
void layout_angle_division(ceqn* eqn, ceq* node) {
    ceq* box = nullptr;
    ceq* sign = nullptr;
    if (!get_template_boxes(node, 2, &box, &sign)) return;
    const auto fraction_level = static_cast<spacing_index>(ceq_fraction_level(node));
    const int t = line_thickness(eqn, node, sign, fraction_level);
    cvariable_element::set_stroke_thickness(sign, t);
    sign->size_level = box->size_index();
    setup_sign_cell(eqn, node, false, 0);
    const int rise = ctempl_spacing_truncated(eqn, node, spacing_numerator_height);
    const int over = ctempl_spacing(eqn, node, spacing_bar_overhang);
    const int slant = ctempl_spacing(eqn, node, spacing_angle_division_width);
    int height = ctempl_spacing(eqn, node, spacing_angle_division_height);
    if (sign->subkind == cvariable_code_angle_division_variable) height = std::max(height, box->extent.height());

    sign->box.set(0, 0, box->box.width() + slant + 2 * over, height + rise + t);
    sign->extent = sign->box;
    box->box.offset(sign->box.width() - over - box->box.width(), 0);
    // The bar's bottom lies the thickness below the last baseline and "Numerator height", or below
    // the box's ink and a point, whichever is lower.
    const ceq* line = last_line(box);
    const float line_top = static_cast<float>(line == box ? box->box.top : line->box.top);
    const float below = std::max(line_top + static_cast<float>(rise),
                                 eqn->to_layout(1.0f) + static_cast<float>(box->extent.bottom - line->baseline));
    sign->box.offset(0, trunc_to_int(static_cast<float>(line->baseline - sign->box.height() + t) + below));
    finish(node, box, last_line_baseline(box));
}

}  // namespace

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_division_family<Code>::child_slots() const {
    if constexpr (two_boxes) {
        return k_two_box_slots;
    } else {
        return k_one_box_slots;
    }
}

template <ctempl_code Code>
ceq* ctempl_division_family<Code>::entry_box(ceq* node) const {
    ceq* first = ceq_first_child(node);
    if constexpr (Code == ctempl_code_rdivision_quotient) {
        return first != nullptr ? first->next : nullptr;
    } else {
        return first;
    }
}

template <ctempl_code Code>
int ctempl_division_family<Code>::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    if constexpr (Code == ctempl_code_division) {
        layout_division(eqn, node);
    } else if constexpr (Code == ctempl_code_division_quotient) {
        layout_division_quotient(eqn, node);
    } else if constexpr (Code == ctempl_code_rdivision) {
        layout_rdivision(eqn, node);
    } else if constexpr (Code == ctempl_code_rdivision_quotient) {
        layout_rdivision_quotient(eqn, node);
    } else {
        layout_angle_division(eqn, node);
    }
    return 0;
}

template class ctempl_division_family<ctempl_code_division>;
template class ctempl_division_family<ctempl_code_division_quotient>;
template class ctempl_division_family<ctempl_code_rdivision>;
template class ctempl_division_family<ctempl_code_rdivision_quotient>;
template class ctempl_division_family<ctempl_code_angle_division>;

const ctempl_division ctempl_division::instance;
const ctempl_division_quotient ctempl_division_quotient::instance;
const ctempl_rdivision ctempl_rdivision::instance;
const ctempl_rdivision_quotient ctempl_rdivision_quotient::instance;
const ctempl_angle_division ctempl_angle_division::instance;

namespace {

ceq* new_division(ctempl_code code, int boxes, ceq* sign) {
    ceq* node = ctempl_new_node(code);
    ceq* first = celem_box::new_node(0, 0);
    ceq_set_children(node, first);
    if (boxes == 2) ceq_append_siblings(first, celem_box::new_node(0, 0));
    ceq_append_siblings(first, sign);
    return node;
}

}  // namespace

ceq* ctempl_division::new_node() { return new_division(code, 1, cvariable_division::new_node()); }

ceq* ctempl_division_quotient::new_node() { return new_division(code, 2, cvariable_division::new_node()); }

ceq* ctempl_rdivision::new_node() { return new_division(code, 1, cvariable_rdivision::new_node()); }

ceq* ctempl_rdivision_quotient::new_node() { return new_division(code, 2, cvariable_rdivision::new_node()); }

bool ctempl_is_angle_division_sign(std::int32_t code) {
    return code == cvariable_code_angle_division || code == cvariable_code_angle_division_variable;
}

ceq* ctempl_angle_division::new_node(std::int32_t sign_code) {
    if (!ctempl_is_angle_division_sign(sign_code)) return nullptr;
    ceq* sign = cvariable_new_node(sign_code);
    return sign != nullptr ? new_division(code, 1, sign) : nullptr;
}
