#include "platform/system_identity.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <algorithm>
#include <vector>

#include <ifaddrs.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

const SystemIdentitySource *installedSource = nullptr;

} // namespace

const SystemIdentitySource &SystemIdentitySource::instance()
{
    static const LinuxIdentitySource linuxSource;
    return installedSource ? *installedSource : linuxSource;
}

void SystemIdentitySource::setInstance(const SystemIdentitySource *source)
{
    installedSource = source;
}

std::optional<QString> LinuxIdentitySource::loginName() const
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd *result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_name)
        return std::nullopt;
    const QString name = QString::fromLocal8Bit(result->pw_name);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString LinuxIdentitySource::environment(const char *name) const
{
    return qEnvironmentVariable(name);
}

QString LinuxIdentitySource::hostName() const
{
    return QSysInfo::machineHostName();
}

std::optional<QList<NetworkAdapter>> LinuxIdentitySource::adapters() const
{
    ifaddrs *entries = nullptr;
    if (::getifaddrs(&entries) != 0)
        return std::nullopt;
    const auto release = qScopeGuard([entries] { ::freeifaddrs(entries); });
    QList<NetworkAdapter> list;
    // Every interface comes first as its link entry (AF_PACKET, or no address when it
    // has no hardware address), in the kernel's order, then once per IP address; only
    // the link entries make adapters, as an address may carry a label such as "eth0:1".
    for (const ifaddrs *entry = entries; entry; entry = entry->ifa_next) {
        const bool link = !entry->ifa_addr || entry->ifa_addr->sa_family == AF_PACKET;
        if (!entry->ifa_name || !link)
            continue;
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        auto adapter = std::find_if(list.begin(), list.end(), [&name](const NetworkAdapter &a) { return a.name == name; });
        if (adapter == list.end()) {
            NetworkAdapter added;
            added.name = name;
            // A device link in sysfs marks real hardware; bridges, tunnels and
            // container links have none.
            added.physical = QFileInfo::exists(QStringLiteral("/sys/class/net/%1/device").arg(name));
            list.append(added);
            adapter = list.end() - 1;
        }
        if (entry->ifa_flags & IFF_LOOPBACK)
            adapter->loopback = true;
        if (entry->ifa_addr) {
            const auto *hardware = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
            if (hardware->sll_hatype == ARPHRD_LOOPBACK)
                adapter->loopback = true;
            const int size = qMin<int>(hardware->sll_halen, int(sizeof hardware->sll_addr));
            adapter->hardwareAddress = QByteArray(reinterpret_cast<const char *>(hardware->sll_addr), size);
        }
    }
    return list;
}

} // namespace qv
