/*
 * Takes one task submission from its hand-over records to a server's queue in four stages: find
 * the queue path and check the credentials, get the task folder made, copy the task's files there,
 * and move the finished task file into the queue. DetectLocalServer has to run before the stages,
 * because m_localMode decides whether they call the server object or leave files on the share. The
 * first stage hands the queue root back through its parameter, while the later ones read
 * m_general.ServerPath, so the caller must have it there in between. The task file goes last
 * because its step environments name the copies made before it.
 */
#include "server_link/submit_stages.h"

#include "core/common_helpers.h"
#include "core/identity.h"
#include "core/ports/clock.h"
#include "core/ports/poll_waiter.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "core/task_file.h"
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "platform/no_replace_rename.h"
#include "platform/share_backend.h"
#include "server_link/credential_exchange.h"
#include "server_link/queue_request.h"
#include "server_link/request_files.h"
#include "server_link/server_files.h"
#include "server_link/server_paths.h"
#include "server_link/wait_cursor.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace qv {

namespace {

// The move into the queue was sent, its answer lost, and the server did not answer
// afterwards.
struct QueuePlacementUnknown
{
};

constexpr int ExclamationStyle = 48;

// A record text read as a whole number the way the task editor writes them ("01", "3");
// anything else counts as 0.
int numberOf(const QString &text)
{
    bool ok = false;
    // The base is 10, so a leading zero does not mean octal: "08" gives 8, while "", "2a" and
    // "1.5" fail and give 0.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// CopyTaskFiles picks the files to copy with this test and SubmittedStepEnvironment rewrites their
// paths with it, so both must keep using the same one. The comparison respects case: a Format of
// "true" does not count.
bool isCopiedFileField(const EnvironRecord &field)
{
    return field.Format == QLatin1String("True") && field.Type.startsWith(u'2');
}

// What Format says does not matter here, only that it is not empty. The first character of Type
// keeps password fields ('0') apart from copied file fields ('2').
bool isPasswordField(const EnvironRecord &field)
{
    return field.Type.startsWith(u'0') && !field.Format.isEmpty();
}

// The names that become folders and files on the server must each be one component.
void checkTaskNames(const GeneralRecord &general)
{
    checkPathComponent(general.TaskName, QStringLiteral("Task name"));
    checkPathComponent(general.User, QStringLiteral("User"));
    checkPathComponent(general.Domain, QStringLiteral("Domain"));
}

// A name in the queue folder `inQueue` (ending in "\\") that no file holds, for the
// task file while it is written: "~COMPUTER-XXXXXX.tmp", which the server does not
// pick up.
QString unusedTemporaryName(const QString &inQueue, const QString &computer)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0;; ++attempt) {
        QString suffix;
        // sizeof also counts the terminating zero, so the bound is 62 and the index runs from 0 to
        // 61.
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QString path = inQueue + u'~' + computer + u'-' + suffix + QStringLiteral(".tmp");
        // The attempt limit ends the search: the name of attempt 100 is returned whatever stat
        // says. With 62 to the power of 6 suffixes, a second attempt is already rare.
        if (!ShareBackend::instance().stat(path) || attempt >= 100)
            return path;
    }
}

// The question before a copy replaces `existing` in the task folder with `source`.
QString replaceQuestion(const QString &source, const ShareEntry &existing)
{
    const QLocale locale;
    // The size is grouped as the user's locale does it, for instance "1,234,567 bytes" in English,
    // and the time is turned into local time. Without a valid time the second line is left out.
    auto describe = [&locale](qint64 size, const QDateTime &modified) {
        QString text = QStringLiteral("    %1 bytes").arg(locale.toString(size));
        if (modified.isValid())
            text += QStringLiteral("\n    modified on %1").arg(locale.toString(modified.toLocalTime(), QLocale::ShortFormat));
        return text;
    };
    const QFileInfo info(source);
    return QStringLiteral("This folder already contains a file named '%1'.").arg(existing.name) +
           QStringLiteral("\n\nWould you like to replace the existing file\n\n") +
           describe(existing.size, existing.modified) + QStringLiteral("\n\nwith this one?\n\n") +
           describe(info.size(), info.lastModified());
}

QString folderMessage(const QString &description)
{
    return QStringLiteral("Unable to connect to Quorvane Server.") + QStringLiteral("\n\n") + description;
}

} // namespace

// WriteQueuedTask takes the password to hex and back through this function and
// handOverPasswordText, so both have to use the same codec to end with the text they began with.
QByteArray handOverPasswordBytes(const QString &password)
{
    return AnsiCodec::instance().encode(password);
}

QString handOverPasswordText(const QByteArray &scrambled)
{
    return AnsiCodec::instance().decode(scrambled);
}

int GetStepExecuteMode(const StepRecords &steps, int step)
{
    // Steps count from 1 and the list from 0, so step 1 is steps[0]. A result of 0 can mean a
    // missing step, an unreadable mode or a mode that is really 0.
    if (step < 1 || step > steps.size())
        return 0;
    return numberOf(steps[step - 1].Execute);
}

bool IsStepExecuted(const StepRecords &steps, const QString &step)
{
    // Step "03" with Execute "1" gives 1 % 2 = 1 and runs; with Execute "2" it gives 0 and does
    // not. Step "00" becomes step 0, whose mode is 0.
    return GetStepExecuteMode(steps, numberOf(step)) % 2 == 1;
}

QString SubmittedStepEnvironment(const GeneralRecord &general, const EnvironRecords &fields, int step)
{
    QString environment;
    for (const EnvironRecord &field : fields) {
        // Compared as numbers, so "1" and "01" name the same step. WriteSubmittedTask asks for
        // steps from 1 upwards, so fields of step "00" enter no step's environment.
        if (numberOf(field.Step) != step)
            continue;
        QString value = field.Value;
        // Built on ServerPath and not on accessRoot(), because the path is meant for the server,
        // which does not go through its own share. With ServerPath "D:\Q\", domain DOM, user USER
        // and task T, the value "C:\in\a.txt" becomes "D:\Q\DOM\USER\T\a.txt". ServerPath has to
        // end in a separator, as none is added here.
        if (isCopiedFileField(field))
            value = general.ServerPath + general.Domain + u'\\' + general.User + u'\\' + general.TaskName + u'\\' +
                    GetFileName(field.Value);
        // Code 2 leads each entry, the first one included, so a step without fields gets an empty
        // text and two fields give two codes.
        environment += QChar(2);
        environment += isPasswordField(field) ? QStringLiteral("SETP ") : QStringLiteral("SET ");
        environment += field.Variable + u'=' + value;
    }
    return environment;
}

// For example "PC1-DOM-USER-T-42.qvf". The number is not padded, and it is the part placeInQueue
// changes when a name is taken.
QString SubmittedTaskFileName(const GeneralRecord &general, const QString &computer, int number)
{
    return computer + u'-' + general.Domain + u'-' + general.User + u'-' + general.TaskName + u'-' +
           QString::number(number) + QStringLiteral(".qvf");
}

// Keeps references and no copies: the four records must outlive this object, and what the stages
// change in them, such as step environments and client identity, is seen by the caller.
SubmitStages::SubmitStages(GeneralRecord &general, StepRecords &steps, TaskFileRecords &files,
                           EnvironRecords &fields)
    : m_general(general)
    , m_steps(steps)
    , m_files(files)
    , m_fields(fields)
{
}

// Destruction gives up the local server object but does not end a share connection; that stays
// with the caller, who asks madeConnection().
SubmitStages::~SubmitStages() = default;

qsizetype SubmitStages::fileCount() const
{
    // The stated count is held between 0 and the number of records present, so that loops never
    // index past the list: a count of 5 with 3 records gives 3, and -1 gives 0. fieldCount and
    // stepCount work alike.
    return std::min<qsizetype>(std::max<qint32>(m_general.NumberTaskFiles, 0), m_files.size());
}

qsizetype SubmitStages::fieldCount() const
{
    return std::min<qsizetype>(std::max<qint32>(m_general.NumberEnviron, 0), m_fields.size());
}

qsizetype SubmitStages::stepCount() const
{
    return std::min<qsizetype>(std::max<qint32>(m_general.NumberSteps, 0), m_steps.size());
}

bool SubmitStages::DetectLocalServer()
{
    // False has two meanings: the server is another computer, or it is this one and its object
    // could not be made, in which case the user has already had a message.
    m_localMode = CreateLocalServer(m_serverObject, m_general.Server);
    return m_localMode;
}

QString SubmitStages::accessRoot() const
{
    // Goes by the server's name and not by m_localMode, so the path does not depend on whether a
    // server object exists. Both forms must end in a separator, because taskFolderPath appends the
    // domain directly.
    return IsLocalComputer(m_general.Server) ? m_general.ServerPath : ShareRoot(m_general.Server);
}

QString SubmitStages::taskFolderPath() const
{
    return accessRoot() + m_general.Domain + u'\\' + m_general.User + u'\\' + m_general.TaskName + u'\\';
}

bool SubmitStages::CheckSubmitCredentials(QString &queueRoot)
{
    // Outside any try block: a password text that cannot be encoded throws QvError out of this
    // stage to the caller.
    const QByteArray password = handOverPasswordBytes(m_general.Password);
    bool connected = false;
    const QString root = GetServerQueuePath(m_general.Server, password, m_general.User, &connected);
    // Noted before the test for an empty root, so that a connection made by a call that then fails
    // is still ended. The "or" keeps the flag when the stage runs again and finds the share
    // already connected.
    m_madeConnection = m_madeConnection || connected;
    if (root.isEmpty())
        return false;
    // Set before the credentials are checked, so the caller has the root even when this returns
    // false because of them.
    queueRoot = root;
    return CheckServerCredentials(m_general.User, password, m_general.Domain, m_general.Server, root) == 1;
}

bool SubmitStages::EnsureJobFolder()
{
    try {
        // Checked before the first path is built from these names.
        checkTaskNames(m_general);
    } catch (const QvError &e) {
        ReportSubmitError(e.description(), ExclamationStyle);
        return false;
    }
    try {
        const QString controlFile = taskFolderPath() + TaskControlFileName;
        // The control file is the sign of a finished task folder; a folder without it is asked for
        // again.
        if (ServerFiles::fileExists(controlFile))
            return true;
        if (!RequestJobFolders(accessRoot()))
            return false;
        // The local server makes the folders during the call, so there is nothing to wait for. On
        // the share only a request was written, and the control file shows when it has been
        // carried out.
        if (m_localMode)
            return true;
        WaitCursor wait;
        // Each look follows a wait, as the request has only just been written; the last look comes
        // after 15 seconds. Running out of time returns false without a message from here.
        for (int poll = 0; poll < ControlFilePollCount; ++poll) {
            PollWaiter::instance().wait(ControlFilePollMilliseconds);
            if (ServerFiles::fileExists(controlFile))
                return true;
        }
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

bool SubmitStages::RequestJobFolders(const QString &root)
{
    try {
        if (m_localMode) {
            // m_localMode stays true after releaseServerObject(), so the object has to be tested
            // separately.
            if (!m_serverObject)
                throw QvError(QStringLiteral("The local Quorvane Server is not available."));
            // Parents come first, and a level is tried only when the one above succeeded:
            // "D:\Q\DOM", then "D:\Q\DOM\USER", then "D:\Q\DOM\USER\T".
            const QString level1 = m_general.ServerPath + m_general.Domain;
            const QString level2 = level1 + u'\\' + m_general.User;
            const QString level3 = level2 + u'\\' + m_general.TaskName;
            bool made = m_serverObject->MkPMDir(m_general.User, m_general.Domain, level1, QStringLiteral("1"));
            if (made)
                made = m_serverObject->MkPMDir(m_general.User, m_general.Domain, level2, QStringLiteral("2"));
            if (made)
                made = m_serverObject->MkPMDir(m_general.User, m_general.Domain, level3, QStringLiteral("3"));
            return made;
        }
        // True from here means only that the request was written; EnsureJobFolder does the
        // waiting. Only this branch uses `root`, the local one builds on ServerPath.
        WriteDirectoryRequest(root, m_general.ServerPath, m_general.TaskName, m_general.User, m_general.Domain);
        return true;
    } catch (const QvError &e) {
        showMessage(folderMessage(e.description()), MsgIcon::Exclamation);
        return false;
    }
}

bool SubmitStages::CopyTaskFiles()
{
    WaitCursor wait;
    try {
        if (m_general.NumberTaskFiles == 0 && m_general.NumberEnviron == 0)
            return true;

        QStringList sources;
        for (qsizetype i = 0; i < fileCount(); ++i)
            if (m_files[i].Copy == QLatin1String("1"))
                sources << m_files[i].LocalPath;
        for (qsizetype i = 0; i < fieldCount(); ++i) {
            const EnvironRecord &field = m_fields[i];
            // A file field of a step that does not run is not copied, and its file may be missing
            // without stopping the submission. The same holds for fields of step "00".
            if (isCopiedFileField(field) && IsStepExecuted(m_steps, field.Step))
                sources << field.Value;
        }

        // All sources are sorted into present and missing before anything is copied, so that the
        // user sees the whole list of missing files at once and the task folder is still
        // untouched.
        QStringList copies;
        QStringList missing;
        for (const QString &source : std::as_const(sources)) {
            // Only files count; a folder of that name is as good as missing.
            if (!source.isEmpty() && QFileInfo(source).isFile())
                copies << source;
            else
                missing << source;
        }
        if (!missing.isEmpty()) {
            QString text = QStringLiteral("Error: Following files do not exist:");
            for (const QString &path : std::as_const(missing))
                text += QStringLiteral("\r\n") + path;
            wait.restore();
            ReportSubmitError(text, ExclamationStyle);
            return false;
        }
        if (copies.isEmpty())
            return true;
        // CopyFilesToFolder shows a wait cursor of its own and takes it back before its questions,
        // so this one must not lie beneath it.
        wait.restore();
        return CopyFilesToFolder(copies, taskFolderPath());
    } catch (const std::exception &) {
        return false;
    }
}

bool SubmitStages::CopyFilesToFolder(const QStringList &listed, const QString &destination)
{
    WaitCursor wait;
    // A file listed twice is copied once.
    QStringList sources;
    QSet<QString> seen;
    for (const QString &source : listed) {
        // The absolute, cleaned path is the key, so "C:\d\x\..\a.txt" and "C:\d\a.txt" count as
        // one file. The first spelling listed is the one used.
        const QString key = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
        if (!seen.contains(key)) {
            seen.insert(key);
            sources << source;
        }
    }
    // Every name is checked before the first copy, so a bad one copies nothing.
    for (const QString &source : std::as_const(sources)) {
        const QString name = GetFileName(source);
        if (!isValidPathComponent(name)) {
            wait.restore();
            ReportSubmitError(QStringLiteral("The file name \"%1\" cannot be used on the server:").arg(name) +
                                  QStringLiteral("\r\n") + source,
                              ExclamationStyle);
            return false;
        }
    }
    // The server compares names ignoring case: two files whose names differ only so
    // would land on one copy in the task folder.
    QStringList clashing;
    QHash<QString, QStringList> byName;
    QStringList names; // in the order first listed
    // "C:\a\Data.txt" and "C:\b\DATA.TXT" both fold to "data.txt" and so form a group of two,
    // which is refused below. The hash has no order of its own, so `names` keeps the message in
    // the order of the list.
    for (const QString &source : std::as_const(sources)) {
        const QString name = GetFileName(source).toCaseFolded();
        if (!byName.contains(name))
            names << name;
        byName[name] << source;
    }
    for (const QString &name : std::as_const(names))
        if (byName.value(name).size() > 1)
            clashing << byName.value(name);
    if (!clashing.isEmpty()) {
        wait.restore();
        ReportSubmitError(QStringLiteral("Error: Following files have the same name and cannot be copied to the same "
                                         "task folder:") +
                              QStringLiteral("\r\n") + clashing.join(QStringLiteral("\r\n")),
                          ExclamationStyle);
        return false;
    }

    bool replaceAll = false;
    for (const QString &source : std::as_const(sources)) {
        const QString target = destination + GetFileName(source);
        // After "Yes to All" the target is not even looked up any more. The answer lasts for this
        // call only.
        if (!replaceAll) {
            // A copy an earlier submission left is replaced only when the user agrees,
            // as the shell's copy asks.
            const std::optional<ShareEntry> existing = ShareBackend::instance().stat(target);
            // A folder with the target's name raises no question; the copy is tried and any error
            // it throws is reported below.
            if (existing && existing->kind == ShareEntry::Kind::File) {
                wait.restore();
                switch (UiPrompts::instance().message(replaceQuestion(source, *existing), MsgIcon::Question,
                                                      MsgButtons::YesYesToAllNoCancel,
                                                      QStringLiteral("Confirm File Replace"))) {
                case MsgAnswer::YesToAll:
                    replaceAll = true;
                    break;
                case MsgAnswer::No:
                    // Inside the switch this continues the loop over the sources, so only this
                    // file is skipped.
                    continue; // the old copy stays
                case MsgAnswer::Yes:
                    break;
                default:
                    // Cancel ends the stage without a further message. Files copied before it stay
                    // in the task folder, as they also do when a later copy fails.
                    return false;
                }
            }
        }
        try {
            ServerFiles::copyFile(source, target);
        } catch (const QvError &e) {
            wait.restore();
            ReportSubmitError(QStringLiteral("Error: The file could not be copied to the server:") +
                                  QStringLiteral("\r\n") + source + QStringLiteral("\r\n\r\n") + e.description(),
                              ExclamationStyle);
            return false;
        }
    }
    return true;
}

bool SubmitStages::WriteQueuedTask(int number)
{
    const QString scrambled = m_general.Password;
    // The encoding can throw, but then nothing has been assigned and the record still holds its
    // old text. WriteSubmittedTask saves the password in whatever form the record has, so it
    // relies on this step having run.
    m_general.Password = HexEncode(handOverPasswordBytes(scrambled));
    bool written = false;
    try {
        written = WriteSubmittedTask(number);
    } catch (...) {
        // The record belongs to the caller, who needs the scrambled text again for another
        // attempt, so it is put back before the exception goes on.
        m_general.Password = handOverPasswordText(HexDecode(m_general.Password));
        throw;
    }
    m_general.Password = handOverPasswordText(HexDecode(m_general.Password));
    return written;
}

bool SubmitStages::WriteSubmittedTask(int number)
{
    try {
        // Each environment is built anew from the fields and replaces the old text, so submitting
        // the same records twice does not add entries twice. Index 0 is step 1.
        for (qsizetype s = 0; s < stepCount(); ++s)
            m_steps[s].Environment = SubmittedStepEnvironment(m_general, m_fields.mid(0, fieldCount()), int(s) + 1);
        // Has to come before the save, so that the task file carries the identity of this
        // workstation.
        FillClientIdentity(m_general);

        const QString computer = GetComputerNameText();
        try {
            checkTaskNames(m_general);
            checkPathComponent(computer, QStringLiteral("Computer name"));
            // Only the name of another computer becomes part of a path, "\\server\$JQ\", so only
            // then must it be a single component.
            if (!IsLocalComputer(m_general.Server))
                checkPathComponent(m_general.Server, QStringLiteral("Server"));
        } catch (const QvError &e) {
            ReportSubmitError(e.description(), ExclamationStyle);
            return false;
        }

        const QString inQueue = InQueuePath(m_general.Server, m_general.ServerPath);

        // Written under a name the server does not take (it picks up ".qvf" and ".urf"),
        // then moved into place, so that it never reads half a task. A queue folder
        // that is gone fails the write, which the task-file writer reports.
        QString temporary;
        const bool saved = SaveTaskWith(
            [&](const QByteArray &bytes, bool holdsPassword) {
                if (!ServerFiles::folderExists(inQueue))
                    throw QvError(QStringLiteral("Path not found"), ServerFiles::PathNotFound);
                // Stored outside the lambda before the write starts, so that a failed write can be
                // cleaned up below. It stays empty when the queue folder was not found, and then
                // there is nothing to remove.
                temporary = unusedTemporaryName(inQueue, computer);
                ServerFiles::writeAtomically(temporary, bytes,
                                             holdsPassword ? ServerFiles::Access::OwnerOnly : ServerFiles::Access::Shared);
            },
            m_general, m_steps, m_files, m_fields, false);
        if (!saved) {
            if (!temporary.isEmpty())
                ServerFiles::remove(temporary);
            return false;
        }
        QString placed;
        try {
            placed = placeInQueue(temporary, inQueue, number);
        } catch (const QueuePlacementUnknown &) {
            // Neither "placed" nor "not placed" would be true; the temporary stays, as
            // it may be the task's only file.
            ReportSubmitError(QueuePlacementUnknownText, ExclamationStyle);
            return false;
        } catch (const QvError &e) {
            // Here the task is known not to have reached the queue, so the temporary file can go
            // and another submission will not queue the task twice.
            ServerFiles::remove(temporary);
            ReportSubmitError(QStringLiteral("The task could not be placed in the server's queue.") +
                                  QStringLiteral("\n\n") + e.description(),
                              ExclamationStyle);
            return false;
        }
        // Set as soon as the file is in the queue, so it is filled even when the local server then
        // refuses the task.
        m_submittedFile = inQueue + placed;

        // The local server is told of the file by its bare name. For another computer, the file's
        // arrival in the queue folder is the whole hand-over.
        if (m_localMode) {
            if (!m_serverObject)
                return false;
            return m_serverObject->SubmitTask(placed);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString SubmitStages::placeInQueue(const QString &temporary, const QString &inQueue, int number)
{
    const QString computer = GetComputerNameText();
    for (int draw = 0;; ++draw) {
        const QString name = SubmittedTaskFileName(m_general, computer, number);
        // The move itself finds out whether the name is free. Looking first and moving afterwards
        // would leave a gap in which another submission could take the name.
        const NoReplaceRenameResult moved = ShareBackend::instance().renameNoReplace(temporary, inQueue + name);
        switch (moved.status) {
        case NoReplaceRenameResult::Status::Renamed:
            return name;
        case NoReplaceRenameResult::Status::NameTaken:
            // A task of the same name that the server has not taken yet: never
            // overwritten, a new number is drawn instead.
            if (draw + 1 >= SubmitNumberDraws)
                throw QvError(QStringLiteral("Every name tried for the task file is taken: ") + name);
            // The first try uses the caller's number, so up to 99 new ones are drawn before the
            // hundredth taken name ends in an error. The break leaves only the switch, and the
            // loop tries the new name.
            number = int(RandomSource::instance().bounded(SubmitNumberRange));
            break;
        case NoReplaceRenameResult::Status::Failed:
            throw QvError(moved.description, ServerFiles::PathFileAccessError);
        case NoReplaceRenameResult::Status::OutcomeUnknown:
            // The move is not simply sent again: it may have succeeded, and the temporary file
            // would then be gone.
            switch (lookForQueuedTask(temporary, inQueue, name)) {
            case Placement::Queued:
                return name;
            case Placement::NotQueued:
                throw QvError(moved.description, ServerFiles::PathFileAccessError);
            case Placement::Unknown:
                throw QueuePlacementUnknown();
            }
        }
    }
}

SubmitStages::Placement SubmitStages::lookForQueuedTask(const QString &temporary, const QString &inQueue,
                                                        const QString &name)
{
    // The listing gives bare names, so "\\SRV\$JQ\$InQ\~PC1-aB3xYz.tmp" is cut down to
    // "~PC1-aB3xYz.tmp".
    const QString temporaryName = temporary.mid(temporary.lastIndexOf(u'\\') + 1);
    for (int look = 0; look < QueueLookCount; ++look) {
        // The first look comes at once, so 30 looks have at most 29 waits between them.
        if (look > 0)
            PollWaiter::instance().wait(QueueLookMilliseconds);
        QList<ShareEntry> entries;
        try {
            entries = ShareBackend::instance().list(inQueue);
        } catch (const QvError &) {
            // A failed listing uses up one look. The first listing that succeeds decides the
            // result, so Unknown is returned only when all of them failed.
            continue; // not answering yet
        }
        const auto holds = [&](const QString &n) {
            return std::any_of(entries.cbegin(), entries.cend(),
                               [&](const ShareEntry &e) { return e.name.compare(n, Qt::CaseInsensitive) == 0; });
        };
        if (holds(name))
            return Placement::Queued;
        // The temporary's name is one the server never takes: gone, it was moved, and
        // the server has taken the queued file already.
        return holds(temporaryName) ? Placement::NotQueued : Placement::Queued;
    }
    return Placement::Unknown;
}

} // namespace qv
