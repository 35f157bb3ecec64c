// The matrix's insertion at the caret. Unlike the other templates the matrix node keeps its own size
// and colour: the typing size, its explicit-size mark and the typing colour go to every column and
// every cell, and the caret enters the first cell of the first column.

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/templ_insert.h"
#include "layout/templates/matrix/ctempl_matrix.h"

namespace {

void take_typing_attributes(const ceqn_editor* e, ceq* n) {
    n->size_level = e->typing_size_level;
    n->set_flag(CEQ_HAS_SIZE, (e->typing_flags & CEQ_HAS_SIZE) != 0);
    n->color = e->typing_color;
}

}  // namespace

bool ceqn_inserter<ctempl_matrix>::insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t columns,
                                                   std::int32_t rows, std::int32_t column_align,
                                                   std::int32_t row_align) {
    ceq* node = ctempl_matrix::new_node(columns, rows, column_align, row_align);
    if (editor == nullptr || node == nullptr) {
        ceq_free_tree(node);
        return false;
    }
    for (ceq* column = node->first_child; column != nullptr; column = column->next) {
        take_typing_attributes(editor, column);
        for (ceq* cell = column->first_child; cell != nullptr; cell = cell->next) take_typing_attributes(editor, cell);
    }
    return ctempl_place_at_caret(editor, record, node, ctempl_matrix::first_cell(node));
}
