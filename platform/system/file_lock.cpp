#include "platform/system/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qv::platform {

file_lock::~file_lock() { release(); }

file_lock::file_lock(file_lock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

file_lock& file_lock::operator=(file_lock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

bool file_lock::still_named() const {
    struct stat open_file {};
    struct stat named {};
    return ::fstat(m_fd, &open_file) == 0 && ::stat(m_path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

bool file_lock::create(const std::filesystem::path& path, bool& exists) {
    release();
    exists = false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        exists = errno == EEXIST;
        return false;
    }
    m_fd = fd;
    m_path = path;
    // Between making the file and locking it, a process clearing away abandoned locks may have
    // taken and removed it: then the name is not ours after all.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 || !still_named()) {
        release();
        exists = true;
        return false;
    }
    return true;
}

file_lock::status file_lock::try_lock(const std::filesystem::path& path) {
    release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? status::missing : status::failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? status::held_elsewhere : status::failed;
    }
    m_fd = fd;
    m_path = path;
    if (!still_named()) {
        release();
        return status::missing;
    }
    return status::locked;
}

void file_lock::remove() {
    if (m_fd < 0) return;
    ::unlink(m_path.c_str());
    release();
}

void file_lock::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

}  // namespace qv::platform
