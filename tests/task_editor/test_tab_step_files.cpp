// The task window and task files: a task built through the pages reads back exactly,
// survives SaveJob -> OpenJob plain and enciphered, golden files of the core open and
// save, damaged files end the load, the open table, the hand-over, and saves that are
// refused or fail.

#include "task_window_fixture.h"

#include "core/common_helpers.h"
#include "core/identity.h"
#include "core/settings_store.h"
#include "core/task_file.h"
#include "core/text_cipher.h"
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/server_paths.h"
#include "task_controls/vor_step.h"
#include "task_editor/digits_box.h"
#include "task_editor/environment_settings_page.h"
#include "task_editor/field_designer.h"
#include "task_editor/field_rows_model.h"
#include "task_editor/general_page.h"
#include "task_editor/steps_page.h"
#include "task_editor/task_files_list.h"
#include "test_files.h"
#include "time_zone_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>

using namespace qv;

namespace {

// Prompts that can act while a message is up (the user closing the window, say).
class ActingPrompts final : public UiPrompts
{
public:
    // The constructor makes this object the one UiPrompts instance, and the destructor sets null
    // instead of restoring an earlier one. Whoever creates it gives up the recording prompts for
    // the rest of that test.
    ActingPrompts() { UiPrompts::setInstance(this); }
    ~ActingPrompts() override { UiPrompts::setInstance(nullptr); }
    std::function<void(const QString &)> onMessage;
    QStringList texts;
    MsgAnswer message(const QString &text, MsgIcon, MsgButtons, const QString &, int) override
    {
        texts << text;
        // The text is already in the list when the callback runs, and the callback may delete the
        // window that asked. The caller is then still on the stack and has to cope with that when
        // Ok comes back.
        if (onMessage)
            onMessage(text);
        return MsgAnswer::Ok;
    }
    // The other prompts answer as if the user had cancelled: no value, an empty name or list, or
    // false.
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    bool printSetup(QPrinter *) override { return false; }
};

// The four parts that LoadTask fills and SaveTask takes, kept together so a test can compare a
// file with what a window built, or change one part and write the file again.
struct Loaded
{
    GeneralRecord general;
    StepRecords steps;
    TaskFileRecords files;
    EnvironRecords environs;
};

// A failed load gives a warning, not a test failure. The caller goes on with whatever the records
// then hold, so its own comparisons have to catch the problem.
Loaded load(const QString &path)
{
    Loaded l;
    if (!LoadTask(path, l.general, l.steps, l.files, l.environs, true))
        qWarning("cannot load %s", qPrintable(path));
    return l;
}

} // namespace

// Drives real task windows against temporary settings, a temporary folder, scripted passwords and
// recorded messages. Windows come from newWindow() and most tests fill one with buildTask(), so
// the numbers expected in the tests go back to the values set there.
class TestTabStepFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempSettings> m_settings;
    // Holds the messages shown since the last clear(). Tests clear it just before the step under
    // test, so that a count of 1 means that step alone.
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::TaskMainWindow> m_main;
    std::unique_ptr<test::FixedClock> m_clock;
    // Password answers are taken from its queue and the titles of the boxes are kept in "asked".
    // The onAsk hook runs while a password is being asked for.
    std::unique_ptr<test::ScriptedPasswords> m_passwords;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Guarded pointers, because some tests delete a window in the middle of a load. Such an entry
    // turns null and cleanup() deletes nothing for it.
    QList<QPointer<TabStep>> m_windows;

    // Creates a window, registers it for deletion in cleanup() and makes it the active one of the
    // main window. The newest window is therefore the active one, even while a test still works
    // with an older one.
    TabStep *newWindow()
    {
        auto *w = new TabStep;
        m_windows << w;
        m_main->active = w;
        return w;
    }
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Creates a file of one byte in the test's folder and returns its full path. Task files have
    // to exist on disk, since opening a task drops the missing ones; their contents play no part.
    QString touch(const QString &name)
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return f.fileName();
    }

    // A task built through the pages: three steps whose tab order differs from their
    // controls' order, fields renumbered by an insertion and a removal, two task files
    // of which one is unchecked, a password field, and a schedule.
    void buildTask(TabStep &w)
    {
        GeneralPage &g = *w.Frame1;
        g.Text1->setText(QStringLiteral("Nightly"));
        g.Text4->setText(QStringLiteral("Rep"));
        g.Text9->setText(QStringLiteral("Before"));
        g.Text3->setText(QStringLiteral("12"));
        // The list keys carry a letter in front that the record does not have: "Q5" reads back as
        // queue priority "5" and "P41" as CPU priority "41". The task class "K" is its own key.
        GeneralPage::selectKey(g.ImageCombo1, QStringLiteral("Q5"));
        GeneralPage::selectKey(g.ImageCombo2, QStringLiteral("P41"));
        GeneralPage::selectKey(g.ImageCombo4, QStringLiteral("K"));
        // Stored as seconds: 2 * 3600 + 3 * 60 + 4 = 7384.
        g.DTMax->setTime(QTime(2, 3, 4));
        g.setScheduled({QDate(2027, 2, 3), QTime(4, 5, 6)});
        // The items are counted from 0, and a checked one becomes an X at its own place in
        // TaskRepeat: item 14 follows 14 blanks in the first list's block, item 6 follows 6 blanks
        // in the second's.
        g.ListView2->item(14)->setCheckState(Qt::Checked);
        g.ListView3->item(6)->setCheckState(Qt::Checked);
        // The three numbers are padded with zeros when stored: 7 becomes "0007" at the start of
        // TaskRepeat, while 1 and 45 become "0145" just before the day type.
        g.Text12->setText(QStringLiteral("7"));
        g.Text13->setText(QStringLiteral("1"));
        g.Text14->setText(QStringLiteral("45"));
        GeneralPage::selectKey(g.ImageCombo3, QStringLiteral("WDH"));
        g.Check1->setChecked(true);
        w.Frame3->PMCkSch->setChecked(true);

        FieldDesigner &d = *w.Frame3;
        // Adds a field and fills it in through the designer's own boxes, which edit the row just
        // added. Qt emits activated only for a choice made by the user, so after setCurrentIndex
        // the handler is called directly.
        const auto field = [&d](const QString &step, const QString &variable, int type) {
            d.Command4->click();
            d.ET1[0]->setText(step);
            d.ET1[2]->setText(variable);
            d.Combo1->setCurrentIndex(type);
            d.Combo1_Click();
        };
        field(QStringLiteral("1"), QStringLiteral("FIRST"), 0);
        field(QStringLiteral("1"), QStringLiteral("SECRET"), 0);
        // The format "*" makes this a password field: its value is held scrambled and the step's
        // environment string sets it with SETP instead of SET.
        d.Combo2->setEditText(QStringLiteral("*"));
        d.ET1[3]->setText(QStringLiteral("pa55"));
        // Step 0 stands for the whole task. The field accepts 1 to 9 and holds 5;
        // refusedHandOverKeepsThePreviousOne() later puts 50 into it, which lies outside that
        // range.
        field(QStringLiteral("0"), QStringLiteral("TASKWIDE"), 1);
        d.ET1[5]->setText(QStringLiteral("1"));
        d.ET1[6]->setText(QStringLiteral("9"));
        d.ET1[3]->setText(QStringLiteral("5"));

        StepsPage &s = *w.Frame2;
        // A new window already has one step. stepAt() counts tab positions from 0, not the numbers
        // in the tab keys, so index 1 means "Step 2" first and "Step 3" once that is inserted
        // before it.
        s.stepAt(0)->setStepName(QStringLiteral("first"));
        s.stepAt(0)->setPMCommand(QStringLiteral("run one"));
        s.stepAt(0)->setPMExecute(3);
        s.Command1_Click(0); // "Step 2" after the first
        s.stepAt(1)->setStepName(QStringLiteral("last"));
        s.stepAt(1)->setPMCommand(QStringLiteral("run two\r\nsecond line"));
        s.stepAt(1)->setPMFileRC(QStringLiteral("FILE=/tmp/a"));
        s.stepAt(1)->setPMExecute(2);
        // Tied to position 2 while "last" is still the second step. The insertion below has to
        // move the field along, or it would end up with the middle step.
        field(QStringLiteral("2"), QStringLiteral("OFLAST"), 0);
        // Makes "Step 2" the current tab, so that the new step goes in front of it and not in
        // front of the first.
        s.TabClick(QStringLiteral("Step 2"));
        s.Command1_Click(2); // "Step 3" before it: tab order 1, 3, 2
        s.stepAt(1)->setStepName(QStringLiteral("middle"));
        s.stepAt(1)->setBuffWidth(132);
        s.stepAt(1)->setMinRC(0);
        // The maximum of 4 matters later: the "min above max" case raises the minimum of this step
        // to 9.
        s.stepAt(1)->setMaxRC(4);
        s.Command1_Click(0); // "Step 4" after the middle one...
        s.Command1_Click(1); // ...and removed again
        w.Frame2->files->addFiles({touch(QStringLiteral("in.txt")), touch(QStringLiteral("local.cfg"))});
        // Unchecking keeps the file in the task but stores its Copy flag as "0".
        w.Frame2->files->ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_main = std::make_unique<test::TaskMainWindow>();
        // The clock stands still, so values that depend on the current time come out the same on
        // each run and in two windows of one test.
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        m_passwords = std::make_unique<test::ScriptedPasswords>();
        m_dir = std::make_unique<QTemporaryDir>();
        // Provides the logon that the records show as user U, domain D and server SRV; buildTask()
        // sets none of these.
        test::setTestLogon();
    }
    void cleanup()
    {
        // The windows go first, while the main window, prompts and settings they were working with
        // still exist. The helpers then go in the reverse order of their creation in init().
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

    void taskBuiltThroughThePagesReadsBack()
    {
        TabStep &w = *newWindow();
        buildTask(w);
        // The keys keep the number a step got when it was added, while their order is that of the
        // tabs. The records below follow the tabs, so "middle" is record 1 although its key is
        // "Step 3".
        QCOMPARE(w.stepTabKeys(), (QStringList{"Step 1", "Step 3", "Step 2"}));
        const std::optional<TabStep::Records> r = w.buildRecords();
        QVERIFY(r);
        QVERIFY2(m_prompts->messages().isEmpty(), qPrintable(m_prompts->messageTexts().join(u'|')));
        const GeneralRecord &g = r->general;
        QCOMPARE(g.TaskName, QStringLiteral("Nightly"));
        QCOMPARE(g.TaskReportFile, QStringLiteral("Rep"));
        QCOMPARE(g.Dependent, QStringLiteral("Before"));
        QCOMPARE(g.MaxRC, QStringLiteral("12"));
        QCOMPARE(g.QueuePriority, QStringLiteral("5"));
        QCOMPARE(g.CpuPriority, QStringLiteral("41"));
        QCOMPARE(g.TaskClass, QStringLiteral("K"));
        QCOMPARE(g.MaxTime, QString::number(2 * 3600 + 3 * 60 + 4));
        QCOMPARE(g.ScheduledTime, QStringLiteral("2027-02-03 04:05:06"));
        // Fixed places: 4 digits, 31 places for the first list (14 blanks, X, 16 blanks), 7 for
        // the second (6 blanks, X), 4 digits, then the day type. That puts "0145" at offset 42 and
        // "WDH" at offset 46.
        QCOMPARE(g.TaskRepeat, QStringLiteral("0007") + QString(14, u' ') + u'X' + QString(16, u' ') +
                                   QString(6, u' ') + QStringLiteral("X0145WDH"));
        QCOMPARE(g.RepeatCancel, QStringLiteral("1"));
        QCOMPARE(g.Reserved1, QStringLiteral("1"));
        QCOMPARE(g.User, QStringLiteral("U"));
        QCOMPARE(g.Domain, QStringLiteral("D"));
        QCOMPARE(g.Server, QStringLiteral("SRV"));
        QCOMPARE(g.ServerPath, QStringLiteral("E:\\Q\\"));
        // The length is given because the data is bytes, not text: 9 letters and 2 control bytes
        // make 11. The record holds them as hex digits, which a text file can carry.
        QCOMPARE(g.Password, HexEncode(QByteArray("scrambled\x01\x02", 11)));
        QCOMPARE(g.SubServer, GetComputerNameText());
        QCOMPARE(g.NumberSteps, 3);
        // The unchecked file counts as well, and the 4 fields include the one for the whole task.
        QCOMPARE(g.NumberTaskFiles, 2);
        QCOMPARE(g.NumberEnviron, 4);

        QCOMPARE(r->steps.size(), 3);
        QCOMPARE(r->steps[0].StepName, QStringLiteral("first"));
        QCOMPARE(r->steps[0].Execute, QStringLiteral("3"));
        QCOMPARE(r->steps[1].StepName, QStringLiteral("middle"));
        QCOMPARE(r->steps[1].BuffWidth, QStringLiteral("132"));
        QCOMPARE(r->steps[1].MinRC, QStringLiteral("0"));
        QCOMPARE(r->steps[1].MaxRC, QStringLiteral("4"));
        QCOMPARE(r->steps[1].WorkingDirectory, QStringLiteral("%QVS%"));
        QCOMPARE(r->steps[2].StepName, QStringLiteral("last"));
        QCOMPARE(r->steps[2].Command, QStringLiteral("run two\r\nsecond line"));
        QCOMPARE(r->steps[2].FileRC, QStringLiteral("FILE=/tmp/a"));
        QCOMPARE(r->steps[2].Execute, QStringLiteral("2"));

        // The field of the last step moved with it (inserted before: 02 -> 03); the
        // insertion and removal of the fourth step left it there.
        QCOMPARE(r->environs.size(), 4);
        QCOMPARE(r->environs[3].Variable, QStringLiteral("OFLAST"));
        QCOMPARE(r->environs[3].Step, QStringLiteral("03"));
        // ScrambleValue() undoes itself when applied again with the same key, so one more call
        // shows the clear text. A comparison with "pa55" without it would fail, as the record
        // holds the scrambled form.
        QCOMPARE(ScrambleValue(r->environs[1].Value, u"D"), QStringLiteral("pa55"));
        QCOMPARE(r->environs[1].Format, QStringLiteral("*"));
        // Step numbers are stored with two digits, so "0" reads back as "00".
        QCOMPARE(r->environs[2].Step, QStringLiteral("00"));
        QCOMPARE(r->environs[2].Type, QStringLiteral("1 - vNumber"));
        // The saved form scrambles the stored (scrambled) value once more.
        const QString env = r->steps[0].Environment;
        // FIRST has no value, so nothing stands between its "=" and the ";". Everything after this
        // head, less the closing "; ", is the password's twice scrambled value.
        const QString head = QStringLiteral("SET FIRST=; SETP SECRET=");
        QVERIFY(env.startsWith(head) && env.endsWith(QStringLiteral("; ")));
        // One call takes off one layer and gives the value as it is in the field record; a second
        // would be needed to reach "pa55".
        QCOMPARE(ScrambleValue(env.mid(head.size()).chopped(2), u"D"), r->environs[1].Value);
        // No field belongs to the middle step. The field of step 00 is in none of the three steps'
        // strings; it is kept in the field records alone.
        QCOMPARE(r->steps[1].Environment, QString());
        // buildTask() gives OFLAST no value of its own. The 5 is that of TASKWIDE, the field added
        // just before it.
        QCOMPARE(r->steps[2].Environment, QStringLiteral("SET OFLAST=5; "));

        QCOMPARE(r->files.size(), 2);
        // The server path is put together from the server folder, domain, user, task name and bare
        // file name, so a change to any of them moves the file's place on the server.
        QCOMPARE(r->files[0], (TaskFileRecord{path(QStringLiteral("in.txt")), QStringLiteral("E:\\Q\\D\\U\\Nightly\\in.txt"),
                                              QStringLiteral("1")}));
        QCOMPARE(r->files[1].Copy, QStringLiteral("0"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("editPassword");
        // An empty password means that none is set and the file is written plain.
        QTest::newRow("plain") << "";
        QTest::newRow("enciphered") << "open sesame";
    }
    // Saves the built task, opens it in a second window and compares the records both windows
    // build. Comparing records and not file bytes lets the same checks serve the plain and the
    // enciphered form.
    void roundTrip()
    {
        QFETCH(QString, editPassword);
        TabStep &w = *newWindow();
        buildTask(w);
        // Has to come before the save, because the edit password decides in which form the file is
        // written.
        if (!editPassword.isEmpty())
            w.ChangegEditPPP(editPassword);
        const QString file = path(QStringLiteral("task.qvf"));
        QVERIFY(w.SaveJob(file));
        // This marker is found in the enciphered form and not in the plain one, so the check shows
        // that the password really changed the way the file was written.
        QCOMPARE(test::readAll(file).contains("quorvanefile"), !editPassword.isEmpty());
        const std::optional<TabStep::Records> saved = w.buildRecords();
        QVERIFY(saved);
        // Recent names the saved file.
        QVERIFY(!GetRegSetting(RegSection::Recent, file, QString()).toString().isEmpty());

        // Queued before OpenJob(), which asks in the middle of the load. For the plain file
        // nothing is queued, and the count below shows that nothing was asked.
        if (!editPassword.isEmpty())
            m_passwords->answers.enqueue(editPassword);
        TabStep &again = *newWindow();
        QVERIFY(again.OpenJob(file));
        QVERIFY(again.EditPPPOK);
        // Filling the pages during a load must not count as an edit by the user.
        QVERIFY(!again.JobChange);
        QCOMPARE(m_passwords->asked.size(), editPassword.isEmpty() ? 0 : 1);
        const std::optional<TabStep::Records> reopened = again.buildRecords();
        QVERIFY(reopened);
        QCOMPARE(reopened->general, saved->general);
        QCOMPARE(reopened->steps, saved->steps);
        QCOMPARE(reopened->files, saved->files);
        QCOMPARE(reopened->environs, saved->environs);
        // The order survives but the keys do not: the file holds the steps in tab order, so the
        // old 1, 3, 2 is numbered 1, 2, 3 on opening.
        QCOMPARE(again.stepTabKeys(), (QStringList{"Step 1", "Step 2", "Step 3"}));
        QCOMPARE(again.shownPage(), 1);
        QVERIFY(m_main->calls.contains(QStringLiteral("editPasswordEnabled:1")));
    }

    void goldenFilesOpenAndSave_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::newRow("current header") << "golden.qvf";
        QTest::newRow("earlier header") << "golden_pellomar.qvf";
    }
    // Opens a task file kept with the tests, corrects one field, saves it and checks that nothing
    // else changed except what the editor is meant to rewrite. QV_SOURCE_DIR must name the source
    // tree, or the copy below fails.
    void goldenFilesOpenAndSave()
    {
        QFETCH(QString, golden);
        const QString source = QString::fromLocal8Bit(qgetenv("QV_SOURCE_DIR")) + "/tests/core/data/task_file/" + golden;
        const QString copy = path(golden);
        QVERIFY(QFile::copy(source, copy));
        // Read before a window has touched the copy, so that it can serve as the base of the
        // expected values.
        const Loaded original = load(copy);
        // The task's files are found beside the task file: they moved with it.
        for (const TaskFileRecord &f : original.files)
            touch(GetFileName(f.LocalPath));
        TabStep &w = *newWindow();
        QVERIFY2(w.OpenJob(copy), qPrintable(m_prompts->messageTexts().join(u'|')));
        const QString out = path(QStringLiteral("saved.qvf"));
        // Its date field has a mask the field check does not accept ("yyyy-mm-dd"):
        // the save is refused with the check's message until the field is corrected.
        m_prompts->clear();
        // The refusal must come before anything is written: one message, no output file, and the
        // field at fault selected for the user.
        QVERIFY(!w.SaveJob(out));
        QCOMPARE(m_prompts->messages().size(), 1);
        QVERIFY(!QFile::exists(out));
        const int dateRow = 1;
        QCOMPARE(w.EF->cell(dateRow, FieldRowsModel::Format), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(w.Frame3->selectedRow(), dateRow);
        // Mask and value change together, since the value has to fit the new mask: 17.12.2026 for
        // DD.MM.YYYY.
        w.EF->setCell(dateRow, FieldRowsModel::Format, QStringLiteral("DD.MM.YYYY"));
        w.EF->setCell(dateRow, FieldRowsModel::Value, QStringLiteral("17.12.2026"));
        QVERIFY2(w.SaveJob(out), qPrintable(m_prompts->messageTexts().join(u'|')));
        const Loaded saved = load(out);

        // What the editor rewrites: the saving workstation in the SUB* fields, the
        // logon names upper-cased, the files' new places, and the steps' environment
        // strings rebuilt from the fields.
        GeneralRecord expected = original.general;
        expected.User = expected.User.toUpper();
        expected.Domain = expected.Domain.toUpper();
        expected.Server = expected.Server.toUpper();
        GeneralRecord identity;
        // Asks the same source as a save does, so the expected names fit whatever machine the test
        // runs on.
        FillClientIdentity(identity);
        expected.SubUser = identity.SubUser;
        expected.SubDomain = identity.SubDomain;
        expected.SubServer = identity.SubServer;
        expected.SubData = identity.SubData;
        // Turns the record into a list of texts, for which QCOMPARE names the first index that
        // differs. The comparison of whole records after it then covers anything the list leaves
        // out; a new member of GeneralRecord should be added here too.
        const auto fields = [](const GeneralRecord &r) {
            return QStringList{r.TaskName, r.User, r.Password, r.Domain, r.Server, r.ServerPath, r.CpuPriority,
                               r.ScheduledTime, r.Dependent, r.QueuePriority, r.MaxRC, r.TaskReportFile, r.TaskRepeat,
                               QString::number(r.NumberSteps), QString::number(r.NumberTaskFiles),
                               QString::number(r.NumberEnviron), r.MaxTime, r.TaskClass, r.SubUser, r.SubDomain,
                               r.SubServer, r.SubData, r.RepeatCancel, r.FontName, r.FontSize, r.FontColor,
                               r.FontCharset, r.FontBold, r.FontItalic, r.Reserved1, r.Reserved2, r.EditPPP};
        };
        QCOMPARE(fields(saved.general), fields(expected));
        QCOMPARE(saved.general, expected);
        QCOMPARE(saved.steps.size(), original.steps.size());
        for (int i = 0; i < saved.steps.size(); ++i) {
            StepRecord s = original.steps[i];
            // Taken over from the saved step, which leaves this rebuilt text out of the comparison
            // and still checks all the other members.
            s.Environment = saved.steps[i].Environment;
            QCOMPARE(saved.steps[i], s);
        }
        EnvironRecords environs = original.environs;
        environs[dateRow].Format = QStringLiteral("DD.MM.YYYY");
        environs[dateRow].Value = QStringLiteral("17.12.2026");
        QCOMPARE(saved.environs, environs);
        QCOMPARE(saved.files.size(), original.files.size());
        for (int i = 0; i < saved.files.size(); ++i) {
            const QString name = GetFileName(original.files[i].LocalPath);
            QCOMPARE(saved.files[i].LocalPath, path(name));
            // The name stays, but the folder on the server is worked out anew by the window that
            // saved.
            QCOMPARE(saved.files[i].ServerPath, w.TaskFolderPath() + name);
            QCOMPARE(saved.files[i].Copy, original.files[i].Copy);
        }
    }

    void damagedFilesEndTheLoad_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("queue priority key") << "QueuePriority" << "9";
        QTest::newRow("cpu priority key") << "CpuPriority" << "77";
        QTest::newRow("day type key") << "DayType" << "XX";
        QTest::newRow("task class not a letter") << "TaskClass" << "1";
        // 86400 is 24 * 3600, one more than 23:59:59 (86399), the last value a time of day can
        // show. This is the smallest running time that has to be refused.
        QTest::newRow("24 hours running time") << "MaxTime" << "86400";
        QTest::newRow("longer running time") << "MaxTime" << "999999";
        QTest::newRow("scheduled time") << "ScheduledTime" << "tomorrow";
    }
    // Breaks one value of an otherwise good task, so the single message can have no other cause.
    // The file is written with SaveTask() directly, as the pages would not let such a value be
    // chosen.
    void damagedFilesEndTheLoad()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        TabStep &source = *newWindow();
        buildTask(source);
        std::optional<TabStep::Records> r = source.buildRecords();
        QVERIFY(r);
        GeneralRecord &g = r->general;
        // For the day type, the first 46 characters of TaskRepeat (4 + 31 + 7 + 4) stay as they
        // are and "XX" takes the place of "WDH" behind them.
        if (field == QLatin1String("QueuePriority"))
            g.QueuePriority = value;
        else if (field == QLatin1String("CpuPriority"))
            g.CpuPriority = value;
        else if (field == QLatin1String("DayType"))
            g.TaskRepeat = g.TaskRepeat.left(46) + value;
        else if (field == QLatin1String("TaskClass"))
            g.TaskClass = value;
        else if (field == QLatin1String("MaxTime"))
            g.MaxTime = value;
        else
            g.ScheduledTime = value;
        const QString file = path(QStringLiteral("damaged.qvf"));
        QVERIFY(SaveTask(file, g, r->steps, r->files, r->environs, true));
        // From here on a message can come only from the load.
        m_prompts->clear();
        TabStep &w = *newWindow();
        QVERIFY(!w.OpenJob(file));
        QCOMPARE(m_prompts->messages().size(), 1);
        QVERIFY(m_prompts->messageTexts().first().startsWith(QStringLiteral("Error Detected While Loading Task!\n\n")));
        QCOMPARE(m_prompts->messages().first().icon, MsgIcon::Critical);
        // A load that fails halfway must also end the loading state, or the window would go on as
        // if it were still being filled.
        QVERIFY(!w.isLoading());
    }

    void tooManyStepsEndTheLoad()
    {
        GeneralRecord g;
        g.TaskName = QStringLiteral("Big");
        g.QueuePriority = QStringLiteral("3");
        g.CpuPriority = QStringLiteral("22");
        g.ScheduledTime = QStringLiteral("2026-01-01 00:00:00");
        // An empty repeat in the full layout: 4 digits, 38 blanks for the 31 + 7 places without a
        // mark, 4 digits and a known day type. The number of steps is then the one thing the load
        // can object to.
        g.TaskRepeat = QStringLiteral("0000") + QString(38, u' ') + QStringLiteral("0000ED");
        g.MaxTime = QStringLiteral("0");
        g.TaskClass = QStringLiteral("A");
        // One more than allowed: 999 + 1 = 1000, the number the message must give.
        StepRecords steps(StepsPage::MaxSteps + 1, StepRecord{{}, {}, {}, {}, {}, "1", "1", "0", "0", "1"});
        // No window counts the steps here, so the count in the general record is set by hand.
        g.NumberSteps = qint32(steps.size());
        const QString file = path(QStringLiteral("big.qvf"));
        QVERIFY(SaveTask(file, g, steps, {}, {}, true));
        TabStep &w = *newWindow();
        QVERIFY(!w.OpenJob(file));
        QCOMPARE(m_prompts->messageTexts(),
                 QStringList{"Error Detected While Loading Task!\n\nThe task has 1000 steps; a task can have at most 999."});
        // The refused steps leave nothing behind; the window has a single step, as a new one does.
        QCOMPARE(w.Frame2->stepCount(), 1);
    }

    // Opens one enciphered file in each of the ways that decide between editing and value entry:
    // the password, a cancelled password, a read-only file and the OpenMode setting.
    void openTable()
    {
        // Written with an edit password, the task is opened: a wrong password asks
        // again after its message, the right one opens it for editing.
        TabStep &source = *newWindow();
        buildTask(source);
        source.ChangegEditPPP(QStringLiteral("right"));
        const QString file = path(QStringLiteral("locked.qvf"));
        QVERIFY(source.SaveJob(file));
        m_passwords->answers.enqueue(QStringLiteral("wrong"));
        m_passwords->answers.enqueue(QStringLiteral("right"));
        m_prompts->clear();
        TabStep &w = *newWindow();
        QVERIFY(w.OpenJob(file));
        // Two boxes for two answers: the wrong one leads to another question and does not end the
        // load.
        QCOMPARE(m_passwords->asked, (QStringList{"Task Edit Password", "Task Edit Password"}));
        QCOMPARE(m_prompts->messageTexts(), QStringList{"Invalid edit password. Please try again."});
        QVERIFY(w.EditPPPOK);

        // Cancel: value entry only, page 4, no page bar, the task menus off.
        m_passwords->asked.clear();
        // Earlier windows have made calls of their own; without this the checks below could be met
        // by one of those.
        m_main->calls.clear();
        TabStep &entry = *newWindow();
        QVERIFY(entry.OpenJob(file));
        QVERIFY(!entry.EditPPPOK);
        // Tells the two kinds of value entry apart: here the user could have edited but gave no
        // password, so the flag stays off. A read-only file and OpenMode 0 set it.
        QVERIFY(!entry.OnlyEntryForm);
        QCOMPARE(entry.shownPage(), 4);
        QVERIFY(entry.Toolbar2->isHidden());
        QVERIFY(m_main->calls.contains(QStringLiteral("editPasswordEnabled:0")));
        QVERIFY(m_main->calls.contains(QStringLiteral("logonEnabled:0")));
        QVERIFY(entry.GetInText().startsWith(QStringLiteral("\r\nEnvironment Settings\r\n")));

        // A read-only file opens for value entry without asking.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        // Taking away the write permission does not make a file read-only for every account or
        // system, so this part runs only where it took effect.
        if (IsFileReadOnly(file)) {
            m_passwords->asked.clear();
            TabStep &readOnly = *newWindow();
            QVERIFY(readOnly.OpenJob(file));
            QVERIFY(readOnly.OnlyEntryForm);
            QVERIFY(!readOnly.EditPPPOK);
            QVERIFY(m_passwords->asked.isEmpty());
            QCOMPARE(readOnly.shownPage(), 4);
        }
        // Writable again, so that value entry in the next part can come only from the setting and
        // not from the file.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // OpenMode 0: every task for value entry.
        SaveRegSetting(RegSection::Settings, QStringLiteral("OpenMode"), QStringLiteral("0"));
        TabStep &userMode = *newWindow();
        QVERIFY(userMode.OpenJob(file));
        QVERIFY(userMode.OnlyEntryForm);
        QVERIFY(m_passwords->asked.isEmpty());
    }

    void movedTaskFindsItsFilesBesideIt()
    {
        TabStep &source = *newWindow();
        buildTask(source);
        const QString file = path(QStringLiteral("task.qvf"));
        QVERIFY(source.SaveJob(file));
        QTemporaryDir other;
        const QString moved = other.filePath(QStringLiteral("task.qvf"));
        QVERIFY(QFile::copy(file, moved));
        // Of the two files only in.txt goes along. With both originals removed, the paths in the
        // task lead nowhere: in.txt has to be found in the new folder, and local.cfg has to be
        // reported and dropped.
        QVERIFY(QFile::copy(path(QStringLiteral("in.txt")), other.filePath(QStringLiteral("in.txt"))));
        QVERIFY(QFile::remove(path(QStringLiteral("in.txt"))));
        QVERIFY(QFile::remove(path(QStringLiteral("local.cfg"))));
        m_prompts->clear();
        TabStep &w = *newWindow();
        QVERIFY(w.OpenJob(moved));
        QCOMPARE(w.Frame2->files->count(), 1);
        // The entry now holds the new place, not the path stored in the task.
        QCOMPARE(w.Frame2->files->tag(0), other.filePath(QStringLiteral("in.txt")));
        QCOMPARE(m_prompts->messageTexts(),
                 QStringList{"The Following Files Don't Exist And Were Removed From Task Files: \n\n     local.cfg\n"});
    }

    // A submission reads the four Submit records and a save writes a file; both must describe the
    // same task. The password is the one value that differs in form.
    void handOverEqualsTheSavedRecords()
    {
        TabStep &w = *newWindow();
        buildTask(w);
        w.JobChange = true;
        QVERIFY(w.ExSubmit());
        const QString file = path(QStringLiteral("saved.qvf"));
        QVERIFY(w.SaveJob(file));
        const Loaded saved = load(file);
        GeneralRecord handed = SubmitGeneral;
        // The handed-over password is the raw bytes as ANSI text, while the file has them as hex
        // digits. It is checked against the window here and then replaced by the saved form, so
        // that the whole record can be compared.
        QCOMPARE(AnsiCodec::instance().encode(handed.Password), w.Password);
        handed.Password = saved.general.Password;
        QCOMPARE(handed, saved.general);
        QCOMPARE(SubmitSteps, saved.steps);
        QCOMPARE(SubmitFiles, saved.files);
        QCOMPARE(SubmitEnviron, saved.environs);
        QVERIFY(w.JobChange); // a hand-over changes nothing of the window
    }

    void refusedHandOverKeepsThePreviousOne()
    {
        TabStep &w = *newWindow();
        buildTask(w);
        QVERIFY(w.ExSubmit());
        // A copy of the last good hand-over. A refused one must leave this record as it was and
        // not half filled.
        const GeneralRecord before = SubmitGeneral;
        // A number outside its range passes a save but not a submission.
        w.EF->setCell(2, FieldRowsModel::Value, QStringLiteral("50"));
        m_prompts->clear();
        QVERIFY(!w.ExSubmit());
        QCOMPARE(m_prompts->messages().size(), 1);
        QCOMPARE(SubmitGeneral, before);
        QCOMPARE(w.Frame3->selectedRow(), 2);
        // No step to run: refused, and the window is not left in hand-over mode.
        w.EF->setCell(2, FieldRowsModel::Value, QStringLiteral("5"));
        // The middle step gets 6 and the others 4, and with these values no step counts as one to
        // run.
        for (int i = 0; i < 3; ++i)
            w.Frame2->stepAt(i)->setPMExecute(i == 1 ? 6 : 4);
        QVERIFY(!w.ExSubmit());
        QCOMPARE(SubmitGeneral, before);
        const QString file = path(QStringLiteral("after.qvf"));
        // The first step runs again, because a save also refuses a task without a step to execute.
        // If it passes now, nothing of the failed hand-over is left in the window.
        w.Frame2->stepAt(0)->setPMExecute(1);
        QVERIFY(w.SaveJob(file));
        QVERIFY(QFile::exists(file));
    }

    void refusedOrFailedSavesKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // The middle step has a maximum of 4 and gets a minimum of 9. The message counts tab
        // positions, so it says step 2 although the tab's key is "Step 3".
        QTest::newRow("min above max") << "minmax" << "Min RC is greater than Max RC in step 2.";
        QTest::newRow("nothing runs") << "norun" << "There are no steps to execute.\n\nPlease mark at least one step to execute.";
        // The empty message has two uses: the text is not compared, and it marks this row as the
        // one where the save got as far as the writer.
        QTest::newRow("writer refuses") << "charset" << "";
    }
    void refusedOrFailedSavesKeepTheOldFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TabStep &w = *newWindow();
        buildTask(w);
        const QString file = path(QStringLiteral("old.qvf"));
        QVERIFY(test::writeAll(file, "the old file\r\n"));
        if (fault == QLatin1String("minmax")) {
            // The middle step: tab position 2, control element 2.
            w.Frame2->stepAt(1)->setMinRC(9);
        } else if (fault == QLatin1String("norun")) {
            for (int i = 0; i < 3; ++i)
                w.Frame2->stepAt(i)->setPMExecute(2);
        } else {
            // The capital omega passes the window's own checks and is refused only when the text
            // is written, so this row tests a failure after the save has begun.
            w.Frame2->stepAt(0)->setPMCommand(QStringLiteral("echo \u03a9"));
        }
        m_prompts->clear();
        QVERIFY(!w.SaveJob(file));
        // Unchanged to the byte, even when the writer had already started.
        QCOMPARE(test::readAll(file), QByteArray("the old file\r\n"));
        QCOMPARE(m_prompts->messages().size(), 1);
        if (!message.isEmpty())
            QCOMPARE(m_prompts->messageTexts().first(), message);
        // A save refused before writing leaves Recent alone; one the writer fails is
        // still noted there.
        const bool noted = GetRegSetting(RegSection::Recent, file, QStringLiteral("none")).toString() != QLatin1String("none");
        // "none" is the default for a missing entry, so an entry that exists counts as noted
        // whatever it holds. The expected result is true for the writer's row and false for the
        // other two.
        QCOMPARE(noted, message.isEmpty());
    }

    void emptyBoxesSaveTheirDefaults()
    {
        TabStep &w = *newWindow();
        // A braced list in a range-for needs a single element type, so the boxes of a derived
        // class are cast to QLineEdit.
        for (QLineEdit *box : {w.Frame1->Text1, w.Frame1->Text4, static_cast<QLineEdit *>(w.Frame1->Text3),
                               static_cast<QLineEdit *>(w.Frame1->Text12), static_cast<QLineEdit *>(w.Frame1->Text13),
                               static_cast<QLineEdit *>(w.Frame1->Text14)})
            box->clear();
        const std::optional<TabStep::Records> r = w.buildRecords();
        QVERIFY(r);
        QCOMPARE(r->general.TaskName, QStringLiteral("NewTask"));
        QCOMPARE(r->general.TaskReportFile, QStringLiteral("Report"));
        QCOMPARE(r->general.MaxRC, QStringLiteral("8"));
        QVERIFY(r->general.TaskRepeat.startsWith(QStringLiteral("0000")));
        // Offset 42 follows the 4 leading digits and the 31 + 7 places for marks; the two emptied
        // boxes store "00" each.
        QCOMPARE(r->general.TaskRepeat.mid(42, 4), QStringLiteral("0000"));
        // The default goes into the box as well as the record, so the user sees the name the task
        // really got.
        QCOMPARE(w.Frame1->Text1->text(), QStringLiteral("NewTask"));
    }

    // 02:30 on 2027-03-28 does not exist in Berlin (the clocks go from 02:00 to 03:00),
    // yet it is a scheduled start like any other: the server reads the wall-clock text.
    void scheduledTimeInADaylightSavingGapIsSaved()
    {
        // Lasts until the end of the test, so the windows are made and used in the Berlin zone. A
        // system without that zone fails in the next line with its reason, not later with a wrong
        // time.
        const test::TimeZoneScope berlin("Europe/Berlin");
        QVERIFY2(berlin.ok(), qPrintable(berlin.error()));
        TabStep &w = *newWindow();
        // Date and time sit in two boxes. Joined into a local date and time they would name a
        // moment that does not exist and could be shifted by an hour, so they must reach the file
        // as text.
        w.Frame1->DTPicker2->setDate(QDate(2027, 3, 28));
        w.Frame1->DTPicker1->setTime(QTime(2, 30, 0));
        const QString file = path(QStringLiteral("gap.qvf"));
        QVERIFY(w.SaveJob(file));
        QCOMPARE(load(file).general.ScheduledTime, QStringLiteral("2027-03-28 02:30:00"));
        // A hand-over uses the same records, so the time is checked there too and not just in the
        // file.
        const std::optional<TabStep::Records> handedOver = w.buildRecords();
        QVERIFY(handedOver);
        QCOMPARE(handedOver->general.ScheduledTime, QStringLiteral("2027-03-28 02:30:00"));
    }

    void scheduledTimeInADaylightSavingGapIsOpened()
    {
        const test::TimeZoneScope berlin("Europe/Berlin");
        QVERIFY2(berlin.ok(), qPrintable(berlin.error()));
        TabStep &source = *newWindow();
        const QString file = path(QStringLiteral("gap.qvf"));
        QVERIFY(source.SaveJob(file));
        // The time is put into the file by hand and not through the pages, so this test does not
        // depend on a window being able to save such a time.
        Loaded l = load(file);
        l.general.ScheduledTime = QStringLiteral("2027-03-28 02:30:00");
        QVERIFY(SaveTask(file, l.general, l.steps, l.files, l.environs, true));

        TabStep &again = *newWindow();
        QVERIFY2(again.OpenJob(file), qPrintable(m_prompts->messageTexts().join(u'|')));
        QCOMPARE(again.Frame1->DTPicker2->date(), QDate(2027, 3, 28));
        QCOMPARE(again.Frame1->DTPicker1->time(), QTime(2, 30, 0));
    }

    void windowClosedDuringTheLoadIsLeftAlone()
    {
        TabStep &source = *newWindow();
        buildTask(source);
        const QString file = path(QStringLiteral("task.qvf"));
        QVERIFY(source.SaveJob(file));
        // Makes the load stop at the missing-files box, which gives the callback a moment when
        // OpenJob() is still running.
        QVERIFY(QFile::remove(path(QStringLiteral("local.cfg"))));
        // The recording prompts go before the acting ones are installed; the other way round,
        // their end could come after the new instance was set. cleanup() copes with the empty
        // pointer.
        m_prompts.reset();
        ActingPrompts prompts;
        QPointer<TabStep> w = newWindow();
        bool refused = false;
        prompts.onMessage = [&](const QString &) {
            // The user closes the window while the missing-files box is up: refused.
            refused = !w->close();
        };
        QVERIFY(w->OpenJob(file));
        QVERIFY(refused);
        QVERIFY(w);
        // Deleted while the box is up, the load ends without touching it.
        QPointer<TabStep> doomed = newWindow();
        prompts.onMessage = [&](const QString &) { delete doomed.data(); };
        // The object is gone before OpenJob() returns, so after the box the load may touch no
        // member and can only report failure.
        QVERIFY(!doomed->OpenJob(file));
        QVERIFY(!doomed);
        // And while the edit password is asked.
        source.ChangegEditPPP(QStringLiteral("pw"));
        QVERIFY(source.SaveJob(file));
        // local.cfg is still missing, so a leftover callback would delete a window from the
        // message box. Cleared, the password question is the one place where it can happen.
        prompts.onMessage = {};
        QPointer<TabStep> asked = newWindow();
        m_passwords->onAsk = [&] { delete asked.data(); };
        QVERIFY(!asked->OpenJob(file));
        QVERIFY(!asked);
    }

    void localUserTakesThisComputer()
    {
        TabStep &source = *newWindow();
        buildTask(source);
        // These two constants mean the local account of whatever computer opens the task, so the
        // server name stored with them must not be used.
        source.UserName = LocalCurrentUser;
        source.Domain = LocalAccountDomain;
        source.Server = QStringLiteral("ELSEWHERE");
        const QString file = path(QStringLiteral("local.qvf"));
        QVERIFY(source.SaveJob(file));
        SaveRegSetting(RegSection::Settings, QStringLiteral("OpenMode"), QStringLiteral("0"));
        TabStep &w = *newWindow();
        QVERIFY(w.OpenJob(file));
        // The saved "ELSEWHERE" gives way to this computer's name in upper case, the form in which
        // the logon names are kept.
        QCOMPARE(w.Server, GetComputerNameText().toUpper());
        // The logon is remembered as a profile.
        QVERIFY(!GetRegSetting(RegSection::Profiles, LogonProfile(w.Server, w.Domain, w.UserName), QStringLiteral("none"))
                     .toString()
                     .contains(QStringLiteral("none")));
    }

    void openedTaskLogonJoinsTheJobTree()
    {
        TabStep &source = *newWindow();
        buildTask(source);
        const QString file = path(QStringLiteral("tree.qvf"));
        QVERIFY(source.SaveJob(file));
        JobMonitorState monitor;
        JobMonitorView::setInstance(&monitor);
        // Declared after the monitor and therefore run before it is destroyed, also when a check
        // fails and leaves the test early. The global view never points to a dead object.
        const auto uninstall = qScopeGuard([] { JobMonitorView::setInstance(nullptr); });
        SaveRegSetting(RegSection::Settings, QStringLiteral("OpenMode"), QStringLiteral("0"));
        TabStep &w = *newWindow();
        QVERIFY(w.OpenJob(file));
        const QString userKey = JobUserKey(w.Server, w.Domain, w.UserName);
        QVERIFY(monitor.jobTree().exists(userKey));
        // The whole list is compared, so the logon must bring exactly one server node, and the
        // user node found above needs no second one.
        QCOMPARE(monitor.jobTree().childKeys(JobTreeModel::RootKey), QStringList{JobServerKey(w.Server, w.Domain)});
    }
};

// The tests create widgets, for which QTEST_MAIN sets up a QApplication. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestTabStepFiles)
#include "test_tab_step_files.moc"
