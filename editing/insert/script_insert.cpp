// The script templates' insertion at the caret (declared with their classes).

#include "editing/editor/ceqn_editor.h"
#include "editing/insert/templ_insert.h"
#include "layout/templates/scripts/ctempl_scripts.h"

template <ctempl_code Code>
bool ceqn_inserter<ctempl_script<Code>>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    if (editor == nullptr) return false;
    ceq* node = ctempl_script<Code>::new_node();
    // The alignment comes from the settings of the size the user types at where the script goes.
    const ctempl_script_alignment alignment = ctempl_default_script_alignment(editor->typing_size_level);
    cinfo_align* a = ctempl_align_of(node);
    a->mode = alignment.mode;
    a->value = alignment.value;
    return ctempl_insert_at_caret(editor, record, node, ctempl_script<Code>::instance.child_slots());
}

template struct ceqn_inserter<ctempl_script<ctempl_code_subscript_superscript>>;
template struct ceqn_inserter<ctempl_script<ctempl_code_subscript>>;
template struct ceqn_inserter<ctempl_script<ctempl_code_superscript>>;
template struct ceqn_inserter<ctempl_script<ctempl_code_lsubscript_lsuperscript>>;
template struct ceqn_inserter<ctempl_script<ctempl_code_lsubscript>>;
template struct ceqn_inserter<ctempl_script<ctempl_code_lsuperscript>>;
