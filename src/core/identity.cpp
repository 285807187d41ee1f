/*
 * Builds an upper-case text that identifies the workstation and user from data read through the
 * shared SystemIdentitySource. The getters fetch the raw values, while the host name, MAC and key
 * formatters work on their arguments alone. IdentityKey runs the getters and hands their results
 * to BuildIdentityKey, which fills the gaps.
 */
#include "core/identity.h"

#include "platform/system_identity.h"

namespace qv {

namespace {

// The length of a NetBIOS computer name, which servers expect.
constexpr int MaxComputerName = 15;

} // namespace

QString GetUserNameText()
{
    const SystemIdentitySource &system = SystemIdentitySource::instance();
    // A login name that is present but empty counts as missing, so the environment is asked next.
    if (const std::optional<QString> name = system.loginName(); name && !name->isEmpty())
        return *name;
    const QString user = system.environment("USER");
    return user.isEmpty() ? system.environment("USERNAME") : user;
}

QString GetUserDomain()
{
    return SystemIdentitySource::instance().environment("USERDOMAIN");
}

QString ComputerNameFromHost(const QString &hostName)
{
    const QStringList labels = hostName.trimmed().split(u'.', Qt::SkipEmptyParts);
    if (labels.isEmpty())
        return QString();
    // Cut after upper-casing, which can lengthen a text ("ß" becomes "SS"):
    // "ws-accounting-07.example.org" gives "WS-ACCOUNTING-0".
    return labels.first().toUpper().left(MaxComputerName);
}

QString GetComputerNameText()
{
    return ComputerNameFromHost(SystemIdentitySource::instance().hostName());
}

QString FormatMacBytes(const QByteArray &bytes, const QString &separator)
{
    if (bytes.size() != 6)
        return QString();
    QStringList parts;
    parts.reserve(6);
    // Without the quint8 step a signed char such as 0xA4 would be sign-extended to "FFFFFFA4"; the
    // width of 2 keeps 0x0A as "0A".
    for (const char b : bytes)
        parts.append(QStringLiteral("%1").arg(uint(quint8(b)), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(separator);
}

int EnumAdapterMacs(QStringList &macs, const QString &separator)
{
    macs.clear();
    const std::optional<QList<NetworkAdapter>> adapters = SystemIdentitySource::instance().adapters();
    if (!adapters)
        return 0;
    QList<NetworkAdapter> chosen;
    for (const NetworkAdapter &a : *adapters) {
        if (a.physical && !a.loopback)
            chosen.append(a);
    }
    // Non-physical adapters count only when no physical one exists; loopback is left out in both
    // passes.
    if (chosen.isEmpty()) {
        for (const NetworkAdapter &a : *adapters) {
            if (!a.loopback)
                chosen.append(a);
        }
    }
    for (const NetworkAdapter &a : chosen)
        macs.append(FormatMacBytes(a.hardwareAddress, separator));
    return int(macs.size());
}

QString GetMacAddress()
{
    QStringList macs;
    if (EnumAdapterMacs(macs, QStringLiteral("-")) == 0)
        return QString();
    return macs.last();
}

QString BuildIdentityKey(const QString &computerName, const QString &macAddress, const QString &domain,
                         const QString &userName)
{
    Q_UNUSED(macAddress);
    // Placeholders keep all three fields filled: an empty domain with "ws1" and "anna" gives
    // "WINDOMAIN-WS1-ANNA".
    const QString d = domain.isEmpty() ? QStringLiteral("WinDomain") : domain;
    const QString c = computerName.isEmpty() ? QStringLiteral("Computer") : computerName;
    const QString u = userName.isEmpty() ? QStringLiteral("WinUser") : userName;
    return (d + u'-' + c + u'-' + u).toUpper();
}

QString IdentityKey()
{
    return BuildIdentityKey(GetComputerNameText(), GetMacAddress(), GetUserDomain(), GetUserNameText());
}

} // namespace qv
