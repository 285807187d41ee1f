#pragma once

#include "platform/registry_settings.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// Points every QSettings-based store (the workstation's per-user settings and the
// machine-wide store of the server product) at a fresh temporary folder for as long as
// the object lives, then puts the previous folders back. Create one per test (in init()
// or on the stack) so that no test reads or writes the user's own settings.
class TempSettings
{
public:
    TempSettings()
    {
        m_previousUser = currentFolder(QSettings::UserScope);
        m_previousSystem = currentFolder(QSettings::SystemScope);
        setFolders(userFolder(), machineFolder());
    }

    ~TempSettings() { setFolders(m_previousUser, m_previousSystem); }

    TempSettings(const TempSettings &) = delete;
    TempSettings &operator=(const TempSettings &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // The folders that stand for the per-user and the machine-wide stores.
    QString userFolder() const { return m_dir.path() + QStringLiteral("/user"); }
    QString machineFolder() const { return m_dir.path() + QStringLiteral("/machine"); }

private:
    // The folder QSettings uses now: its file name minus "/<organisation>/<application>.ini".
    static QString currentFolder(QSettings::Scope scope)
    {
        const QSettings probe(QSettings::IniFormat, scope, QStringLiteral("qvprobe"),
                              QStringLiteral("qvprobe"));
        QString file = probe.fileName();
        for (int i = 0; i < 2; ++i)
            file.truncate(qMax<qsizetype>(0, file.lastIndexOf(u'/')));
        return file;
    }

    static void setFolders(const QString &user, const QString &system)
    {
        // On Linux the native format is the INI format; set both so that any QSettings follows.
        for (const auto format : {QSettings::IniFormat, QSettings::NativeFormat}) {
            QSettings::setPath(format, QSettings::UserScope, user);
            QSettings::setPath(format, QSettings::SystemScope, system);
        }
        // What readers kept of the stores in the folders left behind is no longer theirs.
        RegistryStore::storesMoved();
    }

    QTemporaryDir m_dir;
    QString m_previousUser;
    QString m_previousSystem;
};

} // namespace qv::test
