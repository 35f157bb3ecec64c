/*
 * Builds the export page of the spacing settings as a grid of length rows from k_rows, with a
 * picture frame on the right. Before the row at k_rows_before_baseline it inserts the baseline
 * choice list, a rule line and an "For EPS export:" note. Every row and the baseline list show
 * their own picture in the one shared frame when they take the focus; the first row's picture is
 * shown at start. load fills row r from spacing k_row_spacings[r] and selects the baseline choice
 * from its stored number; collect writes them back in the same order.
 */
#include "ui/dialogs/prefs/bounding_page.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/bars/nudge_bar.h"
#include "ui/dialogs/prefs/length_row.h"
#include "ui/dialogs/prefs/spacing_pictures.h"

namespace qv::ui {

namespace {

using qv::app::unit_list_kind;

// One entry per length row: units picks the row's unit list and rule the typing rule CLengthRow
// checks its text against.
struct bounding_row {
    const char* caption;
    unit_list_kind units;
    qv::app::length_rule rule;
    // The equation of its picture (QVF content; colour 1 marks what the row measures).
    const char* picture;
};
// In the order of CPageBounding::k_row_spacings; the margins' pictures frame the equation, whose
// frame is its edge, and point at the side; black overprints, lighter ink does not.
constexpr bounding_row k_rows[] = {
    {"Left Margin", unit_list_kind::all_units, qv::app::k_range_by_unit,
     R"(\B{\S[,,,,,,,,1](401)\T(57){\B{\C(x)\S(378)\C(y)}\V(38,0)}})"},
    {"Right Margin", unit_list_kind::all_units, qv::app::k_range_by_unit,
     R"(\B{\T(57){\B{\C(x)\S(378)\C(y)}\V(38,0)}\S[,,,,,,,,1](248)})"},
    {"Top Margin", unit_list_kind::all_units, qv::app::k_range_by_unit,
     R"(\B{\T(23){\B{\T(57){\B{\C(x)\S(378)\C(y)}\V(38,0)}}\B{\S[,,,,,,,,1](177)}}})"},
    {"Bottom Margin", unit_list_kind::all_units, qv::app::k_range_by_unit,
     R"(\B{\T(22){\B{\T(57){\B{\C(x)\S(378)\C(y)}\V(38,0)}}\B{\S[,,,,,,,,1](493)}}})"},
    {"Max. Equation Width", unit_list_kind::all_units, qv::app::k_width_rule,
     R"(\B{\T(44){\B{\C(a)\S(378)\C(b)\S(378)\C(c)\S(378)\C(d)}\V(31)}})"},
    {"Overpint Black Limit", unit_list_kind::percent_only, qv::app::clamp_rule(0, 100),
     R"(\B{\C(x)\S[,,,,,,,,2](378)\C[,,,,,,,,2](y)})"},
    {"Fake Bold face Shift", unit_list_kind::all_units, qv::app::k_range_by_unit, R"(\B{\C(A)\C[,,,,,,,2,1](A)})"},
    {"Shift the EPS Baseline", unit_list_kind::all_units, qv::app::k_range_by_unit,
     R"(\B{\C(x)\S(378)\C(y)\S[,,,,,,,,1](494)})"},
};
// Row r reads and writes spacing k_row_spacings[r] and its field is named after it, so both lists
// must keep the same length and order.
static_assert(std::size(k_rows) == CPageBounding::k_row_spacings.size());
// The rows above the baseline choice; the EPS rows follow it.
constexpr int k_rows_before_baseline = 5;
// The overprint row is the first row after the baseline block, and it is the only row that ignores
// the stored unit and carries a note line.
constexpr int k_overprint_row = 5;

constexpr const char* k_baseline_choices[] = {
    "First line's baseline", "Center line's baseline", "Last line's baseline",
    "Bottom of equation",    "Top of equation",        "Baseline Displacement value",
};
// Each choice's picture: three lines, the line or edge the baseline goes to marked.
constexpr const char* k_baseline_pictures[] = {
    R"(\B{\T(47,3,1,0,1){\R(1,0){\B{\C[,,,,,,,,1](a)\S[,,,,,,,,1](187)\C[,,,,,,,,1](b)}\B{\C(c)\S(187)\C(d)}\B{\C(e)\S(187)\C(f)}}}})",
    R"(\B{\T(47,3,1,0,1){\R(1,0){\B{\C(a)\S(187)\C(b)}\B{\C[,,,,,,,,1](c)\S[,,,,,,,,1](187)\C[,,,,,,,,1](d)}\B{\C(e)\S(187)\C(f)}}}})",
    R"(\B{\T(47,3,1,0,1){\R(1,0){\B{\C(a)\S(187)\C(b)}\B{\C(c)\S(187)\C(d)}\B{\C[,,,,,,,,1](e)\S[,,,,,,,,1](187)\C[,,,,,,,,1](f)}}}})",
    R"(\B{\T(22){\B{\T(47,3,1,0,1){\R(1,0){\B{\C(a)\S(187)\C(b)}\B{\C(c)\S(187)\C(d)}\B{\C(e)\S(187)\C(f)}}}}\B{\S[,,,,,,,,1](493)}}})",
    R"(\B{\T(23){\B{\T(47,3,1,0,1){\R(1,0){\B{\C(a)\S(187)\C(b)}\B{\C(c)\S(187)\C(d)}\B{\C(e)\S(187)\C(f)}}}}\B{\S[,,,,,,,,1](177)}}})",
    R"(\B{\T(47,3,1,0,1){\R(1,0){\B{\C(a)\S(187)\C(b)}\B{\C(c)\S(187)\C(d)}\B{\C(e)\S(187)\C(f)}}}\S[,,,,,,,,1](494)})",
};
// ShowBaselinePicture bounds its index by the pictures' count and uses it for the captions too;
// this keeps both lists the same length.
static_assert(std::size(k_baseline_pictures) == std::size(k_baseline_choices));
// view() is the drop-down's popup list, so only the opened list gets this width, not the closed
// box.
constexpr int k_baseline_list_width = 170;

// A greyed, wrapping label for the page's notes.
QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setEnabled(false);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CPageBounding::CPageBounding(QWidget* parent)
    : QWidget(parent), m_baseline(new QComboBox), m_picture(new CPictureFrame(this)) {
    setObjectName("CPageBounding");
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    layout->addWidget(new QLabel(tr("Export - Margin and Others")));
    auto* grid = new QGridLayout;
    int line = 0;
    for (int r = 0; r < static_cast<int>(std::size(k_rows)); ++r) {
        if (r == k_rows_before_baseline) {
            grid->addWidget(new QLabel(tr("Baseline Location")), line, 0);
            grid->addWidget(m_baseline, line++, 1, 1, 2);
            auto* rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            grid->addWidget(rule, line++, 0, 1, 3);
            grid->addWidget(note(tr("For EPS export:")), line++, 0, 1, 3);
        }
        const bounding_row& kind = k_rows[r];
        // The row is a QObject that owns no widgets: its field and unit list are children of this
        // page and are placed in the grid here.
        auto* row = new CLengthRow(this, kind.units, kind.rule);
        row->SetIgnoresStoredUnit(r == k_overprint_row);
        // For example, the first row's field is named "spacing57".
        row->Edit()->setObjectName(QString("spacing%1").arg(k_row_spacings[static_cast<std::size_t>(r)]));
        m_rows[static_cast<std::size_t>(r)] = row;
        grid->addWidget(new QLabel(QString::fromLatin1(kind.caption)), line, 0);
        grid->addWidget(row->Edit(), line, 1);
        grid->addWidget(row->Units(), line++, 2);
        // r is captured by value so each row shows its own picture.
        connect(row, &CLengthRow::Focused, this, [this, r] { ShowRowPicture(r); });
        if (r == k_overprint_row) {
            grid->addWidget(note(tr("(0%: No Overprint command, 1~limit: OFF, limit~: Overprint ON)")), line++, 0, 1,
                            3);
        }
    }
    for (const char* choice : k_baseline_choices) m_baseline->addItem(QString::fromLatin1(choice));
    m_baseline->setObjectName("baseline");
    m_baseline->view()->setMinimumWidth(k_baseline_list_width);
    // QComboBox has no focus signal, so its focus-in is caught in eventFilter to show the current
    // choice's picture.
    m_baseline->installEventFilter(this);
    // A choice the user makes shows its picture; one a refill makes does not.
    connect(m_baseline, &QComboBox::activated, this, [this] { ShowBaselinePicture(); });
    layout->addLayout(grid);
    layout->addStretch();
    outer->addLayout(layout, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_picture);
    right->addStretch(1);
    outer->addLayout(right);
    ShowRowPicture(0);
}

bool CPageBounding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_baseline && event->type() == QEvent::FocusIn) ShowBaselinePicture();
    // The event is passed on, so the combo box still gets its focus.
    return QWidget::eventFilter(watched, event);
}

void CPageBounding::ShowRowPicture(int row) {
    const bounding_row& kind = k_rows[row];
    m_picture->Show(marked_picture(kind.picture), QString::fromLatin1(kind.caption));
}

void CPageBounding::ShowBaselinePicture() {
    const int choice = m_baseline->currentIndex();
    // With no current choice (-1) the frame keeps whatever it showed last.
    if (choice < 0 || choice >= static_cast<int>(std::size(k_baseline_pictures))) return;
    m_picture->Show(marked_picture(k_baseline_pictures[choice]), QString::fromLatin1(k_baseline_choices[choice]));
}

QRect CPageBounding::PictureFrame() const { return m_picture->geometry(); }

void CPageBounding::load(const qv::app::style_sheet_settings& settings) {
    // Each row's Show also runs the row's typing rule, which may report and replace a stored value
    // that is out of range.
    for (std::size_t r = 0; r < m_rows.size(); ++r) m_rows[r]->Show(settings.spacings[k_row_spacings[r]]);
    // The stored value counts from 1; its fraction is dropped.
    m_baseline->setCurrentIndex(static_cast<int>(settings.spacings[k_baseline_spacing].value) - 1);
}

void CPageBounding::collect(qv::app::style_sheet_settings& settings) const {
    for (std::size_t r = 0; r < m_rows.size(); ++r) settings.spacings[k_row_spacings[r]] = m_rows[r]->Collect();
    // A choice, kept as its number from 1 in the length's value; the length's unit stays.
    if (m_baseline->currentIndex() >= 0)
        settings.spacings[k_baseline_spacing].value = static_cast<float>(m_baseline->currentIndex() + 1);
}

}  // namespace qv::ui
