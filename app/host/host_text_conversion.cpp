/*
 * Runs a formula text's conversion in a forked child and brings its result back over a pipe. Start
 * makes a close-on-exec pipe and forks. The child installs recorded_ui_services, converts through
 * convert_formula_text, writes the host_text_result serialised by encoded, and calls _exit; the
 * parent keeps the non-blocking read end. ReadSome drains the pipe into m_received until a read
 * would block; at end of file Finish reaps the child and decodes the bytes, or records a failure
 * naming how the child ended. Stop and the destructor kill and reap a child still running and drop
 * whatever arrived.
 */
#include "app/host/host_text_conversion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "app/document/quorvelix_doc.h"
#include "app/host/host_link_server.h"

namespace qv::app {

namespace {

// The message boxes of the child's conversion, kept for the window to show: the child has no window.
class recorded_ui_services final : public qv::platform::headless_ui_services {
public:
    // Records the request under the lock, then answers as the headless base does, so the
    // conversion carries on as it would with no window.
    qv::platform::message_answer message_box(const qv::platform::message_request& request) override {
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        return headless_ui_services::message_box(request);
    }
    // Returns a copy taken under the lock, so the caller holds a snapshot that later boxes do not
    // change.
    std::vector<qv::platform::message_request> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<qv::platform::message_request> m_requests;
};

// The result on the pipe: the outcome, then each text as its length and bytes, the boxes as their
// count and, for each, its text, caption, buttons and icon. Both ends are the same program.
void put_number(std::string& out, std::uint64_t value) {
    // Writes the value's eight bytes in the machine's own order; decoder::number reads them back
    // the same way.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void put_text(std::string& out, const std::string& text) {
    put_number(out, text.size());
    out += text;
}

// Example: a converted result with eps "ab", an empty error and no boxes comes to 34 bytes: 8 for
// the outcome, 8+2 for eps, 8+0 for error and 8 for a count of zero.
std::string encoded(const host_text_result& result) {
    std::string out;
    put_number(out, static_cast<std::uint64_t>(result.what));
    put_text(out, result.eps);
    put_text(out, result.error);
    put_number(out, result.messages.size());
    for (const qv::platform::message_request& m : result.messages) {
        put_text(out, m.text);
        put_text(out, m.caption);
        put_number(out, static_cast<std::uint64_t>(m.buttons));
        put_number(out, static_cast<std::uint64_t>(m.icon));
    }
    return out;
}

class decoder {
public:
    explicit decoder(const std::string& bytes) : m_bytes(bytes) {}
    bool number(std::uint64_t& value) {
        // m_at never passes the size, so the subtraction cannot wrap; a short tail gives false and
        // leaves m_at where it was.
        if (m_bytes.size() - m_at < sizeof value) return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool text(std::string& value) {
        std::uint64_t size = 0;
        // The length is checked against the bytes left before anything is copied, so a damaged
        // length fails instead of reading past the end.
        if (!number(size) || m_bytes.size() - m_at < size) return false;
        value.assign(m_bytes, m_at, static_cast<std::size_t>(size));
        m_at += static_cast<std::size_t>(size);
        return true;
    }
    bool done() const { return m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

bool decoded(const std::string& bytes, host_text_result& result) {
    decoder in(bytes);
    std::uint64_t what = 0, count = 0;
    // Values beyond failed are refused, so bytes that did not come from encoded cannot produce an
    // outcome outside the enum.
    if (!in.number(what) || what > static_cast<std::uint64_t>(host_text_result::outcome::failed)) return false;
    result.what = static_cast<host_text_result::outcome>(what);
    if (!in.text(result.eps) || !in.text(result.error) || !in.number(count)) return false;
    // count comes from the pipe; each box is read in full, or the decode fails at the first
    // missing field.
    for (std::uint64_t i = 0; i < count; ++i) {
        qv::platform::message_request m;
        std::uint64_t buttons = 0, icon = 0;
        if (!in.text(m.text) || !in.text(m.caption) || !in.number(buttons) || !in.number(icon)) return false;
        m.buttons = static_cast<qv::platform::message_buttons>(buttons);
        m.icon = static_cast<qv::platform::message_icon>(icon);
        result.messages.push_back(std::move(m));
    }
    // Trailing bytes after the last box also count as a failure, because a whole result ends
    // exactly there.
    return in.done();
}

// Loops because a pipe write may take fewer bytes than asked; EINTR retries, while zero or any
// other error gives false.
bool write_all(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// How a child that gave no whole result ended, in words.
std::string ending_of(int status) {
    // Example: a child killed by SIGKILL gives "it was ended by signal 9".
    if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
    return "it ended";
}

}  // namespace

host_text_result convert_formula_text(CQuorvelixDoc& doc, const std::string& formula,
                                      qv::platform::profile_store& settings) {
    host_text_result result;
    host_request request;
    request.what = host_request::kind::text_to_equation;
    request.formula_text = formula;
    // load_host_request puts its reason into result.error, which stays for the caller.
    if (!load_host_request(doc, request, result.error)) {
        result.what = host_text_result::outcome::not_read;
        return result;
    }
    if (!host_result_eps(doc, settings, result.eps, result.error)) {
        // Drops whatever EPS was partly written, so no_eps always comes with an empty eps.
        result.eps.clear();
        result.what = host_text_result::outcome::no_eps;
        return result;
    }
    result.what = host_text_result::outcome::converted;
    return result;
}

host_text_conversion::~host_text_conversion() {
    // Kills and reaps a child still running and closes the pipe, so neither outlives the object.
    if (m_child > 0 || m_pipe >= 0) Stop({});
}

bool host_text_conversion::Start(const std::string& title, const std::string& formula,
                                 qv::platform::profile_store& settings, std::string& error) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of any program either process executes.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe for the conversion: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("no process for the conversion: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        // The child runs only what the window's thread runs (the thread that forked it) and ends
        // without the program's exit handlers, which belong to the editor.
        ::close(fds[0]);
        // The exit status is 0 only when the whole result reached the pipe; an exception or a
        // failed write leaves 1, which the parent reports if the bytes do not decode.
        int status = 1;
        try {
            recorded_ui_services recorded;
            const qv::platform::scoped_ui_services installed(recorded);
            CQuorvelixDoc doc;
            doc.SetTitle(title);
            host_text_result result = convert_formula_text(doc, formula, settings);
            // The boxes are gathered after the conversion, so every box it put up travels with the
            // result.
            result.messages = recorded.requests();
            if (write_all(fds[1], encoded(result))) status = 0;
        } catch (...) {}
        ::_exit(status);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    // The read end is non-blocking, so ReadSome returns as soon as the pipe is empty.
    m_child = child;
    m_pipe = fds[0];
    // Clearing the previous run's bytes and result keeps them from mixing into this one.
    m_received.clear();
    m_result = {};
    return true;
}

bool host_text_conversion::ReadSome() {
    // With the pipe already closed there is nothing to read; the answer is whether no child is
    // left.
    if (m_pipe < 0) return m_child <= 0;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(m_pipe, chunk, sizeof chunk);
        if (n > 0) {
            m_received.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the child has not finished writing; the caller waits until the pipe is
        // readable again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        break;  // the child closed its end: it has ended, or is about to
    }
    // Any other read error also ends the reading, and the bytes received so far are decoded as
    // they stand.
    Finish();
    return true;
}

void host_text_conversion::Finish() {
    ::close(m_pipe);
    m_pipe = -1;
    int status = 0;
    // Blocks on the child, which has closed its end and so is ending; the status feeds ending_of
    // if decoding fails.
    while (m_child > 0 && ::waitpid(m_child, &status, 0) < 0 && errno == EINTR) {}
    m_child = -1;
    m_result = {};
    // On a failed decode the result is reset first, so its outcome is failed and no partly decoded
    // text or boxes remain.
    if (!decoded(m_received, m_result)) {
        m_result = {};
        m_result.error = "the conversion's process gave no result (" + ending_of(status) + ")";
    }
    m_received.clear();
}

void host_text_conversion::Stop(const std::string& reason) {
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        while (::waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {}
        m_child = -1;
    }
    if (m_pipe >= 0) ::close(m_pipe);
    m_pipe = -1;
    m_received.clear();
    m_result = {};
    // The outcome stays failed from the reset, with reason as its error.
    m_result.error = reason;
}

}  // namespace qv::app
