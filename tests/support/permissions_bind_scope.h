#pragma once

#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv::test {

// Makes file permissions bind this thread for the scope's lifetime, as they bind an
// ordinary user's process: a process that reads and writes past them (root, as the test
// suite runs) gives up those rights, and takes them back at the end. For any other user
// it changes nothing. `ok()` says whether permissions bind now; `error()` says why not.
class PermissionsBindScope
{
public:
    PermissionsBindScope()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_caps) != 0) {
            m_error = QStringLiteral("the process's capabilities cannot be read");
            return;
        }
        if (!(m_caps[0].effective & overrides()))
            return;
        __user_cap_data_struct lowered[2] = {m_caps[0], m_caps[1]};
        lowered[0].effective &= ~overrides();
        m_lowered = ::syscall(SYS_capset, &header, lowered) == 0;
        if (!m_lowered)
            m_error = QStringLiteral("the process cannot give up its rights to read and write past file permissions");
    }
    ~PermissionsBindScope()
    {
        if (m_lowered) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capset, &header, m_caps);
        }
    }
    PermissionsBindScope(const PermissionsBindScope &) = delete;
    PermissionsBindScope &operator=(const PermissionsBindScope &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    // Writing and reading past permissions, and searching and listing past them.
    static constexpr quint32 overrides() { return (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH); }

    __user_cap_data_struct m_caps[2] = {};
    bool m_lowered = false;
    QString m_error;
};

} // namespace qv::test
