// The insertion at the caret of the horizontal fences and of the bars, braces and arrows over and
// under a box (declared with their classes).

#include "editing/insert/templ_insert.h"
#include "layout/templates/accents/ctempl_bars.h"
#include "layout/templates/fences/ctempl_horizontal_fences.h"

// Each inserter in this file passes its template class and the palette's symbol code unchanged to
// ctempl_insert_new. That function builds and places the node, and its result tells the caller
// whether the insertion happened.
bool ceqn_inserter<ctempl_upper_horizontal>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                             std::int32_t symbol_code) {
    return ctempl_insert_new<ctempl_upper_horizontal>(editor, record, symbol_code);
}

// The lower fence follows the same pattern as the upper one; only the class differs.
bool ceqn_inserter<ctempl_lower_horizontal>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                             std::int32_t symbol_code) {
    return ctempl_insert_new<ctempl_lower_horizontal>(editor, record, symbol_code);
}

// The bar over a box takes its symbol code from the palette item, just as the fences do.
bool ceqn_inserter<ctempl_over>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                 std::int32_t symbol_code) {
    return ctempl_insert_new<ctempl_over>(editor, record, symbol_code);
}

bool ceqn_inserter<ctempl_under>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                  std::int32_t symbol_code) {
    return ctempl_insert_new<ctempl_under>(editor, record, symbol_code);
}

// The arrow inserters differ only in the class they name; the symbol code goes through unchanged.
bool ceqn_inserter<ctempl_overarrow>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                      std::int32_t symbol_code) {
    return ctempl_insert_new<ctempl_overarrow>(editor, record, symbol_code);
}

bool ceqn_inserter<ctempl_underarrow>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                       std::int32_t symbol_code) {
    return ctempl_insert_new<ctempl_underarrow>(editor, record, symbol_code);
}

// Apart from the class, the centre arrow follows the same path as the arrows over and under a box.
bool ceqn_inserter<ctempl_centerarrow>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record,
                                                        std::int32_t symbol_code) {
    return ctempl_insert_new<ctempl_centerarrow>(editor, record, symbol_code);
}
