/*
 * Edits one spacing length as a number field beside a unit list. The list holds just "%" for
 * percent-only rows and every name in k_unit_names otherwise. SetLength writes the number and
 * selects a unit. Each text change runs HoldToRule, which may clamp or replace the text. A unit
 * chosen by the user runs UnitChanged, which rewrites the number in that unit. m_text_unit is the
 * unit the text is written in: conversions start from it, and SelectedUnit falls back to it when
 * the list has no selection.
 */
#include "ui/dialogs/prefs/page_length_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <cstdio>
#include <string>

#include "app/values/value_helpers.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

// The list position plus one is the unit number SelectedUnit returns; for example, "mm" at
// position 3 is unit 4.
constexpr const char* k_unit_names[] = {"%", "pt", "q", "mm", "inch", "pica"};
// A field reads at most this many characters of its text.
constexpr int k_field_chars = 9;

// True for both percent_fixed and percent_by_unit rows.
bool percent_only(const qv::app::spacing_row& row) { return row.units != qv::app::row_units::all; }

}  // namespace

QString length_number_text(float value) {
    char text[64];
    // Even the largest float in "%.3f" is under 50 characters, so 64 is enough.
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    std::string s(text);
    // "%.3f" writes the C locale's point, which the program never changes.
    if (const auto point = s.find('.'); point != std::string::npos && point > 0) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        // "3.000" loses its zeros and then its point, giving "3". The loop stops at the point, so
        // the "100" of "100.000" keeps its zeros.
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.0004 prints as "-0.000" and trims to "-0"; it is shown as "0".
    if (s.empty() || s == "-0") return QStringLiteral("0");
    return QString::fromStdString(s);
}

page_length_field::page_length_field(const qv::app::spacing_row& row, QWidget* parent)
    : QWidget(parent), m_row(row), m_edit(new QLineEdit(this)), m_units(new QComboBox(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Letters have no place in a number; "p" separates picas from points.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[-+0-9.pP]*"), m_edit));
    // The field holds up to 16 characters, but only the first k_field_chars are checked and
    // converted.
    m_edit->setMaxLength(16);
    m_edit->setFixedWidth(72);
    // A percent-only row's list has one entry, so its index is 0 or -1.
    if (percent_only(row)) {
        m_units->addItem(k_unit_names[0]);
    } else {
        for (const char* name : k_unit_names) m_units->addItem(name);
    }
    layout->addWidget(m_edit);
    layout->addWidget(m_units);
    // Focus events of both children pass through eventFilter, so focusing either one emits
    // Focused.
    m_edit->installEventFilter(this);
    m_units->installEventFilter(this);
    // textChanged also fires on setText calls made in code, so the texts written by SetLength and
    // UnitChanged are checked too.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { HoldToRule(); });
    // activated fires only on a user's choice, so selecting a unit in SetLength converts nothing.
    connect(m_units, &QComboBox::activated, this, [this] { UnitChanged(); });
}

bool page_length_field::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == m_edit || watched == m_units)) Q_EMIT Focused();
    // The base result is returned, so the child still gets the event.
    return QWidget::eventFilter(watched, event);
}

void page_length_field::SetLength(const cunit& length) {
    const QSignalBlocker quiet_units(m_units);
    switch (m_row.units) {
        case qv::app::row_units::all:
            // Units 1 to 6 select position unit-1. Any other unit leaves no selection, and
            // SelectedUnit then reports m_text_unit.
            m_units->setCurrentIndex(length.unit >= 1 && length.unit <= 6 ? length.unit - 1 : -1);
            m_text_unit = length.unit;
            break;
        case qv::app::row_units::percent_fixed:
            m_units->setCurrentIndex(0);
            m_text_unit = cunit::unit_percent;
            break;
        case qv::app::row_units::percent_by_unit:
            // Such a row shows "%" only for a stored percent. SelectedUnit still reports percent
            // for these rows, whatever the list shows.
            m_units->setCurrentIndex(length.unit == cunit::unit_percent ? 0 : -1);
            m_text_unit = length.unit;
            break;
    }
    // The text is set after the unit, so the check it triggers sees the unit just shown.
    m_edit->setText(length_number_text(length.value));
}

int page_length_field::SelectedUnit() const {
    if (percent_only(m_row)) return cunit::unit_percent;
    const int index = m_units->currentIndex();
    // With no selection, the unit the text is written in is the one reported.
    return index < 0 ? m_text_unit : index + 1;
}

cunit page_length_field::Length() const {
    // Up to 127 characters of the text are parsed, and the result is narrowed to float.
    return cunit(SelectedUnit(),
                 static_cast<float>(qv::app::parse_length_text(m_edit->text().left(127).toStdString())));
}

void page_length_field::HoldToRule() {
    // The replacements are in range: the check they raise ends there.
    if (m_checking) return;
    m_checking = true;
    // The same k_field_chars prefix that UnitChanged converts is the one held to the rule.
    const double value = qv::app::parse_length_text(m_edit->text().left(k_field_chars).toStdString());
    if (m_row.rule == qv::app::row_rule::clamp) {
        // The text is replaced only when clamp_replacement gives a bound; a value in range is left
        // as typed.
        if (auto bound = qv::app::clamp_replacement(m_row, value)) m_edit->setText(QString::number(*bound));
    } else if (m_row.rule == qv::app::row_rule::range_by_unit) {
        // The range kinds count percent as 0, points as 1 and on.
        if (auto problem = qv::app::check_dialog_value(SelectedUnit() - cunit::unit_percent, value)) {
            // The message is shown before the replacement text is written.
            qv::platform::message_box(std::string(problem->message), "Quorvelix");
            m_edit->setText(
                QString::fromUtf8(problem->replacement.data(), static_cast<qsizetype>(problem->replacement.size())));
        }
    }
    // Reset after the replacement's nested check has returned, so the next edit is checked again.
    m_checking = false;
}

void page_length_field::UnitChanged() {
    const int unit = SelectedUnit();
    const std::string text = m_edit->text().left(k_field_chars).toStdString();
    std::string converted;
    // With a base size, the old text goes through points, so a percentage is measured against
    // m_base_pt.
    if (m_base_pt) {
        const float points = qv::app::unit_to_points(m_text_unit, qv::app::parse_length_text(text), m_base_pt);
        converted = qv::app::format_length(unit, points, m_base_pt);
    } else {
        converted = qv::app::normalize_length_field(text, m_text_unit, unit);
    }
    // This is set before setText because the check that setText triggers uses SelectedUnit, which
    // falls back to m_text_unit.
    m_text_unit = unit;
    m_edit->setText(QString::fromStdString(converted));
}

}  // namespace qv::ui
