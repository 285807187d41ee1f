#include "platform/system_identity.h"

#include <QFileInfo>
#include <QNetworkInterface>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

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
    QList<NetworkAdapter> list;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        NetworkAdapter adapter;
        adapter.name = iface.name();
        adapter.loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack)
                           || iface.type() == QNetworkInterface::Loopback;
        // A device link in sysfs marks real hardware; bridges, tunnels and
        // container links have none.
        adapter.physical = QFileInfo::exists(QStringLiteral("/sys/class/net/%1/device").arg(iface.name()));
        const QString text = iface.hardwareAddress();
        if (!text.isEmpty())
            adapter.hardwareAddress = QByteArray::fromHex(text.toLatin1().replace(':', "").replace('-', ""));
        list.append(adapter);
    }
    return list;
}

} // namespace qv
