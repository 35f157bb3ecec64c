// The under and over script templates' insertion at the caret (declared with their classes): the
// caret and a kept selection go into the main box.

#include "editing/insert/templ_insert.h"
#include "layout/templates/scripts/ctempl_underover.h"

bool ctempl_under_over_script::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

bool ctempl_under_script::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}

bool ctempl_over_script::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_at_caret(editor, record, new_node(), instance.child_slots());
}
