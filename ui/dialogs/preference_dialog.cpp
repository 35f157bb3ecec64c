/*
 * Builds the application-wide preferences dialog from a zoom list, a pair of caret-order radio
 * buttons and two tables of check boxes, then fills it from the stored preferences. Each
 * switch_row ties an object name and a caption to one bool member of application_preferences. Show
 * and Shown loop over the same tables and find each box again by its object name, so a new table
 * row adds a whole switch. Factory Setting only refills the controls, accept writes what the
 * controls show before closing, and Cancel writes nothing.
 */
#include "ui/dialogs/preference_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

using qv::app::application_preferences;

// The switches, their captions and their member.
struct switch_row {
    const char* name;
    const char* caption;
    // A member pointer: p.*member reads or writes this switch's field in any
    // application_preferences.
    bool application_preferences::*member;
};
constexpr switch_row k_view_switches[] = {
    {"antialiasing_off", "Turn Off Anti-Aliasing for Text", &application_preferences::antialiasing_off},
};
constexpr switch_row k_misc_switches[] = {
    {"keep_selection", "Keep the selection when inserting a template", &application_preferences::keep_selection},
    {"confirm_item_delete", "Confirm before deleting Buttons from UserItem",
     &application_preferences::confirm_item_delete},
    {"alert_diff_format", "Alert different file format version when opening files",
     &application_preferences::alert_diff_format},
    {"check_missing_font", "Check missing fonts while launching or opening files",
     &application_preferences::check_missing_font},
    {"auto_save_when_suspended", "Auto Save equations when Quorvelix app is suspended",
     &application_preferences::auto_save_when_suspended},
    {"auto_recover", "Auto Recovery for unsaved windows after crash", &application_preferences::auto_recover},
    {"auto_check_update", "Check for Update automatically once a month", &application_preferences::auto_check_update},
};

// No pointer to a box is kept; the row's name, set as object name, is how Check finds it later.
template <std::size_t N>
void add_switches(QWidget* owner, QVBoxLayout* layout, const switch_row (&rows)[N]) {
    for (const switch_row& r : rows) {
        auto* box = new QCheckBox(QObject::tr(r.caption), owner);
        box->setObjectName(r.name);
        layout->addWidget(box);
    }
}

}  // namespace

CPreferenceDlg::CPreferenceDlg(qv::app::application_settings& settings, QWidget* parent)
    : QDialog(parent),
      m_settings(settings),
      m_zoom(new QComboBox),
      m_western(new QRadioButton(tr("Western - Numerator first"))),
      m_eastern(new QRadioButton(tr("Eastern - Denominator first"))) {
    setWindowTitle(tr("Application-wide Preferences"));
    setObjectName("CPreferenceDlg");
    m_zoom->setObjectName("zoom");
    // The list's positions follow k_preference_zooms in order, which Shown indexes directly and
    // preference_zoom_index maps back to.
    for (const int z : qv::app::k_preference_zooms) m_zoom->addItem(QString("%1%").arg(z));
    auto* layout = new QVBoxLayout(this);

    auto* view = new QGroupBox(tr("Default View options"));
    auto* view_layout = new QVBoxLayout(view);
    auto* zoom_row = new QFormLayout;
    zoom_row->addRow(tr("View rate for New Window:"), m_zoom);
    view_layout->addLayout(zoom_row);
    add_switches(this, view_layout, k_view_switches);
    layout->addWidget(view);

    auto* order = new QGroupBox(tr("Cursor Movement Order (in Fraction style templates)"));
    auto* order_layout = new QVBoxLayout(order);
    m_western->setObjectName("western");
    m_eastern->setObjectName("eastern");
    // The group makes the two radio buttons exclusive; as a QButtonGroup is no widget, the dialog
    // owns it.
    auto* order_group = new QButtonGroup(this);
    order_group->addButton(m_western);
    order_group->addButton(m_eastern);
    order_layout->addWidget(m_western);
    order_layout->addWidget(m_eastern);
    layout->addWidget(order);

    auto* misc = new QGroupBox(tr("Miscellaneous"));
    auto* misc_layout = new QVBoxLayout(misc);
    add_switches(this, misc_layout, k_misc_switches);
    misc_layout->addWidget(new QLabel(tr("(shift key while launching discards unrecovered files.)")));
    layout->addWidget(misc);
    layout->addWidget(new QLabel(tr("Some changes will be applied when opening a new window.")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // A ResetRole button does not close the dialog; clicking it only refills the controls with
    // factory values.
    connect(buttons->addButton(tr("&Factory Setting"), QDialogButtonBox::ResetRole), &QPushButton::clicked, this,
            &CPreferenceDlg::FactorySetting);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // This must follow add_switches, since Show looks each box up by name. The clicked connection
    // comes afterwards and only reacts to a user's click, not to setChecked.
    Show(qv::app::read_preferences(qv::platform::profile(), ceqn_program(), settings));
    // Turning the confirmation off is said once, as it is clicked.
    connect(Check("confirm_item_delete"), &QCheckBox::clicked, this, [](bool on) {
        if (!on) qv::platform::message_box(qv::app::k_confirm_delete_off_message, "Quorvelix");
    });
}

// findChild returns null for a name with no box; every name in the two tables has one made by
// add_switches.
QCheckBox* CPreferenceDlg::Check(const char* name) const { return findChild<QCheckBox*>(name); }

application_preferences CPreferenceDlg::Shown() const {
    application_preferences p;
    // currentIndex is -1 when nothing is selected; std::max turns that into position 0, so the
    // first zoom is stored instead of reading before the array.
    p.zoom = qv::app::k_preference_zooms[std::max(0, m_zoom->currentIndex())];
    p.western = m_western->isChecked();
    for (const switch_row& r : k_view_switches) p.*r.member = Check(r.name)->isChecked();
    for (const switch_row& r : k_misc_switches) p.*r.member = Check(r.name)->isChecked();
    return p;
}

void CPreferenceDlg::Show(const application_preferences& p) {
    m_zoom->setCurrentIndex(qv::app::preference_zoom_index(p.zoom));
    m_western->setChecked(p.western);
    // Both buttons are set from the one flag, so exactly one shows checked.
    m_eastern->setChecked(!p.western);
    for (const switch_row& r : k_view_switches) Check(r.name)->setChecked(p.*r.member);
    for (const switch_row& r : k_misc_switches) Check(r.name)->setChecked(p.*r.member);
}

void CPreferenceDlg::FactorySetting() { Show(qv::app::factory_preferences()); }

void CPreferenceDlg::accept() {
    // The preferences are written, stamped with the current time, before the dialog closes, so a
    // failing write still closes the dialog.
    qv::app::write_preferences(qv::platform::profile(), ceqn_program(), m_settings, Shown(), std::time(nullptr));
    QDialog::accept();
}

}  // namespace qv::ui
