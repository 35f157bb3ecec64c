// The convert-file dialog: a file dialog that chooses any number of files of one folder, with the
// conversion settings beside it (target format, naming, style set, log). Convert runs the batch
// with a progress dialog that stops between files, reports the count and closes. The logic lives
// in convert_dialog_model (app/batch).
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "app/batch/convert_dialog_model.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv::ui {

class CConvertFileDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CConvertFileDialog(QWidget* parent = nullptr);
    qv::app::convert_dialog_model& Model() { return m_model; }
    QFileDialog* Files() const { return m_files; }
    QPushButton* ConvertButton() const { return m_convert; }
    QComboBox* Targets() const { return m_targets; }
    // The message of the last run ("2 of 3 files converted"), empty before one.
    const std::string& LastMessage() const { return m_message; }
    // Runs the conversion of the files chosen in the file list; the dialog then closes with OK.
    void Convert();

private:
    void ReadControls();
    void ApplyRules();
    void FillTargets();
    void SelectionChanged();

    qv::app::convert_dialog_model m_model;
    QFileDialog* m_files;
    QComboBox* m_targets;
    QRadioButton* m_same_name;
    QRadioButton* m_new_name;
    QCheckBox* m_keep_old;
    QLineEdit* m_template;
    QSpinBox* m_next;
    QCheckBox* m_apply_style;
    QCheckBox* m_style_non_default;
    QComboBox* m_style_sets;
    QCheckBox* m_save_log;
    QLineEdit* m_log_path;
    QCheckBox* m_word_images;
    QPushButton* m_convert;
    std::string m_message;
};

// The File menu's Convert: runs the dialog; on OK the naming and log choices go back into the
// import/export options.
void run_convert_dialog(QWidget* parent);

}  // namespace qv::ui
