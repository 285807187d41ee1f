/*
 * Runs the rich-text reader and writer against expected results and against each other, with Qt
 * Test. A typical test reads bytes with readRtf() into one document, checks its text and the
 * format of a probed character, then passes it through writeRtf() and a second readRtf() and
 * compares the two documents. The tests of RtfLaterFormats read the same bytes twice instead, once
 * with all formats set during the read and once with some held back until apply(), and expect
 * equal documents. If the text is edited in between, the change has to reach contentsChanged()
 * before apply(). The class has no fields, so its tests share only process-wide state such as the
 * code page cache.
 */
#include "documents/rtf/rtf_code_page.h"
#include "documents/rtf/rtf_reader.h"
#include "documents/rtf/rtf_writer.h"
#include "platform/ansi_codec.h"
#include "long_rtf.h"
#include "test_files.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QImage>
#include <QUrl>

using namespace qv;

namespace {

// Every paragraph and every run of one format, as lines to compare.
QStringList describe(const QTextDocument &document)
{
    // Hidden text and vertical alignment do not appear in these lines, so documents that differ
    // only in those compare as equal here. hiddenAndRaisedTextSurviveASave() looks at those two
    // properties directly.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        lines << QStringLiteral("P align=%1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6")
                     .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                     .arg(bf.leftMargin())
                     .arg(bf.rightMargin())
                     .arg(bf.textIndent())
                     .arg(bf.topMargin())
                     .arg(bf.bottomMargin());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a stretch of text with one character format, so text whose formats
            // begin or end at other places gives other lines even when the letters agree.
            const QTextFragment f = it.fragment();
            // A run that sets no family or size inherits it from the document's default font.
            // Resolving first compares the font in effect, wherever it was set.
            const QFont font = f.charFormat().font().resolve(document.defaultFont());
            const QTextCharFormat cf = f.charFormat();
            // The colours are looked up only if the run sets them: an unset brush reports black,
            // so without hasProperty() a run set to black and a run without a colour would look
            // alike.
            lines << QStringLiteral("  [%1] %2 %3 b%4 i%5 u%6 s%7 fg=%8 bg=%9")
                         .arg(f.text(), font.family())
                         .arg(font.pointSizeF())
                         .arg(int(font.bold()))
                         .arg(int(font.italic()))
                         .arg(int(font.underline()))
                         .arg(int(font.strikeOut()))
                         .arg(cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color().name() : QString())
                         .arg(cf.hasProperty(QTextFormat::BackgroundBrush) ? cf.background().color().name() : QString());
        }
    }
    return lines;
}

// The runs of a long document, cheaply: text, weight, italic, underline, colour.
QStringList runsOf(const QTextDocument &document)
{
    QStringList runs;
    // No font is resolved and no paragraph format is read, which is what makes this cheaper than
    // describe(). An unset colour comes out as black.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            runs << f.text() + u' ' + QString::number(cf.fontWeight()) + QString::number(int(cf.fontItalic()))
                        + QString::number(int(cf.fontUnderline())) + cf.foreground().color().name();
        }
        // Marks the end of a block, so that a split or joined paragraph changes the list even
        // where the runs themselves stay the same.
        runs << QStringLiteral("\\n");
    }
    return runs;
}

// Gives the format of the character at a zero-based position. QTextCursor::charFormat() reports
// the character before the cursor, so the cursor goes one past it: for position 0 it stands at 1
// and describes the first character. The position must be that of a real character, or the cursor
// cannot be placed after it.
QTextCharFormat formatAt(QTextDocument &document, int position)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot ending in _data is called first and fills a table; the slot without the suffix then
// runs once for each row and fetches the columns by name, so the names in addColumn() and QFETCH()
// or QTEST() must match.
class TestRtf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFormatsAndRoundTrips_data();
    void readsFormatsAndRoundTrips();
    void nonAsciiText_data();
    void nonAsciiText();
    void writerKeepsWhatThePageCannotHold();
    void damagedInputIsRefused_data();
    void damagedInputIsRefused();
    void contentItCannotShowIsSkippedAndNoted_data();
    void contentItCannotShowIsSkippedAndNoted();
    void documentWrittenByAnotherProgram();
    void writerOutputIsStable();
    void hiddenAndRaisedTextSurviveASave_data();
    void hiddenAndRaisedTextSurviveASave();
    void writerLeavesPicturesAndTablesOutAndSaysSo();
    void unknownCodePagesAreNotKeptForTheProcess();
    void laterFormatsOfDistinctStatesGiveTheDocumentReadAtOnce();
    void closingParagraphMarkEndsTheText_data();
    void closingParagraphMarkEndsTheText();
    void laterFormatsGiveTheDocumentReadAtOnce();
    void shortDocumentKeepsNoFormatsBack_data();
    void shortDocumentKeepsNoFormatsBack();
    void manyShortRunsAtTheStartAreNotAllFormattedAtOnce();
    void laterFormatsFollowChangesToTheText_data();
    void laterFormatsFollowChangesToTheText();
};

void TestRtf::readsFormatsAndRoundTrips_data()
{
    // The types of the values in a row must match the column types exactly, which is why the
    // alignments are cast to int and the sizes are written as 12.0 rather than 12.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("probe"); // a character whose format is checked
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("align");

    // The outer group is left open, so each row supplies its own closing brace. The colour table
    // starts with an empty entry, which makes red number 1 and green number 2.
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
                            "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
    // Font sizes are in half points: \fs24 is 12 points, and \fs40 in the next row is 20. Rows
    // without \fs expect 12 points too, the size that applies when none is given.
    QTest::newRow("plain default font") << head + "\\fs24 Hello}" << "Hello" << 0 << "Times New Roman" << 12.0
                                        << false << false << false << "" << int(Qt::AlignLeft);
    QTest::newRow("font and size") << head + "\\f1\\fs40 Big}" << "Big" << 1 << "Arial" << 20.0 << false << false
                                   << false << "" << int(Qt::AlignLeft);
    // Character 3 of "a bold c" is the "o" of "bold", so the probe lies inside the group. The text
    // also shows that the space after \b ends the control word and is not kept.
    QTest::newRow("bold group") << head + "a {\\b bold} c}" << "a bold c" << 3 << "Times New Roman" << 12.0 << true
                                << false << false << "" << int(Qt::AlignLeft);
    QTest::newRow("bold ends with b0") << head + "\\b x\\b0 y}" << "xy" << 1 << "Times New Roman" << 12.0 << false
                                       << false << false << "" << int(Qt::AlignLeft);
    QTest::newRow("italic underline") << head + "\\i\\ul iu}" << "iu" << 0 << "Times New Roman" << 12.0 << false
                                      << true << true << "" << int(Qt::AlignLeft);
    // Character 4 of "redgreen" is the "r" of "green", past the change from \cf1 to \cf2.
    QTest::newRow("colour") << head + "\\cf1 red\\cf2 green}" << "redgreen" << 4 << "Times New Roman" << 12.0 << false
                            << false << false << "#008000" << int(Qt::AlignLeft);
    QTest::newRow("centred") << head + "\\pard\\qc mid\\par}" << "mid" << 0 << "Times New Roman" << 12.0 << false
                             << false << false << "" << int(Qt::AlignHCenter);
    // The paragraph mark counts as one character: "one" takes 0 to 2, the mark 3, and 5 is the "w"
    // of "two".
    QTest::newRow("right second paragraph") << head + "\\pard one\\par\\pard\\qr two}" << "one\ntwo" << 5
                                            << "Times New Roman" << 12.0 << false << false << false << ""
                                            << int(Qt::AlignRight);
    // \plain has to undo the font as well as bold and italic, so the family returns to font 0, the
    // one named by \deff0.
    QTest::newRow("plain resets") << head + "\\b\\i\\f1 x\\plain y}" << "xy" << 1 << "Times New Roman" << 12.0
                                  << false << false << false << "" << int(Qt::AlignLeft);
    // \line gives U+2028, a line break inside the paragraph, written here as its three UTF-8
    // bytes. The literal is split before "e" because a hex escape would otherwise take that letter
    // as one more digit.
    QTest::newRow("escaped braces and tab") << head + "a\\{b\\}\\\\c\\tab d\\line e}" << "a{b}\\c\td\xe2\x80\xa8" "e"
                                            << 0 << "Times New Roman" << 12.0 << false << false << false << ""
                                            << int(Qt::AlignLeft);
}

void TestRtf::readsFormatsAndRoundTrips()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(int, probe);

    QTextDocument document;
    const RtfReadResult read = readRtf(rtf, &document);
    QVERIFY2(read.ok, qPrintable(read.error));
    // The raw text is used because toPlainText() turns U+2028 into a newline as well, and a line
    // break could then not be told from a paragraph end.
    QCOMPARE(document.toRawText().replace(QChar::ParagraphSeparator, u'\n'), text);

    const QTextCharFormat format = formatAt(document, probe);
    // Resolved as in describe(), so a family or size that the run leaves unset is still compared
    // by its effective value.
    const QFont font = format.font().resolve(document.defaultFont());
    QTEST(font.family(), "family");
    QTEST(font.pointSizeF(), "points");
    QTEST(font.bold(), "bold");
    QTEST(font.italic(), "italic");
    QTEST(font.underline(), "underline");
    QTEST(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : QString(), "color");
    QTextCursor cursor(&document);
    cursor.setPosition(probe);
    QTEST(int(cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask), "align");

    // Written back and read again: the same paragraphs and runs.
    QTextDocument again;
    const RtfReadResult reread = readRtf(writeRtf(&document), &again);
    QVERIFY2(reread.ok, qPrintable(reread.error));
    QCOMPARE(describe(again), describe(document));
}

void TestRtf::nonAsciiText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // A \'hh escape ends after its two digits, so the space after \'e9 is text. The space after
    // \ansi, by contrast, only ends the control word.
    QTest::newRow("hex in windows-1252") << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'80}") << QStringLiteral("café €");
    QTest::newRow("hex in the document's page") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}")
                                                << QStringLiteral("При");
    // The font's charset outranks the document's page while that font is in use: byte e1 is alpha
    // under \f1 with charset 161, and a-acute once \f0 is back.
    QTest::newRow("hex in the font's charset")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Arial Greek;}}\\f1 \\'e1\\'e2\\f0 \\'e1}")
        << QStringLiteral("αβá");
    // In this page one character can take two bytes, so neighbouring \'hh escapes have to be
    // joined before decoding: 82 a0 is one letter, and 82 a2 the next.
    QTest::newRow("double-byte page") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}")
                                      << QStringLiteral("あい");
    QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1\\ansi \\u1046?\\u1078\\'3f!}") << QStringLiteral("Жж!");
    QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1\\ansi\\uc2 \\u12354\\'82\\'a0x}") << QStringLiteral("あx");
    QTest::newRow("uc0 skips none") << QByteArray("{\\rtf1\\ansi\\uc0 \\u945 b}") << QStringLiteral("αb");
    // The number is a signed 16-bit value: -3913 + 65536 = 61623, which is 0xF0B7.
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1\\ansi \\u-3913?}") << QString(QChar(0xF0B7));
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1\\ansi \\u-10179?\\u-8704?}")
                                    << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("skip ends at group end") << QByteArray("{\\rtf1\\ansi\\uc3 {\\u945 }b}") << QStringLiteral("αb");
}

void TestRtf::nonAsciiText()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    const RtfReadResult read = readRtf(rtf, &document);
    QVERIFY2(read.ok, qPrintable(read.error));
    QTEST(document.toPlainText(), "text");

    QTextDocument again;
    // The code page of the source need not survive the write; what is compared is the decoded
    // text.
    QVERIFY(readRtf(writeRtf(&document), &again).ok);
    QCOMPARE(again.toPlainText(), document.toPlainText());
}

void TestRtf::writerKeepsWhatThePageCannotHold()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("Grüße, Привет, 世界 😀"));
    const QByteArray rtf = writeRtf(&document);
    // What windows-1252 holds goes as \'hh, the rest as \uN with a stand-in.
    QVERIFY(rtf.contains("Gr\\'fc\\'dfe"));
    QVERIFY(rtf.contains("\\u1055?"));
    QVERIFY(rtf.contains("\\u19990?"));
    QVERIFY(rtf.contains("\\u-10179?\\u-8704?"));
    // The output must be plain ASCII. The cast matters where char is signed: a byte such as 0xFC
    // would be negative there and pass the comparison.
    for (char c : rtf)
        QVERIFY(uchar(c) < 0x80);
    QTextDocument again;
    QVERIFY(readRtf(rtf, &again).ok);
    QCOMPARE(again.toPlainText(), document.toPlainText());
}

void TestRtf::damagedInputIsRefused_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("message");

    // Rows give a part of the message, not all of it, so the test pins down which error was found
    // without fixing the full wording.
    QTest::newRow("not rtf") << QByteArray("Hello") << "not a rich-text document";
    QTest::newRow("empty") << QByteArray() << "not a rich-text document";
    QTest::newRow("truncated") << QByteArray("{\\rtf1\\ansi Hello") << "ends before the document is complete (1 ";
    // The \b group is closed again, so the outer group and the \i group are the two still open.
    QTest::newRow("open group") << QByteArray("{\\rtf1 {\\b x}{\\i y") << "(2 groups still open)";
    QTest::newRow("cut in an escape") << QByteArray("{\\rtf1 ab\\'e") << "ends before";
    QTest::newRow("cut after backslash") << QByteArray("{\\rtf1 ab\\") << "ends before";
    // The 300 braces come on top of the outer one, well past the limit of 256 levels.
    QTest::newRow("nested too deep") << QByteArray("{\\rtf1 ") + QByteArray(300, '{') << "more than 256 levels";
    // The length given to \bin is far larger than the input, so the reader has to compare it with
    // what is left before it moves on.
    QTest::newRow("binary past the end") << QByteArray("{\\rtf1 \\bin99999999 xx}") << "ends before";
}

void TestRtf::damagedInputIsRefused()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, message);
    QTextDocument document;
    // The old text shows whether a failed read touches the document: readRtf() has to leave it as
    // it was when it reports an error.
    document.setPlainText(QStringLiteral("old"));
    const RtfReadResult read = readRtf(rtf, &document);
    QVERIFY(!read.ok);
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
    QCOMPARE(document.toPlainText(), QStringLiteral("old"));
}

void TestRtf::contentItCannotShowIsSkippedAndNoted_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("skipped");

    // Groups nested inside a skipped one go with it: the "z" in the bold group must not reach the
    // text, and reading resumes at "b".
    QTest::newRow("picture") << QByteArray("{\\rtf1 a{\\pict\\wmetafile8 0a0b0c{\\b z}}b}") << "ab" << true;
    QTest::newRow("shape picture") << QByteArray("{\\rtf1 a{\\*\\shppict{\\pict 00}}{\\nonshppict{\\pict 00}}b}") << "ab"
                                   << true;
    QTest::newRow("object") << QByteArray("{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}{\\result x}}b}") << "ab" << true;
    QTest::newRow("header") << QByteArray("{\\rtf1 {\\header Page}body}") << "body" << true;
    // Only the field's shown result is kept: the link itself would not be written again.
    QTest::newRow("field keeps its result")
        << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt here}}.}") << "see here." << true;
    // The cells of a row are joined by a tab and the row ends in a paragraph mark. The last \cell
    // adds no tab of its own before \row.
    QTest::newRow("table keeps its cells' text")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard end}") << "a\tb\nend"
        << true;
    // A group opened by \* may be ignored by a reader that does not know it, so leaving it out
    // does not count as skipped content.
    QTest::newRow("optional destination") << QByteArray("{\\rtf1 {\\*\\generator Writer 1.0;}{\\*\\unknown q}t}") << "t"
                                          << false;
    QTest::newRow("font table extras")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0{\\*\\panose 0203}Arial{\\*\\falt Helv};}}{\\stylesheet{\\s0 Normal;}}\\f0 t}")
        << "t" << false;
    // \bin4 takes the next four bytes as they are, here two closing braces among them: "{}}\". The
    // brace after those closes the picture. If the bytes were parsed, the groups would no longer
    // balance.
    QTest::newRow("binary data") << QByteArray("{\\rtf1 a{\\pict\\bin4 {}}\\}b}") << "ab" << true;
    QTest::newRow("hidden text is kept") << QByteArray("{\\rtf1 a{\\v secret}b}") << "asecretb" << false;
}

void TestRtf::contentItCannotShowIsSkippedAndNoted()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    const RtfReadResult read = readRtf(rtf, &document);
    QVERIFY2(read.ok, qPrintable(read.error));
    QTEST(document.toPlainText(), "text");
    QTEST(read.skippedContent, "skipped");
}

void TestRtf::documentWrittenByAnotherProgram()
{
    // Made by pandoc 2.17 from a Markdown note (heading, link, Greek, Cyrillic and
    // Japanese text, a three-column table, a list).
    const QByteArray rtf = test::readAll(test::dataPath(QStringLiteral("pandoc_note.rtf")));
    // Checked by itself, so that an empty test file fails here and not as a reader error.
    QVERIFY(!rtf.isEmpty());
    QTextDocument document;
    const RtfReadResult read = readRtf(rtf, &document);
    QVERIFY2(read.ok, qPrintable(read.error));
    // Its link and its table are kept as their text only.
    QVERIFY(read.skippedContent);
    // value() gives an empty string past the end, so a document with too few paragraphs fails a
    // comparison instead of stopping the run.
    const QStringList paragraphs = document.toPlainText().split(u'\n');
    QCOMPARE(paragraphs.value(0), QStringLiteral("Quarterly Note"));
    QCOMPARE(paragraphs.value(1), QStringLiteral("This paragraph has bold words, italic words and a link."));
    QCOMPARE(paragraphs.value(2),
             QStringLiteral("Greek: Καλημέρα κόσμε. Russian: Привет, мир. Japanese: こんにちは世界."));
    // The table: its cells' text in order, one row to a paragraph.
    QCOMPARE(paragraphs.value(3), QStringLiteral("Name\tCount\tNote"));
    QCOMPARE(paragraphs.value(4), QStringLiteral("Alpha\t1\tfirst"));
    QCOMPARE(paragraphs.value(5), QStringLiteral("Beta\t22\tвторой"));
    QCOMPARE(paragraphs.value(7), QStringLiteral("\u2022\tone item"));

    // The heading is bold 18 point Helvetica; "bold words" is bold, "italic words" italic.
    const QFont heading = formatAt(document, 0).font();
    QCOMPARE(heading.family(), QStringLiteral("Helvetica"));
    QCOMPARE(heading.pointSizeF(), 18.0);
    QVERIFY(heading.bold());
    // The offsets count within the second paragraph: "bold words" starts at character 19, "italic
    // words" at 31 and "link" at 50. Character 1 lies in the plain text before them.
    const int second = document.findBlockByNumber(1).position();
    QVERIFY(formatAt(document, second + 19).font().bold());
    QVERIFY(!formatAt(document, second + 1).font().bold());
    QVERIFY(formatAt(document, second + 31).font().italic());
    QVERIFY(formatAt(document, second + 50).font().underline());
    // The space after a paragraph (\sa180) and the list's hanging indent.
    QCOMPARE(document.findBlockByNumber(0).blockFormat().bottomMargin(), 12.0);
    // Margins are in pixels at 96 to the inch, which makes 15 twips a pixel: the 180 twips after
    // the heading are 12. A negative first-line indent equal to the left margin puts the bullet
    // back at the edge.
    QCOMPARE(document.findBlockByNumber(7).blockFormat().leftMargin(), 24.0);
    QCOMPARE(document.findBlockByNumber(7).blockFormat().textIndent(), -24.0);

    QTextDocument again;
    QVERIFY(readRtf(writeRtf(&document), &again).ok);
    QCOMPARE(describe(again), describe(document));
}

void TestRtf::writerOutputIsStable()
{
    // The writer's own form, byte for byte: header, tables, paragraph and run words.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontFamilies({QStringLiteral("Arial")});
    bold.setFontPointSize(10);
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("Hi "), bold);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(10);
    cursor.insertText(QStringLiteral("{x}"), plain);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(48);
    cursor.insertBlock(centred);
    cursor.insertText(QStringLiteral("é"), plain);
    // The values follow from the formats above: 10 points become \fs20, a margin of 48 pixels
    // becomes 48 * 15 = 720 twips, and red is \cf1 because entry 0 is left empty. Both runs share
    // one font entry. The last paragraph gets no \par, since a closing mark would add nothing on
    // reading.
    const QByteArray expected = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                                "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\n"
                                "{\\colortbl ;\\red255\\green0\\blue0;}\n"
                                "\\viewkind4\n"
                                "\\pard\\ql {\\f0\\fs20\\b\\cf1 Hi }{\\f0\\fs20 \\{x\\}}\\par\n"
                                "\\pard\\qc\\li720 {\\f0\\fs20 \\'e9}\n"
                                "}\n";
    QCOMPARE(writeRtf(&document), expected);
}

void TestRtf::hiddenAndRaisedTextSurviveASave_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("probe");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("vertical");

    const int normal = QTextCharFormat::AlignNormal;
    // Character 6 is the "n" of "unseen", whose word starts at 5.
    QTest::newRow("hidden") << QByteArray("{\\rtf1 seen {\\v unseen} seen}") << "seen unseen seen" << 6 << true << normal;
    QTest::newRow("hidden ends with v0") << QByteArray("{\\rtf1 \\v a\\v0 b}") << "ab" << 1 << false << normal;
    QTest::newRow("superscript") << QByteArray("{\\rtf1 x{\\super 2}}") << "x2" << 1 << false
                                 << int(QTextCharFormat::AlignSuperScript);
    QTest::newRow("subscript") << QByteArray("{\\rtf1 H{\\sub 2}O}") << "H2O" << 1 << false
                               << int(QTextCharFormat::AlignSubScript);
    QTest::newRow("nosupersub ends it") << QByteArray("{\\rtf1 \\super a\\nosupersub b}") << "ab" << 1 << false << normal;
    // Both properties sit on the same run, so setting one must not clear the other.
    QTest::newRow("hidden subscript") << QByteArray("{\\rtf1 a{\\v\\sub b}}") << "ab" << 1 << true
                                      << int(QTextCharFormat::AlignSubScript);
}

void TestRtf::hiddenAndRaisedTextSurviveASave()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, probe);
    QFETCH(bool, hidden);
    QFETCH(int, vertical);
    QTextDocument read;
    QVERIFY(readRtf(rtf, &read).ok);
    QTextDocument again;
    const RtfReadResult second = readRtf(writeRtf(&read), &again);
    QVERIFY(second.ok);
    // Hidden, raised and lowered text must be written in a form the reader accepts in full, with
    // nothing noted as skipped.
    QVERIFY(!second.skippedContent);
    // The first read and the one after the save must both match the row, which tells a reader
    // fault from a writer fault.
    for (QTextDocument *document : {&read, &again}) {
        QTEST(document->toPlainText(), "text");
        const QTextCharFormat format = formatAt(*document, probe);
        QCOMPARE(format.boolProperty(RtfHiddenTextProperty), hidden);
        QCOMPARE(int(format.verticalAlignment()), vertical);
    }
}

void TestRtf::writerLeavesPicturesAndTablesOutAndSaysSo()
{
    QTextDocument plain;
    plain.setPlainText(QStringLiteral("text"));
    QVERIFY(!rtfLeavesContentOut(&plain));

    // A picture pasted into the editor.
    QTextDocument picture;
    QTextCursor cursor(&picture);
    cursor.insertText(QStringLiteral("a"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted.png")), image);
    cursor.insertImage(QStringLiteral("pasted.png"));
    cursor.insertText(QStringLiteral("b"));
    QVERIFY(rtfLeavesContentOut(&picture));
    const QByteArray written = writeRtf(&picture);
    QVERIFY2(!written.contains("\\u-4"), written.constData());
    QTextDocument back;
    QVERIFY(readRtf(written, &back).ok);
    QCOMPARE(back.toPlainText(), QStringLiteral("ab"));

    // A table pasted from a web page.
    QTextDocument table;
    QTextCursor tableCursor(&table);
    // A table counts as left-out content even when its cells are empty.
    tableCursor.insertTable(1, 2);
    QVERIFY(rtfLeavesContentOut(&table));
}

void TestRtf::unknownCodePagesAreNotKeptForTheProcess()
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int page = 70000; page < 70500; ++page)
        rtf += "\\ansicpg" + QByteArray::number(page) + " \\'e9";
    rtf += "}";
    // The count is compared with its own value before the read, not with a fixed number, since
    // earlier tests in the same process may have loaded pages.
    const int before = cachedCodePageCount();
    QTextDocument document;
    QVERIFY(readRtf(rtf, &document).ok);
    // Unknown pages read as the default page, windows-1252.
    QCOMPARE(document.toPlainText(), QString(500, QChar(0xE9)));
    QCOMPARE(cachedCodePageCount(), before);
}

void TestRtf::laterFormatsOfDistinctStatesGiveTheDocumentReadAtOnce()
{
    // Every run in a colour and size of its own, past a short part formatted at once.
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;";
    // Splitting the number over red and green keeps all 300 colours distinct: 1 and 257 share red
    // 1 but differ in green, 0 against 1.
    for (int c = 1; c <= 300; ++c)
        rtf += "\\red" + QByteArray::number(c % 256) + "\\green" + QByteArray::number(c / 256) + "\\blue7;";
    rtf += "}";
    for (int r = 1; r <= 300; ++r)
        rtf += "{\\cf" + QByteArray::number(r) + "\\fs" + QByteArray::number(20 + r % 3 * 2) + " run" + QByteArray::number(r)
               + "}";
    rtf += "}";
    QTextDocument atOnce;
    QVERIFY(readRtf(rtf, &atOnce).ok);
    QTextDocument inSteps;
    RtfLaterFormats later(64, 16);
    QVERIFY(readRtf(rtf, &inSteps, &later).ok);
    // More than 250 of the 300 formats must still be waiting, or the comparison below would say
    // little about apply().
    QVERIFY(later.count() > 250);
    later.apply(&inSteps);
    QCOMPARE(describe(inSteps), describe(atOnce));
    // The bytes are compared as well, which also covers what describe() leaves out, such as the
    // order of the font and colour tables.
    QCOMPARE(writeRtf(&inSteps), writeRtf(&atOnce));
}

void TestRtf::closingParagraphMarkEndsTheText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("last par closes the paragraph") << QByteArray("{\\rtf1 {\\pard a\\par}}") << "a";
    // Paragraph words after the last \par open a new paragraph, so the empty one is kept. In the
    // next row the first \par ends "a" and the second closes an empty paragraph, which again
    // leaves one newline.
    QTest::newRow("empty paragraph after it stays") << QByteArray("{\\rtf1 a\\par\\pard\\ql }") << "a\n";
    QTest::newRow("two closing marks") << QByteArray("{\\rtf1 a\\par\\par}") << "a\n";
}

void TestRtf::closingParagraphMarkEndsTheText()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    QVERIFY(readRtf(rtf, &document).ok);
    QTEST(document.toPlainText(), "text");
    // The writer's form of a document that ends with an empty paragraph keeps it.
    QTextDocument again;
    QVERIFY(readRtf(writeRtf(&document), &again).ok);
    QCOMPARE(again.toPlainText(), document.toPlainText());
}

// Enough paragraphs for more than the minimum of kept-back formats past the part
// formatted at once (two formats a paragraph).
constexpr int LongParagraphs = RtfFormatAtOnceCharacters / test::LongRtfParagraph + RtfLaterFormatsMinimum / 2 + 100;

void TestRtf::laterFormatsGiveTheDocumentReadAtOnce()
{
    const QByteArray rtf = test::longRtf(LongParagraphs);
    QTextDocument atOnce;
    QVERIFY(readRtf(rtf, &atOnce).ok);

    QTextDocument inSteps;
    RtfLaterFormats later;
    QVERIFY(readRtf(rtf, &inSteps, &later).ok);
    QVERIFY(later.count() >= RtfLaterFormatsMinimum);
    // Only formats are held back: the whole text is in place as soon as readRtf() returns.
    QCOMPARE(inSteps.toPlainText(), atOnce.toPlainText());
    // The start is formatted; the bold word of the last paragraph is not yet.
    QVERIFY(formatAt(inSteps, test::LongRtfBoldOffset).font().bold());
    // Each paragraph takes LongRtfParagraph characters, so its number times that length gives its
    // start.
    const int lastBold = (LongParagraphs - 1) * test::LongRtfParagraph + test::LongRtfBoldOffset;
    QVERIFY(formatAt(atOnce, lastBold).font().bold());
    QVERIFY(!formatAt(inSteps, lastBold).font().bold());

    later.apply(&inSteps);
    QVERIFY(later.isEmpty());
    QCOMPARE(describe(inSteps), describe(atOnce));
}

void TestRtf::shortDocumentKeepsNoFormatsBack_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("pastCharacters");
    // The long document with only every fourth paragraph formatted, so that the
    // runs formatted at once stop only at the characters formatted at once.
    QByteArray sparse = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 ";
    // Goes about 100 paragraphs past the characters formatted at once. One in four carries a bold
    // and an italic run, so roughly 50 formats lie beyond the limit.
    for (int k = 0; k < RtfFormatAtOnceCharacters / test::LongRtfParagraph + 100; ++k)
        sparse += k % 4 == 0 ? "word{\\b bold}{\\i\\cf1 it} and\\par\n" : "wordboldit and\\par\n";
    sparse += "}";
    // The second row has two formats a paragraph, so its count comes to RtfFormatAtOnceRuns plus
    // half of RtfLaterFormatsMinimum: past the run limit, yet too few to hold back.
    QTest::newRow("past the characters formatted at once") << sparse << true;
    QTest::newRow("past the runs formatted at once")
        << test::longRtf(RtfFormatAtOnceRuns / 2 + RtfLaterFormatsMinimum / 4) << false;
}

void TestRtf::shortDocumentKeepsNoFormatsBack()
{
    // Past the part formatted at once, but with fewer formats than are worth keeping back.
    QFETCH(QByteArray, rtf);
    QFETCH(bool, pastCharacters);
    QTextDocument document;
    RtfLaterFormats later;
    QVERIFY(readRtf(rtf, &document, &later).ok);
    QVERIFY(later.isEmpty());
    QTextDocument atOnce;
    QVERIFY(readRtf(rtf, &atOnce).ok);
    // Confirms that the row reaches the limit it was built for: the first by characters, the
    // second by runs while its text is still short.
    QCOMPARE(atOnce.characterCount() > RtfFormatAtOnceCharacters, pastCharacters);
    QCOMPARE(describe(document), describe(atOnce));
}

void TestRtf::manyShortRunsAtTheStartAreNotAllFormattedAtOnce()
{
    // Runs of three and four characters, every other one red, all within the characters
    // formatted at once: each red run costs the document a format to set, so only
    // the first of them go in at once.
    constexpr int RedRuns = RtfFormatAtOnceRuns + RtfLaterFormatsMinimum + 100;
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}";
    for (int r = 0; r < RedRuns; ++r)
        rtf += "abc {\\cf1 cd }" + QByteArray(r % 10 == 9 ? "\\par\n" : "");
    rtf += "}";
    QTextDocument atOnce;
    QVERIFY(readRtf(rtf, &atOnce).ok);
    QVERIFY(atOnce.characterCount() < RtfFormatAtOnceCharacters);

    QTextDocument inSteps;
    RtfLaterFormats later;
    QVERIFY(readRtf(rtf, &inSteps, &later).ok);
    // The excess is RtfLaterFormatsMinimum + 100, enough to be held back. The plain "abc " runs
    // are not counted.
    QCOMPARE(later.count(), qsizetype(RedRuns - RtfFormatAtOnceRuns));
    QCOMPARE(inSteps.toPlainText(), atOnce.toPlainText());
    // A run takes seven characters and each full ten runs add a paragraph mark. Run 12 starts at
    // 84 + 1 = 85, and its red part after "abc " at 89.
    const auto redAt = [](QTextDocument &document, int run) {
        // Ten runs to a paragraph, each after "abc ".
        return formatAt(document, run * 7 + run / 10 + 4).foreground().color() == QColor(200, 0, 0);
    };
    // The limit is exact: the last run inside it is already red and the next one is not.
    QVERIFY(redAt(inSteps, RtfFormatAtOnceRuns - 1));
    QVERIFY(!redAt(inSteps, RtfFormatAtOnceRuns));
    QVERIFY(redAt(atOnce, RtfFormatAtOnceRuns));

    later.apply(&inSteps);
    QCOMPARE(describe(inSteps), describe(atOnce));
    QCOMPARE(writeRtf(&inSteps), writeRtf(&atOnce));
}

void TestRtf::laterFormatsFollowChangesToTheText_data()
{
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("remove");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<bool>("underline"); // a change of format only, over `remove` characters

    // Ten paragraphs from the end, the formats are still waiting when the change is made. The
    // first row edits the formatted start instead, which only moves the waiting positions along by
    // four.
    const int late = LongParagraphs - 10;
    QTest::newRow("insert at the start") << 0 << 0 << 0 << QStringLiteral("new ") << false;
    QTest::newRow("insert inside a bold word") << late << 6 << 0 << QStringLiteral("XY") << false;
    // The bold word covers offsets 4 to 7. Inserted text takes the format of the character before
    // it, so at 8 it must turn out bold and at 4, in the next row, plain.
    QTest::newRow("insert after a bold word") << late << 8 << 0 << QStringLiteral("XY") << false;
    QTest::newRow("insert before a bold word") << late << 4 << 0 << QStringLiteral("XY") << false;
    QTest::newRow("insert a paragraph") << late << 6 << 0 << QStringLiteral("X\nY") << false;
    QTest::newRow("remove across two formats") << late << 2 << 7 << QString() << false;
    QTest::newRow("replace a paragraph mark") << late << 12 << 5 << QStringLiteral("--") << false;
    QTest::newRow("remove whole paragraphs") << late - 5 << 0 << 3 * test::LongRtfParagraph << QString() << false;
    // setCharFormat() replaces the whole format. Offsets 3 to 5 end up underlined and not bold, so
    // the waiting bold may be applied only to what is left of the word.
    QTest::newRow("format over a bold word") << late << 3 << 3 << QString() << true;
}

void TestRtf::laterFormatsFollowChangesToTheText()
{
    QFETCH(int, paragraph);
    QFETCH(int, offset);
    QFETCH(int, remove);
    QFETCH(QString, insert);
    QFETCH(bool, underline);
    const int position = paragraph * test::LongRtfParagraph + offset;
    // Used on both documents, so that the same edit is made once after all formats are set and
    // once while some are waiting.
    const auto change = [&](QTextDocument &document) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + remove, QTextCursor::KeepAnchor);
        if (underline) {
            QTextCharFormat format;
            format.setFontUnderline(true);
            cursor.setCharFormat(format);
        } else {
            cursor.insertText(insert);
        }
    };

    const QByteArray rtf = test::longRtf(LongParagraphs);
    QTextDocument atOnce;
    QVERIFY(readRtf(rtf, &atOnce).ok);
    change(atOnce);

    QTextDocument inSteps;
    RtfLaterFormats later;
    QVERIFY(readRtf(rtf, &inSteps, &later).ok);
    QVERIFY(!later.isEmpty());
    // A document reports its changes once it has a layout; a zero page keeps that
    // layout from laying the text out.
    inSteps.setPageSize(QSizeF(0, 0));
    inSteps.documentLayout();
    // Connected before the edit, because apply() relies on positions that contentsChanged() has
    // already adjusted.
    connect(&inSteps, &QTextDocument::contentsChange, &inSteps,
            [&](int at, int removed, int added) { later.contentsChanged(&inSteps, at, removed, added); });
    change(inSteps);
    later.apply(&inSteps);
    // The edits change characters and paragraph breaks, which runsOf() shows without the cost of
    // resolving fonts for a long document.
    QCOMPARE(runsOf(inSteps), runsOf(atOnce));
}

// Fonts and documents need an application object, which this macro creates along with main(). The
// .moc file comes last because the Q_OBJECT class is defined in this source file, and the
// generated code needs its full definition.
QTEST_MAIN(TestRtf)
#include "test_rtf.moc"
