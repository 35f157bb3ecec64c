#include "plugin/session/thread_manager.h"

#include <vector>

namespace qv::plugin {

ThreadManager::~ThreadManager() { releaseAll(); }

int ThreadManager::allocSlot(std::unique_ptr<session_task>& session, std::unique_ptr<session_task>& released) {
    for (int i = 0; i < k_max_sessions; ++i) {
        slot& s = m_slots[static_cast<std::size_t>(i)];
        if (s.session != nullptr && s.in_use) continue;
        if (s.session != nullptr) s.session->UninstallTask();
        released = std::move(s.session);
        s = slot{};
        s.session = std::move(session);
        s.in_use = true;
        return i;
    }
    return -1;
}

int ThreadManager::indexOf(const session_task* session) const {
    if (session == nullptr) return -1;
    for (int i = 0; i < k_max_sessions; ++i) {
        if (m_slots[static_cast<std::size_t>(i)].session.get() == session) return i;
    }
    return -1;
}

int ThreadManager::addThread(std::unique_ptr<session_task> session, int mode, const page_item_ref& target) {
    int index;
    std::unique_ptr<session_task> released;
    {
        std::lock_guard lock(m_mutex);
        index = allocSlot(session, released);
        if (index < 0) return -1;
        slot& s = m_slots[static_cast<std::size_t>(index)];
        s.mode = mode;
        if (target.valid()) s.target = target;
    }
    // The last slot: the user learns that no further session can start until one ends.
    if (index == k_max_sessions - 1 && m_alert) m_alert(k_alert_max_sessions);
    return index;
}

int ThreadManager::addTextThread(std::unique_ptr<session_task> session, int mode, const std::string& text,
                                 const page_item_ref& target) {
    session_task* object = session.get();
    const int index = addThread(std::move(session), mode, target);
    if (index >= 0) {
        std::lock_guard lock(m_mutex);
        if (indexOf(object) == index) m_slots[static_cast<std::size_t>(index)].text = text;
    }
    return index;
}

int ThreadManager::getMode(const session_task* session) const {
    std::lock_guard lock(m_mutex);
    const int i = indexOf(session);
    return i < 0 ? -1 : m_slots[static_cast<std::size_t>(i)].mode;
}

int ThreadManager::getPort(const session_task* session) const {
    std::lock_guard lock(m_mutex);
    const int i = indexOf(session);
    return i < 0 ? -1 : m_slots[static_cast<std::size_t>(i)].port;
}

bool ThreadManager::getText(const session_task* session, std::string& text) const {
    std::lock_guard lock(m_mutex);
    const int i = indexOf(session);
    if (i < 0) return false;
    text = m_slots[static_cast<std::size_t>(i)].text;
    return true;
}

bool ThreadManager::getUIDRef(const session_task* session, page_item_ref& target) const {
    std::lock_guard lock(m_mutex);
    const int i = indexOf(session);
    if (i < 0) return false;
    target = m_slots[static_cast<std::size_t>(i)].target;
    return true;
}

bool ThreadManager::isEditing(const page_item_ref& target) const {
    std::lock_guard lock(m_mutex);
    for (const slot& s : m_slots) {
        if (s.in_use && s.target == target) return true;
    }
    return false;
}

bool ThreadManager::isPortUsed(int port) const {
    std::lock_guard lock(m_mutex);
    for (const slot& s : m_slots) {
        if (s.port == port && port != 0) return true;
    }
    return false;
}

bool ThreadManager::setPort(const session_task* session, int port) {
    std::lock_guard lock(m_mutex);
    const int i = indexOf(session);
    if (i < 0) return false;
    for (const slot& s : m_slots) {
        if (s.port == port && s.session.get() != session) return false;
    }
    m_slots[static_cast<std::size_t>(i)].port = port;
    return true;
}

void ThreadManager::removeThread(const session_task* session) {
    std::lock_guard lock(m_mutex);
    const int i = indexOf(session);
    if (i < 0) return;
    m_slots[static_cast<std::size_t>(i)].in_use = false;
    m_slots[static_cast<std::size_t>(i)].port = 0;
}

void ThreadManager::releaseAll() {
    std::vector<std::unique_ptr<session_task>> released;
    {
        std::lock_guard lock(m_mutex);
        for (slot& s : m_slots) {
            if (s.session != nullptr) s.session->UninstallTask();
            if (s.session != nullptr) released.push_back(std::move(s.session));
            s = slot{};
        }
    }
    released.clear();
}

void ThreadManager::stopAll() {
    std::lock_guard lock(m_mutex);
    for (slot& s : m_slots) {
        if (s.session == nullptr) continue;
        s.in_use = false;
        s.session->UninstallTask();
    }
}

void ThreadManager::clearFlags() {
    std::lock_guard lock(m_mutex);
    for (slot& s : m_slots) {
        if (!s.in_use) continue;
        s.in_use = false;
        s.port = 0;
    }
}

int ThreadManager::activeCount() const {
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const slot& s : m_slots) count += s.in_use ? 1 : 0;
    return count;
}

}  // namespace qv::plugin
