#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// How the workstation names itself towards a server: the user, the user's domain, the
// computer name and a network adapter's address. None of these fails: an unknown part
// is "" (the user name falls back to the environment) and the key fills in defaults.
// The system is asked through SystemIdentitySource (platform/system_identity.h), which
// tests replace.

// The login name of the user; the environment variable USER (then USERNAME) when the
// password database does not know the process's user.
QString GetUserNameText();

// The environment variable USERDOMAIN ("" when unset).
QString GetUserDomain();

// The computer name: the host name cut at its first '.', upper-cased and cut to 15
// characters (the length a Windows computer name has). A host name that starts with a
// dot keeps its first non-empty label, so a known host name never gives "".
// "" only when the system reports no host name.
QString GetComputerNameText();

// The rule of GetComputerNameText applied to a given host name.
QString ComputerNameFromHost(const QString &hostName);

// The address text of the last adapter listed by EnumAdapterMacs with "-" between the
// bytes ("00-0C-29-3A-1B-FF"); "" when there is none or its address cannot be read.
QString GetMacAddress();

// Lists the adapters that carry a workstation's address: the physical ones (loopback
// excluded) when there are any, otherwise every adapter but the loopback, in the
// system's order. `macs` gets one entry per adapter, its address text or "".
// Returns the number of adapters (0 when they cannot be listed).
int EnumAdapterMacs(QStringList &macs, const QString &separator);

// Six bytes as two upper-case hex digits each, joined by `separator`; "" when `bytes`
// does not hold exactly six bytes.
QString FormatMacBytes(const QByteArray &bytes, const QString &separator);

// DOMAIN-COMPUTER-USER in upper case; empty parts become "WinDomain", "Computer" and
// "WinUser". The MAC address text does not enter the key.
QString BuildIdentityKey(const QString &computerName, const QString &macAddress, const QString &domain,
                         const QString &userName);

// The key of this workstation: BuildIdentityKey of the system's names.
QString IdentityKey();

} // namespace qv
