/*
 * Builds one spacing length page from its table entry: a bold heading, optional notes above and
 * below, one grid row per spacing row, and a picture frame. length_field_of turns each row's units
 * and rule into a CLengthRow. load gives every field the full size in points as its base, then
 * shows the row's spacing. collect writes each field back to the spacing index its row names.
 * Focusing a field shows that row's equation picture and caption.
 */
#include "ui/dialogs/prefs/spacing_pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/tables/ceqn_tables.h"
#include "ui/bars/nudge_bar.h"
#include "ui/dialogs/prefs/spacing_pictures.h"

namespace qv::ui {

namespace {

// The base of a full size written in percent (of nothing): the program's usual full size.
constexpr float k_fallback_base_pt = 12.0f;

const qv::app::spacing_page& page_at(int tab) {
    const auto pages = qv::app::spacing_length_pages();
    // The tab is clamped into the table, so a tab past the end, such as 99, gives the last page
    // and a negative one gives the first.
    return pages[static_cast<std::size_t>(std::clamp(tab, 0, static_cast<int>(pages.size()) - 1))];
}

QLabel* note(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

// A row's length field: its unit list, what typing is held to, and whether it shows the unit stored.
CLengthRow* length_field_of(const qv::app::spacing_row& row, QWidget* parent) {
    using qv::app::row_rule;
    using qv::app::row_units;
    // Only all-unit rows get the full list; both percent kinds get the percent-only list.
    const auto kind =
        row.units == row_units::all ? qv::app::unit_list_kind::all_units : qv::app::unit_list_kind::percent_only;
    // The rule starts as range_by_unit. Rows marked none take no rule; clamp rows take their own
    // bounds.
    qv::app::length_rule rule = qv::app::k_range_by_unit;
    if (row.rule == row_rule::none) rule = qv::app::k_no_rule;
    if (row.rule == row_rule::clamp) rule = qv::app::clamp_rule(row.clamp_low, row.clamp_high);
    auto* field = new CLengthRow(parent, kind, rule);
    // percent_fixed rows show percent whatever unit is stored.
    field->SetIgnoresStoredUnit(row.units == row_units::percent_fixed);
    return field;
}

}  // namespace

CSpacingLengthPage::CSpacingLengthPage(int tab, QWidget* parent) : QWidget(parent), m_page(page_at(tab)) {
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* heading = new QLabel(QString::fromUtf8(m_page.heading), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    left->addWidget(heading);
    // The notes are dereferenced, so they must not be null; an empty note adds no label.
    if (*m_page.note_above != '\0') left->addWidget(note(m_page.note_above, this));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    int r = 0;
    for (const qv::app::spacing_row& row : m_page.rows) {
        auto* caption = new QLabel(QString::fromUtf8(ceqn_spacing_label(row.spacing)), this);
        CLengthRow* field = length_field_of(row, this);
        // The caption's buddy is the field, so its mnemonic focuses the field.
        caption->setBuddy(field->Edit());
        grid->addWidget(caption, r, 0);
        grid->addWidget(field->Edit(), r, 1);
        grid->addWidget(field->Units(), r, 2);
        // The row index is copied for the lambda; field i in m_fields is row i of m_page.rows.
        const int shown = r;
        connect(field, &CLengthRow::Focused, this, [this, shown] { ShowPicture(shown); });
        m_fields.push_back(field);
        ++r;
    }
    left->addLayout(grid);
    if (*m_page.note_below != '\0') left->addWidget(note(m_page.note_below, this));
    left->addStretch(1);
    outer->addLayout(left, 1);
    m_frame = new CPictureFrame(this);
    auto* right = new QVBoxLayout;
    right->addWidget(m_frame);
    right->addStretch(1);
    outer->addLayout(right);
    // On a page with no rows, 0 is out of range and nothing is shown.
    ShowPicture(0);
}

void CSpacingLengthPage::load(const qv::app::style_sheet_settings& settings) {
    for (std::size_t r = 0; r < m_fields.size(); ++r) {
        const int spacing = m_page.rows[r].spacing;
        // Every field gets the same base, the full size in points, with 12 pt used for a full size
        // written in percent.
        m_fields[r]->SetBaseSize(settings.sizes[0].to_points(k_fallback_base_pt));
        m_fields[r]->Show(settings.spacings[spacing]);
    }
}

void CSpacingLengthPage::collect(qv::app::style_sheet_settings& settings) const {
    for (std::size_t r = 0; r < m_fields.size(); ++r) {
        // Fields match rows by index, so each writes the spacing its row names.
        settings.spacings[m_page.rows[r].spacing] = m_fields[r]->Collect();
    }
}

void CSpacingLengthPage::ShowPicture(int row) {
    // Focusing the row already shown does not redraw the picture.
    if (row < 0 || row >= RowCount() || row == m_current) return;
    m_current = row;
    // The equation above, the length's caption below it: rows of a page share an equation.
    const qv::app::spacing_row& spec = m_page.rows[static_cast<std::size_t>(row)];
    // Rows of a page share the page's equation, so picture_of takes the page along with the row.
    m_frame->Show(qv::app::picture_of(m_page, spec), QString::fromUtf8(ceqn_spacing_label(spec.spacing)));
}

QRect CSpacingLengthPage::PictureFrame() const { return m_frame->geometry(); }

}  // namespace qv::ui
