#pragma once
// Layout helpers that need no equation: size-level maps, fraction levels, extents from children and
// the search for nested bars over and under a box. The equation's own layout services are members
// of ceqn (core/model/ceqn.h).

#include <algorithm>
#include <cstdint>

#include "core/base/cunit.h"
#include "core/model/ceq.h"
#include "core/tables/ceqn_vocabulary.h"

class ceqn;

// Size levels (the size table's rows).
inline constexpr std::int32_t ceq_level_full = 0;
inline constexpr std::int32_t ceq_level_script = 1;
inline constexpr std::int32_t ceq_level_script_script = 2;
inline constexpr std::int32_t ceq_level_user3 = 7;
inline constexpr std::int32_t ceq_level_user4 = 10;
// Size levels at which a row reads the script variants of styles and font slots.
bool ceq_is_script_size(std::int32_t size_index);
bool ceq_is_script_script_size(std::int32_t size_index);
// Size levels set smaller than the text they belong to (script, script-script, the smaller
// symbol and integral-symbol levels, user size 4): they take the "Sub-" variants of lengths.
bool ceq_is_reduced_size(std::int32_t size_index);
// What those levels add to a font slot (16 or 32) and to a style (11 or 22); 0 at other levels.
int ceq_font_slot_offset(std::int32_t size_index);
int ceq_style_offset(std::int32_t size_index);

// Fraction levels (ceq_fraction_level).
inline constexpr int ceq_fraction_level_normal = 7;
inline constexpr int ceq_fraction_level_script = 8;

float cunit_in_points(const cunit& length, float base);
std::int32_t script_size_level(std::int32_t level);
std::int32_t symbol_size_level(std::int32_t level);
int ceq_fraction_level(const ceq* node);
bool ceq_is_script_template(const ceq* node);
// Script templates before their base (the left scripts), as opposed to those after it.
bool ceq_is_left_script_template(const ceq* node);
// The node a script template attaches to: the nearest sibling after a left script, before any
// other, passing over struts, alignment marks, tabs, spaces, fills and other script templates;
// null when none is left.
ceq* ceq_script_base(const ceq* script);
bool ceq_is_template(const ceq* node, std::int32_t code);

// Gives node and its content a size level (through the elements of boxes and templates), then
// restyles node's typed text (core/services/ceqn_layout_pass.cpp).
void ceq_apply_size_level(ceq* node, std::int32_t level);

// Layout coordinates stay within +-ceqn_coordinate_limit units: what rows, lines and templates add
// up over their children stops there, so that the arithmetic of the constructs around them cannot
// leave the int range, however wide or tall the content. An equation that reaches the limit is too
// large to draw (ceqn_layout_fits).
inline constexpr std::int32_t ceqn_coordinate_limit = std::int32_t{1} << 26;
// Inline: the incremental row layout clamps once per child of a long row.
inline std::int32_t ceqn_clamp_coordinate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -ceqn_coordinate_limit, ceqn_coordinate_limit));
}
// A node's box, extent and baseline brought within the limit.
void ceq_clamp_geometry(ceq* node);
// Whether every node of the laid-out tree under `root`, placed where its parents put it, lies within
// the coordinate limit; false for a tree whose layout had to stop at the limit.
bool ceqn_layout_fits(const ceq* root);

// node's extent = the union over its children (see the unit for the rule per child).
void ceq_extent_from_children(ceq* node);
// What one child contributes to its parent's extent: an empty box its box, anything else its ink
// across its box. Inline: the incremental row layout asks it once per child of a long row.
inline myrect ceq_child_extent_rect(const ceq* child) {
    myrect r;
    if (child->kind == ceq_kind_box && child->first_child == nullptr) {
        r = child->box;
    } else {
        r.set(child->box.left, child->box.top + child->extent.top, child->box.right,
              child->box.top + child->extent.bottom);
    }
    return r;
}
// What the incremental layout pass saw of a box's children from the first it looked at to the
// row's end, each after its own layout: the largest of their baselines, the first and last that
// change (not laid out, or marked to be laid out again) and the last child. The pass notes it while
// the box's own layout runs, so that the row's incremental placement need not look along those
// children again; one note a thread, taken once, only for that box and that first child.
struct ceqn_row_look {
    const ceq* box = nullptr;
    const ceq* from = nullptr;
    int baseline = 0;
    ceq* first_changed = nullptr;
    ceq* last_changed = nullptr;
    ceq* last = nullptr;
};
// Takes the note for `box` looked at from child `from` on into `out` (false when there is none).
bool ceqn_take_row_look(const ceq* box, const ceq* from, ceqn_row_look& out);
// Adds ceq_child_extent_rect(child) to the union `u`; `any` says whether `u` holds anything yet.
void ceq_add_child_extent(const ceq* child, myrect& u, bool& any);
// node's box = (0, 0, largest child right, largest child bottom).
void ceq_fit_box_to_children(ceq* node);

// The baseline of the outermost bar of an over (under) template nested in a box, when nothing else
// in the box reaches above (below) that template's ink.
bool ceq_find_nested_over_bar(const ceqn* eqn, const ceq* box, int& h);
bool ceq_find_nested_under_bar(const ceqn* eqn, const ceq* box, int& h);
