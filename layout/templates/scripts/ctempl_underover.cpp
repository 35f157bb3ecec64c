#include "layout/templates/scripts/ctempl_underover.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/templates/ctempl_layout.h"

namespace {

using slot = ctempl_child_slot;

constexpr std::int32_t k_main_subkind = 0;
constexpr std::int32_t k_first_script_subkind = 1;
constexpr std::int32_t k_second_script_subkind = 2;
constexpr int k_main_level = 0;
constexpr int k_script_level = 1;

constexpr slot k_under_over_slots[] = {slot::box(k_main_subkind),
                                       slot::box(k_first_script_subkind, slot::level::script),
                                       slot::box(k_second_script_subkind, slot::level::script)};
// Code 23 reads its over script with the first script's subkind, as code 22 reads its under script.
constexpr slot k_one_script_slots[] = {slot::box(k_main_subkind),
                                       slot::box(k_first_script_subkind, slot::level::script)};

constexpr bool has_under(ctempl_code code) { return code != ctempl_code_over_script; }
constexpr bool has_over(ctempl_code code) { return code != ctempl_code_under_script; }

// The baseline of a script's first line, from its top: a multi-line script is placed by its first
// line, measured where that line stands inside it.
int first_line_baseline(const ceq* script) {
    if (script->kind == ceq_kind_multibox && script->first_child != nullptr) return baseline_y(script->first_child);
    return script->baseline;
}

// The distances of the limit spacing page, measured at the main box's size.
struct limit_lengths {
    int height;  // over script's baseline to the main box's baseline, at least
    int depth;   // main box's baseline to the under script's (first) baseline, at least
    int gap;     // ink of a script to the ink of the main box, at least (never below one unit)
};

limit_lengths lengths_at(const ceqn* eqn, const ceq* main) {
    return {ctempl_spacing_truncated(eqn, main, spacing_limit_height),
            ctempl_spacing_truncated(eqn, main, spacing_limit_depth),
            std::max(ctempl_spacing_truncated(eqn, main, spacing_limit_min_gap), 1)};
}

// The over script stays at the top; the main box comes down until its baseline lies the limit height
// below the script's and its top the gap below the script's ink.
void hang_main_under(ceq* main, const ceq* over, const limit_lengths& l) {
    main->box.offset(0, top_below(ink_bottom(over), l.gap, baseline_y(over) - main->baseline, l.height));
}

// The under script comes down until its (first) baseline lies the limit depth below the main box's
// and its top the gap below the main box's ink.
void set_under(ceq* under, const ceq* main, const limit_lengths& l) {
    under->box.offset(0, top_below(ink_bottom(main), l.gap, baseline_y(main) - first_line_baseline(under), l.depth));
}

void centre_on(int width, ceq* node) { put_left_at(node, centred_start(0, width, node->box.width())); }

// Code 21: the main box sets the width unless a script is wider; then the wider script does, the
// over script when both are equally wide.
void centre_three(ceq* main, ceq* under, ceq* over) {
    const int m = main->box.width();
    const int d = under->box.width();
    const int o = over->box.width();
    ceq* reference = main;
    if (d > m || o > m) reference = d > o ? under : over;
    const int width = reference->box.width();
    for (ceq* n : {main, under, over}) {
        if (n != reference) centre_on(width, n);
    }
}

// Codes 22 and 23: the narrower of the two is centred on the wider.
void centre_two(ceq* main, ceq* script) {
    const int width = std::max(main->box.width(), script->box.width());
    centre_on(width, main);
    centre_on(width, script);
}

template <ctempl_code Code>
void stack(ceqn* eqn, ceq* node) {
    ceq* main = nullptr;
    ceq* second = nullptr;
    ceq* third = nullptr;
    if constexpr (Code == ctempl_code_under_over_script) {
        if (!get_template_boxes(node, 3, &main, &second, &third)) return;
    } else {
        if (!get_template_boxes(node, 2, &main, &second)) return;
    }
    ceq* under = has_under(Code) ? second : nullptr;
    ceq* over = Code == ctempl_code_over_script ? second : third;

    const limit_lengths l = lengths_at(eqn, main);
    ctempl_setup_cell(eqn, node);
    if (over != nullptr) hang_main_under(main, over, l);
    if (under != nullptr) set_under(under, main, l);

    if constexpr (Code == ctempl_code_under_over_script) {
        centre_three(main, under, over);
    } else {
        centre_two(main, second);
    }
    ctempl_finish_layout(node, baseline_y(main));
}

ceq* link(ceq* node, std::initializer_list<ceq*> children) {
    ceq* last = nullptr;
    for (ceq* c : children) {
        if (last == nullptr) {
            ceq_set_children(node, c);
        } else {
            ceq_append_siblings(last, c);
        }
        last = c;
    }
    return node;
}

}  // namespace

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_under_over_family<Code>::child_slots() const {
    if constexpr (Code == ctempl_code_under_over_script) {
        return k_under_over_slots;
    } else {
        return k_one_script_slots;
    }
}

template <ctempl_code Code>
int ctempl_under_over_family<Code>::set_size_level(ceq* node, int level) const {
    if (node == nullptr || node->first_child == nullptr) return 0;
    celem_box::instance.set_size_level(node->first_child, level);
    const int script = script_size_level(level);
    for (ceq* c = node->first_child->next; c != nullptr; c = c->next) celem_box::instance.set_size_level(c, script);
    return 0;
}

template <ctempl_code Code>
int ctempl_under_over_family<Code>::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    stack<Code>(eqn, node);
    return 0;
}

template class ctempl_under_over_family<ctempl_code_under_over_script>;
template class ctempl_under_over_family<ctempl_code_under_script>;
template class ctempl_under_over_family<ctempl_code_over_script>;

const ctempl_under_over_script ctempl_under_over_script::instance;
const ctempl_under_script ctempl_under_script::instance;
const ctempl_over_script ctempl_over_script::instance;

ceq* ctempl_under_over_script::new_node() {
    return link(ctempl_new_node(code, false), {celem_box::new_node(k_main_subkind, k_main_level),
                                               celem_box::new_node(k_first_script_subkind, k_script_level),
                                               celem_box::new_node(k_second_script_subkind, k_script_level)});
}

ceq* ctempl_under_script::new_node() {
    return link(ctempl_new_node(code, true), {celem_box::new_node(k_main_subkind, k_main_level),
                                              celem_box::new_node(k_first_script_subkind, k_script_level)});
}

ceq* ctempl_over_script::new_node() {
    return link(ctempl_new_node(code, false), {celem_box::new_node(k_main_subkind, k_main_level),
                                               celem_box::new_node(k_second_script_subkind, k_script_level)});
}
