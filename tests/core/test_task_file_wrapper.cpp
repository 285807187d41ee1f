/*
 * Checks the enciphered form of a task file: EncryptTaskText wraps plain text in XML-like tags,
 * markers, a random line and one ciphertext line per 40 characters, and DecryptTaskReader turns a
 * reader over such text into one over the plain text. The unwrap() helper also checks the reader's
 * state, which must be untouched when the text is declined and back at the start when it is
 * accepted. The key material is shared by the whole process, so it is reset before each test.
 * Other tests damage a good file in one place at a time, or fix the random source to compare exact
 * bytes.
 */
#include "core/task_file_wrapper.h"

#include "core/key_material.h"
#include "platform/qv_error.h"
#include "core/string_reader.h"
#include "core/text_cipher.h"
#include "core/text_scramblers.h"
#include "fixed_clock.h"
#include "platform/ansi_codec.h"

#include <QStringList>
#include <QTest>

using namespace qv;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Starts with a version line of 25 characters and adds numbered lines until the length is reached,
// then cuts to it, perhaps in the middle of a line. For 95 the text grows 25, 45, 65, 85, 105 and
// loses its last 10 characters. The accented letter and the euro sign take the text beyond ASCII.
QString plainTask(int length)
{
    QString out = QStringLiteral("Quorvane File Version 1.0");
    int i = 0;
    while (out.size() < length)
        out += CrLf + QStringLiteral("STEPNAME=Step %1 \u00e9\u20ac").arg(i++);
    return out.left(length);
}

// The markers are kept as bytes and decoded here for comparison with text lines. They come from
// the current key material, so the result changes when that is replaced.
QString beginMarker()
{
    return AnsiCodec::instance().decode(KeyMaterial::current().beginMarker());
}

QString endMarker()
{
    return AnsiCodec::instance().decode(KeyMaterial::current().endMarker());
}

// Unwraps `fileText` the way the task-file reader does; std::nullopt when declined.
std::optional<QString> unwrap(const QString &fileText)
{
    // Positions count from 1. A reader in the wrong state gives a telling text instead of
    // std::nullopt, so it fails the tests that expect a refusal as well as those that expect the
    // plain text.
    QVStringReader reader(fileText);
    if (!DecryptTaskReader(reader)) {
        // Declined: the text is untouched and the reader stands at its start.
        if (reader.toString() != fileText || reader.position() != 1)
            return QStringLiteral("<declined but the reader was changed>");
        return std::nullopt;
    }
    if (reader.position() != 1)
        return QStringLiteral("<unwrapped but not at the start>");
    return reader.toString();
}

} // namespace

class TestTaskFileWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Undoes the change of key material that filesOfAnotherKeyAreDeclined() makes. QTest calls a
    // _data function before the init() of its rows, so declined_data() enciphers with whatever the
    // tests before it left in place.
    void init() { KeyMaterial::resetToDefaults(); }

    void roundTrip_data()
    {
        QTest::addColumn<int>("length");
        // The length divided by 40, rounded up: 40 gives 1, 41 gives 2, 95 gives 3, and an empty
        // text has no piece line.
        QTest::addColumn<int>("pieces");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("39") << 39 << 1;
        QTest::newRow("40, one piece") << 40 << 1;
        QTest::newRow("41, a piece and one") << 41 << 2;
        QTest::newRow("95, three lines") << 95 << 3;
        QTest::newRow("long") << 20000 << 500;
    }
    void roundTrip()
    {
        QFETCH(int, length);
        QFETCH(int, pieces);
        const QString plain = plainTask(length);
        QCOMPARE(plain.size(), length);
        const QString file = EncryptTaskText(plain);
        const QStringList lines = file.split(CrLf);
        // Four lines stand before the pieces (declaration, root tag, begin marker, random line)
        // and two after them (end marker, end tag). A text of 95 characters thus makes 9 lines.
        // Line breaks of the plain text do not add to this, as they are enciphered within the
        // pieces.
        QCOMPARE(lines.size(), 6 + pieces);
        QCOMPARE(lines[0], QStringLiteral("<?xml version=\"1.0\"?>"));
        QCOMPARE(lines[1], QStringLiteral("<quorvanefile version=\"1.1\" encrypted=\"yes\">"));
        QCOMPARE(lines[2], beginMarker());
        QCOMPARE(lines[3].size(), 40);
        QCOMPARE(lines[4 + pieces], endMarker());
        QCOMPARE(lines[5 + pieces], QStringLiteral("</quorvanefile>"));
        QVERIFY(!file.endsWith(CrLf));
        // Each line deciphers on its own to its 40 characters. The last may be shorter: for 95
        // characters, mid(80, 40) gives the remaining 15.
        for (int i = 0; i < pieces; ++i)
            QCOMPARE(DecryptText(lines[4 + i]), std::optional<QString>(plain.mid(40 * i, 40)));
        QCOMPARE(unwrap(file), std::optional<QString>(plain));
        // The task-file writer adds the final CR LF of every task file.
        QCOMPARE(unwrap(file + CrLf), std::optional<QString>(plain));
    }

    void golden()
    {
        const QString plain = QStringLiteral(
            "Quorvane File Version 1.0\r\n<QUORVANE>\r\n<GENERAL>\r\nTASKNAME=Nightly\r\n"
            "EDITPPP=+=41y=OLRQo^t\r\n</GENERAL>\r\n</QUORVANE>");
        // Fixes the random source and has to exist before the encryption; otherwise the random
        // line, and with it the expected bytes, would differ on each run.
        test::FixedRandom random(5);
        const QString file = EncryptTaskText(plain);

        // The plain text has 114 characters, so there are three ciphertext lines, for pieces of
        // 40, 40 and 34. The random line is given in hex because it holds bytes outside printable
        // ASCII.
        const QList<QByteArray> expected = {
            R"x(<?xml version="1.0"?>)x",
            R"x(<quorvanefile version="1.1" encrypted="yes">)x",
            R"x(#~~ Quorvane enciphered task begins ~~~#)x",
            HexDecode(u"3F9254209B22CAA3F231269D9436B320223E3D8EF8D637D57ACEF55D739B2648CF3256E2D336D14A"),
            R"x(hMnZ$3hJv7*KOYs%`!J9OHUktW0,T3R(3k+rJWN.]wa-a2nO33H1D6$3]q5M2.TgGn)x",
            R"x(yP%mEscZ?H{oBqSOWHI7hc-JBy;lxx4ehk$=?%(ie@XNh(@JB?1xqypS@_[v2NZ|7qP)x",
            R"x(3MS2E]xjE5Tl}p*Ng%NF,[]SbX-Ze_%Uq`7F2[mTbG)!Ll%U:X$NI+@@WkYP)x",
            R"x(#~~~ Quorvane enciphered task ends ~~~~#)x",
            R"x(</quorvanefile>)x",
        };
        // Compares the encoded bytes, the form in which the text is stored, rather than the
        // decoded characters.
        QCOMPARE(AnsiCodec::instance().encode(file), expected.join("\r\n"));
        QCOMPARE(unwrap(file), std::optional<QString>(plain));
    }

    void twoSavesDifferAndBothReadBack()
    {
        const QString plain = plainTask(300);
        const QString a = EncryptTaskText(plain);
        const QString b = EncryptTaskText(plain);
        QVERIFY(a != b);
        // Index 3 is the random line, which is drawn anew for each save.
        QVERIFY(a.split(CrLf)[3] != b.split(CrLf)[3]);
        QCOMPARE(unwrap(a), std::optional<QString>(plain));
        QCOMPARE(unwrap(b), std::optional<QString>(plain));
    }

    void unmappableCharacterIsAnError()
    {
        // The code page has no place for this character. An error is raised, so the text is not
        // saved with a substitute in its place.
        QVERIFY_THROWS_EXCEPTION(QvError, EncryptTaskText(QStringLiteral("TASKNAME=\u4e2d")));
    }

    void declined_data()
    {
        const QString plain = plainTask(95);
        const QString good = EncryptTaskText(plain) + CrLf;
        // With 95 characters the indexes are: 0 declaration, 1 root tag, 2 begin marker, 3 random
        // line, 4 to 6 pieces, 7 end marker, 8 end tag, and 9 the empty rest after the final CR
        // LF. The numbers below depend on this length.
        const QStringList lines = good.split(CrLf);
        // Both helpers work on a copy of the list, so each row has just its own damage.
        auto without = [&lines](int index) {
            QStringList l = lines;
            l.removeAt(index);
            return l.join(CrLf);
        };
        auto replaced = [&lines](int index, const QString &line) {
            QStringList l = lines;
            l[index] = line;
            return l.join(CrLf);
        };

        QTest::addColumn<QString>("file");
        QTest::newRow("plain task file") << plain + CrLf;
        QTest::newRow("empty") << QString();
        QTest::newRow("declaration only") << lines[0] + CrLf;
        QTest::newRow("end marker removed") << without(7);
        QTest::newRow("end tag removed") << without(8);
        QTest::newRow("end tag wrong") << replaced(8, QStringLiteral("</quorvane>"));
        QTest::newRow("random line empty") << replaced(3, QString());
        QTest::newRow("two blank lines first") << CrLf + CrLf + good;
        QTest::newRow("declaration with a blank") << replaced(0, lines[0] + QLatin1Char(' '));
        QTest::newRow("root tag not enciphered") << replaced(1, QStringLiteral("<quorvanefile version=\"1.1\" encrypted=\"no\">"));
        QTest::newRow("wrong begin marker") << replaced(2, endMarker());
        // The marker has 40 characters, so only its last one is missing.
        QTest::newRow("begin marker cut") << replaced(2, beginMarker().left(39));
        QTest::newRow("line that does not decipher") << replaced(5, QStringLiteral("not a ciphertext line"));
        QTest::newRow("empty piece line") << replaced(5, QString());
        // Ends 10 characters into the second piece line, so the rest of the pieces, the end marker
        // and the end tag are gone.
        QTest::newRow("truncated in a piece") << good.left(good.indexOf(lines[5]) + 10);
        // Keeps the declaration, the root tag and the begin marker with its CR LF, and nothing
        // from the random line on.
        QTest::newRow("truncated after the markers") << good.left(good.indexOf(lines[3]));
        QTest::newRow("LF instead of CR LF") << QString(good).replace(CrLf, QStringLiteral("\n"));
    }
    void declined()
    {
        QFETCH(QString, file);
        QCOMPARE(unwrap(file), std::nullopt);
    }

    void readerModeIsRestored()
    {
        const QString file = EncryptTaskText(plainTask(95));
        // Both settings are tried, as a function that always left the mode at one fixed value
        // would pass with that value alone. The accepted and the declined path each have to
        // restore it.
        for (const bool skipDouble : {false, true}) {
            QVStringReader reader(file);
            reader.setSkipDoubleDelimiters(skipDouble);
            QVERIFY(DecryptTaskReader(reader));
            QCOMPARE(reader.SkipDoubleDelimiters(), skipDouble);

            QVStringReader plain(plainTask(95));
            plain.setSkipDoubleDelimiters(skipDouble);
            QVERIFY(!DecryptTaskReader(plain));
            QCOMPARE(plain.SkipDoubleDelimiters(), skipDouble);
        }
    }

    void readerThatWasAlreadyReadStartsAgain()
    {
        const QString plain = plainTask(95);
        QVStringReader reader(EncryptTaskText(plain));
        reader.ReadNextLine();
        reader.ReadNextLine();
        // Two lines have already been read, so this succeeds only if the check goes back to the
        // start by itself. Afterwards the first line read is that of the plain text.
        QVERIFY(DecryptTaskReader(reader));
        QCOMPARE(reader.toString(), plain);
        QCOMPARE(reader.ReadNextLine(), QStringLiteral("Quorvane File Version 1.0"));
    }

    void filesOfAnotherKeyAreDeclined()
    {
        // Enciphered with the default material, before the switch to the other one below.
        const QString file = EncryptTaskText(plainTask(95));
        QByteArray text = "block_key = Zq9Xw8Vu7Ts6Rp5\nhex_key_table = " + KeyMaterial().hexKeyTable() + "\n";
        QByteArray table;
        // Writes the numbers 0 to 39 in reverse as hex bytes: i = 0 gives 39, written 27, and i =
        // 39 gives 00. Each position still occurs exactly once.
        for (int i = 0; i < 40; ++i)
            table += HexEncode(QByteArray(1, char(39 - i))).toLatin1();
        text += "position_table = " + table + "\n";
        // Takes the six default alphabets in reverse order, so alphabet_1 gets number 6 and
        // alphabet_6 number 1.
        for (int n = 1; n <= 6; ++n)
            text += QByteArray("alphabet_") + char('0' + n) + " = \"" + KeyMaterial().alphabet(7 - n) + "\"\n";
        text += "begin_marker = " + HexEncode("=== site key: enciphered task begins ===").toLatin1() + "\n";
        // The two extra signs at the end bring this marker to 40 characters, the length of the
        // begin marker.
        text += "end_marker = " + HexEncode("=== site key: enciphered task ends ===##").toLatin1() + "\n";
        const std::optional<KeyMaterial> km = KeyMaterial::parse(text);
        QVERIFY(km);
        // An empty string means that the material was accepted; without this check a refused key
        // would leave the default in force.
        QCOMPARE(KeyMaterial::setCurrent(*km), QString());
        QCOMPARE(unwrap(file), std::nullopt);
    }

    void randomLine()
    {
        for (int i = 0; i < 20; ++i) {
            const QByteArray codes = AnsiCodec::instance().encode(MakeRandomLine(40, true));
            QCOMPARE(codes.size(), 40);
            // The cast matters where char is signed: a code of 128 or more would be negative and
            // count as less than 32.
            for (const char c : codes)
                QVERIFY(uchar(c) >= 32);
        }
        bool sawControl = false;
        // Without the flag control codes may occur but need not in any one line, so up to 200
        // lines are drawn, stopping at the first that has one.
        for (int i = 0; i < 200 && !sawControl; ++i) {
            const QByteArray codes = AnsiCodec::instance().encode(MakeRandomLine(40, false));
            for (const char c : codes)
                sawControl = sawControl || uchar(c) < 32;
        }
        QVERIFY(sawControl);
        QCOMPARE(MakeRandomLine(0, true), QString());
    }
};

QTEST_GUILESS_MAIN(TestTaskFileWrapper)
#include "test_task_file_wrapper.moc"
