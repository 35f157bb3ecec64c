// Whether file permissions stop this process. They stop a user; they do not stop root, nor any process with
// the right to pass over them (CAP_DAC_OVERRIDE), so tests of what an unreadable file or a read-only folder
// does skip there. As root, CTest runs them again without that right (tests/support/run_unprivileged).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qv::test {

// Asked of the system, not of the user id: a file nobody may read is opened for reading, or not.
inline bool permissions_bind() {
    static const bool bind = [] {
        std::error_code ec;
        std::string probe = (std::filesystem::temp_directory_path(ec) / "qv-permissions-XXXXXX").string();
        const int fd = ::mkstemp(probe.data());
        if (fd < 0) return false;
        ::close(fd);
        ::chmod(probe.c_str(), 0);
        const int again = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
        if (again >= 0) ::close(again);
        ::unlink(probe.c_str());
        return again < 0;
    }();
    return bind;
}

}  // namespace qv::test
