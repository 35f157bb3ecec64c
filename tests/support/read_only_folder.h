// A folder that nobody may write into for as long as the object lives: its write permission taken
// away, or, for a superuser whom permissions do not stop, the file system's immutable flag set.
// `held()` is false where neither can be had (a file system without the flag); tests then skip.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace qv::test {

class read_only_folder {
public:
    explicit read_only_folder(std::filesystem::path folder) : m_folder(std::move(folder)) {
        if (::geteuid() != 0) {
            std::error_code ec;
            std::filesystem::permissions(m_folder,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec, ec);
            m_how = ec ? how::none : how::permissions;
        } else if (set_immutable(true)) {
            m_how = how::immutable;
        }
    }
    ~read_only_folder() { release(); }
    read_only_folder(const read_only_folder&) = delete;
    read_only_folder& operator=(const read_only_folder&) = delete;

    bool held() const { return m_how != how::none; }
    void release() {
        if (m_how == how::permissions) {
            std::error_code ec;
            std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ec);
        } else if (m_how == how::immutable) {
            set_immutable(false);
        }
        m_how = how::none;
    }

private:
    enum class how { none, permissions, immutable };

    bool set_immutable(bool on) const {
        const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::filesystem::path m_folder;
    how m_how = how::none;
};

}  // namespace qv::test
