/*
 * Exercises the About box and the splash form through their child widgets, found by object name,
 * together with the search for a system information tool. frmAbout takes its launcher as a
 * pointer, so a fake one can decide whether a tool is found and started, while RecordingPrompts
 * holds the messages that result. The splash gets its status text directly through setStatus or
 * through a sink that setSplashStatusSink installs for the whole program. The last two tests use
 * the real SystemInfoLauncher, one of them with a changed environment.
 */
#include "core/ports/main_window_port.h"
#include "documents/frm_about.h"
#include "documents/frm_splash.h"
#include "desktop/separator_line.h"
#include "desktop/system_info_launcher.h"
#include "recording_prompts.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// Answers with preset values in place of a real search and starts no program. By default nothing
// is found and a start succeeds.
class FakeLauncher final : public SystemInfoLauncher
{
public:
    QString found;
    bool startWorks = true;
    QStringList started;

    QString findTool() const override { return found; }
    bool start(const QString &path) override
    {
        // Recorded before the result is returned, so a failed start is counted as an attempt too.
        started << path;
        return startWorks;
    }
};

// A missing label gives a text with its name in it instead of a null pointer access, so a failed
// comparison tells which label was not found.
QString labelText(const QWidget &w, const char *name)
{
    const auto *l = w.findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

} // namespace

class TestAboutSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aboutBoxTexts()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quorvane Workstation"));
        QCOMPARE(labelText(about, "lblVersion"), QStringLiteral("Version 2.0.0"));
        QVERIFY(labelText(about, "lblDisclaimer").startsWith(QStringLiteral("Warning: ")));
        QVERIFY(!labelText(about, "lblCopyRight").isEmpty());
        QVERIFY(about.findChild<VorLine *>(QStringLiteral("VorLine1")));
        QVERIFY(about.findChild<VorLine *>(QStringLiteral("VorLine2")));
        auto *ok = about.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // The default button of a dialog is the one that Enter presses.
        QVERIFY(ok->isDefault());
        auto *sysInfo = about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"));
        QVERIFY(sysInfo);
        QCOMPARE(sysInfo->text(), QStringLiteral("&System Info..."));
        // The program font on every control.
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblDisclaimer"))->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(sysInfo->font().family(), QStringLiteral("Tahoma"));
    }

    // Closes the same box twice, first with Escape and then with OK, so finished has to be counted
    // up to 2. The result is read after OK, when it must be Accepted.
    void okAndEscCloseTheBox()
    {
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QSignalSpy finished(&about, &QDialog::finished);
        QTest::keyClick(&about, Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!about.isVisible());

        about.show();
        about.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        QCOMPARE(finished.count(), 2);
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void sysInfoStartsTheFoundTool()
    {
        test::RecordingPrompts prompts;
        // Declared before the About box, which is given its address, so that it is destroyed after
        // it.
        FakeLauncher launcher;
        launcher.found = QStringLiteral("/usr/bin/hardinfo");
        frmAbout about(nullptr, &launcher);
        about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();
        QCOMPARE(launcher.started, QStringList{QStringLiteral("/usr/bin/hardinfo")});
        QVERIFY(prompts.messages().isEmpty());
    }

    // Both ways to fail lead to the same message with the path in quotes; when nothing was found
    // the quotes are empty.
    void sysInfoUnavailable_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("startWorks");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing found") << QString() << true
                                       << QStringLiteral("System Information Is Unavailable At This Time \"\"");
        QTest::newRow("start fails") << QStringLiteral("/opt/tools") << false
                                     << QStringLiteral("System Information Is Unavailable At This Time \"/opt/tools\"");
    }
    void sysInfoUnavailable()
    {
        QFETCH(QString, found);
        QFETCH(bool, startWorks);
        QFETCH(QString, message);
        test::RecordingPrompts prompts;
        FakeLauncher launcher;
        launcher.found = found;
        launcher.startWorks = startWorks;
        frmAbout about(nullptr, &launcher);
        // Called directly, without the button, to test the failure path by itself.
        about.StartSysInfo();
        // Without a path no start may be attempted; with one there is exactly one attempt, and it
        // is not repeated after failing.
        QCOMPARE(launcher.started.size(), found.isEmpty() ? 0 : 1);
        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).text, message);
        QCOMPARE(messages.at(0).icon, MsgIcon::None);
    }

    void splashTexts()
    {
        frmSplash splash;
        QCOMPARE(labelText(splash, "LabStat"), QStringLiteral("Loading Application..."));
        QVERIFY(!labelText(splash, "lblWarning").isEmpty());
        QVERIFY(!labelText(splash, "lblCopyRight").isEmpty());
        QVERIFY(splash.findChild<QLabel *>(QStringLiteral("Image1")));
        QVERIFY(splash.findChild<QFrame *>(QStringLiteral("Line1")));
        QVERIFY(splash.findChild<QFrame *>(QStringLiteral("Line2")));
        QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("LabStat"))->font().family(), QStringLiteral("Tahoma"));
        splash.setStatus(QStringLiteral("Creating Objects..."));
        QCOMPARE(labelText(splash, "LabStat"), QStringLiteral("Creating Objects..."));
    }

    // Compares the two forms with each other, so the version cannot be changed in one and
    // forgotten in the other.
    void splashAndAboutShowTheSameVersion()
    {
        frmSplash splash;
        frmAbout about;
        QCOMPARE(labelText(splash, "lblVersion"), labelText(about, "lblVersion"));
    }

    void loadProgressReachesTheSplashThroughTheSink()
    {
        frmSplash splash;
        splash.show();
        // The lambda holds a reference to the local splash, so the sink has to be removed before
        // the splash goes out of scope.
        setSplashStatusSink([&splash](const QString &text) { splash.setStatus(text); });
        showSplashStatus(QStringLiteral("Loading Settings..."));
        setSplashStatusSink({});
        QCOMPARE(splash.status(), QStringLiteral("Loading Settings..."));
        // With an empty sink the text is dropped without an error and the splash keeps its last
        // status.
        showSplashStatus(QStringLiteral("ignored without a sink"));
        QCOMPARE(splash.status(), QStringLiteral("Loading Settings..."));
    }

    void launcherCandidatesPreferTheDesktopsOwn()
    {
        // Only the head of the list is compared, so further candidates may follow. In both cases
        // hardinfo comes before the tools of the desktop.
        QCOMPARE(SystemInfoLauncher::candidates(QStringLiteral("KDE")).mid(0, 3),
                 (QStringList{QStringLiteral("hardinfo"), QStringLiteral("plasma-systemmonitor"), QStringLiteral("ksysguard")}));
        // XDG_CURRENT_DESKTOP may hold several names separated by colons, so GNOME has to be
        // recognised as one part of the value.
        QCOMPARE(SystemInfoLauncher::candidates(QStringLiteral("ubuntu:GNOME")).mid(0, 2),
                 (QStringList{QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor")}));
    }

    // Puts a small script under a known tool name into a temporary folder and makes that folder
    // the whole PATH, so the result does not depend on what is installed.
    void launcherFindsAToolInPath()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString tool = bin.filePath(QStringLiteral("gnome-system-monitor"));
        QFile f(tool);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        // A new file is not executable by default, and a search for programs skips files without
        // that permission.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        const QByteArray oldPath = qgetenv("PATH");
        const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", bin.path().toLocal8Bit());
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        const QString found = SystemInfoLauncher().findTool();
        // The second search uses a folder name that is not expected to exist, so no candidate can
        // be found and the result must be empty.
        qputenv("PATH", QDir::temp().filePath(QStringLiteral("qv-no-such-folder")).toLocal8Bit());
        const QString none = SystemInfoLauncher().findTool();
        // Restored before the checks, because a failing QCOMPARE returns from the function at once
        // and would leave the changed environment to whatever runs next.
        qputenv("PATH", oldPath);
        qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
        QCOMPARE(found, tool);
        QVERIFY(none.isEmpty());
        // A folder is no program: the About box then shows the unavailable message.
        QVERIFY(!SystemInfoLauncher().start(bin.path()));
    }
};

QTEST_MAIN(TestAboutSplash)
#include "test_about_splash.moc"
