// The matrix dialog: the numbers of columns and rows (1 to 31), the alignment of the columns' lines
// and of the rows' cells, and the rule lines between rows and columns, drawn with the mouse on a
// small picture of the grid.
#pragma once

#include <QDialog>
#include <QWidget>

#include "app/commands/matrix_picker.h"
#include "editing/palette/palette_handlers.h"

class QButtonGroup;
class QCheckBox;
class QSpinBox;

namespace qv::ui {

inline constexpr int k_matrix_least = 1;
inline constexpr int k_matrix_most = 31;

// The picture of the grid: cells in grey, rules in their pen style, the mouse on the rules' zones.
class CMatrixView final : public QWidget {
    Q_OBJECT
public:
    CMatrixView(qv::app::matrix_picker& picker, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qv::app::matrix_picker& m_picker;
};

class CMatrixDialog final : public QDialog {
    Q_OBJECT
public:
    CMatrixDialog(const ceqn_matrix_choice& layout, QWidget* parent = nullptr);
    ceqn_matrix_choice Layout() const;
    QSpinBox* Columns() const { return m_columns; }
    QSpinBox* Rows() const { return m_rows; }
    QButtonGroup* ColumnAlign() const { return m_column_align; }
    QButtonGroup* RowAlign() const { return m_row_align; }
    CMatrixView* View() const { return m_view; }
    const qv::app::matrix_picker& Picker() const { return m_picker; }

private:
    void CountsChanged();
    ceqn_matrix_choice m_choice;
    qv::app::matrix_picker m_picker;
    QSpinBox* m_columns;
    QSpinBox* m_rows;
    QButtonGroup* m_column_align;
    QButtonGroup* m_row_align;
    QCheckBox* m_same_width;
    CMatrixView* m_view;
};

}  // namespace qv::ui
