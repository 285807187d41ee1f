#include "core/task_file_type.h"
#include "desktop/help_provider.h"
#include "explorer_controls/explorer_contract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The registration an installed copy carries: the one a program run from its build
// folder writes for its user, naming the program without a folder.
XdgFileType installedType()
{
    XdgFileType type = TaskFileType(QString());
    type.programPath = QStringLiteral("qvwork");
    return type;
}

} // namespace

// Installs the build into a temporary prefix with `cmake --install` and checks the copy
// there as an administrator would find it: every file in its place, and the program,
// started from that prefix in a folder outside the build tree, loading its control
// library by ProgID and finding its help pages there rather than in the build tree.
class TestInstalledProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;
    QTemporaryDir m_work;

    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QVERIFY(m_work.isValid());
        const QString buildDir = QDir(QStringLiteral(QV_BUILD_DIR)).canonicalPath();
        QVERIFY2(!QDir(m_work.path()).canonicalPath().startsWith(buildDir + u'/'),
                 "the program must start outside the build tree");

        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(QV_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(QV_BUILD_DIR), QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.waitForStarted(), "cmake could not be started");
        QVERIFY2(install.waitForFinished(240000), "cmake --install did not finish");
        const QByteArray output = install.readAll();
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, output.constData());
    }

    void everyFileInItsPlace_data()
    {
        QTest::addColumn<QString>("path");
        const QString data = QStringLiteral(QV_INSTALL_DATADIR);
        QTest::newRow("program") << QStringLiteral(QV_INSTALL_BINDIR "/qvwork");
        QTest::newRow("control library") << QStringLiteral(QV_INSTALL_CONTROLSDIR "/libshelvix.so");
        QTest::newRow("SMB helper") << QStringLiteral(QV_INSTALL_SMBHELPERDIR "/qvsmbhelper");
        QTest::newRow("help contents") << QStringLiteral(QV_INSTALL_HELPDIR "/index.html");
        QTest::newRow("help page") << QStringLiteral(QV_INSTALL_HELPDIR "/document_editor.html");
        QTest::newRow("desktop entry") << data + QStringLiteral("/applications/quorvane-workstation.desktop");
        QTest::newRow("mime package") << data + QStringLiteral("/mime/packages/application-x-quorvane-task.xml");
        QTest::newRow("program icon") << data + QStringLiteral("/icons/hicolor/scalable/apps/quorvane-workstation.svg");
        QTest::newRow("file icon")
            << data + QStringLiteral("/icons/hicolor/scalable/mimetypes/application-x-quorvane-task.svg");
        QTest::newRow("manual page") << QStringLiteral(QV_INSTALL_MANDIR "/man1/qvwork.1.gz");
        QTest::newRow("copyright") << data + QStringLiteral("/doc/quorvane-workstation/copyright");
        QTest::newRow("changelog") << data + QStringLiteral("/doc/quorvane-workstation/changelog.gz");
    }
    void everyFileInItsPlace()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(installed(path)));
    }

    // The system-wide files are the ones the program registers for a user, byte for byte,
    // apart from the program being named without its folder.
    void registrationIsTheUsersOneSystemWide_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("content");
        const XdgFileType type = installedType();
        const QString data = m_prefix.filePath(QStringLiteral(QV_INSTALL_DATADIR));
        QTest::newRow("desktop entry") << XdgRegistration::desktopEntryPath(type, data) << XdgRegistration::desktopEntry(type);
        QTest::newRow("mime package") << XdgRegistration::mimePackagePath(type, data) << XdgRegistration::mimePackage(type);
        QTest::newRow("program icon") << XdgRegistration::appIconPath(type, data) << type.appIconSvg;
        QTest::newRow("file icon") << XdgRegistration::typeIconPath(type, data) << type.typeIconSvg;
    }
    void registrationIsTheUsersOneSystemWide()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        QCOMPARE(readFile(path), content);
    }

    void installedProgramFindsItsControlsAndHelpInItsPrefix()
    {
        const QString work = m_work.path();
        const QString home = work + QStringLiteral("/home");
        const QString runtime = work + QStringLiteral("/run");
        for (const QString &dir : {home, runtime})
            QVERIFY(QDir().mkpath(dir));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // A home, settings and instance socket of its own: the copy must neither hand its
        // start to a workstation already running nor touch the user's desktop.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qv.controls.info=true;qv.help.info=true"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("TMPDIR"), work);

        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work);
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(10000);
        });
        program.start(installed(QStringLiteral(QV_INSTALL_BINDIR "/qvwork")), {});
        QVERIFY2(program.waitForStarted(), "the installed program could not be started");

        // The help folder is found before the main window loads, the control library
        // while it loads; both are reported once. (A QTRY that fails waits three times
        // its timeout: this one stays within the test's time limit.)
        static const QRegularExpression helpLine(QStringLiteral("help folder (.+)$"),
                                                 QRegularExpression::MultilineOption);
        static const QRegularExpression controlLine(QStringLiteral("control library for (\\S+) loaded from (.+)$"),
                                                    QRegularExpression::MultilineOption);
        const QString explorerView = QString::fromLatin1(shelvix::ExplorerViewProgId);
        QString log;
        const auto reported = [&] {
            log += QString::fromLocal8Bit(program.readAllStandardError());
            return (helpLine.match(log).hasMatch() && log.contains(explorerView))
                || program.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(reported(), qPrintable(log), 60000);
        QVERIFY2(program.state() == QProcess::Running, qPrintable(QStringLiteral("the program ended:\n") + log));

        const QString controls = installed(QStringLiteral(QV_INSTALL_CONTROLSDIR "/libshelvix.so"));
        bool explorerViewLoaded = false;
        for (auto it = controlLine.globalMatch(log); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QCOMPARE(m.captured(2), controls);
            explorerViewLoaded = explorerViewLoaded || m.captured(1) == explorerView;
        }
        QVERIFY2(explorerViewLoaded, qPrintable(log));

        const QString helpFolder = helpLine.match(log).captured(1);
        QCOMPARE(helpFolder, installed(QStringLiteral(QV_INSTALL_HELPDIR)));
        QCOMPARE(HelpTopicPath(helpFolder, QStringLiteral("Document Editor")),
                 helpFolder + QStringLiteral("/document_editor.html"));

        // Registered system-wide by its install: nothing of the user's own.
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local/share/applications/quorvane-workstation.desktop")));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local/share/mime/packages/application-x-quorvane-task.xml")));
    }
};

QTEST_GUILESS_MAIN(TestInstalledProgram)
#include "test_installed_program.moc"
