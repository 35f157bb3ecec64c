// While one lives, the calling thread writes files as an ordinary user does even when the tests run
// as root: its effective capabilities lose the overrides of file permissions, so a read-only folder
// refuses new files. Put back when it goes; Active() is false where the system refused the change.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv::test {

class without_file_overrides {
public:
    without_file_overrides() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        m_active = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~without_file_overrides() {
        if (m_active) ::syscall(SYS_capset, &m_header, m_saved);
    }
    without_file_overrides(const without_file_overrides&) = delete;
    without_file_overrides& operator=(const without_file_overrides&) = delete;
    bool Active() const { return m_active; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

}  // namespace qv::test
