/*
 * Drives the combo box values dialog through its slots and widgets and checks what it shows,
 * stores and hands to the active form. Cases that press OK or Cancel first set a
 * RecordingTaskEditor as the active form, because its comboItems shows what was written. Cases
 * that expect a message or a file choice create a RecordingPrompts before the click, so that it
 * can answer and keep the text. Item text is compared with CR LF between items, whatever line ends
 * went in.
 */
#include "task_controls/frm_combo.h"

#include "recording_prompts.h"
#include "recording_task_editor.h"
#include "task_controls/combo_items_file.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace qv;
using qv::test::MainWindowWithActiveForm;
using qv::test::RecordingPrompts;
using qv::test::RecordingTaskEditor;

namespace {

// Gives an empty path when the file cannot be opened or is written short. The QFile closes as it
// goes out of scope, so the bytes are on disk before the caller passes the path on.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // write() returns the number of bytes taken, or -1 on an error, so one comparison catches
    // both.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Keeps the order of the paths, which the test that loads several files depends on.
void putFilesOnClipboard(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    // The clipboard takes ownership of the data object, so it must be on the heap and must not be
    // deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// textCursor() returns a copy, so the move has no effect until setTextCursor() hands it back.
void caretToEnd(QPlainTextEdit *box)
{
    QTextCursor cursor = box->textCursor();
    cursor.movePosition(QTextCursor::End);
    box->setTextCursor(cursor);
}

} // namespace

// Each test builds its own dialog; what can carry over from one to the next is the clipboard,
// which belongs to the whole process.
class TestFrmCombo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsInListMode()
    {
        FrmCombo dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Please Enter Values For Combo Box"));
        QVERIFY(!dialog.isFileMode());
        QVERIFY(dialog.Text1()->isEnabled());
        QVERIFY(dialog.Command3()->isEnabled());
        QVERIFY(dialog.Command4()->isEnabled());
        QVERIFY(!dialog.txtComboFromFile()->isEnabled());
        QVERIFY(!dialog.btnBrowse()->isEnabled());
        QCOMPARE(dialog.txtComboFromFile()->maxLength(), 1024);
        QCOMPARE(dialog.itemsText(), QString());
    }

    // The path box gets only what follows the prefix, while the items text keeps both. OK then
    // writes the same string that came in, so opening and accepting changes nothing.
    void fileReferenceOpensInFileModeAndIsWrittenBack()
    {
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        FrmCombo dialog;
        dialog.setCmbText(QStringLiteral("ComboFromFile/:C:\\a.txt"));
        QVERIFY(dialog.isFileMode());
        QCOMPARE(dialog.txtComboFromFile()->text(), QStringLiteral("C:\\a.txt"));
        QCOMPARE(dialog.itemsText(), QStringLiteral("ComboFromFile/:C:\\a.txt"));
        QVERIFY(!dialog.Text1()->isEnabled());
        QVERIFY(dialog.txtComboFromFile()->isEnabled());
        dialog.Command1_Click();
        QCOMPARE(editor.comboItems, QStringList{"ComboFromFile/:C:\\a.txt"});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void setCmbText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fileMode");
        QTest::addColumn<QString>("items");
        // The prefix needs at least one character after it to count as a file reference.
        QTest::newRow("prefix alone is an item") << "ComboFromFile/:" << false << "ComboFromFile/:";
        QTest::newRow("list") << "Red\r\nGreen\r\nBlue" << false << "Red\r\nGreen\r\nBlue";
        QTest::newRow("short") << "A" << false << "A";
        // The prefix is recognised at the start of the text only.
        QTest::newRow("prefix later in the text") << "x ComboFromFile/:y" << false << "x ComboFromFile/:y";
        QTest::newRow("file") << "ComboFromFile/:/srv/items.txt" << true << "ComboFromFile/:/srv/items.txt";
    }

    void setCmbText()
    {
        QFETCH(QString, value);
        QFETCH(bool, fileMode);
        QFETCH(QString, items);
        FrmCombo dialog;
        dialog.setCmbText(value);
        QCOMPARE(dialog.isFileMode(), fileMode);
        QCOMPARE(dialog.itemsText(), items);
    }

    // While Check1 is ticked the items text is the prefix plus the path box, rebuilt on each
    // change: "typed" becomes "ComboFromFile/:", then "ComboFromFile/:/x.txt".
    void pathBoxDrivesTheItemsBox()
    {
        FrmCombo dialog;
        dialog.Text1()->setPlainText(QStringLiteral("typed"));
        dialog.Check1()->setChecked(true);
        QCOMPARE(dialog.itemsText(), QStringLiteral("ComboFromFile/:"));
        dialog.txtComboFromFile()->setText(QStringLiteral("/x.txt"));
        QCOMPARE(dialog.itemsText(), QStringLiteral("ComboFromFile/:/x.txt"));
        // Clearing the box empties the items: what was typed before is gone.
        dialog.Check1()->setChecked(false);
        QCOMPARE(dialog.itemsText(), QString());
        QVERIFY(dialog.Text1()->isEnabled());
    }

    void okInFileModeWithoutPathStaysOpen()
    {
        RecordingPrompts prompts;
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        FrmCombo dialog;
        // Shown first, because the visibility check after OK would fail for a dialog that was
        // never opened.
        dialog.show();
        dialog.Check1()->setChecked(true);
        dialog.Command1_Click();
        QCOMPARE(prompts.messageTexts(), QStringList{"Please enter name of file to be loaded!"});
        QCOMPARE(prompts.messages().at(0).icon, MsgIcon::Exclamation);
        QVERIFY(dialog.isVisible());
        QVERIFY(editor.comboItems.isEmpty());
        dialog.hide();
    }

    void okInListModeWritesEvenAnEmptyText()
    {
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        FrmCombo dialog;
        dialog.Command1_Click();
        // A list with one empty string is not an empty list, so this tells a write of nothing from
        // no write at all.
        QCOMPARE(editor.comboItems, QStringList{QString()});
    }

    void cancelWritesNothing()
    {
        MainWindowWithActiveForm main;
        RecordingTaskEditor editor;
        main.activeForm = &editor;
        FrmCombo dialog;
        dialog.setCmbText(QStringLiteral("a\r\nb"));
        dialog.Command2_Click();
        QVERIFY(editor.comboItems.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void splitItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("items");
        // Quotes protect the comma inside an item, and the final CR LF ends the last item without
        // adding an empty one.
        QTest::newRow("comma and quotes") << "Red,Green\r\n\"Blue, Dark\"\r\n" << "Red\r\nGreen\r\nBlue, Dark";
        QTest::newRow("leading blanks skipped") << "  a,  b\nc" << "a\r\nb\r\nc";
        QTest::newRow("no line end at the end") << "x\r\ny" << "x\r\ny";
        // Everything between a closing quote and the next comma is lost, here the b.
        QTest::newRow("text after closing quote dropped") << "\"a\"b,c" << "a\r\nc";
        QTest::newRow("empty line is an empty item") << "a\r\n\r\nb" << "a\r\n\r\nb";
        QTest::newRow("empty file") << "" << "";
    }

    void splitItems()
    {
        QFETCH(QString, text);
        QFETCH(QString, items);
        QCOMPARE(SplitComboItems(text), items);
    }

    // The inserted text carries no line end after its last item, so "Last" runs straight on from
    // "Blue, Dark".
    void loadFromFileInsertsAtTheCaret()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("colours.txt"), "Red,Green\r\n\"Blue, Dark\"\r\n");
        RecordingPrompts prompts;
        prompts.answerFile(path);
        FrmCombo dialog;
        dialog.setCmbText(QStringLiteral("First\r\nLast"));
        QTextCursor cursor = dialog.Text1()->textCursor();
        // The document counts a line break as one character, not as CR LF: "First" takes 0 to 4,
        // the break 5.
        cursor.setPosition(6); // start of "Last"
        dialog.Text1()->setTextCursor(cursor);
        dialog.Command3_Click();
        QCOMPARE(dialog.itemsText(), QStringLiteral("First\r\nRed\r\nGreen\r\nBlue, DarkLast"));
        QCOMPARE(prompts.prompts().at(0).text, QStringLiteral("Browse"));
    }

    void unreadableFileIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.txt"));
        RecordingPrompts prompts;
        FrmCombo dialog;
        dialog.setCmbText(QStringLiteral("kept"));
        QVERIFY(!dialog.loadItemsAtCaret(path));
        QCOMPARE(dialog.itemsText(), QStringLiteral("kept"));
        QCOMPARE(prompts.messages().size(), 1);
        const QString text = prompts.messages().at(0).text;
        // The reason after "Error: " comes from outside the test, so only the fixed start is
        // compared.
        QVERIFY2(text.startsWith(QStringLiteral("Cannot read file \"") + path + QStringLiteral("\"!\n\nError: ")),
                 qPrintable(text));
        // The fixed wording has 29 characters, so this asks for a reason of at least two.
        QVERIFY(text.size() > path.size() + 30);
        QCOMPARE(prompts.messages().at(0).icon, MsgIcon::Exclamation);
    }

    // After the first file the caret stands behind its items, and a line break separates them from
    // the next file: "two" and "three" stay apart.
    void clipboardFilesLoadOneAfterAnother()
    {
        QTemporaryDir dir;
        const QString first = writeFile(dir, QStringLiteral("a.txt"), "one,two\r\n");
        const QString second = writeFile(dir, QStringLiteral("b.txt"), "three\r\n");
        putFilesOnClipboard({first, second});
        FrmCombo dialog;
        caretToEnd(dialog.Text1());
        dialog.Command4_Click();
        QCOMPARE(dialog.itemsText(), QStringLiteral("one\r\ntwo\r\nthree"));
    }

    void noFilesOnClipboard()
    {
        // Plain text also replaces file URLs that an earlier test left on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
        RecordingPrompts prompts;
        FrmCombo dialog;
        dialog.Command4_Click();
        QCOMPARE(prompts.messageTexts(), QStringList{"There are no files in clipboard!"});
        QCOMPARE(dialog.itemsText(), QString());
    }

    void layoutFollowsTheSize()
    {
        FrmCombo dialog;
        // A hidden widget gets its resize event only when it is shown, so the dialog must be
        // visible before the new size is measured.
        dialog.show();
        dialog.resize(800, 600);
        // The left margin is repeated on the right: with x at 10 the box would be 780 wide.
        QCOMPARE(dialog.Text1()->width(), 800 - 2 * dialog.Text1()->x());
        QVERIFY(dialog.Command3()->geometry().right() < 400);
        QVERIFY(dialog.Command4()->x() > 400);
        QVERIFY(dialog.Command1()->y() > dialog.txtComboFromFile()->y());
        QVERIFY(dialog.Command1()->geometry().bottom() < 600);
        dialog.hide();
    }
};

// Supplies a main() with an application object, which widgets and the clipboard need. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFrmCombo)
#include "test_frm_combo.moc"
