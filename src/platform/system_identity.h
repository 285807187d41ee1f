#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qv {

// One network adapter as the system lists it.
struct NetworkAdapter
{
    QString name;
    QByteArray hardwareAddress; // raw bytes; empty when the adapter has none
    bool physical = false;      // backed by a device (not a bridge, tunnel or container link)
    bool loopback = false;
};

// Where the workstation's identity comes from: the logged-on user, environment
// variables, the host name and the network adapters. Production asks Linux;
// tests install a fake with fixed answers.
class SystemIdentitySource
{
public:
    virtual ~SystemIdentitySource() = default;

    // The login name of the process's user (the password database); nullopt when unknown.
    virtual std::optional<QString> loginName() const = 0;
    // An environment variable; "" when unset.
    virtual QString environment(const char *name) const = 0;
    // The host name as the system reports it (possibly fully qualified); "" when unknown.
    virtual QString hostName() const = 0;
    // The adapters in the system's order; nullopt when they cannot be listed.
    virtual std::optional<QList<NetworkAdapter>> adapters() const = 0;

    // The process-wide source; never null (the Linux source unless a test installed one).
    static const SystemIdentitySource &instance();
    // Installs `source` (not owned); nullptr restores the Linux source.
    static void setInstance(const SystemIdentitySource *source);
};

// getpwuid, the process environment, QSysInfo and getifaddrs.
class LinuxIdentitySource : public SystemIdentitySource
{
public:
    std::optional<QString> loginName() const override;
    QString environment(const char *name) const override;
    QString hostName() const override;
    std::optional<QList<NetworkAdapter>> adapters() const override;
};

} // namespace qv
