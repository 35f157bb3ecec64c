// The vertical fractions' insertion at the caret (declared with their classes).

#include "editing/insert/templ_insert.h"
#include "layout/templates/fractions/ctempl_fractions.h"

namespace {

// The vertical fractions hold the denominator first; the caret goes to the numerator when the
// numerator comes first in the reader's order.
ceq* vertical_entry(ceq* node) {
    if (node == nullptr || node->first_child == nullptr) return nullptr;
    return ctempl_numerator_first() ? node->first_child->next : node->first_child;
}

}  // namespace

bool ceqn_inserter<ctempl_vertical_fraction>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                              std::int32_t bar_code) {
    ceq* node = ctempl_vertical_fraction::new_node(bar_code);
    return ctempl_insert_at_caret(editor, record, node, ctempl_vertical_fraction::instance.child_slots(),
                                  vertical_entry(node));
}

bool ceqn_inserter<ctempl_script_vertical_fraction>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    ceq* node = ctempl_script_vertical_fraction::new_node();
    return ctempl_insert_at_caret(editor, record, node, ctempl_script_vertical_fraction::instance.child_slots(),
                                  vertical_entry(node));
}
