// The insertion at the caret of the operators with limits, the integrals and the operator boxes
// (declared with their classes). Each enters its first box: the operator box, the integrand, the
// operand.

#include "editing/insert/templ_insert.h"
#include "layout/templates/integrals/ctempl_integrals.h"
#include "layout/templates/limits/ctempl_limits.h"
#include "layout/templates/limits/ctempl_opboxes.h"

// Limit operators take no palette arguments; the new node is made from the class alone.
template <ctempl_code Code>
bool ceqn_inserter<ctempl_limit_operator<Code>>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_limit_operator<Code>>(editor, record);
}

// The stretchy code, type and variant pass unchanged to the class's new_node through
// ctempl_insert_new.
template <ctempl_code Code>
bool ceqn_inserter<ctempl_integral<Code>>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                           std::uint8_t stretchy, int type, int variant) {
    return ctempl_insert_new<ctempl_integral<Code>>(editor, record, stretchy, type, variant);
}

// The symbol and value are passed through unchanged.
template <ctempl_code Code>
bool ceqn_inserter<ctempl_operator_box<Code>>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, int symbol,
                                                               int value) {
    return ctempl_insert_new<ctempl_operator_box<Code>>(editor, record, symbol, value);
}

// These explicit instantiations emit the member definitions above, which exist only in this file,
// for the classes named. Callers elsewhere, such as the inserter table's by_list, can then link to
// them.
template struct ceqn_inserter<ctempl_op_sub_super>;
template struct ceqn_inserter<ctempl_op_sub>;
template struct ceqn_inserter<ctempl_op_super>;
template struct ceqn_inserter<ctempl_op_under_over>;
template struct ceqn_inserter<ctempl_op_under>;
template struct ceqn_inserter<ctempl_op_over>;
template struct ceqn_inserter<ctempl_int_box>;
template struct ceqn_inserter<ctempl_int_sub_box>;
template struct ceqn_inserter<ctempl_int_sub_super_box>;
template struct ceqn_inserter<ctempl_int_under_box>;
template struct ceqn_inserter<ctempl_int_under_over_box>;
template struct ceqn_inserter<ctempl_op_box>;
template struct ceqn_inserter<ctempl_op_sub_box>;
template struct ceqn_inserter<ctempl_op_sub_super_box>;
template struct ceqn_inserter<ctempl_op_under_box>;
template struct ceqn_inserter<ctempl_op_under_over_box>;
