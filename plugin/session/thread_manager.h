// The plug-in's registry of editor sessions: at most 200 at once, each in a slot that owns its
// session object and holds its mode, port, target page item and formula text. A finished session's
// slot keeps its object until the slot is taken again.
//
// The host runs sessions one at a time on its main thread; a test host may run each on a thread of
// its own, so the registry takes a lock for every operation.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "plugin/session/session_host.h"

namespace qv::plugin {

inline constexpr int k_max_sessions = 200;
inline constexpr const char* k_alert_max_sessions = "0x7D200kStrErrMaxNumber";

// What the registry needs of a session object.
class session_task {
public:
    virtual ~session_task() = default;
    // Takes the task off the host's idle list.
    virtual void UninstallTask() {}
};

class ThreadManager {
public:
    using alert_function = std::function<void(std::string_view)>;
    explicit ThreadManager(alert_function alert = {}) : m_alert(std::move(alert)) {}
    // Releases every session (a session still running is stopped and run to its end first).
    ~ThreadManager();
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;

    // Registers a session; the slot, or -1 when all slots are in use (the object is then released).
    int addThread(std::unique_ptr<session_task> session, int mode, const page_item_ref& target = {});
    int addTextThread(std::unique_ptr<session_task> session, int mode, const std::string& text,
                      const page_item_ref& target = {});

    int getMode(const session_task* session) const;
    int getPort(const session_task* session) const;
    bool getText(const session_task* session, std::string& text) const;
    bool getUIDRef(const session_task* session, page_item_ref& target) const;
    bool isEditing(const page_item_ref& target) const;
    bool isPortUsed(int port) const;
    // Takes `port` for the session; false when another registered session holds it.
    bool setPort(const session_task* session, int port);
    void removeThread(const session_task* session);
    void releaseAll();
    void stopAll();
    void clearFlags();
    // Sessions registered and not finished.
    int activeCount() const;

private:
    struct slot {
        std::unique_ptr<session_task> session;
        bool in_use = false;
        int mode = 0;
        int port = 0;
        page_item_ref target;
        std::string text;
    };
    // A reused slot's old object goes to `released`: objects are destroyed outside the lock, as a
    // session that ends on its destruction unregisters itself.
    int allocSlot(std::unique_ptr<session_task>& session, std::unique_ptr<session_task>& released);
    int indexOf(const session_task* session) const;

    alert_function m_alert;
    mutable std::mutex m_mutex;
    std::array<slot, k_max_sessions> m_slots;
};

}  // namespace qv::plugin
