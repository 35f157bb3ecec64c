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

CChildFrameInDesign::~CChildFrameInDesign() {
    // A dialogue or a send still running ends at once, as a closed connection.
    if (m_dialogue.joinable() || m_sending.joinable()) m_server.Abort();
    if (m_dialogue.joinable()) m_dialogue.join();
    if (m_sending.joinable()) m_sending.join();
}

bool CChildFrameInDesign::Listen(int port, const std::function<void(listen_result)>& heard) {
    std::string error;
    if (!m_server.Listen(port, error)) {
        if (heard) heard(m_server.PortTaken() ? listen_result::port_taken : listen_result::failed);
        tell("Error = " + error, qv::platform::message_icon::error);
        return false;
    }
    m_notifier = new QSocketNotifier(m_server.ListeningSocket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CChildFrameInDesign::OnSocketEvent);
    if (heard) heard(listen_result::listening);
    return true;
}

void CChildFrameInDesign::OnSocketEvent() {
    if (m_dialogue.joinable()) return;
    // The dialogue runs on a thread of its own: however slowly or much a peer sends, the window
    // goes on painting and answering the user. The window hears of the result through its event
    // loop.
    if (m_notifier != nullptr) m_notifier->setEnabled(false);
    m_dialogue = std::thread([this] {
        auto request = std::make_shared<qv::app::host_request>();
        auto error = std::make_shared<std::string>();
        // Session numbers come from the main frame's table, on the window's thread, afterwards.
        const auto outcome = m_server.OnAccept([](const std::string&) { return 0; }, *request, *error);
        QMetaObject::invokeMethod(
            this, [this, outcome, request, error] { OnDialogueDone(outcome, *request, *error); }, Qt::QueuedConnection);
    });
}

void CChildFrameInDesign::OnDialogueDone(qv::app::host_link_server::accept_outcome outcome,
                                         qv::app::host_request request, std::string error) {
    if (m_dialogue.joinable()) m_dialogue.join();
    using outcome_kind = qv::app::host_link_server::accept_outcome;
    if (outcome == outcome_kind::nothing || outcome == outcome_kind::peer_refused) {
        // The window serves one connection: the listening socket is gone once it has it.
        if (m_server.Listening() && m_notifier != nullptr) m_notifier->setEnabled(true);
        return;
    }
    if (outcome == outcome_kind::request_read) {
        const int number = m_session.next_session_number ? m_session.next_session_number(request.document_name) : 1;
        request.title = qv::app::session_title(request.document_name, number);
    }
    qv::app::CQuorvelixDoc* doc = GetActiveDocument();
    if (outcome == outcome_kind::dialogue_failed || doc == nullptr) {
        std::fprintf(stderr, "%s: host link: %s\n", k_application_name, error.c_str());
        tell(qv::app::k_host_request_not_understood, qv::platform::message_icon::error);
        Q_EMIT sessionStarted(false);
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    doc->SetTitle(request.title);
    using request_kind = qv::app::host_request::kind;
    if (request.what == request_kind::text_to_equation) {
        UpdateTitle();
        StartConversion(*doc, request);
        return;
    }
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
    if (request.what == request_kind::equation_to_text) {
        std::string text;
        if (!qv::app::host_result_text(*doc, request.conversion_target, text, error)) {
            std::fprintf(stderr, "%s: host link: %s\n", k_application_name, error.c_str());
            QTimer::singleShot(0, this, [this] { close(); });
            tell(formatted(k_equation_not_converted_format, error), qv::platform::message_icon::warning);
            return;
        }
        m_made_result = std::move(text);
        QTimer::singleShot(0, this, [this] { OnUpdate(); });
        return;
    }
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

void CChildFrameInDesign::StartConversion(qv::app::CQuorvelixDoc& doc, const qv::app::host_request& request) {
    if (m_session.settings == nullptr) {
        qv::app::host_text_result result;
        result.error = "no settings";
        OnConversionDone(std::move(result));
        return;
    }
    m_conversion = std::make_unique<qv::app::host_text_conversion>();
    std::string error;
    if (!m_conversion->Start(request.title, request.formula_text, *m_session.settings, error)) {
        // No process to spare: the conversion runs here, and the window waits for it.
        std::fprintf(stderr, "%s: host link: %s\n", k_application_name, error.c_str());
        m_conversion.reset();
        OnConversionDone(qv::app::convert_formula_text(doc, request.formula_text, *m_session.settings));
        return;
    }
    m_conversion_notifier = new QSocketNotifier(m_conversion->ResultSocket(), QSocketNotifier::Read, this);
    connect(m_conversion_notifier, &QSocketNotifier::activated, this, [this] {
        if (m_conversion == nullptr) return;
        // The pipe is closed once the result is in: nothing may watch it then.
        m_conversion_notifier->setEnabled(false);
        if (!m_conversion->ReadSome()) {
            m_conversion_notifier->setEnabled(true);
            return;
        }
        OnConversionDone(m_conversion->Result());
    });
    m_conversion_limit = new QTimer(this);
    m_conversion_limit->setSingleShot(true);
    connect(m_conversion_limit, &QTimer::timeout, this, [this] {
        if (m_conversion == nullptr) return;
        m_conversion_notifier->setEnabled(false);
        m_conversion->Stop("the conversion did not end within " +
                           std::to_string(qv::app::k_host_conversion_limit_ms / 1000) + " seconds");
        OnConversionDone(m_conversion->Result());
    });
    m_conversion_limit->start(qv::app::k_host_conversion_limit_ms);
}

void CChildFrameInDesign::EndConversion() {
    // One of the watchers may be the caller: they go once it has returned.
    if (m_conversion_notifier != nullptr) {
        m_conversion_notifier->setEnabled(false);
        m_conversion_notifier->deleteLater();
        m_conversion_notifier = nullptr;
    }
    if (m_conversion_limit != nullptr) {
        m_conversion_limit->stop();
        m_conversion_limit->deleteLater();
        m_conversion_limit = nullptr;
    }
    m_conversion.reset();
}

void CChildFrameInDesign::OnConversionDone(qv::app::host_text_result result) {
    EndConversion();
    // What the readers would have said on the way, said here.
    for (const qv::platform::message_request& message : result.messages) qv::platform::ui().message_box(message);
    using outcome = qv::app::host_text_result::outcome;
    if (result.what == outcome::converted) {
        Q_EMIT sessionStarted(true);
        // The equation goes back at once.
        m_made_result = std::move(result.eps);
        QTimer::singleShot(0, this, [this] { OnUpdate(); });
        return;
    }
    std::fprintf(stderr, "%s: host link: %s\n", k_application_name, result.error.c_str());
    // No reader takes the formula: the plug-in is told plainly that nothing comes back, and puts its
    // text back. An equation that was read and cannot go back is refused, so that the plug-in says
    // so too. The user here is told why.
    if (result.what != outcome::not_read) m_server.Refuse();
    Q_EMIT sessionStarted(false);
    QTimer::singleShot(0, this, [this] { close(); });
    tell(formatted(k_formula_not_converted_format, result.error), qv::platform::message_icon::warning);
}

void CChildFrameInDesign::OnUpdate() {
    m_no_prompt = true;
    close();
}

bool CChildFrameInDesign::PromptAndSendBack() {
    qv::app::CQuorvelixDoc* doc = GetActiveDocument();
    const bool no_prompt = m_no_prompt;
    m_no_prompt = false;
    // While the dialogue runs the connection is its thread's; closing the window ends it.
    if (m_dialogue.joinable()) return true;
    // The session's end is on its way: the window closes once it has arrived, and nothing goes twice.
    if (m_sending.joinable()) return false;
    if (doc == nullptr || !qv::app::is_host_mode() || !m_server.Connected()) return true;
    if (m_made_result) {
        // A conversion: its result is made already, and sent without a question.
        std::optional<std::string> result = std::move(m_made_result);
        m_made_result.reset();
        StartSending(std::move(result), false);
        return false;
    }
    bool save = false;
    if (doc->IsModified()) {
        save = no_prompt ||
               qv::platform::message_box(qv::app::k_host_save_question, k_application_name,
                                         qv::platform::message_buttons::yes_no,
                                         qv::platform::message_icon::question) == qv::platform::message_answer::yes;
    }
    if (!save) {
        StartSending(std::nullopt, false);
        return false;
    }
    // The EPS is made here, from the document, which only this thread touches; the sending thread
    // sends its bytes.
    std::string eps;
    std::string error;
    if (m_session.settings == nullptr || !qv::app::host_result_eps(*doc, *m_session.settings, eps, error)) {
        // No result can be sent: the plug-in is told so at once rather than left waiting, and the
        // changes stay here.
        m_server.Refuse();
        const std::string reason = error.empty() ? "no settings" : error;
        std::fprintf(stderr, "%s: host link: %s\n", k_application_name, reason.c_str());
        tell(formatted(k_result_not_sent_format, reason), qv::platform::message_icon::error);
        return false;
    }
    StartSending(std::move(eps), true);
    return false;
}

void CChildFrameInDesign::StartSending(std::optional<std::string> result, bool told_on_failure) {
    // The session ends here: a conversion still under way is not wanted any more.
    EndConversion();
    // What goes is what the equation holds now; the mark shows an edit made after it.
    if (qv::app::CQuorvelixDoc* doc = GetActiveDocument()) {
        m_change_mark_before_send = doc->modified;
        doc->modified = 0;
    }
    // However long the plug-in takes over each answer, the window goes on answering the user; it
    // hears of the end through its event loop.
    m_sending = std::thread([this, result = std::move(result), told_on_failure] {
        std::string error;
        const auto outcome = m_server.SendBack(result ? &*result : nullptr, error);
        QMetaObject::invokeMethod(
            this, [this, outcome, error, told_on_failure] { OnSent(outcome, error, told_on_failure); },
            Qt::QueuedConnection);
    });
}

void CChildFrameInDesign::OnSent(qv::app::host_link_server::send_outcome outcome, std::string error,
                                 bool told_on_failure) {
    if (m_sending.joinable()) m_sending.join();
    qv::app::CQuorvelixDoc* doc = GetActiveDocument();
    const bool changed_meanwhile = doc != nullptr && doc->modified != 0;
    if (doc != nullptr && m_change_mark_before_send != 0) doc->modified = m_change_mark_before_send;
    const bool failed = outcome == qv::app::host_link_server::send_outcome::failed;
    if (failed) std::fprintf(stderr, "%s: host link: %s\n", k_application_name, error.c_str());
    if (failed && told_on_failure) {
        // The window stays with the changes, and the session is over: closing it now is closing any
        // changed equation.
        Q_EMIT sessionEnded(false);
        tell(formatted(k_result_not_sent_format, error), qv::platform::message_icon::error);
        return;
    }
    if (changed_meanwhile) {
        // An edit made while the result went is not in it: the window stays with it, changed.
        doc->SetModifiedFlag(true);
        UpdateTitle();
        Q_EMIT sessionEnded(false);
        return;
    }
    // Sent, or declined: the session is over and the file save question has nothing to ask.
    if (doc != nullptr) doc->MarkNotModified();
    const bool closed = close();
    Q_EMIT sessionEnded(closed);
}

void CChildFrameInDesign::closeEvent(QCloseEvent* event) {
    if (!PromptAndSendBack()) {
        event->ignore();
        return;
    }
    CChildFrame::closeEvent(event);
}

}  // namespace qv::ui
