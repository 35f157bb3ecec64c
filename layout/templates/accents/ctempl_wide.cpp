/*
 * Lays out two templates that stack one child over another and centre the narrower one across the
 * wider: the wide-symbol template and buildrel. Each layout first gets its two children with
 * get_template_boxes. On a null equation or a wrong child shape it returns 0 without change.
 * Otherwise it sets up the font cell, moves only the lower child down, and gives
 * ctempl_finish_layout that lower child's baseline. The wide template lays out its own symbol
 * before placing the content, and buildrel passes its size level on to both boxes.
 */
#include "layout/templates/accents/ctempl_wide.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/geometry/placement.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

constexpr slot k_wide_slots[] = {slot::box(0), slot::element("\\VS", ceq_kind_widesymbol, false)};
constexpr slot k_buildrel_slots[] = {slot::box(0), slot::box(0)};

// The narrower box centred on the wider.
void centre_boxes(ceq* a, ceq* b) {
    // Halving is integer: a difference of 7 moves the narrower box 3 units and leaves the odd unit
    // on its right. Equal widths take the else branch with an offset of zero.
    if (a->box.width() > b->box.width()) {
        b->box.offset((a->box.width() - b->box.width()) / 2, 0);
    } else {
        a->box.offset((b->box.width() - a->box.width()) / 2, 0);
    }
}

}  // namespace

const ctempl_wide ctempl_wide::instance;
const ctempl_buildrel ctempl_buildrel::instance;

ceq* ctempl_wide::new_node(std::int32_t symbol) {
    // Made with the false flag, unlike buildrel's node, and the class also reports no alignment
    // record.
    ceq* node = ctempl_new_node(code, false);
    ceq* content = ceq_new_box(0, 0);
    ceq_set_children(node, content);
    ceq_append_siblings(content, celem_widesymbol::new_node(symbol));
    return node;
}

std::span<const ctempl_child_slot> ctempl_wide::child_slots() const { return k_wide_slots; }

int ctempl_wide::layout(ceqn* eqn, ceq* node) const {
    ceq* content = nullptr;
    ceq* symbol = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 2, &content, &symbol)) return 0;
    ctempl_setup_cell(eqn, node);
    const float height = ctempl_spacing_exact(eqn, node, spacing_over_under_height);
    // A negative minimum gap is clamped to zero, so the content's ink never rises into the
    // symbol's.
    const float gap = std::max(ctempl_spacing_exact(eqn, node, spacing_over_under_min_gap_above), 0.0f);
    // The symbol measures its glyph at its own size (the template's level).
    celem_widesymbol::instance.layout(eqn, symbol);
    // Centring needs the symbol's measured width, so it must follow the symbol's own layout.
    centre_boxes(content, symbol);
    // The content's ink at least the gap below the symbol's, its baseline at least "Embellishment
    // height" below the symbol's.
    const float by_ink = static_cast<float>(symbol->extent.bottom) + gap - static_cast<float>(content->extent.top);
    const float by_baseline = static_cast<float>(symbol->baseline) + height - static_cast<float>(content->baseline);
    // The content only moves down, by whichever demand is larger. With symbol ink bottom 10, gap 2
    // and content ink top 4, by_ink is 8. With symbol baseline 12, height 6 and content baseline
    // 15, by_baseline is 3. The content moves 8.
    content->box.offset(0, trunc_to_int(std::max(by_ink, by_baseline)));
    // The template's baseline is the content's, so the symbol stands above the line of text.
    ctempl_finish_layout(node, baseline_y(content));
    return 0;
}

ceq* ctempl_buildrel::new_node() {
    ceq* node = ctempl_new_node(code);
    ceq* upper = ceq_new_box(0, 0);
    ceq_set_children(node, upper);
    ceq_append_siblings(upper, ceq_new_box(0, 0));
    return node;
}

std::span<const ctempl_child_slot> ctempl_buildrel::child_slots() const { return k_buildrel_slots; }

int ctempl_buildrel::set_size_level(ceq* node, int level) const {
    ceq* upper = nullptr;
    ceq* lower = nullptr;
    // On a malformed node neither box is sized and 0 is still returned.
    if (!get_template_boxes(node, 2, &upper, &lower)) return 0;
    celem_box::instance.set_size_level(upper, level);
    celem_box::instance.set_size_level(lower, level);
    return 0;
}

int ctempl_buildrel::layout(ceqn* eqn, ceq* node) const {
    ceq* upper = nullptr;
    ceq* lower = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 2, &upper, &lower)) return 0;
    ctempl_setup_cell(eqn, node);
    centre_boxes(upper, lower);
    // The lower box's ink starts one point below the upper box's ink; the baseline is the lower
    // box's, whatever the alignment position.
    const int point = trunc_to_int(eqn->to_layout(1.0f));
    // Upper box at top 0 with ink bottom 20, lower ink top 3 and a point of 1: the lower box moves
    // down 18.
    lower->box.offset(0, upper->extent.bottom - lower->extent.top + upper->box.top + point);
    ctempl_finish_layout(node, baseline_y(lower));
    return 0;
}
