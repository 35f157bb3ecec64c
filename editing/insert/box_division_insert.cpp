// The box, negation, slot and division templates' insertion at the caret (declared with their
// classes).

#include "editing/insert/templ_insert.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/fractions/ctempl_divisions.h"

bool ctempl_box::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t frame_type) {
    return ctempl_insert_at_caret(editor, record, new_node(frame_type), instance.child_slots());
}

bool ctempl_negate::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t line_code) {
    return ctempl_insert_at_caret(editor, record, new_node(line_code), instance.child_slots());
}

bool ctempl_slot_full::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

bool ctempl_slot_symbol::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

bool ctempl_division::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

bool ctempl_division_quotient::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

bool ctempl_rdivision::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

bool ctempl_rdivision_quotient::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

bool ctempl_angle_division::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t sign_code) {
    return ctempl_insert_at_caret(editor, record, new_node(sign_code), instance.child_slots());
}
