// The StyleSet dialog: the style sets of the style-set folder, made from and applied to the active
// document. Preview and Apply put a set's settings into the equation; Cancel puts back what the
// equation had when the dialog opened.
#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {
class CQuorvelixDoc;
}
class QListWidget;
class QPushButton;

namespace qv::ui {

class CStyleSetDlg final : public QDialog {
    Q_OBJECT
public:
    CStyleSetDlg(qv::app::CQuorvelixDoc& doc, std::filesystem::path folder, QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }
    // The buttons' commands; New and Rename ask for the name in a small dialog of their own.
    void New();
    void Reassign();
    void Rename();
    void Delete();
    void MakeDefault();
    void Preview();
    void accept() override;
    void reject() override;

private:
    std::optional<std::string> AskName(const char* caption, const char* label, const std::string& start);
    std::vector<std::string> Names() const;
    std::string Selected() const;
    void Reload(const std::string& select);

    qv::app::CQuorvelixDoc& m_doc;
    std::filesystem::path m_folder;
    std::string m_opened_with;
    bool m_changed = false;
    QListWidget* m_list;
    QPushButton* m_needs_selection[5] = {};
};

}  // namespace qv::ui
