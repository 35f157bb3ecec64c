#include "ui/frame/child_frame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <cstdio>

#include "app/shell/native_save.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

constexpr const char* k_application_name = "Quorvelix Pro";

}  // namespace

CChildFrame::CChildFrame(qv::app::CQuorvelixDoc* doc, int zoom, child_frame_hooks hooks, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(doc), m_view(new CQuorvelixView(doc, zoom)), m_hooks(std::move(hooks)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_view);
    UpdateTitle();
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::UpdateTitle() {
    if (m_doc == nullptr) return;
    // A document opened from a file is titled with its path; the window shows the file's name.
    const QString title = QString::fromStdString(m_doc->GetTitle());
    // "[*]" is where the desktop shows the mark of unsaved changes.
    setWindowTitle((m_doc->GetTitle() == m_doc->GetPathName() ? QFileInfo(title).fileName() : title) + "[*]");
    setWindowModified(m_doc->IsModified());
}

bool CChildFrame::CanCloseFrame() {
    if (m_doc == nullptr || !m_doc->IsModified()) return true;
    std::string question(std::snprintf(nullptr, 0, k_save_changes_format, m_doc->GetTitle().c_str()), '\0');
    std::snprintf(question.data(), question.size() + 1, k_save_changes_format, m_doc->GetTitle().c_str());
    using qv::platform::message_answer;
    const message_answer answer =
        qv::platform::message_box(question, k_application_name, qv::platform::message_buttons::yes_no_cancel,
                                  qv::platform::message_icon::warning);
    if (answer == message_answer::cancel) return false;
    if (answer == message_answer::no) return true;
    std::string path = m_doc->GetPathName();
    if (!qv::app::is_native_path(path)) path = m_hooks.ask_save_path ? m_hooks.ask_save_path(*m_doc) : std::string();
    if (path.empty()) return false;
    std::string error;
    if (!qv::app::save_native_file(*m_doc, path, error)) {
        qv::platform::message_box("The equation was not saved: " + error, k_application_name,
                                  qv::platform::message_buttons::ok, qv::platform::message_icon::error);
        return false;
    }
    return true;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (!CanCloseFrame()) {
        event->ignore();
        return;
    }
    qv::app::CQuorvelixDoc* doc = m_doc;
    if (doc != nullptr) {
        // Asked once: the document closes with its window without a second question.
        doc->MarkNotModified();
        m_view->DetachDocument();
        m_doc = nullptr;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted() && doc != nullptr && m_hooks.closed) m_hooks.closed(doc);
}

}  // namespace qv::ui
