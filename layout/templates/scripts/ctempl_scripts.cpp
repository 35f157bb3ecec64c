#include "layout/templates/scripts/ctempl_scripts.h"

#include <algorithm>
#include <cstdlib>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

using qv::platform::trunc_to_int;

ctempl_script_mode ctempl_effective_script_mode(std::int32_t mode, const ceq* base) {
    if (mode < ctempl_script_mode_automatic || mode > ctempl_script_mode_shifted) mode = ctempl_script_mode_automatic;
    if (mode != ctempl_script_mode_automatic) return static_cast<ctempl_script_mode>(mode);
    return base != nullptr && base->kind == ceq_kind_template ? ctempl_script_mode_automatic
                                                              : ctempl_script_mode_character;
}

ctempl_script_base_frame ctempl_script_frame_of(const ceqn* eqn, ceq* base) {
    ctempl_script_base_frame f;
    if (base == nullptr) return f;
    f.baseline = base->baseline;
    f.ink_top = base->extent.top;
    f.ink_bottom = base->extent.bottom;
    const int centre = eqn != nullptr ? eqn->node_center_y(base) : 0;
    // A character's centre comes from its cell alone; anything else measures from its box's top.
    f.centre = base->kind == ceq_kind_char ? centre : centre - base->box.top;
    return f;
}

ctempl_script_lengths ctempl_script_lengths_of(const ceqn* eqn, const ceq* node, std::int32_t value) {
    ctempl_script_lengths l;
    if (eqn == nullptr || node == nullptr) return l;
    l.sup_height = ctempl_spacing_truncated(eqn, node, spacing_superscript_height);
    l.sub_depth = ctempl_spacing_truncated(eqn, node, spacing_subscript_depth);
    l.sup_adjustment = ctempl_spacing_truncated(eqn, node, spacing_sup_adjustment);
    l.sub_adjustment = ctempl_spacing_truncated(eqn, node, spacing_sub_adjustment);
    l.sup_adjustment_rounded = ctempl_spacing(eqn, node, spacing_sup_adjustment);
    l.sub_adjustment_rounded = ctempl_spacing(eqn, node, spacing_sub_adjustment);
    l.tolerance = ctempl_spacing_truncated(eqn, node, spacing_script_align_tolerance);
    l.one = eqn->to_layout(1.0f);
    const std::int32_t percent = std::clamp(value, -ctempl_script_shift_limit, ctempl_script_shift_limit);
    l.shift = eqn->to_layout(eqn->font_size_pt_for_node(node)) * static_cast<float>(percent) / 100.0f;
    return l;
}

namespace {

using slot = ctempl_child_slot;

constexpr slot k_one_script[] = {slot::box(1, slot::level::script)};
constexpr slot k_two_scripts[] = {slot::box(1, slot::level::script), slot::box(2, slot::level::script)};

// The element that modes 3 and 4 line up: the script's first element, or the empty box itself.
const ceq* first_element(const ceq* script) { return script->first_child != nullptr ? script->first_child : script; }

// What lies above (below) an element's baseline of its ink.
int ink_above_baseline(const ceq* q) { return q->baseline - q->extent.top; }
int ink_below_baseline(const ceq* q) { return q->extent.bottom - q->baseline; }

// The baseline that puts the middle of q's ink on the line y.
int middle_on(int y, const ceq* q) { return y + ink_above_baseline(q) / 2 - ink_below_baseline(q) / 2; }

// The drop that puts a script box's baseline (the box at the top) on y.
int baseline_to(int y, const ceq* script) { return y - script->baseline; }

// The automatic rule with a template base: the character position when the template's own comes
// within the tolerance of it.
int tolerant(int at_template, int at_character, int tolerance) {
    return std::abs(at_template - at_character) < tolerance ? at_character : at_template;
}

int middle_of_box(const ceq* n) { return n->box.top + n->extent.height() / 2; }

}  // namespace

int ctempl_superscript_drop(ctempl_script_mode mode, const ctempl_script_base_frame& base,
                            const ctempl_script_lengths& lengths, const ceq* script) {
    if (script == nullptr) return 0;
    const int at_character = base.baseline - lengths.sup_height;
    switch (mode) {
        case ctempl_script_mode_automatic:
            return baseline_to(tolerant(base.ink_top - lengths.sup_adjustment, at_character, lengths.tolerance),
                               script);
        case ctempl_script_mode_template:
            return baseline_to(base.ink_top - lengths.sup_adjustment_rounded, script);
        case ctempl_script_mode_edge_to_edge:
            return baseline_to(base.ink_top + ink_above_baseline(first_element(script)), script);
        case ctempl_script_mode_centre_to_edge:
            return baseline_to(middle_on(base.ink_top, first_element(script)), script);
        case ctempl_script_mode_shifted:
            return -trunc_to_int(static_cast<float>(script->baseline - base.ink_top) + lengths.shift);
        case ctempl_script_mode_character:
        default:
            return baseline_to(at_character, script);
    }
}

int ctempl_subscript_drop(ctempl_script_mode mode, const ctempl_script_base_frame& base,
                          const ctempl_script_lengths& lengths, const ceq* script) {
    if (script == nullptr) return 0;
    const int at_character = base.baseline + lengths.sub_depth;
    switch (mode) {
        case ctempl_script_mode_automatic:
            return baseline_to(tolerant(base.ink_bottom + lengths.sub_adjustment, at_character, lengths.tolerance),
                               script);
        case ctempl_script_mode_template:
            return baseline_to(base.ink_bottom + lengths.sub_adjustment_rounded, script);
        case ctempl_script_mode_edge_to_edge:
            return baseline_to(base.ink_bottom - ink_below_baseline(first_element(script)), script);
        case ctempl_script_mode_centre_to_edge:
            return baseline_to(middle_on(base.ink_bottom, first_element(script)), script);
        case ctempl_script_mode_shifted:
            return -trunc_to_int(static_cast<float>(script->baseline - base.ink_bottom) - lengths.shift);
        case ctempl_script_mode_character:
        default:
            return baseline_to(at_character, script);
    }
}

void ctempl_clamp_scripts_to_centre(ceq* sub, ceq* sup, int centre) {
    if (sup != nullptr && middle_of_box(sup) > centre) move_down(sup, centre - middle_of_box(sup));
    if (sub != nullptr && middle_of_box(sub) < centre) move_down(sub, centre - middle_of_box(sub));
}

void ctempl_separate_scripts(ceq* sub, ceq* sup, float one) {
    if (sub == nullptr || sup == nullptr) return;
    const auto g = static_cast<float>((sub->box.top + sub->extent.top) - (sup->box.top + sup->extent.bottom));
    if (g >= one) return;
    move_down(sup, trunc_to_int((g - one) * 0.5f));
    move_down(sub, trunc_to_int((one - g) * 0.5f));
}

namespace {

// What one layout of a script template works with.
struct script_job {
    ceqn* eqn;
    ceq* node;
    ceq* sub;  // null for a superscript alone
    ceq* sup;  // null for a subscript alone
    ceq* base;
    ctempl_script_mode mode;
    ctempl_script_base_frame frame;
    ctempl_script_lengths lengths;
};

// The template's font size in layout units.
float size_in_layout(const ceqn* eqn, const ceq* node) { return eqn->to_layout(eqn->font_size_pt_for_node(node)); }

// The baseline that "Baseline displacement" gives a row at a font size: the size less that share.
int displaced_baseline(const ceqn* eqn, float size) {
    const float d = eqn->spacings[spacing_baseline_displacement].value;
    return trunc_to_int(size * (100.0f - d) / 100.0f);
}

// Ends without a base: the box around the scripts and the given baseline.
void finish(ceq* node, int baseline) { ctempl_finish_layout(node, baseline); }

// Moves every script so that `reference` starts at the top; the template's baseline is the base's,
// shifted as far as the scripts were.
void normalise_on(const script_job& j, ceq* reference) {
    const int n = -reference->box.top;
    for (ceq* c = j.node->first_child; c != nullptr; c = c->next) move_down(c, n);
    finish(j.node, j.frame.baseline + n);
}

// A subscript alone without a base: its baseline "Subscript depth" below the baseline the enclosing
// row has of its own, the template's font cell centred on the template.
void place_lone_subscript(const script_job& j) {
    const ceq* row = j.node->parent;
    const int row_baseline = row != nullptr ? displaced_baseline(j.eqn, size_in_layout(j.eqn, row)) : 0;
    move_down(j.sub, row_baseline - j.sub->baseline + j.lengths.sub_depth);
    ctempl_finish_layout(j.node, 0);
    const int a = j.node->cell.ascent;
    const int d = j.node->cell.descent;
    j.node->baseline = (j.node->box.top + j.node->box.bottom) / 2 - (a + d) / 2 + a;
}

void place_without_base(const script_job& j) {
    if (j.sup == nullptr) {
        place_lone_subscript(j);
        return;
    }
    if (j.sub != nullptr) {
        move_down(j.sub, j.sup->box.top + j.sup->extent.bottom + trunc_to_int(j.lengths.one));
    }
    finish(j.node, displaced_baseline(j.eqn, size_in_layout(j.eqn, j.node)));
}

// The script weights of the base's code move the scripts across: after the base by the last four
// numbers of each weight entry (to the left), before it by the first four (to the right). The
// weight is taken at the base's font size, made whole as `size` says.
enum class whole { truncated, rounded, exact };

void apply_script_weights(const script_job& j, bool before_base, whole size) {
    const float f_real = j.eqn->font_size_for_node(j.base);
    float f = f_real;
    if (size == whole::truncated) f = static_cast<float>(trunc_to_int(f_real));
    if (size == whole::rounded) f = static_cast<float>(trunc_to_int(f_real + 0.5f));
    const std::int32_t face = j.eqn->face_for_node(j.base);
    if (face < 0 || face > 3) return;
    const ceqn_script_weight* up = ceqn_script_weight_table1(j.base->code);
    const ceqn_script_weight* down = ceqn_script_weight_table2(j.base->code);
    const float ups[] = {up->w1, up->w2, up->w3, up->w4, up->w5, up->w6, up->w7, up->w8};
    const float downs[] = {down->w1, down->w2, down->w3, down->w4, down->w5, down->w6, down->w7, down->w8};
    const int at = (before_base ? 0 : 4) + face;
    const int sign = before_base ? 1 : -1;
    move_right(j.sup, sign * trunc_to_int(j.eqn->scale_by_base_size(f, ups[at])));
    move_right(j.sub, sign * trunc_to_int(j.eqn->scale_by_base_size(f, downs[at])));
}

// The leftmost script starts at the template's left edge.
void align_left(const script_job& j) {
    const int m = std::min(j.sub->box.left, j.sup->box.left);
    move_right(j.sub, -m);
    move_right(j.sup, -m);
}

// Both scripts end at the same right edge, next to a base that follows.
void align_right(const script_job& j) {
    const int r = std::max(j.sub->box.right, j.sup->box.right);
    move_right(j.sub, r - j.sub->box.right);
    move_right(j.sup, r - j.sup->box.right);
}

// A subscript and a superscript together.
void place_pair(const script_job& j, bool before_base, std::int32_t written_mode) {
    move_down(j.sup, ctempl_superscript_drop(j.mode, j.frame, j.lengths, j.sup));
    move_down(j.sub, ctempl_subscript_drop(j.mode, j.frame, j.lengths, j.sub));
    const bool clamped = j.mode == ctempl_script_mode_automatic || j.mode == ctempl_script_mode_character ||
                         j.mode == ctempl_script_mode_template;
    if (clamped) ctempl_clamp_scripts_to_centre(j.sub, j.sup, j.frame.centre);
    ctempl_separate_scripts(j.sub, j.sup, j.lengths.one);
    if (j.mode == ctempl_script_mode_character) {
        // Set as beside a character: after an automatic character base the weights' size truncates,
        // in the character mode it rounds; before a character the automatic rule lines the scripts
        // up on the right first and takes the size as it is.
        const bool automatic = written_mode == ctempl_script_mode_automatic && j.base->kind == ceq_kind_char;
        if (before_base && automatic) align_right(j);
        const whole size = !automatic ? whole::rounded : before_base ? whole::exact : whole::truncated;
        if (j.base->subkind == 0) apply_script_weights(j, before_base, size);
        align_left(j);
    }
    normalise_on(j, j.sup);
}

// A subscript alone. After the base every mode but the automatic one starts the template at the
// script; before the base the template always starts at the base's top.
void place_subscript(const script_job& j, bool before_base, std::int32_t written_mode) {
    ceq* s = j.sub;
    move_down(s, ctempl_subscript_drop(j.mode, j.frame, j.lengths, s));
    const bool middle_clamp =
        before_base && (j.mode == ctempl_script_mode_automatic || j.mode == ctempl_script_mode_template);
    const bool bottom_clamp = j.mode == ctempl_script_mode_automatic || j.mode == ctempl_script_mode_character ||
                              j.mode == ctempl_script_mode_template;
    if (middle_clamp) {
        const int middle = s->box.top + s->extent.height() / 2;
        if (middle < j.frame.centre) move_down(s, j.frame.centre - middle);
    } else if (bottom_clamp && s->box.bottom < j.frame.centre) {
        move_down(s, j.frame.centre - s->box.bottom);
    }
    const bool by_kind = j.base->kind == ceq_kind_char || j.base->kind == ceq_kind_template;
    if (before_base || (written_mode == ctempl_script_mode_automatic && by_kind)) {
        finish(j.node, j.frame.baseline);
        return;
    }
    normalise_on(j, s);
}

// A superscript alone, always started at the script.
void place_superscript(const script_job& j, bool before_base) {
    ceq* s = j.sup;
    move_down(s, ctempl_superscript_drop(j.mode, j.frame, j.lengths, s));
    if (before_base && j.mode == ctempl_script_mode_automatic) {
        const int middle = s->box.top + s->extent.height() / 2;
        if (middle > j.frame.centre) move_down(s, j.frame.centre - middle);
    } else if (j.mode == ctempl_script_mode_automatic || j.mode == ctempl_script_mode_character ||
               j.mode == ctempl_script_mode_template) {
        if (s->box.top > j.frame.centre) move_down(s, j.frame.centre - s->box.top);
    }
    normalise_on(j, s);
}

// A base after a left script is laid out before the template reads it: the layout pass reaches the
// base only after the template. A base that the running pass has not laid out yet (a full pass
// resets it, a new one never was) is laid out from scratch, one only marked as changed again
// incrementally, one that stands as it was is read as it is. Either way the row must still place it
// (the base's own layout put it back at the top), so it stays marked for that; laying it out again
// when the pass reaches it gives it the same boxes.
void lay_out_base_first(ceqn* eqn, ceq* base) {
    if (!base->has_flag(CEQ_LAID_OUT)) {
        eqn->invalidate_node_forced(base);
    } else if (base->has_flag(CEQ_NEEDS_LAYOUT)) {
        eqn->invalidate_node(base);
    } else {
        return;
    }
    base->visited = 1;
    base->set_flag(CEQ_NEEDS_LAYOUT, true);
}

// The template's own font cell, in the template's face.
void setup_own_cell(ceqn* eqn, ceq* node) {
    ctempl_setup_cell(eqn, node);
    node->cell.face = eqn->face_for_node(node);
    node->cell.myfont::measure(static_cast<float>(eqn->scale));
}

}  // namespace

template <ctempl_code Code>
ceq* ctempl_script<Code>::new_node() {
    ceq* node = ctempl_new_node(Code);
    ceq* first = celem_box::new_node(1, 1);
    ceq_set_children(node, first);
    if constexpr (with_sub && with_sup) ceq_append_siblings(first, celem_box::new_node(2, 1));
    return node;
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_script<Code>::child_slots() const {
    if constexpr (with_sub && with_sup) return k_two_scripts;
    return k_one_script;
}

template <ctempl_code Code>
int ctempl_script<Code>::set_size_level(ceq* node, int level) const {
    if (node == nullptr) return 0;
    const std::int32_t script = script_size_level(level);
    for (ceq* c = node->first_child; c != nullptr; c = c->next) celem_box::instance.set_size_level(c, script);
    return 0;
}

template <ctempl_code Code>
int ctempl_script<Code>::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    ceq* first = nullptr;
    ceq* second = nullptr;
    if constexpr (with_sub && with_sup) {
        if (!get_template_boxes(node, 2, &first, &second)) return 0;
    } else {
        if (!get_template_boxes(node, 1, &first)) return 0;
    }
    setup_own_cell(eqn, node);
    const cinfo_align* record = ctempl_align_of(node);
    const std::int32_t written_mode = record != nullptr ? record->mode : 0;
    const std::int32_t value = record != nullptr ? record->value : 0;
    ceq* base = ceq_script_base(node);
    if (before_base && base != nullptr) lay_out_base_first(eqn, base);

    script_job j{eqn,
                 node,
                 with_sub ? first : nullptr,
                 with_sup ? (with_sub ? second : first) : nullptr,
                 base,
                 ctempl_effective_script_mode(written_mode, base),
                 ctempl_script_frame_of(eqn, base),
                 ctempl_script_lengths_of(eqn, node, value)};
    // A mode outside 0-5 is read as automatic from here on.
    const std::int32_t mode_read = (written_mode < 0 || written_mode > 5) ? 0 : written_mode;
    if (base == nullptr) {
        place_without_base(j);
    } else if constexpr (with_sub && with_sup) {
        place_pair(j, before_base, mode_read);
    } else if constexpr (with_sub) {
        place_subscript(j, before_base, mode_read);
    } else {
        place_superscript(j, before_base);
    }
    return 0;
}

template class ctempl_script<ctempl_code_subscript_superscript>;
template class ctempl_script<ctempl_code_subscript>;
template class ctempl_script<ctempl_code_superscript>;
template class ctempl_script<ctempl_code_lsubscript_lsuperscript>;
template class ctempl_script<ctempl_code_lsubscript>;
template class ctempl_script<ctempl_code_lsuperscript>;
