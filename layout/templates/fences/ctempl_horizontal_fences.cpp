#include "layout/templates/fences/ctempl_horizontal_fences.h"

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/cvariable_wide.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::trunc_to_int;
using slot = ctempl_child_slot;

// The label box is read with subkind 2 over the symbol and 1 under it; no layout reads it.
constexpr slot k_upper_slots[] = {slot::box(0), slot::box(2, slot::level::script), slot::stretchy()};
constexpr slot k_lower_slots[] = {slot::box(0), slot::box(1, slot::level::script), slot::stretchy()};

// Sizes the symbol to the main box's width, its left edge at 0. A symbol read from text may be of
// any code; only the wide symbols (braces, brackets, parentheses, tilde, hat) stretch over a box,
// and any other keeps the box it has.
void stretch_over(ceqn* eqn, ceq* symbol, ceq* main) {
    if (const auto* wide = dynamic_cast<const cvariable_wide*>(cvariable_element::of(symbol)))
        wide->stretch(eqn, symbol, main);
}

std::int32_t position_of(const ceq* node) {
    const cinfo_align* a = ctempl_align_of(node);
    return a != nullptr ? a->position : 0;
}

}  // namespace

template <ctempl_code Code>
bool ctempl_horizontal_fence<Code>::makes_symbol(std::int32_t symbol_code) {
    if constexpr (upper) {
        return symbol_code == cvariable_code_overbrace || symbol_code == cvariable_code_overbracket ||
               symbol_code == cvariable_code_overparen;
    } else {
        return symbol_code == cvariable_code_underbrace || symbol_code == cvariable_code_underbracket ||
               symbol_code == cvariable_code_underparen;
    }
}

template <ctempl_code Code>
ceq* ctempl_horizontal_fence<Code>::new_node(std::int32_t symbol_code) {
    if (!makes_symbol(symbol_code)) return nullptr;
    ceq* symbol = cvariable_new_node(symbol_code);
    if (symbol == nullptr) return nullptr;
    ceq* node = ctempl_new_node(Code);
    ceq* main = celem_box::new_node(0, 0);
    ceq_set_children(node, main);
    ceq_append_siblings(main, celem_box::new_node(1, 1));
    ceq_append_siblings(main, symbol);
    return node;
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_horizontal_fence<Code>::child_slots() const {
    if constexpr (upper) {
        return k_upper_slots;
    } else {
        return k_lower_slots;
    }
}

template <ctempl_code Code>
int ctempl_horizontal_fence<Code>::layout(ceqn* eqn, ceq* node) const {
    ceq* main = nullptr;
    ceq* label = nullptr;
    ceq* symbol = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 3, &main, &label, &symbol)) return 0;
    ctempl_setup_cell(eqn, node);
    // The parts stand one point apart at every size.
    const int point = trunc_to_int(eqn->to_layout(1.0f));

    // The narrower of the main box and the label is centred on the wider; the symbol spans the
    // main box only.
    const int spare = main->box.width() - label->box.width();
    if (spare > 0) {
        label->box.offset(spare / 2, 0);
        stretch_over(eqn, symbol, main);
    } else {
        main->box.offset(-spare / 2, 0);
        stretch_over(eqn, symbol, main);
        symbol->box.offset(-spare / 2, 0);
    }

    // From the top down: over the main box the label, then the symbol; under it the symbol, then
    // the label. Each stands a point below the ink (or, below the symbol, the box) above it.
    if constexpr (upper) {
        symbol->box.offset(0, ink_bottom(label) + point);
        main->box.offset(0, line_below(symbol->box, point));
    } else {
        symbol->box.offset(0, ink_bottom(main) + point);
        label->box.offset(0, line_below(symbol->box, point));
    }
    ctempl_finish_layout(node, 0);
    node->baseline = ctempl_aligned_baseline(node, main, position_of(node));
    return 0;
}

template class ctempl_horizontal_fence<ctempl_code_upper_horizontal>;
template class ctempl_horizontal_fence<ctempl_code_lower_horizontal>;

const ctempl_upper_horizontal ctempl_upper_horizontal::instance;
const ctempl_lower_horizontal ctempl_lower_horizontal::instance;
