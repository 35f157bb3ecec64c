// A formula text the plug-in sent, converted to the equation's EPS in a process of its own. Reading a
// long formula, laying its equation out and writing its EPS takes seconds; the session window must
// go on answering meanwhile. The readers, the layout and the EPS writer keep process-wide state (the
// converters' error and warning records, the model's allocator, the font caches) that no second
// thread may touch while the window uses it, so the work goes to a child process forked for it (as
// the batch converts its files): it starts as a copy of the editor, settings and all, converts, hands
// its result back through a pipe and ends, while the window's thread only waits for the pipe.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

class CQuorvelixDoc;

// A conversion that has not ended after this long is stopped, so that a process that hangs does not
// hold the session for ever (128 KB of formula text converts in a few seconds).
inline constexpr int k_host_conversion_limit_ms = 120000;

// What a formula text's conversion gave.
struct host_text_result {
    enum class outcome {
        converted,  // `eps` holds the equation's EPS
        not_read,   // no reader of the program takes the formula (`error` says so)
        no_eps,     // the equation was read but cannot be written as EPS (`error` says why)
        failed,     // the conversion did not run to its end (`error` says why)
    };
    outcome what = outcome::failed;
    std::string eps;
    std::string error;
    // The message boxes the readers put up on the way, in order, for the window to show.
    std::vector<qv::platform::message_request> messages;
};

// The conversion itself, here: the formula read into `doc` as load_host_request reads it, and the
// equation's EPS written with the session's settings. The readers' message boxes go to the ui
// services in use.
host_text_result convert_formula_text(CQuorvelixDoc& doc, const std::string& formula,
                                      qv::platform::profile_store& settings);

// convert_formula_text in a child process. The owner watches ResultSocket() and calls ReadSome()
// whenever it is readable; a child still running when the object goes is ended.
class host_text_conversion {
public:
    host_text_conversion() = default;
    ~host_text_conversion();
    host_text_conversion(const host_text_conversion&) = delete;
    host_text_conversion& operator=(const host_text_conversion&) = delete;

    // Starts the child for an equation titled `title`; false (with the reason) when no process or
    // pipe can be made.
    bool Start(const std::string& title, const std::string& formula, qv::platform::profile_store& settings,
               std::string& error);
    // The pipe the result comes through; -1 once it is read or before Start.
    int ResultSocket() const { return m_pipe; }
    bool Running() const { return m_child > 0; }
    // Takes what the pipe holds; true once the child has ended and Result() holds what it gave.
    bool ReadSome();
    const host_text_result& Result() const { return m_result; }
    // Ends the child now, without a result (`reason` becomes the failure's).
    void Stop(const std::string& reason);

private:
    void Finish();

    pid_t m_child = -1;
    int m_pipe = -1;
    std::string m_received;
    host_text_result m_result;
};

}  // namespace qv::app
