// A host-mode session window: one plug-in session's equation. It listens on the session's port,
// runs the host link's dialogue when the plug-in connects (loading the equation it sent, or
// applying the style set it named and sending the result at once), and sends the equation back as
// EPS when it closes. The dialogue and the send each run on a thread of their own, so that the
// window goes on answering however long the plug-in takes; a window whose result is on its way
// closes once it has arrived. A result that does not reach the plug-in keeps the window open with
// its changes, and the user is told; one that cannot be written as EPS also ends the session, so
// that the plug-in shows its alert rather than waiting for it.
#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/host/host_link_server.h"
#include "app/host/host_text_conversion.h"
#include "ui/frame/child_frame.h"

namespace qv::ui {

// What a session window asks of the program.
struct session_hooks {
    // The session number of a layout document's name (the main frame's title table).
    std::function<int(const std::string&)> next_session_number;
    // The style-set folder (with its trailing '/'), empty when there is none.
    std::function<std::string()> style_set_folder;
    // The settings the EPS is written with.
    qv::platform::profile_store* settings = nullptr;
    // Test hook: typed at the end of each session's equation, which then goes back at once (unset:
    // the user edits).
    std::optional<std::string> scripted_edit;
};

inline constexpr const char* k_result_not_sent_format =
    "The changed equation could not be sent back to the layout document (%s).\nThe window stays open with "
    "your changes: keep them with Save a Copy.";

inline constexpr const char* k_formula_not_converted_format =
    "The formula could not be converted into an equation (%s).\nThe layout document keeps its text.";
inline constexpr const char* k_equation_not_converted_format =
    "The equation could not be converted into text (%s).\nThe layout document keeps its equation.";

class CChildFrameInDesign final : public CChildFrame {
    Q_OBJECT
public:
    CChildFrameInDesign(qv::app::CQuorvelixDoc* doc, int zoom, child_frame_hooks hooks, session_hooks session,
                        QWidget* parent = nullptr);
    ~CChildFrameInDesign() override;

    // What listening on the session's port gave.
    enum class listen_result { listening, port_taken, failed };
    // Listens on the session's port; false (after the box "Error = %d") when the port cannot be taken.
    // `heard` is told the result first, before any box waits for the user.
    bool Listen(int port, const std::function<void(listen_result)>& heard);
    bool Listening() const { return m_server.Listening(); }
    bool Connected() const { return m_server.Connected(); }
    // Update: the next close sends the equation without asking, and the window closes.
    void OnUpdate();
    // Starts the dialogue of a connection that waits (the listening socket's notifier calls it).
    void OnSocketEvent();
    // Whether a dialogue is running (on its own thread).
    bool InDialogue() const { return m_dialogue.joinable(); }
    // The equation goes back (asking first when it changed and Update did not ask for it): true
    // when the window may close now (there is nothing to send); false when it stays, for now while
    // the send runs (the window then closes by itself) or for good when the result cannot be made.
    bool PromptAndSendBack();
    // Whether the session's end (the result, or the plain close) is on its way to the plug-in.
    bool Sending() const { return m_sending.joinable(); }

Q_SIGNALS:
    // The dialogue ran and the window shows the request (or failed and closes).
    void sessionStarted(bool ok);
    // The send is over: `closing` when the window closes now, false when it stays with its
    // equation (the changed equation did not reach the plug-in, or was changed again meanwhile).
    void sessionEnded(bool closing);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The dialogue's end, on the window's thread: shows the request or takes the error path.
    void OnDialogueDone(qv::app::host_link_server::accept_outcome outcome, qv::app::host_request request,
                        std::string error);
    // A formula text to convert: its conversion starts in a process of its own (here, when no
    // process can be made), and the window goes on answering until its result comes.
    void StartConversion(qv::app::CQuorvelixDoc& doc, const qv::app::host_request& request);
    // The conversion's result: the equation goes back at once, or the plug-in is told that none
    // comes and the user why.
    void OnConversionDone(qv::app::host_text_result result);
    // The conversion process and its watchers are done with.
    void EndConversion();
    // Sends the result (without one, the plain close) on the sending thread. `told_on_failure`:
    // the result is the user's changed equation, which stays here, and the user is told, when it
    // does not arrive.
    void StartSending(std::optional<std::string> result, bool told_on_failure);
    // The send's end, on the window's thread: the window closes, or stays with its equation.
    void OnSent(qv::app::host_link_server::send_outcome outcome, std::string error, bool told_on_failure);

    qv::app::host_link_server m_server;
    // The dialogue with the plug-in, off the event loop; joined when it is done or the window goes.
    std::thread m_dialogue;
    // The send of the session's end, likewise.
    std::thread m_sending;
    // The editor's change mark when the send began: the send clears it, so that an edit made while
    // it runs (which the result does not hold) shows.
    std::uint8_t m_change_mark_before_send = 0;
    QSocketNotifier* m_notifier = nullptr;
    session_hooks m_session;
    bool m_no_prompt = false;
    // A result made already (the text of a conversion to text, the EPS of a converted formula),
    // sent without a question when the window closes.
    std::optional<std::string> m_made_result;
    // A formula's conversion under way, the notifier of its result and its time limit.
    std::unique_ptr<qv::app::host_text_conversion> m_conversion;
    QSocketNotifier* m_conversion_notifier = nullptr;
    QTimer* m_conversion_limit = nullptr;
};

}  // namespace qv::ui
