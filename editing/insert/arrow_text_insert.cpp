// The arrow-with-text templates' insertion at the caret (declared with their classes): a kept
// selection and the caret go into the first text box, the lower one of the under-and-over arrow.

#include "editing/insert/templ_insert.h"
#include "layout/templates/arrows/ctempl_arrow_text.h"

bool ceqn_inserter<ctempl_arrow_over_box>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                           std::int32_t arrow_code) {
    return ctempl_insert_at_caret(editor, record, ctempl_arrow_over_box::new_node(arrow_code),
                                  ctempl_arrow_over_box::insertion_slots());
}

bool ceqn_inserter<ctempl_arrow_under_box>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                            std::int32_t arrow_code) {
    return ctempl_insert_at_caret(editor, record, ctempl_arrow_under_box::new_node(arrow_code),
                                  ctempl_arrow_under_box::insertion_slots());
}

bool ceqn_inserter<ctempl_arrow_under_over_box>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                                 std::int32_t arrow_code) {
    return ctempl_insert_at_caret(editor, record, ctempl_arrow_under_over_box::new_node(arrow_code),
                                  ctempl_arrow_under_over_box::insertion_slots());
}
