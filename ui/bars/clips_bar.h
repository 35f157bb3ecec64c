// The clips bar: above the clips palette a list of clip sets (the default clips, the entry that
// opens the folder management dialog, then every clip folder), below it the number of clips and a
// label that sorts them. The folder management dialog and the folder name dialog create, rename
// and delete clip folders (the operations themselves are app/clips').
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

#include "ui/bars/custom_controls.h"
#include "ui/palettes/clips_palette.h"

namespace qv::ui {

inline constexpr const char* k_default_clips_entry = "Default Clips";
inline constexpr const char* k_manage_folders_entry = "Manage Clip Folders...";
inline constexpr const char* k_ascending_view = "Ascending View";
inline constexpr const char* k_descending_view = "Descending View";
inline constexpr int k_clips_bar_least_side = 160;

// "%4d " and "clip" or "clips".
QString clip_counter_text(int count);

class CMacroItemFolderNameDialog final : public QDialog {
    Q_OBJECT
public:
    // Create mode with an empty `name`, rename mode with the folder's present name.
    CMacroItemFolderNameDialog(const QString& caption, const QString& prompt, const QString& name,
                               QWidget* parent = nullptr);
    QLineEdit* NameEdit() const { return m_edit; }
    QString Name() const { return m_name; }
    // OK: creates or renames the folder; on success the dialog closes with Accepted, else the
    // user is told why and it stays open.
    void OnOK();

private:
    QString m_old_name;
    QString m_name;
    QLineEdit* m_edit;
};

class CMacroItemFolderDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CMacroItemFolderDialog(QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }
    QPushButton* RenameButton() const { return m_rename; }
    QPushButton* DeleteButton() const { return m_delete; }
    void OnNew();
    void OnRename();
    void OnDelete();
    void UpdateButtons();
    // The folder name dialog in use; tests answer it without showing it.
    using name_dialog_runner = std::function<int(CMacroItemFolderNameDialog&)>;
    static void SetNameDialogRunner(name_dialog_runner runner);

private:
    QListWidget* m_list;
    QPushButton* m_rename;
    QPushButton* m_delete;
};

class CMacroItemDialogBar final : public QWidget {
    Q_OBJECT
public:
    explicit CMacroItemDialogBar(QWidget* parent = nullptr);

    CMacroPalette* Palette() const { return m_palette; }
    CSeparatorComboBox* FolderList() const { return m_folders; }
    QLabel* Counter() const { return m_counter; }
    QLabel* SortLabel() const { return m_sort; }
    void RefreshFolders();
    void OnFolderSelChange(int index);
    void UpdateCounter();
    void UpdateSortLabel();
    // A wheel turned over the bar (notches of 120, screen point) scrolls the palette: true when it did.
    bool WheelScroll(int notches, QPoint global);
    // The folder management dialog in use; tests answer it without showing it.
    using folder_dialog_runner = std::function<int(CMacroItemFolderDialog&)>;
    static void SetFolderDialogRunner(folder_dialog_runner runner);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceSortLabel();

    CMacroPalette* m_palette;
    CSeparatorComboBox* m_folders;
    QLabel* m_counter;
    QLabel* m_sort;
};

// The bar the main window shows (null: none); "Make a Clip" adds to its palette.
CMacroItemDialogBar* get_clips_bar();
void set_clips_bar(CMacroItemDialogBar* bar);

}  // namespace qv::ui
