// The task editor window: a fresh window, activation and closing, the steps page with
// its renumbering, the general page's boxes and the task folder, the schedule controls
// and the edit password.

#include "task_window_fixture.h"

#include "core/text_cipher.h"
#include "task_controls/date_time_spin.h"
#include "task_controls/vor_step.h"
#include "task_editor/digits_box.h"
#include "task_editor/field_designer.h"
#include "task_editor/field_rows_model.h"
#include "task_editor/general_page.h"
#include "task_editor/steps_page.h"
#include "platform/locale_formats.h"
#include "task_editor/task_files_list.h"
#include "task_editor/twips_geometry.h"
#include "test_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

using namespace qv;

// Works on one TabStep per test row, reached through w() for the window and steps() for its steps
// page. Tests call the window's handlers directly or send real keys and clicks, then read the
// controls, the JobChange flag, the recorded prompts and the calls noted by the main window. Steps
// have two numberings that must be kept apart: the tab key and the VorStep1 element follow the
// order of creation, while the caption, stepAt() and the step numbers of the fields follow the
// position of the tab.
class TestTabStepWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::TaskMainWindow> m_main;
    std::unique_ptr<test::FixedClock> m_clock;
    // Turns null when the window deletes itself on closing. The closing test waits for that, and
    // cleanup() may then delete null without harm.
    QPointer<TabStep> m_window;

    // Dereferences the guarded pointer, so it must not be called after the window has closed and
    // been deleted.
    TabStep &w() { return *m_window; }
    StepsPage &steps() { return *w().Frame2; }
    // The captions are numbered by position and are renewed when a step is inserted; compare
    // tabKeys(), which keep the number a step was created with.
    QStringList tabCaptions()
    {
        QStringList c;
        for (int i = 0; i < steps().TabStrip1->count(); ++i)
            c << steps().TabStrip1->tabText(i);
        return c;
    }
    QStringList tabKeys() { return w().stepTabKeys(); }
    // The step number of each field row, in row order, as two-digit text such as "03". The
    // renumbering tests compare this list before and after tabs move.
    QStringList fieldSteps()
    {
        QStringList s;
        for (int i = 0; i < w().EF->rowCount(); ++i)
            s << w().EF->cell(i, FieldRowsModel::StepNumber);
        return s;
    }
    // The variable is named after the step the row starts with, so a row added for "02" stays
    // recognizable as V02 once its step number has been changed.
    void addField(const QString &step)
    {
        w().EF->addRow({step, "c", "V" + step, "0 - vText", "", "", "", "", "", ""});
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_main = std::make_unique<test::TaskMainWindow>();
        // Clock and logon are set before the window is built, because a new window takes its
        // scheduled start and its user from them; freshWindow() checks both.
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        test::setTestLogon();
        m_window = new TabStep;
        m_main->active = m_window;
    }
    void cleanup()
    {
        // The window goes first, while the helpers it may still call exist; they follow in the
        // reverse of the order of their creation.
        delete m_window.data();
        m_clock.reset();
        m_main.reset();
        m_prompts.reset();
        m_settings.reset();
    }

    // The design size is for a narrower font: the window opens large enough for the
    // general page's own minimum, so that nothing on it is squeezed.
    void opensLargeEnoughForTheGeneralPage()
    {
        // The minimum is asked of the page itself, so the test holds for whatever font the
        // platform supplies. On failure the message gives both sizes.
        const QSize need = w().Frame1->minimumSizeHint();
        QVERIFY2(w().Frame1->width() >= need.width() && w().Frame1->height() >= need.height(),
                 qPrintable(QStringLiteral("page %1x%2, needs %3x%4")
                                .arg(w().Frame1->width()).arg(w().Frame1->height())
                                .arg(need.width()).arg(need.height())));
    }

    // Checks the starting values first and then, on the same window, the activation of a new task,
    // the activation of one with a file path as its key, and the return of the focus. The order
    // matters, since each part builds on the flag and the key left by the one before.
    void freshWindow()
    {
        QCOMPARE(w().objectName(), QStringLiteral("TabStep"));
        QCOMPARE(tabKeys(), QStringList{"Step 1"});
        QCOMPARE(tabCaptions(), QStringList{"Step 1"});
        QCOMPARE(steps().StepCounter(), 1);
        QCOMPARE(steps().CurrentStepKey(), QStringLiteral("Step 1"));
        QCOMPARE(steps().Text2->currentText(), QStringLiteral("%QVS%"));
        // The keys of the priority lists carry a letter before the number, Q3 and P22, whereas the
        // class is keyed by its bare letter.
        QCOMPARE(GeneralPage::selectedKey(w().Frame1->ImageCombo1), QStringLiteral("Q3"));
        QCOMPARE(GeneralPage::selectedKey(w().Frame1->ImageCombo2), QStringLiteral("P22"));
        QCOMPARE(GeneralPage::selectedKey(w().Frame1->ImageCombo4), QStringLiteral("A"));
        QCOMPARE(w().Frame1->ImageCombo3->currentText(), QStringLiteral("Every Day"));
        QCOMPARE(w().Frame1->ListView2->count(), 31);
        QCOMPARE(w().Frame1->ListView3->count(), 7);
        for (QListWidget *list : {w().Frame1->ListView2, w().Frame1->ListView3})
            for (int i = 0; i < list->count(); ++i)
                QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        QCOMPARE(w().Frame1->ListView2->item(0)->text(), QStringLiteral("01"));
        QCOMPARE(w().Frame1->ImageCombo4->count(), 26);
        QCOMPARE(w().Frame1->ImageCombo2->count(), 35);
        QCOMPARE(w().shownPage(), 1);
        QCOMPARE(w().helpContext(), 1005);
        // The logon of the session, and the scheduled start at the clock's time.
        QCOMPARE(w().UserName, QStringLiteral("U"));
        QCOMPARE(w().ServerRoot, QStringLiteral("E:\\Q\\"));
        QCOMPARE(w().Frame1->scheduled(), (ScheduledStart{QDate(2026, 3, 4), QTime(5, 6, 7)}));
        // An edit before the activation marks the task, and the activation takes the mark back, so
        // that values filled in while a window is being set up do not count as edits.
        w().Frame1->Text9->setText(QStringLiteral("x"));
        QVERIFY(w().JobChange);
        w().Form_Activate();
        QVERIFY(!w().JobChange);
        QVERIFY(m_main->calls.contains(QStringLiteral("SETTOOL:1")));
        QVERIFY(m_main->calls.contains(QStringLiteral("revertEnabled:0")));
        w().setKey(QStringLiteral("/home/u/a.qvf"));
        // Emptied so that the checks below see the second activation alone, not the calls the
        // first one has already made.
        m_main->calls.clear();
        w().Form_Activate();
        // The window's entry in the opened-files list is selected before the task bar learns its logon.
        QCOMPARE(m_main->calls.filter(QStringLiteral("selectOpenedFileItem")),
                 QStringList{QStringLiteral("selectOpenedFileItem:/home/u/a.qvf")});
        // indexOf gives -1 for a call that was not made. The line above proves the selection is
        // there, so a missing UpdateTaskD fails this comparison as well.
        QVERIFY(m_main->calls.indexOf(QStringLiteral("selectOpenedFileItem:/home/u/a.qvf"))
                < m_main->calls.indexOf(QStringLiteral("UpdateTaskD")));
        QVERIFY(m_main->calls.contains(QStringLiteral("revertEnabled:1")));

        // The window taking the focus shows the task bar and its commands again, and
        // touches neither the change flag nor the list.
        w().Frame1->Text9->setText(QStringLiteral("y"));
        m_main->calls.clear();
        w().Form_GotFocus();
        // The whole list is compared, so an additional call, such as a new selection in the
        // opened-files list, would fail here.
        QCOMPARE(m_main->calls, (QStringList{"SETTOOL:1", "UpdateMainCommands", "revertEnabled:1"}));
        QVERIFY(w().JobChange);
    }

    // File > Revert only for a task that came from a file: a drive path or an absolute one.
    void revertFollowsTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("new task") << QStringLiteral("Task1") << false;
        QTest::newRow("drive path") << QStringLiteral("C:\\jobs\\a.qvf") << true;
        QTest::newRow("absolute path") << QStringLiteral("/home/u/a.qvf") << true;
        // A drive path needs the colon as its second character and the backslash as its third.
        // This key has the colon but no backslash; in the next one both stand a place too late.
        QTest::newRow("colon without backslash") << QStringLiteral("C:a.qvf") << false;
        QTest::newRow("backslash at the wrong place") << QStringLiteral("Ta:\\sk") << false;
    }
    void revertFollowsTheKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, enabled);
        w().setKey(key);
        m_main->calls.clear();
        w().Form_Activate();
        QVERIFY(m_main->calls.contains(QStringLiteral("revertEnabled:%1").arg(int(enabled))));
        // The opposite value must be absent too; otherwise a window that sent both, one after the
        // other, would pass.
        QVERIFY(!m_main->calls.contains(QStringLiteral("revertEnabled:%1").arg(int(!enabled))));
    }

    // The task-file column had filled the whole list; it leaves 1000 twips beside it.
    void filesColumnIsNarrowerThanTheList()
    {
        // Sizes are laid out for a window that is shown and whose pending events have run, so both
        // come before measuring.
        w().show();
        QVERIFY(w().ShowPage(2));
        QCoreApplication::processEvents();
        // Each pass grows the window from its present size: unchanged, then by 200, then by 37
        // more. The column has to follow every resize, not just fit the size it opened with.
        for (int extra : {0, 200, 37}) {
            w().resize(w().width() + extra, w().height() + extra);
            QCoreApplication::processEvents();
            QTreeWidget *list = steps().files->ListView1;
            QVERIFY(list->width() > 0);
            // Twips are 1440 to the inch, so 1000 of them are about 66 pixels at 96 dots per inch.
            // The width is held at zero when the list is narrower than that gap.
            QCOMPARE(list->columnWidth(0), std::max(0, list->width() - TwipsToPixelsX(list, 1000)));
        }
    }

    // The task-file tool bar had stood right against the list, level with its top.
    void filesToolBarStandsBesideTheListBelowItsTop()
    {
        w().show();
        QVERIFY(w().ShowPage(2));
        QCoreApplication::processEvents();
        const QTreeWidget *list = steps().files->ListView1;
        const QWidget *bar = steps().files->LVC;
        // The gap is taken from the list's right edge to the bar's left one. Both positions must
        // refer to the same parent for the difference to mean anything.
        QCOMPARE(bar->x() - (list->x() + list->width()), TwipsToPixelsX(list, 100));
        QCOMPARE(bar->y() - list->y(), TwipsToPixelsY(list, 100));
    }

    // Button 0 adds a step behind the current one and selects it. Just the selected step's control
    // is visible, so the first one must be hidden afterwards.
    void addAfterStep()
    {
        QVERIFY(steps().Command1_Click(0));
        QCOMPARE(tabKeys(), (QStringList{"Step 1", "Step 2"}));
        QCOMPARE(tabCaptions(), (QStringList{"Step 1", "Step 2"}));
        QCOMPARE(steps().CurrentStepKey(), QStringLiteral("Step 2"));
        VorStep *step = steps().stepAt(1);
        QVERIFY(!step->isHidden());
        QVERIFY(steps().stepAt(0)->isHidden());
        QCOMPARE(step->PMWorkDir(), QStringLiteral("%QVS%"));
        QCOMPARE(step->BuffWidth(), 80);
        QCOMPARE(step->BuffHeight(), 100);
        QCOMPARE(step->MinRC(), 1);
        QCOMPARE(step->MaxRC(), 8);
        QCOMPARE(step->PMStep(), QStringLiteral("Step 2"));
        QVERIFY(w().JobChange);
    }

    // Regression: the first step of a new task started with empty buffer and return-code
    // boxes (saved as 0), where every added step starts with 100, 80, 1 and 8.
    void firstStepStartsWithTheNumbersOfANewStep()
    {
        VorStep *first = steps().stepAt(0);
        QVERIFY(first);
        // The numbers are filled in while the window is built, which must not mark the new task as
        // changed.
        QVERIFY(!w().JobChange);
        QVERIFY(steps().Command1_Click(0));
        VorStep *added = steps().stepAt(1);
        QVERIFY(added);
        // Boxes 10 to 13 hold buffer height, buffer width, Min RC and Max RC. They are compared as
        // text because an empty box is what has to be ruled out.
        for (VorStep *step : {first, added}) {
            QCOMPARE(step->numberBox(10)->text(), QStringLiteral("100"));
            QCOMPARE(step->numberBox(11)->text(), QStringLiteral("80"));
            QCOMPARE(step->numberBox(12)->text(), QStringLiteral("1"));
            QCOMPARE(step->numberBox(13)->text(), QStringLiteral("8"));
            QCOMPARE(step->PMWorkDir(), QStringLiteral("%QVS%"));
        }
    }

    // Inserting a step moves the tabs behind it one place on, and the fields have to move with
    // their steps or they would feed the wrong one.
    void addBeforeRenumbersFields()
    {
        steps().Command1_Click(0);
        steps().Command1_Click(0);
        addField("01");
        addField("02");
        addField("03");
        addField("00");
        // Adding the rows may itself have raised the flag, so it is lowered here and the check
        // below sees the renumbering alone.
        w().setEFChange(false);
        steps().TabClick(QStringLiteral("Step 2"));
        // Button 2 inserts before the current step. The new step gets the next key, "Step 4", yet
        // stands in the second tab.
        steps().Command1_Click(2);
        QCOMPARE(tabKeys(), (QStringList{"Step 1", "Step 4", "Step 2", "Step 3"}));
        QCOMPARE(tabCaptions(), (QStringList{"Step 1", "Step 2", "Step 3", "Step 4"}));
        // Fields of step 01 lie before the insertion and stay, 02 becomes 03 and 03 becomes 04.
        // The row 00 belongs to no tab and is left alone.
        QCOMPARE(fieldSteps(), (QStringList{"01", "03", "04", "00"}));
        QVERIFY(w().EFChange());
        // stepAt(1) is the second tab, now the new step. VorStep1(1) is the control created
        // second, which has moved to the third tab and calls itself "Step 3".
        QCOMPARE(steps().stepAt(1)->PMStep(), QStringLiteral("Step 2"));
        QCOMPARE(steps().VorStep1(1)->PMStep(), QStringLiteral("Step 3"));
    }

    // Removing is the counterpart of the insertion above: steps behind the gap move up, and the
    // fields of the removed step are kept rather than deleted.
    void removeRenumbersFields()
    {
        steps().Command1_Click(0);
        steps().Command1_Click(0);
        addField("01");
        addField("02");
        addField("03");
        addField("00");
        steps().TabClick(QStringLiteral("Step 2"));
        steps().Command1_Click(1);
        // The removed step's 02 turns into 00, and 03 becomes 02. Were 03 renumbered before the
        // old 02 was dealt with, the two could no longer be told apart.
        QCOMPARE(fieldSteps(), (QStringList{"01", "00", "02", "00"}));
        QCOMPARE(tabKeys(), (QStringList{"Step 1", "Step 3"}));
        // With the second tab gone the one before it becomes current and visible. The remaining
        // keys do not close up: "Step 3" keeps its name.
        QCOMPARE(steps().CurrentStepKey(), QStringLiteral("Step 1"));
        QVERIFY(!steps().VorStep1(0)->isHidden());
        QVERIFY(!steps().VorStep1(1));
    }

    // A key no tab has hides the steps but leaves the current step as it was.
    void tabClickWithAnUnknownKey()
    {
        steps().Command1_Click(0);
        QCOMPARE(steps().CurrentStepKey(), QStringLiteral("Step 2"));
        steps().TabClick(QStringLiteral("Step 9"));
        QCOMPARE(steps().CurrentStepKey(), QStringLiteral("Step 2"));
        // No step is visible now, while the page still names Step 2 as current. Selecting a
        // different existing tab is what brings a control back.
        QVERIFY(steps().VorStep1(1)->isHidden());
        // Asking for the current step again therefore changes nothing.
        steps().TabClick(QStringLiteral("Step 2"));
        QVERIFY(steps().VorStep1(1)->isHidden());
        steps().TabClick(QStringLiteral("Step 1"));
        QCOMPARE(steps().CurrentStepKey(), QStringLiteral("Step 1"));
        QVERIFY(!steps().VorStep1(0)->isHidden());
    }

    // The control of element 0 outlives its tab: it is hidden, not destroyed, unlike element 1 in
    // removeRenumbersFields(). Code that walks the elements must therefore not take element 0 as
    // proof of a step.
    void removingTheFirstStepKeepsElementZero()
    {
        steps().Command1_Click(0);
        steps().TabClick(QStringLiteral("Step 1"));
        steps().Command1_Click(1);
        QCOMPARE(tabKeys(), QStringList{"Step 2"});
        QVERIFY(steps().VorStep1(0));
        QVERIFY(steps().VorStep1(0)->isHidden());
        steps().Command1_Click(0);
        // The number 1 is not given out again after its tab has gone; the new step is number 3 and
        // sits in element 2.
        QCOMPARE(tabKeys(), (QStringList{"Step 2", "Step 3"}));
        QVERIFY(steps().VorStep1(2));
        // The last step cannot be removed; the task still counts as changed.
        steps().Command1_Click(1);
        steps().Command1_Click(1);
        // Of the two steps left, the first click above removes one and the second is refused. The
        // flag is lowered here so that the next refused click alone has to raise it.
        w().JobChange = false;
        steps().Command1_Click(1);
        QCOMPARE(steps().stepCount(), 1);
        QVERIFY(w().JobChange);
    }

    void stepCountIsBounded()
    {
        // Starts at 1 because a new window already has one step: 998 clicks bring it to the limit
        // of 999.
        for (int i = 1; i < StepsPage::MaxSteps; ++i) {
            QVERIFY(steps().Command1_Click(0));
            // Without an event loop running, the events posted by each click would pile up until
            // the end of the test. They are delivered after each sixteenth click.
            if (i % 16 == 0)
                QCoreApplication::sendPostedEvents(); // as the event loop does between clicks
        }
        QCOMPARE(steps().stepCount(), StepsPage::MaxSteps);
        m_prompts->clear();
        // The limit is tried with inserting before, the other way to add a step than the one used
        // in the loop. A refused click returns false and says why.
        QVERIFY(!steps().Command1_Click(2));
        QCOMPARE(steps().stepCount(), StepsPage::MaxSteps);
        QCOMPARE(m_prompts->messageTexts(), QStringList{"A task can have at most 999 steps."});
    }

    // The task folder is made of root, domain, user and task name, and the entries of the file
    // list lie in it. A new name therefore has to reach both the work directory list and the paths
    // shown for the files.
    void taskFolderFollowsTheName()
    {
        w().Frame1->Text1->setText(QStringLiteral("A1"));
        QCOMPARE(steps().Text2->itemText(0), QStringLiteral("E:\\Q\\D\\U\\A1\\"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.txt"));
        // The unnamed QFile closes at the end of the statement and leaves an empty file behind,
        // which is enough, since the list takes just files that exist.
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        QVERIFY(steps().files->addFiles({file}));
        QCOMPARE(steps().files->key(0), QStringLiteral("E:\\Q\\D\\U\\A1\\a.txt"));
        QCOMPARE(steps().files->text(0), QStringLiteral("E:\\Q\\D\\U\\A1\\a.txt"));
        // The tag keeps the local path while the key and the text show the one on the server. That
        // is what lets an unchecked entry show its local path again.
        QCOMPARE(steps().files->tag(0), file);
        QCOMPARE(steps().files->name(0), QStringLiteral("a.txt"));
        w().Frame1->Text1->setText(QStringLiteral("B1"));
        QCOMPARE(steps().Text2->itemText(0), QStringLiteral("E:\\Q\\D\\U\\B1\\"));
        QCOMPARE(steps().files->text(0), QStringLiteral("E:\\Q\\D\\U\\B1\\a.txt"));
        // Unchecked, the local path shows; checked again, the server path.
        steps().files->ListView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(steps().files->text(0), file);
        steps().files->ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QCOMPARE(steps().files->text(0), QStringLiteral("E:\\Q\\D\\U\\B1\\a.txt"));
        // A same-named file from elsewhere, a folder and a missing file add nothing.
        QTemporaryDir other;
        // The same file name in another folder would end up at the same server path, B1\a.txt, so
        // it counts as a duplicate even though the local paths differ.
        const QString same = other.filePath(QStringLiteral("a.txt"));
        QVERIFY(QFile(same).open(QIODevice::WriteOnly));
        // False means nothing was added. The rejected paths are passed over silently, as the empty
        // prompt list below confirms.
        QVERIFY(!steps().files->addFiles({same, other.path(), other.filePath(QStringLiteral("none"))}));
        QCOMPARE(steps().files->count(), 1);
        QVERIFY(m_prompts->messages().isEmpty());
    }

    void filesFromDropAndClipboard()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        const QString b = dir.filePath(QStringLiteral("b.txt"));
        QVERIFY(QFile(a).open(QIODevice::WriteOnly));
        QVERIFY(QFile(b).open(QIODevice::WriteOnly));
        QMimeData uris;
        uris.setUrls({QUrl::fromLocalFile(a)});
        QCOMPARE(TaskFilesList::filesFrom(&uris), QStringList{a});
        QMimeData gnome;
        // This clipboard format is a text with the action in the first line and one encoded
        // address in each line after it. The action line must not be taken for a file.
        gnome.setData(QStringLiteral("x-special/gnome-copied-files"),
                      "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded());
        QCOMPARE(TaskFilesList::filesFrom(&gnome), (QStringList{a, b}));
        // Allocated on the heap because the clipboard takes ownership of the data; the two objects
        // above are just read and may live on the stack.
        auto *clip = new QMimeData;
        clip->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        QGuiApplication::clipboard()->setMimeData(clip);
        w().JobChange = false;
        steps().files->LVC_ButtonClick(QStringLiteral("Paste"));
        QCOMPARE(steps().files->count(), 2);
        QVERIFY(w().JobChange);
        // Text on the clipboard adds nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("/etc/passwd"));
        // The text looks like a path, yet it is not offered as a file address, so it must not be
        // turned into an entry.
        steps().files->LVC_ButtonClick(QStringLiteral("Paste"));
        QCOMPARE(steps().files->count(), 2);
        // Copy lists the selected entries from the bottom up.
        steps().files->setSelected(0, true);
        steps().files->setSelected(1, true);
        steps().files->LVC_ButtonClick(QStringLiteral("Copy"));
        // Row 1 comes before row 0, with a carriage return and line feed between them and none at
        // the end.
        QCOMPARE(QGuiApplication::clipboard()->text(), steps().files->text(1) + "\r\n" + steps().files->text(0));
        // Leaves row 0 as the one selected entry, so removing takes a.txt away and b.txt moves up
        // to row 0.
        steps().files->setSelected(1, false);
        steps().files->LVC_ButtonClick(QStringLiteral("Rem"));
        QCOMPARE(steps().files->count(), 1);
        QCOMPARE(steps().files->name(0), QStringLiteral("b.txt"));
    }

    // The entry's ending decides where a double click leads, and case does not matter: .QVF is
    // opened as a task, run.sh as a document. Neither file has to exist, because the test's main
    // window notes the call.
    void doubleClickOpensInTheProgram()
    {
        steps().files->addEntry(QStringLiteral("k1"), QStringLiteral("/x/t.QVF"), QStringLiteral("t.QVF"), true);
        steps().files->addEntry(QStringLiteral("k2"), QStringLiteral("/x/run.sh"), QStringLiteral("run.sh"), true);
        steps().files->ListView1->setCurrentItem(steps().files->ListView1->topLevelItem(0));
        steps().files->ListView1_DblClick();
        steps().files->ListView1->setCurrentItem(steps().files->ListView1->topLevelItem(1));
        steps().files->ListView1_DblClick();
        QVERIFY(m_main->calls.contains(QStringLiteral("LoadNewJob:/x/t.QVF")));
        QVERIFY(m_main->calls.contains(QStringLiteral("LoadNewDoc:/x/run.sh")));
    }

    // The second column is what the paste leaves in the box, the third what stands there once the
    // box is left. A value can be acceptable while typing and still be replaced on leaving, like
    // the 0 in Max RC.
    void numberBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("afterLeaving");
        QTest::newRow("max rc letters") << "Text3" << "a1b" << "1" << "1";
        QTest::newRow("max rc only letters") << "Text3" << "ab" << "" << "8";
        QTest::newRow("max rc zero") << "Text3" << "0" << "0" << "8";
        // The letter is dropped first and the rest cut to four digits: 12x345 gives 12345 and then
        // 1234. Cutting first would have left 12x3 and so 123.
        QTest::newRow("repeat count") << "Text12" << "12x345" << "1234" << "1234";
        QTest::newRow("repeat count emptied") << "Text12" << "x" << "" << "0";
        QTest::newRow("hours") << "Text13" << "9h" << "9" << "9";
        QTest::newRow("minutes") << "Text14" << "-5" << "5" << "5";
    }
    void numberBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, afterLeaving);
        auto *edit = w().Frame1->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        edit->clear();
        QGuiApplication::clipboard()->setText(pasted);
        // Pasted rather than set, because the filter applies to what the user enters; setText()
        // need not pass through it.
        edit->paste();
        QCOMPARE(edit->text(), shown);
        // Typed letters do not get in either.
        QTest::keyClicks(edit, QStringLiteral("q"));
        QCOMPARE(edit->text(), shown);
        // The window is never shown here, so leaving the box is imitated by its signal.
        // defaultsWhenTheFocusLeaves() does the same with a real change of focus.
        Q_EMIT edit->editingFinished();
        QCOMPARE(edit->text(), afterLeaving);
    }

    void textDefaultsWhenLeftEmpty()
    {
        w().Frame1->Text1->clear();
        Q_EMIT w().Frame1->Text1->editingFinished();
        QCOMPARE(w().Frame1->Text1->text(), QStringLiteral("NewTask"));
        w().Frame1->Text4->clear();
        Q_EMIT w().Frame1->Text4->editingFinished();
        QCOMPARE(w().Frame1->Text4->text(), QStringLiteral("Report"));
        // "NewTask" has 7 characters and the box takes 8, so the first digit gets in and the other
        // eight are refused.
        QTest::keyClicks(w().Frame1->Text1, QStringLiteral("123456789"));
        QCOMPARE(w().Frame1->Text1->text(), QStringLiteral("NewTask1"));
        w().Frame1->Text12->clear();
        QTest::keyClicks(w().Frame1->Text12, QStringLiteral("123456"));
        QCOMPARE(w().Frame1->Text12->text(), QStringLiteral("1234"));
    }

    // A full box refuses what is typed wherever the caret stands, and a digits box what
    // is no digit; a paste is cut to the room left at the caret; what the box held stays
    // as it was.
    void typingIntoAFullBoxKeepsItsText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("pasted"); // empty: the keys of `typed` are pressed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        // The box is full at 8 characters. Typing at the start must not push the last character
        // out to make room.
        QTest::newRow("name full, typed at the start") << "Text1" << "NewTask1" << 0 << "" << "X" << "NewTask1";
        QTest::newRow("name full, typed in the middle") << "Text1" << "NewTask1" << 3 << "" << "XY" << "NewTask1";
        // One place is left, so the paste is cut to its first letter and goes in at the caret: A +
        // NewTask.
        QTest::newRow("name, paste at the start") << "Text1" << "NewTask" << 0 << "ABC" << "" << "ANewTask";
        QTest::newRow("name, typed at the end") << "Text1" << "NewTask" << 7 << "" << "XY" << "NewTaskX";
        QTest::newRow("max rc full, digit typed first") << "Text3" << "12" << 0 << "" << "9" << "12";
        // The paste is filtered to 345 and then cut to 34, as two of the four places are free. Put
        // in after the 1, it gives 1342.
        QTest::newRow("count, paste in the middle") << "Text12" << "12" << 1 << "3x45" << "" << "1342";
        QTest::newRow("count, letters typed") << "Text12" << "12" << 1 << "" << "ab" << "12";
        // A name from a task file may be longer than the box would accept from the keyboard.
        // Backspace must still work on it, although the 9 characters left are over the limit of 8.
        QTest::newRow("stored long name, backspace") << "Text1" << "ABCDEFGHIJ" << 10 << "" << "\b" << "ABCDEFGHI";
        QTest::newRow("stored letters, a digit typed") << "Text13" << "ab" << 2 << "" << "1" << "ab";
        QTest::newRow("stored letters, backspace") << "Text13" << "ab" << 2 << "" << "\b" << "a";
    }
    void typingIntoAFullBoxKeepsItsText()
    {
        QFETCH(QString, box);
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, pasted);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        auto *edit = w().Frame1->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        // Puts text in the way an opened task does, past the filter and the length limit, which
        // the rows with long or unsuitable text need.
        SetStoredText(edit, before);
        QCOMPARE(edit->text(), before);
        edit->setCursorPosition(caret);
        // Lowered after the text is stored, since just the keys or the paste that follow are to be
        // judged.
        w().JobChange = false;
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            edit->paste();
        }
        // Keys are sent one at a time because a backspace in the string stands for the key itself
        // and needs a call of its own.
        for (QChar c : typed) {
            if (c == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(c));
        }
        QCOMPARE(edit->text(), after);
        // A refused key changes nothing, not even the change flag.
        QCOMPARE(w().JobChange, after != before);
    }

    // The defaults come when the focus really leaves a box, whatever put the text there:
    // a "0" opened from a task file is no maximum return code either.
    void defaultsWhenTheFocusLeaves_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("afterLeaving");
        QTest::newRow("max rc zero") << "Text3" << "0" << "8";
        QTest::newRow("max rc empty") << "Text3" << "" << "8";
        QTest::newRow("max rc kept") << "Text3" << "12" << "12";
        QTest::newRow("repeat count empty") << "Text12" << "" << "0";
        QTest::newRow("hours empty") << "Text13" << "" << "0";
        QTest::newRow("minutes empty") << "Text14" << "" << "0";
        QTest::newRow("task name empty") << "Text1" << "" << "NewTask";
        QTest::newRow("report empty") << "Text4" << "" << "Report";
        // The dependent box has no default, so an empty text there stays empty and is not replaced
        // on leaving.
        QTest::newRow("dependent stays empty") << "Text9" << "" << "";
    }
    void defaultsWhenTheFocusLeaves()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, afterLeaving);
        w().show();
        w().activateWindow();
        // Keyboard focus can be given to a box just while its window is active, so the test waits
        // for that before it moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        auto *edit = w().Frame1->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        SetStoredText(edit, text);
        edit->setFocus(Qt::OtherFocusReason);
        QVERIFY(edit->hasFocus());
        // Nothing happens while the box keeps the focus.
        QCOMPARE(edit->text(), text);
        // The focus has to go to a different box than the one tested: Text9 as a rule, Text4 when
        // Text9 itself is tested.
        QLineEdit *other = edit == w().Frame1->Text9 ? w().Frame1->Text4 : w().Frame1->Text9;
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(other->hasFocus());
        QCOMPARE(edit->text(), afterLeaving);
    }

    // The name becomes a folder below the user's own, so one with a separator would reach into a
    // deeper folder. Leaving the box warns about it, and building the records and submitting both
    // refuse it.
    void taskNameIsOneFolder()
    {
        w().Frame1->Text1->setText(QStringLiteral("a/b"));
        QVERIFY(m_prompts->messages().isEmpty()); // not while typing
        Q_EMIT w().Frame1->Text1->editingFinished();
        QCOMPARE(m_prompts->messages().size(), 1);
        QCOMPARE(m_prompts->messages().first().icon, MsgIcon::Exclamation);
        m_prompts->clear();
        QVERIFY(!w().buildRecords());
        QCOMPARE(m_prompts->messages().size(), 1);
        SubmitGeneral = GeneralRecord{};
        // A mark in the shared record: ExSubmit() has to refuse before it writes there, so the
        // mark must still be found afterwards.
        SubmitGeneral.TaskName = QStringLiteral("before");
        m_prompts->clear();
        QVERIFY(!w().ExSubmit());
        QCOMPARE(SubmitGeneral.TaskName, QStringLiteral("before"));
        QVERIFY(m_prompts->messageTexts().first().contains(QStringLiteral("one folder name")));
    }

    // An answer of 0 means that no question is expected. Just an edited task that may be edited
    // leads to the question, and saving decides about closing only after Yes.
    void closing_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveResult");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("unchanged") << false << true << 0 << false << false << true;
        QTest::newRow("not editable") << true << false << 0 << false << false << true;
        QTest::newRow("cancel") << true << true << int(MsgAnswer::Cancel) << false << true << false;
        QTest::newRow("no") << true << true << int(MsgAnswer::No) << false << true << true;
        QTest::newRow("yes, saved") << true << true << int(MsgAnswer::Yes) << true << true << true;
        // Yes followed by a save that did not take place must keep the window open, or the changes
        // would be lost.
        QTest::newRow("yes, save as cancelled") << true << true << int(MsgAnswer::Yes) << false << true << false;
    }
    void closing()
    {
        QFETCH(bool, changed);
        QFETCH(bool, editable);
        QFETCH(int, answer);
        QFETCH(bool, saveResult);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        w().setWindowTitle(QStringLiteral("Task1"));
        w().JobChange = changed;
        w().EditPPPOK = editable;
        m_main->saveJobFile = [saveResult] { return saveResult; };
        // An answer is supplied just for the rows that expect the question.
        if (answer)
            m_prompts->answerMessage(MsgAnswer(answer));
        const bool closed = w().close();
        QCOMPARE(closed, closes);
        QCOMPARE(!m_prompts->messages().isEmpty(), asked);
        if (asked) {
            const auto p = m_prompts->messages().first();
            QCOMPARE(p.text, QStringLiteral("Do you want to save the changes you made to \n\nTask1?"));
            QCOMPARE(p.buttons, MsgButtons::YesNoCancel);
            QCOMPARE(p.icon, MsgIcon::Question);
        }
        QCOMPARE(m_main->calls.contains(QStringLiteral("SaveJobFile")), answer == int(MsgAnswer::Yes));
        // The deletion comes from the event loop some time after close() has returned, so it is
        // waited for. A window that stays open must still know that it has changes.
        if (closes)
            QTRY_VERIFY(!m_window); // deleted on close
        else
            QVERIFY(w().JobChange);
    }

    // The entry form has its own pair of spins for the scheduled start. UpdateFields() copies the
    // pickers to the spins, and a change of a spin goes back to its own picker at once; the
    // pickers do not reach the spins in between.
    void entryFormPairTravels()
    {
        w().Frame3->PMCkSch->setChecked(true);
        w().Frame1->setScheduled({QDate(2027, 1, 2), QTime(3, 4, 5)});
        w().JobChange = false;
        w().UpdateFields(true);
        QVERIFY(!w().JobChange);
        // Asks whether the pair itself was hidden, as the window is never shown and isVisible()
        // would be false in either case.
        QVERIFY(!w().SchPic()->isHidden());
        QCOMPARE(w().PMDT1()->Value().toDateTime().time(), QTime(3, 4, 5));
        QCOMPARE(w().PMDT2()->Value().toDateTime().date(), QDate(2027, 1, 2));
        // A change of the time spin goes to the time picker only, and marks the task.
        w().PMDT1()->setValue(OleDate::fromDateTime(QDate(2030, 5, 5), QTime(14, 30, 0)));
        QCOMPARE(w().Frame1->DTPicker1->time(), QTime(14, 30, 0));
        QCOMPARE(w().Frame1->DTPicker2->date(), QDate(2027, 1, 2));
        QVERIFY(w().JobChange);
        w().JobChange = false;
        // The other way round for the date spin: 2028-08-09 is taken over and its time 01:01:01 is
        // ignored.
        w().PMDT2()->setValue(OleDate::fromDateTime(QDate(2028, 8, 9), QTime(1, 1, 1)));
        QCOMPARE(w().Frame1->DTPicker2->date(), QDate(2028, 8, 9));
        QCOMPARE(w().Frame1->DTPicker1->time(), QTime(14, 30, 0));
        QVERIFY(w().JobChange);
        // The pickers reach the pair only when the form is built.
        w().Frame1->setScheduled({QDate(2029, 9, 9), QTime(9, 9, 9)});
        QCOMPARE(w().PMDT2()->Value().toDateTime().date(), QDate(2028, 8, 9));
        // The pair is brought up to date with false as well as with true.
        w().UpdateFields(false);
        QCOMPARE(w().PMDT2()->Value().toDateTime().date(), QDate(2029, 9, 9));
        w().Frame3->PMCkSch->setChecked(false);
        w().UpdateFields(true);
        QVERIFY(w().SchPic()->isHidden());
    }

    void nowButtons()
    {
        w().Frame1->setScheduled({QDate(2000, 1, 1), QTime(0, 0, 0)});
        // The clock is moved after the window was built, so a button that reused the time of
        // opening would be found out. The second button gets a third time for the same reason.
        m_clock->set(QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11)));
        w().JobChange = false;
        w().Frame1->NowButt->click();
        QCOMPARE(w().Frame1->scheduled(), (ScheduledStart{QDate(2026, 7, 8), QTime(9, 10, 11)}));
        QVERIFY(w().JobChange);
        m_clock->set(QDateTime(QDate(2026, 7, 9), QTime(1, 2, 3)));
        w().NowButt2->click();
        QCOMPARE(w().Frame1->scheduled(), (ScheduledStart{QDate(2026, 7, 9), QTime(1, 2, 3)}));
    }

    // The items are counted from 0, so 0 and 14 are the 1st and the 15th. Inverting leaves those
    // two unchecked and checks the other 29.
    void dayLists()
    {
        QListWidget *month = w().Frame1->ListView2;
        month->item(0)->setCheckState(Qt::Checked);
        month->item(14)->setCheckState(Qt::Checked);
        GeneralPage::invertDays(month);
        for (int i = 0; i < 31; ++i)
            QCOMPARE(month->item(i)->checkState(), (i == 0 || i == 14) ? Qt::Unchecked : Qt::Checked);
        w().JobChange = false;
        w().Frame1->ListView3->item(2)->setCheckState(Qt::Checked);
        QVERIFY(w().JobChange);
    }

    // The day lists invert on a double click wherever it lands in the list: on a day's
    // name as well as on the free space beside the days.
    void dayListDoubleClickBesideTheDays_data()
    {
        QTest::addColumn<bool>("month");
        QTest::addColumn<bool>("onADay");
        QTest::newRow("month days, beside") << true << false;
        QTest::newRow("month days, on a day") << true << true;
        QTest::newRow("week days, beside") << false << false;
        QTest::newRow("week days, on a day") << false << true;
    }
    void dayListDoubleClickBesideTheDays()
    {
        QFETCH(bool, month);
        QFETCH(bool, onADay);
        QListWidget *list = month ? w().Frame1->ListView2 : w().Frame1->ListView3;
        list->item(0)->setCheckState(Qt::Checked);
        // Made far larger than its days need, so that the lower right corner is free space. The
        // window is not shown, so the layout is then forced by hand.
        list->resize(2000, 2000);
        list->doItemsLayout();
        const QRect first = list->visualItemRect(list->item(0));
        // The right end of a day's text is clear of its check box.
        const QPoint at = onADay ? QPoint(first.right() - 2, first.center().y())
                                 : QPoint(list->viewport()->width() - 5, list->viewport()->height() - 5);
        // Makes sure the point really lies on a day, or beside them, as the row says; otherwise a
        // wrong guess at the geometry would pass unnoticed.
        QCOMPARE(list->itemAt(at) != nullptr, onADay);
        w().JobChange = false;
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // Day 0 was checked and must come out unchecked, the others checked. On a day this also
        // shows that the double click does not switch that day a second time.
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), i == 0 ? Qt::Unchecked : Qt::Checked);
        QVERIFY(w().JobChange);
    }

    void editPassword()
    {
        w().JobChange = false;
        w().ChangegEditPPP(QStringLiteral("secret"));
        // The task keeps a digest of the password and not the text itself. An empty password,
        // tried below, is not digested but stored as empty, which takes the protection off.
        QCOMPARE(w().EditPPP, EditPasswordDigest(QStringLiteral("secret"), EditPasswordSuffix()));
        QVERIFY(!w().EditPPP.contains(QStringLiteral("secret")));
        QVERIFY(w().JobChange);
        w().ChangegEditPPP(QString());
        QCOMPARE(w().EditPPP, QString());
        // From here the task may not be edited: a new password is ignored, nothing is stored and
        // the task is not marked.
        w().EditPPPOK = false;
        w().JobChange = false;
        w().ChangegEditPPP(QStringLiteral("x"));
        QCOMPARE(w().EditPPP, QString());
        QVERIFY(!w().JobChange);
        // Nor does a logon change reach a task that may not be edited.
        LogonSession other = LogonSession::current();
        other.LogonUser = QStringLiteral("OTHER");
        // This changes the logon for the whole process. The next init() sets the test logon again,
        // so later tests do not see OTHER.
        LogonSession::setCurrent(other);
        w().AddLogonInf();
        QCOMPARE(w().UserName, QStringLiteral("U"));
    }

    void pagesAndFieldCheck()
    {
        // A page number that does not exist is refused and the shown page stays.
        QVERIFY(!w().ShowPage(5));
        QCOMPARE(w().shownPage(), 1);
        QVERIFY(w().ShowPage(3));
        QCOMPARE(w().helpContext(), 1007);
        w().EF->addRow({"01", "c", "GOOD", "0 - vText", "", "", "", "", "", ""});
        w().EF->addRow({"01", "c", "", "0 - vText", "", "", "", "", "", ""}); // no variable
        // Going back to page 1 works although a field has no variable; the check stands before
        // page 4.
        QVERIFY(w().ShowPage(1));
        m_prompts->clear();
        QVERIFY(!w().ShowPage(4));
        QCOMPARE(w().shownPage(), 1);
        QCOMPARE(m_prompts->messages().size(), 1);
        // The refusal selects the faulty row, number 1 counted from 0, so that the user finds it
        // when returning to the fields page.
        QCOMPARE(w().Frame3->selectedRow(), 1);
        w().EF->setCell(1, FieldRowsModel::Variable, QStringLiteral("FIXED"));
        QVERIFY(w().ShowPage(4));
        QCOMPARE(w().helpContext(), 1008);
        // The switch that passed the check also leaves the fields' change flag lowered.
        QVERIFY(!w().EFChange());
    }

    // A page switch the field check refuses leaves its button as it found it: not down,
    // not checked, drawn as before once the pointer has moved on.
    void aRefusedPageButtonIsNotLeftPressed()
    {
        w().resize(w().minimumSize());
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        QVERIFY(w().ShowPage(3));
        w().EF->addRow({"01", "c", "", "0 - vText", "", "", "", "", "", ""}); // no variable
        QVERIFY(w().ShowPage(1));
        QAction *page4 = w().Toolbar2->findChild<QAction *>(QStringLiteral("Toolbar2_4"));
        QVERIFY(page4);
        auto *button = qobject_cast<QAbstractButton *>(w().Toolbar2->widgetForAction(page4));
        QVERIFY(button);
        QCoreApplication::processEvents();
        // A picture of the button at rest, taken before the mouse comes near it, to be compared
        // with its look at the end.
        const QImage idle = button->grab().toImage();
        // The refusal's message box is modal: it takes the activation and the mouse while
        // the button is being released.
        m_prompts->onMessage = [this](const test::RecordingPrompts::Prompt &) {
            QDialog box(&w());
            box.setModal(true);
            box.resize(120, 60);
            box.show();
            QApplication::setActiveWindow(&box);
            QCoreApplication::processEvents();
            box.hide();
            QCoreApplication::processEvents();
        };
        m_prompts->clear();
        QTest::mouseMove(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_prompts->messages().size(), 1);
        QCOMPARE(w().shownPage(), 1);
        QVERIFY(!button->isDown());
        QVERIFY(!button->isChecked());
        // The pointer moves on: the button looks as it did before it was pressed.
        QTest::mouseMove(w().Frame1, QPoint(5, 5));
        QCoreApplication::processEvents();
        QVERIFY(!button->underMouse());
        QVERIFY(button->grab().toImage() == idle);
    }

    // The window's report of the task the report's own golden text was written for,
    // entered through the pages: what the window shows, unsaved, is what it reports.
    void reportOfTheWindow()
    {
        LocaleFormats formats;
        formats.shortDate = QStringLiteral("dd.MM.yyyy");
        formats.longTime = QStringLiteral("HH:mm:ss");
        // Just the address of the local formats is stored, so it has to be withdrawn before this
        // function returns.
        LocaleFormats::setCurrent(&formats);
        w().UserName = QStringLiteral("ANNA");
        w().Domain = QStringLiteral("CORP");
        w().Server = QStringLiteral("SRV1");
        GeneralPage &g = *w().Frame1;
        g.Text1->setText(QStringLiteral("Nightly"));
        g.Check1->setChecked(true);
        GeneralPage::selectKey(g.ImageCombo4, QStringLiteral("B"));
        g.DTMax->setTime(QTime(1, 30, 0));
        g.setScheduled({QDate(2024, 3, 5), QTime(21, 15, 0)});
        g.Text12->setText(QStringLiteral("5"));
        g.ListView2->item(0)->setCheckState(Qt::Checked);
        g.ListView2->item(14)->setCheckState(Qt::Checked);
        // The names are fixed here because those of a new window depend on the language of the
        // system, while the expected text has them in English.
        const QStringList days{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        for (int i = 0; i < 7; ++i)
            g.ListView3->item(i)->setText(days[i]);
        g.ListView3->item(1)->setCheckState(Qt::Checked);
        g.Text13->setText(QStringLiteral("01"));
        g.Text14->setText(QStringLiteral("30"));
        GeneralPage::selectKey(g.ImageCombo3, QStringLiteral("WD"));
        w().Frame3->PMCkSch->setChecked(true);
        VorStep *first = steps().stepAt(0);
        first->setStepName(QStringLiteral("Copy"));
        first->setPMCommand(QStringLiteral("copy a b"));
        first->setPMFileRC(QStringLiteral("LINE ONE\r\nLINE TWO"));
        first->setPMWorkDir(QStringLiteral("/work"));
        first->setMinRC(0);
        first->setMaxRC(4);
        first->setBuffHeight(300);
        first->setBuffWidth(80);
        first->setPMExecute(1);
        steps().Command1_Click(0);
        VorStep *second = steps().stepAt(1);
        second->setPMCommand(QStringLiteral("run.sh"));
        second->setPMWorkDir(QString());
        second->setMinRC(0);
        second->setMaxRC(0);
        second->setBuffHeight(25);
        second->setPMExecute(3);
        // One file is checked and the other is not, so the report covers both kinds of entry.
        steps().files->addEntry(QStringLiteral("k1"), QStringLiteral("/data/in.txt"), QStringLiteral("in.txt"), true);
        steps().files->addEntry(QStringLiteral("k2"), QStringLiteral("/data/cfg.ini"), QStringLiteral("cfg.ini"), false);
        w().EF->addRow({"01", "Password", "PW", "0 - vText", "A1B2C3D4E5F6", "secret", "", "", "", "*"});
        w().EF->addRow({"01", "Mode", "MODE", "6 - vCombo", "D", "", "1", "Weekly|W\r\nDaily|D", "40", "|"});
        w().EF->addRow({"00", "Count", "CNT", "1 - vNumber", "5", "How many", "1", "9", "", "0"});
        const QString text = w().GetInText();
        // Withdrawn before the first check, as a failing check returns from the function and would
        // leave the pointer to a dead local behind.
        LocaleFormats::setCurrent(nullptr);
        // The expected text is read from the source tree, which the environment variable
        // QV_SOURCE_DIR must name; without it the path starts at the root and the text is not
        // found.
        const QString expected = QString::fromUtf8(test::readAll(
            QString::fromLocal8Bit(qgetenv("QV_SOURCE_DIR")) + QStringLiteral("/tests/task_editor/data/task_report.txt")));
        // Split into lines so that a failure names the first line that differs instead of printing
        // two long texts.
        QCOMPARE(text.split(QStringLiteral("\r\n")), expected.split(QStringLiteral("\r\n")));
    }

    // The report shows the schedule boxes as they stand, unsaved: a cleared box is not
    // reported with the zeros a save would put into it.
    void emptyRepeatBoxIsReportedEmpty()
    {
        GeneralPage &g = *w().Frame1;
        g.Text12->clear();
        g.Text13->setText(QStringLiteral("2"));
        g.Text14->clear();
        const QString text = w().GetInText();
        // The hours box with 2 is reported as 02, while the cleared boxes leave nothing between
        // their blanks, hence the double spaces before Times and Minutes.
        QVERIFY2(text.contains(QStringLiteral("\r\nRepeat:  Times\r\nEvery: 02 Hours And  Minutes\r\n")),
                 qPrintable(text));
        // Making the report must not fill the box either: the 0 comes when the box is left, not
        // when it is read.
        QVERIFY(g.Text12->text().isEmpty());
    }

    void fileRcLineGoesToTheSelectedStep()
    {
        steps().Command1_Click(0);
        steps().stepAt(1)->setADDDDD(true);
        // No step is named in the call. The line has to end up in the second step, which is both
        // current and marked above, and the first must stay empty.
        w().AddActiveFRC(QStringLiteral("FILE=/tmp/x"));
        QCOMPARE(steps().stepAt(1)->PMFileRC(), QStringLiteral("FILE=/tmp/x"));
        QCOMPARE(steps().stepAt(0)->PMFileRC(), QString());
        QCOMPARE(w().selectedStepTabKey(), QStringLiteral("Step 2"));
        // qobject_cast to an interface gives null unless the class declares it to the meta-object
        // system, so this checks the declaration, not just the inheritance. The next line finds
        // the same window through the main window's active one.
        QCOMPARE(qobject_cast<ActiveTaskEditor *>(&w()), static_cast<ActiveTaskEditor *>(&w()));
        QCOMPARE(activeTaskEditor(), static_cast<ActiveTaskEditor *>(&w()));
    }
};

QTEST_MAIN(TestTabStepWindow)
#include "test_tab_step_window.moc"
