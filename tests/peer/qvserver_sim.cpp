// qvserver-sim: plays a queue server on a local folder, for demonstrations and
// manual tests of the workstation.
//
//   qvserver-sim --folder DIR [--queue-root ROOT] [--accounts FILE | --accept-any]
//                [--interval MS] [--advance] [--seed-demo USER] [--register SERVER USER]
//                [--parent PID] [--once] [--folder-delay TICKS | --no-folders]
//                [--copy-failure NAME]
//
// The accounts file holds one account per line: user,domain,password (an empty
// domain for an account local to the server).

#include "core/settings_store.h"
#include "sim_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

// Returns false only when the file does not open; lines of another form are passed over without a
// word, and an empty file counts as read.
bool loadAccounts(qv::peer::SimServer &server, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!f.atEnd()) {
        // "anna,,pw" gives anna, an empty domain and pw. A comma in the password would make four
        // parts and the line would be skipped; trimming removes the line end together with any
        // blanks that close the password.
        const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(u',');
        if (parts.size() == 3 && !parts[0].isEmpty())
            server.addAccount({parts[0], parts[1], parts[2], true});
    }
    return true;
}

void seedDemo(qv::peer::SimServer &server, const QString &user)
{
    const QString domain = QStringLiteral("$LOCALS$");
    // The folder of the first demo task serves as the mark of an earlier run, so restarting on the
    // same folder does not pile up jobs. The path is tested for being empty first because QDir
    // takes an empty path as the current directory, which exists.
    if (!server.taskFolder(domain, user, QStringLiteral("Nightly Backup")).isEmpty() &&
        QDir(server.taskFolder(domain, user, QStringLiteral("Nightly Backup"))).exists())
        return; // seeded on an earlier run
    using qv::peer::JobSpec;
    server.addJob(JobSpec{domain, user, QStringLiteral("Nightly Backup"), QStringLiteral("Completed"), 3, 3, {}});
    server.addJob(JobSpec{domain, user, QStringLiteral("Nightly Backup"), QStringLiteral("Completed"), 3, 3, {}});
    server.addJob(JobSpec{domain, user, QStringLiteral("Nightly Backup"), QStringLiteral("Failed - RC 8 > 4"), 3, 2, {}});
    server.addJob(JobSpec{domain, user, QStringLiteral("Report Export"), QStringLiteral("Running"), 4, 2,
                          QStringLiteral("Export")});
    server.addJob(JobSpec{domain, user, QStringLiteral("Report Export"), QStringLiteral("Waiting"), 4, 0,
                          QStringLiteral("Export")});
}

// Writes the two settings that lead the workstation here: the server name mapped to the folder,
// and a profile for the user. The first keeps the name as it was given.
void registerDemo(const QString &serverName, const QString &user, const QString &folder)
{
    qv::SaveRegSetting(QStringLiteral("ShareMap"), serverName, folder, qv::RegType::Text);
    // The parts are joined by a slash and a backslash and then put in upper case: srv and ANNA
    // give SRV/\$LOCALS$/\ANNA. The middle part is the same domain that seedDemo() files its jobs
    // under.
    const QString profile = (serverName + QStringLiteral("/\\$LOCALS$/\\") + user).toUpper();
    qv::SaveRegSetting(qv::RegSection::Profiles, profile, QString(), qv::RegType::Text);
}

} // namespace

// Prepares the folder, accounts and demo data first and only then handles requests, either in one
// pass or on a timer. Exit code 2 means a missing --folder or an unreadable accounts file.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvserver-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Quorvane queue server on a local folder."));
    parser.addHelpOption();
    const QCommandLineOption folderOpt(QStringLiteral("folder"), QStringLiteral("Folder that plays the $JQ share."),
                                       QStringLiteral("dir"));
    const QCommandLineOption rootOpt(QStringLiteral("queue-root"), QStringLiteral("Queue path as the server names it."),
                                     QStringLiteral("root"), QStringLiteral("D:\\QUORVANE\\JQ\\"));
    const QCommandLineOption accountsOpt(QStringLiteral("accounts"), QStringLiteral("Accounts file (user,domain,password)."),
                                         QStringLiteral("file"));
    const QCommandLineOption anyOpt(QStringLiteral("accept-any"), QStringLiteral("Grant every credential request."));
    const QCommandLineOption intervalOpt(QStringLiteral("interval"), QStringLiteral("Milliseconds between ticks."),
                                         QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption advanceOpt(QStringLiteral("advance"), QStringLiteral("Move jobs on every few ticks."));
    const QCommandLineOption seedOpt(QStringLiteral("seed-demo"), QStringLiteral("Create demo jobs for this user."),
                                     QStringLiteral("user"));
    const QCommandLineOption registerOpt(QStringLiteral("register"),
                                         QStringLiteral("Map this server name to the folder in the workstation's settings."),
                                         QStringLiteral("server"));
    const QCommandLineOption parentOpt(QStringLiteral("parent"), QStringLiteral("Stop when this process ends."),
                                       QStringLiteral("pid"));
    const QCommandLineOption onceOpt(QStringLiteral("once"), QStringLiteral("Handle what is waiting and stop."));
    const QCommandLineOption folderDelayOpt(QStringLiteral("folder-delay"),
                                            QStringLiteral("Make requested task folders this many ticks late."),
                                            QStringLiteral("ticks"));
    const QCommandLineOption noFoldersOpt(QStringLiteral("no-folders"),
                                          QStringLiteral("Take task-folder requests and never make the folders."));
    const QCommandLineOption copyFailureOpt(QStringLiteral("copy-failure"),
                                            QStringLiteral("Block the copy of task files of this name."),
                                            QStringLiteral("name"));
    parser.addOptions({folderOpt, rootOpt, accountsOpt, anyOpt, intervalOpt, advanceOpt, seedOpt, registerOpt,
                       parentOpt, onceOpt, folderDelayOpt, noFoldersOpt, copyFailureOpt});
    // Ends the program by itself for --help or an unknown option, so the code below sees only
    // options declared above.
    parser.process(app);

    if (!parser.isSet(folderOpt)) {
        fputs("qvserver-sim: --folder is required\n", stderr);
        return 2;
    }
    // Made absolute because --register stores this path in the settings, where a program started
    // from another directory reads it.
    const QString folder = QDir(parser.value(folderOpt)).absolutePath();
    QDir().mkpath(folder);
    qv::peer::SimServer server(folder, parser.value(rootOpt));
    server.setUp();
    server.setAcceptAnyPassword(parser.isSet(anyOpt));
    if (parser.isSet(accountsOpt) && !loadAccounts(server, parser.value(accountsOpt))) {
        fputs("qvserver-sim: cannot read the accounts file\n", stderr);
        return 2;
    }
    // When both options are given, --no-folders wins. A delay that is not a number becomes 0
    // ticks.
    if (parser.isSet(noFoldersOpt))
        server.setFolderPlan({qv::peer::FolderPlan::Mode::Never, 0});
    else if (parser.isSet(folderDelayOpt))
        server.setFolderPlan({qv::peer::FolderPlan::Mode::Late, parser.value(folderDelayOpt).toInt()});
    server.setCopyFailure(parser.value(copyFailureOpt));
    // Without --seed-demo this is empty and no jobs are made. Otherwise the jobs and the
    // registered profile use the same upper-case name; DEMO is used only for a profile without
    // demo jobs.
    const QString demoUser = parser.value(seedOpt).toUpper();
    if (!demoUser.isEmpty())
        seedDemo(server, demoUser);
    if (parser.isSet(registerOpt))
        registerDemo(parser.value(registerOpt), demoUser.isEmpty() ? QStringLiteral("DEMO") : demoUser, folder);

    // Comes after seeding and registering, so --once can also be used just to prepare a folder. It
    // makes a single pass and needs no event loop.
    if (parser.isSet(onceOpt)) {
        server.tick();
        return 0;
    }

    // A missing or unreadable number gives 0, which turns the watch on the parent off.
    const qint64 parent = parser.value(parentOpt).toLongLong();
    const bool advance = parser.isSet(advanceOpt);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means that
        // it is gone; a refusal for lack of rights still proves it is there. The test for a
        // positive number matters because kill() takes 0 and negative numbers as process groups.
        if (parent > 0 && ::kill(pid_t(parent), 0) != 0 && errno == ESRCH) {
            QCoreApplication::quit();
            return;
        }
        server.tick();
        // Ticks are counted only with --advance. Jobs move on at ticks 5, 10, 15 and so on, which
        // at the default interval is every five seconds, and after that tick's requests have been
        // handled.
        if (advance && ++ticks % 5 == 0)
            server.advanceJobs();
    });
    // At least 50 ms, so --interval 10, or text that is not a number and reads as 0, does not keep
    // the process busy without a pause.
    timer.start(std::max(50, parser.value(intervalOpt).toInt()));
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    return app.exec();
}
