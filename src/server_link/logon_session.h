#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// Markers that stand in the domain or user part of a logon.
inline const QString LocalAccountDomain = QStringLiteral("$LOCALS$"); // an account local to the server
inline const QString AdsDomain = QStringLiteral("$ADS$");             // the user name carries user@domain
inline const QString LocalCurrentUser = QStringLiteral("$LOCALUSER$"); // run locally as the current user
// Separator of the three parts of a `LogonProfile`: slash and backslash.
inline const QString ProfileSeparator = QStringLiteral("/\\");

// The current logon of the process, replaced as a whole by a successful logon.
struct LogonSession
{
    QString LogonUser;
    QByteArray LogonPassword; // the scrambled form; the plain password is never kept
    QString LogonDomain;
    QString LogonServer;
    QString LogonServerRoot; // the server's `QueueRoot`

    static LogonSession &current();
    static void setCurrent(const LogonSession &session);
};

// The `LogonProfile` of the logon in use (preselected by the logon dialog).
QString CurrentProfileKey();
void setCurrentProfileKey(const QString &profile);

// Upper case of server, domain and user joined by "/\".
QString LogonProfile(const QString &server, const QString &domain, const QString &user);

// Splits a profile at "/\": server before the first separator, domain between the
// first and the second, user after the second (further separators stay in it).
// "False" when there are fewer than two separators; then only the parts found before
// the failure are assigned (the server, when there is one separator), the others keep
// their values. "True" otherwise.
QString SplitProfile(const QString &profile, QString &server, QString &domain, QString &user);

// Remembers a logon in the `Profiles` settings section (value name = the profile,
// empty text); false when the store refused it.
bool RememberProfile(const QString &profile);

} // namespace qv
