// The insertion at the caret of the horizontal fences and of the bars, braces and arrows over and
// under a box (declared with their classes).

#include "editing/insert/templ_insert.h"
#include "layout/templates/accents/ctempl_bars.h"
#include "layout/templates/fences/ctempl_horizontal_fences.h"

bool ctempl_upper_horizontal::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t symbol_code) {
    return ctempl_insert_at_caret(editor, record, new_node(symbol_code), instance.child_slots());
}

bool ctempl_lower_horizontal::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t symbol_code) {
    return ctempl_insert_at_caret(editor, record, new_node(symbol_code), instance.child_slots());
}

bool ctempl_over::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t symbol_code) {
    return ctempl_insert_at_caret(editor, record, new_node(symbol_code), instance.child_slots());
}

bool ctempl_under::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t symbol_code) {
    return ctempl_insert_at_caret(editor, record, new_node(symbol_code), instance.child_slots());
}

bool ctempl_overarrow::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t symbol_code) {
    return ctempl_insert_at_caret(editor, record, new_node(symbol_code), instance.child_slots());
}

bool ctempl_underarrow::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t symbol_code) {
    return ctempl_insert_at_caret(editor, record, new_node(symbol_code), instance.child_slots());
}

bool ctempl_centerarrow::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t symbol_code) {
    return ctempl_insert_at_caret(editor, record, new_node(symbol_code), instance.child_slots());
}
