// Opening and saving single cases of a task: which execute modes count as running,
// the schedule, class and running time as an opened task shows them, the "Now"
// setting for a scheduled start that has passed, and when an opened task asks the
// server for its queue path again.

#include "task_window_fixture.h"

#include "core/qv_error.h"
#include "core/settings_store.h"
#include "core/task_file.h"
#include "platform/local_server_task.h"
#include "core/identity.h"
#include "task_controls/vor_step.h"
#include "task_editor/digits_box.h"
#include "task_editor/general_page.h"
#include "task_editor/steps_page.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>

using namespace qv;

namespace {

// The server on this computer, telling its queue folder and counting the asks.
class QueueTellingServer final : public LocalServerTask
{
public:
    // The counter belongs to the caller and is held by plain pointer, so it has to stay alive for
    // as long as this server can be asked.
    QueueTellingServer(const QString &location, int *asked)
        : m_location(location)
        , m_asked(asked)
    {
    }
    QString QueueLocation() override
    {
        // Counted before the answer is known, so an ask that yields an empty location counts too:
        // the row "no path found" expects one ask and an unchanged path.
        ++*m_asked;
        return m_location;
    }
    int ServerType() override { return 1; }
    QString ValidateCredentials(const QString &, const QString &, const QString &, const QString &) override
    {
        return QStringLiteral("Granted");
    }
    bool MkPMDir(const QString &, const QString &, const QString &, const QString &) override { return true; }
    bool SubmitTask(const QString &) override { return false; }
    void HoldTask(const QString &) override {}
    void ResumeTask(const QString &) override {}
    void CancelTask(const QString &) override {}

private:
    QString m_location;
    int *m_asked;
};

} // namespace

// Drives real TabStep windows against temporary settings, recorded prompts and a fixed clock. The
// tests that open a task take plainTask(), change the fields under test, write them with
// writeTask() and open that file through OpenJob(), so the values pass through the task file
// format on their way to the window. The saving tests set up steps in a new window and call
// SaveJob(). Settings and the server factory must be in place before OpenJob(), because their
// effect is checked on what the opening did.
class TestTabStepOpenCases : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::TaskMainWindow> m_main;
    std::unique_ptr<test::FixedClock> m_clock;
    std::unique_ptr<test::ScriptedPasswords> m_passwords;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Guarded pointers: a window that has already been deleted reads as null here, and deleting
    // null in cleanup() does nothing.
    QList<QPointer<TabStep>> m_windows;

    // The window gets no parent, so the list is what keeps track of it until cleanup() deletes it.
    // It also becomes the main window's active one, as an editor in use would be.
    TabStep *newWindow()
    {
        auto *w = new TabStep;
        m_windows << w;
        m_main->active = w;
        return w;
    }

    // A one-step task as a task file holds it, with the general fields given.
    static GeneralRecord plainTask()
    {
        GeneralRecord g;
        g.TaskName = QStringLiteral("A1");
        g.User = QStringLiteral("U");
        g.Domain = QStringLiteral("D");
        g.Server = QStringLiteral("SRV");
        g.ServerPath = QStringLiteral("E:\\Q\\");
        g.QueuePriority = QStringLiteral("3");
        g.CpuPriority = QStringLiteral("22");
        g.ScheduledTime = QStringLiteral("2026-05-06 07:08:09");
        g.MaxRC = QStringLiteral("8");
        g.TaskReportFile = QStringLiteral("Report");
        // The schedule text is 48 characters by position: 4 for the repeat count, 38 for the day
        // marks (31 days of the month, then 7 of the week), 4 for hours and minutes, 2 for the
        // kind of day. Blanks leave the days unchecked. A change of any part's length shifts the
        // parts after it.
        g.TaskRepeat = QStringLiteral("0000") + QString(38, u' ') + QStringLiteral("0000ED");
        g.MaxTime = QStringLiteral("0");
        g.TaskClass = QStringLiteral("A");
        g.NumberSteps = 1;
        return g;
    }
    // Returns the path of the written file, or an empty string when saving fails, which the caller
    // notices only when OpenJob() is then given an empty path. The name is fixed, so a second call
    // within one test writes to the same path; the folder is new for each test row.
    QString writeTask(const GeneralRecord &g)
    {
        const QString file = m_dir->filePath(QStringLiteral("case.qvf"));
        const StepRecords steps{StepRecord{QStringLiteral("s"), QStringLiteral("run"), {}, QStringLiteral("%QVS%"), {},
                                           QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("1"),
                                           QStringLiteral("8"), QStringLiteral("1")}};
        if (!SaveTask(file, g, steps, {}, {}, true))
            return {};
        return file;
    }

private Q_SLOTS:
    // Runs before each data row, not just once per test function, so no setting, prompt or file is
    // carried from row to row. The clock stands at 2026-03-04 05:06:07, which the rows of
    // passedStartMovesToNow rely on.
    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_main = std::make_unique<test::TaskMainWindow>();
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        m_passwords = std::make_unique<test::ScriptedPasswords>();
        m_dir = std::make_unique<QTemporaryDir>();
        test::setTestLogon();
    }
    void cleanup()
    {
        // The windows go first, while the clock, prompts, main window and settings they may still
        // use exist. The helpers then go in the reverse of the order in which init() built them.
        for (const QPointer<TabStep> &w : std::as_const(m_windows))
            delete w.data();
        m_windows.clear();
        m_dir.reset();
        m_passwords.reset();
        m_clock.reset();
        m_main.reset();
        m_prompts.reset();
        m_settings.reset();
    }

    // Only the odd modes run a step: a task whose steps are all of even modes is refused.
    void executeModesThatRun_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("accepted");
        for (int mode : {2, 4, 6})
            QTest::addRow("only mode %d", mode) << mode << 0 << false;
        for (int mode : {1, 3, 5, 7})
            QTest::addRow("only mode %d", mode) << mode << 0 << true;
        // One step of an odd mode is enough for the task to be accepted, whatever the mode of the
        // other.
        QTest::newRow("mode 2 then 7") << 2 << 7 << true;
        QTest::newRow("mode 4 then 6") << 4 << 6 << false;
    }
    void executeModesThatRun()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, accepted);
        TabStep &w = *newWindow();
        w.Frame2->stepAt(0)->setPMExecute(qint16(first));
        // Zero in the second column means a task of one step. Otherwise a step is added after the
        // first, and it is found at position 1.
        if (second != 0) {
            QVERIFY(w.Frame2->Command1_Click(0));
            w.Frame2->stepAt(1)->setPMExecute(qint16(second));
        }
        // Drops whatever was recorded during the setup, so the comparison below sees the messages
        // of SaveJob() alone.
        m_prompts->clear();
        const QString file = m_dir->filePath(QStringLiteral("modes.qvf"));
        QCOMPARE(w.SaveJob(file), accepted);
        // A refused task must leave no file behind, so the check has to come before anything is
        // written.
        QCOMPARE(QFile::exists(file), accepted);
        QCOMPARE(m_prompts->messageTexts(),
                 accepted ? QStringList{}
                          : QStringList{"There are no steps to execute.\n\nPlease mark at least one step to execute."});
        if (!accepted)
            QCOMPARE(m_prompts->messages().first().icon, MsgIcon::Exclamation);
    }

    // The message names the step by its tab, not by the number of its step control.
    void minAboveMaxNamesTheTabPosition()
    {
        TabStep &w = *newWindow();
        QVERIFY(w.Frame2->Command1_Click(2)); // "Step 2" before the first: tabs 2, 1
        QCOMPARE(w.stepTabKeys(), (QStringList{"Step 2", "Step 1"}));
        // The control of "Step 2" (element 1) stands in the first tab.
        VorStep *control = w.Frame2->VorStep1(1);
        QVERIFY(control);
        // 5 above 4 is the smallest breach of the rule that Min RC may not exceed Max RC. The
        // message says step 1 although the tab's key is "Step 2".
        control->setMinRC(5);
        control->setMaxRC(4);
        m_prompts->clear();
        QVERIFY(!w.SaveJob(m_dir->filePath(QStringLiteral("rc.qvf"))));
        QCOMPARE(m_prompts->messageTexts(), QStringList{"Min RC is greater than Max RC in step 1."});
    }

    // Each part of the schedule text is read by its position, so one mark at a known index shows
    // whether the day lists are cut at the right place.
    void openedScheduleShowsByPosition()
    {
        GeneralRecord g = plainTask();
        // The mark follows 4 + 31 characters and so stands at index 35, the first weekday place,
        // which is Sunday. One place earlier it would be day 31 of the month. "0003" shows as 3,
        // while "0130" splits into 01 and 30 and keeps its zero.
        g.TaskRepeat = QStringLiteral("0003") + QString(31, u' ') + u'X' + QString(6, u' ') + QStringLiteral("0130WD");
        QCOMPARE(g.TaskRepeat.size(), 48);
        TabStep &w = *newWindow();
        // On failure the recorded prompts are printed, since they say why the task did not open.
        QVERIFY2(w.OpenJob(writeTask(g)), qPrintable(m_prompts->messageTexts().join(u'|')));
        const GeneralPage &p = *w.Frame1;
        QCOMPARE(p.Text12->text(), QStringLiteral("3"));
        QCOMPARE(p.Text13->text(), QStringLiteral("01"));
        QCOMPARE(p.Text14->text(), QStringLiteral("30"));
        QCOMPARE(p.ImageCombo3->currentText(), QStringLiteral("Working Day"));
        QCOMPARE(p.ListView3->item(0)->checkState(), Qt::Checked); // Sunday
        for (int i = 1; i < 7; ++i)
            QCOMPARE(p.ListView3->item(i)->checkState(), Qt::Unchecked);
        for (int i = 0; i < 31; ++i)
            QCOMPARE(p.ListView2->item(i)->checkState(), Qt::Unchecked);
    }

    void openedClassAndRunningTime_data()
    {
        QTest::addColumn<QString>("taskClass");
        QTest::addColumn<QString>("maxTime");
        QTest::addColumn<QString>("shownClass");
        QTest::addColumn<QTime>("shownTime");
        // The running time is stored in seconds: 3725 = 1 * 3600 + 2 * 60 + 5, shown as 01:02:05.
        QTest::newRow("one hour two minutes five seconds") << "K" << "3725" << "K" << QTime(1, 2, 5);
        QTest::newRow("empty class") << "" << "0" << "A" << QTime(0, 0, 0);
        // A class that is not a single known letter falls back to A, as the empty one does; it is
        // not cut to its first letter K. 86399 is the last second of a day, 23:59:59.
        QTest::newRow("two letters") << "KZ" << "86399" << "A" << QTime(23, 59, 59);
    }
    void openedClassAndRunningTime()
    {
        QFETCH(QString, taskClass);
        QFETCH(QString, maxTime);
        QFETCH(QString, shownClass);
        QFETCH(QTime, shownTime);
        GeneralRecord g = plainTask();
        g.TaskClass = taskClass;
        g.MaxTime = maxTime;
        TabStep &w = *newWindow();
        QVERIFY2(w.OpenJob(writeTask(g)), qPrintable(m_prompts->messageTexts().join(u'|')));
        QCOMPARE(GeneralPage::selectedKey(w.Frame1->ImageCombo4), shownClass);
        QCOMPARE(w.Frame1->DTMax->time(), shownTime);
        // Opening fills the boxes from the file, and that must not count as an edit, or closing an
        // untouched task would ask about saving.
        QVERIFY(!w.JobChange);
    }

    // With the "Now" setting on, a scheduled start that has passed is moved to now; a
    // later one, or any with the setting off, stays.
    void passedStartMovesToNow_data()
    {
        QTest::addColumn<QString>("nowSetting");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        // The stored times lie one second before, one second after and exactly at the clock's
        // 05:06:07, so the rows pin the limit to the second.
        QTest::newRow("passed, setting on") << "1" << "2026-03-04 05:06:06" << QDate(2026, 3, 4) << QTime(5, 6, 7);
        QTest::newRow("passed, setting off") << "0" << "2026-03-04 05:06:06" << QDate(2026, 3, 4) << QTime(5, 6, 6);
        QTest::newRow("to come, setting on") << "1" << "2026-03-04 05:06:08" << QDate(2026, 3, 4) << QTime(5, 6, 8);
        QTest::newRow("same second, setting on") << "1" << "2026-03-04 05:06:07" << QDate(2026, 3, 4) << QTime(5, 6, 7);
    }
    void passedStartMovesToNow()
    {
        QFETCH(QString, nowSetting);
        QFETCH(QString, stored);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        // Stored before the task is opened, because the start is compared with the clock during
        // OpenJob().
        SaveRegSetting(RegSection::Settings, QStringLiteral("Now"), nowSetting);
        GeneralRecord g = plainTask();
        g.ScheduledTime = stored;
        TabStep &w = *newWindow();
        QVERIFY2(w.OpenJob(writeTask(g)), qPrintable(m_prompts->messageTexts().join(u'|')));
        QCOMPARE(w.Frame1->DTPicker2->date(), date);
        QCOMPARE(w.Frame1->DTPicker1->time(), time);
        // Even a start that was moved to now leaves the task unchanged in the eyes of the window.
        QVERIFY(!w.JobChange);
    }

    // The queue path is asked again only for an editable task, and then when the
    // RefreshServerPath setting says so or when the task of the local user was saved on
    // another computer; a refresh that finds no path keeps the stored one.
    void queuePathAskedAgain_data()
    {
        QTest::addColumn<bool>("localUser");
        QTest::addColumn<QString>("storedServer");
        QTest::addColumn<QString>("refreshSetting");
        QTest::addColumn<QString>("openMode");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("serverRoot");
        // In upper case, the form in which the window's Server is compared below.
        const QString here = GetComputerNameText().toUpper();
        QTest::newRow("local user from elsewhere")
            << true << "ELSEWHERE" << "0" << "1" << "F:\\NEW\\" << 1 << "F:\\NEW\\";
        QTest::newRow("local user saved here") << true << here << "0" << "1" << "F:\\NEW\\" << 0 << "E:\\Q\\";
        // With OpenMode "0" the task may not be edited, so the server is not asked although the
        // task comes from another computer.
        QTest::newRow("local user from elsewhere, entry only")
            << true << "ELSEWHERE" << "0" << "0" << "F:\\NEW\\" << 0 << "E:\\Q\\";
        QTest::newRow("setting on") << false << here << "1" << "1" << "F:\\NEW\\" << 1 << "F:\\NEW\\";
        QTest::newRow("setting off") << false << here << "0" << "1" << "F:\\NEW\\" << 0 << "E:\\Q\\";
        // The ask is made and counted, but its empty answer must not replace the stored root.
        QTest::newRow("no path found") << false << here << "1" << "1" << "" << 1 << "E:\\Q\\";
    }
    void queuePathAskedAgain()
    {
        QFETCH(bool, localUser);
        QFETCH(QString, storedServer);
        QFETCH(QString, refreshSetting);
        QFETCH(QString, openMode);
        QFETCH(QString, location);
        QFETCH(int, asked);
        QFETCH(QString, serverRoot);
        int asks = 0;
        // The factory captures the location and the counter by reference, and both are locals of
        // this test. It must not be called once they are gone.
        LocalServerFactory::registerFactory(QLatin1String(LocalServerProgId), [&] {
            return std::make_unique<QueueTellingServer>(location, &asks);
        });
        // A failed check returns from the function at once, so the factory is removed by a guard
        // and not by a last line. Declared after the locals it protects, the guard runs before
        // they are destroyed.
        const auto unregister = qScopeGuard(
            [] { LocalServerFactory::registerFactory(QLatin1String(LocalServerProgId), {}); });
        SaveRegSetting(RegSection::Settings, QStringLiteral("RefreshServerPath"), refreshSetting);
        SaveRegSetting(RegSection::Settings, QStringLiteral("OpenMode"), openMode);
        GeneralRecord g = plainTask();
        if (localUser) {
            g.User = QStringLiteral("$localuser$");
            g.Domain = QStringLiteral("$LOCALS$");
        }
        g.Server = storedServer;
        TabStep &w = *newWindow();
        QVERIFY(w.OpenJob(writeTask(g)));
        QCOMPARE(asks, asked);
        QCOMPARE(w.ServerRoot, serverRoot);
        // A task of the local user takes this computer's name as its server wherever it was saved,
        // even in the row that does not ask for the path. Other tasks keep the stored name.
        QCOMPARE(w.Server, localUser ? GetComputerNameText().toUpper() : storedServer);
        QCOMPARE(w.TaskFolderPath(), serverRoot + w.Domain + u'\\' + w.UserName + QStringLiteral("\\A1\\"));
    }
};

QTEST_MAIN(TestTabStepOpenCases)
#include "test_tab_step_open_cases.moc"
