/*
 * Checks how a combo box value that starts with the ComboFromFile prefix is replaced by the lines
 * of the file it names, while other values pass through unchanged. The tests go from recognising
 * the prefix, through resolving a value, to splitting lines and limiting the file size. A slot
 * ending in _data fills a table, and QtTest runs the slot without that ending once per row, so
 * column names and types must agree between the two. The later tests write their own files into a
 * temporary folder; resolve reads one from the test data.
 */
#include "core/combo_items.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class TestComboItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isComboFromFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("reference");
        // The prefix alone is no reference: at least one character has to follow it, and a single
        // x is enough.
        QTest::newRow("bare prefix") << "ComboFromFile/:" << false;
        QTest::newRow("path") << "ComboFromFile/:/data/c.txt" << true;
        QTest::newRow("one character") << "ComboFromFile/:x" << true;
        QTest::newRow("other case") << "comboFromFile/:/data/c.txt" << false;
        QTest::newRow("items") << "Red\nGreen" << false;
        QTest::newRow("prefix later") << " ComboFromFile/:/c.txt" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isComboFromFile()
    {
        QFETCH(QString, value);
        QFETCH(bool, reference);
        QCOMPARE(IsComboFromFile(value), reference);
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("firstLineOnly");
        QTest::addColumn<QString>("items");
        const QString colours = ComboFromFilePrefix + test::dataPath(QStringLiteral("combo_items/colours.txt"));
        QTest::newRow("all lines") << colours << false << "Red\nGreen\nBlue";
        QTest::newRow("first line") << colours << true << "Red";
        QTest::newRow("bare prefix stays") << "ComboFromFile/:" << false << "ComboFromFile/:";
        QTest::newRow("other case stays") << "comboFromFile/:x" << false << "comboFromFile/:x";
        // Without the slash before the colon this is not the prefix, so the text comes back
        // unchanged. The next row has the real prefix, and there a missing file gives empty text.
        QTest::newRow("missing file") << "ComboFromFile:/no/such/file.txt" << false << "ComboFromFile:/no/such/file.txt";
        QTest::newRow("missing file, prefix") << "ComboFromFile/:/no/such/file.txt" << false << "";
        QTest::newRow("a folder") << ComboFromFilePrefix + test::dataDir() << false << "";
        // firstLineOnly acts on file contents only; plain items keep both lines although it is
        // true.
        QTest::newRow("plain items") << "A\nB" << true << "A\nB";
    }
    void resolve()
    {
        QFETCH(QString, value);
        QFETCH(bool, firstLineOnly);
        QFETCH(QString, items);
        QCOMPARE(ResolveComboFromFile(value, firstLineOnly), items);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("items");
        QTest::newRow("crlf, no final end") << QByteArray("a\r\nb") << "a\nb";
        // A line end at the end of the file closes the last line and adds no empty one, but an
        // empty line in the middle is kept.
        QTest::newRow("lf") << QByteArray("a\nb\n") << "a\nb";
        QTest::newRow("cr") << QByteArray("a\rb\r") << "a\nb";
        QTest::newRow("empty line inside") << QByteArray("a\r\n\r\nb\r\n") << "a\n\nb";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("one end only") << QByteArray("\r\n") << "";
        // The single bytes E9 and EF do not form valid UTF-8 here; they have to be read in the
        // ANSI code page, where they are é and ï.
        QTest::newRow("ansi") << QByteArray("Caf\xe9\r\nNa\xefve") << QString::fromUtf8("Café\nNaïve");
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, items);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("items.txt"));
        QVERIFY(test::writeAll(path, bytes));
        QCOMPARE(LoadLinesFromFile(path, false), items);
    }

    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("exactly the limit") << MaxComboFileSize << true;
        QTest::newRow("one byte more") << MaxComboFileSize + 1 << false;
    }
    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        QByteArray bytes("first\r\n");
        // "first" and its CRLF take 7 bytes, so size - 7 fill bytes make the file exactly size
        // bytes long.
        bytes += QByteArray(size - bytes.size(), 'x');
        QVERIFY(test::writeAll(path, bytes));
        const QString value = ComboFromFilePrefix + path;
        QCOMPARE(ResolveComboFromFile(value, true), read ? QStringLiteral("first") : QString());
        // CRLF turns into a single \n, so an accepted file yields one character less than it has
        // bytes. A file over the limit yields nothing, not a shortened text.
        QCOMPARE(ResolveComboFromFile(value, false).size(), read ? qsizetype(size - 1) : 0);
    }
};

QTEST_GUILESS_MAIN(TestComboItems)
#include "test_combo_items.moc"
