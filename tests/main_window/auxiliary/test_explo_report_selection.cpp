// File > Print and File > Export As Text in the job monitor: the report selection
// dialog on the reports of the selected job, read from the simulated server's share.

#include "documents/dialogs/save_dlg.h"
#include "job_monitor_fixture.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "recording_prompts.h"
#include "test_files.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

using namespace qv;

namespace {
// Drives printing and text export of job reports from a selected row in the job monitor to the
// finished output. A test writes report files into the simulated server's local folder, adds a row
// that names them and selects it, then triggers the menu command with a dialog runner and prepared
// prompt answers in place. This path is the same job folder as the program sees it, which is why
// it turns up in the expected messages while the files are written through jobFolder.
const QString Folder = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY");
}

class TestExploReportSelection : public test::JobMonitorTest
{
    Q_OBJECT

    QStringList m_shown;

    // Fills just the columns these tests need: 1 the task id, 3 the progress and 10 the report's
    // name without ".txt". The progress affects how many reports are offered: "Step 1 Of 1" leads
    // to three, "Waiting" to two.
    int addRow(const QString &taskId, const QString &progress, const QString &reportFile)
    {
        const int row = list().addRow(taskId + QStringLiteral("-Nightly"), QStringLiteral("Nightly"), QStringLiteral("task"));
        list().setText(row, 1, taskId);
        list().setText(row, 3, progress);
        list().setText(row, 10, reportFile);
        return row;
    }
    void selectRow(int row)
    {
        const QModelIndex index = p().ListView2->model()->index(row, 0);
        // Replaces any earlier selection and selects the whole row, so exactly one job is
        // selected.
        p().ListView2->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QString jobFolder(const QString &taskId) { return f->taskFolder(QStringLiteral("Nightly")) + u'/' + taskId; }
    // A failed check here returns from this helper alone; the calling test goes on, though it is
    // marked as failed.
    void writeReport(const QString &taskId, const QString &name, const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(jobFolder(taskId)));
        QVERIFY(test::writeAll(jobFolder(taskId) + u'/' + name, bytes));
    }
    QAction *action(const char *name) { return w().commands().action(QString::fromLatin1(name)); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->load();
        // Needs the loaded window, and points it at the folder whose reports the tests ask for.
        w().setCurUser(Folder);
        m_shown.clear();
    }
    void cleanup()
    {
        DialogCommands::setDialogRunner(nullptr);
        f.reset();
    }

    void exportWritesTheCheckedReportsOfTheSelectedJob()
    {
        writeReport(QStringLiteral("000004"), QStringLiteral("Nightly.txt"), "task line\nsecond\n");
        // One byte above ASCII that is not valid UTF-8 on its own; the export must write the same
        // byte back.
        writeReport(QStringLiteral("000004"), QStringLiteral("Step1.txt"), "step \xe9 one");
        selectRow(addRow(QStringLiteral("000004"), QStringLiteral("Step 1 Of 1"), QStringLiteral("Nightly")));
        QTemporaryDir dir;
        test::RecordingPrompts prompts;
        const QString target = dir.filePath(QStringLiteral("reports.txt"));
        // The answer has to be ready before the command runs, because the file prompt comes up
        // during the trigger.
        prompts.answerFile(target);
        DialogCommands::setDialogRunner([this](QDialog &dialog) {
            auto *dlg = qobject_cast<SaveDlg *>(&dialog);
            QVERIFY(dlg);
            m_shown << dialog.windowTitle() << dlg->okButton()->text();
            // Task report, diagnostic and step 1. Diag1.txt was not written, and its entry is
            // listed all the same.
            QCOMPARE(dlg->list()->topLevelItemCount(), 3);
            dlg->okButton()->click();
        });
        action("mnuFileSaveAsText")->setEnabled(true);
        action("mnuFileSaveAsText")->trigger();
        QCOMPARE(m_shown, (QStringList{QStringLiteral("Save Reports"), QStringLiteral("Save")}));
        // Line feeds become CR LF. "second\n" and "step \xe9 one" both end in three line ends
        // although only the first file closes with one, while the message for the absent Diag1.txt
        // is followed by two.
        const QByteArray expected = QByteArrayLiteral(">>>>>>>>>>>>>> Task Report >>>>>>>>>>>>>>\r\n\r\ntask line\r\nsecond\r\n\r\n\r\n")
            + QByteArrayLiteral(">>>>>>>>>>>>>> Diagnostic >>>>>>>>>>>>>>\r\n\r\nFile ") + Folder.toLatin1()
            + QByteArrayLiteral("\\000004\\Diag1.txt is not available!\r\n\r\n")
            + QByteArrayLiteral(">>>>>>>>>>>>>> Step 1 >>>>>>>>>>>>>>\r\n\r\nstep \xe9 one\r\n\r\n\r\n");
        QCOMPARE(test::readAll(target), expected);
    }

    void printFillsThePrintBoxAndAsksForThePrinter()
    {
        writeReport(QStringLiteral("000005"), QStringLiteral("Nightly.txt"), "printed\n");
        selectRow(addRow(QStringLiteral("000005"), QStringLiteral("Waiting"), QStringLiteral("Nightly")));
        // Old text that would show up in the result if the box were not emptied.
        p().PrintRT->setPlainText(QStringLiteral("left over"));
        test::RecordingPrompts prompts;
        // The printer prompt is declined, yet the box must be filled by then.
        prompts.answerPrint(false);
        DialogCommands::setDialogRunner([this](QDialog &dialog) {
            auto *dlg = qobject_cast<SaveDlg *>(&dialog);
            QVERIFY(dlg);
            // The caller empties the print box before the dialog opens.
            QVERIFY(p().PrintRT->toPlainText().isEmpty());
            m_shown << dialog.windowTitle();
            // Entry 1 is the diagnostic; unchecked, it leaves no trace in the output, not even its
            // heading.
            dlg->list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            dlg->okButton()->click();
        });
        action("mnuFilePrint")->setEnabled(true);
        action("mnuFilePrint")->trigger();
        QCOMPARE(m_shown, QStringList{QStringLiteral("Print Reports")});
        QCOMPARE(p().PrintRT->toPlainText(),
                 QStringLiteral(">>>>>>>>>>>>>> Task Report >>>>>>>>>>>>>>\n\nprinted\n\n\n"));
        QCOMPARE(prompts.prompts().size(), 1);
        QCOMPARE(prompts.prompts().first().kind, test::RecordingPrompts::Kind::PrintSetup);
    }

    void noSelectedJobNoDialog()
    {
        addRow(QStringLiteral("000006"), QStringLiteral("Waiting"), QStringLiteral("Nightly"));
        // Clears the current index along with the selection, so the added row cannot count as
        // chosen.
        p().ListView2->selectionModel()->clear();
        DialogCommands::setDialogRunner([this](QDialog &dialog) { m_shown << dialog.objectName(); });
        QVERIFY(!w().dialogs().showReportSelection(SaveDlg::Mode::Save));
        QVERIFY(!w().dialogs().showReportSelection(SaveDlg::Mode::Print));
        QVERIFY(m_shown.isEmpty());
    }

    // The name from the row would lead two folders up. Its entry stays in the list but is marked
    // unreadable, and the dialog shows the text used for an absent file. The diagnostic entry
    // counts as readable although this test writes no file, so the flag judges the name and not
    // whether the file exists.
    void reportNameLeavingTheJobFolderIsNotRead()
    {
        selectRow(addRow(QStringLiteral("000007"), QStringLiteral("Waiting"), QStringLiteral("..\\..\\Secret")));
        const std::optional<QList<JobReportFile>> files = w().SelectedJobReportFiles();
        QVERIFY(files);
        QCOMPARE(files->size(), 2);
        QVERIFY(!files->at(0).readable);
        QVERIFY(files->at(1).readable);
        SaveDlg dlg;
        QVERIFY(dlg.GetTexts().contains(QStringLiteral("Secret.txt is not available!")));
    }
};

QTEST_MAIN(TestExploReportSelection)
#include "test_explo_report_selection.moc"
