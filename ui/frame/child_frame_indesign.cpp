#include "ui/frame/child_frame_indesign.h"

#include <QCloseEvent>
#include <QTimer>
#include <cstdio>

#include "app/document/run_mode.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

constexpr const char* k_application_name = "Quorvelix Pro";

void tell(const std::string& text, qv::platform::message_icon icon) {
    qv::platform::message_box(text, k_application_name, qv::platform::message_buttons::ok, icon);
}

std::string formatted(const char* format, const std::string& value) {
    std::string text(std::snprintf(nullptr, 0, format, value.c_str()), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value.c_str());
    return text;
}

}  // namespace

CChildFrameInDesign::CChildFrameInDesign(qv::app::CQuorvelixDoc* doc, int zoom, child_frame_hooks hooks,
                                         session_hooks session, QWidget* parent)
    : CChildFrame(doc, zoom, std::move(hooks), parent), m_session(std::move(session)) {}

CChildFrameInDesign::~CChildFrameInDesign() = default;

bool CChildFrameInDesign::Listen(int port) {
    std::string error;
    if (!m_server.Listen(port, error)) {
        tell("Error = " + error, qv::platform::message_icon::error);
        return false;
    }
    m_notifier = new QSocketNotifier(m_server.ListeningSocket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CChildFrameInDesign::OnSocketEvent);
    return true;
}

void CChildFrameInDesign::OnSocketEvent() {
    qv::app::host_request request;
    std::string error;
    const auto outcome = m_server.OnAccept(
        [this](const std::string& name) {
            return m_session.next_session_number ? m_session.next_session_number(name) : 1;
        },
        request, error);
    using outcome_kind = qv::app::host_link_server::accept_outcome;
    if (outcome == outcome_kind::nothing || outcome == outcome_kind::peer_refused) {
        // The window serves one connection: the listening socket is gone once it has it.
        if (!m_server.Listening() && m_notifier != nullptr) m_notifier->setEnabled(false);
        return;
    }
    if (m_notifier != nullptr) m_notifier->setEnabled(false);
    qv::app::CQuorvelixDoc* doc = GetActiveDocument();
    if (outcome == outcome_kind::dialogue_failed || doc == nullptr) {
        std::fprintf(stderr, "%s: host link: %s\n", k_application_name, error.c_str());
        tell(qv::app::k_host_request_not_understood, qv::platform::message_icon::error);
        Q_EMIT sessionStarted(false);
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    doc->SetTitle(request.title);
    if (!qv::app::load_host_request(*doc, request, error)) {
        std::fprintf(stderr, "%s: host link: %s\n", k_application_name, error.c_str());
        tell(qv::app::k_host_request_not_understood, qv::platform::message_icon::error);
        Q_EMIT sessionStarted(false);
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    doc->SetTitle(request.title);
    doc->ShowLoadedEquation(nullptr, false, true, true, true);
    UpdateTitle();
    Q_EMIT sessionStarted(true);
    if (request.what == qv::app::host_request::kind::apply_style_set) {
        const std::string folder = m_session.style_set_folder ? m_session.style_set_folder() : std::string();
        if (!qv::app::apply_host_style_set(*doc, request.style_set_name, folder, error)) {
            // The equation goes back unchanged (a plain close): the layout keeps what it had.
            tell("The style set was not applied: " + error + ".", qv::platform::message_icon::warning);
            QTimer::singleShot(0, this, [this] { close(); });
            return;
        }
        QTimer::singleShot(0, this, [this] { OnUpdate(); });
        return;
    }
    if (m_session.scripted_edit) {
        qv::app::type_at_end(*doc, *m_session.scripted_edit);
        QTimer::singleShot(0, this, [this] { OnUpdate(); });
    }
}

void CChildFrameInDesign::OnUpdate() {
    m_no_prompt = true;
    close();
}

bool CChildFrameInDesign::PromptAndSendBack() {
    qv::app::CQuorvelixDoc* doc = GetActiveDocument();
    const bool no_prompt = m_no_prompt;
    m_no_prompt = false;
    if (doc == nullptr || !qv::app::is_host_mode() || !m_server.Connected()) return true;
    bool save = false;
    if (doc->IsModified()) {
        save = no_prompt ||
               qv::platform::message_box(qv::app::k_host_save_question, k_application_name,
                                         qv::platform::message_buttons::yes_no,
                                         qv::platform::message_icon::question) == qv::platform::message_answer::yes;
    }
    std::string eps;
    std::string error;
    if (save && (m_session.settings == nullptr || !qv::app::host_result_eps(*doc, *m_session.settings, eps, error))) {
        // Nothing was sent: the session is still there to try again.
        tell(formatted(k_result_not_sent_format, error.empty() ? "no settings" : error),
             qv::platform::message_icon::error);
        return false;
    }
    const auto outcome = m_server.SendBack(save ? &eps : nullptr, error);
    if (outcome == qv::app::host_link_server::send_outcome::failed && save) {
        std::fprintf(stderr, "%s: host link: %s\n", k_application_name, error.c_str());
        tell(formatted(k_result_not_sent_format, error), qv::platform::message_icon::error);
        return false;
    }
    // Sent, or declined: the session is over and the file save question has nothing to ask.
    doc->MarkNotModified();
    return true;
}

void CChildFrameInDesign::closeEvent(QCloseEvent* event) {
    if (!PromptAndSendBack()) {
        event->ignore();
        return;
    }
    CChildFrame::closeEvent(event);
}

}  // namespace qv::ui
