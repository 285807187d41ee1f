/*
 * Writes job commands and task-folder requests as files into a server's $InQ folder. Each writer
 * checks its values, encodes the records and then hands the bytes to ServerFiles::writeAtomically
 * under the name its path function builds. The path functions check nothing themselves, so direct
 * callers must pass parts that are fit for a file name.
 */
#include "server_link/request_files.h"

#include "platform/qv_error.h"
#include "server_link/queue_request.h"
#include "server_link/server_files.h"
#include "server_link/server_paths.h"

namespace qv {

QString TaskCommandFile(const QString &server, const QString &command, const QString &jobRowKey)
{
    // Hold for job 17 ends in Hold-17.urf; repeating the same command for the same job gives the
    // same name.
    return CurrentInQueuePath(server) + command + u'-' + jobRowKey + QStringLiteral(".urf");
}

void WriteTaskCommand(const QString &server, const QString &command, const QString &jobRowKey)
{
    // The comparison is case-sensitive, so "hold" is refused. The command also becomes part of the
    // file name.
    if (command != QLatin1String("Hold") && command != QLatin1String("Resume") && command != QLatin1String("Cancel"))
        throw QvError(QStringLiteral("Unknown job command \"%1\".").arg(command));
    checkPathComponent(jobRowKey, QStringLiteral("Job"));
    // A local server's name does not enter the path, which then comes from the configured queue
    // folder; any other name becomes part of the share path.
    if (!IsLocalComputer(server))
        checkPathComponent(server, QStringLiteral("Server"));
    const QByteArray bytes = encodeRequestFile({QueueRequestRecord::jobControl(command, jobRowKey)});
    ServerFiles::writeAtomically(TaskCommandFile(server, command, jobRowKey), bytes);
}

QString DirectoryRequestFile(const QString &root, const QString &taskName, const QString &user,
                             const QString &domain)
{
    QString folder = root;
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    return folder + QStringLiteral("$InQ\\") + QStringLiteral("Dir-") + taskName + u'-' + user + u'-' + domain +
           QStringLiteral(".urf");
}

void WriteDirectoryRequest(const QString &root, const QString &serverPath, const QString &taskName,
                           const QString &user, const QString &domain)
{
    checkPathComponent(taskName, QStringLiteral("Task name"));
    checkPathComponent(user, QStringLiteral("User"));
    checkPathComponent(domain, QStringLiteral("Domain"));
    // No separator is added here, so serverPath must already end in a backslash. With D:\Q\,
    // domain DOM, user ann and task T1 the levels are D:\Q\DOM, D:\Q\DOM\ann and D:\Q\DOM\ann\T1,
    // parents first.
    const QString level1 = serverPath + domain;
    const QString level2 = level1 + u'\\' + user;
    const QString level3 = level2 + u'\\' + taskName;
    const QByteArray bytes = encodeRequestFile({QueueRequestRecord::directory(user, domain, level1, QStringLiteral("1")),
                                                QueueRequestRecord::directory(user, domain, level2, QStringLiteral("2")),
                                                QueueRequestRecord::directory(user, domain, level3, QStringLiteral("3"))});
    ServerFiles::writeAtomically(DirectoryRequestFile(root, taskName, user, domain), bytes);
}

} // namespace qv
