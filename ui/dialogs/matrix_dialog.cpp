/*
 * Lets the user set a matrix's column and row counts, its alignments and its rules. A
 * matrix_picker over the dialog's own copy of the choice does the geometry and hit testing.
 * CMatrixView paints the grid and rules it reports, passes mouse presses, drags and releases to
 * it, and repaints when it reports a change. CMatrixDialog keeps the counts in range through
 * CountEdited, which feeds them to the picker. Layout() returns the copy with the counts, the
 * alignments and the width flag laid over it.
 */
#include "ui/dialogs/matrix_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

using qv::app::matrix_grid;
using qv::app::matrix_rect;

// The columns' alignments are those of a line (0-6); the rows' the cells' vertical ones.
struct align_choice {
    // The value serves both as the button id and as the stored alignment.
    int value;
    const char* text;
};
constexpr align_choice k_column_aligns[] = {
    {0, "Left"}, {1, "Center"}, {2, "Right"}, {3, "at =<>"}, {4, "All at =<>"}, {5, "at ."}, {6, "at ,"},
};
// The ids do not follow the display order: Top is 1 and Baseline is 0.
constexpr align_choice k_row_aligns[] = {{1, "Top"}, {0, "Baseline"}, {2, "Bottom"}};

constexpr QRgb k_picture_white = 0xFFFFFF;
constexpr QRgb k_cell_grey = 0xC6C6C6;
constexpr QRgb k_absent_rule = 0xC8C8C8;
// Indexed by the rule's style number.
constexpr Qt::PenStyle k_rule_pens[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};

// Each button is named "name_value", for example "column_3", and the button whose id equals
// checked is selected. An unknown value leaves no button checked, which Layout then reads as 0.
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

// A whole number field: digits only, so a count is never negative.
QLineEdit* count_field(int value, const char* name) {
    auto* field = new QLineEdit(QString::number(value));
    field->setObjectName(name);
    // The pattern also accepts an empty field, which CountEdited treats as a count still being
    // typed.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
    return field;
}

// matrix_rect holds edges, while QRect takes a width and height: left 4 and right 24 give width
// 20.
QRect to_qrect(const matrix_rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

QPen rule_pen(int style) {
    QPen pen(Qt::black);
    pen.setWidth(1);
    // A style beyond the five draws solid.
    pen.setStyle(style >= 0 && style < static_cast<int>(std::size(k_rule_pens)) ? k_rule_pens[style] : Qt::SolidLine);
    return pen;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CMatrixView::CMatrixView(qv::app::matrix_picker& picker, QWidget* parent) : QWidget(parent), m_picker(picker) {
    setObjectName("CMatrixView");
    // The fixed size keeps the widget's pixels in the same coordinates the picker uses for hit
    // testing.
    setFixedSize(qv::app::k_matrix_view_side, qv::app::k_matrix_view_side);
}

void CMatrixView::paintEvent(QPaintEvent*) {
    // With no columns, nothing is painted, not even the white picture.
    if (m_picker.columns() == 0) return;
    QPainter p(this);
    const matrix_grid& g = m_picker.grid();
    const int columns = m_picker.columns(), rows = m_picker.rows();
    p.fillRect(QRect(qv::app::k_matrix_picture_origin, qv::app::k_matrix_picture_origin, qv::app::k_matrix_picture_side,
                     qv::app::k_matrix_picture_side),
               QColor(k_picture_white));
    p.setPen(Qt::black);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const QRect cell = to_qrect(qv::app::matrix_cell(g, c, r));
            p.fillRect(cell, QColor(k_cell_grey));
            // Shrinking by one pixel keeps the outline inside the filled cell.
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    const ceqn_matrix_choice& choice = m_picker.choice();
    // Rules between rows, then between columns; the zones past the last row and column are not drawn.
    for (int i = 0; i + 1 < rows; ++i) {
        const matrix_rect zone = qv::app::horizontal_rule_zone(g, columns, i);
        // The line runs through the middle of the zone: top 10 and bottom 14 give y 11.
        const int y = (zone.top + zone.bottom - 1) / 2;
        const ceqn_matrix_rule& r = choice.horizontal[i];
        // A present rule spans the columns from min(from,to) to max(from,to), clipped to the last
        // column, and runs half a gap past each end. With cell width 20, gap 4 and left 2, the
        // step is 24, so from 1 to 3 in 3 columns draws x 24 to 72.
        if (r.present && std::min(r.from, r.to) < columns) {
            const int step = g.cell_width + g.column_gap;
            const int from = step * std::min(r.from, r.to) + g.left - g.column_gap / 2;
            const int to = step * std::min(columns, std::max(r.from, r.to) + 1) + g.left - g.column_gap / 2;
            p.setPen(rule_pen(r.style));
            p.drawLine(from, y, to, y);
        } else {
            p.setPen(QColor(k_absent_rule));
            p.drawLine(zone.left, y, zone.right - 1, y);
        }
    }
    for (int j = 0; j + 1 < columns; ++j) {
        const matrix_rect zone = qv::app::vertical_rule_zone(g, rows, j);
        const int x = (zone.left + zone.right - 1) / 2;
        const ceqn_matrix_rule& r = choice.vertical[j];
        // Same as the horizontal case, with rows, cell heights and row gaps.
        if (r.present && std::min(r.from, r.to) < rows) {
            const int step = g.cell_height + g.row_gap;
            const int from = step * std::min(r.from, r.to) + g.top - g.row_gap / 2;
            const int to = step * std::min(rows, std::max(r.from, r.to) + 1) + g.top - g.row_gap / 2;
            p.setPen(rule_pen(r.style));
            p.drawLine(x, from, x, to);
        } else {
            p.setPen(QColor(k_absent_rule));
            p.drawLine(x, zone.top, x, zone.bottom - 1);
        }
    }
}

void CMatrixView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    bool changed = false;
    if (event->button() == Qt::LeftButton) {
        changed = m_picker.press(at.x(), at.y());
    } else if (event->button() == Qt::RightButton) {
        changed = m_picker.press_right(at.x(), at.y());
    }
    // A press the picker does not use goes on to QWidget.
    if (changed) update();
    if (!changed) QWidget::mousePressEvent(event);
}

void CMatrixView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Moves are passed on whatever button is held, and the picker decides whether anything
    // changed.
    if (m_picker.move(at.x(), at.y())) update();
}

void CMatrixView::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release ends a drag, and a right press gets no release call.
    if (event->button() == Qt::LeftButton) m_picker.release();
}

// ---------------------------------------------------------------------------------------------

CMatrixDialog::CMatrixDialog(const ceqn_matrix_choice& layout, QWidget* parent)
    : QDialog(parent),
      m_choice(layout),
      m_picker(m_choice),
      m_column_count(std::clamp(layout.columns, k_matrix_least, k_matrix_most)),
      m_row_count(std::clamp(layout.rows, k_matrix_least, k_matrix_most)),
      m_columns(count_field(m_column_count, "columns")),
      m_rows(count_field(m_row_count, "rows")),
      m_column_align(new QButtonGroup(this)),
      m_row_align(new QButtonGroup(this)),
      m_same_width(new QCheckBox(tr("Same width for Columns"))),
      m_view(new CMatrixView(m_picker)) {
    setWindowTitle(tr("Matrix"));
    setObjectName("CMatrixDialog");
    // Counts out of range open as the nearest in range.
    m_picker.set_counts(m_column_count, m_row_count);
    auto* layout_box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* counts = new QFormLayout;
    counts->addRow(tr("Column:"), m_columns);
    counts->addRow(tr("Row :"), m_rows);
    top->addLayout(counts);
    top->addWidget(m_view);
    layout_box->addLayout(top);
    layout_box->addWidget(
        radio_group("Columns Align:", k_column_aligns, m_column_align, layout.column_align, "column"));
    layout_box->addWidget(radio_group("Rows Align:", k_row_aligns, m_row_align, layout.row_align, "row"));
    m_same_width->setObjectName("same_width");
    m_same_width->setChecked(layout.same_width);
    // The box is shown but cannot be changed, and Layout still returns its starting value.
    m_same_width->setEnabled(false);
    layout_box->addWidget(m_same_width);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout_box->addWidget(buttons);
    // Every change of the text, typed or set, goes through the count rules.
    connect(m_columns, &QLineEdit::textChanged, this, [this] { CountEdited(m_columns, m_column_count); });
    connect(m_rows, &QLineEdit::textChanged, this, [this] { CountEdited(m_rows, m_row_count); });
}

void CMatrixDialog::CountEdited(QLineEdit* field, int& count) {
    const QString text = field->text();
    // An emptied field is a number still being typed: the count stays until digits come.
    if (text.isEmpty()) return;
    bool fits = false;
    const qlonglong typed = text.toLongLong(&fits);
    // A digit string too long for a long long sets fits to false and resets the field to the most.
    if (!fits || typed > k_matrix_most || typed < k_matrix_least) {
        // Said, not done quietly: a digit typed after the one shown ("4" and "2") would otherwise
        // become a matrix of 31 without a word. Setting the text comes back here with the most, or
        // with the count a matrix starts from for one below the least.
        qv::platform::message_box(k_matrix_count_message, "Quorvelix");
        field->setText(QString::number(fits && typed < k_matrix_least ? k_matrix_count_restart : k_matrix_most));
        return;
    }
    // count is m_column_count or m_row_count, so set_counts always gets both current counts.
    count = static_cast<int>(typed);
    m_picker.set_counts(m_column_count, m_row_count);
    m_view->update();
}

void CMatrixDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // What is typed replaces the count shown.
    m_columns->setFocus(Qt::OtherFocusReason);
    m_columns->selectAll();
}

ceqn_matrix_choice CMatrixDialog::Layout() const {
    ceqn_matrix_choice out = m_choice;
    out.columns = m_column_count;
    out.rows = m_row_count;
    // With no button checked, checkedId is -1, which is stored as 0.
    out.column_align = std::max(0, m_column_align->checkedId());
    out.row_align = std::max(0, m_row_align->checkedId());
    out.same_width = m_same_width->isChecked();
    return out;
}

}  // namespace qv::ui
