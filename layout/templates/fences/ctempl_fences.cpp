#include "layout/templates/fences/ctempl_fences.h"

#include <algorithm>
#include <initializer_list>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_element.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/delimiters/fence_geometry.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

constexpr float k_percent = 100.0f;
// Every mid bar is at least this tall, in points.
constexpr float k_least_bar_points = 2.0f;

// Fence alignment modes (cinfo_align mode).
enum fence_mode : std::int32_t {
    mode_balanced = 0,
    mode_adjusted = 1,
    mode_centred = 2,
    mode_semi_fixed = 3,
    mode_axis_semi_fixed = 4,
    mode_fixed = 5,
};

constexpr slot k_one_delimiter[] = {slot::box(0), slot::stretchy()};
constexpr slot k_two_delimiters[] = {slot::box(0), slot::stretchy(), slot::stretchy()};
constexpr slot k_mid_slots[] = {slot::box(0), slot::box(0), slot::stretchy()};

bool is_bold(const ceqn* eqn, const ceq* node) { return (eqn->face_for_node(node) & myfont_bold) != 0; }

// The stroke thickness of drawn delimiters and bars: "Line thickness", thicker by the bold
// adjustment (a plain percentage) when the symbol is bold, never below one unit.
// `exact`, when given, receives the thickness before it was made whole.
int stroke_thickness(const ceqn* eqn, const ceq* fence, const ceq* symbol, float* exact = nullptr) {
    int t = ctempl_spacing(eqn, fence, spacing_fence_line_thickness);
    float e = ctempl_spacing_exact(eqn, fence, spacing_fence_line_thickness);
    if (is_bold(eqn, symbol)) {
        const float bolder = 1.0f + eqn->spacings[spacing_bold_line_adjustment].value / k_percent;
        t = round_to_int(static_cast<float>(t) * bolder);
        e *= bolder;
    }
    if (exact != nullptr) *exact = e;
    return std::max(t, 1);
}

// Bars stand closer to what they fence than the other delimiters.
int gap_beside(const ceqn* eqn, const ceq* fence, const ceq* delimiter) {
    return ctempl_is_fence_bar(delimiter->subkind) ? ctempl_spacing(eqn, fence, spacing_line_horizontal_gap)
                                                   : ctempl_spacing(eqn, fence, spacing_fence_horizontal_gap);
}

void stretch_beside(ceqn* eqn, ceq* delimiter, ceq* box, int thickness, float exact) {
    if (const cvariable_element* v = cvariable_element::of(delimiter)) v->stretch(eqn, delimiter, box);
    cvariable_element::set_stroke_thickness(delimiter, thickness, exact);
}

// A fence node with its box (or boxes) and its symbols; null, with nothing left over, when a symbol
// cannot be made.
ceq* new_fence(ctempl_code code, int boxes, std::initializer_list<std::int32_t> symbols) {
    ceq* node = ctempl_new_node(code);
    ceq* first = celem_box::new_node(0, 0);
    ceq_set_children(node, first);
    for (int i = 1; i < boxes; ++i) ceq_append_siblings(first, celem_box::new_node(0, 0));
    for (const std::int32_t s : symbols) {
        ceq* symbol = cvariable_new_node(s);
        if (symbol == nullptr) {
            ceq_free_tree(node);
            return nullptr;
        }
        ceq_append_siblings(first, symbol);
    }
    return node;
}

// The mid bar's width: its strokes with one point between neighbours.
int bar_width(std::int32_t code, int t, int point) {
    switch (code) {
        case cvariable_code_vertical_double_line:
            return point + 2 * t;
        case cvariable_code_vertical_triple_line:
            return 2 * point + 3 * t;
        default:
            return t;
    }
}

}  // namespace

bool ctempl_is_fence_delimiter(std::int32_t code) {
    switch (code) {
        case cvariable_code_lparen:
        case cvariable_code_rparen:
        case cvariable_code_lbracket:
        case cvariable_code_rbracket:
        case cvariable_code_lbrace:
        case cvariable_code_rbrace:
        case cvariable_code_langle:
        case cvariable_code_rangle:
        case cvariable_code_lfloor:
        case cvariable_code_rfloor:
        case cvariable_code_lceil:
        case cvariable_code_rceil:
        case cvariable_code_lbbracket:
        case cvariable_code_rbbracket:
        case cvariable_code_lopenbracket:
        case cvariable_code_ropenbracket:
            return true;
        default:
            return ctempl_is_fence_bar(code);
    }
}

bool ctempl_is_fence_bar(std::int32_t code) {
    return code == cvariable_code_vertical_line || code == cvariable_code_vertical_double_line ||
           code == cvariable_code_vertical_triple_line;
}

// --- Left, right and left-right fences ------------------------------------------------------------

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_delimited_fence<Code>::child_slots() const {
    if constexpr (Code == ctempl_code_left_right) {
        return k_two_delimiters;
    } else {
        return k_one_delimiter;
    }
}

template <ctempl_code Code>
int ctempl_delimited_fence<Code>::layout(ceqn* eqn, ceq* node) const {
    constexpr bool both = Code == ctempl_code_left_right;
    ceq* box = nullptr;
    ceq* first = nullptr;  // the left delimiter, or the only one
    ceq* second = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, both ? 3 : 2, &box, &first, &second)) return 0;
    for (ceq* c = node->first_child; c != nullptr; c = c->next) {
        if (c->size_level == node->size_index()) continue;
        c->size_level = node->size_index();
        // A box an edit gave another level was laid out (before the fence) at that one: it is laid
        // out again at the level it keeps here, as a layout from scratch finds it.
        if (c->kind == ceq_kind_box) eqn->layout_node(c);
    }

    float exact = 0.0f;
    const int t = stroke_thickness(eqn, node, first, &exact);
    ctempl_setup_cell(eqn, node);

    // An empty box is widened to the least width; a narrow one is moved by half the shortfall
    // (between two delimiters the right one keeps the whole slot, below).
    const int least = Code == ctempl_code_right ? ctempl_spacing(eqn, node, spacing_fence_min_field_width)
                                                : ctempl_spacing_truncated(eqn, node, spacing_fence_min_field_width);
    const int width = box->box.width();
    if (width < least) {
        if (box->first_child != nullptr) {
            box->box.offset((least - width) / 2, 0);
        } else {
            box->box.right = box->box.left + least;
            box->extent.right = box->extent.left + least;
        }
    }

    stretch_beside(eqn, first, box, t, exact);
    if (both) stretch_beside(eqn, second, box, t, exact);
    if (both && box->box.width() < least) second->box.offset(least - (least - width) / 2 - width, 0);

    // One baseline: whichever of the box and the (left) delimiter stands higher moves down.
    const int d = first->baseline - box->baseline;
    if (d >= 0) {
        box->box.offset(0, d);
    } else {
        first->box.offset(0, -d);
        if (both) second->box.offset(0, -d);
    }

    if constexpr (Code == ctempl_code_right) {
        first->box.offset(line_right_of(box->box, gap_beside(eqn, node, first)), 0);
    } else {
        box->box.offset(line_right_of(first->box, gap_beside(eqn, node, first)), 0);
        if (both) second->box.offset(line_right_of(box->box, gap_beside(eqn, node, second)), 0);
    }
    ctempl_finish_layout(node, baseline_y(first));
    return 0;
}

template <ctempl_code Code>
ceqn_row_gap_traits ctempl_delimited_fence<Code>::row_gap_traits(const ceq* node) const {
    // Only a fence that closes on its right has a closing delimiter: its last stretchy child.
    if (node == nullptr || ctempl_traits_of(Code)->right != spacing_class_closing) return {};
    const ceq* closing = nullptr;
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) {
        if (c->kind == ceq_kind_stretchy) closing = c;
    }
    const bool curved =
        closing != nullptr && (closing->subkind == cvariable_code_rparen || closing->subkind == cvariable_code_rbrace ||
                               closing->subkind == cvariable_code_rangle);
    return {.curved_closing = curved};
}

template class ctempl_delimited_fence<ctempl_code_left_right>;
template class ctempl_delimited_fence<ctempl_code_left>;
template class ctempl_delimited_fence<ctempl_code_right>;

const ctempl_left_right ctempl_left_right::instance;
const ctempl_left ctempl_left::instance;
const ctempl_right ctempl_right::instance;

ceq* ctempl_left_right::new_node(std::int32_t left_code, std::int32_t right_code) {
    if (!ctempl_is_fence_delimiter(left_code) || !ctempl_is_fence_delimiter(right_code)) return nullptr;
    return new_fence(code, 1, {left_code, right_code});
}

ceq* ctempl_left::new_node(std::int32_t delimiter) {
    if (!ctempl_is_fence_delimiter(delimiter)) return nullptr;
    return new_fence(code, 1, {delimiter});
}

ceq* ctempl_right::new_node(std::int32_t delimiter) {
    if (!ctempl_is_fence_delimiter(delimiter)) return nullptr;
    return new_fence(code, 1, {delimiter});
}

// --- Mid fence ---------------------------------------------------------------------------------------

const ctempl_mid ctempl_mid::instance;

ceq* ctempl_mid::new_node(std::int32_t bar_code) {
    if (!ctempl_is_fence_bar(bar_code)) return nullptr;
    return new_fence(code, 2, {bar_code});
}

std::span<const ctempl_child_slot> ctempl_mid::child_slots() const { return k_mid_slots; }

int ctempl_mid::layout(ceqn* eqn, ceq* node) const {
    ceq* a = nullptr;
    ceq* b = nullptr;
    ceq* bar = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 3, &a, &b, &bar)) return 0;
    const cinfo_align* align = ctempl_align_of(node);
    const std::int32_t mode = align != nullptr ? align->mode : 0;
    const std::int32_t level = fence_height_level(node);

    const int g2 = ctempl_spacing(eqn, node, spacing_line_horizontal_gap);
    float exact = 0.0f;
    const int t = stroke_thickness(eqn, node, bar, &exact);
    const float unit = ctempl_spacing_exact(eqn, node, spacing_fence_height_increment);
    const float least = eqn->to_layout(k_least_bar_points);
    int over = ctempl_spacing_truncated(eqn, node, spacing_fence_height_adjustment);
    const int ink = std::max(a->extent.height(), b->extent.height());
    // A negative overhang shortens the bar down to the least height, and no further.
    if (over < 0 && static_cast<float>(ink + 2 * over) < least)
        over = trunc_to_int((least - static_cast<float>(ink)) * 0.5f);

    ctempl_setup_cell(eqn, node);
    const float size = eqn->to_layout(node->cell.size);
    const float below_pct = eqn->spacings[spacing_baseline_displacement].value;
    const float ascent = size * (k_percent - below_pct) / k_percent;
    const float descent = size * below_pct / k_percent;
    const float axis = ascent - (ascent + descent) / 2.0f;  // the fence centre above the baseline
    const float steps = static_cast<float>(level) * unit;
    const int point = trunc_to_int(eqn->to_layout(1.0f));
    const auto on_axis = [&](int h) { return trunc_to_int(static_cast<float>(h / 2) + axis); };

    float height = 0;
    int baseline = 0;
    switch (mode) {
        case mode_balanced: {
            const int asc = std::max(a->baseline, b->baseline);
            const int desc = std::max(a->extent.bottom - a->baseline, b->extent.bottom - b->baseline);
            height = steps + static_cast<float>(over + asc + desc + over);
            baseline = asc + over;
            break;
        }
        case mode_adjusted:
            height = steps + static_cast<float>(2 * over + std::max(a->extent.bottom, b->extent.bottom));
            break;
        case mode_centred: {
            const int ca = eqn->node_center_y(a);
            const int cb = eqn->node_center_y(b);
            const int half = std::max({ca, cb, a->extent.bottom - ca, b->extent.bottom - cb});
            height = steps + static_cast<float>(2 * (half + over));
            break;
        }
        case mode_semi_fixed:
        case mode_axis_semi_fixed: {
            // The bar grows in whole height units as the content outgrows the font size.
            int grown = 0;
            if (unit > 0) {
                const int n = round_to_int((static_cast<float>(ink) - size) / unit);
                grown = std::max(round_to_int(static_cast<float>(n) * unit), 0);
            }
            height = steps + static_cast<float>(trunc_to_int(size) + 2 * over + grown);
            break;
        }
        case mode_fixed:
            height = steps + size + static_cast<float>(2 * over);
            baseline = trunc_to_int(steps * (k_percent - below_pct) / k_percent + static_cast<float>(over) + ascent);
            break;
        default:
            break;
    }
    const bool known = mode >= mode_balanced && mode <= mode_fixed;
    const int h = known ? trunc_to_int(std::max(height, least)) : 0;
    if (mode == mode_adjusted || mode == mode_centred || mode == mode_semi_fixed || mode == mode_axis_semi_fixed)
        baseline = on_axis(h);
    // Where each box's baseline is taken to lie. In the axis-centred semi-fixed mode the deeper box
    // (the second when they reach equally low) is centred on the axis too: only for its place here,
    // so that its own baseline stays what its layout gave it, and a later layout in which the other
    // box has become the deeper one starts from the same baselines as a first one.
    int base_a = a->baseline;
    int base_b = b->baseline;
    if (mode == mode_axis_semi_fixed) {
        if (a->extent.bottom > b->extent.bottom) {
            base_a = on_axis(a->box.height());
        } else {
            base_b = on_axis(b->box.height());
        }
    }
    bar->box.set(0, 0, bar_width(bar->subkind, t, point), h);
    bar->extent = bar->box;
    bar->baseline = baseline;
    cvariable_element::set_stroke_thickness(bar, t, exact);

    bar->box.offset(line_right_of(a->box, g2), 0);
    b->box.offset(line_right_of(bar->box, g2), 0);

    // One baseline for the three: the deepest of them sets it.
    const int common = std::max({base_a, base_b, bar->baseline});
    a->box.offset(0, common - base_a);
    b->box.offset(0, common - base_b);
    bar->box.offset(0, common - bar->baseline);
    ctempl_finish_layout(node, common);
    return 0;
}
