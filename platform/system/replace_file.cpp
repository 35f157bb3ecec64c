#include "platform/system/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::platform {
namespace {

file_write_result failed(const std::filesystem::path& path, int error, std::string reason = {}) {
    if (reason.empty()) reason = error != 0 ? std::strerror(error) : "the writer failed";
    return {false, error, "cannot write " + path.string() + ": " + reason};
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The permission bits the new file should carry: the replaced file's, or the umask's default.
mode_t target_mode(const std::filesystem::path& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the temporary file beside `path`; -1 with errno set on failure.
int make_temporary(const std::filesystem::path& path, std::string& temporary) {
    const std::filesystem::path folder = path.parent_path();
    temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    return ::mkstemp(temporary.data());
}

file_write_result finish(const std::filesystem::path& path, const std::string& temporary) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failed(path, error);
    }
    return {true, 0, {}};
}

}  // namespace

file_write_result replace_file(const std::filesystem::path& path, std::string_view data) {
    if (path.empty() || !path.has_filename()) return failed(path, EINVAL, "no file name");
    const mode_t mode = target_mode(path);
    std::string temporary;
    const int fd = make_temporary(path, temporary);
    if (fd < 0) return failed(path, errno);
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, data) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return failed(path, error);
    }
    return finish(path, temporary);
}

file_write_result replace_file_with(const std::filesystem::path& path, const file_writer& write) {
    if (path.empty() || !path.has_filename()) return failed(path, EINVAL, "no file name");
    const mode_t mode = target_mode(path);
    std::string temporary;
    const int fd = make_temporary(path, temporary);
    if (fd < 0) return failed(path, errno);
    const bool made = ::fchmod(fd, mode) == 0;
    const int make_error = errno;
    ::close(fd);
    if (!made) {
        ::unlink(temporary.c_str());
        return failed(path, make_error);
    }
    std::string reason;
    bool ok = false;
    try {
        ok = write ? write(temporary, reason) : false;
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return failed(path, 0, reason);
    }
    // The writer closed its own handle; flush what it wrote before the name moves over.
    const int sync_fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (sync_fd < 0 || ::fsync(sync_fd) != 0) {
        const int error = errno;
        if (sync_fd >= 0) ::close(sync_fd);
        ::unlink(temporary.c_str());
        return failed(path, error);
    }
    ::close(sync_fd);
    return finish(path, temporary);
}

}  // namespace qv::platform
