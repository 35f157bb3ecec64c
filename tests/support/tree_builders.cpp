#include "support/tree_builders.h"

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "layout/elements/elem_box.h"
#include "layout/elements/elem_char.h"

namespace qv::test {

ceq* styled_char(int char_class, int code) {
    ceq* n = ceq_new(ceq_kind_char, char_class, code);
    n->info = new cinfo_char;
    n->style = char_class == ceq_char_symbol ? ceqn_symbol_style(code) : ceqn_typed_char_style(code);
    return n;
}

ceq* typed(int code) { return celem_char::new_node(celem_char_typed, code); }

ceq* symbol(int index) { return celem_char::new_node(celem_char_symbol, index); }

void append_child(ceq* box, ceq* node) {
    if (box->first_child == nullptr) {
        ceq_set_children(box, node);
    } else {
        ceq_append_siblings(box->first_child, node);
    }
}

ceq* nth_child(const ceq* box, int i) {
    ceq* n = box->first_child;
    while (n != nullptr && i-- > 0) n = n->next;
    return n;
}

ceq* box_of(std::initializer_list<ceq*> children) {
    ceq* box = celem_box::new_node(0, 0);
    for (ceq* c : children) append_child(box, c);
    return box;
}

}  // namespace qv::test
