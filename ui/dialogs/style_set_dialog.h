// The StyleSet dialog: the style sets of the style-set folder, made from and applied to the active
// document. Preview and Apply put a set's settings into the equation; Cancel puts back what the
// equation had when the dialog opened (its changed state too). The document's context menu and
// the style-set list of the tool bar both run this one dialog. File changes are made at once, each
// through a temporary file, and a failed one is told with its reason.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {
class CQuorvelixDoc;
}
class QListWidget;
class QPushButton;

namespace qv::ui {

class CIconListBox;

class CStyleSetDlg final : public QDialog {
    Q_OBJECT
public:
    CStyleSetDlg(qv::app::CQuorvelixDoc& doc, std::filesystem::path folder, QWidget* parent = nullptr);
    QListWidget* List() const;
    // Asks for a name (caption, label, the text shown first); nullopt when cancelled. The small name
    // dialogs by default; tests answer for them.
    std::function<std::optional<std::string>(const char* caption, const char* label, const std::string& start)>
        ask_name;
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
    std::uint8_t m_opened_modified = 0;
    bool m_opened_flag = false;
    bool m_changed = false;
    CIconListBox* m_list;
    QPushButton* m_needs_selection[5] = {};
    void Tell(const std::string& text);
};

}  // namespace qv::ui
