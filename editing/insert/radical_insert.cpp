// The radicals' insertion at the caret: the radicand is the entry box.

#include "editing/insert/templ_insert.h"
#include "layout/templates/roots/ctempl_radical.h"

template <ctempl_code Code>
bool ceqn_inserter<ctempl_radical<Code>>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record) {
    return ctempl_insert_new<ctempl_radical<Code>>(editor, record);
}

template struct ceqn_inserter<ctempl_sqrt>;
template struct ceqn_inserter<ctempl_root_of>;
template struct ceqn_inserter<ctempl_rsqrt>;
template struct ceqn_inserter<ctempl_rroot_of>;
