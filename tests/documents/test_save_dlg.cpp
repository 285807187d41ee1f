#include "documents/dialogs/save_dlg.h"
#include "recording_main_window.h"
#include "recording_prompts.h"
#include "test_files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace qv;
using namespace qv::test;

namespace {

// The trailing backslash lets file names be appended directly. Each backslash is doubled for C++,
// so the text begins with two of them, as a network path does.
const QString Folder = QStringLiteral("\\\\SRV\\$JQ\\DOM\\USR\\Tasks\\T17\\");

// Gives two fixed reports plus one for each step, so jobFiles(0) still has two entries and
// jobFiles(3) has five. The order matters, because the tests address the list items by index.
QList<JobReportFile> jobFiles(int steps)
{
    QList<JobReportFile> files = {{QStringLiteral("Task Report"), Folder + QStringLiteral("report.txt"), true},
                                  {QStringLiteral("Diagnostic"), Folder + QStringLiteral("Diag1.txt"), true}};
    // Steps count from 1. The caption has a space, "Step 1", but the file name has none,
    // "Step1.txt".
    for (int i = 1; i <= steps; ++i)
        files.append({QStringLiteral("Step %1").arg(i), Folder + QStringLiteral("Step%1.txt").arg(i), true});
    return files;
}

// Reads the check marks in row order. Only a fully checked item counts as true; a partially
// checked one would read as false.
QList<bool> checks(const QTreeWidget *list)
{
    QList<bool> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << (list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return out;
}

// Builds the expected form of one report: the caption line, an empty line, the text, then two line
// ends. A line end that the text already has is kept, so "one\r\n" is followed by three in a row.
QString block(const QString &caption, const QString &text)
{
    return QStringLiteral(">>>>>>>>>>>>>> ") + caption + QStringLiteral(" >>>>>>>>>>>>>>\r\n\r\n") + text
        + QStringLiteral("\r\n\r\n");
}

} // namespace

class TestSaveDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheReportsOfTheSelectedJobAllChecked()
    {
        // The main window is declared before the dialog in each test, so it is destroyed after it;
        // locals go in reverse order.
        RecordingMainWindow main;
        main.reportFiles = jobFiles(3);
        SaveDlg dlg;
        QCOMPARE(dlg.list()->headerItem()->text(0), QStringLiteral("Object"));
        QCOMPARE(dlg.list()->topLevelItemCount(), 5);
        QStringList captions;
        for (int i = 0; i < 5; ++i)
            captions << dlg.list()->topLevelItem(i)->text(0);
        QCOMPARE(captions, (QStringList{QStringLiteral("Task Report"), QStringLiteral("Diagnostic"), QStringLiteral("Step 1"),
                                        QStringLiteral("Step 2"), QStringLiteral("Step 3")}));
        // Row 4 is the last of the 2 + 3 items. The path travels with the item under PathRole,
        // apart from the caption the user sees.
        QCOMPARE(dlg.list()->topLevelItem(4)->data(0, SaveDlg::PathRole).toString(), Folder + QStringLiteral("Step3.txt"));
        // Parentheses choose the constructor that takes a count and a value, here five times true.
        QCOMPARE(checks(dlg.list()), QList<bool>(5, true));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Save"));
    }

    // Sets the mode twice on one dialog to show that the second call replaces both the button text
    // and the title that the first one set.
    void modeSetsBothCaptions()
    {
        RecordingMainWindow main;
        SaveDlg dlg;
        dlg.setMode(SaveDlg::Mode::Print);
        QCOMPARE(dlg.okButton()->text(), QStringLiteral("Print"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Print Reports"));
        dlg.setMode(SaveDlg::Mode::Save);
        QCOMPARE(dlg.okButton()->text(), QStringLiteral("Save"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Save Reports"));
        QVERIFY(dlg.okButton()->isDefault());
    }

    // Traces four items through the buttons. Unchecking row 1 gives 1011, Inv gives 0100, Inv
    // again gives 1011, and All gives 1111.
    void toolButtonsCheckAllAndInvert()
    {
        RecordingMainWindow main;
        main.reportFiles = jobFiles(2);
        SaveDlg dlg;
        dlg.list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // Triggering the action and calling the handler with the same name must have the same
        // effect, so the test uses both ways.
        dlg.findChild<QAction *>(QStringLiteral("Inv"))->trigger();
        QCOMPARE(checks(dlg.list()), (QList<bool>{false, true, false, false}));
        dlg.Toolbar1_ButtonClick(QStringLiteral("Inv"));
        QCOMPARE(checks(dlg.list()), (QList<bool>{true, false, true, true}));
        // A button name the handler does not know must leave the check marks as they are.
        dlg.Toolbar1_ButtonClick(QStringLiteral("Other"));
        QCOMPARE(checks(dlg.list()), (QList<bool>{true, false, true, true}));
        dlg.findChild<QAction *>(QStringLiteral("All"))->trigger();
        QCOMPARE(checks(dlg.list()), QList<bool>(4, true));
        QCOMPARE(dlg.findChild<QAction *>(QStringLiteral("All"))->toolTip(), QStringLiteral("Select All"));
        QCOMPARE(dlg.findChild<QAction *>(QStringLiteral("Inv"))->toolTip(), QStringLiteral("Invert Selection"));
    }

    // Covers the cases of joining in one text: an unchecked report is left out, a bare \n becomes
    // \r\n, an existing \r\n is not doubled, and a report without a text, here Step 2, gets a line
    // saying so instead of being dropped.
    void printJoinsTheCheckedReports()
    {
        RecordingMainWindow main;
        main.reportFiles = jobFiles(2);
        main.reports.insert(Folder + QStringLiteral("report.txt"), QStringLiteral("line 1\nline 2"));
        main.reports.insert(Folder + QStringLiteral("Diag1.txt"), QStringLiteral("diag"));
        main.reports.insert(Folder + QStringLiteral("Step1.txt"), QStringLiteral("one\r\n"));
        SaveDlg dlg;
        dlg.setMode(SaveDlg::Mode::Print);
        dlg.list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        dlg.Command1_Click();
        const QString expected = block(QStringLiteral("Task Report"), QStringLiteral("line 1\r\nline 2"))
            + block(QStringLiteral("Step 1"), QStringLiteral("one\r\n"))
            + block(QStringLiteral("Step 2"), QStringLiteral("File ") + Folder + QStringLiteral("Step2.txt is not available!"));
        QCOMPARE(main.printText, expected);
        // The unchecked report is not even requested, which the printed text alone could not show.
        QVERIFY(!main.reportsRead.contains(Folder + QStringLiteral("Diag1.txt")));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // The report name comes from a file the server writes; a name that would leave the
    // job's folder is shown as not available and never read.
    void reportOutsideTheJobFolderIsNeverRead()
    {
        RecordingMainWindow main;
        const QString escaping = Folder + QStringLiteral("..\\..\\secret.txt");
        // The last value is false here, while jobFiles() sets it to true for its reports.
        main.reportFiles = QList<JobReportFile>{{QStringLiteral("Task Report"), escaping, false}};
        // A text is registered for this path on purpose: if the dialog did read it, the text would
        // appear in the result and the test would fail.
        main.reports.insert(escaping, QStringLiteral("should not be shown"));
        SaveDlg dlg;
        QCOMPARE(dlg.GetTexts(), block(QStringLiteral("Task Report"), QStringLiteral("File ") + escaping
                                                                          + QStringLiteral(" is not available!")));
        QVERIFY(main.reportsRead.isEmpty());
    }

    void emptyJobListGivesNoItems()
    {
        RecordingMainWindow main; // no job rows
        SaveDlg dlg;
        QCOMPARE(dlg.list()->topLevelItemCount(), 0);
        dlg.setMode(SaveDlg::Mode::Print);
        dlg.Command1_Click();
        QVERIFY(main.printText.isEmpty());
    }

    void cancelLeavesThePrintBoxAlone()
    {
        RecordingPrompts prompts;
        RecordingMainWindow main;
        // The two reports are there and checked, so an empty print box can only come from
        // cancelling, not from an empty selection.
        main.reportFiles = jobFiles(0);
        SaveDlg dlg;
        dlg.setMode(SaveDlg::Mode::Print);
        dlg.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        QVERIFY(main.printText.isEmpty());
        QVERIFY(prompts.prompts().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // The text has an é to pin the encoding: it must reach the file as the single byte E9, not as
    // the two bytes of UTF-8.
    void saveWritesTheJoinedTextAndOneLineEnd()
    {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        RecordingMainWindow main;
        main.reportFiles = jobFiles(0);
        main.reports.insert(Folder + QStringLiteral("report.txt"), QStringLiteral("r\u00e9sum\u00e9"));
        const QString target = dir.filePath(QStringLiteral("out.txt"));
        prompts.answerFile(target);
        SaveDlg dlg;
        dlg.setMode(SaveDlg::Mode::Save);
        dlg.Command1_Click();
        // One prompt in all means that a successful save asks for the file name and then shows no
        // further message.
        QCOMPARE(prompts.prompts().size(), 1);
        QCOMPARE(prompts.prompts().first().kind, RecordingPrompts::Kind::SaveFile);
        QCOMPARE(prompts.prompts().first().text, QStringLiteral("Save Task Reports As"));
        // The escape \xe9 ends where the next character is no hex digit, so the following "s" is
        // not swallowed. The last literal ends in three line ends: two close the block and one is
        // added once after the whole text.
        const QByteArray expected = QByteArrayLiteral(">>>>>>>>>>>>>> Task Report >>>>>>>>>>>>>>\r\n\r\nr\xe9sum\xe9\r\n\r\n")
            + QByteArrayLiteral(">>>>>>>>>>>>>> Diagnostic >>>>>>>>>>>>>>\r\n\r\nFile ") + Folder.toLatin1()
            + QByteArrayLiteral("Diag1.txt is not available!\r\n\r\n\r\n");
        QCOMPARE(readAll(target), expected);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // With no reports the joined text is empty, and the file holds just the line end that saving
    // adds. This counts as success, so the dialog is accepted.
    void saveFromAnEmptyJobListWritesOnlyALineEnd()
    {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        RecordingMainWindow main; // no job rows
        const QString target = dir.filePath(QStringLiteral("empty.txt"));
        prompts.answerFile(target);
        SaveDlg dlg;
        dlg.setMode(SaveDlg::Mode::Save);
        dlg.Command1_Click();
        QCOMPARE(readAll(target), QByteArrayLiteral("\r\n"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void saveWithNothingCheckedWritesOnlyALineEnd()
    {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        RecordingMainWindow main;
        main.reportFiles = jobFiles(1);
        const QString target = dir.filePath(QStringLiteral("none.txt"));
        prompts.answerFile(target);
        SaveDlg dlg;
        dlg.setMode(SaveDlg::Mode::Save);
        // All three items start checked, so one inversion unchecks them all. Saving nothing still
        // returns true and writes the file.
        dlg.Toolbar1_ButtonClick(QStringLiteral("Inv"));
        QVERIFY(dlg.SaveRepAs());
        QCOMPARE(readAll(target), QByteArrayLiteral("\r\n"));
    }

    void cancelledSaveWritesNothingAndSaysNothing()
    {
        RecordingPrompts prompts; // the save dialog is cancelled
        RecordingMainWindow main;
        main.reportFiles = jobFiles(0);
        SaveDlg dlg;
        dlg.setMode(SaveDlg::Mode::Save);
        // SaveRepAs() returns false for a cancelled dialog as well as for a failed write; only the
        // message tells the two apart.
        QVERIFY(!dlg.SaveRepAs());
        QCOMPARE(prompts.messages().size(), 0);
    }

    // A failed export used to close the dialog as if the reports had been saved.
    void failedExportSaysSo()
    {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        RecordingMainWindow main;
        main.reportFiles = jobFiles(0);
        // The parent folder does not exist, so the file cannot be created there.
        const QString target = dir.filePath(QStringLiteral("no-such-folder/out.txt"));
        prompts.answerFile(target);
        SaveDlg dlg;
        dlg.setMode(SaveDlg::Mode::Save);
        QVERIFY(!dlg.SaveRepAs());
        QCOMPARE(prompts.messages().size(), 1);
        // Only the start is compared. What follows the empty line is left open.
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("Cannot save the task reports to file: ") + target
                                                          + QStringLiteral("!\n\n")));
        QVERIFY(!QFile::exists(target));
    }
};

// The Q_OBJECT class is defined in this .cpp file, so its generated moc code has to be included
// below, after the class.
QTEST_MAIN(TestSaveDlg)
#include "test_save_dlg.moc"
