// The file dialogs of every open and save prompt: the desktop's file dialog opened about the middle
// of the screen with its parent window disabled while it runs, and the save dialog that proposes a
// name built from a template of macros (the document's name, date and time, a running number).
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <ctime>

#include "app/document/naming_macro.h"

class QLineEdit;
class QRadioButton;

namespace qv::ui {

class CKSFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // `filter` is Qt's list of name filters ("Equations (*.qvf);;All files (*)").
    CKSFileDialog(bool open, const QString& default_extension, const QString& file_name, const QString& filter,
                  QWidget* parent = nullptr);
    // The window kept disabled while the dialog runs.
    void SetParentWnd(QWidget* window) { m_parent_window = window; }
    // Runs the dialog centred on the screen; QDialog::Accepted when the user confirmed.
    int exec() override;
    // The chosen path (empty after Cancel).
    QString PathName() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> m_parent_window;
};

class CNamingMacroSaveFileDialog final : public CKSFileDialog {
    Q_OBJECT
public:
    // `state` is what the caller kept from the last run; `folder` is where the dialog starts when
    // `use_folder` holds and it exists.
    CNamingMacroSaveFileDialog(const qv::app::naming_state& state, bool use_folder, const QString& folder,
                               const QString& default_extension, const QString& file_name, const QString& filter,
                               QWidget* parent = nullptr);
    // The name for what the panel shows now.
    std::string BuildName() const;
    // What the caller keeps after the dialog: the format, the template, the counter (one higher when
    // the template used it).
    qv::app::naming_state GetNamingState() const;
    // The panel's controls.
    QRadioButton* DefaultFormat() const { return m_default; }
    QRadioButton* UserFormat() const { return m_user; }
    QLineEdit* Template() const { return m_template; }
    QLineEdit* Counter() const { return m_counter; }
    // The time names are built at (the local time when unset).
    void SetTime(const std::tm& when) {
        m_time = when;
        m_fixed_time = true;
        Rebuild();
    }

private:
    qv::app::naming_state Shown() const;
    void Rebuild();
    std::string m_document_name;
    QRadioButton* m_default;
    QRadioButton* m_user;
    QLineEdit* m_counter;
    QLineEdit* m_template;
    std::tm m_time{};
    bool m_fixed_time = false;
};

}  // namespace qv::ui
