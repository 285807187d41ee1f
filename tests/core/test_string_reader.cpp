/*
 * Checks how QVStringReader cuts a text into pieces at a delimiter, and how its position moves
 * forward and back over those pieces. The pieces() rows run through readAllPieces(), which drains
 * a reader, while the other slots step a reader by hand and compare positions, which count from 1.
 * In doubled mode two delimiters in a row stand for one literal delimiter inside a piece. The last
 * slot feeds the output of QVStringBuilder to the reader, so the doubling rules of both classes
 * have to agree.
 */
#include "core/string_builder.h"
#include "core/string_reader.h"

#include <QTest>

using namespace qv;

namespace {
// Tests IsEOF() before each read, so an empty text gives an empty list, not a list with one empty
// string. The loop ends only because every read moves the position on, even when the piece it
// returns is empty.
QStringList readAllPieces(QVStringReader &r)
{
    QStringList out;
    while (!r.IsEOF())
        out << r.ReadNextLine();
    return out;
}
} // namespace

class TestStringReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("doubled");
        QTest::addColumn<QStringList>("pieces");
        // The empty delimiter in this row is passed to setDelimiter(), which ignores it, so the
        // reader keeps its default of CR LF.
        QTest::newRow("two lines") << QStringLiteral("A\r\nB") << QString() << false << QStringList{"A", "B"};
        QTest::newRow("trailing delimiter gives no empty piece")
            << QStringLiteral("A\r\nB\r\n") << QString() << false << QStringList{"A", "B"};
        QTest::newRow("two delimiters give one empty piece")
            << QStringLiteral("A\r\n\r\nB") << QString() << false << QStringList{"A", "", "B"};
        QTest::newRow("lone CR and LF are not delimiters")
            << QStringLiteral("a\rb\nc\r\nd") << QString() << false << QStringList{"a\rb\nc", "d"};
        QTest::newRow("empty text") << QString() << QString() << false << QStringList{};
        QTest::newRow("other delimiter") << QStringLiteral("a;b;;c") << QStringLiteral(";") << false
                                         << QStringList{"a", "b", "", "c"};
        QTest::newRow("doubled mode") << QStringLiteral("a;;b;c") << QStringLiteral(";") << true
                                      << QStringList{"a;b", "c"};
        // Delimiters pair up from the left: the first two semicolons become one literal semicolon
        // and the third ends the piece, giving "a;" and "b". Pairing from the right would give "a"
        // and ";b".
        QTest::newRow("doubled mode, run of three") << QStringLiteral("a;;;b") << QStringLiteral(";") << true
                                                    << QStringList{"a;", "b"};
        QTest::newRow("doubled mode, run of four") << QStringLiteral("a;;;;b;c") << QStringLiteral(";") << true
                                                   << QStringList{"a;;b", "c"};
        QTest::newRow("doubled mode, CR LF") << QStringLiteral("x\r\n\r\ny\r\nz") << QString() << true
                                             << QStringList{"x\r\ny", "z"};
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(bool, doubled);
        QFETCH(QStringList, pieces);
        QVStringReader r(text);
        r.setDelimiter(delimiter);
        r.setSkipDoubleDelimiters(doubled);
        QCOMPARE(readAllPieces(r), pieces);
        QVERIFY(r.IsEOF());
        // A read past the end returns an empty string, just as an empty piece does. Only IsEOF()
        // tells the two apart.
        QCOMPARE(r.ReadNextLine(), QString());
    }

    void exhaustedAfterLastPiece()
    {
        QVStringReader r(QStringLiteral("A\r\nB"));
        QCOMPARE(r.ReadNextLine(), QStringLiteral("A"));
        QVERIFY(!r.IsEOF());
        QCOMPARE(r.ReadNextLine(), QStringLiteral("B"));
        QVERIFY(r.IsEOF());
        QCOMPARE(r.ReadNextLine(), QString());
        // The text has 4 characters and positions start at 1, so an exhausted reader stands at 5,
        // one past the last character.
        QCOMPARE(r.position(), 5);
    }

    void skipOneBackRereadsLastPiece_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("last piece without delimiter") << QStringLiteral("A\r\nB");
        QTest::newRow("last piece with delimiter") << QStringLiteral("A\r\nB\r\n");
    }
    void skipOneBackRereadsLastPiece()
    {
        QFETCH(QString, text);
        QVStringReader r(text);
        r.ReadNextLine();
        r.ReadNextLine();
        r.SkipOneBack();
        QCOMPARE(r.ReadNextLine(), QStringLiteral("B"));
        // The reread put B back into the history, so the first step returns to B and the second to
        // A, at position 1.
        r.SkipOneBack();
        r.SkipOneBack();
        QCOMPARE(r.position(), 1);
        QCOMPARE(r.ReadNextLine(), QStringLiteral("A"));
    }

    void skipOneBackAtStartStaysAtStart()
    {
        QVStringReader r(QStringLiteral("A\r\nB"));
        r.SkipOneBack();
        QCOMPARE(r.position(), 1);
        QCOMPARE(r.ReadNextLine(), QStringLiteral("A"));
    }

    void skipOneBackInDoubledMode()
    {
        QVStringReader r(QStringLiteral("a;;b;c;d"));
        r.setDelimiter(QStringLiteral(";"));
        r.setSkipDoubleDelimiters(true);
        // This piece takes up five characters of the text, "a;;b;", but returns three. Stepping
        // back therefore has to go by where the piece started, not by the length of the returned
        // string.
        QCOMPARE(r.ReadNextLine(), QStringLiteral("a;b"));
        QCOMPARE(r.ReadNextLine(), QStringLiteral("c"));
        r.SkipOneBack();
        QCOMPARE(r.ReadNextLine(), QStringLiteral("c"));
        r.SkipOneBack();
        r.SkipOneBack();
        QCOMPARE(r.ReadNextLine(), QStringLiteral("a;b"));
    }

    void skipOneForwardMovesLikeARead()
    {
        QVStringReader r(QStringLiteral("A\r\nB\r\nC"));
        r.SkipOneForward();
        QCOMPARE(r.ReadNextLine(), QStringLiteral("B"));
        r.SkipOneForward();
        QVERIFY(r.IsEOF());
        r.SkipOneForward(); // no effect once exhausted
        // Had the skip at the end been recorded as a move, this step would only undo that one and
        // the next read would find nothing. Instead it lands on C.
        r.SkipOneBack();
        QCOMPARE(r.ReadNextLine(), QStringLiteral("C"));
    }

    void emptyDelimiterIsIgnored()
    {
        QVStringReader r;
        r.setDelimiter(QString());
        QCOMPARE(r.Delimiter(), QStringLiteral("\r\n"));
        r.setDelimiter(QStringLiteral("|"));
        QCOMPARE(r.Delimiter(), QStringLiteral("|"));
    }

    void settingTextRestartsAtFirstCharacter()
    {
        QVStringReader r(QStringLiteral("A\r\nB"));
        r.ReadNextLine();
        r.setToString(QStringLiteral("X\r\nY"));
        QCOMPARE(r.position(), 1);
        QCOMPARE(r.toString(), QStringLiteral("X\r\nY"));
        QCOMPARE(r.ReadNextLine(), QStringLiteral("X"));
        r.ResetPosition();
        QCOMPARE(r.ReadNextLine(), QStringLiteral("X"));
        r.SkipOneBack(); // history was cleared with the reset: back to the start
        QCOMPARE(r.position(), 1);
    }

    void builderAndReaderRoundTripInDoubledMode()
    {
        // Elements that neither start nor end with the delimiter come back whole; an
        // element next to a separator (or an empty one) would make a run that reads differently.
        const QStringList elements{"plain", "with;semicolon", "a;;b", "end"};
        QVStringBuilder b;
        b.setDefaultDelimiter(QStringLiteral(";"));
        for (const QString &e : elements)
            b.AppendElementWithDefDelim(e);
        // The joined text is "plain;with;;semicolon;a;;;;b;end": single semicolons separate, and
        // the runs of two and four read back as one and two.
        QVStringReader r(b.toDelimitedString(QStringLiteral(";")));
        r.setDelimiter(QStringLiteral(";"));
        r.setSkipDoubleDelimiters(true);
        QCOMPARE(readAllPieces(r), elements);
    }
};

QTEST_GUILESS_MAIN(TestStringReader)
#include "test_string_reader.moc"
