// A body of work the host runs as one of its idle tasks, in turns with its own work: each turn the
// host gives runs the body until the body gives control back (Yield) or ends, and the host waits
// meanwhile, so the body and the host never run at once and the body needs no lock on the host.
// The body keeps its own stack between turns; on this platform that stack is a thread's, which
// runs only during the host's turns.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "plugin/host/layout_host.h"

namespace qv::plugin {

class idle_task_thread {
public:
    explicit idle_task_thread(std::function<void()> body);
    // Asks the body to stop and runs it to its end.
    ~idle_task_thread();
    idle_task_thread(const idle_task_thread&) = delete;
    idle_task_thread& operator=(const idle_task_thread&) = delete;

    // What the host installs: each run is one turn, answering when the body wants the next one;
    // nullopt once the body has ended (or was never started and is stopped).
    std::shared_ptr<host::idle_task> task() const;

    // From the body: gives control back to the host for about `ms` milliseconds; returns when that
    // time has passed and the host gave a turn, or at once when a stop was asked.
    void Yield(int ms);
    // Asks the body to stop: its yields return at once. The body must look at stopping() and end.
    void request_stop();
    bool stopping() const;
    // Takes turns here until the body has ended, without waiting out its yields. A body that was
    // never started is not started.
    void finish();
    bool finished() const;

    // The turns' shared record (the installed task holds it too).
    struct state;

private:
    std::shared_ptr<state> m_state;
};

}  // namespace qv::plugin
