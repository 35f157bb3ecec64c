// The insertion at the caret of the operators with limits, the integrals and the operator boxes
// (declared with their classes). Each enters its first box: the operator box, the integrand, the
// operand.

#include "editing/insert/templ_insert.h"
#include "layout/templates/integrals/ctempl_integrals.h"
#include "layout/templates/limits/ctempl_limits.h"
#include "layout/templates/limits/ctempl_opboxes.h"

template <ctempl_code Code>
bool ctempl_limit_operator<Code>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

template <ctempl_code Code>
bool ctempl_integral<Code>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::uint8_t stretchy,
                                            int type, int variant) {
    return ctempl_insert_at_caret(editor, record, new_node(stretchy, type, variant), instance.child_slots());
}

template <ctempl_code Code>
bool ctempl_operator_box<Code>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, int symbol, int value) {
    return ctempl_insert_at_caret(editor, record, new_node(symbol, value), instance.child_slots());
}

template bool ctempl_op_sub_super::insert_at_caret(ceqn_editor*, ceqn_do_record*);
template bool ctempl_op_sub::insert_at_caret(ceqn_editor*, ceqn_do_record*);
template bool ctempl_op_super::insert_at_caret(ceqn_editor*, ceqn_do_record*);
template bool ctempl_op_under_over::insert_at_caret(ceqn_editor*, ceqn_do_record*);
template bool ctempl_op_under::insert_at_caret(ceqn_editor*, ceqn_do_record*);
template bool ctempl_op_over::insert_at_caret(ceqn_editor*, ceqn_do_record*);
template bool ctempl_int_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, std::uint8_t, int, int);
template bool ctempl_int_sub_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, std::uint8_t, int, int);
template bool ctempl_int_sub_super_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, std::uint8_t, int, int);
template bool ctempl_int_under_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, std::uint8_t, int, int);
template bool ctempl_int_under_over_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, std::uint8_t, int, int);
template bool ctempl_op_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, int, int);
template bool ctempl_op_sub_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, int, int);
template bool ctempl_op_sub_super_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, int, int);
template bool ctempl_op_under_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, int, int);
template bool ctempl_op_under_over_box::insert_at_caret(ceqn_editor*, ceqn_do_record*, int, int);
