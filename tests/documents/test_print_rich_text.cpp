/*
 * Prints small documents to PDF through PrintRichText and reads the files back with pdfinfo for
 * the page count and pdftotext for the text and the word positions. Margins are passed in twips,
 * 1440 to the inch, whereas the positions read back are in points, 72 to the inch. Most tests
 * print through printTo, which uses a Letter page with one-inch margins; those that need other
 * printer settings or expect a refusal build their own printer. The PDF files go into one
 * temporary directory that lives as long as the test object.
 */
#include "documents/print_rich_text.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

using namespace qv;

namespace {

// Runs one of the PDF tools of poppler-utils and returns its output.
QString run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that cannot be started or runs longer than 30 seconds gives an empty string, which
    // then fails the caller's check of the output. The exit code is not looked at.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Box
{
    // The order matters: wordBoxes fills the struct from a braced list in the order of the
    // captured groups.
    double xMin, yMin, xMax, yMax;
};

// The bounding box of every word on the page, in points from the top-left corner.
QList<Box> wordBoxes(const QString &pdf)
{
    // The final "-" sends the result to standard output, where run() picks it up, instead of to a
    // file.
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Static, so the pattern is compiled once. It expects the four attributes in exactly this
    // order, and other output gives no boxes.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\""));
    QList<Box> boxes;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        boxes.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble()});
    }
    return boxes;
}

} // namespace

class TestPrintRichText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void twoPagesInsideTheMargins();
    void emptyDocumentIsOnePage();
    void documentIsLeftAlone();
    void copiesChosenBeforeArePrinted();
    void pageBreakFormatsStartNoPage_data();
    void pageBreakFormatsStartNoPage();
    void marginsLeavingNoRoomPrintNothing_data();
    void marginsLeavingNoRoomPrintNothing();

private:
    void printTo(const QTextDocument &document, const QString &pdf);
    QTemporaryDir m_dir;
};

void TestPrintRichText::initTestCase()
{
    // When initTestCase fails, Qt Test skips the test functions, so a missing tool is reported
    // here by name and not later as puzzling empty output.
    for (const QString &tool : {QStringLiteral("pdftotext"), QStringLiteral("pdfinfo")})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(tool + QStringLiteral(" (poppler-utils) reads the printed pages, and it cannot be found")));
}

void TestPrintRichText::printTo(const QTextDocument &document, const QString &pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // A failed QVERIFY in a helper leaves only the helper. The test is marked as failed, but the
    // caller goes on to its next line.
    QVERIFY(PrintRichText(&document, &printer, 1440, 1440, 1440, 1440));
}

void TestPrintRichText::twoPagesInsideTheMargins()
{
    // 60 lines of 12 points do not fit on the 9 inches between the margins of one
    // Letter page, but do on two.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("DejaVu Sans")});
    format.setFontPointSize(12);
    // Even at a bare 12 points a line, 60 lines need 720 points, while 9 inches hold 648. Two
    // pages hold 1296, enough for lines up to 21.6 points high.
    for (int line = 1; line <= 60; ++line) {
        // A new document already has one empty block. The first line goes into it, so no blank
        // line comes before it.
        if (line > 1)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Line %1 of the printed document").arg(line, 2, 10, QLatin1Char('0')), format);
    }
    const QString pdf = m_dir.filePath(QStringLiteral("two.pdf"));
    printTo(document, pdf);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    qsizetype at = 0;
    for (int line = 1; line <= 60; ++line) {
        const QString expected = QStringLiteral("Line %1 of the printed document").arg(line, 2, 10, QLatin1Char('0'));
        // Starts behind the previous line, so the lines must come in order. A line that is not
        // found gives -1, which is below any value of at and fails the check.
        const qsizetype found = text.indexOf(expected, at);
        QVERIFY2(found >= at, qPrintable(expected));
        // Counts over the whole text, so a line cut by the page end and drawn on both pages would
        // be noticed.
        QCOMPARE(text.count(expected), 1); // a line is printed on one page only
        at = found + expected.size();
    }
    // The page break falls between lines: both pages hold text.
    QVERIFY(text.count(QChar(u'\f')) >= 1);
    // pdftotext puts a form feed at the end of a page, so the first one separates page one from
    // page two.
    const qsizetype pageBreak = text.indexOf(u'\f');
    QVERIFY(text.left(pageBreak).contains(QStringLiteral("Line 01")));
    QVERIFY(text.mid(pageBreak).contains(QStringLiteral("Line 60")));

    // One inch (72 points) from every edge of the 612 x 792 point page.
    const QList<Box> boxes = wordBoxes(pdf);
    QVERIFY(!boxes.isEmpty());
    // The starting values lie beyond any position on the page, so the first box replaces them. The
    // extremes are then taken over the words of both pages together.
    double left = 1e9, top = 1e9, right = 0, bottom = 0;
    for (const Box &b : boxes) {
        left = qMin(left, b.xMin);
        top = qMin(top, b.yMin);
        right = qMax(right, b.xMax);
        bottom = qMax(bottom, b.yMax);
    }
    // The left edge is checked on both sides, since the lines start at the margin. On the right a
    // line may end early, so only the limit of 612 - 72 = 540 counts; the bottom limit is 720 plus
    // half a point of tolerance.
    QVERIFY2(qAbs(left - 72) < 2, qPrintable(QString::number(left)));
    QVERIFY2(top >= 71.5 && top < 80, qPrintable(QString::number(top)));
    QVERIFY2(right <= 612 - 72, qPrintable(QString::number(right)));
    QVERIFY2(bottom <= 792 - 72 + 0.5, qPrintable(QString::number(bottom)));
}

void TestPrintRichText::emptyDocumentIsOnePage()
{
    QTextDocument document;
    const QString pdf = m_dir.filePath(QStringLiteral("empty.pdf"));
    printTo(document, pdf);
    // A document without text still counts as a successful print and gives one blank page, not a
    // job without pages.
    QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
}

void TestPrintRichText::documentIsLeftAlone()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("keep me"));
    // Page size and margin are noted before printing, because laying the text out for the printer
    // must not show up in the caller's document.
    const QSizeF size = document.pageSize();
    const qreal margin = document.documentMargin();
    printTo(document, m_dir.filePath(QStringLiteral("keep.pdf")));
    QCOMPARE(document.toPlainText(), QStringLiteral("keep me"));
    QCOMPARE(document.pageSize(), size);
    QCOMPARE(document.documentMargin(), margin);
}

void TestPrintRichText::copiesChosenBeforeArePrinted()
{
    // The print dialog sets the copies on the printer; the job keeps them.
    QTextDocument document;
    document.setPlainText(QStringLiteral("copies"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("copies.pdf")));
    printer.setCopyCount(3);
    QVERIFY(PrintRichText(&document, &printer, 1440, 1440, 1440, 1440));
    // PrintRichText must leave the count at 3 and not reset it for its own job.
    QCOMPARE(printer.copyCount(), 3);
}

void TestPrintRichText::pageBreakFormatsStartNoPage_data()
{
    QTest::addColumn<int>("policy");
    // The policy travels through the table as an int and is turned back into flags where the
    // format is built.
    QTest::addColumn<bool>("inTable");
    QTest::newRow("paragraph, break before") << int(QTextFormat::PageBreak_AlwaysBefore) << false;
    QTest::newRow("paragraph, break after") << int(QTextFormat::PageBreak_AlwaysAfter) << false;
    QTest::newRow("table, break before") << int(QTextFormat::PageBreak_AlwaysBefore) << true;
}

void TestPrintRichText::pageBreakFormatsStartNoPage()
{
    // A page ends only where the drawing rectangle is full: page-break formats a
    // pasted document may carry start no page, and the document keeps them.
    QFETCH(int, policy);
    QFETCH(bool, inTable);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("one"));
    if (inTable) {
        QTextTableFormat table;
        table.setPageBreakPolicy(QTextFormat::PageBreakFlags(policy));
        // The break belongs to the table's frame format here, not to a paragraph, so it takes a
        // different path through the layout than the other two rows.
        cursor.insertTable(1, 1, table)->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell"));
    } else {
        QTextBlockFormat block;
        block.setPageBreakPolicy(QTextFormat::PageBreakFlags(policy));
        cursor.insertBlock(block);
        cursor.insertText(QStringLiteral("two"));
        // An insertBlock() without a format would carry the break policy on to the third
        // paragraph. The plain format limits it to "two", which has text on both sides.
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("three"));
    }
    const QString pdf = m_dir.filePath(QStringLiteral("breaks.pdf"));
    printTo(document, pdf);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("one")), qPrintable(text));
    // Looks for the last text inserted, so content lost after the would-be break is noticed as
    // well as a wrong page count.
    QVERIFY2(text.contains(inTable ? QStringLiteral("cell") : QStringLiteral("three")), qPrintable(text));
    // Walks the top level of the document, where currentFrame() is null for a plain paragraph and
    // set for a table. One element that still has the policy is enough; the default policy is no
    // break, so untouched paragraphs cannot match by accident.
    QTextFrame::iterator it = document.rootFrame()->begin();
    bool kept = false;
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame())
            kept = kept || frame->frameFormat().pageBreakPolicy() == QTextFormat::PageBreakFlags(policy);
        else
            kept = kept || it.currentBlock().blockFormat().pageBreakPolicy() == QTextFormat::PageBreakFlags(policy);
    }
    QVERIFY(kept);
}

void TestPrintRichText::marginsLeavingNoRoomPrintNothing_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    // The Letter page is 8.5 x 11 inches (12240 x 15840 twips).
    QTest::newRow("no width") << 6120 << 1440 << 6120 << 1440;
    QTest::newRow("no height") << 1440 << 7920 << 1440 << 7920;
    // Together 20000 twips on a page 12240 wide, so the remaining width would be negative, not
    // just zero.
    QTest::newRow("margins past the paper") << 10000 << 1440 << 10000 << 1440;
}

void TestPrintRichText::marginsLeavingNoRoomPrintNothing()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);
    QTextDocument document;
    document.setPlainText(QStringLiteral("text"));
    const QString pdf = m_dir.filePath(QStringLiteral("nothing.pdf"));
    {
        // The inner block destroys the printer before the file is looked for, so output that was
        // written only on closing would be found too.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        // The refusal is reported through the return value, and the printer must not be left in
        // the middle of a job.
        QVERIFY(!PrintRichText(&document, &printer, left, top, right, bottom));
        QVERIFY(printer.printerState() != QPrinter::Active);
    }
    // No job was handed on: not even an empty page.
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestPrintRichText)
#include "test_print_rich_text.moc"
