/*
 * Tests the control that edits one step of a task: its text and number boxes, its execute mode,
 * its FileRC list and the buttons that act on that list. Button tests call C1_Click() with a modal
 * runner installed, which receives the dialog in place of a user and presses its buttons from
 * code. An edited FileRC line then travels from the dialog to the recording task editor, which
 * stands as the main window's active form, and from there through a callback into AddRC() of the
 * step. The modal runner and the Copy To mode are global, so they are reset after each test.
 */
#include "task_controls/vor_step.h"

#include "filerc/editor/find_text.h"
#include "desktop/form_helpers.h"
#include "recording_task_editor.h"
#include "task_controls/copy_to_step.h"
#include "task_controls/copy_to_step_mode.h"
#include "task_controls/modal_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <stdexcept>

using namespace qv;
using qv::test::MainWindowWithActiveForm;
using qv::test::RecordingTaskEditor;

namespace {

// Reads the list widget itself rather than PMFileRC, because the two can differ: an empty first
// line is in the list but is lost when the property is read.
QStringList entries(const VorStep &step)
{
    QStringList out;
    for (int i = 0; i < step.fileRcList()->count(); ++i)
        out << step.fileRcList()->item(i)->text();
    return out;
}

// Delivers the event straight to the widget, so its focus handling runs without the window being
// shown or active. The application's real focus widget does not change.
void focusIn(QWidget *w)
{
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &event);
}

void focusOut(QWidget *w)
{
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &event);
}

// Turns a pixel measure back into twips, rounded, so that layout can be compared with the twip
// constants at any screen resolution that divides evenly. At 15 twips per pixel, 59 pixels give
// 885.
int twipsY(const QWidget *w, int pixels)
{
    return int(std::lround(pixels * twipsPerPixelY(w)));
}

// Clears the installed dialog runner when a test ends, however it ends.
struct RunnerGuard
{
    // The runners capture locals of the test by reference. A failed check returns from the test
    // early, and a runner left installed would then refer to variables that are gone.
    ~RunnerGuard() { setModalRunner({}); }
};

} // namespace

class TestVorStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // The step font went to every child even when it had it already; on a combo box that
    // builds its drop-down list, for every step a task opens with.
    void anEqualStepFontBuildsNoDropDownList()
    {
        QWidget page;
        QFont font = page.font();
        font.setFamily(ProgramFontFamily);
        page.setFont(font);
        auto *step = new VorStep(&page);
        // A combo box makes its drop-down view only when it is first needed, so one more item view
        // below the step means a list was built. The FileRC list is an item view too, which is why
        // the count is compared with an earlier one and not with zero.
        const auto views = [step] { return step->findChildren<QAbstractItemView *>().size(); };
        const qsizetype before = views();
        step->setStepFont(step->Font());
        QCOMPARE(views(), before);
        QCOMPARE(step->findChild<QComboBox *>()->font(), step->Font());
    }
    // QTest calls this after every test function and every data row. It resets both pieces of
    // global state, so a failed test cannot leave its dialog runner or the Copy To mode to the
    // next one.
    void cleanup()
    {
        setModalRunner({});
        clearCopyToStepMode();
    }

    // --- properties ---

    void propertyRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        // QPlainTextEdit returns its line ends as a bare LF, so this row also shows that the
        // property puts CR LF back.
        QTest::newRow("PMCommand") << QByteArray("PMCommand") << QVariant(QStringLiteral("copy a b\r\necho done"));
        QTest::newRow("PMWorkDir") << QByteArray("PMWorkDir") << QVariant(QStringLiteral("/srv/jobs"));
        QTest::newRow("PMFileRC") << QByteArray("PMFileRC") << QVariant(QStringLiteral("-> F=(R,\"a\")\r\n+< F=(R,\"b\")"));
        QTest::newRow("MinRC") << QByteArray("MinRC") << QVariant(qint32(3));
        QTest::newRow("MaxRC") << QByteArray("MaxRC") << QVariant(qint32(12));
        QTest::newRow("BuffHeight") << QByteArray("BuffHeight") << QVariant(qint32(100));
        QTest::newRow("BuffWidth") << QByteArray("BuffWidth") << QVariant(qint32(132));
        QTest::newRow("StepName") << QByteArray("StepName") << QVariant(QStringLiteral("Copy files"));
        // The variant has to hold a qint16, the type in which PMExecute is given and read back.
        QTest::newRow("PMExecute") << QByteArray("PMExecute") << QVariant::fromValue(qint16(5));
    }

    void propertyRoundTrip()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        VorStep step;
        QSignalSpy change(&step, &VorStep::Change);
        QVERIFY(step.setProperty(name.constData(), value));
        // One assignment raises Change exactly once, also for text of several lines that fills a
        // box or a list.
        QCOMPARE(change.count(), 1);
        QCOMPARE(step.property(name.constData()), value);
    }

    // The title is kept apart from the step's content: setting it raises only PMStepChanged, so
    // renumbering steps does not look like an edit.
    void pmStepDoesNotRaiseChange()
    {
        VorStep step;
        QCOMPARE(step.PMStep(), QStringLiteral("Step 1"));
        QSignalSpy change(&step, &VorStep::Change);
        QSignalSpy title(&step, &VorStep::PMStepChanged);
        step.setPMStep(QStringLiteral("Step 7"));
        QCOMPARE(step.PMStep(), QStringLiteral("Step 7"));
        QCOMPARE(change.count(), 0);
        QCOMPARE(title.count(), 1);
    }

    void startsCollapsedWithDefaults()
    {
        VorStep step;
        QCOMPARE(step.PMExecute(), qint16(1));
        QCOMPARE(step.executeList()->count(), 7);
        // Entries are counted from 0 and modes from 1, so index 6 holds mode 7.
        QCOMPARE(step.executeList()->itemText(6), QStringLiteral("7 - Yes (Mandatory) - Hidden"));
        QCOMPARE(step.PMWorkDir(), QStringLiteral("%QVS%"));
        QVERIFY(!step.isExpanded());
        QCOMPARE(step.expandButton()->text(), QStringLiteral("Expand Textbox "));
        QCOMPARE(step.numberBox(11)->toolTip(), QStringLiteral("Widht"));
        // Lines are counted from 1 and columns from 0, so an empty command still has one line.
        QCOMPARE(step.commandCaption(), QStringLiteral("Command (Ln 1 of 1, Col 0 of 0):"));
    }

    void textLimits()
    {
        VorStep step;
        // The boxes limit typing; what a task file gives them stays whole, and typing
        // adds nothing until the text is back within the limit.
        step.setStepName(QString(60, u'n'));
        QCOMPARE(step.StepName().size(), 60);
        auto *name = step.findChild<QLineEdit *>(QStringLiteral("Text1"));
        QVERIFY(name);
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("x"));
        QCOMPARE(step.StepName().size(), 60);
        // Twelve backspaces take the 60 characters down to 48. With a limit of 50, only the first
        // two of the three typed letters fit, which gives the 48 n's followed by xy.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, QStringLiteral("xyz"));
        QCOMPARE(step.StepName(), QString(48, u'n') + QStringLiteral("xy"));
        step.setPMWorkDir(QString(300, u'w'));
        QCOMPARE(step.PMWorkDir().size(), 300);
        // The number boxes follow the same rule: values set from code are kept whatever their
        // length or sign, even a minus that could not be typed.
        step.setMaxRC(255);
        QCOMPARE(step.MaxRC(), 255);
        step.setBuffHeight(12345);
        QCOMPARE(step.BuffHeight(), 12345);
        step.setMinRC(-10);
        QCOMPARE(step.MinRC(), -10);
        // The command limit counts line ends as CR LF, as the task file keeps them.
        step.setPMCommand(QString(8192, u'c'));
        QTextCursor cursor = step.commandBox()->textCursor();
        // Setting the whole text does not leave the caret at the end, so it is moved there; the
        // text must be refused because of the limit, not land somewhere else.
        cursor.movePosition(QTextCursor::End);
        step.commandBox()->setTextCursor(cursor);
        step.commandBox()->insertPlainText(QStringLiteral("typed"));
        QCOMPARE(step.PMCommand(), QString(8192, u'c'));
    }

    void commandLongerThanTheLimitStaysWhole()
    {
        VorStep step;
        // The length is 8190 + 2 for the line end + 3 + 1000 = 9195, well past the limit of 8192,
        // and the line end falls right at the limit, where a cut would split the text.
        const QString stored = QString(8190, u'c') + QStringLiteral("\r\nxyz") + QString(1000, u'd');
        step.setPMCommand(stored);
        QCOMPARE(step.PMCommand(), stored);
        // Typing adds nothing to it until it is back within the limit.
        QTextCursor cursor = step.commandBox()->textCursor();
        cursor.movePosition(QTextCursor::End);
        step.commandBox()->setTextCursor(cursor);
        step.commandBox()->insertPlainText(QStringLiteral("typed"));
        QCOMPARE(step.PMCommand(), stored);
        // Three deletions bring 9195 down to 9192, still over 8192, so the insertion that follows
        // must add nothing. Shortening an overlong command is allowed all the same.
        for (int i = 0; i < 3; ++i)
            step.commandBox()->textCursor().deletePreviousChar();
        step.commandBox()->insertPlainText(QStringLiteral("xy"));
        QCOMPARE(step.PMCommand(), stored.chopped(3));
    }

    void caretCaption()
    {
        VorStep step;
        step.setPMCommand(QStringLiteral("abc\r\nde"));
        QTextCursor cursor = step.commandBox()->textCursor();
        cursor.setPosition(3);
        step.commandBox()->setTextCursor(cursor);
        QCOMPARE(step.commandCaption(), QStringLiteral("Command (Ln 1 of 2, Col 3 of 3):"));
        cursor.setPosition(5);
        step.commandBox()->setTextCursor(cursor);
        QCOMPARE(step.commandCaption(), QStringLiteral("Command (Ln 2 of 2, Col 1 of 2):"));
    }

    // --- number boxes ---

    void numberBoxLeftEmpty_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qint32>("value");
        // A box left empty falls back to its default: 25 for the height, 80 for the width and 1
        // for the return codes. The last two rows show the limits of the rule: a single "0" is
        // replaced as well, but "00" stays and reads as 0, so the text decides and not its numeric
        // value.
        QTest::newRow("height empty") << 10 << "" << "25" << 25;
        QTest::newRow("width empty") << 11 << "" << "80" << 80;
        QTest::newRow("min RC zero") << 12 << "0" << "1" << 1;
        QTest::newRow("max RC empty") << 13 << "" << "1" << 1;
        QTest::newRow("double zero kept") << 12 << "00" << "00" << 0;
        QTest::newRow("number kept") << 10 << "300" << "300" << 300;
    }

    void numberBoxLeftEmpty()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(qint32, value);
        VorStep step;
        QLineEdit *edit = step.numberBox(box);
        edit->setText(typed);
        // The default is filled in when the box loses the focus, so an empty box is left alone
        // while the user is still typing.
        focusOut(edit);
        QCOMPARE(edit->text(), after);
        // The boxes are numbered 10 to 13 in the order of these names, so box 12 gives names[2],
        // MinRC.
        const char *names[] = {"BuffHeight", "BuffWidth", "MinRC", "MaxRC"};
        QCOMPARE(step.property(names[box - 10]).toInt(), value);
    }

    void numberBoxTakesDigitsOnly()
    {
        VorStep step;
        QLineEdit *edit = step.numberBox(10);
        edit->setText(QStringLiteral("1"));
        edit->setCursorPosition(1);
        // A letter and a minus sign are dropped at the key press, while Backspace, tested below,
        // has to get through the same filter.
        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_Minus);
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QTest::keyClick(edit, Qt::Key_2);
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("1"));
        // Pasted text is not filtered; a box that holds no number reads as 0.
        edit->insert(QStringLiteral("x"));
        QCOMPARE(edit->text(), QStringLiteral("1x"));
        QCOMPARE(step.BuffHeight(), 0);
    }

    void executeMode()
    {
        VorStep step;
        QSignalSpy change(&step, &VorStep::Change);
        step.setPMExecute(5);
        QCOMPARE(step.executeList()->currentText(), QStringLiteral("5 - Optional (Checked) - Hidden"));
        QCOMPARE(change.count(), 1);
        // Modes run from 1 to 7. The values just outside, 0 and 8, are ignored: the mode stays 5
        // and Change is not raised again.
        step.setPMExecute(0);
        step.setPMExecute(8);
        QCOMPARE(step.PMExecute(), qint16(5));
        QCOMPARE(change.count(), 1);
    }

    // --- layout ---

    void scrollBarWhenShorterThanPanel()
    {
        VorStep step;
        const int pixels3000 = int(std::lround(3000 / twipsPerPixelY(&step)));
        step.resize(600, pixels3000);
        step.show();
        QVERIFY(!step.scrollBar()->isHidden());
        // The bar counts in twips, not pixels. Of the 3000 twips of height, 465 lie above the
        // panel, which leaves 2535 for its 6045; with 100 to spare at the bottom the range is 6045
        // - 2535 + 100 = 3610.
        QCOMPARE(step.scrollBar()->maximum(), 6045 - (3000 - 465) + 100);
        QCOMPARE(step.scrollBar()->pageStep(), 5000);
        QCOMPARE(step.scrollBar()->singleStep(), 1000);
        step.scrollBar()->setValue(900);
        // Scrolling moves the panel up from its resting place: 465 - 900 = -435, so its top lies
        // above the visible area.
        QCOMPARE(twipsY(&step, step.contentPanel()->y()), 465 - 900);

        // The control was scrolled by 900 when it grows. Once the panel fits, the bar hides and
        // the panel must go back to 465; otherwise its top would stay out of reach with no bar to
        // bring it back.
        step.resize(600, int(std::lround(8000 / twipsPerPixelY(&step))));
        QVERIFY(step.scrollBar()->isHidden());
        QCOMPARE(twipsY(&step, step.contentPanel()->y()), 465);
    }

    // Expanding gives the command box the room of the controls below it, and collapsing must
    // restore them and the box's height of 885 twips. It is a change of view only, so Change stays
    // silent both ways.
    void expandAndCollapse()
    {
        VorStep step;
        step.resize(600, 500);
        step.show();
        QSignalSpy change(&step, &VorStep::Change);
        step.btnExpandCmd_Click();
        QVERIFY(step.isExpanded());
        QCOMPARE(step.expandButton()->text(), QStringLiteral("Collapse Textbox"));
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents, so it shows exactly what the expand step did.
        QVERIFY(step.workDirBox()->isHidden());
        QVERIFY(step.fileRcList()->isHidden());
        QVERIFY(step.fileRcButton(0)->isHidden());
        QVERIFY(step.findChild<QGroupBox *>(QStringLiteral("F1"))->isHidden());
        QVERIFY(!step.commandBox()->isHidden());
        QVERIFY(!step.stepNameBox()->isHidden());
        QVERIFY(step.scrollBar()->isHidden());
        QVERIFY(step.commandBox()->height() > 100);

        step.btnExpandCmd_Click();
        QVERIFY(!step.isExpanded());
        QCOMPARE(step.expandButton()->text(), QStringLiteral("Expand Textbox "));
        QVERIFY(!step.workDirBox()->isHidden());
        QVERIFY(!step.fileRcList()->isHidden());
        QCOMPARE(twipsY(&step, step.commandBox()->height()), 885);
        QCOMPARE(change.count(), 0);
    }

    void addActiveGoesToTheFocusBox()
    {
        VorStep step;
        step.setPMCommand(QStringLiteral("run "));
        QTextCursor cursor = step.commandBox()->textCursor();
        cursor.movePosition(QTextCursor::End);
        step.commandBox()->setTextCursor(cursor);
        // AddActive() inserts at the caret of the box that got the focus last, so the test has to
        // announce the focus before each insertion.
        focusIn(step.commandBox());
        QSignalSpy change(&step, &VorStep::Change);
        step.AddActive(QStringLiteral("\\\\SRV\\$JQ\\"));
        QCOMPARE(step.PMCommand(), QStringLiteral("run \\\\SRV\\$JQ\\"));
        QCOMPARE(change.count(), 1);

        focusOut(step.commandBox());
        focusIn(step.workDirBox());
        step.workDirBox()->setText(QStringLiteral("ab"));
        // With the caret between "a" and "b" the text goes in at that point, giving aXb, and is
        // not appended.
        step.workDirBox()->setCursorPosition(1);
        step.AddActive(QStringLiteral("X"));
        QCOMPARE(step.PMWorkDir(), QStringLiteral("aXb"));

        // The step name box is not a target.
        focusOut(step.workDirBox());
        // The name box takes the focus but not the text. The work directory, which was the target
        // before, must not receive it either.
        focusIn(step.stepNameBox());
        step.AddActive(QStringLiteral("Y"));
        QCOMPARE(step.PMWorkDir(), QStringLiteral("aXb"));
        QCOMPARE(step.StepName(), QString());
    }

    // --- FileRC list ---

    void fileRcText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<int>("changes");
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"} << "a\r\nb" << 1;
        // A line end closes a line rather than opening a new one, so one at the very end adds no
        // empty entry and is missing when the text is read back.
        QTest::newRow("CR LF at end") << "a\r\nb\r\n" << QStringList{"a", "b"} << "a\r\nb" << 1;
        QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"} << "a\r\nb" << 1;
        QTest::newRow("lone LF") << "a\nb" << QStringList{"a", "b"} << "a\r\nb" << 1;
        // CR LF, lone CR and lone LF each end a line, and CR LF counts once. Here CR LF ends "a",
        // the lone CR after it ends an empty line, and LF ends "b", which makes four entries.
        QTest::newRow("mixed ends") << "a\r\n\rb\nc" << QStringList{"a", "", "b", "c"} << "a\r\n\r\nb\r\nc" << 1;
        QTest::newRow("empty line kept inside") << "a\r\n\r\nb" << QStringList{"a", "", "b"} << "a\r\n\r\nb" << 1;
        // The list shows the empty first line, but reading the property drops it, so the text read
        // back holds one line fewer than the list.
        QTest::newRow("empty first line vanishes") << "\r\na" << QStringList{"", "a"} << "a" << 1;
        QTest::newRow("order kept") << "c\r\na\r\nb" << QStringList{"c", "a", "b"} << "c\r\na\r\nb" << 1;
        // Empty text clears the list without raising Change, unlike the other rows, which raise it
        // once however many lines they bring.
        QTest::newRow("empty text") << "" << QStringList{} << "" << 0;
    }

    void fileRcText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QString, readBack);
        QFETCH(int, changes);
        VorStep step;
        // Puts a line in first, so every row also shows that new text replaces the old list. The
        // spy is made afterwards and does not count this.
        step.setPMFileRC(QStringLiteral("old"));
        QSignalSpy change(&step, &VorStep::Change);
        step.setPMFileRC(text);
        QCOMPARE(entries(step), lines);
        QCOMPARE(step.PMFileRC(), readBack);
        QCOMPARE(change.count(), changes);
    }

    void removeButton()
    {
        VorStep step;
        step.setPMFileRC(QStringLiteral("a\r\nb\r\nc"));
        // After a removal the selection stays at the same row, now holding the next line. When the
        // last row goes it moves up by one, and on an empty list it is -1. Repeated clicks can so
        // clear the list.
        step.fileRcList()->setCurrentRow(0);
        QSignalSpy change(&step, &VorStep::Change);
        step.C1_Click(VorStep::RemoveButton);
        QCOMPARE(entries(step), (QStringList{"b", "c"}));
        QCOMPARE(step.fileRcList()->currentRow(), 0);
        step.fileRcList()->setCurrentRow(1);
        step.C1_Click(VorStep::RemoveButton);
        QCOMPARE(entries(step), QStringList{"b"});
        QCOMPARE(step.fileRcList()->currentRow(), 0);
        step.C1_Click(VorStep::RemoveButton);
        QCOMPARE(entries(step), QStringList{});
        QCOMPARE(step.fileRcList()->currentRow(), -1);
        // Without a selection nothing goes, but Change is raised all the same.
        step.C1_Click(VorStep::RemoveButton);
        QCOMPARE(change.count(), 4);
    }

    void moveButtons()
    {
        VorStep step;
        step.setPMFileRC(QStringLiteral("a\r\nb\r\nc"));
        QSignalSpy change(&step, &VorStep::Change);
        step.fileRcList()->setCurrentRow(0);
        // The first line cannot move up and the last cannot move down; both clicks leave the order
        // as it is.
        step.C1_Click(VorStep::MoveUpButton);
        QCOMPARE(entries(step), (QStringList{"a", "b", "c"}));
        step.fileRcList()->setCurrentRow(2);
        step.C1_Click(VorStep::MoveDownButton);
        QCOMPARE(entries(step), (QStringList{"a", "b", "c"}));
        // The selection travels with the moved line: "c" goes from row 2 to row 1 and stays
        // selected, so a further click would move the same line again.
        step.C1_Click(VorStep::MoveUpButton);
        QCOMPARE(entries(step), (QStringList{"a", "c", "b"}));
        QCOMPARE(step.fileRcList()->currentRow(), 1);
        step.fileRcList()->setCurrentRow(0);
        step.C1_Click(VorStep::MoveDownButton);
        QCOMPARE(entries(step), (QStringList{"c", "a", "b"}));
        QCOMPARE(step.fileRcList()->currentRow(), 1);
        // All four clicks count, including the two at the ends of the list that moved nothing.
        QCOMPARE(change.count(), 4);

        // With a single line both ends coincide, and with no selection the row is -1; neither case
        // may disturb the list.
        step.setPMFileRC(QStringLiteral("only"));
        step.fileRcList()->setCurrentRow(0);
        step.C1_Click(VorStep::MoveUpButton);
        step.C1_Click(VorStep::MoveDownButton);
        step.fileRcList()->setCurrentRow(-1);
        step.C1_Click(VorStep::MoveDownButton);
        QCOMPARE(entries(step), QStringList{"only"});
    }

    // Taking the focus makes the first line current without highlighting it; the buttons
    // act on the highlighted line only.
    void fileRcButtonsIgnoreTheUnselectedCurrentLine_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("editorRuns");
        // The line the editor builds when nothing is filled in: its initial file name, an empty
        // search text and neutral values for the rest.
        const QString added = QStringLiteral("-> F=(R,\"Filename\">=0<>) S=(0,\"\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0");
        QTest::newRow("Remove") << int(VorStep::RemoveButton) << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("Edit") << int(VorStep::EditButton) << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("Move Down") << int(VorStep::MoveDownButton) << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("Copy To") << int(VorStep::CopyToButton) << QStringList{"a", "b", "c"} << 0;
        // An unfilled editor, whose line goes in at the top.
        QTest::newRow("Add") << int(VorStep::AddButton) << QStringList{added, "a", "b", "c"} << 1;
    }
    void fileRcButtonsIgnoreTheUnselectedCurrentLine()
    {
        QFETCH(int, button);
        QFETCH(QStringList, after);
        QFETCH(int, editorRuns);
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep step;
        // Closes the loop from the editor back to the step: pressing the dialog's button makes the
        // active form receive the finished line, and this callback hands it to AddRC(). Without it
        // the dialog would run but the list would not change.
        editor.onAddActiveFRC = [&step](const QString &line) { step.AddRC(line); };
        step.setPMFileRC(QStringLiteral("a\r\nb\r\nc"));
        focusIn(step.fileRcList());
        // Confirms the starting state the test depends on: a current row that is not selected. If
        // the first line were selected, the buttons would rightly act on it.
        QCOMPARE(step.fileRcList()->currentRow(), 0);
        QVERIFY(step.fileRcList()->selectedItems().isEmpty());
        int runs = 0;
        QString shownFile;
        setModalRunner([&](QDialog &dialog) {
            ++runs;
            // Every dialog is counted, but only the FileRC editor is answered, so an unexpected
            // Copy To dialog would show up in the count.
            if (auto *find = qobject_cast<FindText *>(&dialog)) {
                shownFile = find->FileName()->text();
                find->Command1_Click();
            }
        });
        step.C1_Click(button);
        QCOMPARE(runs, editorRuns);
        QCOMPARE(entries(step), after);
        if (runs > 0)
            QCOMPARE(shownFile, QStringLiteral("Filename"));
    }

    void addRcInsertsOrReplaces()
    {
        VorStep step;
        step.setPMFileRC(QStringLiteral("a\r\nb"));
        // setCurrentRow() also selects the row. With ADDDDD false AddRC() overwrites the selected
        // line; with it true the line goes in below the selection and becomes the selected one.
        step.fileRcList()->setCurrentRow(0);
        QSignalSpy change(&step, &VorStep::Change);
        step.AddRC(QStringLiteral("x"));
        QCOMPARE(entries(step), (QStringList{"x", "b"}));
        step.setADDDDD(true);
        step.AddRC(QStringLiteral("y"));
        QCOMPARE(entries(step), (QStringList{"x", "y", "b"}));
        QCOMPARE(step.fileRcList()->currentRow(), 1);
        step.setADDDDD(false);
        step.fileRcList()->setCurrentRow(-1);
        step.AddRC(QStringLiteral("z")); // replace mode without a selection: nothing
        QCOMPARE(entries(step), (QStringList{"x", "y", "b"}));
        // The third call found nothing to replace and changed no line, but it raises Change like
        // the other two.
        QCOMPARE(change.count(), 3);
    }

    void addWithSelectionOpensEditorFilledAndInsertsAfter()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep step;
        editor.onAddActiveFRC = [&step](const QString &line) { step.AddRC(line); };
        // A complete line in the form the editor writes itself, so that after the edit only the
        // search text between the S brackets may differ.
        const QString first = QStringLiteral("-> F=(R,\"/data/in.txt\">=0<>) S=(0,\"OK\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0");
        step.setPMFileRC(first + QStringLiteral("\r\nsecond"));
        step.fileRcList()->setCurrentRow(0);

        QString shownFile;
        int runs = 0;
        setModalRunner([&](QDialog &dialog) {
            ++runs;
            auto *find = qobject_cast<FindText *>(&dialog);
            // A failed check in here leaves only the lambda, not the test, so the button is then
            // not pressed and the checks after C1_Click() have to notice it.
            QVERIFY(find);
            shownFile = find->FileName()->text();
            find->FInd()->setText(QStringLiteral("READY"));
            find->Command1_Click();
        });
        // Add uses the selected line as a template: the dialog opens with its values, and the
        // result goes in below it while the original stays.
        step.C1_Click(VorStep::AddButton);
        QCOMPARE(runs, 1);
        QCOMPARE(shownFile, QStringLiteral("/data/in.txt"));
        QCOMPARE(editor.frcLines.size(), 1);
        QCOMPARE(entries(step).size(), 3);
        QCOMPARE(entries(step).at(0), first);
        QCOMPARE(entries(step).at(1),
                 QStringLiteral("-> F=(R,\"/data/in.txt\">=0<>) S=(0,\"READY\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0"));
        // The new line becomes the selected one, so another Add would start from it and keep the
        // order of entry.
        QCOMPARE(step.fileRcList()->currentRow(), 1);
    }

    void addWithoutSelectionOpensEditorEmptyAndInsertsFirst()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep step;
        editor.onAddActiveFRC = [&step](const QString &line) { step.AddRC(line); };
        step.setPMFileRC(QStringLiteral("a\r\nb"));
        // Filling the list selects nothing, which is the state this test needs.
        QCOMPARE(step.fileRcList()->currentRow(), -1);
        QString shownFile;
        setModalRunner([&](QDialog &dialog) {
            auto *find = qobject_cast<FindText *>(&dialog);
            QVERIFY(find);
            shownFile = find->FileName()->text();
            find->Command1_Click();
        });
        step.C1_Click(VorStep::AddButton);
        // With no line to copy from, the dialog keeps its own initial file name, and pressing the
        // button at once takes it into the new line at the top of the list.
        QCOMPARE(shownFile, QStringLiteral("Filename"));
        QCOMPARE(entries(step),
                 (QStringList{"-> F=(R,\"Filename\">=0<>) S=(0,\"\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0", "a", "b"}));
        QCOMPARE(step.fileRcList()->currentRow(), 0);
    }

    // Edit needs a line to fill the dialog from. Without a selection it stops before a dialog is
    // made, so this test needs no main window or editor.
    void editWithoutSelectionOpensNothing()
    {
        RunnerGuard guard;
        VorStep step;
        step.setPMFileRC(QStringLiteral("a"));
        int runs = 0;
        setModalRunner([&](QDialog &) { ++runs; });
        step.C1_Click(VorStep::EditButton);
        QCOMPARE(runs, 0);
    }

    void editReplacesAndShowsCheckMessageFirst()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep step;
        editor.onAddActiveFRC = [&step](const QString &line) { step.AddRC(line); };
        // The middle line is short and holds a value for R that the check rejects, so opening it
        // yields a message while its file name can still be read.
        step.setPMFileRC(QStringLiteral("a\r\n-> F=(R,\"x.txt\") R=123\r\nc"));
        step.fileRcList()->setCurrentRow(1);
        QString shownResult;
        setModalRunner([&](QDialog &dialog) {
            auto *find = qobject_cast<FindText *>(&dialog);
            QVERIFY(find);
            shownResult = find->resultText();
            find->Command1_Click();
        });
        step.C1_Click(VorStep::EditButton);
        // The stored line's own message comes first, then the check of the rebuilt line.
        QVERIFY2(shownResult.startsWith(QStringLiteral("1 Invalid R=123\r\n")), qPrintable(shownResult));
        QCOMPARE(entries(step).size(), 3);
        // The accepted line is written in full: the file name is kept, the rejected R=123 becomes
        // 1 and the missing S and V parts get empty tests.
        QCOMPARE(entries(step).at(1),
                 QStringLiteral("-> F=(R,\"x.txt\">=0<>) S=(0,\"\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0"));
        QCOMPARE(step.fileRcList()->currentRow(), 1);
    }

    // Edit followed by OK rebuilds the line from the editor's boxes; what the line means
    // must come back unchanged.
    void editThenOkKeepsWhatTheLineMeans_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("expected");
        const QString tail = QStringLiteral(" S=(0,\"\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0");
        // The name is longer than its box lets a user type. It must pass through the dialog uncut,
        // so the expected line is the stored line itself.
        const QString longName = QStringLiteral("-> F=(R,\"/data/") + QString(300, u'f') + QStringLiteral("\">=0<>)") + tail;
        QTest::newRow("file name past the box's limit") << QStringList{longName} << 0 << longName;
        const QString longSearch = QStringLiteral("-> F=(R,\"x.txt\">=0<>) S=(0,\"") + QString(300, u'S') +
            QStringLiteral("\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0");
        QTest::newRow("search text past the box's limit") << QStringList{longSearch} << 0 << longSearch;
        // The short form gives only a number and a lower bound. The full form adds a leading 0 and
        // an empty upper bound, so V=(5>=10) becomes V=(0,5>=10<"") and the numbers 5 and 10 keep
        // their places around the comparison.
        QTest::newRow("short value test with a number")
            << QStringList{QStringLiteral("-> F=(R,\"x.txt\") V=(5>=10) R=1")} << 0
            << QStringLiteral("-> F=(R,\"x.txt\">=0<>) S=(0,\"\") V=(0,5>=10<\"\")  R=1 N=0 P=0 Q=0");
        // A line without a prefix takes it from the line above. Editing writes every line with its
        // own prefix, so the inherited +> must be written out; a plain -> would change when the
        // line applies.
        QTest::newRow("line without a prefix under an after-step line")
            << QStringList{QStringLiteral("+> F=(R,\"a.txt\") R=1"), QStringLiteral("F=(R,\"b.txt\") R=1")} << 1
            << QStringLiteral("+> F=(R,\"b.txt\">=0<>)") + tail;
    }
    void editThenOkKeepsWhatTheLineMeans()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, selected);
        QFETCH(QString, expected);
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep step;
        editor.onAddActiveFRC = [&step](const QString &line) { step.AddRC(line); };
        step.setPMFileRC(lines.join(QStringLiteral("\r\n")));
        step.fileRcList()->setCurrentRow(selected);
        // Presses the button without touching a box, so any difference in the line comes from
        // reading it into the dialog and writing it back.
        setModalRunner([](QDialog &dialog) {
            if (auto *find = qobject_cast<FindText *>(&dialog))
                find->Command1_Click();
        });
        step.C1_Click(VorStep::EditButton);
        QCOMPARE(entries(step).at(selected), expected);
    }

    // --- Copy To ---

    void copyToListsOtherStepsAndAllSteps()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep s1, s2, s3;
        s1.setPMStep(QStringLiteral("Step 1"));
        s2.setPMStep(QStringLiteral("Step 2"));
        s3.setPMStep(QStringLiteral("Step 3"));
        editor.tabKeys = {QStringLiteral("Step 1"), QStringLiteral("Step 2"), QStringLiteral("Step 3")};
        // The step whose button is clicked is also the selected tab. The dialog leaves the
        // selected tab out of the targets, so a step is not offered to itself.
        editor.selectedTab = QStringLiteral("Step 2");
        // The numbers are tab positions from 0, one less than in the titles: position 1 is Step 2.
        editor.steps = {{0, &s1}, {1, &s2}, {2, &s3}};
        s1.setPMFileRC(QStringLiteral("one\r\ntwo"));
        // The three lists cover the cases for the insertion point: a selected line in Step 1, the
        // source with its own selection in Step 2 and no selection in Step 3.
        s1.fileRcList()->setCurrentRow(0);
        s2.setPMFileRC(QStringLiteral("copied\r\nkept"));
        s2.fileRcList()->setCurrentRow(0);
        s3.setPMFileRC(QStringLiteral("three"));

        QStringList keys, texts;
        int selected = -1;
        bool modeWhileShown = false;
        QSignalSpy change2(&s2, &VorStep::Change);
        setModalRunner([&](QDialog &dialog) {
            auto *copy = qobject_cast<CopyToStep *>(&dialog);
            QVERIFY(copy);
            // The mode is on only while the copy is running, so it has to be read inside the
            // runner; by the time C1_Click() returns it is off again.
            modeWhileShown = CopyToStepMode();
            keys = copy->targetKeys();
            for (int i = 0; i < copy->ImageCombo1()->count(); ++i)
                texts << copy->ImageCombo1()->itemText(i);
            selected = copy->ImageCombo1()->currentIndex();
            QCOMPARE(copy->windowTitle(), QStringLiteral("Copy FileRC"));
            QCOMPARE(copy->StrCopy, QStringLiteral("copied"));
            // Entry 2 is the last one, All Steps, whose key is a bare S with no tab position
            // behind it.
            copy->ImageCombo1()->setCurrentIndex(2);
            copy->OKButton_Click();
        });
        s2.C1_Click(VorStep::CopyToButton);
        // The number in a key is the tab position from 0, so S0 is Step 1 and S2 is Step 3. S1,
        // the source, is missing, which means a key cannot be worked out from its place in the
        // combo box.
        QCOMPARE(keys, (QStringList{"S0", "S2", "S"}));
        QCOMPARE(texts, (QStringList{"Step 1", "Step 3", "All Steps"}));
        QCOMPARE(selected, 0);
        QVERIFY(modeWhileShown);
        QVERIFY(!CopyToStepMode());
        // Inserted after each target's own selected line (first when none), not replaced.
        QCOMPARE(entries(s1), (QStringList{"one", "copied", "two"}));
        QCOMPARE(entries(s3), (QStringList{"copied", "three"}));
        QCOMPARE(entries(s2), (QStringList{"copied", "kept"}));
        // The source's own list is unchanged, also with All Steps chosen, yet its button click
        // raises Change once as the other buttons do.
        QCOMPARE(change2.count(), 1);
    }

    void copyToOneChosenStep()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep s1, s2, s3;
        editor.tabKeys = {QStringLiteral("Step 1"), QStringLiteral("Step 2"), QStringLiteral("Step 3")};
        editor.selectedTab = QStringLiteral("Step 1");
        editor.steps = {{0, &s1}, {1, &s2}, {2, &s3}};
        s1.setPMFileRC(QStringLiteral("line"));
        s1.fileRcList()->setCurrentRow(0);
        setModalRunner([&](QDialog &dialog) {
            auto *copy = qobject_cast<CopyToStep *>(&dialog);
            QCOMPARE(copy->targetKeys(), (QStringList{"S1", "S2", "S"}));
            copy->ImageCombo1()->setCurrentIndex(1); // "S2": the third step
            copy->OKButton_Click();
        });
        s1.C1_Click(VorStep::CopyToButton);
        // The second step lies between the source and the target, so it would receive the line if
        // the entry's index were taken for a tab position.
        QCOMPARE(entries(s2), QStringList{});
        QCOMPARE(entries(s3), QStringList{"line"});
    }

    void copyToWithOneStepCopiesNothing()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep s1;
        editor.tabKeys = {QStringLiteral("Step 1")};
        editor.selectedTab = QStringLiteral("Step 1");
        editor.steps = {{0, &s1}};
        s1.setPMFileRC(QStringLiteral("line"));
        s1.fileRcList()->setCurrentRow(0);
        setModalRunner([&](QDialog &dialog) {
            auto *copy = qobject_cast<CopyToStep *>(&dialog);
            // The only step is the source, so All Steps is the sole choice and stands for no step
            // at all. The line must not be copied back into its own list.
            QCOMPARE(copy->targetKeys(), QStringList{"S"});
            copy->OKButton_Click();
        });
        s1.C1_Click(VorStep::CopyToButton);
        QCOMPARE(entries(s1), QStringList{"line"});
    }

    void copyToModeClearedAfterAnError()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep s1, s2;
        editor.tabKeys = {QStringLiteral("Step 1"), QStringLiteral("Step 2")};
        editor.selectedTab = QStringLiteral("Step 1");
        editor.steps = {{0, &s1}, {1, &s2}};
        s1.setPMFileRC(QStringLiteral("line"));
        s1.fileRcList()->setCurrentRow(0);
        setModalRunner([](QDialog &) {
            // Makes sure the mode was on before the error; otherwise finding it off afterwards
            // would prove nothing.
            QVERIFY(CopyToStepMode());
            throw std::runtime_error("dialog failed");
        });
        // The exception has to leave C1_Click() and the mode has to be cleared on the way out, so
        // the reset must not depend on the dialog returning normally.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, s1.C1_Click(VorStep::CopyToButton));
        QVERIFY(!CopyToStepMode());
        // A later AddRC of another step replaces again.
        s2.setPMFileRC(QStringLiteral("a"));
        s2.fileRcList()->setCurrentRow(0);
        // With the mode still on, "b" would be inserted below "a" and the list would hold two
        // lines. A single "b" shows that AddRC() is back to replacing the selected line.
        s2.AddRC(QStringLiteral("b"));
        QCOMPARE(entries(s2), QStringList{"b"});
    }

    void copyToSkipsATabWithoutStepControl()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep s1;
        // The second tab has a title but no entry in steps below, as with a tab whose step control
        // is not there. It gets no key, and choosing All Steps must pass over it.
        editor.tabKeys = {QStringLiteral("Step 1"), QStringLiteral("Step 4")};
        editor.selectedTab = QStringLiteral("Step 1");
        editor.steps = {{0, &s1}};
        s1.setPMFileRC(QStringLiteral("line"));
        s1.fileRcList()->setCurrentRow(0);
        QStringList keys;
        setModalRunner([&](QDialog &dialog) {
            auto *copy = qobject_cast<CopyToStep *>(&dialog);
            keys = copy->targetKeys();
            copy->OKButton_Click();
        });
        s1.C1_Click(VorStep::CopyToButton);
        QCOMPARE(keys, QStringList{"S"});
    }

    void copyToCancelCopiesNothing()
    {
        RunnerGuard guard;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        VorStep s1, s2;
        editor.tabKeys = {QStringLiteral("Step 1"), QStringLiteral("Step 2")};
        editor.selectedTab = QStringLiteral("Step 1");
        editor.steps = {{0, &s1}, {1, &s2}};
        s1.setPMFileRC(QStringLiteral("line"));
        s1.fileRcList()->setCurrentRow(0);
        setModalRunner([&](QDialog &dialog) {
            auto *copy = qobject_cast<CopyToStep *>(&dialog);
            // The button that copies has the same text as the dialog's title in this use, "Copy
            // FileRC".
            QCOMPARE(copy->CancelButton()->text(), QStringLiteral("Cancel"));
            QCOMPARE(copy->OKButton()->text(), QStringLiteral("Copy FileRC"));
            copy->CancelButton_Click();
        });
        s1.C1_Click(VorStep::CopyToButton);
        QCOMPARE(entries(s2), QStringList{});
        // Cancelling ends the mode just as copying does; otherwise the next edited line would be
        // inserted instead of replacing the old one.
        QVERIFY(!CopyToStepMode());
    }

    void stepNameGivesEveryControlTheProgramFont()
    {
        VorStep step;
        QFont other = step.Font();
        other.setFamily(QStringLiteral("Courier"));
        // Moves the step to another font first, so the program font found below must come from
        // setStepName() and not from the way the step was built.
        step.setStepFont(other);
        step.setStepName(QStringLiteral("x"));
        QCOMPARE(step.Font().family(), ProgramFontFamily);
        QCOMPARE(step.commandBox()->font().family(), ProgramFontFamily);
        // One of the list's buttons stands in for the controls that setStepName() does not
        // otherwise touch, showing that the font reaches beyond the name box.
        QCOMPARE(step.fileRcButton(5)->font().family(), ProgramFontFamily);
    }

    void copyToWithoutSelectionOnlyRaisesChange()
    {
        RunnerGuard guard;
        VorStep s1;
        // The list has a line but none is selected, so there is nothing to copy and no dialog may
        // open; Change is still raised once for the click.
        s1.setPMFileRC(QStringLiteral("line"));
        int runs = 0;
        setModalRunner([&](QDialog &) { ++runs; });
        QSignalSpy change(&s1, &VorStep::Change);
        s1.C1_Click(VorStep::CopyToButton);
        QCOMPARE(runs, 0);
        QCOMPARE(change.count(), 1);
    }
};

QTEST_MAIN(TestVorStep)
#include "test_vor_step.moc"
