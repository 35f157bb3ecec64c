// The fence and fraction templates' insertion at the caret (declared with their classes).

#include "editing/insert/templ_insert.h"
#include "layout/templates/fences/ctempl_fences.h"
#include "layout/templates/fractions/ctempl_fractions.h"

bool ceqn_inserter<ctempl_left_right>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                       std::int32_t left_code, std::int32_t right_code) {
    return ctempl_insert_new<ctempl_left_right>(editor, record, left_code, right_code);
}

bool ceqn_inserter<ctempl_left>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t code) {
    return ctempl_insert_new<ctempl_left>(editor, record, code);
}

bool ceqn_inserter<ctempl_right>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t code) {
    return ctempl_insert_new<ctempl_right>(editor, record, code);
}

bool ceqn_inserter<ctempl_mid>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t bar_code) {
    return ctempl_insert_new<ctempl_mid>(editor, record, bar_code);
}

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

bool ceqn_inserter<ctempl_diagonal_fraction>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_diagonal_fraction>(editor, record);
}

bool ceqn_inserter<ctempl_script_diagonal_fraction>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_script_diagonal_fraction>(editor, record);
}

bool ceqn_inserter<ctempl_slash_fraction>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_slash_fraction>(editor, record);
}
