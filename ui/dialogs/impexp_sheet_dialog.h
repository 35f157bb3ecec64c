// The Import/Export Options sheet: seven tabs over a copy of the import/export options, the three
// default folders and the General tab's picture rates. OK stores every tab into the copy and hands it
// to the options (and the rates to the settings); Cancel drops the copy; Factory Setting refills
// every tab with the factory values.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "app/shell/impexp_sheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;

namespace qv::ui {

class CImportExportSheet final : public QDialog {
    Q_OBJECT
public:
    CImportExportSheet(CImportExportOptions& options, qv::platform::profile_store& store, QWidget* parent = nullptr);

    // The folder browser of the Paths tab: the folder chosen, or nullopt when cancelled (tests
    // script it; by default the desktop's folder dialog).
    std::function<std::optional<std::string>(const std::string& current)> browse_for_folder;

    QTabWidget* Tabs() const { return m_tabs; }
    // A check box or list of a tab, by the record field it edits; the General tab's own controls by
    // "CopyRate", "ExportRate", "PNGRes", "ClipboardTextIdx", "OLE_Format2"; the TeX tab's packages by
    // "LaTeXExpPackages"; the Speech tab's by "MathSpeechUseLink" (0, 1, 2) and "SpeechDefaultLink";
    // the Paths tab's by "SaveAs", "Convert" and "StyleSet" (use flags) with "Folder"/"Browse" after.
    QCheckBox* Check(qv::app::impexp_page page, const char* name) const;
    QComboBox* List(qv::app::impexp_page page, const char* name) const;
    QWidget* Control(qv::app::impexp_page page, const char* name) const;
    const qv::app::impexp_sheet_model& Model() const { return m_model; }

    void OnFactorySetting();
    void accept() override;

private:
    QWidget* Page(qv::app::impexp_page page) const;
    void BuildGeneral(QWidget* page);
    void BuildTex(QWidget* page);
    void BuildSpeech(QWidget* page);
    void BuildPaths(QWidget* page);
    void BuildTable(QWidget* page, qv::app::impexp_page which);
    // The copy into the controls, and the controls into the copy.
    void Refresh();
    void Store();
    void ApplyRules();

    CImportExportOptions& m_options;
    qv::platform::profile_store& m_store;
    qv::app::impexp_sheet_model m_model;
    QTabWidget* m_tabs;
    QListWidget* m_packages = nullptr;
};

}  // namespace qv::ui
