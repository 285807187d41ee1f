/*
 * Makes up a server's job report as Latin-1 bytes with CR LF line ends, in which only the task ID
 * and the status vary.
 */
#pragma once

#include <QByteArray>
#include <QString>

namespace qv::bench {

// The Info.pmi a server writes for job `id` of the task Nightly Backup; every seventh
// job (by `index`) failed.
inline QByteArray jobInfoText(const QString &id, int index)
{
    // Indexes 0, 7 and 14 give the failed status, so a count from zero starts with a failed job.
    const QString status = index % 7 == 0 ? QStringLiteral("Failed - RC 8") : QStringLiteral("Completed");
    // Both values go in through a single arg call, so a "%2" inside the id stays as text.
    return QStringLiteral("Task Name....................: Nightly Backup\r\n"
                          "Task ID......................: %1\r\n"
                          "Task Status..................: %2\r\n"
                          "Progress.....................: Step 3 Of 3\r\n"
                          "Next Run Time................: 2026-12-18 02:00:00\r\n"
                          "Task Repetition..............: 0\r\n"
                          "Peak Mem Usage...............: 12 MB\r\n"
                          "I/O Count....................: 340\r\n"
                          "CPU Time.....................: 0:00:02\r\n"
                          "System Units.................: 1\r\n"
                          "Report File..................: Nightly Backup\r\n")
        .arg(id, status)
        .toLatin1();
}

} // namespace qv::bench
