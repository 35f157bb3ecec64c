// The matrix dialog: the numbers of columns and rows (1 to 31) and the alignment of the columns'
// lines and of the rows' cells.
#pragma once

#include <QDialog>

#include "editing/palette/palette_handlers.h"

class QButtonGroup;
class QSpinBox;

namespace qv::ui {

inline constexpr int k_matrix_least = 1;
inline constexpr int k_matrix_most = 31;

class CMatrixDialog final : public QDialog {
    Q_OBJECT
public:
    CMatrixDialog(const ceqn_matrix_choice& layout, QWidget* parent = nullptr);
    ceqn_matrix_choice Layout() const;
    QSpinBox* Columns() const { return m_columns; }
    QSpinBox* Rows() const { return m_rows; }
    QButtonGroup* ColumnAlign() const { return m_column_align; }
    QButtonGroup* RowAlign() const { return m_row_align; }

private:
    QSpinBox* m_columns;
    QSpinBox* m_rows;
    QButtonGroup* m_column_align;
    QButtonGroup* m_row_align;
};

}  // namespace qv::ui
