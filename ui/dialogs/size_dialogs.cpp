#include "ui/dialogs/size_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/quorvelix_doc.h"
#include "app/values/value_helpers.h"
#include "core/model/ceqn_program_values.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

QComboBox* unit_list() {
    auto* units = new QComboBox;
    units->setObjectName("units");
    for (const char* u : k_size_units) units->addItem(u);
    return units;
}

QDialogButtonBox* ok_cancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

int index_of_unit(int unit) {
    const int index = unit - k_first_size_unit;
    return index >= 0 && index < static_cast<int>(std::size(k_size_units)) ? index : 0;
}

constexpr int k_other_size_decimals = 4;
constexpr int k_other_size_text_most = 9;

// A length written for the value field: the field holds 9 characters, and a text cut to fit would
// be another length ("16.9333433" q cut to "16.933343" reads back as 12.000003 pt), so a longer
// text is rounded to fewer decimals instead.
QString fitted_length_text(int unit, float points) {
    std::string text = qv::app::format_length(unit, points);
    if (text.size() > static_cast<std::size_t>(k_other_size_text_most)) {
        const double value = qv::app::parse_length_text(text);
        for (int decimals = 6; decimals >= 0 && text.size() > static_cast<std::size_t>(k_other_size_text_most);
             --decimals) {
            text = qv::app::format_decimal(value, decimals);
        }
    }
    return QString::fromStdString(text);
}

}  // namespace

CSizeUnitDlg::CSizeUnitDlg(qv::app::CQuorvelixDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_units(unit_list()) {
    setWindowTitle(tr("Change Size Unit"));
    setObjectName("CSizeUnitDlg");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Measurement unit for Font size: "), m_units);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(tr("This will be applied to the Size menu for the front window. To make it as a "
                      "Default unit for all upcoming windows, click 'Make Default' button.")));
    QDialogButtonBox* buttons = ok_cancel(this);
    connect(buttons->addButton(tr("&Make Default"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
            &CSizeUnitDlg::MakeDefault);
    layout->addWidget(buttons);
    m_units->setCurrentIndex(index_of_unit(doc.size_unit));
}

void CSizeUnitDlg::accept() {
    m_doc.size_unit = m_units->currentIndex() + k_first_size_unit;
    QDialog::accept();
}

void CSizeUnitDlg::MakeDefault() {
    const int unit = m_units->currentIndex() + k_first_size_unit;
    m_doc.size_unit = unit;
    ceqn_program().size_unit = unit;
    qv::platform::profile().write_int(qv::platform::k_section_settings, "SizeUnit", unit);
}

COtherSizeDlg::COtherSizeDlg(qv::app::CQuorvelixDoc& doc, QWidget* parent)
    : QDialog(parent), m_value(new QLineEdit), m_units(unit_list()) {
    setWindowTitle(tr("Other Size"));
    setObjectName("COtherSizeDlg");
    m_value->setObjectName("value");
    m_value->setMaxLength(k_other_size_text_most);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(m_value, m_units);
    layout->addLayout(form);
    auto* note = new QLabel(tr(k_other_size_range_note));
    note->setObjectName("range");
    layout->addWidget(note);
    layout->addWidget(ok_cancel(this));
    doc.update_typing_attributes();
    m_points = doc.typing_point_size;
    Show(QString::fromStdString(qv::app::format_decimal(m_points, k_other_size_decimals)), m_points);
    connect(m_value, &QLineEdit::textEdited, this, &COtherSizeDlg::ValueEdited);
    connect(m_units, &QComboBox::currentIndexChanged, this, &COtherSizeDlg::UnitChanged);
}

int COtherSizeDlg::Unit() const { return m_units->currentIndex() + k_first_size_unit; }

void COtherSizeDlg::ValueEdited() {
    // The text is the user's, in the unit selected now; its range is checked on OK, so that a
    // value may pass through others while it is typed ("1" on the way to "127").
    m_text_unit = Unit();
}

void COtherSizeDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // What is typed replaces the size shown.
    m_value->setFocus(Qt::OtherFocusReason);
    m_value->selectAll();
}

void COtherSizeDlg::Show(const QString& text, float points) {
    m_value->setText(text);
    m_shown_text = m_value->text();
    m_shown_points = points;
}

float COtherSizeDlg::TextPoints(int unit) const {
    // A text the dialog wrote and nobody changed stands for the length it was written from: nine
    // characters of inches or picas hold fewer digits than the length, which would drift with every
    // change of unit.
    if (m_value->text() == m_shown_text) return m_shown_points;
    return qv::app::unit_to_points(unit, qv::app::parse_length_text(m_value->text().toStdString()));
}

void COtherSizeDlg::UnitChanged() {
    // The same length, written in the new unit.
    m_points = TextPoints(m_text_unit);
    m_text_unit = Unit();
    Show(fitted_length_text(Unit(), m_points), m_points);
}

void COtherSizeDlg::accept() {
    const float points = TextPoints(Unit());
    if (!(points >= k_other_size_least && points <= k_other_size_most)) {
        // Out of range: told, 12 points shown in the unit, and the dialog stays for another value.
        qv::platform::message_box(k_other_size_range_message, "Quorvelix");
        m_points = k_other_size_fallback;
        m_text_unit = Unit();
        Show(fitted_length_text(Unit(), m_points), m_points);
        m_value->setFocus(Qt::OtherFocusReason);
        m_value->selectAll();
        return;
    }
    m_points = points;
    QDialog::accept();
}

}  // namespace qv::ui
