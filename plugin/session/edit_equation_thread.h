// One request of the plug-in to the editor: a session finds a free port, starts the editor with it
// (an editor already running in host mode takes the port over from the new start), connects on
// 127.0.0.1, runs the plug-in's side of the host link, hands the returned EPS to the host to store
// and place, and ends with the alert of its result when something failed.
//
// The session waits for the editor to listen for as long as the program it started runs (a start
// on a loaded machine takes what it takes); once that program has ended (a start that handed the
// port over ends once the running editor listens) one attempt more decides. A start that ends
// saying someone took the port after it was found free is made again on another port.
//
// Every wait of the dialogue ends: the handshake after 10 seconds, each answer inside the dialogue
// likewise, and the wait for the user's result when the editor goes away or after result_wait_ms.
// While it waits the session gives control back to the host between short slices.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/host_link.h"
#include "plugin/host/layout_host.h"
#include "plugin/session/idle_task_thread.h"
#include "plugin/session/session_host.h"
#include "plugin/session/thread_manager.h"

namespace qv::plugin {

// The result of a session and the alert it shows.
enum class session_result : int {
    ok = 0,
    memory = 2,            // an allocation failed, or the target's equation data could not be read
    winsock_init = 3,      // the network layer did not start
    create_socket = 4,     // a socket could not be created
    find_port = 5,         // no free port in 10025 to 10124
    run_editor = 6,        // the editor could not be started
    connect_editor = 7,    // no connection after 7 attempts
    protocol = 8,          // a send or receive failed
    version = 9,           // no handshake answer in time, or the wrong one
    unexpected_word = 11,  // an unexpected word where a result word was due
    import_eps = 12,       // the received EPS could not be stored or placed
};
// The string key of a result's alert; empty for success.
std::string_view alert_key(session_result result);

inline constexpr int k_first_port = 10025;
inline constexpr int k_port_count = 100;
inline constexpr const char* k_alert_image_too_large = "0x7D200_MAX_QV_GRAPHIC_OBJ_MSG";
inline constexpr const char* k_editor_port_switch = "-Indesign:";

struct session_options {
    // The host's yield between connection attempts while the editor starts.
    int connect_retry_ms = 1000;
    // The wait of each answer inside the dialogue (the handshake's is the same 10 seconds).
    int answer_wait_ms = qv::platform::net::k_plugin_wait_ms;
    // The wait for the user's result: the user edits in the editor meanwhile.
    std::int64_t result_wait_ms = 24LL * 60 * 60 * 1000;
    // The slice of every wait after which the host gets control back.
    int yield_slice_ms = 100;
};

// When the request went out and the result came in (steady milliseconds; 0 when not reached).
struct session_timing {
    std::int64_t request_sent = 0;
    std::int64_t result_received = 0;
};

class EditEquationThread final : public session_task {
public:
    EditEquationThread(session_host& host, ThreadManager& manager, session_options options = {});
    ~EditEquationThread() override;

    std::string_view TaskName() const { return "EditEquationThread"; }
    // The whole session; the result (its alert already shown).
    session_result RunSession();

    // The session as the host's idle task: the host's turns run RunSession, which gives control
    // back whenever it waits, then `ended` with the result. The answer is what the host installs.
    using ended_function = std::function<void(const EditEquationThread& session, session_result result)>;
    std::shared_ptr<host::idle_task> InstallTask(ended_function ended = {});
    // Asks the session to stop: its waits end at once, it places nothing and shows no alert.
    void UninstallTask() override;
    bool IsShuttingDown() const { return m_stopping.load(); }

    // The editor process this session started (-1 when none).
    pid_t LaunchedEditor() const { return m_editor; }
    // What went wrong, in words, for logs and tests; empty after success.
    const std::string& FailureDetail() const { return m_detail; }
    const session_timing& Timing() const { return m_timing; }

private:
    // The first free port that no session holds, passing over `passed_over`.
    session_result FindPort(const std::vector<int>& passed_over = {});
    session_result LaunchAndConnect();
    // Connects to the editor just started; `port_taken` when that start ended because someone else
    // had taken the port.
    session_result ConnectToStartedEditor(bool& port_taken);
    // Whether the editor program started last has ended, and its exit status (-1 when not known).
    bool StartedEditorEnded(int& status);
    session_result Handshake();
    session_result SendDocName();
    session_result SendRequest();
    session_result SendRequestData();
    session_result SendRequestBody(int mode, std::string& data);
    session_result ReceiveLoop();
    bool LaunchEditor(int port);
    // Gives control back while the session waits: to the host's turns when installed as its idle
    // task, else through the session host. A stop asked meanwhile ends the connection.
    void YieldToEventLoop(int ms);
    // Reads the answer of a step and records why it failed.
    session_result Expect(std::string_view what, std::string_view word);
    session_result Protocol(qv::platform::net::channel_status status, std::string_view step);

    session_host& m_host;
    ThreadManager& m_manager;
    session_options m_options;
    std::optional<qv::platform::net::message_channel> m_channel;
    int m_port = -1;
    pid_t m_editor = -1;
    // The session watches its editor start's end itself until it has connected; only then is the
    // start left to reap_finished_editors.
    bool m_editor_ended = false;
    std::string m_detail;
    session_timing m_timing;
    std::atomic<bool> m_stopping{false};
    // Declared last: destroyed first, it runs a started session to its end while the rest is whole.
    std::unique_ptr<idle_task_thread> m_task;
};

// The editor processes sessions started that have ended are collected (no process is left behind
// as a zombie). Sessions call it; a host may call it when it is idle.
void reap_finished_editors();

}  // namespace qv::plugin
