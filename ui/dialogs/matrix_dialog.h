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
class QLineEdit;

namespace qv::ui {

inline constexpr int k_matrix_least = 1;
inline constexpr int k_matrix_most = 31;
// A count below the least is refused with this message and the field starts again from this count;
// one above the most is told with it too, and the field shows the most.
inline constexpr const char* k_matrix_count_message = "Input the value 1~31";
inline constexpr int k_matrix_count_restart = 4;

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
    QLineEdit* Columns() const { return m_columns; }
    QLineEdit* Rows() const { return m_rows; }
    QButtonGroup* ColumnAlign() const { return m_column_align; }
    QButtonGroup* RowAlign() const { return m_row_align; }
    CMatrixView* View() const { return m_view; }
    const qv::app::matrix_picker& Picker() const { return m_picker; }

protected:
    // The column count is selected and has the keyboard, so that what is typed replaces it.
    void showEvent(QShowEvent* event) override;

private:
    void CountEdited(QLineEdit* field, int& count);
    ceqn_matrix_choice m_choice;
    qv::app::matrix_picker m_picker;
    int m_column_count;
    int m_row_count;
    QLineEdit* m_columns;
    QLineEdit* m_rows;
    QButtonGroup* m_column_align;
    QButtonGroup* m_row_align;
    QCheckBox* m_same_width;
    CMatrixView* m_view;
};

}  // namespace qv::ui
