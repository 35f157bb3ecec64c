#pragma once
// What every symbol standing in a fence template (delimiters, angle brackets and bars) reads before
// it sizes itself: the template's fence mode and height level, and the lengths of the template's
// size level in layout units. Delimiters and bars then apply their own arithmetic to these.

#include <cstdint>

#include "core/model/ceq.h"

class ceqn;

// The fence template's cinfo_align::mode: how the delimiters' height and baseline follow the
// fenced box.
enum fence_mode : std::int32_t {
    fence_mode_balanced = 0,         // height symmetric about the box's centre; baseline from the middle
    fence_mode_adjusted = 1,         // the box's extent plus overhang; the box's baseline
    fence_mode_centred = 2,          // as adjusted; the middles of box and delimiter on one line
    fence_mode_semi_fixed = 3,       // one font size plus whole steps; centred on the box
    fence_mode_axis_semi_fixed = 4,  // as semi-fixed; centred on the math axis of a minus sign
    fence_mode_fixed = 5,            // one font size
};
inline constexpr std::int32_t fence_mode_count = 6;

// The lengths of a fence template's size level, in layout units where they are lengths.
struct fence_lengths {
    float size_pt = 0;     // S, the point size of the template's size level
    float size = 0;        // SL = to_layout(S)
    float step = 0;        // u, one height-level step ("Incremental unit for fixed fence")
    float below_pct = 0;   // p, share of the font size below the baseline, percent
    float above = 0;       // A, the part of SL above the baseline
    float below = 0;       // B, the part below it
    float drop = 0;        // C, how far the baseline lies below the middle of SL
    int least_height = 0;  // T2, no fence symbol is shorter (2 pt)
    float least_height_exact = 0;
    float point = 0;        // 1 pt
    int slot_offset = 0;    // o, the font-slot offset of the template's size level (0, 16 or 32)
    std::int32_t mode = 0;  // the template's fence mode and height level (0 and 0 without a record)
    std::int32_t level = 0;
};

// A fence template's height level (cinfo_align::value, 0 without a record): steps of "Incremental
// unit for fixed fence" by which its symbols grow or shrink. Text may hold any int; a level beyond
// +-fence_level_limit is taken as that limit (the stored value stays as it was written).
inline constexpr std::int32_t fence_level_limit = 100;
std::int32_t fence_height_level(const ceq* fence_template);

// The lengths for a symbol whose parent is `fence_template`; nothing is read from a null template
// (the result is then all zero).
fence_lengths fence_lengths_of(ceqn& eqn, const ceq* fence_template);

// A minus sign of the equation's font slot 3 (plus `slot_offset`) at `size_pt` (kept when 0) with
// `face`, measured at the equation's scale: the symbols of the axis-centred mode hang on its middle.
mychar fence_minus_cell(ceqn& eqn, int slot_offset, float size_pt, std::int32_t face);
// The baseline that puts the middle of a symbol of height `height` on the middle of `minus`'s ink.
int fence_baseline_on_axis(const mychar& minus, int height);
