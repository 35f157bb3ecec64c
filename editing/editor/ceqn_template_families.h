// The template families the alignment commands act on, and the innermost template of a family
// around the caret. The editor's align commands and the window's structure commands (which enable
// a menu item exactly when its command would act) ask the same questions, and each template's
// element class answers them (ceqn_template_roles).
#pragma once

#include <cstdint>

#include "core/services/ceqn_element.h"
#include "editing/editor/ceqn_editor.h"

// What the element class of a template code answers; nothing for a code without a class.
inline ceqn_template_roles ceqn_template_roles_of(std::int32_t code) {
    const ceqn_element* element = template_element_for_code(code);
    return element != nullptr ? element->template_roles() : ceqn_template_roles{};
}

inline bool ceqn_is_fence_code(std::int32_t c) { return ceqn_template_roles_of(c).fence; }
inline bool ceqn_is_script_code(std::int32_t c) { return ceqn_template_roles_of(c).script; }
// The fraction-like templates whose parts the template alignment places.
inline bool ceqn_is_aligned_template_code(std::int32_t c) { return ceqn_template_roles_of(c).aligned_parts; }
inline bool ceqn_is_largeop_code(std::int32_t c) { return ceqn_template_roles_of(c).large_operator; }
inline bool ceqn_is_integral_code(std::int32_t c) { return ceqn_template_roles_of(c).integral; }

// The nearest template whose code `in_family` accepts, from the caret's node (or box) outwards;
// none while a selection is active.
template <class Family>
ceq* ceqn_template_at_caret(const ceqn_editor& e, Family in_family) {
    if (e.selection_active != 0) return nullptr;
    for (ceq* n = e.caret_after != nullptr ? e.caret_after : e.caret_box; n != nullptr; n = n->parent) {
        if (ceqn_edit_traits_of(n).slots && in_family(n->subkind)) return n;
    }
    return nullptr;
}
