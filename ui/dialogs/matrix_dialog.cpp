#include "ui/dialogs/matrix_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace qv::ui {

namespace {

// The columns' alignments are those of a line (0-6); the rows' the cells' vertical ones.
struct align_choice {
    int value;
    const char* text;
};
constexpr align_choice k_column_aligns[] = {
    {0, "Left"}, {1, "Center"}, {2, "Right"}, {3, "at =<>"}, {4, "All at =<>"}, {5, "at ."}, {6, "at ,"},
};
constexpr align_choice k_row_aligns[] = {{1, "Top"}, {0, "Baseline"}, {2, "Bottom"}};

template <std::size_t N>
QGroupBox* radio_group(const char* title, const align_choice (&choices)[N], QButtonGroup* group, int checked,
                       const char* name) {
    auto* box = new QGroupBox(QObject::tr(title));
    auto* row = new QHBoxLayout(box);
    for (const align_choice& c : choices) {
        auto* radio = new QRadioButton(QObject::tr(c.text));
        radio->setObjectName(QString("%1_%2").arg(name).arg(c.value));
        group->addButton(radio, c.value);
        row->addWidget(radio);
    }
    if (QAbstractButton* b = group->button(checked)) b->setChecked(true);
    return box;
}

QSpinBox* count_box(int value, const char* name) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(k_matrix_least, k_matrix_most);
    box->setValue(std::clamp(value, k_matrix_least, k_matrix_most));
    return box;
}

}  // namespace

CMatrixDialog::CMatrixDialog(const ceqn_matrix_choice& layout, QWidget* parent)
    : QDialog(parent),
      m_columns(count_box(layout.columns, "columns")),
      m_rows(count_box(layout.rows, "rows")),
      m_column_align(new QButtonGroup(this)),
      m_row_align(new QButtonGroup(this)) {
    setWindowTitle(tr("Matrix"));
    setObjectName("CMatrixDialog");
    auto* layout_box = new QVBoxLayout(this);
    auto* counts = new QFormLayout;
    counts->addRow(tr("Column:"), m_columns);
    counts->addRow(tr("Row :"), m_rows);
    layout_box->addLayout(counts);
    layout_box->addWidget(
        radio_group("Columns Align:", k_column_aligns, m_column_align, layout.column_align, "column"));
    layout_box->addWidget(radio_group("Rows Align:", k_row_aligns, m_row_align, layout.row_align, "row"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout_box->addWidget(buttons);
}

ceqn_matrix_choice CMatrixDialog::Layout() const {
    return {m_columns->value(), m_rows->value(), std::max(0, m_column_align->checkedId()),
            std::max(0, m_row_align->checkedId())};
}

}  // namespace qv::ui
