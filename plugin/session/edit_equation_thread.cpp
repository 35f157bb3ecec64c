/*
 * Runs one editor session, normally on an idle task. It finds a free loopback port, starts the
 * editor program with that port and connects. It then trades the handshake and the document name,
 * sends the request for the session's mode, and waits for the editor's answer to hand the returned
 * EPS to the host. Each step runs only when the one before returned ok, and the members they share
 * hold the port, channel, editor pid and detail text. m_stopping, set by UninstallTask, cuts waits
 * short. Editors still running once connected go into a mutex-guarded shared list and are
 * collected later without blocking.
 */
#include "plugin/session/edit_equation_thread.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

// The process environment, passed unchanged to the spawned editor.
extern char** environ;

namespace qv::plugin {

namespace net = qv::platform::net;
using net::channel_status;

namespace {

// This plug-in build's handshake: the query word it sends and the edition word it expects.
constexpr std::string_view k_query_word = net::QV_Q_From_CC;

struct alert_row {
    session_result result;
    std::string_view key;
};
// Maps each failure to its alert key; protocol and unexpected_word share one key, and ok has no
// row.
constexpr alert_row k_alerts[] = {
    {session_result::memory, "0x7D200kStrKeyErrMemory"},
    {session_result::winsock_init, "0x7D200kStrKeyErrWinsockInit"},
    {session_result::create_socket, "0x7D200kStrKeyErrCreateSocket"},
    {session_result::find_port, "0x7D200kStrKeyErrFindPort"},
    {session_result::run_editor, "0x7D200kStrKeyErrRunQuorvelix"},
    {session_result::connect_editor, "0x7D200kStrKeyErrConnectQuorvelix"},
    {session_result::protocol, "0x7D200kStrKeyErrProtocol"},
    {session_result::unexpected_word, "0x7D200kStrKeyErrProtocol"},
    {session_result::version, "0x7D200kStrKeyErrVersion"},
    {session_result::import_eps, "0x7D200kStrKeyErrImportEps"},
};

// Pids of started editors that had not ended when their session went on. The list is shared by all
// sessions, so every access takes this mutex.
std::mutex g_editors_mutex;
std::vector<pid_t> g_editors;

}  // namespace

// A result with no row, ok among them, gives an empty key, which RunSession takes as no alert.
std::string_view alert_key(session_result result) {
    for (const alert_row& row : k_alerts) {
        if (row.result == result) return row.key;
    }
    return {};
}

void reap_finished_editors() {
    std::lock_guard lock(g_editors_mutex);
    // waitpid with WNOHANG returns 0 while a child still runs, so those pids stay. A pid that has
    // ended (a positive return) or cannot be waited on (-1) is removed.
    std::erase_if(g_editors, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

EditEquationThread::EditEquationThread(session_host& host, ThreadManager& manager, session_options options)
    : m_host(host), m_manager(manager), m_options(options) {}

EditEquationThread::~EditEquationThread() {
    // The stop is requested before the task object is released.
    UninstallTask();
    m_task.reset();
}

std::shared_ptr<host::idle_task> EditEquationThread::InstallTask(ended_function ended) {
    // Only the first call makes the task; later calls return the same task, and their ended
    // callback is not used.
    if (!m_task)
        m_task = std::make_unique<idle_task_thread>([this, ended = std::move(ended)] {
            // The task runs the whole session, then passes this thread and the result to ended,
            // when one was given.
            const session_result result = RunSession();
            if (ended) ended(*this, result);
        });
    return m_task->task();
}

void EditEquationThread::UninstallTask() {
    // The flag is read by the session's waits and by YieldToEventLoop, which then shuts the
    // channel.
    m_stopping = true;
    if (m_task) m_task->request_stop();
}

void EditEquationThread::YieldToEventLoop(int ms) {
    // With a task, the session yields through it; without one, the host's event loop runs for the
    // time.
    if (m_task) {
        m_task->Yield(ms);
    } else {
        m_host.YieldToEventLoop(ms);
    }
    // The wait in progress ends at once: the connection reads as closed.
    if (m_stopping && m_channel) m_channel->shutdown();
}

session_result EditEquationThread::Protocol(channel_status status, std::string_view step) {
    // Records the failing step and the reason in m_detail, such as "the request: " followed by
    // describe(status); every protocol failure passes through here.
    m_detail = std::string(step) + ": " + net::describe(status);
    return session_result::protocol;
}

session_result EditEquationThread::Expect(std::string_view what, std::string_view word) {
    std::string answer;
    // Waits up to answer_wait_ms for one word. A failed read keeps its status, and a different
    // word counts as malformed.
    const channel_status status = m_channel->read_word(m_options.answer_wait_ms, answer);
    if (status != channel_status::ok) return Protocol(status, what);
    if (answer != word) return Protocol(channel_status::malformed, what);
    return session_result::ok;
}

session_result EditEquationThread::FindPort(const std::vector<int>& passed_over) {
    // Tries k_port_count ports upward from k_first_port. It skips ports passed over, ports not
    // free on loopback, ports another session of the manager uses, and ports setPort refuses.
    for (int i = 0; i < k_port_count; ++i) {
        const int port = k_first_port + i;
        if (std::find(passed_over.begin(), passed_over.end(), port) != passed_over.end()) continue;
        if (!net::loopback_port_free(port) || m_manager.isPortUsed(port)) continue;
        if (!m_manager.setPort(this, port)) continue;
        m_port = port;
        return session_result::ok;
    }
    m_detail = "no free port from 10025 to 10124";
    return session_result::find_port;
}

bool EditEquationThread::LaunchEditor(int port) {
    const std::string path = m_host.EditorPath();
    if (path.empty()) {
        m_detail = "no editor program is set in the preferences";
        return false;
    }
    // The program is started directly, never through a shell: the path and the port are its
    // arguments and nothing else.
    std::string program = path;
    std::string port_switch = std::string(k_editor_port_switch) + std::to_string(port);
    // argv holds the program path, then the port switch joined with the port, and ends with
    // nullptr as posix_spawn needs.
    char* argv[] = {program.data(), port_switch.data(), nullptr};
    pid_t pid = -1;
    // Only a zero return from posix_spawn records the child's pid.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        m_detail = "the editor " + path + " could not be started";
        return false;
    }
    m_editor = pid;
    // Reset on each start so that StartedEditorEnded looks at the new process.
    m_editor_ended = false;
    return true;
}

bool EditEquationThread::StartedEditorEnded(int& status) {
    status = -1;
    // Once ended is seen, the pid is not waited on again, and status stays -1 on those later
    // calls.
    if (m_editor_ended) return true;
    int waited = 0;
    const pid_t r = ::waitpid(m_editor, &waited, WNOHANG);
    if (r == 0) return false;
    // Ended; a host that lets the system collect its children leaves no status to read.
    m_editor_ended = true;
    // Only a normal exit gives a status; a signal, or -1 from waitpid, leaves -1.
    if (r == m_editor && WIFEXITED(waited)) status = WEXITSTATUS(waited);
    return true;
}

session_result EditEquationThread::ConnectToStartedEditor(bool& port_taken) {
    port_taken = false;
    for (;;) {
        // Looked at before the attempt: a start that has ended has had its say, and if it handed
        // the port over, the running editor listened on it before it let the start end.
        int status = -1;
        const bool ended = StartedEditorEnded(status);
        net::net_result result;
        net::socket_handle socket = net::connect_loopback(m_port, result);
        if (socket.valid()) {
            m_channel.emplace(
                std::move(socket), [this](int ms) { YieldToEventLoop(ms); }, m_options.yield_slice_ms);
            return session_result::ok;
        }
        m_detail = result.message;
        // Running out of descriptors or buffers is reported as a socket failure, not as an editor
        // that would not connect.
        if (result.error == EMFILE || result.error == ENFILE || result.error == ENOBUFS)
            return session_result::create_socket;
        // A failed connection ends the loop only after the started process has ended; until then
        // it is retried every connect_retry_ms.
        if (ended) {
            // Only the editor's own exit status marks the port as taken; any other status, or
            // none, is a plain connect failure.
            port_taken = status == net::k_editor_status_port_taken;
            if (port_taken) m_detail = "the editor found port " + std::to_string(m_port) + " taken";
            return session_result::connect_editor;
        }
        YieldToEventLoop(m_options.connect_retry_ms);
        // A stop ends the retries as connect_editor.
        if (m_stopping) return session_result::connect_editor;
    }
}

session_result EditEquationThread::LaunchAndConnect() {
    std::vector<int> taken;
    session_result result = session_result::ok;
    for (;;) {
        // Each pass starts a new editor on the current m_port; the first pass uses the port that
        // RunSession found.
        if (!LaunchEditor(m_port)) return session_result::run_editor;
        bool port_taken = false;
        result = ConnectToStartedEditor(port_taken);
        // Any outcome but a taken port, success included, ends the retries.
        if (!port_taken || m_stopping) break;
        // Someone took the port between the look and the editor's start: another port, another start.
        taken.push_back(m_port);
        // Kept so that the alert still names the taken port when no other port is free.
        const std::string detail = m_detail;
        // taken grows by one port on each retry, so every pass skips all ports already found
        // taken, and the loop ends when FindPort runs out.
        if (FindPort(taken) != session_result::ok) {
            m_detail = detail + ", and no other port is free";
            return session_result::find_port;
        }
    }
    // A start still running (the host-mode editor itself) is collected once it ends.
    if (!m_editor_ended) {
        std::lock_guard lock(g_editors_mutex);
        g_editors.push_back(m_editor);
    }
    return result;
}

session_result EditEquationThread::Handshake() {
    // The editor must answer with the word answer_to_query derives from this build's query word.
    // Any other answer, or none, is a version failure rather than a protocol one.
    if (!m_channel->send(k_query_word)) return Protocol(channel_status::failed, "sending the query");
    std::string answer;
    const channel_status status = m_channel->read_word(m_options.answer_wait_ms, answer);
    if (status != channel_status::ok || answer != net::answer_to_query(k_query_word)) {
        m_detail = "the editor gave no answer or the wrong one to the query (" + net::describe(status) + ")";
        return session_result::version;
    }
    return session_result::ok;
}

session_result EditEquationThread::SendDocName() {
    // The exchange is: announce, wait for OK, send the name, wait for OK again.
    if (!m_channel->send(net::QV_I_DOCNAME)) return Protocol(channel_status::failed, "sending the document name");
    if (session_result r = Expect("the document name", net::k_word_ok); r != session_result::ok) return r;
    std::string name = m_host.FrontDocumentName();
    // A C string of at most 256 bytes with its terminator.
    if (name.size() > net::k_document_name_max_bytes) name.resize(net::k_document_name_max_bytes);
    if (name.empty()) name = "Untitled";
    if (!m_channel->send(name)) return Protocol(channel_status::failed, "sending the document name");
    return Expect("the document name", net::k_word_ok);
}

session_result EditEquationThread::SendRequest() {
    const int mode = m_manager.getMode(this);
    // The send time is stamped before either branch, even when the send then fails.
    m_timing.request_sent = net::steady_ms();
    // Modes numbered from new_placed through new_in_frame send only the bare new-equation word and
    // no data; every other mode goes on to SendRequestData.
    if (mode >= static_cast<int>(net::session_mode::new_placed) &&
        mode <= static_cast<int>(net::session_mode::new_in_frame)) {
        if (!m_channel->send(net::QV_R_NEW_EQUATION)) return Protocol(channel_status::failed, "sending the request");
        return session_result::ok;
    }
    return SendRequestData();
}

session_result EditEquationThread::SendRequestData() {
    const int mode = m_manager.getMode(this);
    std::string data;
    // text_to_eqn takes its data from the manager's text in SendRequestBody, so it reads no linked
    // file.
    if (mode != static_cast<int>(net::session_mode::text_to_eqn)) {
        page_item_ref target;
        if (!m_manager.getUIDRef(this, target) || !target.valid()) {
            m_detail = "the session has no target";
            // A missing target or file is reported as memory.
            return session_result::memory;
        }
        std::string file;
        if (!m_host.ReadLinkedFile(target, mode, file) || file.empty()) {
            m_detail = "the linked file cannot be read";
            return session_result::memory;
        }
        // An image is sent as the file's bytes; other modes send the native data extracted from
        // the file.
        if (mode == static_cast<int>(net::session_mode::image_to_eqn)) {
            data = std::move(file);
        } else if (!m_host.ExtractNativeData(file, data)) {
            m_detail = "the linked file holds no equation data";
            return session_result::memory;
        }
    }
    const session_result result = SendRequestBody(mode, data);
    // After a successful send, modes numbered apply_style and above tell the host that the request
    // for the target went out.
    if (result == session_result::ok && mode >= static_cast<int>(net::session_mode::apply_style)) {
        page_item_ref target;
        m_manager.getUIDRef(this, target);
        m_host.RequestSent(target);
    }
    return result;
}

session_result EditEquationThread::SendRequestBody(int mode, std::string& data) {
    // Each block goes as its length, then an OK from the editor, then the bytes.
    auto send_block = [this](const std::string& block) {
        std::string step = "sending the equation";
        if (!m_channel->send_number(block.size())) return Protocol(channel_status::failed, step);
        if (session_result r = Expect(step, net::k_word_ok); r != session_result::ok) return r;
        if (!m_channel->send(block)) return Protocol(channel_status::failed, step);
        return session_result::ok;
    };
    switch (static_cast<net::session_mode>(mode)) {
        case net::session_mode::edit: {
            if (!m_channel->send(net::QV_R_EDIT_EQUATION))
                return Protocol(channel_status::failed, "sending the request");
            if (session_result r = Expect("the request", net::k_word_ok); r != session_result::ok) return r;
            return send_block(data);
        }
        case net::session_mode::apply_style: {
            // The host chooses the forced or normal style-set word. The name, capped at
            // k_style_set_name_max_bytes, follows its OK, then the apply word, whose OK precedes
            // the data block.
            const std::string_view word =
                m_host.ForceStyleSet() ? net::QV_R_FORCE_USE_STYLESET : net::QV_R_USE_STYLESET;
            if (!m_channel->send(word)) return Protocol(channel_status::failed, "sending the request");
            if (session_result r = Expect("the request", net::k_word_ok); r != session_result::ok) return r;
            std::string name = m_host.StyleSetName();
            if (name.size() > net::k_style_set_name_max_bytes) name.resize(net::k_style_set_name_max_bytes);
            if (!m_channel->send(name) || !m_channel->send(net::QV_R_APPLY_STYLESET))
                return Protocol(channel_status::failed, "sending the request");
            if (session_result r = Expect("the request", net::k_word_ok); r != session_result::ok) return r;
            return send_block(data);
        }
        case net::session_mode::to_text:
        case net::session_mode::text_to_eqn:
        case net::session_mode::image_to_eqn: {
            std::string_view word;
            if (mode == static_cast<int>(net::session_mode::to_text)) {
                word = net::ConvertWordForIndex(m_host.ConversionTargetIndex());
            } else if (mode == static_cast<int>(net::session_mode::text_to_eqn)) {
                word = net::QV_R_CONVERT_TEXT_TO_EPS;
                m_manager.getText(this, data);
            } else {
                word = net::QV_R_CONVERT_IMAGE_TO_EPS;
                // An image of k_image_max_bytes or more is refused with its own alert before any
                // word is sent.
                if (data.size() >= net::k_image_max_bytes) {
                    m_host.ShowAlert(k_alert_image_too_large);
                    m_detail = "the image is too large to convert";
                    return session_result::protocol;
                }
            }
            // An empty word means no conversion word exists for the target index.
            if (word.empty()) return Protocol(channel_status::malformed, "the conversion target");
            // The request word carries the data length as decimal digits: with request word W, a
            // 1200-byte payload is announced as W followed by "1200".
            if (!m_channel->send(std::string(word) + std::to_string(data.size())))
                return Protocol(channel_status::failed, "sending the request");
            // The editor answers "OK" to the conversions it makes (an image it refuses: the
            // connection closes), then returns the result at once as it returns an equation: EPS
            // for an equation, the text itself for a conversion to text.
            if (session_result r = Expect("the request", net::k_word_ok); r != session_result::ok) return r;
            if (!m_channel->send(data)) return Protocol(channel_status::failed, "sending the request");
            return session_result::ok;
        }
        default:
            return Protocol(channel_status::malformed, "the session mode");
    }
}

session_result EditEquationThread::ReceiveLoop() {
    std::string word;
    // result_wait_ms is capped at 2^30 ms so that it fits the int timeout.
    channel_status status =
        m_channel->read_word(static_cast<int>(std::min<std::int64_t>(m_options.result_wait_ms, 1 << 30)), word);
    if (status != channel_status::ok) return Protocol(status, "waiting for the equation");
    // The editor closing without a result is not a failure: the host is told, and the session
    // counts as ok.
    if (word == net::QV_R_CLOSE) {
        m_host.ClosedWithoutResult();
        return session_result::ok;
    }
    if (word != net::QV_R_SAVE_AND_CLOSE) {
        m_detail = "the editor sent an unexpected word";
        return session_result::unexpected_word;
    }
    // After this OK come any number of colour requests, then exactly one EPS: word, OK, length,
    // OK, bytes, OK.
    if (!m_channel->send(net::k_word_ok)) return Protocol(channel_status::failed, "receiving the equation");
    std::string eps;
    for (;;) {
        status = m_channel->read_word(m_options.answer_wait_ms, word);
        if (status != channel_status::ok) return Protocol(status, "receiving the equation");
        if (word == net::QV_I_RGB) {
            // Colours need the host's colour spaces; without them the colour comes back as sent,
            // with no black component.
            if (!m_channel->send(net::k_word_ok)) return Protocol(channel_status::failed, "receiving a colour");
            std::string rgb;
            status = m_channel->read_exact(net::k_rgb_request_bytes, m_options.answer_wait_ms, rgb);
            if (status != channel_status::ok) return Protocol(status, "receiving a colour");
            // The reply is the request bytes followed by 8 zero bytes, k_rgb_request_bytes + 8
            // bytes in all.
            rgb.append(8, '\0');
            if (!m_channel->send(rgb)) return Protocol(channel_status::failed, "receiving a colour");
            continue;
        }
        if (word != net::QV_R_EPS) {
            m_detail = "the editor sent an unexpected word";
            return session_result::unexpected_word;
        }
        if (!m_channel->send(net::k_word_ok)) return Protocol(channel_status::failed, "receiving the equation");
        std::uint64_t length = 0;
        // k_result_max_bytes is passed as the bound for the announced length.
        status = m_channel->read_number(m_options.answer_wait_ms, net::k_result_max_bytes, length);
        if (status != channel_status::ok) return Protocol(status, "receiving the length of the equation");
        if (!m_channel->send(net::k_word_ok)) return Protocol(channel_status::failed, "receiving the equation");
        status = m_channel->read_exact(static_cast<std::size_t>(length), m_options.answer_wait_ms, eps);
        if (status != channel_status::ok) return Protocol(status, "receiving the equation");
        if (!m_channel->send(net::k_word_ok)) return Protocol(channel_status::failed, "receiving the equation");
        break;
    }
    m_timing.result_received = net::steady_ms();
    if (m_stopping) {
        // The documents it was for are closing: nothing is placed.
        m_detail = "the session was stopped";
        return session_result::protocol;
    }
    page_item_ref target;
    m_manager.getUIDRef(this, target);
    // The mode and target are read from the manager again when the result is placed.
    if (!m_host.SaveAndPlaceEquation(eps, m_manager.getMode(this), target)) {
        m_detail = "the equation could not be stored or placed";
        return session_result::import_eps;
    }
    return session_result::ok;
}

session_result EditEquationThread::RunSession() {
    m_detail.clear();
    m_timing = {};
    session_result result = FindPort();
    // A stop noticed right after the port is found ends the session before any editor starts.
    if (result == session_result::ok && m_stopping) {
        m_detail = "the session was stopped";
        result = session_result::protocol;
    }
    if (result == session_result::ok) result = LaunchAndConnect();
    if (result == session_result::ok) result = Handshake();
    if (result == session_result::ok) result = SendDocName();
    if (result == session_result::ok) result = SendRequest();
    if (result == session_result::ok) result = ReceiveLoop();
    // The channel exists only if a connection was made; the disconnect word is sent without
    // checking the result.
    if (m_channel) {
        // The last word of every session, whatever happened before.
        m_channel->send(net::QV_R_DISCONNECT);
        m_channel->close();
        m_channel.reset();
    }
    // A stopped session ends quietly: its documents are closing.
    if (const std::string_view key = alert_key(result); !key.empty() && !m_stopping) m_host.ShowAlert(key);
    // Every session's end sweeps the shared list, so editors left running by earlier sessions are
    // collected too.
    reap_finished_editors();
    // The thread removes itself last; the ended callback still receives the result after
    // RunSession returns.
    m_manager.removeThread(this);
    return result;
}

}  // namespace qv::plugin
