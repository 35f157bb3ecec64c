// The convert-file dialog ("Convert files and folders"): a file list that chooses any number of
// files of one folder, of the type chosen under it, with the conversion settings beside it (target
// format, naming, style set, log). Convert runs the batch with a progress dialog that stops between
// files, reports the count and closes. The logic lives in convert_dialog_model (app/batch).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "app/batch/convert_dialog_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv::platform {
class profile_store;
}

namespace qv::ui {

class CConvertFileDialog final : public QDialog {
    Q_OBJECT
public:
    // `store`: the settings the "Path..." button's import/export sheet writes (none: the button is
    // hidden).
    explicit CConvertFileDialog(QWidget* parent = nullptr, qv::platform::profile_store* store = nullptr);
    qv::app::convert_dialog_model& Model() { return m_model; }

    // The file list: the folder's sub-folders (double click enters one), then its files of the type
    // chosen, any number of which may be selected.
    QListWidget* Files() const { return m_files; }
    QComboBox* FileTypes() const { return m_types; }
    QLineEdit* FolderEdit() const { return m_folder_edit; }
    QPushButton* ConvertButton() const { return m_convert; }
    QPushButton* SelectAllButton() const { return m_select_all; }
    QPushButton* PathButton() const { return m_path; }
    QComboBox* Targets() const { return m_targets; }

    // The folder the list shows; false (and the list unchanged) when it is not a readable folder.
    bool SetFolder(const QString& folder);
    QString Folder() const { return m_folder; }
    // Chooses the file type (an index of the fifteen): the list and the target rows follow it.
    void SetFileType(int type);
    // Selects the file of that name in the list (added to what is selected); false when the list
    // shows none of that name.
    bool SelectFile(const QString& name);
    // "Select All": every file of the list; folders are left as they are.
    void SelectAll();
    // The selected files with their folder, in the list's order.
    std::vector<std::string> ChosenPaths() const;

    // The message of the last run ("2 of 3 files converted"), empty before one.
    const std::string& LastMessage() const { return m_message; }
    // Runs the conversion of the chosen files; the dialog then closes with OK.
    void Convert();

private:
    void ReadControls();
    void ApplyRules();
    void FillTargets();
    void FillList();
    void SelectionChanged();
    void Activated(QListWidgetItem* item);
    void OnPath();

    qv::app::convert_dialog_model m_model;
    qv::platform::profile_store* m_store;
    std::vector<qv::app::save_filter> m_type_list;
    QString m_folder;
    QLineEdit* m_folder_edit;
    QListWidget* m_files;
    QComboBox* m_types;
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
    QPushButton* m_select_all;
    QPushButton* m_path;
    QPushButton* m_convert;
    std::string m_message;
};

// The File menu's Convert: runs the dialog; on OK the naming and log choices go back into the
// import/export options.
void run_convert_dialog(QWidget* parent, qv::platform::profile_store* store = nullptr);

}  // namespace qv::ui
