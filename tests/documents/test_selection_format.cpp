/*
 * Checks how a text selection is summed up into one state per property: yes, no or mixed for bold,
 * a given font and a given size, and an optional value for font name and alignment that is empty
 * when the selection disagrees. Qt Test calls the _data function first and then runs its partner
 * once per row. Each run builds the same three-part text anew and selects the row's range in it.
 */
#include "documents/selection_format.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace qv;

class TestSelectionFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void triState_data();
    void triState();
    void alignmentOfSeveralParagraphs();
};

void TestSelectionFormat::triState_data()
{
    // "Arial bold" then " Times plain 14" then " Arial plain": positions 0-9, 10-24, 25-36.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<TriState>("bold");
    QTest::addColumn<TriState>("arial");
    QTest::addColumn<TriState>("size14");
    QTest::addColumn<bool>("oneFont");

    QTest::newRow("caret in bold") << 3 << 3 << TriState::Yes << TriState::Yes << TriState::No << true;
    QTest::newRow("inside bold") << 1 << 4 << TriState::Yes << TriState::Yes << TriState::No << true;
    // The range 5 to 14 takes the end of the bold Arial part and the start of the Times part, so
    // all three states are mixed and there is no single font name.
    QTest::newRow("bold and plain") << 5 << 14 << TriState::Mixed << TriState::Mixed << TriState::Mixed << false;
    QTest::newRow("plain only") << 12 << 20 << TriState::No << TriState::No << TriState::Yes << true;
    // Neither part is bold, so bold is a clear No although font and size differ: 12 to 30 runs
    // from Times 14 into Arial 10.
    QTest::newRow("two plain fonts") << 12 << 30 << TriState::No << TriState::Mixed << TriState::Mixed << false;
}

void TestSelectionFormat::triState()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat arialBold;
    arialBold.setFontFamilies({QStringLiteral("Arial")});
    arialBold.setFontPointSize(10);
    arialBold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Arial bold"), arialBold);
    QTextCharFormat times;
    times.setFontFamilies({QStringLiteral("Times")});
    times.setFontPointSize(14);
    cursor.insertText(QStringLiteral(" Times plain 14"), times);
    QTextCharFormat arial;
    arial.setFontFamilies({QStringLiteral("Arial")});
    arial.setFontPointSize(10);
    cursor.insertText(QStringLiteral(" Arial plain"), arial);

    // The first call moves both ends of the selection; KeepAnchor then moves only the caret. Equal
    // values leave a bare caret with nothing selected.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const SelectionFormats formats = selectionFormats(cursor);
    QTEST(formats.bold, "bold");
    QTEST(selectionHasFont(cursor, QStringLiteral("Arial")), "arial");
    QTEST(selectionHasSize(cursor, 14), "size14");
    QTEST(formats.fontName.has_value(), "oneFont");
    QCOMPARE(formats.italic, TriState::No);
}

void TestSelectionFormat::alignmentOfSeveralParagraphs()
{
    QTextDocument document;
    // The paragraphs start at positions 0, 4 and 8, so position 4 is the start of "two", the one
    // that gets centred.
    document.setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor cursor(&document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setPosition(4);
    cursor.setBlockFormat(centred);

    cursor.setPosition(4);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    QCOMPARE(selectionFormats(cursor).alignment, std::optional<Qt::Alignment>(Qt::AlignHCenter));
    // From 0 to 6 the selection covers "one", which keeps the default alignment, and part of the
    // centred "two", so there is no common value.
    cursor.setPosition(0);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    QVERIFY(!selectionFormats(cursor).alignment.has_value());
}

QTEST_MAIN(TestSelectionFormat)
#include "test_selection_format.moc"
