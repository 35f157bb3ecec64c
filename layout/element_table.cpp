/*
 * Gathers this library's element singletons into constant tables and hands them to the core. Node
 * kinds and template codes each map to the static instance of their class. Registration runs in a
 * fixed order: the kind table, then the template table, then the box reader, then one
 * stretchy-symbol element per code from cvariable_element::for_code. Only pointers to static
 * instances are passed, so the registered objects live as long as the program.
 */
#include "layout/element_table.h"

#include "core/model/ceq.h"
#include "core/services/ceqn_element.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/boxes/elem_linespace.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/elements/chars/elem_char.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/elements/spaces/elem_alignmark.h"
#include "layout/elements/spaces/elem_hfill.h"
#include "layout/elements/spaces/elem_mathstrut.h"
#include "layout/elements/spaces/elem_phantom.h"
#include "layout/elements/spaces/elem_space.h"
#include "layout/elements/spaces/elem_tab.h"
#include "layout/stretchy/cvariable_element.h"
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

// Pairs a node kind with the element object the core should use for nodes of that kind; holding
// only a pointer to a static instance keeps the entry usable in a constexpr array.
struct kind_entry {
    // The value a node carries in ceq::kind, such as ceq_kind_box.
    int kind;
    // Points at an instance with static storage, never at a copy, so the pointer stays valid after
    // registration.
    const ceqn_element* element;
};

// The element of each node kind but the template and the stretchy symbol, whose elements go by code.
constexpr kind_entry k_kinds[] = {
    {ceq_kind_box, &celem_box::instance},
    {ceq_kind_char, &celem_char::instance},
    {ceq_kind_accent, &celem_accent::instance},
    {ceq_kind_vphantom, &celem_vphantom::instance},
    {ceq_kind_hphantom, &celem_hphantom::instance},
    {ceq_kind_align, &celem_align::instance},
    {ceq_kind_tab, &celem_tab::instance},
    {ceq_kind_space, &celem_space::instance},
    {ceq_kind_hfill, &celem_hfill::instance},
    {ceq_kind_mathstrut, &celem_mathstrut::instance},
    {ceq_kind_mathstrut_ascent, &celem_mathstrut_ascent::instance},
    {ceq_kind_mathstrut_descent, &celem_mathstrut_descent::instance},
    {ceq_kind_mathstrut_h, &celem_mathstrut_h::instance},
    {ceq_kind_linespace, &celem_linespace::instance},
    {ceq_kind_multibox, &celem_multibox::instance},
    {ceq_kind_rowbox, &celem_rowbox::instance},
    {ceq_kind_largeop, &celem_largeop::instance},
    {ceq_kind_integral, &celem_integral::instance},
    {ceq_kind_widesymbol, &celem_widesymbol::instance},
};

// Pairs a template code with its element; a template node's code is its subkind, which is how
// celem_box::set_size_level looks it up through template_element_for_code.
struct template_entry {
    // The template code; each code appears once in k_templates.
    int code;
    // The static instance of the template class for that code.
    const ceqn_element* element;
};

// The class of each template code.
constexpr template_entry k_templates[] = {
    {ctempl_code_left_right, &ctempl_left_right::instance},
    {ctempl_code_left, &ctempl_left::instance},
    {ctempl_code_right, &ctempl_right::instance},
    {ctempl_code_mid, &ctempl_mid::instance},
    {ctempl_code_vertical_fraction, &ctempl_vertical_fraction::instance},
    {ctempl_code_script_vertical_fraction, &ctempl_script_vertical_fraction::instance},
    {ctempl_code_diagonal_fraction, &ctempl_diagonal_fraction::instance},
    {ctempl_code_script_diagonal_fraction, &ctempl_script_diagonal_fraction::instance},
    {ctempl_code_slash_fraction, &ctempl_slash_fraction::instance},
    {ctempl_code_under_over_script, &ctempl_under_over_script::instance},
    {ctempl_code_under_script, &ctempl_under_script::instance},
    {ctempl_code_over_script, &ctempl_over_script::instance},
    {ctempl_code_matrix, &ctempl_matrix::instance},
    {ctempl_code_sqrt, &ctempl_sqrt::instance},
    {ctempl_code_root_of, &ctempl_root_of::instance},
    {ctempl_code_rsqrt, &ctempl_rsqrt::instance},
    {ctempl_code_rroot_of, &ctempl_rroot_of::instance},
    {ctempl_code_upper_horizontal, &ctempl_upper_horizontal::instance},
    {ctempl_code_lower_horizontal, &ctempl_lower_horizontal::instance},
    {ctempl_code_underarrow, &ctempl_underarrow::instance},
    {ctempl_code_overarrow, &ctempl_overarrow::instance},
    {ctempl_code_under, &ctempl_under::instance},
    {ctempl_code_over, &ctempl_over::instance},
    {ctempl_code_centerarrow, &ctempl_centerarrow::instance},
    {ctempl_code_box, &ctempl_box::instance},
    {ctempl_code_negate, &ctempl_negate::instance},
    {ctempl_code_slot_full, &ctempl_slot_full::instance},
    {ctempl_code_slot_symbol, &ctempl_slot_symbol::instance},
    {ctempl_code_equation, &ctempl_equation::instance},
    {ctempl_code_division, &ctempl_division::instance},
    {ctempl_code_division_quotient, &ctempl_division_quotient::instance},
    {ctempl_code_rdivision, &ctempl_rdivision::instance},
    {ctempl_code_rdivision_quotient, &ctempl_rdivision_quotient::instance},
    {ctempl_code_angle_division, &ctempl_angle_division::instance},
    {ctempl_code_op_sub_super, &ctempl_op_sub_super::instance},
    {ctempl_code_op_sub, &ctempl_op_sub::instance},
    {ctempl_code_op_super, &ctempl_op_super::instance},
    {ctempl_code_op_under_over, &ctempl_op_under_over::instance},
    {ctempl_code_op_under, &ctempl_op_under::instance},
    {ctempl_code_op_over, &ctempl_op_over::instance},
    {ctempl_code_int_box, &ctempl_int_box::instance},
    {ctempl_code_int_sub_box, &ctempl_int_sub_box::instance},
    {ctempl_code_int_sub_super_box, &ctempl_int_sub_super_box::instance},
    {ctempl_code_int_under_box, &ctempl_int_under_box::instance},
    {ctempl_code_int_under_over_box, &ctempl_int_under_over_box::instance},
    {ctempl_code_op_box, &ctempl_op_box::instance},
    {ctempl_code_op_sub_box, &ctempl_op_sub_box::instance},
    {ctempl_code_op_sub_super_box, &ctempl_op_sub_super_box::instance},
    {ctempl_code_op_under_box, &ctempl_op_under_box::instance},
    {ctempl_code_op_under_over_box, &ctempl_op_under_over_box::instance},
    {ctempl_code_subscript_superscript, &ctempl_subscript_superscript::instance},
    {ctempl_code_subscript, &ctempl_subscript::instance},
    {ctempl_code_superscript, &ctempl_superscript::instance},
    {ctempl_code_lsubscript_lsuperscript, &ctempl_lsubscript_lsuperscript::instance},
    {ctempl_code_lsubscript, &ctempl_lsubscript::instance},
    {ctempl_code_lsuperscript, &ctempl_lsuperscript::instance},
    {ctempl_code_arrow_under_over_box, &ctempl_arrow_under_over_box::instance},
    {ctempl_code_arrow_under_box, &ctempl_arrow_under_box::instance},
    {ctempl_code_arrow_over_box, &ctempl_arrow_over_box::instance},
    {ctempl_code_left_accent, &ctempl_left_accent::instance},
    {ctempl_code_upper_accent, &ctempl_upper_accent::instance},
    {ctempl_code_right_accent, &ctempl_right_accent::instance},
    {ctempl_code_buildrel, &ctempl_buildrel::instance},
    {ctempl_code_wide, &ctempl_wide::instance},
};

// Forwards to celem_box::read_box unchanged; it has internal linkage, so the core reaches it only
// through the pointer given to ceqn_register_box_reader.
ceq* read_box(ceqn_import_mgr* reader, std::int32_t subkind, int level) {
    return celem_box::read_box(reader, subkind, level);
}

}  // namespace

// Registers in a fixed order, each table walked from first entry to last, before the
// stretchy-symbol codes are registered.
void qv_layout_register_elements() {
    // Each node kind in k_kinds gets its element; templates and stretchy symbols are absent from
    // that table because they are chosen by code.
    for (const kind_entry& k : k_kinds) ceqn_register_kind_element(k.kind, k.element);
    // Each template code is registered separately from the node kinds, so one template node kind
    // can dispatch to many classes by its subkind.
    for (const template_entry& t : k_templates) ceqn_register_template_element(t.code, t.element);
    // The box reader is registered on its own, apart from the kind table, so that other readers
    // can ask for a box body directly.
    ceqn_register_box_reader(read_box);
    // Stretchy codes run densely from 0 to cvariable_code_count - 1; for_code picks each element,
    // so no table is needed here.
    for (std::int32_t code = 0; code < cvariable_code_count; ++code)
        ceqn_register_variable_element(code, cvariable_element::for_code(code));
}
