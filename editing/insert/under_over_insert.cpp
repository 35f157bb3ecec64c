// The under and over script templates' insertion at the caret (declared with their classes): the
// caret and a kept selection go into the main box.

#include "editing/insert/templ_insert.h"
#include "layout/templates/scripts/ctempl_underover.h"

bool ceqn_inserter<ctempl_under_over_script>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_under_over_script>(editor, record);
}

bool ceqn_inserter<ctempl_under_script>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_under_script>(editor, record);
}

bool ceqn_inserter<ctempl_over_script>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_over_script>(editor, record);
}
