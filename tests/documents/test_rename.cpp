/*
 * Changes the extensions of real files in temporary folders and checks the resulting names,
 * contents, progress and messages. The dialog gets its folder from setCurF() and the pattern and
 * new extension from its two text boxes; RenFiles() or the button handler then does the run. A run
 * that finishes leaves its pattern and extension behind for the whole process, and the next dialog
 * starts with them. Tests therefore affect one another through this state: their order matters,
 * and a test that needs particular values should set both boxes itself.
 */
#include "desktop/vor_status.h"
#include "documents/dialogs/rename.h"
#include "recording_prompts.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A failing QVERIFY marks the test as failed but returns only from this helper, so the caller
// carries on. The bytes let a test recognise a file after its name has changed.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden is needed because names with a leading dot count as hidden on Unix. Folders are left out,
// and sorting by name gives a fixed order to compare with.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns null for an unknown name; the tests use the result unchecked.
QLineEdit *box(const Rename &dlg, const char *name)
{
    return dlg.findChild<QLineEdit *>(QString::fromLatin1(name));
}

QString label(const Rename &dlg, const char *name)
{
    return dlg.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

} // namespace

class TestRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing has been renamed in this process yet.
    void firstShowingHasTheDefaults()
    {
        Rename dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Rename  Extension"));
        QCOMPARE(box(dlg, "Text1")->text(), QStringLiteral("*.dat"));
        // These two defaults are used unset by runRenamesTheMatchingFilesOnly(), so no test that
        // finishes a run with other values may come before it.
        QCOMPARE(box(dlg, "Text2")->text(), QStringLiteral("txt"));
        QCOMPARE(box(dlg, "Text1")->maxLength(), 256);
        QCOMPARE(box(dlg, "Text2")->maxLength(), 10);
        QCOMPARE(dlg.statusText(), QStringLiteral("Ready"));
        QCOMPARE(label(dlg, "Label4"), QStringLiteral("0 %"));
        // The progress is the program's own percentage bar, horizontal, empty.
        const VorStatus *bar = dlg.findChild<VorStatus *>(QStringLiteral("VorStatus1"));
        QVERIFY(bar);
        QCOMPARE(bar->Percent(), quint8(0));
        // The same value read through the meta-object, which shows that Percent is also available
        // as a Qt property.
        QCOMPARE(bar->property("Percent").toInt(), 0);
        QCOMPARE(bar->Style(), false);
        dlg.setCurF(QStringLiteral("/some/folder"));
        QCOMPARE(label(dlg, "Label5"), QStringLiteral("/some/folder"));
    }

    void editingShowsTheRule()
    {
        Rename dlg;
        // Setting the text is enough to renew the status line; no key press or button is involved.
        box(dlg, "Text1")->setText(QStringLiteral("*.log"));
        QCOMPARE(dlg.statusText(), QStringLiteral("Rename From *.log To *.txt"));
        box(dlg, "Text2")->setText(QStringLiteral("bak"));
        QCOMPARE(dlg.statusText(), QStringLiteral("Rename From *.log To *.bak"));
        // Editing only describes the rule. Nothing is renamed, so the progress stays at 0.
        QCOMPARE(dlg.percent(), 0);
    }

    void newNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("plain") << "a.dat" << "a.txt";
        // Only the part after the last dot is replaced.
        QTest::newRow("two dots") << "b.tar.dat" << "b.tar.txt";
        QTest::newRow("upper case") << "c.DAT" << "c.txt";
        QTest::newRow("no dot") << "readme" << "readme.txt";
        // A dot at the very start does not begin an extension, so the new one is added behind the
        // whole name.
        QTest::newRow("only a leading dot") << ".dat" << ".dat.txt";
        // Here a second dot follows the leading one, and the name is cut there.
        QTest::newRow("leading and inner dot") << ".x.dat" << ".x.txt";
    }
    void newNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, renamed);
        QCOMPARE(RenamedFileName(name, QStringLiteral("txt")), renamed);
    }

    void percentRoundsHalvesToEven_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // 100 / 3 = 33.3 goes down to 33, and 200 / 3 = 66.7 in the next row goes up to 67.
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("2 of 3") << 2 << 3 << 67;
        QTest::newRow("3 of 3") << 3 << 3 << 100;
        // An exact half goes to the even neighbour: 12.5 becomes 12, 37.5 becomes 38 and 0.5
        // becomes 0. Rounding halves up would give 13 and 1 for the first and last.
        QTest::newRow("1 of 8: 12.5") << 1 << 8 << 12;
        QTest::newRow("3 of 8: 37.5") << 3 << 8 << 38;
        QTest::newRow("1 of 200: 0.5") << 1 << 200 << 0;
    }
    void percentRoundsHalvesToEven()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(RenamePercent(done, total), percent);
    }

    void runRenamesTheMatchingFilesOnly()
    {
        QTemporaryDir dir;
        // Four names match "*.dat": a.dat, b.tar.dat, c.DAT, as case is ignored, and .dat, as the
        // star may stand for nothing. The name "dat" has no dot and is left alone.
        for (const char *name : {"a.dat", "b.tar.dat", "c.DAT", ".dat", "keep.txt0", "other.log", "dat"})
            touch(dir.filePath(QString::fromLatin1(name)));
        // A folder whose name fits the pattern must be passed over.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.dat")));
        RecordingPrompts prompts;
        Rename dlg;
        dlg.setCurF(dir.path());
        // Attached before the click because the whole run, with all its signals, takes place
        // inside the call.
        QSignalSpy progress(dlg.findChild<VorStatus *>(QStringLiteral("VorStatus1")), &VorStatus::PercentChanged);
        dlg.Command1_Click();
        QVERIFY(prompts.prompts().isEmpty());
        QCOMPARE(namesIn(dir.path()), (QStringList{QStringLiteral(".dat.txt"), QStringLiteral("a.txt"), QStringLiteral("b.tar.txt"),
                                                   QStringLiteral("c.txt"), QStringLiteral("dat"), QStringLiteral("keep.txt0"),
                                                   QStringLiteral("other.log")}));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder.dat"))).isDir());
        QCOMPARE(dlg.statusText(), QStringLiteral("Done (4 Files Renamed From *.dat To *.txt)"));
        QCOMPARE(dlg.percent(), 100);
        QCOMPARE(label(dlg, "Label4"), QStringLiteral("100 %"));
        QList<int> values;
        for (const QList<QVariant> &args : progress)
            values << args.first().toInt();
        // One signal per renamed file, and four files make steps of 25.
        QCOMPARE(values, (QList<int>{25, 50, 75, 100}));
        // The folder was set without a closing slash but is reported with one after the run.
        QCOMPARE(dlg.CurF(), dir.path() + u'/');
    }

    void patternWithoutDotRenamesNamesWithoutDot()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("readme")));
        RecordingPrompts prompts;
        Rename dlg;
        dlg.setCurF(dir.path());
        // Only the pattern is set. The extension is still txt, as the one run finished before this
        // test used it too.
        box(dlg, "Text1")->setText(QStringLiteral("read*"));
        dlg.RenFiles();
        QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("readme.txt")});
    }

    void emptyBoxesAskForAnExtension_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("extension");
        QTest::newRow("no pattern") << "" << "txt";
        QTest::newRow("no extension") << "*.dat" << "";
    }
    void emptyBoxesAskForAnExtension()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        // In the row without an extension this file matches the pattern, so only the check of the
        // boxes keeps it from being renamed.
        touch(dir.filePath(QStringLiteral("a.dat")));
        RecordingPrompts prompts;
        Rename dlg;
        dlg.setCurF(dir.path());
        box(dlg, "Text1")->setText(pattern);
        box(dlg, "Text2")->setText(extension);
        dlg.Command1_Click();
        QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("Please enter an extension.")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);
        QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("a.dat")});
    }

    // A plain POSIX rename replaces the file that already has the new name; the tool
    // must stop there instead, as the rename does on Windows.
    void fileThatAlreadyHasTheNameIsDoneNotAClash()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("a.txt")), "a");
        touch(dir.filePath(QStringLiteral("b.dat")), "b");
        touch(dir.filePath(QStringLiteral("c.txt")), "c");
        RecordingPrompts prompts;
        Rename dlg;
        dlg.setCurF(dir.path());
        // The star also matches a.txt and c.txt, whose new name equals the present one. These must
        // pass without an error.
        box(dlg, "Text1")->setText(QStringLiteral("*"));
        box(dlg, "Text2")->setText(QStringLiteral("txt"));
        dlg.RenFiles();
        // On failure the recorded messages are printed, which tells why the run stopped.
        QVERIFY2(prompts.messages().isEmpty(), qPrintable(prompts.messageTexts().join(u'|')));
        QCOMPARE(namesIn(dir.path()),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("a.txt"))), QByteArrayLiteral("a"));
        // Files that already had the right name are included in the count, hence 3 although only
        // b.dat changed.
        QCOMPARE(dlg.statusText(), QStringLiteral("Done (3 Files Renamed From * To *.txt)"));
        QCOMPARE(LastRenamePattern(), QStringLiteral("*"));
    }

    void clashNeverOverwritesAndEndsTheRun()
    {
        QTemporaryDir dir;
        // Each file has its own content, so that a replaced or swapped file can be told from an
        // untouched one.
        touch(dir.filePath(QStringLiteral("a.dat")), "old a");
        touch(dir.filePath(QStringLiteral("b.dat")), "old b");
        touch(dir.filePath(QStringLiteral("b.txt")), "precious");
        touch(dir.filePath(QStringLiteral("c.dat")), "old c");
        RecordingPrompts prompts;
        Rename dlg;
        dlg.setCurF(dir.path());
        box(dlg, "Text1")->setText(QStringLiteral("*.dat"));
        box(dlg, "Text2")->setText(QStringLiteral("log"));
        dlg.RenFiles(); // a run that finishes, to be remembered
        QCOMPARE(LastRenameExtension(), QStringLiteral("log"));
        // Gives the three files their old extension back, so the second run meets the same names
        // as the first, with b.txt now in the way.
        for (const char *name : {"a.log", "b.log", "c.log"})
            QVERIFY(QFile::rename(dir.filePath(QString::fromLatin1(name)),
                                  dir.filePath(QString::fromLatin1(name).replace(QStringLiteral(".log"), QStringLiteral(".dat")))));

        box(dlg, "Text2")->setText(QStringLiteral("txt"));
        // The files are taken in name order: a.dat is renamed, b.dat meets the existing b.txt, and
        // c.dat is never reached.
        dlg.RenFiles();

        QCOMPARE(readAll(dir.filePath(QStringLiteral("b.txt"))), QByteArrayLiteral("precious"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("b.dat"))), QByteArrayLiteral("old b"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("a.txt"))), QByteArrayLiteral("old a"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("c.dat"))));
        QCOMPARE(prompts.messages().size(), 1);
        const QString from = dir.path() + QStringLiteral("/b.dat");
        const QString to = dir.path() + QStringLiteral("/b.txt");
        const QString text = prompts.messageTexts().first();
        QVERIFY2(text.startsWith(QStringLiteral("Error occurred while renaming:\n\n") + from + QStringLiteral("\n\nTo\n\n") + to
                                 + QStringLiteral("\n\n")),
                 qPrintable(text));
        // The fixed wording and the two paths account for this length; anything beyond it is the
        // reason given for the failure.
        QVERIFY(text.size() > QStringLiteral("Error occurred while renaming:\n\n\n\nTo\n\n\n\n").size() + from.size() + to.size());
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Critical);
        // The run stopped where it failed and is not remembered.
        QCOMPARE(dlg.statusText(), QStringLiteral("Renaming From *.dat To *.txt (1 Files Renamed)"));
        // One of three files was done when the run stopped, so 33 remains on display.
        QCOMPARE(dlg.percent(), 33);
        // Still the value of the first run, since the second one did not finish.
        QCOMPARE(LastRenameExtension(), QStringLiteral("log"));
    }

    // The extension is typed by the user; it must not move a file out of its folder.
    void extensionWithSlashFailsInsteadOfMovingTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        touch(dir.filePath(QStringLiteral("sub/a.dat")));
        RecordingPrompts prompts;
        Rename dlg;
        dlg.setCurF(dir.filePath(QStringLiteral("sub")));
        box(dlg, "Text1")->setText(QStringLiteral("*.dat"));
        // Put behind "a" and a dot this gives "a./../x", which contains separators and so is a
        // path rather than a file name.
        box(dlg, "Text2")->setText(QStringLiteral("/../x"));
        dlg.RenFiles();
        QCOMPARE(namesIn(dir.filePath(QStringLiteral("sub"))), QStringList{QStringLiteral("a.dat")});
        // The parent holds only the folder sub, which is not listed, so any file found here would
        // have escaped from it.
        QCOMPARE(namesIn(dir.path()), QStringList());
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("Error occurred while renaming:")));
    }

    void folderThatCannotBeSearchedReportsTheError()
    {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        Rename dlg;
        // This folder is never created, so the run fails at the search, before it gets to any
        // file.
        dlg.setCurF(dir.filePath(QStringLiteral("missing")));
        dlg.RenFiles();
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("Error occurred.\n\n")));
        // The fixed opening is 17 characters long, 15 of text and two line ends, so a longer
        // message carries a reason.
        QVERIFY(prompts.messageTexts().first().size() > 17);
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Critical);
    }

    void noMatchEndsAtHundredAndIsRemembered()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("a.txt")));
        RecordingPrompts prompts;
        {
            // The dialog is destroyed at the end of this scope, so what the next one shows must
            // come from state kept outside it.
            Rename dlg;
            dlg.setCurF(dir.path());
            box(dlg, "Text1")->setText(QStringLiteral("*.zip"));
            box(dlg, "Text2")->setText(QStringLiteral("bak"));
            dlg.RenFiles();
            QCOMPARE(dlg.statusText(), QStringLiteral("Done (0 Files Renamed From *.zip To *.bak)"));
            // With nothing to rename the run still counts as complete and ends at 100.
            QCOMPARE(dlg.percent(), 100);
            QCOMPARE(label(dlg, "Label4"), QStringLiteral("100 %"));
        }
        QVERIFY(prompts.prompts().isEmpty());
        // Remembered for the rest of the process: the next showing starts with them.
        Rename again;
        QCOMPARE(box(again, "Text1")->text(), QStringLiteral("*.zip"));
        QCOMPARE(box(again, "Text2")->text(), QStringLiteral("bak"));
        // Filling the boxes with the remembered values must not leave the rule in the status line,
        // as an edit would.
        QCOMPARE(again.statusText(), QStringLiteral("Ready"));
    }

    void threeFilesShowThirdsOnTheLabel()
    {
        QTemporaryDir dir;
        for (const char *name : {"1.dat", "2.dat", "3.dat"})
            touch(dir.filePath(QString::fromLatin1(name)));
        RecordingPrompts prompts;
        Rename dlg;
        dlg.setCurF(dir.path());
        // Both boxes are set because the preceding test leaves *.zip and bak as the remembered
        // values.
        box(dlg, "Text1")->setText(QStringLiteral("*.dat"));
        box(dlg, "Text2")->setText(QStringLiteral("txt"));
        QSignalSpy progress(dlg.findChild<VorStatus *>(QStringLiteral("VorStatus1")), &VorStatus::PercentChanged);
        dlg.RenFiles();
        QList<int> values;
        for (const QList<QVariant> &args : progress)
            values << args.first().toInt();
        QCOMPARE(values, (QList<int>{33, 67, 100}));
        QCOMPARE(label(dlg, "Label4"), QStringLiteral("100 %"));
        // The files now end in .txt and the pattern asks for .TXT, so finding all three shows that
        // matching ignores case.
        QCOMPARE(MatchingFileNames(dir.path(), QStringLiteral("*.TXT")).size(), 3);
    }
};

// Qt Test runs the slots in the order they are declared, which firstShowingHasTheDefaults()
// depends on; new tests belong after it.
QTEST_MAIN(TestRename)
#include "test_rename.moc"
