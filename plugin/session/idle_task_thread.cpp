/*
 * Runs a body on its own thread in strict alternation with the host. body_turn, guarded by one
 * mutex and condition variable, decides which side may run, and each side blocks while the other
 * holds the turn. A host turn starts the thread on the first turn, hands the turn over and blocks
 * until the body yields or ends. A yield records resume_at, which later host turns wait out before
 * handing over again. The thread holds the state through shared_from_this, so the state stays
 * alive while the body runs.
 */
#include "plugin/session/idle_task_thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::plugin {

using clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct idle_task_thread::state : std::enable_shared_from_this<state> {
    std::function<void()> body;
    std::mutex mutex;
    std::condition_variable changed;
    bool body_turn = false;  // whose turn it is: the body's, or the host's
    bool started = false, done = false, stop = false;
    clock::time_point resume_at{};
    std::thread thread;

    // One turn of the host: nullopt once the body has ended, else the wait the body asked for.
    std::optional<milliseconds> turn(bool wait_out_yields) {
        std::unique_lock lock(mutex);
        if (done) return std::nullopt;
        // The thread is created on the first turn, not in the constructor; a stop that comes
        // before then marks the body done without ever running it.
        if (!started) {
            if (stop) {
                done = true;
                return std::nullopt;
            }
            started = true;
            thread = std::thread([self = shared_from_this()] { self->run_body(); });
        }
        // Before resume_at a host turn returns the time left without waking the body. finish
        // passes false and a stop skips this wait, so a stopping body runs at once.
        if (wait_out_yields && !stop && clock::now() < resume_at) return remaining();
        body_turn = true;
        changed.notify_all();
        // Blocks the host until the body yields or ends; both of those clear body_turn.
        changed.wait(lock, [this] { return !body_turn; });
        if (done) {
            lock.unlock();
            if (thread.joinable()) thread.join();
            return std::nullopt;
        }
        return remaining();
    }

    // Clamped at zero: a resume time already past gives 0 ms, meaning the next turn is wanted at
    // once.
    milliseconds remaining() const {
        return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(resume_at - clock::now()));
    }

    void run_body() {
        {
            std::unique_lock lock(mutex);
            // Waits for the first handover, so the body starts only inside a host turn.
            changed.wait(lock, [this] { return body_turn; });
        }
        body();
        std::lock_guard lock(mutex);
        done = true;
        body_turn = false;
        changed.notify_all();
    }

    void yield(int ms) {
        std::unique_lock lock(mutex);
        // After a stop, yields return at once without handing the turn back, so the body runs
        // straight on and can see stopping().
        if (stop) return;
        // Negative waits count as 0. For example, yield(100) at time t makes host turns before
        // t+100 ms return without waking the body.
        resume_at = clock::now() + milliseconds(std::max(0, ms));
        body_turn = false;
        changed.notify_all();
        changed.wait(lock, [this] { return body_turn; });
    }
};

namespace {

class turn_task final : public host::idle_task {
public:
    explicit turn_task(std::shared_ptr<idle_task_thread::state> state) : m_state(std::move(state)) {}
    std::optional<milliseconds> run() override { return m_state->turn(true); }

private:
    std::shared_ptr<idle_task_thread::state> m_state;
};

}  // namespace

idle_task_thread::idle_task_thread(std::function<void()> body) : m_state(std::make_shared<state>()) {
    m_state->body = std::move(body);
}

idle_task_thread::~idle_task_thread() { finish(); }

std::shared_ptr<host::idle_task> idle_task_thread::task() const { return std::make_shared<turn_task>(m_state); }

void idle_task_thread::Yield(int ms) { m_state->yield(ms); }

void idle_task_thread::request_stop() {
    std::lock_guard lock(m_state->mutex);
    m_state->stop = true;
}

bool idle_task_thread::stopping() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->stop;
}

void idle_task_thread::finish() {
    request_stop();
    // turn(false) ignores resume_at, so each pass wakes the body immediately until it sets done.
    while (m_state->turn(false)) {}
}

bool idle_task_thread::finished() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->done;
}

}  // namespace qv::plugin
