// An advisory lock on a file that says "a live process owns this". The system lets go of it when
// the holder closes it or ends in any way, a crash or a kill included, so a lock that can be taken
// belongs to nobody alive.
#pragma once

#include <filesystem>

namespace qv::platform {

class file_lock {
public:
    enum class status {
        locked,          // the lock is ours now
        held_elsewhere,  // a live process holds it
        missing,         // no such file
        failed,          // the file could not be opened or locked
    };

    file_lock() = default;
    ~file_lock();
    file_lock(file_lock&& other) noexcept;
    file_lock& operator=(file_lock&& other) noexcept;
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;

    // Makes `path`, which must not exist yet, and locks it. False when the name is taken (`exists`
    // then true) or on any other failure.
    bool create(const std::filesystem::path& path, bool& exists);
    // Locks an existing file without waiting.
    status try_lock(const std::filesystem::path& path);

    bool held() const { return m_fd >= 0; }
    const std::filesystem::path& path() const { return m_path; }
    // Removes the locked file, then lets go of the lock.
    void remove();
    // Lets go of the lock; the file stays.
    void release();

private:
    // Whether the open file is still the one the path names (a remover may have been quicker).
    bool still_named() const;

    int m_fd = -1;
    std::filesystem::path m_path;
};

}  // namespace qv::platform
