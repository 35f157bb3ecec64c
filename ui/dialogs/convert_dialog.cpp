#include "ui/dialogs/convert_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>
#include <vector>

namespace qv::ui {

namespace {

QString text_of(const std::string& text) { return QString::fromStdString(text); }

QString filter_of(const qv::app::convert_file_type& type) {
    return QString::fromUtf8(type.text) + " (" + QString::fromUtf8(type.patterns) + ")";
}

}  // namespace

CConvertFileDialog::CConvertFileDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ConvertFileDialog");
    setWindowTitle(tr("Convert"));
    auto* layout = new QHBoxLayout(this);

    // The file list: any number of existing files of one folder, chosen in the list only.
    m_files = new QFileDialog(this, Qt::Widget);
    m_files->setOption(QFileDialog::DontUseNativeDialog, true);
    m_files->setOption(QFileDialog::ReadOnly, true);
    m_files->setFileMode(QFileDialog::ExistingFiles);
    m_files->setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters;
    for (std::size_t i = 0; i < qv::app::k_convert_file_type_count; ++i)
        filters << filter_of(qv::app::k_convert_file_types[i]);
    m_files->setNameFilters(filters);
    m_files->setLabelText(QFileDialog::FileType, tr(qv::app::k_convert_read_label));
    m_files->setLabelText(QFileDialog::Accept, tr(qv::app::k_convert_button));
    m_files->setLabelText(QFileDialog::FileName, QString());
    layout->addWidget(m_files, 1);

    auto* settings = new QGroupBox;
    auto* grid = new QGridLayout(settings);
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
    for (const std::string& name : m_model.style_sets) m_style_sets->addItem(text_of(name));
    grid->addWidget(m_style_sets, row++, 0, 1, 2);
    m_style_non_default = new QCheckBox(tr("Apply this StyleSet to non-default styles, too"));
    grid->addWidget(m_style_non_default, row++, 0, 1, 2);
    m_save_log = new QCheckBox(tr("Save Conversion Log in file"));
    grid->addWidget(m_save_log, row++, 0, 1, 2);
    m_log_path = new QLineEdit(text_of(m_model.log_path));
    m_log_path->setEnabled(false);
    grid->addWidget(m_log_path, row++, 0, 1, 2);
    m_word_images = new QCheckBox(tr("Extract all images from Word file to {DOCNAME}.image folder"));
    grid->addWidget(m_word_images, row++, 0, 1, 2);
    auto* select_all = new QPushButton(tr("Select All"));
    grid->addWidget(select_all, row++, 0);
    m_convert = new QPushButton(tr(qv::app::k_convert_button));
    m_convert->setObjectName("Convert");
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(m_convert, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    grid->addWidget(buttons, row++, 0, 1, 2);
    layout->addWidget(settings);

    // The values shown.
    (m_model.naming_mode == 1 ? m_new_name : m_same_name)->setChecked(true);
    m_keep_old->setChecked(m_model.keep_old);
    m_template->setText(text_of(m_model.name_template));
    m_next->setValue(m_model.next_number);
    m_apply_style->setChecked(m_model.apply_style_set);
    m_style_non_default->setChecked(m_model.style_set_non_default);
    m_save_log->setChecked(m_model.save_log);
    m_save_log->setEnabled(!m_model.log_path.empty());
    m_word_images->setChecked(m_model.extract_word_images);
    FillTargets();
    ApplyRules();

    connect(m_same_name, &QRadioButton::toggled, this, [this] { ApplyRules(); });
    connect(m_apply_style, &QCheckBox::toggled, this, [this] { ApplyRules(); });
    connect(m_files, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        const int type = m_files->nameFilters().indexOf(filter);
        m_model.set_file_type(type < 0 ? 0 : static_cast<std::size_t>(type));
        FillTargets();
        ApplyRules();
    });
    connect(m_files, &QFileDialog::currentChanged, this, [this] { SelectionChanged(); });
    connect(m_files, &QFileDialog::filesSelected, this, [this] { Convert(); });
    connect(m_convert, &QPushButton::clicked, this, [this] { Convert(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_files, &QFileDialog::rejected, this, &QDialog::reject);
    connect(select_all, &QPushButton::clicked, this, [this] {
        // Every file of the folder shown; folders are left as they are.
        const QDir folder = m_files->directory();
        for (const QString& name : folder.entryList(QDir::Files)) m_files->selectFile(name);
        SelectionChanged();
    });
    SelectionChanged();
}

void CConvertFileDialog::FillTargets() {
    m_targets->clear();
    for (const qv::app::convert_target_row& row : m_model.targets()) m_targets->addItem(tr(row.text), row.kind);
    m_targets->setCurrentIndex(static_cast<int>(m_model.target_row));
}

void CConvertFileDialog::ReadControls() {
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
    m_next->setEnabled(m_model.template_enabled());
    m_style_sets->setEnabled(m_model.style_set_enabled());
    m_style_non_default->setEnabled(m_model.style_set_enabled());
    m_word_images->setEnabled(m_model.word_images_enabled());
}

void CConvertFileDialog::SelectionChanged() {
    std::vector<std::string> chosen;
    for (const QString& path : m_files->selectedFiles()) chosen.push_back(path.toStdString());
    m_convert->setEnabled(qv::app::convert_dialog_model::can_convert(chosen));
}

void CConvertFileDialog::Convert() {
    ReadControls();
    std::vector<std::string> chosen;
    for (const QString& path : m_files->selectedFiles()) chosen.push_back(path.toStdString());
    if (!qv::app::convert_dialog_model::can_convert(chosen)) return;
    QProgressDialog progress(tr("Converting..."), tr("Cancel"), 0, static_cast<int>(chosen.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_message = m_model.run(chosen, m_files->directory().absolutePath().toStdString(),
                            [&progress](std::size_t done, std::size_t, const std::string& path) {
                                progress.setValue(static_cast<int>(done));
                                progress.setLabelText(QString::fromStdString(path));
                                QApplication::processEvents();
                                return !progress.wasCanceled();
                            });
    QApplication::restoreOverrideCursor();
    progress.close();
    m_next->setValue(m_model.next_number);
    QMessageBox::information(this, windowTitle(), text_of(m_message));
    accept();
}

void run_convert_dialog(QWidget* parent) {
    CConvertFileDialog dialog(parent);
    if (dialog.exec() == QDialog::Accepted) dialog.Model().store_options();
}

}  // namespace qv::ui
