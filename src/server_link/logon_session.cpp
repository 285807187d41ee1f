/*
 * Keeps the process's one logon and the key of its profile in function-local statics, built at
 * first use, and joins, splits and stores the profile strings that identify a logon.
 */
#include "server_link/logon_session.h"

#include "core/settings_store.h"

namespace qv {

namespace {
QString &currentProfileKey()
{
    static QString key;
    return key;
}
} // namespace

LogonSession &LogonSession::current()
{
    static LogonSession session;
    return session;
}

void LogonSession::setCurrent(const LogonSession &session)
{
    current() = session;
}

QString CurrentProfileKey()
{
    return currentProfileKey();
}

void setCurrentProfileKey(const QString &profile)
{
    currentProfileKey() = profile;
}

QString LogonProfile(const QString &server, const QString &domain, const QString &user)
{
    return (server + ProfileSeparator + domain + ProfileSeparator + user).toUpper();
}

QString SplitProfile(const QString &profile, QString &server, QString &domain, QString &user)
{
    const qsizetype first = profile.indexOf(ProfileSeparator);
    if (first < 0)
        return QStringLiteral("False");
    server = profile.left(first);
    const qsizetype second = profile.indexOf(ProfileSeparator, first + ProfileSeparator.size());
    if (second < 0)
        return QStringLiteral("False");
    // In "SRV1/\CORP/\ANNA" first is 4 and second is 10: the domain starts at 4 + 2 = 6 and is 10
    // - 4 - 2 = 4 characters long, and the user starts at 12.
    domain = profile.mid(first + ProfileSeparator.size(), second - first - ProfileSeparator.size());
    user = profile.mid(second + ProfileSeparator.size());
    return QStringLiteral("True");
}

bool RememberProfile(const QString &profile)
{
    return SaveRegSetting(RegSection::Profiles, profile, QString(), RegType::Text) == RegResult::Success;
}

} // namespace qv
