#include "core/recent_files.h"
#include "core/settings_store.h"
#include "documents/display_line.h"
#include "documents/document_editor_factory.h"
#include "documents/document_file.h"
#include "documents/rtb.h"
#include "documents/rtf/rtf_reader.h"
#include "fixed_clock.h"
#include "long_rtf.h"
#include "permissions_bind_scope.h"
#include "platform/ansi_codec.h"
#include "recording_document_host.h"
#include "recording_main_window.h"
#include "recording_prompts.h"
#include "temp_settings.h"
#include "test_files.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QMimeData>
#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <sys/stat.h>

using namespace qv;

// Qt Test finds the cases through the private slots and pairs a slot with the one of the same name
// plus "_data", which supplies its rows. A new case therefore needs only a slot here, while
// helpers must stay outside the slots section or they would be run as tests.
class TestDocumentWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Runs after a failed case too, since a failing QVERIFY only returns from the test function.
    // Whatever a case may leave behind has to be undone here and not at its own end.
    void cleanup();

    void richTextByExtension_data();
    void richTextByExtension();
    void sizeLimit_data();
    void sizeLimit();
    void onlyRegularFilesAreRead();
    void utf8StaysUtf8();
    void ansiFileKeepsItsBytes();
    void characterTheAnsiPageCannotHoldFailsTheSaveAndKeepsTheFile();
    void documentNotReadAsPlainTextIsSavedInTheAnsiPageWithCrLf_data();
    void documentNotReadAsPlainTextIsSavedInTheAnsiPageWithCrLf();
    void failedSaveKeepsNameAndChangeFlag();
    void saveFallsBackToInPlaceWriteInAReadOnlyFolder();
    void openAndSaveNoteRecentFiles();
    void recentListStaysListableWhenFull();
    void rtfRoundTripThroughTheWindow();
    void damagedRtfGivesAMessage();
    void savingRtfThatHeldPicturesAsksFirst();
    void savingRtfThatCannotKeepItsContentAsksFirst_data();
    void savingRtfThatCannotKeepItsContentAsksFirst();
    void secondOpenWhileOneRunsIsRefused();
    void longRtfIsShownBeforeItsLaterFormats();
    void savingWhileFormatsWaitWritesThemAll();
    void typingFinishesTheFormatsFirstButMovingDoesNot();
    void changeFromElsewhereMovesTheWaitingFormats();
    void loadReadsEditorSettingsAndWrap();
    void selectionStateFollowsTheSelection();
    void caretPosition();
    void caretPositionCountsTheBoxLines_data();
    void caretPositionCountsTheBoxLines();
    void caretPositionOnAWrappedLine();
    void caretLineFollowsChangesBeforeIt();
    void ctrlKeysAreForwarded_data();
    void ctrlKeysAreForwarded();
    void closing_data();
    void closing();
    void activationClearsFreshLoadChange();
    void activationGivesTheTextBoxTheFocus();

private:
    RTB *newWindow();
    // Gives a full path inside the temporary folder of the running case; it does not create the
    // file.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A window showing a long RTF file whose later formats still wait.
    RTB *openLongRtf();

    // The members are built in this order by init and released in the opposite order by cleanup,
    // after the windows are gone.
    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::RecordingDocumentHost> m_host;
    std::unique_ptr<test::RecordingMainWindow> m_main;
    std::unique_ptr<test::FixedClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    // QPointer turns null when its window is destroyed by other means, so cleanup cannot delete a
    // window twice.
    QList<QPointer<RTB>> m_windows;
};

void TestDocumentWindow::init()
{
    m_settings = std::make_unique<test::TempSettings>();
    m_prompts = std::make_unique<test::RecordingPrompts>();
    m_host = std::make_unique<test::RecordingDocumentHost>();
    m_main = std::make_unique<test::RecordingMainWindow>();
    // A fixed time makes the stamps in the recent list predictable: 2026-03-04 05:06:07 until a
    // case advances the clock.
    m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestDocumentWindow::cleanup()
{
    // The windows go first, while the host, prompts and settings they may still call exist.
    for (const QPointer<RTB> &w : m_windows) {
        if (w) {
            // With the change flag down, a window left modified by its case goes away as an
            // unchanged one.
            w->setHasChanges(false);
            delete w.data();
        }
    }
    m_windows.clear();
    // One case leaves the folder at mode 0500. Without write permission its entries could not be
    // removed, so the mode is restored before QTemporaryDir deletes the tree.
    chmod(QFile::encodeName(m_dir->path()).constData(), 0700);
    m_dir.reset();
    m_clock.reset();
    m_main.reset();
    m_host.reset();
    m_prompts.reset();
    m_settings.reset();
}

// Creates the window through the factory, as the program does, and registers it for deletion in
// cleanup; callers must not delete it. The cast gives null if the factory returns another type,
// and the cases use the result without a check.
RTB *TestDocumentWindow::newWindow()
{
    auto *w = dynamic_cast<RTB *>(createDocumentEditorWindow());
    m_windows << w;
    return w;
}

// Only the last extension decides, in any letter case: "notes.rtf.txt" is plain text because it
// ends in .txt, and "a.rtfx" does not count as .rtf.
void TestDocumentWindow::richTextByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rich");
    QTest::newRow("report.Rtf") << "report.Rtf" << true;
    QTest::newRow("REPORT.RTF") << "REPORT.RTF" << true;
    QTest::newRow("notes.rtf.txt") << "notes.rtf.txt" << false;
    QTest::newRow("README") << "README" << false;
    QTest::newRow("a.rtfx") << "a.rtfx" << false;
}

void TestDocumentWindow::richTextByExtension()
{
    QFETCH(QString, name);
    QTEST(isRichTextPath(name), "rich");
}

void TestDocumentWindow::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("opens");
    // The limit itself is still allowed, so the two rows differ by a single byte and pin the
    // comparison down to "greater than".
    QTest::newRow("exactly the limit") << DocumentSizeLimit << true;
    QTest::newRow("one byte more") << DocumentSizeLimit + 1 << false;
}

void TestDocumentWindow::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, opens);
    QVERIFY(test::writeAll(path(QStringLiteral("big.txt")), QByteArray(size, 'x')));
    RTB *w = newWindow();
    // The earlier text shows whether a refused open leaves the document alone.
    w->RichTXT()->setPlainText(QStringLiteral("before"));
    QCOMPARE(w->OpenDat(path(QStringLiteral("big.txt"))), opens);
    if (opens) {
        // QTextDocument counts the end mark of its last paragraph as a character, so a file of n
        // bytes gives n + 1.
        QCOMPARE(w->RichTXT()->document()->characterCount() - 1, int(size));
        QVERIFY(m_prompts->messageTexts().isEmpty());
    } else {
        // The file is one byte over the limit, yet the message shows a whole number of KB: the
        // extra byte is lost in the division.
        QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("File Is Too Big To Open!\r\nFile Size: 5120 KB")});
        QCOMPARE(m_prompts->messages().first().icon, MsgIcon::None);
        QCOMPARE(w->RichTXT()->toPlainText(), QStringLiteral("before"));
    }
}

void TestDocumentWindow::onlyRegularFilesAreRead()
{
    // A named pipe would block the reader for ever; a folder has no content.
    const QString fifo = path(QStringLiteral("pipe.txt"));
    // The owner may read and write the pipe, so a refusal comes from the kind of file and not from
    // missing permission.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    RTB *w = newWindow();
    QVERIFY(!w->OpenDat(fifo));
    QVERIFY(!w->OpenDat(m_dir->path()));
    const QStringList texts = m_prompts->messageTexts();
    // One message for each refused path, the pipe first and the folder second.
    QCOMPARE(texts.size(), 2);
    for (const QString &text : texts)
        QVERIFY2(text.startsWith(QStringLiteral("Error Detected While Loading Document!\n\n")), qPrintable(text));
    QCOMPARE(m_prompts->messages().first().icon, MsgIcon::Critical);
    // Nor is anything written into a pipe.
    w->RichTXT()->setPlainText(QStringLiteral("x"));
    // Opening a pipe for writing also waits until a reader appears, so the save has to be refused
    // before the path is opened.
    QVERIFY(!w->SaveDat(fifo));
    // Neither the failed open nor the failed save may put the path in the recent list.
    QVERIFY(GetRegSetting(QStringLiteral("Recent"), fifo, QString()).toString().isEmpty());
}

void TestDocumentWindow::utf8StaysUtf8()
{
    const QByteArray bytes = "Grüße\r\nПривет\r\n";
    QVERIFY(test::writeAll(path(QStringLiteral("u.txt")), bytes));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("u.txt"))));
    QCOMPARE(w->RichTXT()->toPlainText(), QStringLiteral("Grüße\nПривет\n"));
    // The encoding and line ends found while reading stay with the window as its plain text form,
    // and the save uses them.
    QVERIFY(w->plainTextForm().utf8);
    // Saving under another name shows that the form comes from the window and not from a file
    // already at the target. The box holds "\n" only, so equal bytes mean that each CR was put
    // back.
    QVERIFY(w->SaveDat(path(QStringLiteral("u2.txt"))));
    QCOMPARE(test::readAll(path(QStringLiteral("u2.txt"))), bytes);
}

void TestDocumentWindow::ansiFileKeepsItsBytes()
{
    // Not valid UTF-8: read in the ANSI page and written back byte for byte.
    const QByteArray bytes = "caf\xe9 \x80 \xa0nbsp\n";
    QVERIFY(test::writeAll(path(QStringLiteral("a.txt")), bytes));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("a.txt"))));
    QVERIFY(!w->plainTextForm().utf8);
    // Only the beginning is compared because toPlainText turns a no-break space into an ordinary
    // one. The byte comparison after the save is what proves that a0 survived.
    QVERIFY(w->RichTXT()->toPlainText().startsWith(QStringLiteral("café €")));
    QVERIFY(w->SaveDat(path(QStringLiteral("a.txt"))));
    QCOMPARE(test::readAll(path(QStringLiteral("a.txt"))), bytes);
}

void TestDocumentWindow::characterTheAnsiPageCannotHoldFailsTheSaveAndKeepsTheFile()
{
    const QByteArray bytes = "caf\xe9\n";
    QVERIFY(test::writeAll(path(QStringLiteral("a.txt")), bytes));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("a.txt"))));
    // The added word is Cyrillic, and the file was read in the ANSI page, so the save has no byte
    // for it.
    w->RichTXT()->append(QStringLiteral("Привет"));
    QVERIFY(w->hasChanges());
    QVERIFY(!w->SaveDat(path(QStringLiteral("a.txt"))));
    // The conversion has to fail before the target is touched; a file already truncated would be
    // empty here.
    QCOMPARE(test::readAll(path(QStringLiteral("a.txt"))), bytes);
    QVERIFY(w->hasChanges());
    const QStringList texts = m_prompts->messageTexts();
    QCOMPARE(texts.size(), 1);
    // The message names the first character that does not fit, here the capital that begins the
    // added word.
    QVERIFY(texts.first().startsWith(QStringLiteral("Error Detected While Saving Document!\r\nThe character \"П\"")));
}

void TestDocumentWindow::documentNotReadAsPlainTextIsSavedInTheAnsiPageWithCrLf_data()
{
    QTest::addColumn<QStringList>("opened"); // files read into the window first, in order
    QTest::newRow("new document") << QStringList();
    QTest::newRow("read from RTF") << QStringList{QStringLiteral("in.rtf")};
    // The UTF-8 form with bare LF from the first file must not stay with the RTF document read
    // after it, or the output would be in the wrong encoding and without CR.
    QTest::newRow("RTF after a UTF-8 text file") << QStringList{QStringLiteral("u.txt"), QStringLiteral("in.rtf")};
}

void TestDocumentWindow::documentNotReadAsPlainTextIsSavedInTheAnsiPageWithCrLf()
{
    QFETCH(QStringList, opened);
    // The literal is split before "e" because a hexadecimal escape takes every hex digit that
    // follows: "\x9fe" would be read as one value.
    QVERIFY(test::writeAll(path(QStringLiteral("u.txt")), "Gr\xc3\xbc\xc3\x9f" "e\n"));
    // The \line here and the U+2028 in the new document are the same thing in the box, a forced
    // break inside a paragraph. That is why all rows expect the same bytes.
    QVERIFY(test::writeAll(path(QStringLiteral("in.rtf")), "{\\rtf1\\ansi caf\\'e9\\par two\\line three}"));
    RTB *w = newWindow();
    for (const QString &name : opened)
        QVERIFY(w->OpenDat(path(name)));
    if (opened.isEmpty())
        w->RichTXT()->setPlainText(QStringLiteral("caf\u00e9\ntwo\u2028three"));
    QVERIFY(!w->plainTextForm().utf8);
    QVERIFY(w->plainTextForm().crlf);
    QVERIFY(w->SaveDat(path(QStringLiteral("out.txt"))));
    // Paragraph ends and forced breaks both become CR LF, and nothing is added after the last
    // paragraph.
    QCOMPARE(test::readAll(path(QStringLiteral("out.txt"))), QByteArray("caf\xe9\r\ntwo\r\nthree"));

    // What the ANSI page cannot hold fails the save; the file keeps its content.
    w->RichTXT()->append(QStringLiteral("Привет"));
    QVERIFY(!w->SaveDat(path(QStringLiteral("out.txt"))));
    QCOMPARE(test::readAll(path(QStringLiteral("out.txt"))), QByteArray("caf\xe9\r\ntwo\r\nthree"));
    QVERIFY(w->hasChanges());
    const QStringList texts = m_prompts->messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(QStringLiteral("Error Detected While Saving Document!\r\nThe character \"П\"")),
             qPrintable(texts.first()));
}

void TestDocumentWindow::failedSaveKeepsNameAndChangeFlag()
{
    RTB *w = newWindow();
    w->setStrFile(path(QStringLiteral("old.txt")));
    w->RichTXT()->setPlainText(QStringLiteral("text"));
    QVERIFY(w->hasChanges());
    // The parent folder does not exist, so neither a temporary file nor the target can be created.
    QVERIFY(!w->SaveDat(path(QStringLiteral("missing/folder/new.txt"))));
    // The window takes the new name only after a successful save; otherwise a later plain Save
    // would go to a path that was never written.
    QCOMPARE(w->strFile(), path(QStringLiteral("old.txt")));
    QVERIFY(w->hasChanges());
    QCOMPARE(m_prompts->messages().first().icon, MsgIcon::Critical);
}

void TestDocumentWindow::saveFallsBackToInPlaceWriteInAReadOnlyFolder()
{
    // The file has to exist before the folder is locked, since nothing can be created in it
    // afterwards.
    QVERIFY(test::writeAll(path(QStringLiteral("f.txt")), "old\n"));
    // Permission bits do not stop a process with root privileges, so the scope has to make them
    // count. It is a named object because it must last until the end of the case.
    const test::PermissionsBindScope bind;
    QVERIFY2(bind.ok(), qPrintable(bind.error()));
    // Mode 0500 forbids creating or renaming entries in the folder but leaves the existing file
    // writable. A save that replaces the file through a new one cannot work, while writing into it
    // can.
    chmod(QFile::encodeName(m_dir->path()).constData(), 0500);
    // Trying to create another file proves that the restriction is in force; without it the case
    // would pass without reaching the fallback.
    QVERIFY2(!QFile(path(QStringLiteral("probe.txt"))).open(QIODevice::WriteOnly),
             "the folder's permissions do not bind this process");
    RTB *w = newWindow();
    w->RichTXT()->setPlainText(QStringLiteral("new"));
    QVERIFY(w->SaveDat(path(QStringLiteral("f.txt"))));
    // The new content is shorter than the old, so equal bytes also show that the old content was
    // cut off.
    QCOMPARE(test::readAll(path(QStringLiteral("f.txt"))), QByteArray("new"));
}

void TestDocumentWindow::openAndSaveNoteRecentFiles()
{
    QVERIFY(test::writeAll(path(QStringLiteral("r.txt")), "x"));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("r.txt"))));
    QCOMPARE(GetRegSetting(QStringLiteral("Recent"), path(QStringLiteral("r.txt")), QString()).toString(),
             QStringLiteral("2026-03-04 05:06:07"));
    QCOMPARE(w->strFile(), path(QStringLiteral("r.txt")));
    QVERIFY(!w->hasChanges());
    // Sixty seconds turn 05:06:07 into 05:07:07, which tells the stamp of the save from that of
    // the open.
    m_clock->advanceSeconds(60);
    QVERIFY(w->SaveDat(path(QStringLiteral("s.txt"))));
    QCOMPARE(GetRegSetting(QStringLiteral("Recent"), path(QStringLiteral("s.txt")), QString()).toString(),
             QStringLiteral("2026-03-04 05:07:07"));
    // A path that could not be opened must not be offered as a recent file.
    QVERIFY(!w->OpenDat(path(QStringLiteral("gone.txt"))));
    QVERIFY(GetRegSetting(QStringLiteral("Recent"), path(QStringLiteral("gone.txt")), QString()).toString().isEmpty());
}

void TestDocumentWindow::recentListStaysListableWhenFull()
{
    {
        // The list is filled straight in the settings file, without the code that trims it. The
        // inner scope matters: the destructor of QSettings writes the values out before they are
        // read back below.
        QSettings ini(workstationSettings().fileName(), QSettings::IniFormat);
        // QSettings treats "/" in a key as a group separator, so section and path go through the
        // same encoding the store uses.
        ini.beginGroup(RegistryStore::encodeName(RegSection::Recent));
        for (int i = 0; i < MaxRecentFiles; ++i)
            ini.setValue(RegistryStore::encodeName(QStringLiteral("/old/file%1.txt").arg(i)),
                         QStringLiteral("2026-01-01 00:00:00"));
    }
    QCOMPARE(GetAllRegSettings(RegSection::Recent).size(), MaxRecentFiles);
    QVERIFY(test::writeAll(path(QStringLiteral("r.txt")), "x"));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("r.txt"))));
    // The list was full, so the new entry had to push out an old one. The planted stamps are from
    // January and the clock stands in March, which makes the old files the ones to drop.
    QCOMPARE(GetAllRegSettings(RegSection::Recent).size(), MaxRecentFiles);
    QVERIFY(w->SaveDat(path(QStringLiteral("s.txt"))));
    const RegSettingsTable rows = GetAllRegSettings(RegSection::Recent);
    QCOMPARE(rows.size(), MaxRecentFiles);
    QStringList names;
    for (const RegValue &row : rows)
        names << row.name;
    // The count alone would also be right if the new entries had been thrown away, so both names
    // are looked up.
    QVERIFY(names.contains(path(QStringLiteral("r.txt"))));
    QVERIFY(names.contains(path(QStringLiteral("s.txt"))));
}

void TestDocumentWindow::rtfRoundTripThroughTheWindow()
{
    QVERIFY(test::writeAll(path(QStringLiteral("in.rtf")),
                           "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 Hello {\\b bold}\\par\\qc end}"));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("in.rtf"))));
    // The \par becomes a paragraph end and the control words leave no text behind.
    QCOMPARE(w->RichTXT()->toPlainText(), QStringLiteral("Hello bold\nend"));
    QVERIFY(w->SaveDat(path(QStringLiteral("out.rtf"))));
    // A second window reads the saved file, so the formats checked below come from the written RTF
    // and not from the first window's memory.
    RTB *again = newWindow();
    QVERIFY(again->OpenDat(path(QStringLiteral("out.rtf"))));
    QCOMPARE(again->RichTXT()->toPlainText(), QStringLiteral("Hello bold\nend"));
    QTextCursor cursor(again->RichTXT()->document());
    // A cursor reports the format of the character before it. "bold" covers positions 6 to 9, so
    // position 8 asks about the "o" at 7, well inside the word.
    cursor.setPosition(8);
    QVERIFY(cursor.charFormat().font().bold());
    // RTF gives sizes in half points: \fs28 is 14 points.
    QCOMPARE(cursor.charFormat().fontPointSize(), 14.0);
    // The same document saved as .txt is plain text, with CR LF line ends.
    QVERIFY(again->SaveDat(path(QStringLiteral("out.txt"))));
    QCOMPARE(test::readAll(path(QStringLiteral("out.txt"))), QByteArray("Hello bold\r\nend"));
}

void TestDocumentWindow::damagedRtfGivesAMessage()
{
    // Neither the outer group nor the one opened before \b is closed, which gives the 2 in the
    // message.
    QVERIFY(test::writeAll(path(QStringLiteral("bad.rtf")), "{\\rtf1\\ansi {\\b cut off"));
    RTB *w = newWindow();
    QVERIFY(!w->OpenDat(path(QStringLiteral("bad.rtf"))));
    QCOMPARE(m_prompts->messageTexts(),
             QStringList{QStringLiteral("Error Detected While Loading Document!\n\nThe file is damaged: it ends before "
                                        "the document is complete (2 groups still open).")});
}

void TestDocumentWindow::savingRtfThatHeldPicturesAsksFirst()
{
    const QByteArray original = "{\\rtf1 a{\\pict\\pngblip 89504e47}b}";
    QVERIFY(test::writeAll(path(QStringLiteral("p.rtf")), original));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("p.rtf"))));
    // The reader drops the picture but the window remembers that it did, and this flag is what
    // makes an RTF save ask.
    QVERIFY(w->heldSkippedContent());

    m_prompts->answerMessage(MsgAnswer::No);
    // Answering No counts as a save that did not happen: the result is false and the file keeps
    // its picture.
    QVERIFY(!w->SaveDat(path(QStringLiteral("p.rtf"))));
    QCOMPARE(test::readAll(path(QStringLiteral("p.rtf"))), original);
    QCOMPARE(m_prompts->messages().size(), 1);
    QCOMPARE(m_prompts->messages().first().buttons, MsgButtons::YesNo);

    // Saving as plain text loses the formats anyway: no question.
    QVERIFY(w->SaveDat(path(QStringLiteral("p.txt"))));
    QCOMPARE(m_prompts->messages().size(), 1);

    m_prompts->answerMessage(MsgAnswer::Yes);
    QVERIFY(w->SaveDat(path(QStringLiteral("p.rtf"))));
    // Once the user has accepted the loss, the file and the document agree again, so the flag is
    // cleared.
    QVERIFY(!w->heldSkippedContent());
    QVERIFY(!test::readAll(path(QStringLiteral("p.rtf"))).contains("pict"));
}

void TestDocumentWindow::savingRtfThatCannotKeepItsContentAsksFirst_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("pastePicture");
    QTest::addColumn<bool>("asks");

    QTest::newRow("field") << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt here}}}")
                           << false << true;
    QTest::newRow("table") << QByteArray("{\\rtf1 \\trowd\\cellx900\\cellx1800\\pard\\intbl a\\cell b\\cell\\row}")
                           << false << true;
    // Here the file itself loses nothing when read. The picture arrives later, so the check has to
    // look at the document as it is at save time and not only at what the reader skipped.
    QTest::newRow("pasted picture") << QByteArray("{\\rtf1 plain}") << true << true;
    // The counterpart to the other rows: formats that can be written back must not raise the
    // question.
    QTest::newRow("hidden and raised text are kept") << QByteArray("{\\rtf1 a{\\v b}{\\super c}{\\sub d}}") << false
                                                     << false;
}

void TestDocumentWindow::savingRtfThatCannotKeepItsContentAsksFirst()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, pastePicture);
    QFETCH(bool, asks);
    QVERIFY(test::writeAll(path(QStringLiteral("in.rtf")), rtf));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("in.rtf"))));
    if (pastePicture) {
        auto *picture = new QMimeData; // the clipboard takes it
        picture->setHtml(QStringLiteral("<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\">"));
        QGuiApplication::clipboard()->setMimeData(picture);
        w->RichTXT()->moveCursor(QTextCursor::End);
        w->RichTXT()->paste();
        // The replacement character stands for an embedded object in the text. Finding it proves
        // that the paste worked before the save is judged.
        QVERIFY(w->RichTXT()->toPlainText().contains(QChar::ObjectReplacementCharacter));
    }
    // No is prepared for every row. In a row that should not ask, a needless question would make
    // the save fail and be noticed.
    m_prompts->answerMessage(MsgAnswer::No);
    const bool saved = w->SaveDat(path(QStringLiteral("in.rtf")));
    QCOMPARE(saved, !asks);
    QCOMPARE(m_prompts->messages().size(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(m_prompts->messages().first().buttons, MsgButtons::YesNo);
        // A refused save leaves the RTF exactly as it was written, with its field or table.
        QCOMPARE(test::readAll(path(QStringLiteral("in.rtf"))), rtf);
    }
}

// The running operation is tracked for all windows together, so an open in one window blocks an
// open in another. The refusal must give a message, leave the second window empty and end with the
// first operation.
void TestDocumentWindow::secondOpenWhileOneRunsIsRefused()
{
    QVERIFY(test::writeAll(path(QStringLiteral("one.txt")), "one"));
    QVERIFY(test::writeAll(path(QStringLiteral("two.txt")), "two"));
    RTB *first = newWindow();
    RTB *second = newWindow();
    // Starts as true so that the check below fails if the timer never fired.
    bool secondResult = true;
    // Opening lets pending events run once: an Open arriving there is refused.
    QTimer::singleShot(0, this, [&] { secondResult = second->OpenDat(path(QStringLiteral("two.txt"))); });
    QVERIFY(first->OpenDat(path(QStringLiteral("one.txt"))));
    QVERIFY(!secondResult);
    QCOMPARE(second->RichTXT()->toPlainText(), QString());
    QCOMPARE(m_prompts->messageTexts().size(), 1);
    QVERIFY(!RTB::fileOperationRunning());
    // The same call succeeds once the first open is over, so the refusal was due to timing and not
    // to the file.
    QVERIFY(second->OpenDat(path(QStringLiteral("two.txt"))));
}

namespace {

// Enough paragraphs for the window to keep formats back.
constexpr int LongParagraphs = RtfFormatAtOnceCharacters / test::LongRtfParagraph + RtfLaterFormatsMinimum / 2 + 100;
// Position of the bold word in the last paragraph: all paragraphs before it at full length, mark
// included, plus the word's offset in its own. This is the format that is applied last.
constexpr int LastBold = (LongParagraphs - 1) * test::LongRtfParagraph + test::LongRtfBoldOffset;

// The box without asking the window for it, which would apply every format.
QTextEdit *boxOf(RTB *w)
{
    return w->findChild<QTextEdit *>(QStringLiteral("RichTXT"));
}

bool boldAt(const QTextDocument *document, int position)
{
    // QTextCursor takes a non-const document, but the cursor is only used to read.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    // The format reported belongs to the character before the cursor, so one is added to ask about
    // the character at the given position.
    cursor.setPosition(position + 1);
    return cursor.charFormat().fontWeight() == QFont::Bold;
}

} // namespace

// Returns null when the file does not open, since QVERIFY can only be used in functions that
// return nothing. The file is written once per case and used again by later calls. Callers should
// reach the box through boxOf for as long as formats are meant to wait.
RTB *TestDocumentWindow::openLongRtf()
{
    if (!QFile::exists(path(QStringLiteral("long.rtf"))))
        test::writeAll(path(QStringLiteral("long.rtf")), test::longRtf(LongParagraphs));
    RTB *w = newWindow();
    if (!w->OpenDat(path(QStringLiteral("long.rtf"))))
        return nullptr;
    return w;
}

void TestDocumentWindow::longRtfIsShownBeforeItsLaterFormats()
{
    RTB *w = openLongRtf();
    QVERIFY(w);
    QTextDocument *document = boxOf(w)->document();
    QVERIFY(w->formatsPending());
    QVERIFY(boldAt(document, test::LongRtfBoldOffset));
    QVERIFY(!boldAt(document, LastBold));
    // Undo is off while formats wait, so that applying them cannot be recorded as steps of the
    // user.
    QVERIFY(!document->isUndoRedoEnabled());

    // They go in once the event loop runs.
    QCoreApplication::processEvents();
    QVERIFY(!w->formatsPending());
    QVERIFY(boldAt(document, LastBold));
    // Formats going in are neither a change nor a step to undo.
    QVERIFY(!w->hasChanges());
    QVERIFY(document->isUndoRedoEnabled());
    QVERIFY(!document->isUndoAvailable());

    // Asking the window for its box gives a complete document at once.
    RTB *again = openLongRtf();
    // A second window is needed because the first has nothing waiting any more.
    QVERIFY(again->formatsPending());
    QVERIFY(boldAt(again->RichTXT()->document(), LastBold));
    QVERIFY(!again->formatsPending());
}

void TestDocumentWindow::savingWhileFormatsWaitWritesThemAll()
{
    RTB *w = openLongRtf();
    QVERIFY(w && w->formatsPending());
    // The save must finish the waiting formats before it writes, or the later paragraphs would
    // lose their bold in the file.
    QVERIFY(w->SaveDat(path(QStringLiteral("saved.rtf"))));
    QVERIFY(!w->formatsPending());
    QTextDocument saved;
    // The file is read without a window, so no format can be held back in the comparison.
    QVERIFY(readRtf(test::readAll(path(QStringLiteral("saved.rtf"))), &saved).ok);
    QTextDocument original;
    QVERIFY(readRtf(test::readAll(path(QStringLiteral("long.rtf"))), &original).ok);
    QCOMPARE(saved.toPlainText(), original.toPlainText());
    QVERIFY(boldAt(&saved, LastBold));
}

void TestDocumentWindow::typingFinishesTheFormatsFirstButMovingDoesNot()
{
    RTB *w = openLongRtf();
    QVERIFY(w);
    QTextEdit *box = boxOf(w);
    // Down goes to the second line and Shift+End selects it. Neither changes the text, so the
    // positions of the waiting formats stay right and they can go on waiting.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QVERIFY(w->formatsPending());

    // Typing would shift the positions, so the formats are applied before the key takes effect.
    QTest::keyClick(box, Qt::Key_X);
    QVERIFY(!w->formatsPending());
    // The line "wordboldit and" has 14 characters and one "x" takes their place, so the text after
    // it moves back by 13, which is the paragraph length of 15 with its mark less 2.
    const int lineGone = test::LongRtfParagraph - 2; // one line's text but its mark, for "x"
    QVERIFY(boldAt(box->document(), LastBold - lineGone));
    // The typing replaced the selected second line and is the one step to undo.
    QVERIFY(box->document()->toPlainText().startsWith(QStringLiteral("wordboldit and\nx\n")));
    QVERIFY(box->document()->isUndoAvailable());
    // One undo takes back the typing and leaves nothing more to undo, so the formats did not
    // become a step. The change flag stays up although the text is as it was.
    box->undo();
    QVERIFY(!box->document()->isUndoAvailable());
    QVERIFY(w->hasChanges());
}

void TestDocumentWindow::changeFromElsewhereMovesTheWaitingFormats()
{
    RTB *w = openLongRtf();
    QVERIFY(w);
    QTextDocument *document = boxOf(w)->document();
    QTextCursor cursor(document);
    // This edit goes to the document directly and not through the box's keys, so the window learns
    // of it only afterwards and has to move the waiting positions instead of applying them first.
    cursor.insertText(QStringLiteral("ABC"));
    QVERIFY(!w->formatsPending());
    QVERIFY(boldAt(document, LastBold + 3));
    // The character before the bold word is not bold, so the formats moved by exactly the three
    // inserted characters.
    QVERIFY(!boldAt(document, LastBold + 3 - 1));
    QVERIFY(w->hasChanges());
}

void TestDocumentWindow::loadReadsEditorSettingsAndWrap()
{
    // The settings must be stored before the window is created, because it reads them as it loads.
    // They are stored as text, numbers and truth values included.
    SaveRegSetting(QStringLiteral("EditorSet"), QStringLiteral("Font"), QStringLiteral("DejaVu Sans"));
    SaveRegSetting(QStringLiteral("EditorSet"), QStringLiteral("FontSize"), QStringLiteral("14"));
    SaveRegSetting(QStringLiteral("EditorSet"), QStringLiteral("Bold"), QStringLiteral("True"));
    SaveRegSetting(QStringLiteral("EditorSet"), QStringLiteral("Italic"), QString()); // mixed: keep
    m_host->wrap = true;
    RTB *w = newWindow();
    const QFont font = w->RichTXT()->document()->defaultFont();
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(font.pointSizeF(), 14.0);
    QVERIFY(font.bold());
    QVERIFY(!font.italic());
    QVERIFY(w->DWrap());
    QCOMPARE(w->RichTXT()->lineWrapMode(), QTextEdit::WidgetWidth);

    // Without settings the design font stays.
    m_host->wrap = false;
    // Only the family is removed; size and bold stay set. The second window therefore shows that a
    // missing value falls back by itself.
    DeleteRegSetting(QStringLiteral("EditorSet"), QStringLiteral("Font"));
    RTB *plain = newWindow();
    QCOMPARE(plain->RichTXT()->document()->defaultFont().family(), QStringLiteral("Courier New"));
    QCOMPARE(plain->RichTXT()->lineWrapMode(), QTextEdit::NoWrap);
}

void TestDocumentWindow::selectionStateFollowsTheSelection()
{
    RTB *w = newWindow();
    w->setKey(QStringLiteral("/home/user/a.txt"));
    w->RichTXT()->setPlainText(QStringLiteral("abc def"));
    QTextCursor cursor = w->RichTXT()->textCursor();
    cursor.setPosition(0);
    w->RichTXT()->setTextCursor(cursor);
    QVERIFY(!m_host->lastState.hasSelection);
    // The key is a local path here, which is what allows going back to the stored file. The keys
    // tried at the end, an unsaved document's name and a network path, do not.
    QVERIFY(m_host->lastState.revertable);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    w->RichTXT()->setTextCursor(cursor);
    QVERIFY(m_host->lastState.hasSelection);
    QCOMPARE(m_host->lastState.bold, TriState::No);

    // Partly bold: mixed, which leaves the button as it was.
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    // Bold covers "abc" and the selection from 1 to 5 covers "bc d", so it holds both kinds of
    // character.
    cursor.setPosition(1);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    w->RichTXT()->setTextCursor(cursor);
    QCOMPARE(m_host->lastState.bold, TriState::Mixed);
    QCOMPARE(m_host->lastState.italic, TriState::No);
    QCOMPARE(m_host->lastState.fontName, std::optional<QString>(QStringLiteral("Courier New")));

    for (const QString &key : {QStringLiteral("Document 1"), QStringLiteral("\\\\server\\share\\a.txt")}) {
        w->setKey(key);
        // Changing the key does not move the selection, so the handler is called directly to have
        // the state reported again.
        w->RichTXT_SelChange();
        QVERIFY(!m_host->lastState.revertable);
    }
}

void TestDocumentWindow::caretPosition()
{
    RTB *w = newWindow();
    w->RichTXT()->setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor cursor = w->RichTXT()->textCursor();
    cursor.setPosition(0);
    w->RichTXT()->setTextCursor(cursor);
    QCOMPARE(m_host->lastState.caretText, QStringLiteral("Ln 1, Col 1"));
    cursor.setPosition(8);
    w->RichTXT()->setTextCursor(cursor);
    QCOMPARE(m_host->lastState.caretText, QStringLiteral("Ln 3, Col 1"));
    cursor.setPosition(10);
    w->RichTXT()->setTextCursor(cursor);
    // The caret text reaches the host in two ways: in the state sent on each selection change, and
    // by this call on its own. Both have to agree.
    w->RTFR();
    QCOMPARE(m_host->caret, QStringLiteral("Ln 3, Col 3"));
}

void TestDocumentWindow::caretPositionCountsTheBoxLines_data()
{
    QTest::addColumn<QString>("text"); // RTF when it starts with "{\\rtf"
    QTest::addColumn<bool>("laidOut"); // in the window, else a document never laid out
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caret");
    const QString lines = QStringLiteral("one\ntwo\nthree");
    const QString forced = QStringLiteral("one\u2028two\nthree");
    const QString rtf = QStringLiteral("{\\rtf1\\ansi one\\line two\\par three}");
    for (const bool laidOut : {true, false}) {
        const char *how = laidOut ? "laid out" : "not laid out";
        // Each case is added twice under different names, once for a window and once for a bare
        // document, since lines are counted differently when no layout exists.
        auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s, %s", name, how); };
        // The line and column are those of the selection's start, whichever end moves.
        row("forward selection from the start") << lines << laidOut << 0 << 5 << "Ln 1, Col 1";
        row("backward selection to the start") << lines << laidOut << 5 << 0 << "Ln 1, Col 1";
        row("backward selection from line 3") << lines << laidOut << 10 << 1 << "Ln 1, Col 2";
        row("forward selection into line 3") << lines << laidOut << 5 << 10 << "Ln 2, Col 2";
        // A forced line break starts a line of its own.
        row("before a forced break") << forced << laidOut << 3 << 3 << "Ln 1, Col 4";
        row("after a forced break") << forced << laidOut << 4 << 4 << "Ln 2, Col 1";
        row("inside the line after a forced break") << forced << laidOut << 6 << 6 << "Ln 2, Col 3";
        row("the paragraph after a forced break") << forced << laidOut << 9 << 9 << "Ln 3, Col 2";
        row("RTF \\line") << rtf << laidOut << 5 << 5 << "Ln 2, Col 2";
        row("RTF paragraph after \\line") << rtf << laidOut << 8 << 8 << "Ln 3, Col 1";
    }
}

// The line counts a box without wrap remembers are forgotten from a changed paragraph on.
void TestDocumentWindow::caretLineFollowsChangesBeforeIt()
{
    RTB *w = newWindow();
    QTextEdit *box = w->RichTXT();
    box->setPlainText(QStringLiteral("one\ntwo\nthree"));
    box->moveCursor(QTextCursor::End);
    // "three" begins at 8 and the end of the text is 13, so the caret is in column 6.
    QCOMPARE(w->caretText(), QStringLiteral("Ln 3, Col 6"));
    // A cursor of its own edits the text before the caret, so the box's caret stays in its
    // paragraph and only its line number can change.
    QTextCursor first(box->document());
    first.setPosition(1);
    first.insertText(QString(QChar(QChar::LineSeparator))); // a forced break in the first paragraph
    QCOMPARE(w->caretText(), QStringLiteral("Ln 4, Col 6"));
    first.setPosition(0);
    first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    // The first paragraph had become two lines through the forced break, so removing it lowers the
    // number from 4 to 2 and not to 3.
    first.removeSelectedText(); // the first paragraph goes
    QCOMPARE(w->caretText(), QStringLiteral("Ln 2, Col 6"));
    // A document read anew starts its counts anew.
    QVERIFY(test::writeAll(path(QStringLiteral("two.rtf")), "{\\rtf1 a\\par b\\line c\\par d}"));
    QVERIFY(w->OpenDat(path(QStringLiteral("two.rtf"))));
    w->RichTXT()->moveCursor(QTextCursor::End);
    // The file gives a, b, c and d one line each, b and c within one paragraph. Counts kept from
    // the previous text would give another number.
    QCOMPARE(w->caretText(), QStringLiteral("Ln 4, Col 2"));
}

void TestDocumentWindow::caretPositionCountsTheBoxLines()
{
    QFETCH(QString, text);
    QFETCH(bool, laidOut);
    QFETCH(int, anchor);
    QFETCH(int, position);
    const bool rtf = text.startsWith(QLatin1String("{\\rtf"));
    if (!laidOut) {
        // Paragraphs without a layout count their forced line breaks.
        QTextDocument document;
        if (rtf)
            QVERIFY(readRtf(text.toLatin1(), &document).ok);
        else
            document.setPlainText(text);
        // Makes sure that the document really has no layout, so that the branch for counting
        // forced breaks is the one tested.
        QCOMPARE(document.firstBlock().layout()->lineCount(), 0);
        const int start = qMin(anchor, position);
        const DisplayLine line = displayLineAt(&document, start);
        // The line number counts from 0 and its start is a position in the document. For position
        // 5 in "one\ntwo\nthree" the number is 1 and the start 4, which gives "Ln 2, Col 2".
        QTEST(QStringLiteral("Ln %1, Col %2").arg(line.number + 1).arg(start - line.start + 1), "caret");
        return;
    }
    RTB *w = newWindow();
    if (rtf) {
        QVERIFY(test::writeAll(path(QStringLiteral("lines.rtf")), text.toLatin1()));
        QVERIFY(w->OpenDat(path(QStringLiteral("lines.rtf"))));
    } else {
        w->RichTXT()->setPlainText(text);
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTextDocument *document = w->RichTXT()->document();
    // Qt lays a document out step by step. Asking for the rectangle of the last block forces the
    // layout down to there, so no line is missing from the count.
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    QVERIFY(document->firstBlock().layout()->lineCount() > 0);
    QTextCursor cursor(document);
    // The anchor is set first and the other end second, which keeps the direction of the selection
    // given in the row.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    w->RichTXT()->setTextCursor(cursor);
    QTEST(m_host->lastState.caretText, "caret");
    w->RTFR();
    QTEST(m_host->caret, "caret");
}

void TestDocumentWindow::caretPositionOnAWrappedLine()
{
    m_host->wrap = true;
    RTB *w = newWindow();
    w->RichTXT()->setPlainText(
        QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu\nnext"));
    // The width is small enough to wrap the first paragraph into several lines. The exact breaks
    // depend on the font, so they are read from the layout and not written down.
    w->resize(200, 300);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTextDocument *document = w->RichTXT()->document();
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    const QTextLayout *layout = document->firstBlock().layout();
    QVERIFY2(layout->lineCount() >= 3, "the first paragraph wraps");
    const int second = layout->lineAt(1).textStart();
    const int third = layout->lineAt(2).textStart();
    const int lastLines = layout->lineCount();

    QTextCursor cursor(document);
    // The position where a line wraps belongs to the end of one line and the start of the next; it
    // is reported as column 1 of the new line.
    cursor.setPosition(second);
    w->RichTXT()->setTextCursor(cursor);
    QCOMPARE(m_host->lastState.caretText, QStringLiteral("Ln 2, Col 1"));
    cursor.setPosition(third + 2);
    w->RichTXT()->setTextCursor(cursor);
    QCOMPARE(m_host->lastState.caretText, QStringLiteral("Ln 3, Col 3"));
    // The paragraph after the wrapped one starts below all of its lines.
    cursor.setPosition(document->lastBlock().position() + 1);
    w->RichTXT()->setTextCursor(cursor);
    QCOMPARE(m_host->lastState.caretText, QStringLiteral("Ln %1, Col 2").arg(lastLines + 1));
}

void TestDocumentWindow::ctrlKeysAreForwarded_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("call");
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << "SelAll";
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "Copy";
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "Paste";
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << "Cut";
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier) << "Undo";
    // With Shift or Alt added the combination is no longer one of the commands, and the empty call
    // means that the host hears nothing.
    QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << "";
    QTest::newRow("Ctrl+Alt+X") << int(Qt::Key_X) << int(Qt::ControlModifier | Qt::AltModifier) << "";
}

void TestDocumentWindow::ctrlKeysAreForwarded()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, call);
    RTB *w = newWindow();
    w->RichTXT()->setPlainText(QStringLiteral("abc"));
    QTextCursor cursor = w->RichTXT()->textCursor();
    // The whole text is selected so that a Cut done by the box itself would empty it and be seen.
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    w->RichTXT()->setTextCursor(cursor);
    // Calls recorded while the window was created and filled must not count.
    m_host->calls.clear();
    QTest::keyClick(w->RichTXT(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_host->calls, call.isEmpty() ? QStringList() : QStringList{call});
    // Without a forwarded command the key is left to the box, so the text is checked only when
    // there was one.
    if (!call.isEmpty())
        QCOMPARE(w->RichTXT()->toPlainText(), QStringLiteral("abc")); // the box did not act itself
}

void TestDocumentWindow::closing_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("questions");
    // An answer of 0 means that none is prepared, as no question is expected.
    QTest::newRow("unchanged") << false << 0 << false << true << 0;
    QTest::newRow("yes, saved") << true << int(MsgAnswer::Yes) << true << true << 1;
    // Yes alone does not close the window: if the save that follows is given up, the window stays
    // open with its changes.
    QTest::newRow("yes, save cancelled") << true << int(MsgAnswer::Yes) << false << false << 1;
    QTest::newRow("no") << true << int(MsgAnswer::No) << false << true << 1;
    QTest::newRow("cancel") << true << int(MsgAnswer::Cancel) << false << false << 1;
}

void TestDocumentWindow::closing()
{
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, saves);
    RTB *w = newWindow();
    w->setWindowTitle(QStringLiteral("Document 3"));
    w->setHasChanges(changed);
    if (answer)
        m_prompts->answerMessage(MsgAnswer(answer));
    // The value is captured by copy because the host keeps the function after this case has
    // returned.
    m_host->saveDocFile = [saves] { return saves; };
    QCloseEvent event;
    // The event starts out accepted and the window refuses to close by ignoring it, so its final
    // state is the result. Sending it directly avoids having to show the window.
    QCoreApplication::sendEvent(w, &event);
    QTEST(event.isAccepted(), "closes");
    QTEST(int(m_prompts->messages().size()), "questions");
    if (changed) {
        const auto question = m_prompts->messages().first();
        QCOMPARE(question.text, QStringLiteral("Do you want to save the changes you made to \n\nDocument 3?"));
        QCOMPARE(question.buttons, MsgButtons::YesNoCancel);
        QCOMPARE(question.icon, MsgIcon::Question);
        // The host's save command may be called only after Yes.
        QCOMPARE(m_host->calls.contains(QStringLiteral("SaveDocFile")), answer == int(MsgAnswer::Yes));
    }
}

void TestDocumentWindow::activationGivesTheTextBoxTheFocus()
{
    QVERIFY(test::writeAll(path(QStringLiteral("f.txt")), "text"));
    RTB *w = newWindow();
    QVERIFY(w->OpenDat(path(QStringLiteral("f.txt"))));
    w->Form_Load();
    w->show();
    w->Form_Activate();
    // The Edit commands act on the window's focused box.
    QCOMPARE(w->focusWidget(), w->RichTXT());
    // The second window has no file, so the focus cannot be an effect of opening one.
    RTB *other = newWindow();
    other->Form_Load();
    other->show();
    other->Form_Activate();
    QCOMPARE(other->focusWidget(), other->RichTXT());
}

void TestDocumentWindow::activationClearsFreshLoadChange()
{
    RTB *w = newWindow();
    // Loading marks the new window changed until its first activation.
    QVERIFY(w->hasChanges());
    QVERIFY(m_host->fileSaveEnabled);
    w->setKey(QStringLiteral("Document 1"));
    m_host->calls.clear();
    w->Form_Activate();
    QVERIFY(!w->hasChanges());
    // The first activation brings the host's font controls and its selected document up to date,
    // in this order and with the window's key.
    QCOMPARE(m_host->calls, (QStringList{QStringLiteral("ValCombo1"), QStringLiteral("ValCombo2"),
                                         QStringLiteral("select:Document 1")}));
    w->RichTXT()->insertPlainText(QStringLiteral("x"));
    QVERIFY(w->hasChanges());
    // Only the first activation clears the flag; a later one that did so would let real changes be
    // lost without a question at closing.
    w->Form_Activate();
    QVERIFY(w->hasChanges());
}

// The widgets under test need an application object, which this main function creates. The moc
// output is included after it because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_MAIN(TestDocumentWindow)
#include "test_document_window.moc"
