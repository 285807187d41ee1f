/*
 * Finds running SMB helpers through /proc, from each thread's direct children to their
 * executables' names.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace qv::test {

// The SMB helpers this process runs now, whichever of its threads started them.
inline QList<qint64> helperProcesses()
{
    QList<qint64> found;
    const QFileInfoList tasks = QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &task : tasks) {
        QFile children(task.filePath() + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            // The list ends in a space: "12 34 " also yields an empty piece, read as 0 and dropped
            // below.
            const qint64 pid = child.trimmed().toLongLong();
            // An ended child not yet reaped has no link target, so it isn't counted.
            const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
            if (pid > 0 && program.endsWith(QLatin1String("/qvsmbhelper")))
                found << pid;
        }
    }
    return found;
}

} // namespace qv::test
