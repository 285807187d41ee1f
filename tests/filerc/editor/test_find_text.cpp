/*
 * Drives the FindText dialog through its boxes and click handlers and checks the FileRC line it
 * builds, the result text, and what reaches the main window or the task editor. A stored line is
 * first parsed by the checker, then loaded into the controls by BeriCMD and rebuilt by NarediCMD;
 * previewText, builtLine and okLine give it back. The message, the parsed command, the tuning, the
 * search interval and the stop request are shared by the whole process, so tests can affect one
 * another unless these are reset. A search runs inside ComFind_Click but lets events through, and
 * the last tests use this to cancel, delete or close the window in mid-run.
 */
#include "filerc/editor/find_text.h"

#include "filerc/file_search.h"
#include "filerc/filerc_checker.h"
#include "filerc/filerc_command.h"
#include "filerc/filerc_evaluator.h"
#include "recording_prompts.h"
#include "recording_task_editor.h"
#include "test_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qv;
using qv::test::MainWindowWithActiveForm;
using qv::test::RecordingPrompts;
using qv::test::RecordingTaskEditor;

namespace {

// The line of an untouched window. The two blanks before R= belong to the format okLine writes,
// and the comparisons are exact, so they must stay.
const QString FreshLine = QStringLiteral("-> F=(R,\"Filename\">=0<>) S=(0,\"\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0");

// Fills a fresh window from a line, as the step's FileRC list does for Edit.
void fillFrom(FindText &window, const QString &line)
{
    // The check has to come first: BeriCMD takes no line and works from what the checker left in
    // the shared state. The check-only mode parses the line without searching the file.
    fileRcMessage() = CheckFileRcText(FileRcMode::FileRcCheckOnly, line);
    window.BeriCMD();
    // Rebuilds the line from the filled boxes and checks it again; 0 does not start a search.
    window.NarediCMD(0);
}

} // namespace

class TestFindText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Both values outlive a window, so a line parsed by an earlier test could otherwise show
        // up in a window meant to be fresh.
        fileRcMessage().clear();
        fileRcCommand() = FileRcCommand();
    }

    void cleanup()
    {
        // The run tests set the interval to 0 and may leave the stop request raised, which could
        // end a later search early. Qt Test calls this slot after a failed test too, so the reset
        // does not depend on the test reaching its end.
        setSearchEventInterval(50);
        clearFileRcStopRequest();
    }

    void freshWindow()
    {
        // Values that differ from the expected ones, so the comparisons at the end prove that
        // creating the window sets the tuning and that nothing was merely left over.
        fileRcTuning() = FileRcTuning{1, 1, 1};
        FindText window;
        QCOMPARE(window.windowTitle(), QStringLiteral("FileRC Editor"));
        // The preview breaks the line into its parts with CR LF, while okLine gives the same parts
        // on one line.
        QCOMPARE(window.previewText(),
                 QStringLiteral("-> F=(R,\"Filename\">=0<>)\r\n S=(0,\"\")\r\n V=(0,0>=\"\"<\"\")\r\n R=1 N=0 P=0 Q=0\r\n"));
        QCOMPARE(window.resultText(), QString());
        QCOMPARE(window.okLine(), FreshLine);
        QCOMPARE(window.Combo1()->currentText(), QStringLiteral("Aren't Met"));
        QCOMPARE(window.FilOper1()->currentText(), QStringLiteral(">="));
        QCOMPARE(window.FilOper2()->currentText(), QStringLiteral("<>"));
        QCOMPARE(window.Operand2()->currentText(), QStringLiteral("<"));
        QCOMPARE(fileRcTuning().SearchChunkSize, 2048);
        QCOMPARE(fileRcTuning().ColumnLookBack, 256);
        QCOMPARE(fileRcTuning().DefaultQuantity, 1024000);
    }

    // A line in the editor's own form goes through the checker into the controls and
    // comes back byte for byte.
    void roundTrip_data()
    {
        // Rows without C=N need their search text and values in upper case, because the window
        // upper-cases these when it builds the line and the result would no longer match. File
        // names keep their case either way.
        QTest::addColumn<QString>("line");
        QTest::newRow("fresh, before step, forward") << FreshLine;
        QTest::newRow("before step, backward, write, attributes, variable")
            << QStringLiteral("-< F=(W,\"/var/log/app.log\">1024=A) S=(5,\"ERROR\") V=(2,3=\"ABC\"<>\"XYZ\")  "
                              "R=R7 N=2 P=100 Q=5000 ?=RESULT");
        QTest::newRow("after step, forward, numbers, C=N")
            << QStringLiteral("+> F=(R,\"C:\\Data\\in.txt\"<=99<>ARSH) S=(0,\"total:\") V=(1,5>=100<=200)  "
                              "R=3 N=0 P=0 Q=0 C=N");
        // Quotes inside a text are doubled, so SAY "HI" is written as "SAY ""HI""". The value 1A
        // is quoted because it is not a number, while 12 stays bare.
        QTest::newRow("after step, backward, quotes everywhere")
            << QStringLiteral("+< F=(R,\"a\"\"b.txt\"<>0<>RS) S=(0,\"SAY \"\"HI\"\"\") V=(0,2<\"1A\"=12)  "
                              "R=99 N=1 P=1 Q=80 ?=V1");
        QTest::newRow("size equal, lower case kept with C=N")
            << QStringLiteral("-> F=(R,\"data.csv\"=0<>) S=(12,\"MiXeD\") V=(0,4>\"abc\"<\"\")  R=R0 N=3 P=7 Q=9999 "
                              "?=X C=N");
        QTest::newRow("greater-equal 0 attribute mask order")
            << QStringLiteral("-> F=(W,\"x.dat\"<10<>SH) S=(0,\"\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0");
    }

    void roundTrip()
    {
        QFETCH(QString, line);
        // Makes sure the row itself is valid, so that a later mismatch points to the window and
        // not to a bad test line.
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcCheckOnly, line), QString());
        FindText window;
        fillFrom(window, line);
        QCOMPARE(window.okLine(), line);
        // An empty result means that the line rebuilt from the controls passed the checker as
        // well.
        QCOMPARE(window.resultText(), QString());
    }

    // The file name goes through DoubleQuotes like the search text: a name holding a
    // double quote is read back as itself instead of ending the name early.
    void fileNameHoldingDoubleQuoteRoundTrips()
    {
        FindText window;
        window.FileName()->setText(QStringLiteral("say \"hi\".txt"));
        // FF_C1 builds the part with the file name; the quotes around hi are doubled there, while
        // the box keeps them single.
        QVERIFY(window.FF_C1().contains(QStringLiteral("\"say \"\"hi\"\".txt\"")));
        QCOMPARE(window.resultText(), QString());
        const QString line = window.okLine();
        // A second window is used so that the name must come out of the parsed line and cannot
        // simply be what was typed into the first one.
        FindText again;
        fillFrom(again, line);
        QCOMPARE(again.FileName()->text(), QStringLiteral("say \"hi\".txt"));
        QCOMPARE(again.okLine(), line);
    }

    void uncheckedUpperCaseAppendsCaps()
    {
        FindText window;
        window.FInd()->setText(QStringLiteral("abc"));
        // The box holds abc and the line ABC: the upper-casing happens while the line is built.
        // That is why the original spelling is still there once the check box is cleared.
        QVERIFY(window.previewText().contains(QStringLiteral("S=(0,\"ABC\")")));
        window.Check1()->setChecked(false);
        // C=N goes last. In the preview it stands on a line of its own with no line break after
        // it; in the built line a blank separates it.
        QVERIFY(window.previewText().endsWith(QStringLiteral("\r\n C=N")));
        QVERIFY(window.previewText().contains(QStringLiteral("S=(0,\"abc\")")));
        QVERIFY(window.builtLine().endsWith(QStringLiteral(" C=N")));
        QCOMPARE(window.okLine(),
                 QStringLiteral("-> F=(R,\"Filename\">=0<>) S=(0,\"abc\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0 C=N"));
    }

    void valueQuoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("part");
        // A value is written bare when the whole text is a number, minus sign included. One letter
        // is enough to quote it, as in 12a, and an empty value becomes a pair of quotes.
        QTest::newRow("number bare") << "12" << " V=(0,0>=12<\"\")";
        QTest::newRow("text quoted") << "12a" << " V=(0,0>=\"12a\"<\"\")";
        QTest::newRow("empty quoted") << "" << " V=(0,0>=\"\"<\"\")";
        QTest::newRow("negative number bare") << "-5" << " V=(0,0>=-5<\"\")";
    }

    void valueQuoting()
    {
        QFETCH(QString, value);
        QFETCH(QString, part);
        FindText window;
        window.Value1()->setText(value);
        // FF_C3 gives just the V= part with its leading blank. The length in it stays 0 because
        // the window is not shown, so typing does not set it.
        QCOMPARE(window.FF_C3(), part);
    }

    void typingAValueSetsItsLengthOnceShown()
    {
        FindText window;
        window.Value1()->setText(QStringLiteral("abcdef"));
        // Before the window is shown, a change of value leaves the length alone. Loading a line
        // relies on this: V=(1,5>=100<=200) has length 5 with three-digit values, and a length
        // taken from the values could replace the 5.
        QCOMPARE(window.Length()->text(), QStringLiteral("0")); // not activated yet
        window.show();
        window.Value1()->setText(QStringLiteral("abc"));
        QCOMPARE(window.Length()->text(), QStringLiteral("3"));
        window.Value2()->setText(QStringLiteral("abcdefg"));
        // Either value box can set the length: abc in the first gives 3, then abcdefg in the
        // second gives 7.
        QCOMPARE(window.Length()->text(), QStringLiteral("7"));
        window.hide();
    }

    void emptiedBoxesGetTheirDefaults()
    {
        FindText window;
        // Clearing a box fires its change handler, which puts the default back at once: 1 for the
        // return code and 0 for the quantity. The line thus keeps a number in these places.
        window.RC()->clear();
        QCOMPARE(window.RC()->text(), QStringLiteral("1"));
        window.Quantity()->clear();
        QCOMPARE(window.Quantity()->text(), QStringLiteral("0"));
        window.FilAttr()->setText(QStringLiteral("rh"));
        QCOMPARE(window.FilAttr()->text(), QStringLiteral("RH"));
    }

    void operatorListsWithoutHandlerRebuildNothing()
    {
        FindText window;
        const QString before = window.previewText();
        // The new operator is in the list but not yet in the preview, which can lag behind the
        // controls in this way. The change of size below rebuilds the line and brings both in,
        // giving "Filename"=5<>.
        window.FilOper1()->setCurrentIndex(0); // "="
        QCOMPARE(window.previewText(), before);
        window.FilSize()->setText(QStringLiteral("5"));
        QVERIFY(window.previewText().contains(QStringLiteral("\"Filename\"=5<>)")));
    }

    void numericBoxesTakeDigitsOnly()
    {
        FindText window;
        // The box starts with 0 and the cursor behind it. X is refused and 7 accepted, which gives
        // 07; the leading zero is kept.
        window.Stevilo()->setCursorPosition(1);
        QTest::keyClick(window.Stevilo(), Qt::Key_X);
        QTest::keyClick(window.Stevilo(), Qt::Key_7);
        QCOMPARE(window.Stevilo()->text(), QStringLiteral("07"));
        window.FileName()->setCursorPosition(0);
        // The same key in the file name box is accepted, so the refusal above belongs to the
        // numeric box and not to the way the key is sent.
        QTest::keyClick(window.FileName(), Qt::Key_X);
        QCOMPARE(window.FileName()->text(), QStringLiteral("xFilename"));
    }

    // The check result is shown as the checker words it.
    void checkerMessagesShown_data()
    {
        // The first column is the object name of the line edit, by which the test finds the box in
        // the window.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("file name too short") << "FileName" << "" << "1 Invalid F= Syntax\r\n";
        // setText goes past the digit filter on key presses, as pasted text would, so the checker
        // has to catch what the box let in.
        QTest::newRow("pasted letters in a count") << "Stevilo" << "1x" << "1 Invalid Number N=1x\r\n";
        QTest::newRow("return code too big") << "RC" << "-5" << "1 Invalid R=-5\r\n";
        // The blank ends the variable name at A, and the B after it is read as a command of its
        // own, which is why the message names B.
        QTest::newRow("variable with a blank") << "txtVarableName" << "A B" << "1 Invalid Command B\r\n";
    }

    void checkerMessagesShown()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        FindText window;
        auto *edit = window.findChild<QLineEdit *>(box);
        QVERIFY(edit);
        edit->setText(text);
        window.NarediCMD(0); // the variable box has no handler of its own
        QCOMPARE(window.resultText(), message);
    }

    void okHandsTheLineToTheActiveTaskEditor()
    {
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        FindText window;
        window.show();
        window.FInd()->setText(QStringLiteral("done"));
        // Keeps "done" in lower case in the line and adds C=N, so the comparison also covers the
        // optional last part.
        window.Check1()->setChecked(false);
        window.Command1_Click();
        QCOMPARE(editor.frcLines,
                 QStringList{"-> F=(R,\"Filename\">=0<>) S=(0,\"done\") V=(0,0>=\"\"<\"\")  R=1 N=0 P=0 Q=0 C=N"});
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void okFitsTheLengthToALongerValue()
    {
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        FindText window;
        window.show();
        window.Value1()->setText(QStringLiteral("abcd"));
        // This must follow the value, since typing abcd in a shown window sets the length to 4 and
        // would overwrite the 2.
        window.Length()->setText(QStringLiteral("2"));
        window.Command1_Click();
        QCOMPARE(editor.frcLines.size(), 1);
        // OK raises the length from 2 to 4, the size of ABCD, before it hands the line over;
        // otherwise the line would carry a length shorter than its value.
        QVERIFY2(editor.frcLines.at(0).contains(QStringLiteral("V=(0,4>=\"ABCD\"")), qPrintable(editor.frcLines.at(0)));
    }

    void okWithADocumentWindowActiveAddsNothing()
    {
        MainWindowWithActiveForm main;
        QWidget documentWindow;
        // The active form is a plain widget and no task editor, so there is nobody to take the
        // line. OK still has to close the window.
        main.activeForm = &documentWindow;
        FindText window;
        window.show();
        window.Command1_Click();
        QVERIFY(!window.isVisible());
    }

    void cancelAndOpenFile()
    {
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        {
            // The inner block destroys the cancelled window before the second one is created, so
            // the Open File part starts from a fresh dialog.
            FindText window;
            window.show();
            window.Command2_Click();
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
        FindText window;
        window.show();
        window.FileName()->setText(QStringLiteral("/tmp/notes.txt"));
        // The name is part of the line: the changed line is given up on purpose.
        RecordingPrompts prompts;
        // The answer is queued before the click because the question is asked and answered inside
        // Command3_Click.
        prompts.answerMessage(MsgAnswer::Yes);
        window.Command3_Click();
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(main.opened, QStringList{"/tmp/notes.txt"});
        QVERIFY(!window.isVisible());
        // Covers both halves of the test: neither Cancel nor Open File passes a line to the
        // editor.
        QVERIFY(editor.frcLines.isEmpty());
    }

    void openFileDiscardsAChangedLineOnlyWhenTheUserAgrees_data()
    {
        QTest::addColumn<QString>("openedWith"); // "" for Add, the line for Edit
        QTest::addColumn<QString>("change");     // the box changed before Open File
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        // This line has one blank before R=, where the window writes two. The "edit, unchanged"
        // row therefore fails if the window compares its line with the raw text it was opened
        // with.
        const QString line = QStringLiteral("-> F=(R,\"/tmp/app.log\">=0<>) S=(0,\"DONE\") V=(0,0>=\"\"<\"\") R=1 N=0 P=0 Q=0");
        // Where no question is expected the answer is 0 as a filler; the test does not queue it.
        QTest::newRow("add, unchanged") << QString() << QString() << false << 0 << true;
        QTest::newRow("edit, unchanged") << line << QString() << false << 0 << true;
        QTest::newRow("add, changed, discard") << QString() << "FInd" << true << int(MsgAnswer::Yes) << true;
        QTest::newRow("add, changed, keep") << QString() << "FInd" << true << int(MsgAnswer::No) << false;
        QTest::newRow("edit, changed, keep") << line << "FInd" << true << int(MsgAnswer::No) << false;
        // An operator list rebuilds nothing when it changes, but the line it gives differs.
        QTest::newRow("edit, operator changed, keep") << line << "FilOper1" << true << int(MsgAnswer::No) << false;
        // Typing another text and then the old one counts as unchanged, so the decision must rest
        // on comparing lines and not on a flag set by the first edit.
        QTest::newRow("edit, changed back") << line << "FInd back" << false << 0 << true;
    }
    void openFileDiscardsAChangedLineOnlyWhenTheUserAgrees()
    {
        QFETCH(QString, openedWith);
        QFETCH(QString, change);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, opened);
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        RecordingPrompts prompts;
        FindText window;
        if (!openedWith.isEmpty())
            fillFrom(window, openedWith);
        window.show();
        if (change == QLatin1String("FInd")) {
            window.FInd()->setText(QStringLiteral("other"));
        } else if (change == QLatin1String("FilOper1")) {
            // Index 0 is "=", while the fresh window and the loaded line both have ">=", so this
            // is a change of operator.
            window.FilOper1()->setCurrentIndex(0);
        } else if (change == QLatin1String("FInd back")) {
            const QString was = window.FInd()->text();
            window.FInd()->setText(QStringLiteral("other"));
            window.FInd()->setText(was);
        }
        // The state is recorded after the change and before the click, so the checks at the end
        // show that a refused Open File loses nothing the user typed.
        const QString fileName = window.FileName()->text();
        const QString line = window.builtLine();
        const QString find = window.FInd()->text();
        const int sizeOperator = window.FilOper1()->currentIndex();
        if (asked)
            prompts.answerMessage(MsgAnswer(answer));
        window.Command3_Click();

        // The count is checked in both directions: an unchanged line must not raise a question,
        // and a changed one must raise it once.
        QCOMPARE(prompts.messages().size(), asked ? 1 : 0);
        if (asked) {
            const RecordingPrompts::Prompt question = prompts.messages().first();
            QCOMPARE(question.text,
                     QStringLiteral("The FileRC condition has been changed. Discard the changes and open the file?"));
            QCOMPARE(question.buttons, MsgButtons::YesNo);
            QCOMPARE(question.icon, MsgIcon::Question);
            QCOMPARE(question.defaultButton, 1);
        }
        QCOMPARE(main.opened, opened ? QStringList{fileName} : QStringList());
        // The window hides exactly when the file is opened; after a No it stays up for more
        // editing.
        QCOMPARE(window.isVisible(), !opened);
        QVERIFY(editor.frcLines.isEmpty());
        // Kept: the line and the boxes as they were.
        QCOMPARE(window.builtLine(), line);
        QCOMPARE(window.FInd()->text(), find);
        QCOMPARE(window.FilOper1()->currentIndex(), sizeOperator);
    }

    void openFileAsksBeforeHidingTheEditor()
    {
        MainWindowWithActiveForm main;
        RecordingPrompts prompts;
        FindText window;
        window.show();
        window.FInd()->setText(QStringLiteral("changed"));
        bool visibleWhenAsked = false;
        // Visibility is sampled while the question is being asked. After the click the window is
        // hidden in any case, so a later check could not tell the order.
        prompts.onMessage = [&](const RecordingPrompts::Prompt &) { visibleWhenAsked = window.isVisible(); };
        prompts.answerMessage(MsgAnswer::Yes);
        window.Command3_Click();
        QVERIFY(visibleWhenAsked);
        QCOMPARE(main.opened.size(), 1);
        QVERIFY(!window.isVisible());
        // Opening the file ends the dialog as rejected, since no line was accepted.
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    void browsePutsTheChosenPath()
    {
        RecordingPrompts prompts;
        FindText window;
        const QString chosen = qv::test::dataPath(QStringLiteral("report.log"));
        // One answer is queued for two clicks. The second click finds none and counts as
        // cancelled, so the path chosen first must survive it.
        prompts.answerFile(chosen);
        window.Command4_Click();
        QCOMPARE(window.FileName()->text(), chosen);
        QCOMPARE(prompts.prompts().last().text, QStringLiteral("Open"));
        window.Command4_Click(); // cancelled: nothing changes
        QCOMPARE(window.FileName()->text(), chosen);
    }

    void browsedPathLongerThanTheBoxStaysWhole()
    {
        RecordingPrompts prompts;
        FindText window;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QString(200, u'd')));
        // The part below the temporary folder has 200 + 1 + 100 + 4 = 305 characters. It is split
        // into a folder and a file because common file systems refuse a single name longer than
        // 255.
        const QString chosen = dir.filePath(QString(200, u'd') + u'/' + QString(100, u'p') + QStringLiteral(".txt"));
        // Guards the test itself: if the limit were raised above this length, the path would fit
        // and the check would prove nothing.
        QVERIFY(chosen.size() > FindText::FileNameLimit);
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        prompts.answerFile(chosen);
        window.Command4_Click();
        // A line edit with a maximum length cuts what setText gives it, so the browsed path needs
        // a way past FileNameLimit; a cut path would name another file.
        QCOMPARE(window.FileName()->text(), chosen);
    }

    // Find Text runs the line against its file and shows the output line.
    void testRunAgainstFixture_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("setWhenMet");
        QTest::addColumn<QString>("shown");
        // The flag picks when the return code is set. With false it is set if the text is missing,
        // so a text that is found gives the "No Return Code Set" message of the last row.
        QTest::newRow("not found, return code when not met")
            << "MISSING" << false << FileRcResultPrefix(1, 1, false) + "String \"MISSING\" not found\r\n";
        // The quantity box stays at 0, and the result reports 1024000 instead, the DefaultQuantity
        // that the window puts into the tuning.
        QTest::newRow("found, return code when met")
            << "status:" << true
            << FileRcResultPrefix(1, 1, false) + "*** String Found at Position: 19 Max Quantity= 1024000 *** \r\n\r\n";
        QTest::newRow("found, no return code") << "records=" << false
                                                << "Conditions Are Met. No Return Code Set.";
    }

    void testRunAgainstFixture()
    {
        QFETCH(QString, search);
        QFETCH(bool, setWhenMet);
        QFETCH(QString, shown);
        FindText window;
        window.FileName()->setText(qv::test::dataPath(QStringLiteral("report.log")));
        window.FInd()->setText(search);
        window.Combo1()->setCurrentIndex(setWhenMet ? 1 : 0);
        // The call returns when the run is over, so the result can be read right after it without
        // waiting for a signal.
        window.ComFind_Click();
        QCOMPARE(window.resultText(), shown);
        // The controls show the line as the run left it: the search text upper-cased.
        QCOMPARE(window.FInd()->text(), search.toUpper());
        QVERIFY(!window.isRunning());
    }

    // Kako goes to the checker as its mode: the before-step and after-step runs evaluate
    // only a line meant for that side of the step, and a number that names no mode checks.
    void kakoSelectsTheCheckMode_data()
    {
        QTest::addColumn<int>("kako");
        QTest::addColumn<bool>("afterStep");
        QTest::addColumn<bool>("evaluated");
        // 1 evaluates lines of both sides, 2 those before the step and 3 those after it; 0 and 4
        // evaluate neither.
        QTest::newRow("0 checks only") << 0 << false << false;
        QTest::newRow("1 runs a before-step line") << 1 << false << true;
        QTest::newRow("1 runs an after-step line") << 1 << true << true;
        QTest::newRow("2 runs a before-step line") << 2 << false << true;
        QTest::newRow("2 leaves an after-step line") << 2 << true << false;
        QTest::newRow("3 runs an after-step line") << 3 << true << true;
        QTest::newRow("3 leaves a before-step line") << 3 << false << false;
        QTest::newRow("4 checks only") << 4 << false << false;
    }

    void kakoSelectsTheCheckMode()
    {
        QFETCH(int, kako);
        QFETCH(bool, afterStep);
        QFETCH(bool, evaluated);
        FindText window;
        window.FileName()->setText(qv::test::dataPath(QStringLiteral("report.log")));
        // A text that is not in the file meets the default "Aren't Met" choice, so an evaluated
        // line leaves a message. An empty result then means that the line was checked but not run.
        window.FInd()->setText(QStringLiteral("MISSING"));
        window.Izvedi()->setCurrentIndex(afterStep ? 1 : 0);
        window.NarediCMD(quint8(kako));
        const QString shown = FileRcResultPrefix(1, 1, afterStep) + "String \"MISSING\" not found\r\n";
        QCOMPARE(window.resultText(), evaluated ? shown : QString());
    }

    void cancelStopsARunOnABigSparseFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("big.bin"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Resizing makes a file of 1 << 30 zero bytes without writing them, and on file systems
        // with sparse files it takes hardly any disk space.
        QVERIFY(big.resize(qint64(1) << 30)); // 1 GiB of holes
        big.close();

        FindText window;
        window.show();
        window.FileName()->setText(path);
        window.FInd()->setText(QStringLiteral("NEEDLE"));
        // More than the 1073741824 bytes of the file, so the quantity cannot end the search.
        // NEEDLE does not occur among zero bytes either, which leaves the run going long enough to
        // be stopped.
        window.Quantity()->setText(QStringLiteral("2000000000"));
        // With an interval of 0 the search lets events through as often as it can, so the timer
        // below fires early in the run.
        setSearchEventInterval(0);
        bool sawRunning = false;
        // The click arrives while the run lets events through.
        QTimer::singleShot(0, &window, [&] {
            sawRunning = window.isRunning();
            // Cancel during a run cannot simply close the window, because ComFind_Click is still
            // on the stack. It asks the search to stop, and by the time that call returns the
            // window is hidden and rejected.
            window.Command2_Click();
        });
        window.ComFind_Click();
        // Proves that the click came during the run; without this the test could pass with a
        // Cancel that arrived before or after it.
        QVERIFY(sawRunning);
        QVERIFY(!window.isRunning());
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(window.resultText(),
                 FileRcResultPrefix(1, 1, false) + "***** Task FileRC KILLED on user request *****\r\n");
    }

    void windowDestroyedDuringARunEndsTheRun()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.bin"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(1) << 30));
        big.close();
        // Created on the heap because the timer deletes it in mid-run; a window on the stack would
        // be destroyed twice.
        auto *window = new FindText;
        QPointer<FindText> watch(window);
        window->FileName()->setText(path);
        window->FInd()->setText(QStringLiteral("NEEDLE"));
        window->Quantity()->setText(QStringLiteral("2000000000"));
        setSearchEventInterval(0);
        // The delete happens inside ComFind_Click, so that method may not touch its own members
        // once the search returns. The test too must use watch, not window, from then on.
        QTimer::singleShot(0, [window] { delete window; });
        window->ComFind_Click();
        QVERIFY(watch.isNull());
        // The destructor raises the stop request so that the search ends although its window is
        // gone. Nothing in the run clears it afterwards, which leaves that to cleanup.
        QVERIFY(fileRcStopRequested());
    }

    void closingDuringARunWaitsForTheStop()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.bin"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(1) << 28));
        big.close();
        FindText window;
        window.show();
        window.FileName()->setText(path);
        window.FInd()->setText(QStringLiteral("NEEDLE"));
        window.Quantity()->setText(QStringLiteral("2000000000"));
        setSearchEventInterval(0);
        // Starts as false, so the test also fails if the timer never fires during the run.
        bool stillVisible = false;
        QTimer::singleShot(0, &window, [&] {
            // close() returns with the window still visible, because hiding is put off until the
            // search has stopped. After ComFind_Click the window must be hidden without a second
            // close.
            window.close();
            stillVisible = window.isVisible(); // the close waits for the run
        });
        window.ComFind_Click();
        QVERIFY(stillVisible);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestFindText)
#include "test_find_text.moc"
