/*
 * Plays the queue server over a plain local folder: clients drop files into $InQ, and tick()
 * consumes them, writing credential answers to $JobR and turning submitted tasks into numbered job
 * folders. setUp() has to run first, since the writes to these queue folders don't create them.
 * Jobs live on disk alone: each lookup or status change reads Info.pmi again, while late answers
 * and late folders wait in memory for their tick. Time has no clock here, as delays count calls of
 * tick() and jobs progress through advanceJobs(), which tick() doesn't call.
 */
#include "sim_server.h"

#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace qv::peer {

namespace {

// The order is the file format: readers take the name, ID, status and progress by index 0 to 3,
// and the report file as the last line. The values in addJob() are paired with these labels by
// position.
const QStringList InfoLabels = {
    QStringLiteral("Task Name"),      QStringLiteral("Task ID"),   QStringLiteral("Task Status"),
    QStringLiteral("Progress"),       QStringLiteral("Next Run Time"), QStringLiteral("Task Repetition"),
    QStringLiteral("Peak Mem Usage"), QStringLiteral("I/O Count"), QStringLiteral("CPU Time"),
    QStringLiteral("System Units"),   QStringLiteral("Report File")};

QString decode(const QByteArray &bytes)
{
    return AnsiCodec::instance().decode(bytes);
}

// Text the ANSI codec can't encode is written as Latin-1, so a write goes ahead instead of
// failing.
QByteArray encode(const QString &text)
{
    return AnsiCodec::instance().tryEncode(text).value_or(text.toLatin1());
}

// A name the server accepts as one folder or file name.
bool safeName(const QString &name)
{
    // Both slashes are refused, as are "." and "..", so a name appended to a folder stays directly
    // under it.
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(bad);
}

// Gives the spelling found on disk, so "dom" leads to an existing "DOM" instead of a second folder
// beside it. With no match the name comes back as given, which lets callers build paths to folders
// still to be made.
QString findChildIgnoringCase(const QString &folder, const QString &name)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + e;
    return folder + u'/' + name;
}

// The tag must stand alone on its line after one tab; the optional \r allows for CRLF line ends.
// The key enters the pattern unescaped, so it must hold no regular expression characters. A
// missing tag and an empty one both give an empty string.
QString taggedValue(const QString &text, const QString &key)
{
    const QRegularExpression re(QStringLiteral("^\\t<%1>(.*)</%1>\\r?$").arg(key), QRegularExpression::MultilineOption);
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// The folder is made absolute at once, so a later change of the working directory doesn't move the
// queue.
SimServer::SimServer(QString folder, QString queueRoot)
    : m_folder(QDir(folder).absolutePath())
    , m_queueRoot(std::move(queueRoot))
{
}

// Without the QPath file the three folders are still made, so a client can meet a queue that
// doesn't tell its root.
void SimServer::setUp(bool writeQPathFile)
{
    QDir d(m_folder);
    d.mkpath(QStringLiteral("$JobQ"));
    d.mkpath(QStringLiteral("$InQ"));
    d.mkpath(QStringLiteral("$JobR"));
    if (writeQPathFile)
        writeQPath(encode(u'"' + m_queueRoot + QStringLiteral("\"\r\n")));
}

// Takes raw bytes and adds neither quotes nor a line end, so the content can be anything, well
// formed or not.
void SimServer::writeQPath(const QByteArray &content)
{
    writeAtomically(m_folder + QStringLiteral("/$JobQ/QPath"), content);
}

// QSaveFile writes a temporary file and renames it on commit, so a reader polling the folder sees
// the old content or the whole new one. A failure isn't reported: the target just stays as it was.
void SimServer::writeAtomically(const QString &path, const QByteArray &bytes) const
{
    QSaveFile f(path);
    // With the fallback on, a folder that refuses the temporary file would get the target written
    // in place, open to being read half done.
    f.setDirectWriteFallback(false);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        f.commit();
    }
}

// Whatever stands between the quoted fields is skipped, and an empty pair of quotes still counts
// as a field. handleRequest() relies on that when it asks for exactly five.
QStringList SimServer::parseRecord(const QString &line)
{
    QStringList fields;
    static const QRegularExpression field(QStringLiteral("\"([^\"]*)\""));
    auto it = field.globalMatch(line);
    while (it.hasNext())
        fields << it.next().captured(1);
    return fields;
}

// "Task ID" becomes its 7 characters, 22 dots, then ": " and the value. Readers skip two
// characters from the first colon, so a label must hold no colon, while a value such as a time
// may.
QString SimServer::infoLine(const QString &label, const QString &value)
{
    return label.leftJustified(29, u'.') + QStringLiteral(": ") + value;
}

// What is due goes out before new requests are read, so an answer queued in tick 5 with a delay of
// 1 appears in tick 6. The result counts the request and task files taken up, not the records in
// them, and includes files that turn out to be malformed.
int SimServer::tick()
{
    ++m_tick;
    // Answers that are due now.
    for (qsizetype i = 0; i < m_pending.size();) {
        if (m_pending[i].dueTick <= m_tick) {
            writeAtomically(m_folder + QStringLiteral("/$JobR/") + m_pending[i].fileName, m_pending[i].content);
            // The next entry slides into this index, so i advances only when nothing was removed.
            m_pending.removeAt(i);
        } else {
            ++i;
        }
    }

    for (qsizetype i = 0; i < m_pendingFolders.size();) {
        if (m_pendingFolders[i].dueTick <= m_tick) {
            makeTaskFolder(m_pendingFolders[i].folder, m_pendingFolders[i].level);
            m_pendingFolders.removeAt(i);
        } else {
            ++i;
        }
    }

    int handled = 0;
    const QString inQ = m_folder + QStringLiteral("/$InQ");
    const QStringList files = QDir(inQ).entryList(QDir::Files, QDir::Name);
    // The listing is taken once, so a file that arrives during the loop waits for the next tick.
    // Files with other endings stay where they are.
    for (const QString &name : files) {
        const QString path = inQ + u'/' + name;
        if (name.endsWith(QLatin1String(".urf"), Qt::CaseInsensitive)) {
            handleRequest(path);
            ++handled;
        } else if (name.endsWith(QLatin1String(".qvf"), Qt::CaseInsensitive)) {
            submitTaskFile(name);
            ++handled;
        }
    }
    return handled;
}

// A file that can't be opened stays for the next tick; otherwise it is removed before its records
// are carried out, so none is handled twice. A malformed record is logged and the ones after it
// still run. The command decides what the other four fields mean: a job command has its row key in
// field 1, DIRECTORY its folder and level in 3 and 4.
void SimServer::handleRequest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = decode(f.readAll());
    f.close();
    QFile::remove(path); // the server consumes every request

    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList fields = parseRecord(line);
        if (fields.size() != 5) {
            m_log << QStringLiteral("BAD ") + QFileInfo(path).fileName();
            continue;
        }
        const QString &command = fields[0];
        if (command == QLatin1String("CREDENTIALS")) {
            answerCredentials(fields);
        } else if (command == QLatin1String("DIRECTORY")) {
            m_log << QStringLiteral("DIRECTORY ") + fields[4];
            switch (m_folderPlan.mode) {
            case FolderPlan::Mode::Make:
                makeTaskFolder(fields[3], fields[4]);
                break;
            case FolderPlan::Mode::Late:
                // A delay of 0 counts as 1: the folder comes with the next tick at the earliest.
                m_pendingFolders << PendingFolder{fields[3], fields[4], m_tick + std::max(1, m_folderPlan.delayTicks)};
                break;
            case FolderPlan::Mode::Never:
                break;
            }
        } else if (command == QLatin1String("Hold") || command == QLatin1String("Resume") ||
                   command == QLatin1String("Cancel")) {
            m_log << command + u' ' + fields[1];
            controlJob(command, fields[1]);
        } else {
            m_log << QStringLiteral("UNKNOWN ") + command;
        }
    }
}

// Fields 1 to 4 are the user, the scrambled password in hex, the domain and the name of the answer
// file. The request is logged first, so it shows in the log even when no answer follows.
void SimServer::answerCredentials(const QStringList &fields)
{
    m_log << QStringLiteral("CREDENTIALS ") + fields[1];
    const QString responseName = fields[4];
    // The client chooses this name and it becomes a file in $JobR, so one that isn't a single
    // plain name gets no answer.
    if (!safeName(responseName))
        return;
    // The order matters: hex to bytes, then the scrambler, and only then the ANSI decoding into
    // text.
    const QByteArray block = HexDecode(fields[2]);
    const QString password = decode(ScrambleText(block, u"D"));

    QString answer;
    switch (m_plan.mode) {
    case AnswerPlan::Mode::Judge:
        answer = validate(fields[1], password, fields[3]);
        break;
    case AnswerPlan::Mode::Deny:
        answer = QStringLiteral("Denied");
        break;
    case AnswerPlan::Mode::Text:
        answer = m_plan.text;
        break;
    case AnswerPlan::Mode::Empty:
        // The file still gets its quotes and line end, so it is four bytes long, not empty.
        answer.clear();
        break;
    case AnswerPlan::Mode::None:
        return;
    case AnswerPlan::Mode::HalfWritten: {
        // The first half goes straight into place, as a server writing in place would.
        const QByteArray full = encode(u'"' + validate(fields[1], password, fields[3]) + QStringLiteral("\"\r\n"));
        // Plain QFile on purpose, as writeAtomically() would hide the partial state. "Granted"
        // with quotes and CRLF is 11 bytes, so the first 5 appear now and the whole answer
        // replaces them when due. The verdict is settled here, so a later change of accounts
        // doesn't alter it.
        QFile half(m_folder + QStringLiteral("/$JobR/") + responseName);
        if (half.open(QIODevice::WriteOnly | QIODevice::Truncate))
            half.write(full.left(full.size() / 2));
        m_pending << PendingAnswer{responseName, full, m_tick + std::max(1, m_plan.delayTicks)};
        return;
    }
    }
    const QByteArray content = encode(u'"' + answer + QStringLiteral("\"\r\n"));
    if (m_plan.delayTicks > 0)
        m_pending << PendingAnswer{responseName, content, m_tick + m_plan.delayTicks};
    else
        writeAtomically(m_folder + QStringLiteral("/$JobR/") + responseName, content);
}

// User and domain ignore case, the password doesn't. The first account that matches both decides,
// and an inactive one is denied even with the right password.
QString SimServer::validate(const QString &user, const QString &password, const QString &domain) const
{
    if (m_acceptAny)
        return QStringLiteral("Granted");
    for (const Account &a : m_accounts) {
        if (a.user.compare(user, Qt::CaseInsensitive) != 0 || a.domain.compare(domain, Qt::CaseInsensitive) != 0)
            continue;
        return (a.active && a.password == password) ? QStringLiteral("Granted") : QStringLiteral("Denied");
    }
    return QStringLiteral("Denied");
}

// Returns 0 for success. Unlike validate(), it doesn't look at whether the account is active, so a
// share connection can succeed where a credentials request is denied.
int SimServer::checkLogon(const QString &, const QString &user, const QString &password)
{
    if (m_acceptAny)
        return 0;
    // "DOMAIN\USER" or "USER" as the share connection names the account.
    QString domain;
    QString name = user;
    // Without a backslash the domain stays empty, and then only an account with an empty domain
    // matches.
    if (const qsizetype slash = user.indexOf(u'\\'); slash >= 0) {
        domain = user.left(slash);
        name = user.mid(slash + 1);
    }
    for (const Account &a : m_accounts)
        if (a.user.compare(name, Qt::CaseInsensitive) == 0 && a.domain.compare(domain, Qt::CaseInsensitive) == 0)
            return a.password == password ? 0 : ShareError::LogonFailure;
    return ShareError::LogonFailure;
}

// Swaps the queue root for the local folder and walks the rest part by part, matching existing
// names without regard to case. With root \\SRV\Q, the folder \\SRV\Q\DOM\USR becomes DOM/USR
// under the local folder. The result is empty for a path under neither root or with an
// unacceptable part; parts that don't exist yet are kept as given.
QString SimServer::localFolderOf(const QString &serverFolder) const
{
    QString rest;
    if (serverFolder.startsWith(m_queueRoot, Qt::CaseInsensitive))
        rest = serverFolder.mid(m_queueRoot.size());
    else if (serverFolder.startsWith(localQueueRoot()))
        rest = serverFolder.mid(localQueueRoot().size());
    else
        return {};
    QString local = m_folder;
    for (const QString &part : rest.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (!safeName(part))
            return {};
        local = findChildIgnoringCase(local, part);
    }
    return local;
}

bool SimServer::makeTaskFolder(const QString &folder, const QString &level)
{
    const QString local = localFolderOf(folder);
    if (local.isEmpty() || !QDir().mkpath(local))
        return false;
    if (level == QLatin1String("3")) {
        // A folder holding this name keeps a file from being created under it, which makes a copy
        // to that name fail. It comes before the check below, so if the name is Quorvane.ctf the
        // marker file is left out.
        if (!m_copyFailure.isEmpty())
            QDir().mkpath(local + u'/' + m_copyFailure);
        if (!QFileInfo::exists(local + QStringLiteral("/Quorvane.ctf")))
            writeAtomically(local + QStringLiteral("/Quorvane.ctf"), QByteArrayLiteral("Quorvane Task Folder\r\n"));
    }
    return true;
}

QString SimServer::taskFolder(const QString &domain, const QString &user, const QString &taskName) const
{
    return findChildIgnoringCase(findChildIgnoringCase(findChildIgnoringCase(m_folder, domain), user), taskName);
}

// Once read, the file is removed even if the task is then refused. A refusal returns false and
// leaves no log entry.
bool SimServer::submitTaskFile(const QString &fileName)
{
    const QString path = m_folder + QStringLiteral("/$InQ/") + fileName;
    QFile f(path);
    if (!safeName(fileName) || !f.open(QIODevice::ReadOnly))
        return false;
    const QString text = decode(f.readAll());
    f.close();
    QFile::remove(path);

    JobSpec job;
    job.taskName = taggedValue(text, QStringLiteral("TASKNAME"));
    job.user = taggedValue(text, QStringLiteral("USER"));
    job.domain = taggedValue(text, QStringLiteral("DOMAIN"));
    job.reportFile = taggedValue(text, QStringLiteral("TASKREPORTFILE"));
    // A missing or unreadable number converts to 0 and so becomes one step.
    job.steps = std::max(1, taggedValue(text, QStringLiteral("NUMBERSTEPS")).toInt());
    if (job.taskName.isEmpty()) {
        // An enciphered task: its name parts are COMPUTER-DOMAIN-USER-TASK-n.qvf.
        const QStringList parts = QFileInfo(fileName).completeBaseName().split(u'-');
        if (parts.size() < 5)
            return false;
        job.domain = parts[1];
        job.user = parts[2];
        // A task name may itself hold hyphens: PC-DOM-USR-My-Task-7 has 6 parts, so the 2 from
        // index 3 are joined again to "My-Task". Fewer than 5 parts leave no room for a task name.
        job.taskName = parts.mid(3, parts.size() - 4).join(u'-');
    }
    if (!safeName(job.domain) || !safeName(job.user) || !safeName(job.taskName))
        return false;
    m_log << QStringLiteral("SUBMIT ") + job.taskName;
    addJob(job);
    return true;
}

// A folder counts as a job only through its Info.pmi, at whatever depth it lies. The order is that
// of the directory scan, so callers must not depend on it.
QStringList SimServer::jobFolders() const
{
    QStringList folders;
    QDirIterator it(m_folder, {QStringLiteral("Info.pmi")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QFileInfo(it.next()).absolutePath();
    return folders;
}

// The row key is the ID, a hyphen and the task name, as in "000001-MyTask".
QString SimServer::findJobFolder(const QString &jobRowKey) const
{
    for (const QString &folder : jobFolders()) {
        const QStringList lines = readInfo(folder);
        if (lines.size() < 2)
            continue;
        auto value = [](const QString &line) { return line.mid(line.indexOf(u':') + 2); };
        if (value(lines[1]) + u'-' + value(lines[0]) == jobRowKey)
            return folder;
    }
    return {};
}

// An unreadable file gives an empty list, so callers check the size before they index. Dropping
// empty parts removes the one after the final line end, which keeps the report file as the last
// line.
QStringList SimServer::readInfo(const QString &jobFolder) const
{
    QFile f(jobFolder + QStringLiteral("/Info.pmi"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void SimServer::writeInfo(const QString &jobFolder, const QStringList &lines) const
{
    writeAtomically(jobFolder + QStringLiteral("/Info.pmi"), encode(lines.join(QStringLiteral("\r\n")) + "\r\n"));
}

// Keeps the report's status in step with Info.pmi. The report is found through the last info line;
// if it can't be read, it isn't created.
void SimServer::writeInfoAndReport(const QString &jobFolder, const QStringList &lines) const
{
    writeInfo(jobFolder, lines);
    if (lines.size() < 3)
        return;
    auto value = [&](qsizetype i) { return lines[i].mid(lines[i].indexOf(u':') + 2); };
    const QString reportPath = jobFolder + u'/' + value(lines.size() - 1) + QStringLiteral(".txt");
    QFile f(reportPath);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Empty parts are kept here, so blank lines and the final line end survive the join.
    QStringList report = decode(f.readAll()).split(QStringLiteral("\r\n"));
    f.close();
    for (QString &line : report)
        if (line.startsWith(QLatin1String("Status: ")))
            line = QStringLiteral("Status: ") + value(2);
    writeAtomically(reportPath, encode(report.join(QStringLiteral("\r\n"))));
}

void SimServer::writeReports(const QString &jobFolder, const JobSpec &job, const QString &id) const
{
    const QString report = job.reportFile.isEmpty() ? job.taskName : job.reportFile;
    writeAtomically(jobFolder + u'/' + report + QStringLiteral(".txt"),
                    encode(QStringLiteral("Task ") + job.taskName + QStringLiteral(" (") + id +
                           QStringLiteral(")\r\nStatus: ") + job.status + QStringLiteral("\r\n")));
    writeAtomically(jobFolder + QStringLiteral("/Diag1.txt"), encode(QStringLiteral("No diagnostics.\r\n")));
    for (int s = 1; s <= job.steps; ++s)
        writeAtomically(jobFolder + QStringLiteral("/Step") + QString::number(s) + QStringLiteral(".txt"),
                        encode(QStringLiteral("Output of step ") + QString::number(s) + QStringLiteral("\r\n")));
}

// The number is one above the highest of all jobs in the queue, not just of this task: after
// 000001 and 000004 comes 000005. A job folder whose name isn't a number counts as 0. The returned
// ID is only the first half of the row key that setJobStatus() expects.
QString SimServer::addJob(const JobSpec &job)
{
    int next = 1;
    for (const QString &folder : jobFolders())
        next = std::max(next, QFileInfo(folder).fileName().toInt() + 1);
    const QString id = QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));

    const QString task = taskFolder(job.domain, job.user, job.taskName);
    QDir().mkpath(task);
    if (!QFileInfo::exists(task + QStringLiteral("/Quorvane.ctf")))
        writeAtomically(task + QStringLiteral("/Quorvane.ctf"), QByteArrayLiteral("Quorvane Task Folder\r\n"));
    const QString folder = task + u'/' + id;
    QDir().mkpath(folder);

    // Needs one value for each entry of InfoLabels, in the same order: the loop below runs over
    // the labels and would read past this array if it were shorter.
    const QString values[] = {job.taskName,
                              id,
                              job.status,
                              QStringLiteral("Step %1 Of %2").arg(job.runningStep).arg(job.steps),
                              QStringLiteral("2026-12-17 04:00:00"),
                              QStringLiteral("0"),
                              QStringLiteral("12 MB"),
                              QStringLiteral("340"),
                              QStringLiteral("0:00:02"),
                              QStringLiteral("1"),
                              job.reportFile.isEmpty() ? job.taskName : job.reportFile};
    QStringList lines;
    for (int i = 0; i < InfoLabels.size(); ++i)
        lines << infoLine(InfoLabels[i], values[i]);
    writeReports(folder, job, id);
    writeInfo(folder, lines); // last: a job folder is listed once its Info.pmi is there
    return id;
}

// The current status isn't checked, so even a completed job takes the new one. False means no such
// job or an info file too short to hold a status.
bool SimServer::setJobStatus(const QString &jobRowKey, const QString &status)
{
    const QString folder = findJobFolder(jobRowKey);
    if (folder.isEmpty())
        return false;
    QStringList lines = readInfo(folder);
    if (lines.size() < 3)
        return false;
    lines[2] = infoLine(QStringLiteral("Task Status"), status);
    writeInfoAndReport(folder, lines);
    return true;
}

bool SimServer::controlJob(const QString &command, const QString &jobRowKey)
{
    if (command == QLatin1String("Hold"))
        return setJobStatus(jobRowKey, QStringLiteral("Held"));
    // Resuming leads back to Waiting, so the next advanceJobs() starts the job again from step 1,
    // wherever it was held.
    if (command == QLatin1String("Resume"))
        return setJobStatus(jobRowKey, QStringLiteral("Waiting"));
    if (command == QLatin1String("Cancel"))
        return setJobStatus(jobRowKey, QStringLiteral("Cancelled - By User"));
    return false;
}

// Each call moves a job by one stage. With two steps, a waiting job goes to step 1, then step 2,
// then Completed, in three calls. Held, cancelled and completed jobs are left alone.
void SimServer::advanceJobs()
{
    for (const QString &folder : jobFolders()) {
        QStringList lines = readInfo(folder);
        if (lines.size() < 4)
            continue;
        auto value = [&](int i) { return lines[i].mid(lines[i].indexOf(u':') + 2); };
        const QString status = value(2);
        const QString progress = value(3);
        // In "Step 2 Of 3" the separator is at 6, so the total is read from 10 and the current
        // step is the one character from 5.
        const qsizetype of = progress.indexOf(QLatin1String(" Of "));
        const int steps = of >= 0 ? progress.mid(of + 4).trimmed().toInt() : 1;
        const int step = progress.mid(5, of - 5).trimmed().toInt();
        if (status == QLatin1String("Waiting")) {
            lines[2] = infoLine(QStringLiteral("Task Status"), QStringLiteral("Running"));
            lines[3] = infoLine(QStringLiteral("Progress"), QStringLiteral("Step 1 Of %1").arg(steps));
        } else if (status == QLatin1String("Running")) {
            // Tested before the step is raised, so progress never passes the total and a completed
            // job keeps showing its last step.
            if (step >= steps)
                lines[2] = infoLine(QStringLiteral("Task Status"), QStringLiteral("Completed"));
            else
                lines[3] = infoLine(QStringLiteral("Progress"), QStringLiteral("Step %1 Of %2").arg(step + 1).arg(steps));
        } else {
            continue;
        }
        writeInfoAndReport(folder, lines);
    }
}

} // namespace qv::peer
