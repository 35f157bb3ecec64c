/*
 * Reads a fence template once into fence_lengths: its point size and height step, the split of the
 * font size about the baseline, the least height, its mode and its clamped level. It also builds
 * the minus sign that the axis-centred mode hangs its symbols on, and places a symbol's baseline
 * from that sign.
 */
#include "layout/stretchy/delimiters/fence_geometry.h"

#include <algorithm>

#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "platform/system/system.h"

namespace {

constexpr float k_least_height_pt = 2.0f;
constexpr float k_percent = 100.0f;
// The font slot of the minus sign on whose middle the axis-centred mode hangs its symbols.
constexpr int k_minus_slot = 3;
constexpr std::uint16_t k_minus_code = 45;

}  // namespace

fence_lengths fence_lengths_of(ceqn& eqn, const ceq* fence_template) {
    fence_lengths f;
    if (fence_template == nullptr) return f;
    const std::int32_t index = fence_template->size_index();
    const cunit* size = eqn.size_unit(index);
    // Without a size unit for the level, the equation's base size is used.
    f.size_pt = size != nullptr ? cunit_in_points(*size, eqn.base_size_pt()) : eqn.base_size_pt();
    f.size = eqn.to_layout(f.size_pt);
    f.step = eqn.cunit_to_layout(eqn.spacings[spacing_fence_height_increment], f.size_pt);
    // Only the number counts, whatever unit the setting carries.
    f.below_pct = eqn.spacings[spacing_baseline_displacement].value;
    // Example: SL 20 and p 25 give A 15, B 5 and C = 15 - 10 = 5, so the baseline lies 5 below the
    // middle.
    f.above = f.size * (k_percent - f.below_pct) / k_percent;
    f.below = f.size * f.below_pct / k_percent;
    f.drop = f.above - (f.above + f.below) * 0.5f;
    f.least_height_exact = eqn.to_layout(k_least_height_pt);
    // The truncated value is the integer floor that heights are clamped to; the exact value serves
    // the overhang test.
    f.least_height = qv::platform::trunc_to_int(f.least_height_exact);
    f.point = eqn.to_layout(1.0f);
    f.slot_offset = ceq_font_slot_offset(index);
    if (const auto* align = dynamic_cast<const cinfo_align*>(fence_template->info)) f.mode = align->mode;
    f.level = fence_height_level(fence_template);
    return f;
}

std::int32_t fence_height_level(const ceq* fence_template) {
    const auto* align = fence_template != nullptr ? dynamic_cast<const cinfo_align*>(fence_template->info) : nullptr;
    // A level of 250 is read as 100, and -250 as -100.
    return align != nullptr ? std::clamp(align->value, -fence_level_limit, fence_level_limit) : 0;
}

mychar fence_minus_cell(ceqn& eqn, int slot_offset, float size_pt, std::int32_t face) {
    mychar minus;
    if (const mystring* name = eqn.font_name_slot(k_minus_slot + slot_offset)) minus.name = *name;
    if (size_pt > 0) minus.size = size_pt;
    minus.face = face;
    minus.code = k_minus_code;
    minus.measure(static_cast<float>(eqn.scale));
    return minus;
}

int fence_baseline_on_axis(const mychar& minus, int height) {
    const myrect ink = minus.glyph_box();
    // The baseline is the middle of the ink plus half the height: ink from 10 to 12 with height 30
    // gives 11 + 15 = 26.
    return qv::platform::trunc_to_int(static_cast<float>(ink.top + ink.bottom) * 0.5f +
                                      static_cast<float>(height) * 0.5f);
}
