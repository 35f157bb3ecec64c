// The buildrel template's insertion at the caret (declared with its class).

#include "editing/insert/templ_insert.h"
#include "layout/templates/accents/ctempl_wide.h"
#include "layout/templates/fractions/ctempl_fractions.h"

bool ceqn_inserter<ctempl_buildrel>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    ceq* node = ctempl_buildrel::new_node();
    // The same setting that puts a new fraction's caret into its numerator or its denominator.
    ceq* entry = node->first_child;
    if (!ctempl_numerator_first()) entry = entry->next;
    return ctempl_insert_at_caret(editor, record, node, ctempl_buildrel::instance.child_slots(), entry);
}
