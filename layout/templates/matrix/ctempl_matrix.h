#pragma once
// The matrix: a grid of cells with optional rules between its rows and columns. Its children are
// whole columns (row boxes whose children are the cells, top to bottom); its record is a
// cinfo_matrix holding the counts, the alignments, the same-width flag and the rules. A rule is a
// line node that the record owns: it is not among the children, the matrix names it to those who
// walk or paint the tree as a painted extra child, and the line's own class draws it in the box
// the matrix layout gives it.
//
// Text: "(47,rows,columns,row_align,column_align[,flags])" then "{", the rules ("\HL(" or "\VL("
// stretchy code, index, from, to[, colour] ")"), the columns ("\R" items), "}". Text that names a
// grid outside 1-31 x 1-31, holds another number of columns or cells than it names, or puts a rule
// outside the grid is refused as malformed: the layout looks up every row and column a rule names.

#include <cstdint>

#include "core/model/ceq_info.h"
#include "layout/templates/ctempl_element.h"

// Rows and columns a matrix may have.
inline constexpr std::int32_t ctempl_matrix_min_size = 1;
inline constexpr std::int32_t ctempl_matrix_max_size = k_matrix_rule_count - 1;

class ctempl_matrix : public ctempl_element<ctempl_code_matrix> {
public:
    constexpr ctempl_matrix() = default;
    static const ctempl_matrix instance;

    // A matrix of empty cells without rules: `columns` row boxes made with (column_align,
    // row_align), each holding `rows` empty boxes. Counts outside 1-31 are kept within it.
    static ceq* new_node(std::int32_t columns, std::int32_t rows, std::int32_t column_align, std::int32_t row_align);
    // Gives rule i (between rows i and i + 1 for a horizontal rule, between columns for a
    // vertical one) a new line node spanning from..to (columns, or rows); `to` at or beyond the
    // last one means the last. False, the matrix unchanged, for an index or span outside the grid.
    static bool add_rule(ceq* matrix, bool horizontal, std::int32_t i, std::int32_t from, std::int32_t to);
    // The first cell of the first column, null when the matrix has none.
    static ceq* first_cell(ceq* node);
    static cinfo_matrix* record_of(const ceq* node);

    ceq* entry_box(ceq* node) const override { return first_cell(node); }
    bool has_align_record() const override { return false; }
    ceqn_edit_traits edit_traits() const override { return {.slots = true, .grid = true}; }

    int layout(ceqn* eqn, ceq* node) const override;
    ceq* read_template(ceqn_import_mgr* reader, myclassarray<mystring>* params, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    // The rule lines, painted as children are.
    void visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const override;
};
