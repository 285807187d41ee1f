/*
 * Checks how the task file type is registered with a Linux desktop under the XDG data folder:
 * which icons, MIME package and desktop entry are written, with what text, and which update tools
 * are called afterwards. Before each test XDG_DATA_HOME is pointed at an emptied temporary folder,
 * and it is put back afterwards, so registration works there instead of in the user's own data.
 * The tools are not run: a ToolLog stands in for them and notes each call as text. Most tests
 * register, then compare the result lists, the files on disk and the noted calls.
 */
#include "core/task_file_type.h"

#include "permissions_bind_scope.h"
#include "platform/install_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace qv;

namespace {

// A file that cannot be opened gives an empty array, so a missing file shows up as a failed
// comparison of contents.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Notes tool calls instead of starting programs. The arguments are joined with a bar, so their
// boundaries stay visible: program "p" with "-q" and "/x y" is noted as "p -q|/x y".
struct ToolLog
{
    QStringList calls;
    XdgRegistration::ToolRunner runner()
    {
        // The lambda holds a pointer to this log, so the log must outlive the runner and stay
        // where it is.
        return [this](const QString &program, const QStringList &args) {
            calls << program + QLatin1Char(' ') + args.join(QLatin1Char('|'));
        };
    }
};

} // namespace

class TestTaskFileType : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Empty stands both for a variable that was not set and for one set to nothing; cleanup()
    // unsets it in either case.
    QByteArray m_oldDataHome;

private Q_SLOTS:
    // QTest calls this before each test function and each data row. The one QTemporaryDir serves
    // the whole class, so its folder is deleted and made anew here; otherwise files of an earlier
    // test would make a later registration find nothing to change.
    void init()
    {
        QVERIFY(m_home.isValid());
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
    }
    // Runs after a failed test too, so a value that a test has put into XDG_DATA_HOME does not
    // reach the next one.
    void cleanup()
    {
        if (m_oldDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    void dataHomeFollowsTheEnvironment()
    {
        QCOMPARE(XdgRegistration::dataHome(), QDir::cleanPath(m_home.path()));
        // The XDG rules accept only absolute paths in this variable. A relative one counts as not
        // set, which leads to the default below the home folder.
        qputenv("XDG_DATA_HOME", "relative/ignored");
        QCOMPARE(XdgRegistration::dataHome(), QDir::homePath() + QStringLiteral("/.local/share"));
    }

    void testModeKeepsTheUsersDesktopAlone()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard turns test
        // mode off on that way out as well, or later tests would resolve their data folder under
        // .qttest.
        const auto restore = qScopeGuard([] { QStandardPaths::setTestModeEnabled(false); });
        const QString home = XdgRegistration::dataHome();
        QCOMPARE(home, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        QVERIFY2(home.contains(QLatin1String("/.qttest/")), qPrintable(home));
        // XDG_DATA_HOME still names the temporary folder here, so this shows that test mode takes
        // precedence over the variable.
        QVERIFY(home != QDir::cleanPath(m_home.path()));
    }

    void writesMimePackageAndDesktopEntry()
    {
        ToolLog tools;
        const XdgRegistrationResult r = RegisterTaskFileType(QStringLiteral("/opt/qv"), XdgRegistration::dataHome(), tools.runner());
        const QString mime = m_home.filePath(QStringLiteral("mime/packages/application-x-quorvane-task.xml"));
        const QString desktop = m_home.filePath(QStringLiteral("applications/quorvane-workstation.desktop"));
        const QString appIcon = m_home.filePath(QStringLiteral("icons/hicolor/scalable/apps/quorvane-workstation.svg"));
        const QString typeIcon =
            m_home.filePath(QStringLiteral("icons/hicolor/scalable/mimetypes/application-x-quorvane-task.svg"));
        // The comparison includes the order: both icons come first, then the MIME package, then
        // the desktop entry.
        QCOMPARE(r.changedFiles, (QStringList{appIcon, typeIcon, mime, desktop}));
        QVERIFY(r.failedFiles.isEmpty());
        // The program and its files have images of their own.
        for (const QString &icon : {appIcon, typeIcon}) {
            const QByteArray svg = readFile(icon);
            QVERIFY2(svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\"") && svg.endsWith("</svg>\n"),
                     qPrintable(icon));
        }
        QVERIFY(readFile(appIcon) != readFile(typeIcon));

        QCOMPARE(readFile(mime),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"application/x-quorvane-task\">\n"
                            "    <comment>Quorvane File</comment>\n"
                            "    <glob pattern=\"*.qvf\"/>\n"
                            "    <icon name=\"application-x-quorvane-task\"/>\n"
                            "    <generic-icon name=\"text-x-generic\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n"));
        // The text is compared byte for byte. Exec is the given folder plus the program name,
        // followed by %F, which the desktop replaces with the list of chosen files.
        QCOMPARE(readFile(desktop),
                 QByteArray("[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Quorvane Workstation\n"
                            "Comment=Quorvane File\n"
                            "Exec=/opt/qv/qvwork %F\n"
                            "Icon=quorvane-workstation\n"
                            "MimeType=application/x-quorvane-task;\n"
                            "Terminal=false\n"
                            "NoDisplay=true\n"));
        // Each tool gets the top folder it indexes, "mime" rather than "mime/packages". Comparing
        // the whole list also shows that no third tool was called.
        QCOMPARE(tools.calls, (QStringList{QStringLiteral("update-mime-database ") + m_home.filePath(QStringLiteral("mime")),
                                           QStringLiteral("update-desktop-database ")
                                               + m_home.filePath(QStringLiteral("applications"))}));
    }

    void anIconCacheOfTheUserIsRenewedButNoneIsMade()
    {
        ToolLog tools;
        RegisterTaskFileType(QStringLiteral("/opt/qv"), XdgRegistration::dataHome(), tools.runner());
        // The calls are joined into one text, so the tool's name would be found in whichever call
        // it stood.
        QVERIFY(!tools.calls.join(u' ').contains(QStringLiteral("gtk-update-icon-cache")));
        QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("icons/hicolor/icon-theme.cache"))));

        // With a cache there, changed icons renew it.
        QDir(m_home.path()).removeRecursively();
        // The folder was just wiped so that the icons count as changed again; with the icons of
        // the first run still in place there would be no reason to renew a cache. The theme folder
        // must exist before the cache file can be created in it.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("icons/hicolor"))));
        QFile cache(m_home.filePath(QStringLiteral("icons/hicolor/icon-theme.cache")));
        // Opening for writing creates the file with no content. That is enough, since its presence
        // is what makes the difference.
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        tools.calls.clear();
        RegisterTaskFileType(QStringLiteral("/opt/qv"), XdgRegistration::dataHome(), tools.runner());
        // The cache is renewed before the other tools are called. Reading with value(0) yields an
        // empty string if nothing was called, so the test then fails instead of stopping on an
        // index out of range.
        QCOMPARE(tools.calls.value(0), QStringLiteral("gtk-update-icon-cache -q|-t|-f|") +
                                           m_home.filePath(QStringLiteral("icons/hicolor")));
    }

    // A desktop entry needs two layers of escaping. First the argument is put in double quotes if
    // it holds a reserved character, with a backslash before each quote, backslash, dollar or
    // backtick in it; then each backslash is doubled, as for any string value in the file. The C++
    // literals add a third layer on top.
    void execEscaping_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written"); // as it stands in the file
        QTest::newRow("plain") << "/opt/qv/qvwork" << "/opt/qv/qvwork";
        // The blank and the quote both call for quoting. The inner quote gets one backslash, and
        // the second layer makes it two, so q"v stands in the file as q\\"v.
        QTest::newRow("blank and quote") << "/opt/my apps/q\"v/qvwork" << "\"/opt/my apps/q\\\\\"v/qvwork\"";
        // One backslash becomes two by quoting and four by the string escaping.
        QTest::newRow("backslash") << "/opt/a\\b" << "\"/opt/a\\\\\\\\b\"";
        QTest::newRow("dollar and backtick") << "/opt/$x`y" << "\"/opt/\\\\$x\\\\`y\"";
        // A percent sign begins a field code such as %F, so it is doubled. It is not a reserved
        // character, so the path stays without quotes.
        QTest::newRow("percent") << "/opt/100%/qvwork" << "/opt/100%%/qvwork";
        // The apostrophe is reserved and forces the quotes, but takes no backslash within them.
        QTest::newRow("apostrophe") << "/opt/it's/qvwork" << "\"/opt/it's/qvwork\"";
    }
    void execEscaping()
    {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(XdgRegistration::execArgument(argument), written);
    }

    void programFolderWithBlankAndQuote()
    {
        ToolLog tools;
        const QString folder = QStringLiteral("/home/u/Quorvane \"beta\"");
        RegisterTaskFileType(folder, XdgRegistration::dataHome(), tools.runner());
        const QByteArray entry = readFile(m_home.filePath(QStringLiteral("applications/quorvane-workstation.desktop")));
        // The quotes surround the folder and the program name together, while %F stays outside,
        // because field codes are not allowed within a quoted argument. The line breaks at both
        // ends of the pattern make it match the whole line.
        QVERIFY2(entry.contains("\nExec=\"/home/u/Quorvane \\\\\"beta\\\\\"/qvwork\" %F\n"), entry.constData());
    }

    void nothingRewrittenWhenUnchanged()
    {
        ToolLog tools;
        RegisterTaskFileType(QStringLiteral("/opt/qv"), XdgRegistration::dataHome(), tools.runner());
        const QString desktop = m_home.filePath(QStringLiteral("applications/quorvane-workstation.desktop"));
        const QString mime = m_home.filePath(QStringLiteral("mime/packages/application-x-quorvane-task.xml"));
        // Mark both files so that a rewrite would show.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        for (const QString &path : {desktop, mime}) {
            QFile f(path);
            // The file has to be open for its time to be set. ReadWrite keeps the content, whereas
            // WriteOnly alone would truncate it and give the next registration a real difference
            // to repair.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // Drops the calls of the first registration, so that the list shows those of the second
        // one alone.
        tools.calls.clear();

        const XdgRegistrationResult again = RegisterTaskFileType(QStringLiteral("/opt/qv"), XdgRegistration::dataHome(), tools.runner());
        QVERIFY(again.changedFiles.isEmpty());
        QVERIFY(tools.calls.isEmpty());
        QCOMPARE(QFileInfo(desktop).lastModified(), old);
        QCOMPARE(QFileInfo(mime).lastModified(), old);

        // Moving the program rewrites the entry, and only the entry.
        const XdgRegistrationResult moved = RegisterTaskFileType(QStringLiteral("/srv/qv"), XdgRegistration::dataHome(), tools.runner());
        QCOMPARE(moved.changedFiles, QStringList{desktop});
        QVERIFY(readFile(desktop).contains("Exec=/srv/qv/qvwork %F"));
        // The log was still empty after the second registration, so this one call belongs to the
        // move. The MIME package does not name the program folder, hence its database is left
        // alone.
        QCOMPARE(tools.calls.size(), 1);
        QVERIFY(tools.calls.at(0).startsWith(QStringLiteral("update-desktop-database ")));
    }

    // An installed copy is registered system-wide; an entry of the user's own with the
    // same name would hide that one (and outlive the package). A copy run from a folder
    // whose prefix lacks the system-wide entry still registers itself.
    void installedCopyLeavesTheUserRegistrationAlone_data()
    {
        QTest::addColumn<bool>("systemWideEntry");
        QTest::newRow("installed with its registration") << true;
        QTest::newRow("run from a folder of its own") << false;
    }
    void installedCopyLeavesTheUserRegistrationAlone()
    {
        QFETCH(bool, systemWideEntry);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString systemEntry = InstalledDataFolder(bin) + QStringLiteral("/applications/quorvane-workstation.desktop");
        // Makes sure that the derived folder lies inside the temporary prefix before anything is
        // created there. The added slash keeps a neighbour from matching, as /tmp/ab would match
        // the bare prefix /tmp/a.
        QVERIFY2(systemEntry.startsWith(QDir::cleanPath(prefix.path()) + u'/'), qPrintable(systemEntry));
        if (systemWideEntry) {
            QVERIFY(QDir().mkpath(QFileInfo(systemEntry).absolutePath()));
            QFile entry(systemEntry);
            QVERIFY(entry.open(QIODevice::WriteOnly));
            // The file closes at the end of this block, so the entry is on disk before the
            // registration looks for it.
            entry.write("[Desktop Entry]\n");
        }
        ToolLog tools;
        const XdgRegistrationResult r = RegisterTaskFileType(bin, XdgRegistration::dataHome(), tools.runner());
        const QString userEntry = m_home.filePath(QStringLiteral("applications/quorvane-workstation.desktop"));
        // The flag decides all three outcomes: with a system-wide entry there is no user entry, no
        // changed file and no tool call; without it there is each of them.
        QCOMPARE(QFileInfo::exists(userEntry), !systemWideEntry);
        QCOMPARE(r.changedFiles.isEmpty(), systemWideEntry);
        QCOMPARE(tools.calls.isEmpty(), systemWideEntry);
        QVERIFY(r.failedFiles.isEmpty());
    }

    void unwritableFolderIsSkippedQuietly()
    {
        const test::PermissionsBindScope bind;
        QVERIFY2(bind.ok(), qPrintable(bind.error()));
        // Read and execute without write: the folder can still be entered and listed, but nothing
        // can be created in it.
        QFile::setPermissions(m_home.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // A process with root rights may write in spite of the permission bits. The probe has to
        // fail first, or the checks below would say nothing about an unwritable folder.
        QVERIFY2(!QFile(m_home.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly),
                 "the folder's permissions do not bind this process");
        ToolLog tools;
        XdgRegistrationResult r;
        bool threw = false;
        // An exception is only noted here, so that the permissions are restored before any check
        // can end the test.
        try {
            r = RegisterTaskFileType(QStringLiteral("/opt/qv"), XdgRegistration::dataHome(), tools.runner());
        } catch (...) {
            threw = true;
        }
        QFile::setPermissions(m_home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!threw);
        QVERIFY(r.changedFiles.isEmpty());
        // Every file it would write is reported, the pictures as well as the type and the entry.
        QCOMPARE(r.failedFiles,
                 (QStringList{m_home.filePath(QStringLiteral("icons/hicolor/scalable/apps/quorvane-workstation.svg")),
                              m_home.filePath(QStringLiteral("icons/hicolor/scalable/mimetypes/application-x-quorvane-task.svg")),
                              m_home.filePath(QStringLiteral("mime/packages/application-x-quorvane-task.xml")),
                              m_home.filePath(QStringLiteral("applications/quorvane-workstation.desktop"))}));
        // With no file changed there is nothing for the tools to index.
        QVERIFY(tools.calls.isEmpty());
        // The production entry point reports that it ran to its end.
        QFile::setPermissions(m_home.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The folder is unwritable again for this call. The answer is kept and checked only after
        // write permission is back, since a failing QVERIFY would return before that.
        const bool ran = RegisterTaskFileType();
        QFile::setPermissions(m_home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(ran);
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestTaskFileType)
#include "test_task_file_type.moc"
