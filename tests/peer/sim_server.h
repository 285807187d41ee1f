#pragma once

#include "platform/share_backend.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::peer {

// How the simulated server answers credential requests (one plan for all requests
// until changed).
struct AnswerPlan
{
    enum class Mode {
        Judge,       // "Granted" or "Denied" from the accounts table
        Deny,        // always "Denied"
        Text,        // the plan's text as the answer ("granted", a server message, ...)
        Empty,       // an answer file whose first field is empty
        None,        // the request is taken but never answered
        HalfWritten, // the answer file is left half-written for `delayTicks` ticks, then finished
    };
    Mode mode = Mode::Judge;
    QString text;
    int delayTicks = 0; // the answer (or its second half) appears this many ticks later
};

// How the simulated server answers DIRECTORY requests (task folders).
struct FolderPlan
{
    enum class Mode {
        Make,  // the folders and the control file at once
        Late,  // the request is taken, the folders appear `delayTicks` ticks later
        Never, // the request is taken and nothing is ever made
    };
    Mode mode = Mode::Make;
    int delayTicks = 0;
};

struct Account
{
    QString user;
    QString domain; // "" for an account local to the server
    QString password;
    bool active = true;
};

// The state of one job as Info.pmi shows it.
struct JobSpec
{
    QString domain;
    QString user;
    QString taskName;
    QString status = QStringLiteral("Waiting");
    int steps = 1;
    int runningStep = 0;
    QString reportFile; // "" means the task name
};

// A queue server played on a local folder laid out like its `$JQ` share:
// `$JobQ\QPath`, `$InQ\`, `$JobR\` and DOMAIN\USER\Task\JobID\ folders. It takes the
// request and task files the workstation drops into `$InQ`, answers them and
// writes its own files under a temporary name that it renames into place.
class SimServer : public ShareLogonGuard
{
public:
    // `queueRoot` is the folder as the server names it (what QPath says).
    explicit SimServer(QString folder, QString queueRoot = QStringLiteral("D:\\QUORVANE\\JQ\\"));

    QString folder() const { return m_folder; }
    QString queueRoot() const { return m_queueRoot; }
    // The queue root a local server object reports: the folder itself.
    QString localQueueRoot() const { return m_folder + u'\\'; }

    // Creates the share's folders and writes QPath (unless told to leave it out).
    void setUp(bool writeQPath = true);
    void writeQPath(const QByteArray &content);

    void addAccount(const Account &account) { m_accounts << account; }
    void setAcceptAnyPassword(bool accept) { m_acceptAny = accept; }
    void setAnswerPlan(const AnswerPlan &plan) { m_plan = plan; }
    void setFolderPlan(const FolderPlan &plan) { m_folderPlan = plan; }
    // Every task folder the server makes from now on holds a folder named `fileName`,
    // so that copying a task file of that name into it fails (after the files before it
    // were copied). "" stops it.
    void setCopyFailure(const QString &fileName) { m_copyFailure = fileName; }

    // Handles what waits in `$InQ` and finishes answers that are due. One call is one
    // tick of the server's clock. Returns the number of files handled.
    int tick();

    // Credential check as the server does it (also for the local object).
    QString validate(const QString &user, const QString &password, const QString &domain) const;
    // Creates a level of a task folder named as the server names it.
    bool makeTaskFolder(const QString &folder, const QString &level);
    // Takes a submitted task file from `$InQ` and makes its job; true when done.
    bool submitTaskFile(const QString &fileName);
    // Hold, Resume or Cancel of a job by its JobRowKey; false when there is no such job.
    bool controlJob(const QString &command, const QString &jobRowKey);

    // Adds a job with its folder, Info.pmi and reports; returns its Task ID.
    QString addJob(const JobSpec &job);
    // Rewrites a job's status line.
    bool setJobStatus(const QString &jobRowKey, const QString &status);
    // Moves jobs on: waiting ones start, running ones finish their steps.
    void advanceJobs();

    // Local folder of a task or job (case as created).
    QString taskFolder(const QString &domain, const QString &user, const QString &taskName) const;

    // What the server did, one line per request ("CREDENTIALS ANNA", "Hold 000002-T", ...).
    QStringList log() const { return m_log; }

    // ShareLogonGuard: a logon is accepted for a known account with its password.
    int checkLogon(const QString &server, const QString &user, const QString &password) override;
    bool needsConnection(const QString &server) const override { return m_needsConnection; }
    void setNeedsConnection(bool needs) { m_needsConnection = needs; }

    static QStringList parseRecord(const QString &line);
    static QString infoLine(const QString &label, const QString &value);

private:
    struct PendingAnswer
    {
        QString fileName;
        QByteArray content;
        int dueTick = 0;
    };

    void handleRequest(const QString &path);
    void answerCredentials(const QStringList &fields);
    QString localFolderOf(const QString &serverFolder) const;
    // Local job folders (all tasks), and the one of a JobRowKey ("" when none).
    QStringList jobFolders() const;
    QString findJobFolder(const QString &jobRowKey) const;
    QStringList readInfo(const QString &jobFolder) const;
    void writeInfo(const QString &jobFolder, const QStringList &lines) const;
    // Writes Info.pmi and keeps the status line of the job's task report in step with it.
    void writeInfoAndReport(const QString &jobFolder, const QStringList &lines) const;
    void writeReports(const QString &jobFolder, const JobSpec &job, const QString &id) const;
    void writeAtomically(const QString &path, const QByteArray &bytes) const;

    QString m_folder;
    QString m_queueRoot;
    QList<Account> m_accounts;
    bool m_acceptAny = false;
    bool m_needsConnection = false;
    AnswerPlan m_plan;
    QList<PendingAnswer> m_pending;
    struct PendingFolder
    {
        QString folder;
        QString level;
        int dueTick = 0;
    };
    QList<PendingFolder> m_pendingFolders;
    FolderPlan m_folderPlan;
    QString m_copyFailure;
    int m_tick = 0;
    QStringList m_log;
};

} // namespace qv::peer
