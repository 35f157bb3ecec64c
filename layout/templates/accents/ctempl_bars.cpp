#include "layout/templates/accents/ctempl_bars.h"

#include <algorithm>
#include <initializer_list>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/cvariable_arrows.h"
#include "layout/stretchy/cvariable_lines.h"
#include "layout/stretchy/cvariable_wide.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

constexpr float k_percent = 100.0f;
constexpr slot k_slots[] = {slot::box(0), slot::stretchy()};

// The symbols each class makes, as the palettes offer them.
constexpr std::int32_t k_over_symbols[] = {cvariable_code_overbrace,
                                           cvariable_code_overbracket,
                                           cvariable_code_overparen,
                                           cvariable_code_horizontal_line,
                                           cvariable_code_horizontal_double_line,
                                           cvariable_code_overtilde,
                                           cvariable_code_overhat};
constexpr std::int32_t k_under_symbols[] = {cvariable_code_underbrace, cvariable_code_underbracket,
                                            cvariable_code_underparen, cvariable_code_horizontal_line,
                                            cvariable_code_horizontal_double_line};
constexpr std::int32_t k_overarrow_symbols[] = {cvariable_code_leftarrow, cvariable_code_rightarrow,
                                                cvariable_code_leftrightarrow, cvariable_code_left_harpoon_up,
                                                cvariable_code_right_harpoon_up};
constexpr std::int32_t k_underarrow_symbols[] = {cvariable_code_leftarrow, cvariable_code_rightarrow,
                                                 cvariable_code_leftrightarrow, cvariable_code_left_harpoon_down,
                                                 cvariable_code_right_harpoon_down};

std::span<const std::int32_t> symbols_of(ctempl_code code) {
    switch (code) {
        case ctempl_code_over:
            return k_over_symbols;
        case ctempl_code_under:
            return k_under_symbols;
        case ctempl_code_underarrow:
            return k_underarrow_symbols;
        default:  // the overarrow, and the centre arrow, which takes the same arrows
            return k_overarrow_symbols;
    }
}

bool head_on_right(std::int32_t code) {
    return code == cvariable_code_rightarrow || code == cvariable_code_right_harpoon_up ||
           code == cvariable_code_right_harpoon_down;
}
bool head_on_left(std::int32_t code) {
    return code == cvariable_code_leftarrow || code == cvariable_code_left_harpoon_up ||
           code == cvariable_code_left_harpoon_down;
}

std::int32_t position_of(const ceq* node) {
    const cinfo_align* a = ctempl_align_of(node);
    return a != nullptr ? a->position : 0;
}

// Whether the content's row ends with a character set in an italic face, whose slant would lean
// out past a bar or arrow of the content's own width.
bool ends_in_italic(const ceqn* eqn, ceq* content) {
    if (content->first_child == nullptr) return false;
    const ceq* last = ceq_last_sibling(content->first_child);
    return last->kind == ceq_kind_char && (eqn->face_for_node(last) & myfont_italic) != 0;
}

// Overhangs too short to make one point together with the content grow evenly until they do.
// `short_by` is the content's width with the overhangs less one point (negative when short).
int growth_to_one_point(float short_by) { return -(trunc_to_int(short_by) / 2); }

void move_both(ceq* a, ceq* b, int dx) {
    a->box.offset(dx, 0);
    b->box.offset(dx, 0);
}

// The ink of a symbol whose length the template set covers its whole box.
void ink_is_box(ceq* symbol) { symbol->extent.set(0, 0, symbol->box.width(), symbol->box.height()); }

// The thickness of a single or double line: "Line thickness" (rounded over the content, truncated
// under it), thicker by the bold adjustment (a plain percentage) when the line is bold; at least
// one unit.
int line_thickness(const ceqn* eqn, const ceq* node, const ceq* line, bool over, float* exact_out = nullptr) {
    float exact = ctempl_spacing_exact(eqn, node, spacing_over_under_line_thickness);
    int t = over ? round_to_int(exact) : trunc_to_int(exact);
    if ((eqn->face_for_node(line) & myfont_bold) != 0) {
        const float bolder = 1.0f + eqn->spacings[spacing_bold_line_adjustment].value / k_percent;
        t = round_to_int(static_cast<float>(t) * bolder);
        exact *= bolder;
    }
    if (exact_out != nullptr) *exact_out = exact;
    return std::max(t, 1);
}

// Where a bar or arrow's baseline stands nested over (under) the outermost one in the content, in
// the content's frame; false when the rule is off ("Nested bar/arrow gap" not above 0) or the
// content's outermost part is no bar or arrow of that side.
bool nested_bar(const ceqn* eqn, const ceq* content, float nested_gap, bool over, int& h) {
    if (nested_gap <= 0.0f) return false;
    return over ? ceq_find_nested_over_bar(eqn, content, h) : ceq_find_nested_under_bar(eqn, content, h);
}

void layout_bar(ceqn* eqn, ceq* node, ceq* content, ceq* bar, bool stretches, bool over) {
    const float one = eqn->to_layout(1.0f);
    const float embellishment =
        ctempl_spacing_exact(eqn, node, over ? spacing_over_under_height : spacing_over_under_depth);
    const float gap = std::max(
        ctempl_spacing_exact(eqn, node, over ? spacing_over_under_min_gap_above : spacing_over_under_min_gap_below),
        0.0f);
    const float nested_gap = ctempl_spacing_exact(eqn, node, spacing_nested_bar_gap);
    int least = ctempl_spacing(eqn, node, spacing_min_line_width);
    if (over) least = std::max(least, 1);
    int left = ctempl_spacing(eqn, node, spacing_over_under_left_overhang);
    int right = ctempl_spacing(eqn, node, spacing_over_under_right_overhang);

    const int width = content->box.width();
    if (stretches) {
        if (const cvariable_hline* line = cvariable_hline::of(bar)) {
            float exact = 0.0f;
            line->stretch(eqn, bar, width, line_thickness(eqn, node, bar, over, &exact));
            cvariable_element::set_stroke_thickness(bar, bar->code, exact);
        } else if (const cvariable_element* symbol = cvariable_element::of(bar)) {
            symbol->stretch(eqn, bar, content);
        }
    }

    // Length: the content and both overhangs, at least a point over the content and at least the
    // least line width under it.
    if (over) {
        const float length = static_cast<float>(width + left + right);
        if (length < one) {
            const int grow = growth_to_one_point(length - one);
            left += grow;
            right += grow;
        }
    } else {
        const int length = bar->box.width() + left + right;
        if (length < least) {
            const int grow = (least - length) / 2;
            left += grow;
            right += grow;
        }
    }
    bar->box.right = bar->box.left + std::max(width + left + right, least);

    // Across: centred on the content, shifted by half the difference of the overhangs; nothing
    // starts left of where the content started.
    const int start = content->box.left;
    bar->box.offset((width - bar->box.width()) / 2, 0);
    if (left != right) bar->box.offset(-((left - right) / 2), 0);
    if (start > bar->box.left) move_both(content, bar, start - bar->box.left);
    if (over && ends_in_italic(eqn, content))
        bar->box.right += ctempl_spacing(eqn, node, spacing_over_under_italic_overhang);
    ink_is_box(bar);

    // Down: the bar's baseline at least the embellishment height above the content's baseline (or
    // its depth below), with at least the least gap to the content's ink; nested in another bar, the
    // nested gap between the two bars' baselines instead of the gap to the ink.
    int h = 0;
    const float b = static_cast<float>(bar->baseline);
    const bool nested = nested_bar(eqn, content, nested_gap, over, h);
    if (over) {
        const float by_baseline = b + embellishment - static_cast<float>(content->baseline);
        const float by_ink =
            nested ? b + nested_gap - static_cast<float>(h) : b + gap - static_cast<float>(content->extent.top);
        content->box.offset(0, round_to_int(std::max(by_baseline, by_ink)));
    } else {
        const float by_baseline = static_cast<float>(content->baseline) + embellishment - b;
        const float by_ink =
            nested ? static_cast<float>(h) + nested_gap - b : static_cast<float>(ink_bottom(content)) + gap;
        bar->box.offset(0, round_to_int(std::max(by_baseline, by_ink)));
    }
}

void layout_arrow(ceqn* eqn, ceq* node, ceq* content, ceq* arrow, bool stretches, ctempl_code code) {
    const bool over = code == ctempl_code_overarrow;
    const bool under = code == ctempl_code_underarrow;
    const std::int32_t symbol = arrow->subkind;
    const bool both_ways = symbol == cvariable_code_leftrightarrow;
    const float one = eqn->to_layout(1.0f);
    int head = ctempl_spacing(eqn, node, spacing_arrow_head_overhang);
    int tail = ctempl_spacing(eqn, node, spacing_arrow_tail_overhang);
    int least = ctempl_spacing(eqn, node, spacing_min_arrow_width);
    if (over) least = std::max(least, 1);

    const int width = content->box.width();
    if (stretches) {
        // A two-headed arrow has a head at both ends and no tail.
        const int ends = both_ways ? 2 * head : head + tail;
        if (static_cast<float>(width + ends) < one) {
            const int grow = growth_to_one_point(static_cast<float>(width + ends) - one);
            head += grow;
            if (!both_ways) tail += grow;
        }
        const int length = std::max(width + (both_ways ? 2 * head : head + tail), least);
        if (const auto* a = dynamic_cast<const cvariable_arrow*>(cvariable_element::of(arrow)))
            a->stretch(eqn, arrow, static_cast<std::uint32_t>(std::max(length, 0)));
    }

    // Across: the narrower of the content and the arrow is centred on the wider; then the arrow
    // reaches further on its head's side by half the difference of the overhangs, and nothing is
    // left of where the wider started.
    if (content->box.width() < arrow->box.width()) {
        content->box.offset((arrow->box.width() - content->box.width()) / 2, 0);
    } else {
        arrow->box.offset((content->box.width() - arrow->box.width()) / 2, 0);
    }
    if (head != tail && !both_ways) {
        const int s = over ? round_to_int(static_cast<float>(head - tail) / 2.0f) : (head - tail) / 2;
        const bool arrow_narrower = arrow->box.left > content->box.left;
        if (head_on_right(symbol)) {
            if (arrow_narrower) {
                arrow->box.offset(s, 0);
            } else {
                content->box.offset(-s, 0);
                if (content->box.left < arrow->box.left) move_both(content, arrow, arrow->box.left - content->box.left);
            }
        } else if (head_on_left(symbol)) {
            if (arrow_narrower) {
                arrow->box.offset(-s, 0);
                if (arrow->box.left < content->box.left) move_both(content, arrow, content->box.left - arrow->box.left);
            } else {
                content->box.offset(s, 0);
            }
        }
    }
    if (over && ends_in_italic(eqn, content)) {
        arrow->box.right += ctempl_spacing(eqn, node, spacing_arrow_italic_overhang);
        ink_is_box(arrow);
    }

    // Down: as for bars, with the arrow's own height and depth; the centre arrow's baseline on the
    // middle of the content.
    int h = 0;
    const float b = static_cast<float>(arrow->baseline);
    const float nested_gap = ctempl_spacing_exact(eqn, node, spacing_nested_bar_gap);
    if (over) {
        const float gap = ctempl_spacing_exact(eqn, node, spacing_over_under_min_gap_above);
        const float height = ctempl_spacing_exact(eqn, node, spacing_overarrow_height);
        const float by_ink = b + gap - static_cast<float>(content->extent.top);
        const float down = nested_bar(eqn, content, nested_gap, true, h)
                               ? std::max(by_ink, b + nested_gap - static_cast<float>(h))
                               : std::max(b + height - static_cast<float>(content->baseline), by_ink);
        content->box.offset(0, round_to_int(down));
    } else if (under) {
        const float gap = std::max(ctempl_spacing_exact(eqn, node, spacing_over_under_min_gap_below), 0.0f);
        const float depth = ctempl_spacing_exact(eqn, node, spacing_underarrow_depth);
        const float by_baseline = static_cast<float>(content->baseline) + depth - b;
        const float down = nested_bar(eqn, content, nested_gap, false, h)
                               ? std::max(by_baseline, static_cast<float>(h) + nested_gap - b)
                               : std::max(by_baseline, static_cast<float>(content->extent.bottom) + gap - b);
        arrow->box.offset(0, round_to_int(down));
    } else {
        const float middle = static_cast<float>(content->box.top + content->box.bottom) * 0.5f;
        arrow->box.offset(0, round_to_int(middle - b));
    }
}

}  // namespace

template <ctempl_code Code>
bool ctempl_bar<Code>::makes_symbol(std::int32_t symbol_code) {
    const auto symbols = symbols_of(Code);
    return std::find(symbols.begin(), symbols.end(), symbol_code) != symbols.end();
}

template <ctempl_code Code>
ceq* ctempl_bar<Code>::new_node(std::int32_t symbol_code) {
    if (!makes_symbol(symbol_code)) return nullptr;
    ceq* symbol = cvariable_new_node(symbol_code);
    if (symbol == nullptr) return nullptr;
    ceq* node = ctempl_new_node(Code);
    ceq* content = celem_box::new_node(0, 0);
    ceq_set_children(node, content);
    ceq_append_siblings(content, symbol);
    return node;
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_bar<Code>::child_slots() const {
    return k_slots;
}

template <ctempl_code Code>
int ctempl_bar<Code>::layout(ceqn* eqn, ceq* node) const {
    ceq* content = nullptr;
    ceq* symbol = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 2, &content, &symbol)) return 0;
    ctempl_setup_cell(eqn, node);
    const bool stretches = makes_symbol(symbol->subkind);
    if constexpr (Code == ctempl_code_over || Code == ctempl_code_under) {
        layout_bar(eqn, node, content, symbol, stretches, Code == ctempl_code_over);
    } else {
        layout_arrow(eqn, node, content, symbol, stretches, Code);
    }
    ctempl_finish_layout(node, 0);
    node->baseline = ctempl_aligned_baseline(node, content, position_of(node));
    return 0;
}

template class ctempl_bar<ctempl_code_over>;
template class ctempl_bar<ctempl_code_under>;
template class ctempl_bar<ctempl_code_overarrow>;
template class ctempl_bar<ctempl_code_underarrow>;
template class ctempl_bar<ctempl_code_centerarrow>;

const ctempl_over ctempl_over::instance;
const ctempl_under ctempl_under::instance;
const ctempl_overarrow ctempl_overarrow::instance;
const ctempl_underarrow ctempl_underarrow::instance;
const ctempl_centerarrow ctempl_centerarrow::instance;
