// A document's window inside the main frame: one equation view. Closing it asks to save a changed
// equation; the answer Cancel keeps the window and its changes.
#pragma once

#include <QMdiSubWindow>
#include <functional>
#include <string>

#include "app/document/quorvelix_doc.h"
#include "ui/view/equation_view.h"

namespace qv::ui {

// The questions a closing window asks of its surroundings.
struct child_frame_hooks {
    // Where to save a document that has no native file yet; empty: the user cancelled.
    std::function<std::string(qv::app::CQuorvelixDoc&)> ask_save_path;
    // The document's window is gone: the document may go too.
    std::function<void(qv::app::CQuorvelixDoc*)> closed;
};

// The question before a changed equation's window closes.
inline constexpr const char* k_save_changes_format = "Save changes to %s?";

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(qv::app::CQuorvelixDoc* doc, int zoom, child_frame_hooks hooks, QWidget* parent = nullptr);
    ~CChildFrame() override;

    qv::app::CQuorvelixDoc* GetActiveDocument() const { return m_doc; }
    CQuorvelixView* View() const { return m_view; }
    // The window title follows the document's.
    void UpdateTitle();

    // The save question of a changed document: true when the window may close (saved, or the
    // changes discarded), false on Cancel or when the save failed.
    bool CanCloseFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    qv::app::CQuorvelixDoc* m_doc;
    CQuorvelixView* m_view;
    child_frame_hooks m_hooks;
};

}  // namespace qv::ui
