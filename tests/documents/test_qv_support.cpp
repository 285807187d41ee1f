/*
 * Fills in the support questionnaire through its child widgets, found by object name, and calls
 * the button handlers directly. The resulting ticket is compared with a golden text file, whether
 * it comes back as a string, lands on the clipboard or is written to disk. Before a test runs,
 * init() sets up a temporary settings store holding the support address that the confirmation
 * messages quote. Where a handler shows messages or asks for a file, a RecordingPrompts object has
 * to exist first: it supplies the answer during the call and is questioned afterwards.
 */
#include "core/settings_store.h"
#include "documents/dialogs/qv_support.h"
#include "documents/dialogs/trouble_ticket.h"
#include "recording_prompts.h"
#include "temp_settings.h"
#include "test_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

using namespace qv;
using namespace qv::test;

namespace {

// Searches all descendants and yields null when no widget has both this name and this type.
// Callers use the result unchecked, so the object names in the dialog are a contract with these
// tests. The const reference does not protect the children, which come back modifiable.
template <typename T>
T *child(const QWidget &w, const QString &name)
{
    return w.findChild<T *>(name);
}

// Boxes 0 and 1 hold the server counts, 2 and 3 the workstation counts. The validation rows rely
// on this split: a 1 in box 1 asks for a server system, a 3 in box 2 for a workstation system.
QLineEdit *number(const QVSupport &w, int index)
{
    return child<QLineEdit>(w, QStringLiteral("Text2(%1)").arg(index));
}

// The index is the position in the server group: 0 is captioned 2000, 1 is XP, 2 is NT 4.0 and 4
// is Other.
QCheckBox *serverBox(const QVSupport &w, int index)
{
    return child<QCheckBox>(w, QStringLiteral("Check1(%1)").arg(index));
}

// The positions do not match the server group throughout: Other is 5 here but 4 there.
QCheckBox *workstationBox(const QVSupport &w, int index)
{
    return child<QCheckBox>(w, QStringLiteral("Check2(%1)").arg(index));
}

// The questionnaire of the golden ticket.
void fillGolden(QVSupport &w)
{
    child<QLineEdit>(w, QStringLiteral("Text1"))->setText(QStringLiteral("ann@example.org"));
    number(w, 0)->setText(QStringLiteral("1"));
    number(w, 1)->setText(QStringLiteral("2"));
    // Number box 3 is not set, so the golden ticket also covers a count left at its initial 0.
    number(w, 2)->setText(QStringLiteral("12"));
    serverBox(w, 0)->setChecked(true);
    serverBox(w, 4)->setChecked(true);
    workstationBox(w, 1)->setChecked(true);
    workstationBox(w, 4)->setChecked(true);
    // The line break makes the ticket cover a description of more than one line, where the box's
    // single newline has to become CR LF.
    child<QPlainTextEdit>(w, QStringLiteral("Text3"))
        ->setPlainText(QStringLiteral("The job list stays empty\nafter logging on to SRV01."));
}

// Latin-1 maps each byte to one character, so the CR LF pairs of the file can be compared as they
// are.
QString goldenText()
{
    return QString::fromLatin1(readAll(dataPath(QStringLiteral("trouble_ticket.txt"))));
}

} // namespace

class TestQVSupport : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that it can be built anew for each test and destroyed after it; no
    // setting carries over.
    std::unique_ptr<TempSettings> m_settings;

private Q_SLOTS:
    // Qt Test calls this before every test function and again for each data row. The address is
    // saved only once the temporary store is in place, so that it goes there.
    void init()
    {
        m_settings = std::make_unique<TempSettings>();
        SaveRegSetting(RegSection::Settings, SupportAddressSetting, QStringLiteral("helpdesk@example.org"));
    }
    void cleanup() { m_settings.reset(); }

    void windowTexts()
    {
        QVSupport w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane Support"));
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label5"))->text(),
                 QStringLiteral("Please fill out our hardware questionary about your network or standalone computer:"));
        QVERIFY(child<QLabel>(w, QStringLiteral("Label1"))->font().bold());
        const QString letter = child<QPlainTextEdit>(w, QStringLiteral("Text4"))->toPlainText();
        QVERIFY(letter.startsWith(QStringLiteral("Dear Quorvane customer,")));
        QVERIFY(letter.endsWith(QStringLiteral("Your Quorvane Development Team")));
        QVERIFY(child<QPlainTextEdit>(w, QStringLiteral("Text4"))->isReadOnly());
        // Four characters limit a count to 9999.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(number(w, i)->text(), QStringLiteral("0"));
            QCOMPARE(number(w, i)->maxLength(), 4);
        }
        QCOMPARE(serverBox(w, 2)->text(), QStringLiteral("NT 4.0"));
        QCOMPARE(workstationBox(w, 5)->text(), QStringLiteral("Other"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("Text1"))->maxLength(), 500);
    }

    // A second, nested store hides the one from init(). It has no saved address, so the lookup has
    // to fall back to the default. It is destroyed at the end of the function, before cleanup()
    // drops the outer one.
    void defaultSupportAddress()
    {
        TempSettings empty;
        QCOMPARE(SupportAddress(), DefaultSupportAddress);
    }

    void ticketMatchesTheGoldenText()
    {
        QVSupport w;
        fillGolden(w);
        const QString golden = goldenText();
        // Checked first because chopped(2) would cut any two characters; here they have to be the
        // closing CR and LF, which the built ticket does not carry.
        QVERIFY(golden.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(w.BuildTroubleTicket(), golden.chopped(2));
    }

    void clipboardGetsTheTicketWithoutATrailingLineEnd()
    {
        RecordingPrompts prompts;
        QVSupport w;
        fillGolden(w);
        w.Command1_Click();
        QCOMPARE(QApplication::clipboard()->text(), goldenText().chopped(2));
        // The address quoted here is the one saved in init(), so the text also shows that the
        // message reads the setting.
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Your Trouble Ticket has been sent to clipboard.\n\n"
                                            "Please do not change it and leave it as it is.\n\n"
                                            "Paste it to your e-mail message and send it to helpdesk@example.org.\n"
                                            "The destination e-mail address is also in the first line of Trouble Ticket.")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Information);
    }

    void fileGetsTheTicketAndOneLineEnd()
    {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        const QString path = dir.filePath(QStringLiteral("ticket.txt"));
        // The answer is given before the click because the handler asks for the file name while it
        // runs.
        prompts.answerFile(path);
        QVSupport w;
        fillGolden(w);
        w.Command3_Click();
        // Compared as raw bytes, closing line end included, so a missing or doubled CR LF would
        // show.
        QCOMPARE(readAll(path), readAll(dataPath(QStringLiteral("trouble_ticket.txt"))));
        QCOMPARE(prompts.prompts().first().text, QStringLiteral("Please select file name for your Trouble Ticket file"));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Your Trouble Ticket has been copied to file: ") + path
                             + QStringLiteral(".\n\nPlease do not change it and leave it as it is.\n\n"
                                              "Attach it to your e-mail message and send it to helpdesk@example.org.\n"
                                              "The destination e-mail address is also in the first line of Trouble Ticket.")});
    }

    // The target is chosen in a save dialog, which asks before it replaces a file; an
    // open dialog would replace an existing file without a word.
    void fileIsChosenInASaveDialogThatAsksBeforeReplacing()
    {
        RecordingPrompts prompts; // cancelled
        QVSupport w;
        // A complete questionnaire is needed for the click to get past validation and as far as
        // the file dialog.
        fillGolden(w);
        w.Command3_Click();
        // One prompt in total: after cancelling there is neither a confirmation nor an error.
        QCOMPARE(prompts.prompts().size(), 1);
        QCOMPARE(prompts.prompts().first().kind, RecordingPrompts::Kind::SaveFile);
        QVERIFY(prompts.messages().isEmpty());
    }

    void unwritableFileIsReportedWithoutConfirmation()
    {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        // The folder "missing" is never created, so the file cannot be opened for writing.
        const QString path = dir.filePath(QStringLiteral("missing/ticket.txt"));
        prompts.answerFile(path);
        QVSupport w;
        fillGolden(w);
        w.Command3_Click();
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("Cannot write your Trouble Ticket to file: ") + path
                                                          + QStringLiteral("!\n\n")));
        QCOMPARE(prompts.messages().first().icon, MsgIcon::None);
    }

    // Rows with a message must be refused with exactly that text, and the named box then has the
    // focus. An empty message marks a row that must produce a ticket; its focus entry is not
    // looked at.
    void validation_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QList<int>>("servers");
        QTest::addColumn<QList<int>>("workstations");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus"); // the box that takes the focus after the message
        // Exactly twenty characters, the shortest description accepted: nineteen are refused
        // below, while nine, a line end counted as two and nine more make 9 + 2 + 9 = 20 and pass.
        const QString twenty = QStringLiteral("12345678901234567890");
        const QString email = QStringLiteral("Please enter your e-mail where do you want to recive our reply.");
        const QString count = QStringLiteral("You have to enter at least one server or workstation.");
        const QString os = QStringLiteral("You have to enter at least one operating system.");
        const QString describe = QStringLiteral("Please describe your problem.");
        // Three workstations and no server, so a row using this needs a workstation system but no
        // server system.
        const QStringList ws3 = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("0")};
        QTest::newRow("no at sign") << "ann.example.org" << ws3 << QList<int>{} << QList<int>{1} << twenty << email
                                    << "Text1";
        // Together with the next row this fixes the minimum length: "a@" has the sign but only two
        // characters, "a@b" has three and passes.
        QTest::newRow("too short") << "a@" << ws3 << QList<int>{} << QList<int>{1} << twenty << email << "Text1";
        QTest::newRow("three characters with at")
            << "a@b" << ws3 << QList<int>{} << QList<int>{1} << twenty << QString() << QString();
        // Systems are ticked in both groups, yet without a count the entry is refused, and the
        // focus goes to the first workstation count.
        QTest::newRow("all numbers 0") << "a@b" << QStringList(4, QStringLiteral("0")) << QList<int>{0} << QList<int>{1}
                                       << twenty << count << "Text2(2)";
        QTest::newRow("servers without system")
            << "a@b" << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")}
            << QList<int>{} << QList<int>{1} << twenty << os << "Check1(0)";
        // The ticked server system does not make up for the missing workstation system; each group
        // with a count needs its own.
        QTest::newRow("workstations without system")
            << "a@b" << ws3 << QList<int>{0} << QList<int>{} << twenty << os << "Check2(0)";
        QTest::newRow("19 characters") << "a@b" << ws3 << QList<int>{} << QList<int>{1} << twenty.left(19) << describe
                                       << "Text3";
        // A line end counts as the two characters it is in the ticket.
        QTest::newRow("18 characters and a line end")
            << "a@b" << ws3 << QList<int>{} << QList<int>{1} << twenty.left(9) + u'\n' + twenty.left(9) << QString()
            << QString();
    }
    void validation()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, numbers);
        QFETCH(QList<int>, servers);
        QFETCH(QList<int>, workstations);
        QFETCH(QString, problem);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        RecordingPrompts prompts;
        QVSupport w;
        child<QLineEdit>(w, QStringLiteral("Text1"))->setText(reply);
        for (int i = 0; i < 4; ++i)
            number(w, i)->setText(numbers.at(i));
        for (int i : servers)
            serverBox(w, i)->setChecked(true);
        for (int i : workstations)
            workstationBox(w, i)->setChecked(true);
        child<QPlainTextEdit>(w, QStringLiteral("Text3"))->setPlainText(problem);
        // Called directly, without a button, so that the returned text can be examined: a refused
        // questionnaire gives an empty string.
        const QString ticket = w.BuildTroubleTicket();
        if (message.isEmpty()) {
            // Both rows that pass use the same counts and the same workstation system, so one
            // expected fragment serves them both.
            QVERIFY(prompts.messages().isEmpty());
            // Servers 0 and 0 with no system: the line ends in ", " and nothing more.
            QVERIFY(ticket.contains(QStringLiteral("\r\nServers: 0, 0, \r\nWorkstations: 3, 0, XP\r\n")));
        } else {
            QVERIFY(ticket.isEmpty());
            QCOMPARE(prompts.messageTexts(), QStringList{message});
            QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);
            // The window is never shown; focusWidget() still names the child that last received
            // setFocus(). The null check keeps the next line from dereferencing nothing.
            QVERIFY(w.focusWidget());
            QCOMPARE(w.focusWidget()->objectName(), focus);
        }
    }

    // Text that is no number can reach a number box other than by typing (a paste);
    // the ticket is then not made and nothing is copied.
    void numberBoxHoldingNoNumberStopsTheTicket()
    {
        RecordingPrompts prompts;
        // A known text on the clipboard tells "left alone" apart from "overwritten".
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QVSupport w;
        fillGolden(w);
        number(w, 1)->setText(QStringLiteral("1x"));
        w.Command1_Click();
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("There was an error creating Trouble Ticket.\n\n")));
        // Longer than the fixed opening means that some reason follows; its wording is left open.
        QVERIFY(prompts.messageTexts().first().size() > QStringLiteral("There was an error creating Trouble Ticket.\n\n").size());
        QCOMPARE(prompts.messages().first().icon, MsgIcon::None);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void closeTakesTheFocusAfterEitherConfirmation()
    {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        prompts.answerFile(dir.filePath(QStringLiteral("ticket.txt")));
        QVSupport w;
        fillGolden(w);
        auto *close = child<QPushButton>(w, QStringLiteral("Command2"));
        w.Command1_Click();
        QCOMPARE(w.focusWidget(), close);
        // Moves the focus away again, so the second check cannot pass on what the first click left
        // behind.
        child<QLineEdit>(w, QStringLiteral("Text1"))->setFocus();
        w.Command3_Click();
        QCOMPARE(prompts.messages().size(), 2);
        QCOMPARE(w.focusWidget(), close);
    }

    void numberBoxesTakeDigitsOnlyAndBecomeZeroWhenLeftEmpty()
    {
        QVSupport w;
        w.show();
        // Focus changes reach the boxes as events only in a visible window, and the zero below
        // depends on one.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *box = number(w, 1);
        box->setFocus();
        // With everything selected, the first key replaces the initial 0 instead of being added to
        // it.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("4a-7"));
        QCOMPARE(box->text(), QStringLiteral("47"));
        box->clear();
        // Moving on to another box is what fills the emptied one with 0.
        number(w, 2)->setFocus();
        QCOMPARE(box->text(), QStringLiteral("0"));
        // A mouse click selects the whole number, so that typing replaces it.
        QTest::mouseClick(number(w, 3), Qt::LeftButton);
        QCOMPARE(number(w, 3)->selectedText(), QStringLiteral("0"));
    }

    // A paste into a nearly full problem box is cut at the paste: the text the box
    // held, up to its end, stays.
    void pasteIntoAFullProblemBoxKeepsTheTextAfterIt()
    {
        QVSupport w;
        auto *box = child<QPlainTextEdit>(w, QStringLiteral("Text3"));
        // 65530 + 3 = 65533 characters, two short of the limit of 65535.
        box->setPlainText(QString(65530, u'a') + QStringLiteral("END"));
        QCOMPARE(box->toPlainText().size(), 65533);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(10);
        // textCursor() returns a copy, so the moved cursor has to be set back before it affects
        // the box.
        box->setTextCursor(cursor);
        // Only two of the ten digits fit: "01" goes in at position 10 and the old text follows
        // directly.
        box->insertPlainText(QStringLiteral("0123456789"));
        const QString text = box->toPlainText();
        QCOMPARE(text.size(), 65535);
        QCOMPARE(text.mid(10, 3), QStringLiteral("01a"));
        QVERIFY(text.endsWith(QStringLiteral("aEND")));
        // Full: a typed key is refused.
        QTest::keyClick(box, Qt::Key_X);
        QCOMPARE(box->toPlainText(), text);
    }

    void systemsListJoinsCheckedCaptionsInBoxOrder()
    {
        QVSupport w;
        // Ticked in the order 4, 0, 1, so a list built in click order would come out differently.
        serverBox(w, 4)->setChecked(true);
        serverBox(w, 0)->setChecked(true);
        serverBox(w, 1)->setChecked(true);
        QCOMPARE(w.GetCheckedOsList(QVSupport::Servers), QStringLiteral("2000-XP-Other"));
        QCOMPARE(w.GetCheckedOsList(QVSupport::Workstations), QString());
    }
};

// Generates main() with an application object and runs the private slots as tests. The include
// after it brings in the moc output, which a Q_OBJECT class defined in a source file needs.
QTEST_MAIN(TestQVSupport)
#include "test_qv_support.moc"
