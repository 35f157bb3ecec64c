// The box, negation, slot and division templates' insertion at the caret (declared with their
// classes).

#include "editing/insert/templ_insert.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/fractions/ctempl_divisions.h"

// The frame type goes to ctempl_insert_new as the template's code, unchanged.
bool ceqn_inserter<ctempl_box>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t frame_type) {
    return ctempl_insert_new<ctempl_box>(editor, record, frame_type);
}

// The negation line's code is passed on unchanged, just as the box's frame type is.
bool ceqn_inserter<ctempl_negate>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                   std::int32_t line_code) {
    return ctempl_insert_new<ctempl_negate>(editor, record, line_code);
}

// The two slot templates take no code, so only the editor and the record go to ctempl_insert_new.
bool ceqn_inserter<ctempl_slot_full>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_slot_full>(editor, record);
}

bool ceqn_inserter<ctempl_slot_symbol>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_slot_symbol>(editor, record);
}

// The four division variants take no code either; each one differs from the others only in the
// class it names.
bool ceqn_inserter<ctempl_division>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_division>(editor, record);
}

bool ceqn_inserter<ctempl_division_quotient>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_division_quotient>(editor, record);
}

bool ceqn_inserter<ctempl_rdivision>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_rdivision>(editor, record);
}

bool ceqn_inserter<ctempl_rdivision_quotient>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_rdivision_quotient>(editor, record);
}

// The angle division is the only division that carries a code: the sign code, which is passed on
// unchanged.
bool ceqn_inserter<ctempl_angle_division>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                           std::int32_t sign_code) {
    return ctempl_insert_new<ctempl_angle_division>(editor, record, sign_code);
}
