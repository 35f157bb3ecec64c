/*
 * Builds and runs the batch-convert dialog: a folder browser on the left, whose list holds the
 * sub-folders and then the files matching the chosen type, and the conversion settings on the
 * right, all mirroring a convert_dialog_model. Control edits reach the model through ReadControls,
 * and ApplyRules then enables or disables the dependent controls from the model's rules. A
 * file-type change updates the model, refills the target rows and refills the list. Convert reads
 * the controls once more and hands the selected paths and the current folder to the model's run,
 * with a progress callback that can cancel between files, then shows the result and accepts the
 * dialog.
 */
#include "ui/dialogs/convert_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "export/options/impexp_options.h"
#include "platform/ui_services/ui_services.h"
#include "ui/dialogs/impexp_sheet_dialog.h"

namespace qv::ui {

namespace {

// QString::fromStdString reads the model's std::string as UTF-8.
QString text_of(const std::string& text) { return QString::fromStdString(text); }

// A list entry's full path, and whether it is a folder.
constexpr int k_path_role = Qt::UserRole;
// Every list item stores its absolute path and a folder flag under these roles; SelectFile,
// SelectAll, ChosenPaths and Activated all test the flag, so folders are skipped whenever files
// are picked or collected.
constexpr int k_folder_role = Qt::UserRole + 1;

// The size the dialog opens at: the list shows some twenty names beside the settings.
constexpr int k_dialog_width = 980;
constexpr int k_dialog_height = 620;
// A floor for the list, so the layout cannot squeeze it below a usable area when the settings
// column takes space.
constexpr int k_list_least_width = 360;
constexpr int k_list_least_height = 300;

// The folder the list showed when the dialog last closed: the next Convert starts there.
QString& last_folder() {
    // A function-local static, created on first use and shared by every dialog in the process;
    // SetFolder overwrites it on each successful change, so it holds the last folder shown.
    static QString folder;
    return folder;
}

}  // namespace

// The type list is read from the import/export options once, here; the types combo, the pattern
// lookup in FillList and the bounds check in SetFileType all index this same vector, so their
// indices agree.
CConvertFileDialog::CConvertFileDialog(QWidget* parent, qv::platform::profile_store* store)
    : QDialog(parent), m_store(store), m_type_list(qv::app::convert_file_types(impexp_options().GetOptions())) {
    setObjectName("ConvertFileDialog");
    setWindowTitle(tr(qv::app::k_convert_title));
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    // Stretch factor 1 gives the two columns all extra height, leaving the button row at its
    // natural height.
    outer->addLayout(columns, 1);

    // The file list: the folder, its sub-folders and its files of the chosen type.
    auto* files = new QVBoxLayout;
    auto* look_in = new QHBoxLayout;
    look_in->addWidget(new QLabel(tr("Look in:")));
    m_folder_edit = new QLineEdit;
    m_folder_edit->setObjectName("Folder");
    look_in->addWidget(m_folder_edit, 1);
    auto* up = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogToParent), QString());
    up->setObjectName("Up");
    up->setToolTip(tr("Up One Level"));
    look_in->addWidget(up);
    files->addLayout(look_in);
    m_files = new QListWidget;
    m_files->setObjectName("Files");
    // ExtendedSelection lets shift and ctrl clicks pick any number of entries; Convert acts on
    // every selected file.
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->setMinimumSize(k_list_least_width, k_list_least_height);
    files->addWidget(m_files, 1);
    auto* read = new QHBoxLayout;
    read->addWidget(new QLabel(tr(qv::app::k_convert_read_label)));
    m_types = new QComboBox;
    m_types->setObjectName("FileTypes");
    // Rows are added in m_type_list order, so a combo index is directly an index into m_type_list.
    for (const qv::app::save_filter& type : m_type_list) m_types->addItem(text_of(type.description));
    read->addWidget(m_types, 1);
    files->addLayout(read);
    columns->addLayout(files, 1);

    auto* settings = new QGroupBox;
    auto* grid = new QGridLayout(settings);
    // row counts grid rows: row++ inside an addWidget call moves down after placing the widget,
    // while a label placed with plain row shares its line with the next call.
    int row = 0;
    grid->addWidget(new QLabel(tr("Save As:")), row, 0);
    m_targets = new QComboBox;
    m_targets->setObjectName("Targets");
    grid->addWidget(m_targets, row++, 1);
    m_same_name = new QRadioButton(tr("Save as Same file name"));
    m_new_name = new QRadioButton(tr("Save as New file name"));
    grid->addWidget(m_same_name, row++, 0, 1, 2);
    m_keep_old = new QCheckBox(tr("Rename old file if file name conflicts"));
    grid->addWidget(m_keep_old, row++, 0, 1, 2);
    grid->addWidget(m_new_name, row++, 0, 1, 2);
    m_template = new QLineEdit;
    grid->addWidget(m_template, row++, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Next value for {#}:")), row, 0);
    m_next = new QSpinBox;
    m_next->setRange(0, INT_MAX);
    grid->addWidget(m_next, row++, 1);
    grid->addWidget(new QLabel(tr(qv::app::k_convert_macros_note)), row++, 0, 1, 2);
    m_apply_style = new QCheckBox(tr("Apply a StyleSet while converting"));
    grid->addWidget(m_apply_style, row++, 0, 1, 2);
    m_style_sets = new QComboBox;
    // The combo is filled once from the model's style sets; ReadControls stores its current index
    // as style_set_row.
    for (const std::string& name : m_model.style_sets) m_style_sets->addItem(text_of(name));
    grid->addWidget(m_style_sets, row++, 0, 1, 2);
    m_style_non_default = new QCheckBox(tr("Apply this StyleSet to non-default styles, too"));
    grid->addWidget(m_style_non_default, row++, 0, 1, 2);
    m_save_log = new QCheckBox(tr("Save Conversion Log in file"));
    grid->addWidget(m_save_log, row++, 0, 1, 2);
    m_log_path = new QLineEdit(text_of(m_model.log_path));
    // The log path is shown for reference only; whether the log checkbox itself is usable depends
    // on that path being non-empty, set below.
    m_log_path->setEnabled(false);
    grid->addWidget(m_log_path, row++, 0, 1, 2);
    m_word_images = new QCheckBox(tr("Extract all images from Word file to {DOCNAME}.image folder"));
    grid->addWidget(m_word_images, row++, 0, 1, 2);
    // Extra height goes below the last row, keeping the settings packed at the top of the box.
    grid->setRowStretch(row, 1);
    columns->addWidget(settings);

    auto* buttons = new QHBoxLayout;
    m_select_all = new QPushButton(tr("Select All"));
    m_select_all->setObjectName("SelectAll");
    buttons->addWidget(m_select_all);
    m_path = new QPushButton(tr("Path..."));
    m_path->setObjectName("Path");
    m_path->setVisible(m_store != nullptr);
    buttons->addWidget(m_path);
    buttons->addStretch(1);
    m_convert = new QPushButton(tr(qv::app::k_convert_button));
    m_convert->setObjectName("Convert");
    m_convert->setDefault(true);
    buttons->addWidget(m_convert);
    auto* cancel = new QPushButton(tr("Cancel"));
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    // The values shown.
    (m_model.naming_mode == 1 ? m_new_name : m_same_name)->setChecked(true);
    m_keep_old->setChecked(m_model.keep_old);
    m_template->setText(text_of(m_model.name_template));
    m_next->setValue(m_model.next_number);
    m_apply_style->setChecked(m_model.apply_style_set);
    m_style_non_default->setChecked(m_model.style_set_non_default);
    m_save_log->setChecked(m_model.save_log);
    // The checked state is still loaded from the model even when the checkbox is disabled for lack
    // of a log path.
    m_save_log->setEnabled(!m_model.log_path.empty());
    m_word_images->setChecked(m_model.extract_word_images);
    // FillTargets must come before ApplyRules, because ApplyRules starts with ReadControls, which
    // copies the targets combo's current index back into the model; an empty combo would give -1
    // there, clamped to row 0.
    FillTargets();
    ApplyRules();

    // Only m_same_name's toggled is connected: both radio buttons share the settings box as parent
    // and are auto-exclusive, so any naming change toggles this one too.
    connect(m_same_name, &QRadioButton::toggled, this, [this] { ApplyRules(); });
    connect(m_apply_style, &QCheckBox::toggled, this, [this] { ApplyRules(); });
    // activated fires only on a user choice, not on setCurrentIndex, so SetFileType's own
    // setCurrentIndex does not re-enter it.
    connect(m_types, &QComboBox::activated, this, [this](int type) { SetFileType(type); });
    connect(m_files, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(m_files, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Activated(item); });
    // On Enter, a missing or unreadable folder beeps and puts back the folder still shown, since
    // SetFolder changes nothing when it fails.
    connect(m_folder_edit, &QLineEdit::returnPressed, this, [this] {
        if (!SetFolder(m_folder_edit->text())) {
            qv::platform::ui().beep(qv::platform::message_icon::warning);
            m_folder_edit->setText(QDir::toNativeSeparators(m_folder));
        }
    });
    // cdUp fails at a root, so the button then does nothing.
    connect(up, &QPushButton::clicked, this, [this] {
        QDir folder(m_folder);
        if (folder.cdUp()) SetFolder(folder.absolutePath());
    });
    connect(m_select_all, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(m_path, &QPushButton::clicked, this, [this] { OnPath(); });
    connect(m_convert, &QPushButton::clicked, this, [this] { Convert(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // This runs after every widget exists, because SetFolder fills the list and updates the
    // Convert button; a remembered folder that is no longer readable falls back to home.
    const QString start = last_folder().isEmpty() ? QDir::homePath() : last_folder();
    if (!SetFolder(start)) SetFolder(QDir::homePath());
    resize(k_dialog_width, k_dialog_height);
}

bool CConvertFileDialog::SetFolder(const QString& folder) {
    const QFileInfo info(folder);
    // Both checks come before any state changes, so a false return leaves m_folder, the remembered
    // folder and the list as they were.
    if (!info.isDir() || !info.isReadable()) return false;
    // absoluteFilePath turns a relative entry into a full path resolved against the working
    // directory.
    m_folder = info.absoluteFilePath();
    last_folder() = m_folder;
    m_folder_edit->setText(QDir::toNativeSeparators(m_folder));
    FillList();
    return true;
}

void CConvertFileDialog::SetFileType(int type) {
    // Out-of-range indices, including -1 from an empty combo, are ignored.
    if (type < 0 || type >= static_cast<int>(m_type_list.size())) return;
    // Syncs the combo when called from code; when the user chose the row, it already matches.
    if (m_types->currentIndex() != type) m_types->setCurrentIndex(type);
    // The model gets the type first, since its targets depend on it; then the target rows are
    // refilled, the rules re-read the controls (picking up the new target index), and the list is
    // refilled with the new patterns.
    m_model.set_file_type(static_cast<std::size_t>(type));
    FillTargets();
    ApplyRules();
    FillList();
}

void CConvertFileDialog::FillList() {
    m_files->clear();
    const QDir folder(m_folder);
    // Folders first (".." too, to go up), then the files the chosen type names.
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDot | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : folders) {
        // QDir::NoDot drops "." but keeps "..", the way up, except at a root, which has no parent.
        if (sub.fileName() == ".." && folder.isRoot()) continue;
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon), sub.fileName(), m_files);
        item->setData(k_path_role, sub.absoluteFilePath());
        item->setData(k_folder_role, true);
    }
    // max turns the -1 of an empty combo into type 0.
    const int type = std::max(0, m_types->currentIndex());
    const QStringList patterns =
        text_of(m_type_list[static_cast<std::size_t>(type)].patterns).split(';', Qt::SkipEmptyParts);
    const QFileInfoList names = folder.entryInfoList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : names) {
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), file.fileName(), m_files);
        item->setData(k_path_role, file.absoluteFilePath());
        item->setData(k_folder_role, false);
    }
    // The rebuilt list has no selection, so Convert's enabled state is recomputed here explicitly.
    SelectionChanged();
}

bool CConvertFileDialog::SelectFile(const QString& name) {
    for (int i = 0; i < m_files->count(); ++i) {
        QListWidgetItem* item = m_files->item(i);
        // An exact, case-sensitive match against the shown name; a folder of the same name is
        // passed over, and only the first matching file is selected.
        if (item->text() == name && !item->data(k_folder_role).toBool()) {
            item->setSelected(true);
            return true;
        }
    }
    return false;
}

void CConvertFileDialog::SelectAll() {
    for (int i = 0; i < m_files->count(); ++i) {
        QListWidgetItem* item = m_files->item(i);
        if (!item->data(k_folder_role).toBool()) item->setSelected(true);
    }
}

std::vector<std::string> CConvertFileDialog::ChosenPaths() const {
    std::vector<std::string> chosen;
    // Walks the items rather than using selectedItems, so the paths come out in display order
    // whatever order they were clicked in.
    for (int i = 0; i < m_files->count(); ++i) {
        const QListWidgetItem* item = m_files->item(i);
        if (item->isSelected() && !item->data(k_folder_role).toBool())
            chosen.push_back(item->data(k_path_role).toString().toStdString());
    }
    return chosen;
}

void CConvertFileDialog::Activated(QListWidgetItem* item) {
    if (item == nullptr) return;
    if (item->data(k_folder_role).toBool()) {
        SetFolder(item->data(k_path_role).toString());
        return;
    }
    // A double click on a file converts what is selected, as a file dialog's OK would.
    if (m_convert->isEnabled()) Convert();
}

void CConvertFileDialog::FillTargets() {
    m_targets->clear();
    // Each row keeps its kind as item data; the current row comes from the model's target_row, so
    // the combo shows the model's choice rather than the last on-screen one.
    for (const qv::app::convert_target_row& row : m_model.targets()) m_targets->addItem(tr(row.text), row.kind);
    m_targets->setCurrentIndex(static_cast<int>(m_model.target_row));
}

void CConvertFileDialog::ReadControls() {
    // Every control is copied into the model, and a combo index of -1 (nothing chosen) becomes row
    // 0; ApplyRules and Convert call this first so the model works from the controls' current
    // values.
    m_model.target_row = static_cast<std::size_t>(std::max(0, m_targets->currentIndex()));
    m_model.naming_mode = m_new_name->isChecked() ? 1 : 0;
    m_model.keep_old = m_keep_old->isChecked();
    m_model.name_template = m_template->text().toStdString();
    m_model.next_number = m_next->value();
    m_model.apply_style_set = m_apply_style->isChecked();
    m_model.style_set_non_default = m_style_non_default->isChecked();
    m_model.style_set_row = static_cast<std::size_t>(std::max(0, m_style_sets->currentIndex()));
    m_model.save_log = m_save_log->isChecked();
    m_model.extract_word_images = m_word_images->isChecked();
}

void CConvertFileDialog::ApplyRules() {
    ReadControls();
    m_keep_old->setEnabled(m_model.keep_old_enabled());
    m_template->setEnabled(m_model.template_enabled());
    // The template and counter share one rule, as do the style-set combo and its non-default
    // checkbox.
    m_next->setEnabled(m_model.template_enabled());
    m_style_sets->setEnabled(m_model.style_set_enabled());
    m_style_non_default->setEnabled(m_model.style_set_enabled());
    m_word_images->setEnabled(m_model.word_images_enabled());
}

void CConvertFileDialog::SelectionChanged() {
    // ChosenPaths drops folders before the model judges the selection.
    m_convert->setEnabled(qv::app::convert_dialog_model::can_convert(ChosenPaths()));
}

void CConvertFileDialog::OnPath() {
    if (m_store == nullptr) return;
    // The import/export options, on their Paths page: the default folder of the targets is there.
    CImportExportSheet sheet(::impexp_options(), *m_store, this);
    sheet.setWindowTitle(tr("Import/Export Options"));
    sheet.Tabs()->setCurrentIndex(static_cast<int>(qv::app::impexp_page::paths));
    sheet.exec();
}

void CConvertFileDialog::Convert() {
    // Reading the controls here catches edits that fire no signal into the model, such as typing
    // in the template.
    ReadControls();
    const std::vector<std::string> chosen = ChosenPaths();
    // Guards calls from Activated and from code, which the button's disabled state does not stop.
    if (!qv::app::convert_dialog_model::can_convert(chosen)) return;
    const int total = static_cast<int>(chosen.size());
    // With range 0..total the bar's value is the count of files done: for 3 files it goes 0, 1, 2,
    // 3.
    QProgressDialog progress(tr("Converting..."), tr("Cancel"), 0, total, this);
    progress.setObjectName("ConvertProgress");
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Auto close and auto reset are off, so reaching the maximum neither hides nor resets the
    // dialog before run returns; it is closed explicitly after.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // For done 1 of 3, the label reads "1 of 3 files converted" followed by "Next:" and the second
    // path's file name; once every file is done there is no Next line.
    auto tell = [&progress, &chosen, total](std::size_t done) {
        QString text = tr("%1 of %2 files converted").arg(done).arg(total);
        if (done < chosen.size()) text += "\n" + tr("Next: %1").arg(QFileInfo(text_of(chosen[done])).fileName());
        progress.setLabelText(text);
        progress.setValue(static_cast<int>(done));
    };
    tell(0);
    progress.show();
    // Lets the progress dialog paint before the first file starts, since run keeps the event loop
    // busy between callbacks.
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The callback's first argument is the count of files done, and the others are unused here;
    // returning false stops the batch.
    m_message = m_model.run(chosen, m_folder.toStdString(),
                            [&progress, &tell](std::size_t done, std::size_t, const std::string&) {
                                tell(done);
                                // The window stays live between files; a Cancel stops the run here.
                                QApplication::processEvents();
                                return !progress.wasCanceled();
                            });
    QApplication::restoreOverrideCursor();
    progress.close();
    // The spin box takes the model's next_number as it stands after the run.
    m_next->setValue(m_model.next_number);
    QMessageBox::information(this, windowTitle(), text_of(m_message));
    // The dialog is accepted after every run, cancelled or not, so run_convert_dialog stores the
    // options either way.
    accept();
}

void run_convert_dialog(QWidget* parent, qv::platform::profile_store* store) {
    CConvertFileDialog dialog(parent, store);
    // Only an Accepted result, which Convert gives, stores the options; Cancel discards them.
    if (dialog.exec() == QDialog::Accepted) dialog.Model().store_options();
}

}  // namespace qv::ui
