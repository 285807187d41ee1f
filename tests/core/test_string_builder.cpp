/*
 * Checks how QVStringBuilder collects string elements and joins them, with or without a delimiter.
 * Each test slot creates its own builder, so no state passes between slots and they can run in any
 * order. Qt Test calls joins() once for each row that joins_data() adds; the other slots are
 * single scenarios. Bad indexes and removal from an empty builder must show up as a false or empty
 * result, not as a crash.
 */
#include "core/string_builder.h"

#include <QTest>

using namespace qv;

class TestStringBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newBuilderIsEmpty()
    {
        QVStringBuilder b;
        QCOMPARE(b.Elements(), 0);
        QCOMPARE(b.toString(), QString());
        // With no elements there is nothing to put a delimiter between, so the result is empty and
        // not a lone CR LF.
        QCOMPARE(b.toDelimitedString(QStringLiteral("\r\n")), QString());
        QCOMPARE(b.GetElement(0), QString());
        QVERIFY(!b.UpdateElement(0, QStringLiteral("x")));
        QVERIFY(!b.removeLastElement());
        QCOMPARE(b.DefaultDelimiter(), QString());
    }

    void joins_data()
    {
        QTest::addColumn<QStringList>("elements");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty element keeps its place")
            << QStringList{"a", "", "b"} << QStringLiteral("\r\n") << QStringLiteral("a\r\n\r\nb");
        // Delimiters stand between elements only, n - 1 for n elements, so two empty elements join
        // to a single CR LF.
        QTest::newRow("two empty elements") << QStringList{"", ""} << QStringLiteral("\r\n") << QStringLiteral("\r\n");
        QTest::newRow("single element joins to itself") << QStringList{"x"} << QStringLiteral(";") << QStringLiteral("x");
        QTest::newRow("no trailing delimiter") << QStringList{"a", "b"} << QStringLiteral("\n") << QStringLiteral("a\nb");
    }
    void joins()
    {
        QFETCH(QStringList, elements);
        QFETCH(QString, delimiter);
        QFETCH(QString, joined);
        QVStringBuilder b;
        for (const QString &e : elements)
            b.AppendElement(e);
        QCOMPARE(b.Elements(), elements.size());
        QCOMPARE(b.toDelimitedString(delimiter), joined);
        QCOMPARE(b.toString(), elements.join(QString()));
        QCOMPARE(b.Items(), elements);
    }

    void removeLastElementThenAppendTakesItsPlace()
    {
        QVStringBuilder b;
        b.AppendElement(QStringLiteral("a"));
        b.AppendElement(QStringLiteral("b"));
        QVERIFY(b.removeLastElement());
        QCOMPARE(b.toString(), QStringLiteral("a"));
        QCOMPARE(b.Elements(), 1);
        QCOMPARE(b.GetElement(1), QString());
        b.AppendElement(QStringLiteral("c"));
        QCOMPARE(b.toString(), QStringLiteral("ac"));
    }

    void updateAndGetStayInRange()
    {
        QVStringBuilder b;
        b.AppendElement(QStringLiteral("a"));
        b.AppendElement(QStringLiteral("b"));
        QVERIFY(b.UpdateElement(1, QStringLiteral("B")));
        // With two elements the valid indexes are 0 and 1. Index 2 equals the count and is
        // refused, not treated as an append, as the joined text below confirms.
        QVERIFY(!b.UpdateElement(2, QStringLiteral("x")));
        QVERIFY(!b.UpdateElement(-1, QStringLiteral("x")));
        QCOMPARE(b.GetElement(-1), QString());
        QCOMPARE(b.toDelimitedString(QStringLiteral(",")), QStringLiteral("a,B"));
        b.Reset();
        QCOMPARE(b.Elements(), 0);
    }

    void appendWithDefaultDelimiterDoublesIt()
    {
        QVStringBuilder b;
        b.AppendElementWithDefDelim(QStringLiteral("a;b"));
        QCOMPARE(b.GetElement(0), QStringLiteral("a;b")); // no default delimiter: unchanged
        b.setDefaultDelimiter(QStringLiteral(";"));
        b.AppendElementWithDefDelim(QStringLiteral("a;b;;c"));
        // Each semicolon is doubled by itself: the single one becomes two and the pair becomes
        // four.
        QCOMPARE(b.GetElement(1), QStringLiteral("a;;b;;;;c"));
    }
};

QTEST_GUILESS_MAIN(TestStringBuilder)
#include "test_string_builder.moc"
