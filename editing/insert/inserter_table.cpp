// The inserter of each template code, called with a palette item's arguments.

#include <array>
#include <utility>

#include "editing/insert/inserters.h"
#include "layout/templates/accents/ctempl_accents.h"
#include "layout/templates/accents/ctempl_bars.h"
#include "layout/templates/accents/ctempl_wide.h"
#include "layout/templates/arrows/ctempl_arrow_text.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/fences/ctempl_fences.h"
#include "layout/templates/fences/ctempl_horizontal_fences.h"
#include "layout/templates/fractions/ctempl_divisions.h"
#include "layout/templates/fractions/ctempl_fractions.h"
#include "layout/templates/integrals/ctempl_integrals.h"
#include "layout/templates/limits/ctempl_limits.h"
#include "layout/templates/limits/ctempl_opboxes.h"
#include "layout/templates/matrix/ctempl_matrix.h"
#include "layout/templates/roots/ctempl_radical.h"
#include "layout/templates/scripts/ctempl_scripts.h"
#include "layout/templates/scripts/ctempl_underover.h"

namespace {

// Expands the argument list into the function's parameters by position. Each int32 is converted to
// its parameter's type; for a std::uint8_t parameter, 300 becomes 44. With no parameters the
// expansion is empty and `args` goes unused.
template <typename... P, std::size_t... I>
bool call_with(bool (*fn)(ceqn_editor*, ceqn_do_record*, P...), ceqn_editor* editor, ceqn_do_record* record,
               [[maybe_unused]] std::span<const std::int32_t> args, std::index_sequence<I...>) {
    return fn(editor, record, static_cast<P>(args[I])...);
}

template <typename... P>
bool call_list(bool (*fn)(ceqn_editor*, ceqn_do_record*, P...), ceqn_editor* e, ceqn_do_record* r,
               std::span<const std::int32_t> a) {
    // The size is checked first, so args[I] is never read past the end. For example, a
    // four-argument inserter given three values returns false without being called.
    return a.size() == sizeof...(P) && call_with(fn, e, r, a, std::index_sequence_for<P...>{});
}

// The default inserter, instantiated with the parameters of the class's new_node.
template <typename Element, typename... P>
constexpr auto default_inserter(ceq* (*)(P...)) {
    // The parameter types are deduced from the class's new_node, so the generic insert_at_caret is
    // instantiated with exactly those types. The palette's int32 values are then converted to what
    // new_node takes.
    return &ceqn_inserter<Element>::template insert_at_caret<P...>;
}

// The class's insert_at_caret, given its arguments as a list: its own inserter's, or the default
// one's, which takes what the class's new_node takes.
template <typename Element>
bool by_list(ceqn_editor* editor, ceqn_do_record* record, std::span<const std::int32_t> args) {
    // A class with its own inserter has a single insert_at_caret whose address can be taken. The
    // primary template's member is a function template, whose bare address names no function, so
    // such classes fall to the default branch.
    if constexpr (requires { &ceqn_inserter<Element>::insert_at_caret; }) {
        return call_list(&ceqn_inserter<Element>::insert_at_caret, editor, record, args);
    } else {
        return call_list(default_inserter<Element>(&Element::new_node), editor, record, args);
    }
}

// Ties a template code to the list-taking inserter of its class.
struct entry {
    int code;
    ceqn_template_inserter insert;
};

template <typename Element>
constexpr entry of(ctempl_code code) {
    return {code, &by_list<Element>};
}

// The order of the entries does not matter: by_code places each one at the index of its code. If
// two entries shared a code, the later one would win, and codes not listed stay null.
constexpr entry k_inserters[] = {
    of<ctempl_left_right>(ctempl_code_left_right),
    of<ctempl_left>(ctempl_code_left),
    of<ctempl_right>(ctempl_code_right),
    of<ctempl_upper_horizontal>(ctempl_code_upper_horizontal),
    of<ctempl_lower_horizontal>(ctempl_code_lower_horizontal),
    of<ctempl_mid>(ctempl_code_mid),
    of<ctempl_vertical_fraction>(ctempl_code_vertical_fraction),
    of<ctempl_script_vertical_fraction>(ctempl_code_script_vertical_fraction),
    of<ctempl_diagonal_fraction>(ctempl_code_diagonal_fraction),
    of<ctempl_script_diagonal_fraction>(ctempl_code_script_diagonal_fraction),
    of<ctempl_slash_fraction>(ctempl_code_slash_fraction),
    of<ctempl_sqrt>(ctempl_code_sqrt),
    of<ctempl_root_of>(ctempl_code_root_of),
    of<ctempl_division>(ctempl_code_division),
    of<ctempl_division_quotient>(ctempl_code_division_quotient),
    of<ctempl_subscript_superscript>(ctempl_code_subscript_superscript),
    of<ctempl_subscript>(ctempl_code_subscript),
    of<ctempl_superscript>(ctempl_code_superscript),
    of<ctempl_lsubscript_lsuperscript>(ctempl_code_lsubscript_lsuperscript),
    of<ctempl_lsubscript>(ctempl_code_lsubscript),
    of<ctempl_lsuperscript>(ctempl_code_lsuperscript),
    of<ctempl_under_over_script>(ctempl_code_under_over_script),
    of<ctempl_under_script>(ctempl_code_under_script),
    of<ctempl_over_script>(ctempl_code_over_script),
    of<ctempl_op_sub_super>(ctempl_code_op_sub_super),
    of<ctempl_op_sub>(ctempl_code_op_sub),
    of<ctempl_op_super>(ctempl_code_op_super),
    of<ctempl_op_under_over>(ctempl_code_op_under_over),
    of<ctempl_op_under>(ctempl_code_op_under),
    of<ctempl_op_over>(ctempl_code_op_over),
    of<ctempl_int_box>(ctempl_code_int_box),
    of<ctempl_int_sub_box>(ctempl_code_int_sub_box),
    of<ctempl_int_sub_super_box>(ctempl_code_int_sub_super_box),
    of<ctempl_int_under_box>(ctempl_code_int_under_box),
    of<ctempl_int_under_over_box>(ctempl_code_int_under_over_box),
    of<ctempl_op_box>(ctempl_code_op_box),
    of<ctempl_op_sub_box>(ctempl_code_op_sub_box),
    of<ctempl_op_sub_super_box>(ctempl_code_op_sub_super_box),
    of<ctempl_op_under_box>(ctempl_code_op_under_box),
    of<ctempl_op_under_over_box>(ctempl_code_op_under_over_box),
    of<ctempl_arrow_under_over_box>(ctempl_code_arrow_under_over_box),
    of<ctempl_arrow_under_box>(ctempl_code_arrow_under_box),
    of<ctempl_arrow_over_box>(ctempl_code_arrow_over_box),
    of<ctempl_underarrow>(ctempl_code_underarrow),
    of<ctempl_overarrow>(ctempl_code_overarrow),
    of<ctempl_under>(ctempl_code_under),
    of<ctempl_over>(ctempl_code_over),
    of<ctempl_matrix>(ctempl_code_matrix),
    of<ctempl_left_accent>(ctempl_code_left_accent),
    of<ctempl_upper_accent>(ctempl_code_upper_accent),
    of<ctempl_right_accent>(ctempl_code_right_accent),
    of<ctempl_buildrel>(ctempl_code_buildrel),
    of<ctempl_wide>(ctempl_code_wide),
    of<ctempl_rdivision>(ctempl_code_rdivision),
    of<ctempl_rdivision_quotient>(ctempl_code_rdivision_quotient),
    of<ctempl_negate>(ctempl_code_negate),
    of<ctempl_box>(ctempl_code_box),
    of<ctempl_slot_full>(ctempl_code_slot_full),
    of<ctempl_slot_symbol>(ctempl_code_slot_symbol),
    of<ctempl_angle_division>(ctempl_code_angle_division),
    of<ctempl_rsqrt>(ctempl_code_rsqrt),
    of<ctempl_rroot_of>(ctempl_code_rroot_of),
    of<ctempl_centerarrow>(ctempl_code_centerarrow),
};

// Built during compilation. The array starts all null (value-initialised) and each entry fills its
// own code's slot.
constexpr std::array<ceqn_template_inserter, ctempl_code_count> by_code() {
    std::array<ceqn_template_inserter, ctempl_code_count> table{};
    for (const entry& e : k_inserters) table[static_cast<std::size_t>(e.code)] = e.insert;
    return table;
}

// Computed once as a constant, so the lookup below is only a bounds check and an index.
constexpr std::array<ceqn_template_inserter, ctempl_code_count> k_by_code = by_code();

}  // namespace

// A negative code, or one at or past ctempl_code_count, returns null before indexing. Within
// range, the slot is null for any code with no entry.
ceqn_template_inserter ceqn_inserter_for_template(int code) {
    return code >= 0 && code < ctempl_code_count ? k_by_code[static_cast<std::size_t>(code)] : nullptr;
}
