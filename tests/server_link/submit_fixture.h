#pragma once

#include "core/ports/folder_tree_updates.h"
#include "core/task_records.h"
#include "core/text_scramblers.h"
#include "fixed_clock.h"
#include "hand_over_records.h"
#include "platform/locale_formats.h"
#include "server_link/job_submiter.h"
#include "server_link/submit_stages.h"
#include "server_link_fixture.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSignalSpy>

#include <memory>

namespace qv::test {

// A submission of the task Build of JOE in ACME to the server SRV, played by the
// server-link fixture's simulated server, which knows JOE with the password "secret".
// The task's files lie in a temporary folder (`local`). Every wait gives the server one
// tick; the files it finds in `$InQ` at each wait are kept before it takes them.
struct SubmitFixture : ServerLinkFixture
{
    QTemporaryDir localDir;
    QString local;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(8, 15, 30))};
    QString password;                   // the scrambled password as handed over
    std::unique_ptr<FixedRandom> random; // installed once the task was handed over
    LocaleFormats formats;
    QList<bool> folderTreeSwitches;

    QHash<QString, QByteArray> queued;  // name -> bytes of every task file seen in `$InQ`
    int stage = -1;                     // the stage whose picture changed last
    QHash<int, int> secondPolls;        // stage -> waits of one second during it

    SubmitFixture()
    {
        local = localDir.path();
        server->addAccount({QStringLiteral("JOE"), QStringLiteral("ACME"), QStringLiteral("secret"), true});
        formats.longTime = QStringLiteral("H:mm:ss");
        LocaleFormats::setCurrent(&formats);
        setFolderTreeAutoUpdateSink([this](bool on) { folderTreeSwitches << on; });
        waiter.onWait = [this](int, int ms) {
            if (ms == ControlFilePollMilliseconds)
                ++secondPolls[stage];
            keepQueuedFiles();
            if (serverTicks)
                server->tick();
        };
        writeAll(local + QStringLiteral("/build.cfg"), QByteArrayLiteral("jobs=4\n"));
        writeAll(local + QStringLiteral("/input.dat"), QByteArray(200'000, 'x'));
        password = scrambled(QStringLiteral("secret"));
        handOver();
        random = std::make_unique<FixedRandom>(7);
    }

    ~SubmitFixture()
    {
        random.reset();
        setFolderTreeAutoUpdateSink({});
        LocaleFormats::setCurrent(nullptr);
        SubmitGeneral = GeneralRecord();
        SubmitSteps.clear();
        SubmitFiles.clear();
        SubmitEnviron.clear();
    }

    static QString scrambled(const QString &plain)
    {
        return handOverPasswordText(ScrambleText(plain.toLatin1(), u"E"));
    }

    // The task as the task editor hands it over (its saved step environments included).
    void handOver()
    {
        GeneralRecord g = buildTaskGeneral(QStringLiteral("JOE"), password, QStringLiteral("ACME"));
        g.NumberSteps = 2;
        g.NumberTaskFiles = 2;
        g.NumberEnviron = 5;
        SubmitGeneral = g;

        auto step = [](const QString &name, const QString &command, const QString &dir, const QString &maxRc,
                       const QString &execute) {
            StepRecord s = buildTaskStep(name, command, dir, maxRc, execute);
            s.Environment = QStringLiteral("SET MODE=fast; ");
            return s;
        };
        SubmitSteps = {step(QStringLiteral("Compile"), QStringLiteral("make all"), QStringLiteral("C:\\Build"),
                            QStringLiteral("4"), QStringLiteral("3")),
                       step(QStringLiteral("Publish"), QStringLiteral("publish.cmd"), QStringLiteral("C:\\Out"),
                            QStringLiteral("0"), QStringLiteral("4"))};
        SubmitSteps[1].Environment.clear();

        SubmitFiles = {{local + QStringLiteral("/build.cfg"), QString(), QStringLiteral("1")},
                       {QStringLiteral("C:\\Ref\\notes.txt"), QString(), QStringLiteral("0")}};

        auto field = [](const QString &step, const QString &caption, const QString &variable, const QString &type,
                        const QString &value, const QString &format) {
            EnvironRecord e;
            e.Step = step;
            e.Caption = caption;
            e.Variable = variable;
            e.Type = type;
            e.Value = value;
            e.Format = format;
            return e;
        };
        SubmitEnviron = {
            field(QStringLiteral("00"), QStringLiteral("Release"), QStringLiteral("RELEASE"), QStringLiteral("0 - vText"),
                  QStringLiteral("2.1"), QString()),
            field(QStringLiteral("01"), QStringLiteral("Mode"), QStringLiteral("MODE"), QStringLiteral("0 - vText"),
                  QStringLiteral("fast"), QString()),
            field(QStringLiteral("01"), QStringLiteral("Key"), QStringLiteral("KEY"), QStringLiteral("0 - vText"),
                  QStringLiteral("0A1B2C3D4E5F"), QStringLiteral("Password")),
            field(QStringLiteral("01"), QStringLiteral("Input"), QStringLiteral("INPUT"), QStringLiteral("2 - vFile"),
                  local + QStringLiteral("/input.dat"), QStringLiteral("True")),
            field(QStringLiteral("02"), QStringLiteral("Target"), QStringLiteral("TARGET"), QStringLiteral("2 - vFile"),
                  QStringLiteral("/nowhere/target.bin"), QStringLiteral("True")),
        };
    }

    void keepQueuedFiles()
    {
        const QString inQ = srvFolder() + QStringLiteral("/$InQ/");
        for (const QString &name : QDir(inQ).entryList({QStringLiteral("*.qvf")}, QDir::Files))
            queued.insert(name, readAll(inQ + name));
    }

    // Follows the stages of a dialog, so that waits are counted per stage.
    void follow(JobSubmiter &dialog)
    {
        QObject::connect(&dialog, &JobSubmiter::pictureChanged, &dialog, [this](int k, int) { stage = k; });
    }

    QList<int> pictures(const JobSubmiter &dialog) const
    {
        QList<int> states;
        for (int k = 0; k < JobSubmiter::StageCount; ++k)
            states << dialog.pictureState(k);
        return states;
    }

    QString taskFolder() const
    {
        return server->taskFolder(QStringLiteral("ACME"), QStringLiteral("JOE"), QStringLiteral("Build"));
    }

    // Files left in `$InQ` (requests, task files, temporary files).
    QStringList inQueue() const
    {
        return QDir(srvFolder() + QStringLiteral("/$InQ")).entryList(QDir::Files | QDir::Hidden);
    }

    // Job folders of the task.
    QStringList jobs() const
    {
        return QDir(taskFolder()).entryList({QStringLiteral("0*")}, QDir::Dirs);
    }
};

} // namespace qv::test
