#include "ui/dialogs/prefs/bounding_page.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/bars/nudge_bar.h"
#include "ui/dialogs/prefs/length_row.h"

namespace qv::ui {

namespace {

using qv::app::unit_list_kind;

struct bounding_row {
    const char* caption;
    unit_list_kind units;
    qv::app::length_rule rule;
};
// In the order of CPageBounding::k_row_spacings.
constexpr bounding_row k_rows[] = {
    {"Left Margin", unit_list_kind::all_units, qv::app::k_range_by_unit},
    {"Right Margin", unit_list_kind::all_units, qv::app::k_range_by_unit},
    {"Top Margin", unit_list_kind::all_units, qv::app::k_range_by_unit},
    {"Bottom Margin", unit_list_kind::all_units, qv::app::k_range_by_unit},
    {"Max. Equation Width", unit_list_kind::all_units, qv::app::k_width_rule},
    {"Overpint Black Limit", unit_list_kind::percent_only, qv::app::clamp_rule(0, 100)},
    {"Fake Bold face Shift", unit_list_kind::all_units, qv::app::k_range_by_unit},
    {"Shift the EPS Baseline", unit_list_kind::all_units, qv::app::k_range_by_unit},
};
static_assert(std::size(k_rows) == CPageBounding::k_row_spacings.size());
// The rows above the baseline choice; the EPS rows follow it.
constexpr int k_rows_before_baseline = 5;
constexpr int k_overprint_row = 5;

constexpr const char* k_baseline_choices[] = {
    "First line's baseline", "Center line's baseline", "Last line's baseline",
    "Bottom of equation",    "Top of equation",        "Baseline Displacement value",
};
constexpr int k_baseline_list_width = 170;

QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setEnabled(false);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CPageBounding::CPageBounding(QWidget* parent) : QWidget(parent), m_baseline(new QComboBox) {
    setObjectName("CPageBounding");
    auto* layout = new QVBoxLayout(this);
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
        auto* row = new CLengthRow(this, kind.units, kind.rule);
        row->SetIgnoresStoredUnit(r == k_overprint_row);
        row->Edit()->setObjectName(QString("spacing%1").arg(k_row_spacings[static_cast<std::size_t>(r)]));
        m_rows[static_cast<std::size_t>(r)] = row;
        grid->addWidget(new QLabel(QString::fromLatin1(kind.caption)), line, 0);
        grid->addWidget(row->Edit(), line, 1);
        grid->addWidget(row->Units(), line++, 2);
        if (r == k_overprint_row) {
            grid->addWidget(note(tr("(0%: No Overprint command, 1~limit: OFF, limit~: Overprint ON)")), line++, 0, 1,
                            3);
        }
    }
    for (const char* choice : k_baseline_choices) m_baseline->addItem(QString::fromLatin1(choice));
    m_baseline->setObjectName("baseline");
    m_baseline->view()->setMinimumWidth(k_baseline_list_width);
    layout->addLayout(grid);
    layout->addStretch();
}

void CPageBounding::load(const qv::app::style_sheet_settings& settings) {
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
