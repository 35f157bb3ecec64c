/*
 * Provides the two file dialogs. CKSFileDialog configures Qt's own, non-native dialog for open or
 * save, centres it on the screen when shown, and around exec disables a chosen owner window and
 * then restores the focused widget. CNamingMacroSaveFileDialog adds a naming panel below the
 * dialog's fields; any change to the format choice, counter or template rebuilds the proposed name
 * through the app's naming functions and writes it into the file name field. Names use the local
 * time unless SetTime fixed one.
 */
#include "ui/dialogs/file_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

// The counter field takes up to five digits (the counter never passes 29999).
constexpr const char* k_counter_pattern = "[0-9]{0,5}";

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // localtime_r fills the caller's struct, so calls share no static buffer.
    localtime_r(&now, &t);
    return t;
}

}  // namespace

CKSFileDialog::CKSFileDialog(bool open, const QString& default_extension, const QString& file_name,
                             const QString& filter, QWidget* parent)
    : QFileDialog(parent) {
    setObjectName("CKSFileDialog");
    // Our own dialog, the same on every desktop, so that it can be centred and carry a panel.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Each argument is applied only when non-empty, keeping Qt's defaults otherwise; "A (*.a);;B
    // (*)" splits into two filters.
    if (!default_extension.isEmpty()) setDefaultSuffix(default_extension);
    if (!filter.isEmpty()) setNameFilters(filter.split(";;"));
    if (!file_name.isEmpty()) selectFile(file_name);
}

void CKSFileDialog::showEvent(QShowEvent* event) {
    // The base showEvent runs first, so frameGeometry has the shown size before centring.
    QFileDialog::showEvent(event);
    // About the middle of the screen, whatever window asked.
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

int CKSFileDialog::exec() {
    QWidget* focus = QApplication::focusWidget();
    // The QPointer clears itself if the widget is deleted during exec, so focus goes back only to
    // a widget that still exists.
    QPointer<QWidget> focused = focus;
    // A window is disabled with everything it holds, child windows too: the one this dialog belongs to
    // is kept from input by the dialog being modal, and disabling it would disable the dialog itself.
    bool ours = false;
    // Walks up from the dialog's parent; a dialog parented to a panel inside m_parent_window finds
    // it and skips the disabling.
    for (QWidget* w = parentWidget(); w != nullptr && !ours; w = w->parentWidget()) ours = w == m_parent_window;
    // Only an enabled window is disabled, so one its caller already disabled stays disabled
    // afterwards.
    const bool disable = m_parent_window != nullptr && m_parent_window->isEnabled() && !ours;
    if (disable) m_parent_window->setEnabled(false);
    const int result = QFileDialog::exec();
    // m_parent_window is a QPointer, so a window destroyed during exec is not touched.
    if (disable && m_parent_window != nullptr) m_parent_window->setEnabled(true);
    if (focused != nullptr) focused->setFocus();
    return result;
}

QString CKSFileDialog::PathName() const {
    const QStringList files = selectedFiles();
    // Checking result() keeps the path empty after Cancel even when a file was highlighted.
    return result() == QDialog::Accepted && !files.isEmpty() ? files.front() : QString();
}

// ---------------------------------------------------------------------------------------------

CNamingMacroSaveFileDialog::CNamingMacroSaveFileDialog(const qv::app::naming_state& state, bool use_folder,
                                                       const QString& folder, const QString& default_extension,
                                                       const QString& file_name, const QString& filter, QWidget* parent)
    : CKSFileDialog(false, default_extension, QString(), filter, parent),
      m_document_name(qv::app::document_name_of(file_name.toStdString())),
      m_default(new QRadioButton(tr("Default format"))),
      m_user(new QRadioButton(tr("User defined format"))),
      m_counter(new QLineEdit),
      m_template(new QLineEdit) {
    // The base gets no file name; the final Rebuild call fills the name field from the panel
    // instead.
    setObjectName("CNamingMacroSaveFileDialog");
    m_default->setObjectName("default_format");
    m_user->setObjectName("user_format");
    m_counter->setObjectName("counter");
    m_template->setObjectName("name_template");
    auto* formats = new QButtonGroup(this);
    formats->addButton(m_default, 0);
    formats->addButton(m_user, 1);
    (state.default_format ? m_default : m_user)->setChecked(true);
    // The validator is parented to the edit and goes with it.
    m_counter->setValidator(new QRegularExpressionValidator(QRegularExpression(k_counter_pattern), m_counter));
    m_counter->setText(QString::number(state.counter));
    m_template->setMaxLength(static_cast<int>(qv::app::k_name_template_max));
    m_template->setText(QString::fromStdString(state.name_template));

    auto* panel = new QGroupBox(tr("File name format"));
    panel->setObjectName("naming_panel");
    auto* grid = new QGridLayout(panel);
    grid->addWidget(m_default, 0, 0, 1, 2);
    grid->addWidget(m_user, 1, 0);
    grid->addWidget(m_template, 1, 1);
    grid->addWidget(new QLabel(tr("Next value for {#} :")), 2, 0);
    grid->addWidget(m_counter, 2, 1);
    grid->addWidget(new QLabel(tr(qv::app::k_name_macro_hint)), 3, 0, 1, 2);
    // Below the file dialog's own fields.
    if (auto* own = qobject_cast<QGridLayout*>(layout())) {
        own->addWidget(panel, own->rowCount(), 0, 1, own->columnCount());
    } else if (layout() != nullptr) {
        layout()->addWidget(panel);
    }
    // The folder is used only when asked for, non-empty and existing; otherwise the dialog's
    // starting directory is unchanged.
    if (use_folder && !folder.isEmpty() && QFileInfo(folder).isDir()) setDirectory(folder);

    // Switching format toggles both buttons, so Rebuild can run twice per switch, each time
    // setting the same name.
    connect(m_default, &QRadioButton::toggled, this, &CNamingMacroSaveFileDialog::Rebuild);
    connect(m_user, &QRadioButton::toggled, this, &CNamingMacroSaveFileDialog::Rebuild);
    connect(m_counter, &QLineEdit::textChanged, this, &CNamingMacroSaveFileDialog::Rebuild);
    connect(m_template, &QLineEdit::textChanged, this, &CNamingMacroSaveFileDialog::Rebuild);
    Rebuild();
}

qv::app::naming_state CNamingMacroSaveFileDialog::Shown() const {
    qv::app::naming_state s;
    s.default_format = !m_user->isChecked();
    s.name_template = m_template->text().toStdString();
    // The validator allows an empty field, and toInt of empty text gives 0.
    s.counter = m_counter->text().toInt();
    return s;
}

std::string CNamingMacroSaveFileDialog::BuildName() const {
    // The local time is read on every build, so the proposed name follows the clock until SetTime
    // fixes it.
    return qv::app::proposed_save_name(Shown(), m_document_name, m_fixed_time ? m_time : local_now());
}

qv::app::naming_state CNamingMacroSaveFileDialog::GetNamingState() const {
    // Built from the panel's live values, so it can be read after exec returns.
    return qv::app::naming_state_after_save(Shown());
}

// Replaces whatever name is in the file name field with the built one.
void CNamingMacroSaveFileDialog::Rebuild() { selectFile(QString::fromStdString(BuildName())); }

}  // namespace qv::ui
