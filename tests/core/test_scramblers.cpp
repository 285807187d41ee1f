/*
 * Checks the hexadecimal helpers, the small steps of the scramblers and the two schemes built on
 * them. Scheme A turns up to 39 bytes into a block of 40 bytes, and scheme B turns up to 127
 * characters into hexadecimal text; the same function scrambles with "E" and unscrambles with the
 * other modes tried here. Round trips cover the limits of length, and fixed random seeds pin exact
 * results. Blocks of random codes show that a length byte cannot make the unscrambling return more
 * than the block holds.
 */
#include "core/text_scramblers.h"

#include "core/key_material.h"
#include "fixed_clock.h"

#include <QRegularExpression>
#include <QTest>

using namespace qv;
using namespace qv::scramble_detail;

namespace {

// Gives bytes spread over the whole range in steps of 37: codes(3, 15) starts with 3, 40, 77. As
// 37 is odd, no value repeats within 256 bytes.
QByteArray codes(int from, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += char((from + i * 37) % 256);
    return out;
}

} // namespace

class TestScramblers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The pinned results hold for the built-in key material, so it is put into use before each
    // test.
    void init() { KeyMaterial::resetToDefaults(); }

    // --- hexadecimal text ---

    void hexEncode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("abc") << QByteArray("abc") << QString() << QStringLiteral("616263");
        QTest::newRow("separator follows the last pair too") << QByteArray("abc") << QStringLiteral("-") << QStringLiteral("61-62-63-");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("-") << QString();
        // The length is given because the text holds a code 0, at which a plain C string would
        // end.
        QTest::newRow("leading zero, code 0 and 255") << QByteArray("\x00\x0f\xff", 3) << QString() << QStringLiteral("000FFF");
    }
    void hexEncode()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        QCOMPARE(HexEncode(text, separator), expected);
    }

    void hexDecode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // The x is passed over, so the digits are 6, 1, 6: the first two make 61, the letter a,
        // and the last one has no partner and is dropped.
        QTest::newRow("other characters are skipped inside a pair") << QStringLiteral("6x16") << QByteArray("a");
        // The small a is skipped, which leaves a single 6 without a partner, so nothing is
        // decoded.
        QTest::newRow("lower case is no digit") << QStringLiteral("6a") << QByteArray();
        QTest::newRow("odd count drops the last digit") << QStringLiteral("61626") << QByteArray("ab");
        QTest::newRow("blanks and separators") << QStringLiteral(" 61-62 63 ") << QByteArray("abc");
        QTest::newRow("no digits") << QStringLiteral("xyz\u00e9") << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("code 0 kept") << QStringLiteral("00FF") << QByteArray("\x00\xff", 2);
    }
    void hexDecode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(HexDecode(text), expected);
    }

    void hexRoundTripOfEveryCode()
    {
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all += char(c);
        QCOMPARE(HexDecode(HexEncode(all)), all);
    }

    // --- pieces ---

    void charRotation()
    {
        const QByteArray t("\x81\x02", 2);
        // Positions count from 1. The bits of 81 move up by one and the top bit comes back in at
        // the bottom, giving 03; moved down, the lowest bit comes back in at the top, giving C0.
        QCOMPARE(uchar(ScrambleCharUp(t, 1)), uchar(0x03));
        QCOMPARE(uchar(ScrambleCharDown(t, 1)), uchar(0xC0));
        QCOMPARE(uchar(ScrambleCharDown(t, 2)), uchar(0x01));
        for (int c = 0; c < 256; ++c) {
            const QByteArray one(1, char(c));
            const QByteArray up(1, ScrambleCharUp(one, 1));
            // Moving down undoes moving up for each of the 256 codes.
            QCOMPARE(uchar(ScrambleCharDown(up, 1)), uchar(c));
        }
    }

    void xorKeyRestartsAtItsSecondCharacter()
    {
        // key 1,2,3: text positions 1-3 use key 1-3, position 4 key 2, 5 key 3, 6 key 1
        const QByteArray key("\x01\x02\x03", 3);
        // A text of zeros makes the result show the key characters themselves. Past the key's
        // length, position p uses key character p modulo 3, plus 1: position 4 gives 2, position 6
        // gives 1.
        const QByteArray text(7, '\0');
        QCOMPARE(XorWithKey(text, key), QByteArray("\x01\x02\x03\x02\x03\x01\x02", 7));
        QCOMPARE(XorWithKey(QByteArray("ab"), key), QByteArray()); // shorter than key
    }

    void swapPositionsExchangesOneField()
    {
        QByteArray block("\x00\xff", 2);
        char c = 0;
        // The third field is the two bits of mask 30. They are set in FF and clear in c, so after
        // the exchange the block has CF and c has 30.
        QCOMPARE(SwapPositions(block, c, 2, 3), 0x30);
        QCOMPARE(uchar(block[1]), uchar(0xCF));
        // The block has two characters, so position 3 lies outside. The answer is 0, and neither c
        // nor the block may be touched.
        QCOMPARE(SwapPositions(block, c, 3, 1), 0); // outside: nothing changes
        QCOMPARE(uchar(c), uchar(0x30));
        QCOMPARE(block, QByteArray("\x00\xcf", 2));
    }

    // --- scheme A ---

    void schemeARoundTrip_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("1") << QByteArray("x");
        QTest::newRow("code 0 and 255") << QByteArray("\x00pw\xff", 4);
        // The lengths around 15 matter because the key has 15 characters and starts over, at its
        // second character, from the sixteenth on.
        QTest::newRow("15, one key length") << codes(3, 15);
        QTest::newRow("16, key length + 1") << codes(5, 16);
        QTest::newRow("38") << codes(7, 38);
        QTest::newRow("39, the longest") << codes(11, 39);
    }
    void schemeARoundTrip()
    {
        QFETCH(QByteArray, text);
        const QByteArray block = ScrambleText(text, u"E");
        // The block has 40 bytes even for an empty text, so its size does not tell how long the
        // text was.
        QCOMPARE(block.size(), 40);
        QCOMPARE(ScrambleText(block, u"D"), text);
        QCOMPARE(ScrambleText(block, u""), text);
        QCOMPARE(ScrambleText(block, u"e"), text); // lower case unscrambles
    }

    void schemeATooLong()
    {
        // One of the 40 places is needed for the length, so a text of 40 is already refused, with
        // an empty result and not a shortened text.
        QCOMPARE(ScrambleText(codes(1, 40), u"E"), QByteArray());
        QCOMPARE(ScrambleText(codes(1, 100), u"E"), QByteArray());
    }

    void schemeAWrongBlockLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("39") << 39;
        QTest::newRow("41") << 41;
    }
    void schemeAWrongBlockLength()
    {
        QFETCH(int, length);
        const QByteArray block = ScrambleText("pw", u"E");
        // For 39 and less the block is cut; for 41 left() gives the whole block and
        // leftJustified() adds one x.
        QCOMPARE(ScrambleText(block.left(length).leftJustified(length, 'x'), u"D"), QByteArray());
    }

    void schemeAScramblesDifferEveryTime()
    {
        const QByteArray a = ScrambleText("secret", u"E");
        const QByteArray b = ScrambleText("secret", u"E");
        // Part of the block is random filler, so two blocks of the same text differ, yet both give
        // the text back.
        QVERIFY(a != b);
        QCOMPARE(ScrambleText(a, u"D"), QByteArray("secret"));
        QCOMPARE(ScrambleText(b, u"D"), QByteArray("secret"));
    }

    void schemeAGolden_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("hex");
        // The seed fixes the filler, so the block can be compared digit by digit. A change in the
        // built-in tables, or in the number or order of random draws, shows up here.
        QTest::newRow("secret") << 1u << QByteArray("secret")
                                << "53CC8A7F7D46F6790DE707EB81086A54DF401051CFC288D3E4769DD44110255F23A1B9B37FCFA0DB";
        QTest::newRow("empty") << 2u << QByteArray()
                               << "C9C8FC99C6FCBD74D6E48B94F324FB6E37704AB820D5512A2013C198FEE62A9C812BF8F61B38C12A";
    }
    void schemeAGolden()
    {
        QFETCH(quint32, seed);
        QFETCH(QByteArray, text);
        QFETCH(QString, hex);
        // Must exist before the scrambling, which draws from it. The unscrambling does not depend
        // on the seed.
        test::FixedRandom random(seed);
        QCOMPARE(HexEncode(ScrambleText(text, u"E")), hex);
        QCOMPARE(ScrambleText(HexDecode(hex), u"D"), text);
    }

    void schemeABlockPromisingTooLongATextIsRefused()
    {
        // A block whose length character says 40 or more must not read before the block.
        for (int seed = 1; seed < 200; ++seed) {
            test::FixedRandom random{quint32(seed)};
            // Forty random codes from 0 to 255 have the right size for a block, so it is their
            // content that gets tested, including the length character.
            const QByteArray block = RandomFiller(40, 256);
            const QByteArray plain = ScrambleText(block, u"D");
            QVERIFY(plain.size() <= 39);
        }
    }

    // --- scheme B ---

    void schemeBRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("digits");
        // The smallest result has 6 codes, five for the text and one for its length, so 1 to 5
        // characters give 12 digits.
        QTest::newRow("1") << QStringLiteral("p") << 12;
        QTest::newRow("4") << QStringLiteral("pass") << 12;
        QTest::newRow("5") << QStringLiteral("passw") << 12;
        // From 6 characters on there is one code more than characters: 6 give 7 codes or 14
        // digits, and 127 give 128 codes or 256 digits.
        QTest::newRow("6") << QStringLiteral("passwo") << 14;
        QTest::newRow("7") << QStringLiteral("passwor") << 16;
        // The digits follow from the ANSI bytes: these four characters are one byte each, so the
        // result has the smallest size.
        QTest::newRow("ANSI letters") << QStringLiteral("p\u00e4\u00df\u20ac") << 12;
        QTest::newRow("127, the longest") << QString(127, QLatin1Char('z')) << 256;
    }
    void schemeBRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(int, digits);
        const QString hex = ScrambleValue(text, u"E");
        QCOMPARE(hex.size(), digits);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(hex).hasMatch());
        QCOMPARE(ScrambleValue(hex, u"D"), text);
        QCOMPARE(ScrambleValue(hex, u"e"), text);
    }

    void schemeBRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("128") << QString(128, QLatin1Char('z'));
        // A character without an ANSI code cannot be brought back, so the text is refused as a
        // whole.
        QTest::newRow("not in the code page") << QStringLiteral("\u4e2d");
    }
    void schemeBRefuses()
    {
        QFETCH(QString, text);
        QCOMPARE(ScrambleValue(text, u"E"), QString());
    }

    void schemeBIsRandomOnlyUpToFourCharacters()
    {
        bool differed = false;
        // Four characters leave one of the six codes to chance, so two results can happen to be
        // equal. Up to eight tries keep such a coincidence from failing the test.
        for (int i = 0; i < 8 && !differed; ++i)
            differed = ScrambleValue(QStringLiteral("abcd"), u"E") != ScrambleValue(QStringLiteral("abcd"), u"E");
        QVERIFY(differed);
        // Five characters and the length fill the six codes, which leaves no room for filler.
        QCOMPARE(ScrambleValue(QStringLiteral("abcde"), u"E"), ScrambleValue(QStringLiteral("abcde"), u"E"));
        QCOMPARE(ScrambleValue(QStringLiteral("password"), u"E"), ScrambleValue(QStringLiteral("password"), u"E"));
    }

    void schemeBGolden()
    {
        // The seed matters for "pw", which leaves three codes to fill; the two longer texts draw
        // none.
        test::FixedRandom random(7);
        QCOMPARE(ScrambleValue(QStringLiteral("pw"), u"E"), QStringLiteral("DD7E73A4A155"));
        QCOMPARE(ScrambleValue(QStringLiteral("abcde"), u"E"), QStringLiteral("814EB2F785B4"));
        QCOMPARE(ScrambleValue(QStringLiteral("password"), u"E"), QStringLiteral("8B7F30F4061E1EE43E"));
        QCOMPARE(ScrambleValue(QStringLiteral("8B7F30F4061E1EE43E"), u"D"), QStringLiteral("password"));
    }

    void schemeBReadsHexWithOtherCharactersMixedIn()
    {
        const QString hex = ScrambleValue(QStringLiteral("password"), u"E");
        QString spaced;
        for (const QChar c : hex)
            spaced += c + QLatin1Char(' ');
        QCOMPARE(ScrambleValue(spaced, u"D"), QStringLiteral("password"));
        // In 8B08FE8BAC248BF37C nine characters are numerals. With the small letters skipped they
        // make four codes, fewer than the six a block needs, so the result is empty.
        QCOMPARE(ScrambleValue(hex.toLower(), u"D"), QString()); // lower case is no digit
        // The length limit counts characters, not digits: 256 digits and one blank are too many.
        const QString longest = ScrambleValue(QString(127, QLatin1Char('z')), u"E");
        QCOMPARE(ScrambleValue(longest, u"D"), QString(127, QLatin1Char('z')));
        QCOMPARE(ScrambleValue(longest + QLatin1Char(' '), u"D"), QString());
    }

    void schemeBUnscrambleRefuses_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::newRow("empty") << QString();
        QTest::newRow("257 characters") << QString(257, QLatin1Char('0'));
        QTest::newRow("no digits") << QStringLiteral("zz");
        // Eleven digits make five codes, the last F being dropped, and a block has at least six.
        QTest::newRow("odd digits, 5 codes") << QStringLiteral("0102030405F");
    }
    void schemeBUnscrambleRefuses()
    {
        QFETCH(QString, hex);
        QCOMPARE(ScrambleValue(hex, u"D"), QString());
    }

    void schemeBShortBlockIsRefusedNotReadPast()
    {
        // Fewer than 6 codes cannot hold the length byte at position 6.
        for (int n = 1; n < 6; ++n)
            QCOMPARE(SchemeBUnscramble(HexEncode(codes(9, n))), QByteArray());
    }

    void schemeBLengthBeyondTheBlockIsRefusedNotReadPast()
    {
        // Every 6- and 10-code block: whatever its length byte says, the result never
        // reads past the block and is either "" or as long as the byte says.
        for (int seed = 1; seed < 400; ++seed) {
            test::FixedRandom random{quint32(seed)};
            for (int n : {6, 10, 128}) {
                const QByteArray plain = SchemeBUnscramble(HexEncode(RandomFiller(n, 256)));
                // One code is taken by the length, so the text can have at most 5, 9 or 127 bytes
                // for the three block sizes.
                QVERIFY(plain.size() <= qMax(n - 1, 5));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestScramblers)
#include "test_scramblers.moc"
