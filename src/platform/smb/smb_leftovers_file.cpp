#include "platform/smb/smb_leftovers_file.h"

#include "platform/registry_settings.h"
#include "platform/smb/smb_replace_leftover.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

namespace qv {

using smbhelper::ReplaceLeftover;

namespace {

// Leftovers of interrupted replaces outlive the program: a program that ends before
// its next working call to a server would otherwise leave them on the share for good
// (and a complete temporary may be the only new version). One file beside the
// settings, by upper-case server name.
QMutex g_leftoversFileMutex; // one reader or writer of the file at a time

QString leftoversFilePath()
{
    const QString settings = RegistryStore(RegistryScope::User, RegistryStore::WorkstationProduct).fileName();
    return QFileInfo(settings).path() + u'/' + RegistryStore::WorkstationProduct + QStringLiteral(" SMB leftovers");
}

QHash<QString, QList<QByteArray>> readLeftoversFile()
{
    QHash<QString, QList<QByteArray>> all;
    // A few names per interrupted upload: a file far larger is not one of ours.
    constexpr qint64 MaxLeftoversFileBytes = 4 << 20;
    QFile f(leftoversFilePath());
    if (f.size() > MaxLeftoversFileBytes || !f.open(QIODevice::ReadOnly))
        return all;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_4);
    in >> all;
    if (in.status() != QDataStream::Ok)
        all.clear();
    return all;
}

} // namespace

void SmbLeftoversFile::write(const QString &key, const QList<QByteArray> &entries)
{
    const QMutexLocker lock(&g_leftoversFileMutex);
    QHash<QString, QList<QByteArray>> all = readLeftoversFile();
    if (entries.isEmpty()) {
        if (!all.remove(key))
            return;
    } else {
        all.insert(key, entries);
    }
    const QString path = leftoversFilePath();
    if (all.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_6_4);
    out << all;
    f.commit();
}

QList<QByteArray> SmbLeftoversFile::read(const QString &key, const QByteArray &rootUrl)
{
    const QMutexLocker lock(&g_leftoversFileMutex);
    QList<QByteArray> entries;
    for (const QByteArray &entry : readLeftoversFile().value(key))
        if (const auto l = ReplaceLeftover::decoded(entry); l && l->finalUrl.startsWith(rootUrl))
            entries.append(entry);
    return entries;
}


} // namespace qv
