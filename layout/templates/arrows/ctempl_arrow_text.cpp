#include "layout/templates/arrows/ctempl_arrow_text.h"

#include <algorithm>
#include <initializer_list>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_values.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/arrows/arrow_geometry.h"
#include "layout/stretchy/cvariable_arrows.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

constexpr slot k_over_slots[] = {slot::box(2, slot::level::script), slot::stretchy()};
constexpr slot k_under_slots[] = {slot::box(1, slot::level::script), slot::stretchy()};
constexpr slot k_under_over_slots[] = {slot::box(1, slot::level::script), slot::box(2, slot::level::script),
                                       slot::stretchy()};
// An inserted arrow takes the symbol level of the typing size.
constexpr slot k_over_insertion[] = {slot::box(2, slot::level::script), slot::stretchy(slot::level::symbol)};
constexpr slot k_under_insertion[] = {slot::box(1, slot::level::script), slot::stretchy(slot::level::symbol)};
constexpr slot k_under_over_insertion[] = {slot::box(1, slot::level::script), slot::box(2, slot::level::script),
                                           slot::stretchy(slot::level::symbol)};

// Where the right arrowhead's shaft joins stand in an arrow's box: the head's outline scaled to the
// template's level. The outline is the one the arrow draws with, so an outline that cannot size an
// arrow (no scale, too few points: the arrow geometry's rule, checked here at every layout rather
// than trusted to whoever stored it) gives way to the built-in head.
struct head_joins {
    float k = 0.0f;      // layout units per outline unit
    float first = 0.0f;  // the first outline point's depth below the arrow's top
    float last = 0.0f;   // the last one's
};

head_joins joins_of(const ceqn& eqn, const ceq* node) {
    const ceqn_glyph* head = &arrow_right_head(eqn);
    const mypoint* first = head->count > 0 ? head->point_at(0) : nullptr;
    const mypoint* last = head->count > 0 ? head->point_at(head->count - 1) : nullptr;
    if (first == nullptr || last == nullptr) {
        head = ceqn_default_arrow_right();
        first = head->point_at(0);
        last = head->point_at(head->count - 1);
    }
    head_joins j;
    j.k = arrow_glyph_scale(eqn, node->size_index(), head->value);
    j.first = static_cast<float>(first->y) * j.k;
    j.last = static_cast<float>(last->y) * j.k;
    return j;
}

// The under-and-over class leaves the single harpoons as they are; the others stretch every
// horizontal arrow.
void stretch_arrow(ceqn* eqn, ceq* arrow, bool only_made_codes, int length) {
    if (only_made_codes && !ctempl_is_text_arrow(arrow->subkind)) return;
    const auto* c = dynamic_cast<const cvariable_arrow*>(cvariable_element::of(arrow));
    if (c != nullptr) c->stretch(eqn, arrow, static_cast<std::uint32_t>(std::max(length, 0)));
}

// The last line of a multi-line box, else the box itself; the first line likewise.
const ceq* last_line(const ceq* text) {
    if (text->kind != ceq_kind_multibox || text->first_child == nullptr) return text;
    return ceq_last_sibling(text->first_child);
}
const ceq* first_line(const ceq* text) {
    if (text->kind != ceq_kind_multibox || text->first_child == nullptr) return text;
    return text->first_child;
}

// The text over the arrow: the head's first join `out` below the text's last baseline, `out` being
// "Long arrow over gap" or, when the text's ink reaches deeper, that depth.
void set_arrow_under_text(ceqn* eqn, ceq* node, const ceq* text, ceq* arrow, const head_joins& h) {
    const int gap = ctempl_spacing(eqn, node, spacing_long_arrow_over_gap);
    const ceq* line = last_line(text);
    const int last_baseline = text->box.top + (line == text ? text->baseline : line->box.top + line->baseline);
    const int out = std::max(gap, ink_bottom(text) - last_baseline);
    arrow->box.offset(0, trunc_to_int(static_cast<double>(last_baseline) + out - h.first));
}

// The text under the arrow: its top at the shaft's lower edge, its first baseline "Long arrow under
// gap" (at the text's own size) below that edge when the gap is the deeper, and its ink never above
// the arrow's bottom.
void set_text_under_arrow(ceqn* eqn, ceq* text, const ceq* arrow, const head_joins& h, bool rounded_gap) {
    const int gap = rounded_gap ? ctempl_spacing(eqn, text, spacing_long_arrow_under_gap)
                                : ctempl_spacing_truncated(eqn, text, spacing_long_arrow_under_gap);
    int s = gap - first_line(text)->baseline;
    if (s < 1) s = 0;
    text->box.offset(0, trunc_to_int(static_cast<double>(arrow->box.bottom) - h.last + s));
    const int overlap = arrow->box.bottom - ink_top(text);
    if (overlap > 0) text->box.offset(0, overlap);
}

void centre_on(const ceq* arrow, ceq* text) { text->box.offset((arrow->box.width() - text->box.width()) / 2, 0); }

// The arrow's middle on the centre of the template's font cell.
void finish(ceq* node, const ceq* arrow) {
    ctempl_finish_layout(node, axis_baseline(arrow->box.top, arrow->box.bottom, node->cell.ascent, node->cell.descent));
}

// The template with its text boxes (subkinds in child order, at the script level) and the arrow;
// null for a code outside the arrow list.
ceq* new_arrow_template(ctempl_code code, std::int32_t arrow_code, std::initializer_list<std::int32_t> box_subkinds) {
    if (!ctempl_is_text_arrow(arrow_code)) return nullptr;
    ceq* node = ctempl_new_node(code);
    ceq* first = nullptr;
    for (const std::int32_t subkind : box_subkinds) {
        ceq* box = ceq_new_box(subkind, 1);
        if (first == nullptr) {
            ceq_set_children(node, box);
            first = box;
        } else {
            ceq_append_siblings(first, box);
        }
    }
    ceq_append_siblings(first, cvariable_new_node(arrow_code));
    return node;
}

}  // namespace

bool ctempl_is_text_arrow(std::int32_t code) { return cvariable_carries_text(code); }

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_arrow_text<Code>::child_slots() const {
    if constexpr (!with_under) return k_over_slots;
    if constexpr (!with_over) return k_under_slots;
    return k_under_over_slots;
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_arrow_text<Code>::insertion_slots() {
    if constexpr (!with_under) return k_over_insertion;
    if constexpr (!with_over) return k_under_insertion;
    return k_under_over_insertion;
}

template <ctempl_code Code>
int ctempl_arrow_text<Code>::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr) return 0;
    ceq* lower = nullptr;
    ceq* upper = nullptr;
    ceq* arrow = nullptr;
    if constexpr (with_over && with_under) {
        if (!get_template_boxes(node, 3, &lower, &upper, &arrow)) return 0;
    } else if constexpr (with_over) {
        if (!get_template_boxes(node, 2, &upper, &arrow)) return 0;
    } else {
        if (!get_template_boxes(node, 2, &lower, &arrow)) return 0;
    }
    ctempl_setup_cell(eqn, node);
    if constexpr (with_over && with_under) {
        // The under-and-over template's font cell is measured at a whole point size.
        node->cell.size = static_cast<float>(round_to_int(node->cell.size));
        node->cell.myfont::measure(static_cast<float>(eqn->scale));
    }

    // The arrow reaches "Long arrow length" beyond the wider text on either side.
    const float reach = ctempl_spacing_exact(eqn, node, spacing_long_arrow_length);
    int widest = 0;
    if (upper != nullptr) widest = std::max(widest, upper->box.width());
    if (lower != nullptr) widest = std::max(widest, lower->box.width());
    stretch_arrow(eqn, arrow, with_over && with_under, trunc_to_int(static_cast<float>(widest) + 2.0f * reach));

    const head_joins h = joins_of(*eqn, node);
    if (upper != nullptr) {
        set_arrow_under_text(eqn, node, upper, arrow, h);
        centre_on(arrow, upper);
    }
    if (lower != nullptr) {
        centre_on(arrow, lower);
        set_text_under_arrow(eqn, lower, arrow, h, with_over);
    }
    finish(node, arrow);
    return 0;
}

template class ctempl_arrow_text<ctempl_code_arrow_over_box>;
template class ctempl_arrow_text<ctempl_code_arrow_under_box>;
template class ctempl_arrow_text<ctempl_code_arrow_under_over_box>;

const ctempl_arrow_over_box ctempl_arrow_over_box::instance;
const ctempl_arrow_under_box ctempl_arrow_under_box::instance;
const ctempl_arrow_under_over_box ctempl_arrow_under_over_box::instance;

ceq* ctempl_arrow_over_box::new_node(std::int32_t arrow_code) { return new_arrow_template(code, arrow_code, {2}); }

ceq* ctempl_arrow_under_box::new_node(std::int32_t arrow_code) { return new_arrow_template(code, arrow_code, {1}); }

ceq* ctempl_arrow_under_over_box::new_node(std::int32_t arrow_code) {
    // The lower text first.
    return new_arrow_template(code, arrow_code, {1, 2});
}
