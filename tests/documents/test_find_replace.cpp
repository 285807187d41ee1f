/*
 * Drives the find and replace dialog against rich-text boxes with known contents and checks the
 * listed match offsets, the selection left in the box and the values recorded by the host. A
 * typical test makes a child window the active one, calls FindShow to lay the dialog out and load
 * its fields, then sets the search options and calls the command slots directly. FindShow has to
 * come before the fields are filled, because it puts a proposed search text and the last
 * replacement into them. Match entries are character offsets from the start of the document,
 * written as text. Main window, host and dialog are built anew for each test, so no state carries
 * over.
 */
#include "documents/frm_find.h"
#include "recording_document_host.h"
#include "recording_main_window.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

using namespace qv;

namespace {

// A child window with a rich-text box of the name the dialog looks for.
struct Child
{
    // Declared before the box because members are initialised in declaration order and the box
    // takes this widget as its parent. The parent also owns the box and deletes it, so the struct
    // needs no destructor.
    QWidget window;
    QTextEdit *box;

    explicit Child(const QString &text)
        : box(new QTextEdit(&window))
    {
        box->setObjectName(QStringLiteral("RichTXT"));
        box->setPlainText(text);
    }

    // Puts the anchor at start and the caret at end; equal values leave a bare caret with nothing
    // selected. textCursor() hands out a copy, so the box changes only once the cursor is set
    // back.
    void select(int start, int end)
    {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }
};

} // namespace

class TestFindReplace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void matchList_data();
    void matchList();
    void selectedTextOnly();
    void proposedSearchText_data();
    void proposedSearchText();
    void proposedSearchTextOnAWrappedLine();
    void pickingAMatchSelectsIt();
    void clickingTheListPicksTheMatchOnce();
    void replaceShiftsTheLaterMatches();
    void replaceWithNoEntryPicked();
    void replaceAllWorksBackwards();
    void cancelPutsTheCaretBack();
    void actsOnTheChildActiveAtEachCommand();
    void findLayoutSwitchesToReplace();
    void editingTheSearchTextClearsTheList();

private:
    frmFind *dialog() const { return m_dialog; }
    // The lookup by object name gives null when the dialog has no such widget. It goes through
    // m_dialog, so it must not be called once the dialog has been deleted.
    QLineEdit *text1() const { return m_dialog->findChild<QLineEdit *>(QStringLiteral("Text1")); }
    QLineEdit *text2() const { return m_dialog->findChild<QLineEdit *>(QStringLiteral("Text2")); }
    QListWidget *list() const { return m_dialog->findChild<QListWidget *>(QStringLiteral("List1")); }
    // Returns the rows in list order, so comparing the result checks the order of the matches too.
    // The "No Matches Found" row comes back like any other entry.
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }
    // Makes this child the one the dialog's next command works on. A test can switch children
    // between two commands without calling FindShow again.
    void activate(Child &child) { m_main->active = &child.window; }

    std::unique_ptr<test::RecordingMainWindow> m_main;
    std::unique_ptr<test::RecordingDocumentHost> m_host;
    // Becomes null by itself when the dialog is deleted, which is how a test can see that Cancel
    // has unloaded it.
    QPointer<frmFind> m_dialog;
};

// Runs before each test function and each data row. The main window and the host exist before the
// dialog is built, and cleanup takes them down in the reverse order.
void TestFindReplace::init()
{
    m_main = std::make_unique<test::RecordingMainWindow>();
    m_host = std::make_unique<test::RecordingDocumentHost>();
    m_dialog = new frmFind;
}

void TestFindReplace::cleanup()
{
    // After a cancel the pointer may already be null, and deleting null does nothing.
    delete m_dialog.data();
    m_host.reset();
    m_main.reset();
}

void TestFindReplace::matchList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QStringList>("matches");

    // After the match at 0 the search goes on behind it, at 2, so the overlapping match at 1 is
    // not listed.
    QTest::newRow("no overlaps") << "aaaa" << "aa" << false << false << QStringList{"0", "2"};
    QTest::newRow("case ignored") << "Abc abc" << "abc" << false << false << QStringList{"0", "4"};
    QTest::newRow("match case") << "Abc abc" << "Abc" << true << false << QStringList{"0"};
    // The second match starts inside "concatenate": that word begins at 4, and "cat" is its fourth
    // letter onwards, at 7. The whole-word row below drops this match.
    QTest::newRow("inside a word") << "cat concatenate" << "cat" << false << false << QStringList{"0", "7"};
    QTest::newRow("whole word") << "cat concatenate" << "cat" << false << true << QStringList{"0"};
    // The paragraph break takes up one position, so the second "ab" starts at 3 and not at 2.
    QTest::newRow("across paragraphs") << "ab\nab" << "ab" << false << false << QStringList{"0", "3"};
    // An empty result is shown as a message row in the list rather than as a list without rows.
    QTest::newRow("none") << "xyz" << "q" << false << false << QStringList{"No Matches Found"};
}

void TestFindReplace::matchList()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QStringList, matches);
    Child child(text);
    activate(child);
    dialog()->FindShow(false);
    dialog()->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(matchCase);
    dialog()->findChild<QCheckBox *>(QStringLiteral("Check2"))->setChecked(wholeWord);
    // Set after FindShow, which would otherwise overwrite it with its own proposal.
    text1()->setText(find);
    dialog()->cmdFind_Click();
    QCOMPARE(entries(), matches);
    // The list can be used only when it holds real offsets; with just the message row it is
    // disabled, so the message cannot be picked as a match.
    QCOMPARE(list()->isEnabled(), matches.first() != QLatin1String("No Matches Found"));
    QCOMPARE(dialog()->findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), QStringLiteral("Search report:"));
    QCOMPARE(m_host->lastFind, find);
}

void TestFindReplace::selectedTextOnly()
{
    Child child(QStringLiteral("ab ab ab ab"));
    activate(child);
    auto *option2 = dialog()->findChild<QRadioButton *>(QStringLiteral("Option2"));

    // Nothing selected: the option is off and the whole document is searched, even
    // though it was chosen before.
    option2->setChecked(true);
    dialog()->FindShow(true);
    QVERIFY(!option2->isEnabled());
    text1()->setText(QStringLiteral("ab"));
    dialog()->cmdFind_Click();
    QCOMPARE(entries(), (QStringList{"0", "3", "6", "9"}));

    // Covers "ab ab", positions 3 to 7. The option is not chosen again here, so FindShow alone
    // must lead to a search limited to the selection: 3 and 6 are listed, 0 and 9 are not.
    child.select(3, 8);
    dialog()->FindShow(true);
    QVERIFY(option2->isEnabled());
    text1()->setText(QStringLiteral("ab"));
    dialog()->cmdFind_Click();
    QCOMPARE(entries(), (QStringList{"3", "6"}));
}

void TestFindReplace::proposedSearchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("proposed");
    // "quick" takes positions 4 to 8, the paragraph break is 9 and "brown" starts at 10. A
    // selection from 4 to 10 therefore holds the break although no letter of the next line is in
    // it, and it falls back to the last search text just as 4 to 14 does.
    const QString paragraphs = QStringLiteral("the quick\nbrown fox");
    QTest::newRow("one word") << paragraphs << 4 << 9 << "quick";
    QTest::newRow("nothing selected") << paragraphs << 4 << 4 << "last";
    QTest::newRow("two lines") << paragraphs << 4 << 14 << "last";
    QTest::newRow("up to the next line's start") << paragraphs << 4 << 10 << "last";
    // A forced line break (Shift+Enter, RTF \\line) ends a line inside a paragraph.
    const QString forced = QStringLiteral("the quick\u2028brown fox");
    QTest::newRow("one word before a forced break") << forced << 4 << 9 << "quick";
    QTest::newRow("one word after a forced break") << forced << 10 << 15 << "brown";
    QTest::newRow("across a forced break") << forced << 4 << 14 << "last";
    QTest::newRow("up to the start after a forced break") << forced << 4 << 10 << "last";
}

void TestFindReplace::proposedSearchText()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    Child child(text);
    activate(child);
    // Both values must be in the host before FindShow, which reads them. The replacement always
    // comes from there, whether or not the selection supplies the search text.
    m_host->lastFind = QStringLiteral("last");
    m_host->lastRep = QStringLiteral("again");
    child.select(start, end);
    dialog()->FindShow(false);
    QTEST(text1()->text(), "proposed");
    QCOMPARE(text2()->text(), QStringLiteral("again"));
}

void TestFindReplace::proposedSearchTextOnAWrappedLine()
{
    Child child(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu"));
    // Wrapping depends on the real width of the box, so it gets a narrow fixed size and the window
    // is shown before its lines are examined.
    child.box->setLineWrapMode(QTextEdit::WidgetWidth);
    child.window.resize(200, 300);
    child.box->resize(200, 300);
    child.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&child.window));
    QTextDocument *document = child.box->document();
    // Asking for the block's rectangle makes the document lay the paragraph out, so the line count
    // read next is up to date.
    document->documentLayout()->blockBoundingRect(document->firstBlock());
    const QTextLayout *layout = document->firstBlock().layout();
    // Without a second line the test would show nothing, and lineAt(1) below would have no line to
    // return.
    QVERIFY2(layout->lineCount() >= 2, "the paragraph wraps");
    // textStart() counts from the start of the block. This is the first block, which starts at 0,
    // so the value also serves as a document position.
    const QTextLine second = layout->lineAt(1);
    activate(child);
    m_host->lastFind = QStringLiteral("last");

    // A selection inside the second wrapped line is proposed; one reaching into it
    // from the first is not.
    child.select(second.textStart(), second.textStart() + 3);
    dialog()->FindShow(true);
    QCOMPARE(text1()->text(), child.box->toPlainText().mid(second.textStart(), 3));
    // Ends one character into the second line, the shortest selection that holds text from both
    // lines.
    child.select(0, second.textStart() + 1);
    dialog()->FindShow(true);
    QCOMPARE(text1()->text(), QStringLiteral("last"));
}

void TestFindReplace::pickingAMatchSelectsIt()
{
    Child child(QStringLiteral("one two one"));
    activate(child);
    dialog()->FindShow(true);
    text1()->setText(QStringLiteral("one"));
    dialog()->cmdFind_Click();
    // The first match is picked and selected at once.
    QCOMPARE(child.box->textCursor().selectionStart(), 0);
    // Changes the row without a mouse click, so the selection has to follow the change of the
    // current row.
    list()->setCurrentRow(1);
    QCOMPARE(child.box->textCursor().selectionStart(), 8);
    QCOMPARE(child.box->textCursor().selectedText(), QStringLiteral("one"));
}

void TestFindReplace::clickingTheListPicksTheMatchOnce()
{
    Child child(QStringLiteral("one two one"));
    activate(child);
    dialog()->FindShow(true);
    text1()->setText(QStringLiteral("one"));
    dialog()->cmdFind_Click();
    QCOMPARE(list()->currentRow(), 0);
    // Gives the centre of a row in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the list itself.
    auto at = [this](int row) { return list()->visualItemRect(list()->item(row)).center(); };

    // The user moved the caret in the document; a click on the entry already picked
    // selects its match again.
    child.select(5, 5);
    // Row 0 is already current, so this click changes no row. The dialog must react to the click
    // as well as to a row change.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at(0));
    QCOMPARE(child.box->textCursor().selectionStart(), 0);
    QCOMPARE(child.box->textCursor().selectedText(), QStringLiteral("one"));

    // A click on another entry picks its match once, when it is pressed: the
    // release does not select it a second time.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at(1));
    QCOMPARE(child.box->textCursor().selectionStart(), 8);
    // Moves the caret away between press and release. If the release picked the match again, the
    // caret would not be at 5 in the check below.
    child.select(5, 5);
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at(1));
    QCOMPARE(list()->currentRow(), 1);
    QCOMPARE(child.box->textCursor().position(), 5);
    QVERIFY(!child.box->textCursor().hasSelection());
}

void TestFindReplace::replaceShiftsTheLaterMatches()
{
    Child child(QStringLiteral("a-a-a"));
    activate(child);
    dialog()->FindShow(false);
    text1()->setText(QStringLiteral("a"));
    text2()->setText(QStringLiteral("xyz"));
    dialog()->cmdFind_Click();
    QCOMPARE(entries(), (QStringList{"0", "2", "4"}));
    dialog()->Command1_Click();
    QCOMPARE(child.box->toPlainText(), QStringLiteral("xyz-a-a"));
    // "xyz" is 2 longer than "a", so the replaced entry goes and the later ones move from 2 and 4
    // to 4 and 6. The next match is then picked and selected, ready for another Replace.
    QCOMPARE(entries(), (QStringList{"4", "6"}));
    QCOMPARE(child.box->textCursor().selectionStart(), 4);
    QCOMPARE(child.box->textCursor().selectedText(), QStringLiteral("a"));
    QCOMPARE(m_host->lastRep, QStringLiteral("xyz"));

    dialog()->Command1_Click();
    dialog()->Command1_Click();
    QCOMPARE(child.box->toPlainText(), QStringLiteral("xyz-xyz-xyz"));
    // The third replacement uses up the last entry; with no match to move on to, the selection is
    // dropped as well.
    QVERIFY(entries().isEmpty());
    QVERIFY(!child.box->textCursor().hasSelection());
    // Nothing left to replace.
    dialog()->Command1_Click();
    QCOMPARE(child.box->toPlainText(), QStringLiteral("xyz-xyz-xyz"));
}

void TestFindReplace::replaceWithNoEntryPicked()
{
    Child child(QStringLiteral("a-a-a"));
    activate(child);
    dialog()->FindShow(false);
    text1()->setText(QStringLiteral("a"));
    text2()->setText(QStringLiteral("xyz"));
    dialog()->cmdFind_Click();
    // Replacing the last match leaves no entry picked and nothing selected.
    list()->setCurrentRow(2);
    dialog()->Command1_Click();
    QCOMPARE(child.box->toPlainText(), QStringLiteral("a-a-xyz"));
    // Both entries lie before the replaced match, so their offsets stay as they were.
    QCOMPARE(entries(), (QStringList{"0", "2"}));
    QCOMPARE(list()->currentRow(), -1);

    // With a selection made in the document, Replace still replaces it: every entry
    // moves by the length difference and the first one is picked.
    text2()->setText(QStringLiteral("bc"));
    child.select(0, 1);
    dialog()->Command1_Click();
    QCOMPARE(child.box->toPlainText(), QStringLiteral("bc-a-xyz"));
    QCOMPARE(m_host->lastRep, QStringLiteral("bc"));
    // "bc" is 1 longer than the "a" it replaces, so 0 and 2 become 1 and 3. The offsets are only
    // shifted; no new search is run.
    QCOMPARE(entries(), (QStringList{"1", "3"}));
    QCOMPARE(list()->currentRow(), 0);
    QCOMPARE(child.box->textCursor().selectionStart(), 1);
}

void TestFindReplace::replaceAllWorksBackwards()
{
    Child child(QStringLiteral("a b a"));
    activate(child);
    m_host->lastFind = QStringLiteral("kept");
    dialog()->FindShow(false);
    text1()->setText(QStringLiteral("a"));
    text2()->setText(QStringLiteral("aa"));
    // Called without a Find first, so Replace All does its own searching. The new text holds the
    // search text too, yet each of the two original letters is replaced once.
    dialog()->Command2_Click();
    QCOMPARE(child.box->toPlainText(), QStringLiteral("aa b aa"));
    // The replacement holds the search text: the final search lists its matches.
    QCOMPARE(entries(), (QStringList{"0", "1", "5", "6"}));
    QCOMPARE(m_host->lastRep, QStringLiteral("aa"));
    // Only the Find command hands the search text to the host; the searches made by Replace All
    // leave it alone.
    QCOMPARE(m_host->lastFind, QStringLiteral("kept"));
    // One undo step takes every replacement back.
    child.box->undo();
    QCOMPARE(child.box->toPlainText(), QStringLiteral("a b a"));
}

void TestFindReplace::cancelPutsTheCaretBack()
{
    Child child(QStringLiteral("one two one"));
    activate(child);
    child.select(4, 7);
    dialog()->FindShow(true);
    text1()->setText(QStringLiteral("one"));
    dialog()->cmdFind_Click();
    list()->setCurrentRow(1);
    dialog()->cmdCancel_Click();
    // The caret returns to the start of the selection that was there when the dialog opened. It
    // had been at its end, 7, and the selection itself does not come back.
    QCOMPARE(child.box->textCursor().position(), 4);
    QVERIFY(!child.box->textCursor().hasSelection());
    QTRY_VERIFY(!m_dialog); // unloaded
}

void TestFindReplace::actsOnTheChildActiveAtEachCommand()
{
    Child first(QStringLiteral("x x"));
    Child second(QStringLiteral("--x"));
    activate(first);
    dialog()->FindShow(false);
    text1()->setText(QStringLiteral("x"));
    text2()->setText(QStringLiteral("y"));
    dialog()->cmdFind_Click();
    QCOMPARE(entries(), (QStringList{"0", "2"}));
    activate(second);
    dialog()->cmdFind_Click();
    QCOMPARE(entries(), QStringList{"2"});
    // Works on the child that is active now, not on the one the dialog was first shown for.
    dialog()->Command2_Click();
    QCOMPARE(second.box->toPlainText(), QStringLiteral("--y"));
    QCOMPARE(first.box->toPlainText(), QStringLiteral("x x"));
    // No active child: the commands do nothing.
    m_main->active = nullptr;
    dialog()->cmdFind_Click();
    dialog()->Command2_Click();
    QCOMPARE(first.box->toPlainText(), QStringLiteral("x x"));
}

void TestFindReplace::findLayoutSwitchesToReplace()
{
    Child child(QStringLiteral("x"));
    activate(child);
    dialog()->FindShow(true);
    QCOMPARE(dialog()->windowTitle(), QStringLiteral("Find"));
    // isHidden() tells whether the widget itself was hidden, whether or not its window is on
    // screen.
    QVERIFY(text2()->isHidden());
    auto *command1 = dialog()->findChild<QPushButton *>(QStringLiteral("Command1"));
    QCOMPARE(command1->text(), QStringLiteral("Replace..."));
    QVERIFY(dialog()->findChild<QPushButton *>(QStringLiteral("Command2"))->isHidden());
    dialog()->Command1_Click();
    // In the find layout this button asks the host to switch instead of replacing. The test then
    // makes the switch itself with FindShow(false). The whole call list is compared, so FindShow
    // must not have added a call of its own.
    QCOMPARE(m_host->calls, QStringList{QStringLiteral("FindToReplace")});
    dialog()->FindShow(false);
    QCOMPARE(dialog()->windowTitle(), QStringLiteral("Replace"));
    QCOMPARE(command1->text(), QStringLiteral("Replace"));
    QVERIFY(!text2()->isHidden());
}

void TestFindReplace::editingTheSearchTextClearsTheList()
{
    Child child(QStringLiteral("abc"));
    activate(child);
    dialog()->FindShow(true);
    auto *cmdFind = dialog()->findChild<QPushButton *>(QStringLiteral("cmdFind"));
    text1()->clear();
    QVERIFY(!cmdFind->isEnabled());
    text1()->setText(QStringLiteral("b"));
    QVERIFY(cmdFind->isEnabled());
    dialog()->cmdFind_Click();
    QCOMPARE(entries(), QStringList{"1"});
    // The listed offsets belong to the old search text, so a change must clear them before they
    // can be picked or replaced.
    text1()->setText(QStringLiteral("bc"));
    QVERIFY(entries().isEmpty());
}

// Supplies main() with an application object, which widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFindReplace)
#include "test_find_replace.moc"
