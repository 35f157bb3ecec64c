#pragma once
// The host link's hundred ports are one machine-wide range: tests that start editors or listen there
// hold this lock, so that test programs run side by side do not pick the same free port at once.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace qv::test {

class port_range_lock {
public:
    port_range_lock() {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "qv-host-link-ports.lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~port_range_lock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    port_range_lock(const port_range_lock&) = delete;
    port_range_lock& operator=(const port_range_lock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace qv::test
