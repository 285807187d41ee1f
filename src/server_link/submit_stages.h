#pragma once

#include "core/task_records.h"
#include "platform/local_server_task.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace qv {

// Polls of a new task folder's control file: 15 waits of one second.
inline constexpr int ControlFilePollCount = 15;
inline constexpr int ControlFilePollMilliseconds = 1000;
// The pause after each stage, so that its picture is seen.
inline constexpr int StagePauseMilliseconds = 100;
// The number in a queued task file's name is drawn from 0 to 9998.
inline constexpr quint32 SubmitNumberRange = 9999;
// How often a new number is drawn when the queued name is taken.
inline constexpr int SubmitNumberDraws = 100;
// When the answer to the move into the queue was lost, the queue is looked at up to
// this many times, one second apart, until the server answers.
inline constexpr int QueueLookCount = 30;
inline constexpr int QueueLookMilliseconds = 1000;
// Said when the server never answered whether the task reached its queue.
inline const QString QueuePlacementUnknownText =
    QStringLiteral("The connection to the server was lost while the task was placed in its queue, and the server "
                   "did not answer afterwards: the task may have been queued. Look at the server's job list before "
                   "submitting it again.");
// The file a task folder holds once the server made it.
inline const QString TaskControlFileName = QStringLiteral("Quorvane.ctf");

// The hand-over's Password holds the scrambled password block decoded through the ANSI
// code page, whose table gives every byte a character of its own, so that every byte
// survives the text record. Encoding throws QvError for a text that is no such block.
QByteArray handOverPasswordBytes(const QString &password);
QString handOverPasswordText(const QByteArray &scrambled);

// The Execute mode of step `step` (1-based) read as a number; 0 when there is no such step.
int GetStepExecuteMode(const StepRecords &steps, int step);
// The step named by a field's Step text ("01") runs: its mode is odd. Step "00" (the
// whole task) and steps that do not exist do not run.
bool IsStepExecuted(const StepRecords &steps, const QString &step);

// The environment of step `step` (1-based) as the queued task carries it: for each of
// its fields, code 2, "SET " or "SETP " (a password field), the variable, "=" and the
// value; a file field to be copied points at its copy in the task folder.
QString SubmittedStepEnvironment(const GeneralRecord &general, const EnvironRecords &fields, int step);

// The queued task file's name: computer-domain-user-task-n.qvf.
QString SubmittedTaskFileName(const GeneralRecord &general, const QString &computer, int number);

// The work of the four stages of one submission, on the hand-over records the dialog
// passes in (they are changed in place as a submission changes them). Each stage
// returns whether it succeeded, after its own messages. Failures inside throw QvError
// only where the dialog reports them as unexpected.
class SubmitStages
{
public:
    SubmitStages(GeneralRecord &general, StepRecords &steps, TaskFileRecords &files, EnvironRecords &fields);
    ~SubmitStages();
    SubmitStages(const SubmitStages &) = delete;
    SubmitStages &operator=(const SubmitStages &) = delete;

    // Creates the local server object when the task's server is this computer.
    bool DetectLocalServer();
    bool localMode() const { return m_localMode; }

    // Stage 0: the queue path of the server (in `queueRoot`) and the task's credentials.
    bool CheckSubmitCredentials(QString &queueRoot);
    // True when stage 0 connected the share itself; only then does the submission end
    // that connection, so that the job monitor's connection to the server survives.
    bool madeConnection() const { return m_madeConnection; }

    // Stage 1: the task folder on the server, asked for when its control file is missing.
    bool EnsureJobFolder();
    bool RequestJobFolders(const QString &root);

    // Stage 2: the task's files and copied file fields into the task folder.
    bool CopyTaskFiles();
    bool CopyFilesToFolder(const QStringList &sources, const QString &destination);

    // Stage 3: the task file into the queue, with the password in its hex form while it
    // is written. `number` is the number drawn for its name.
    bool WriteQueuedTask(int number);
    bool WriteSubmittedTask(int number);
    // The queued task file as the server names it ("" until one was written).
    QString submittedFile() const { return m_submittedFile; }

    // Ends this submission's use of the local server object.
    void releaseServerObject() { m_serverObject.reset(); }

    // Where the task folder and the queue are reached from: the queue path for this
    // computer, "\\server\$JQ\" otherwise.
    QString accessRoot() const;
    // accessRoot() & domain\user\task\ .
    QString taskFolderPath() const;

private:
    qsizetype fileCount() const;
    qsizetype fieldCount() const;
    qsizetype stepCount() const;
    // The exclusive move of the written temporary file into the queue folder `inQueue`;
    // the final name.
    QString placeInQueue(const QString &temporary, const QString &inQueue, int number);
    // After a move whose answer was lost: whether the task is in the queue, as the
    // queue folder shows once the server answers.
    enum class Placement { Queued, NotQueued, Unknown };
    Placement lookForQueuedTask(const QString &temporary, const QString &inQueue, const QString &name);

    GeneralRecord &m_general;
    StepRecords &m_steps;
    TaskFileRecords &m_files;
    EnvironRecords &m_fields;
    bool m_localMode = false;
    bool m_madeConnection = false;
    std::unique_ptr<LocalServerTask> m_serverObject;
    QString m_submittedFile;
};

} // namespace qv
