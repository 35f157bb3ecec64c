/*
 * Builds the two small dialogs of the editor window. NoticeBox is a word-wrapped notice with a "Do
 * not show again." box and OK/Cancel buttons, and CLocalInput is a single line edit with OK/Cancel
 * buttons. ShowNotice first asks the profile store whether the topic is still wanted and runs the
 * box modally only then. Afterwards it hands the store both whether OK was pressed and the box's
 * state, so the store alone decides what is remembered.
 */
#include "ui/dialogs/notice_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/shell/preferences.h"
#include "platform/settings/settings.h"

namespace qv::ui {

namespace {

// Both dialogs share this: OK accepts and Cancel rejects, so exec() returns Accepted only for OK.
QDialogButtonBox* ok_cancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

NoticeBox::NoticeBox(const QString& text, QWidget* parent)
    : QDialog(parent), m_text(new QLabel(text)), m_again(new QCheckBox(tr("Do not show again."))) {
    setWindowTitle(tr("Quorvelix Notice"));
    setObjectName("NoticeBox");
    m_text->setObjectName("notice_text");
    m_text->setWordWrap(true);
    // The notice's characters are shown as they are, never read as rich-text markup.
    m_text->setTextFormat(Qt::PlainText);
    m_again->setObjectName("do_not_show_again");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_again);
    layout->addWidget(ok_cancel(this));
}

void NoticeBox::ShowNotice(const QString& text, const char* key, QWidget* parent) {
    qv::platform::profile_store& store = qv::platform::profile();
    if (!qv::app::notice_wanted(store, key)) return;
    NoticeBox box(text, parent);
    const bool ok = box.exec() == QDialog::Accepted;
    // The box's state is passed even after Cancel; notice_answered weighs it together with ok.
    qv::app::notice_answered(store, key, ok, box.DoNotShowAgain()->isChecked());
}

CLocalInput::CLocalInput(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit) {
    setWindowTitle(tr("Input local statement"));
    setObjectName("CLocalInput");
    m_edit->setObjectName("local_text");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(ok_cancel(this));
}

QString CLocalInput::Text() const { return m_edit->text(); }

}  // namespace qv::ui
