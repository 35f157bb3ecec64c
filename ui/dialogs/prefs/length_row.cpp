#include "ui/dialogs/prefs/length_row.h"

#include <QComboBox>
#include <QEvent>

#include "app/document/active_document.h"
#include "platform/ui_services/ui_services.h"
#include "ui/bars/nudge_bar.h"

namespace qv::ui {

using qv::app::unit_list_kind;

void fill_unit_combo(QComboBox* units, unit_list_kind kind) {
    if (units == nullptr) return;
    for (const char* name : qv::app::unit_list_entries(kind)) units->addItem(QString::fromLatin1(name));
}

CLengthRow::CLengthRow(QWidget* parent, unit_list_kind kind, qv::app::length_rule rule)
    : QObject(parent), m_kind(kind), m_rule(rule), m_edit(new CNumEdit(parent)), m_units(new QComboBox(parent)) {
    fill_unit_combo(m_units, kind);
    m_edit->installEventFilter(this);
    m_units->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &CLengthRow::Changed);
    connect(m_edit, &QLineEdit::textEdited, this, &CLengthRow::Edited);
    // Only the user's choice converts: a unit selected by the program belongs to the text it writes.
    connect(m_units, &QComboBox::activated, this, &CLengthRow::UnitChanged);
}

int CLengthRow::SelectedUnit() const { return qv::app::unit_from_list_position(m_kind, m_units->currentIndex()); }

void CLengthRow::Show(const cunit& length) {
    const int unit = m_ignores_stored_unit ? static_cast<int>(cunit::unit_percent) : length.unit;
    int position = qv::app::list_position_of_unit(m_kind, unit);
    // The list's one "%" does not stand for a length kept in another unit.
    if (m_kind == unit_list_kind::percent_only && unit != cunit::unit_percent) position = -1;
    m_units->setCurrentIndex(position);
    m_text_unit = unit;
    // Written as a person's typing would be: a stored length out of its range is reported and replaced.
    m_edit->clear();
    m_edit->setText(QString::fromStdString(qv::app::format_length_text(length.value)));
}

cunit CLengthRow::Collect() const { return qv::app::collect_length_text(m_edit->text().toStdString(), SelectedUnit()); }

bool CLengthRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == m_edit || watched == m_units)) Q_EMIT Focused();
    return QObject::eventFilter(watched, event);
}

void CLengthRow::Replace(const QString& text) {
    // A replacement is not checked again: the width's "100" is itself too wide in inches.
    m_replacing = true;
    m_edit->setText(text);
    m_replacing = false;
}

void CLengthRow::Changed() {
    if (m_replacing) return;
    const std::optional<qv::app::length_text_fix> fix =
        qv::app::check_length_text(m_edit->text().toStdString(), SelectedUnit(), m_rule);
    if (!fix) return;
    if (!fix->message.empty()) qv::platform::message_box(std::string(fix->message), "Quorvelix");
    Replace(QString::fromStdString(fix->text));
}

void CLengthRow::Edited() {
    // A pasted or dropped text loses the letters a key could not have typed.
    const std::optional<qv::app::length_field_fix> fix =
        qv::app::filter_length_field(m_edit->text().toStdString(), m_edit->cursorPosition());
    if (!fix) return;
    qv::platform::ui().beep(qv::platform::message_icon::information);
    m_edit->setText(QString::fromStdString(fix->text));
    m_edit->setCursorPosition(fix->caret);
}

void CLengthRow::UnitChanged() {
    const int unit = SelectedUnit();
    const std::string text = m_edit->text().toStdString();
    const std::string converted = qv::app::get_active_document() != nullptr
                                      ? qv::app::convert_length_text(text, m_text_unit, unit)
                                      : qv::app::convert_length_text(text, m_text_unit, unit, m_base_pt);
    m_text_unit = unit;
    m_edit->setText(QString::fromStdString(converted));
}

}  // namespace qv::ui
