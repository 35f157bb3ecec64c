// The template families the alignment commands act on, by template code, and the innermost
// template of a family around the caret. The editor's align commands and the window's structure
// commands (which enable a menu item exactly when its command would act) ask the same questions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/tables/ceqn_vocabulary.h"
#include "editing/editor/ceqn_editor.h"

inline bool ceqn_is_fence_code(std::int32_t c) {
    return c == ctempl_code_left_right || c == ctempl_code_left || c == ctempl_code_right || c == ctempl_code_mid;
}
inline bool ceqn_is_script_code(std::int32_t c) {
    return c >= ctempl_code_subscript_superscript && c <= ctempl_code_lsuperscript;
}
// The fraction-like templates whose parts the template alignment places.
inline bool ceqn_is_aligned_template_code(std::int32_t c) {
    static constexpr std::int32_t codes[] = {ctempl_code_upper_horizontal,
                                             ctempl_code_lower_horizontal,
                                             ctempl_code_vertical_fraction,
                                             ctempl_code_script_vertical_fraction,
                                             ctempl_code_diagonal_fraction,
                                             ctempl_code_script_diagonal_fraction,
                                             ctempl_code_slash_fraction,
                                             ctempl_code_sqrt,
                                             ctempl_code_root_of,
                                             ctempl_code_division,
                                             ctempl_code_division_quotient,
                                             ctempl_code_underarrow,
                                             ctempl_code_overarrow,
                                             ctempl_code_under,
                                             ctempl_code_over,
                                             ctempl_code_rdivision,
                                             ctempl_code_rdivision_quotient,
                                             ctempl_code_box,
                                             ctempl_code_angle_division,
                                             ctempl_code_rsqrt,
                                             ctempl_code_rroot_of};
    return std::find(std::begin(codes), std::end(codes), c) != std::end(codes);
}
inline bool ceqn_is_largeop_code(std::int32_t c) {
    return c >= ctempl_code_int_box && c <= ctempl_code_op_under_over_box;
}
inline bool ceqn_is_integral_code(std::int32_t c) {
    return c >= ctempl_code_int_box && c <= ctempl_code_int_under_over_box;
}

// The nearest template whose code `in_family` accepts, from the caret's node (or box) outwards;
// none while a selection is active.
template <class Family>
ceq* ceqn_template_at_caret(const ceqn_editor& e, Family in_family) {
    if (e.selection_active != 0) return nullptr;
    for (ceq* n = e.caret_after != nullptr ? e.caret_after : e.caret_box; n != nullptr; n = n->parent) {
        if (n->kind == ceq_kind_template && in_family(n->subkind)) return n;
    }
    return nullptr;
}
