/*
 * Checks the text cipher and the edit-password digest, from the small building blocks up to the
 * whole calls. The first tests pin single steps such as bit-pair moves, key scrambling, the
 * rolling XOR, the salt header and the byte-to-text code. The next group encrypts and decrypts
 * whole texts, compares against fixed ciphertexts and feeds the decoder damaged input. The last
 * group covers the digest's length, characters and exact values. The tests share the global key
 * material, which is reset before each of them, and some replace the global random source for
 * their own duration to get repeatable results.
 */
#include "core/text_cipher.h"

#include "core/key_material.h"
#include "platform/qv_error.h"
#include "fixed_clock.h"

#include <QSet>
#include <QTest>

using namespace qv;
using namespace qv::cipher_detail;

namespace {

// Steps of 7 through 26 letters visit every letter before repeating, since the two numbers have no
// common factor: A, H, O, V, C and so on. Neighbours differ, so a lost or shifted character shows
// up in a comparison.
QString sampleText(int length)
{
    QString out;
    for (int i = 0; i < length; ++i)
        out += QChar(u'A' + (i * 7) % 26);
    return out;
}

// Every character the six alphabets hold.
QSet<QChar> alphabetCharacters()
{
    // Alphabets are numbered from 1, so the loop includes AlphabetCount itself.
    QSet<QChar> all;
    for (int n = 1; n <= KeyMaterial::AlphabetCount; ++n)
        for (const char c : KeyMaterial::current().alphabet(n))
            all.insert(QLatin1Char(c));
    return all;
}

// The expected text length for a number of bytes, worked out apart from the code under test. Three
// bytes make four characters, a remainder of one adds two and a remainder of two adds three; no
// bytes still give one character. Forty bytes give 4 * 13 + 2 = 54, eight give 4 * 2 + 3 = 11.
int bodyLength(int bytes)
{
    if (bytes == 0)
        return 1;
    return 4 * (bytes / 3) + (bytes % 3 == 1 ? 2 : bytes % 3 == 2 ? 3 : 0);
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. The test body then runs once per row.
class TestCipher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so that key material changed
    // elsewhere cannot leak into a result.
    void init() { KeyMaterial::resetToDefaults(); }

    // --- pieces ---

    void getBitPair()
    {
        // Bytes count from 1 and bit pairs from 1 at the low end to 4 at the top. 0xC4 is 11 00 01
        // 00: pair 4 is 3 and goes to the same place in the target, turning 0x01 into 0xC1. Pair 2
        // is 1 and makes it 0xC5. Byte 2 does not exist, so the third call returns 0 and leaves
        // the target alone.
        char target = 0x01;
        QCOMPARE(GetBitPair(QByteArray("\xC4", 1), target, 1, 4), 3);
        QCOMPARE(uchar(target), uchar(0xC1));
        QCOMPARE(GetBitPair(QByteArray("\xC4", 1), target, 1, 2), 1);
        QCOMPARE(GetBitPair(QByteArray("\xC4", 1), target, 2, 1), 0); // outside
        QCOMPARE(uchar(target), uchar(0xC5));
    }

    void swapBitPairs()
    {
        // The lowest pairs of both bytes change places: 0x0F gives up 11 and becomes 0x0C, 0xF0
        // takes it and becomes 0xF3. The return value is the second byte after the swap.
        QByteArray t("\x0F\xF0", 2);
        QCOMPARE(SwapBitPairs(t, 1, 2, 1), 0xF3);
        QCOMPARE(t, QByteArray("\x0C\xF3", 2));
        QCOMPARE(SwapBitPairs(t, 1, 3, 1), 0); // outside: nothing changes
        QCOMPARE(t, QByteArray("\x0C\xF3", 2));
    }

    // The counter is passed by reference and moves on by one per call, so successive blocks of one
    // text are scrambled differently.
    void scrambleKeyBlockAdvancesTheCounter()
    {
        qint64 counter = 5;
        const QByteArray k = ScrambleKeyBlock("abcd", counter);
        QCOMPARE(counter, qint64(6));
        QCOMPARE(k.size(), 4);
    }

    // Within each row all four bytes change by the same XOR mask, and the mask stays inside one
    // bit pair. "abcd" after 5 changes by 0x03, after 8 by 0x02; the row for field 4 changes by
    // 0xC0 and the one for field 3 by 0x20. In the reversing row the mask comes to zero, so the
    // key returns unchanged. Lengths are given explicitly because some keys contain a zero byte.
    void scrambleKeyBlockValues_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<qint64>("counter"); // before the call
        QTest::addColumn<QByteArray>("scrambled");
        QTest::newRow("abcd after 5") << QByteArray("abcd") << qint64(5) << QByteArray("\x62\x61\x60\x67", 4);
        QTest::newRow("abcd after 8") << QByteArray("abcd") << qint64(8) << QByteArray("\x63\x60\x61\x66", 4);
        QTest::newRow("second pair reverses the first") << QByteArray("\xff\x00\xf0\x0f", 4) << qint64(2)
                                                        << QByteArray("\xff\x00\xf0\x0f", 4);
        QTest::newRow("field 1") << QByteArray("\xff\x00\xf0\x0f", 4) << qint64(1) << QByteArray("\xfc\x03\xf3\x0c", 4);
        QTest::newRow("field 4") << QByteArray("\xff\x00\xf0\x0f", 4) << qint64(3) << QByteArray("\x3f\xc0\x30\xcf", 4);
        QTest::newRow("field 3") << QByteArray("\x1a\x2b\x3c\x4d", 4) << qint64(9) << QByteArray("\x3a\x0b\x1c\x6d", 4);
        QTest::newRow("positions 3 and 4") << QByteArray("\x12\x34\x56\x78", 4) << qint64(12)
                                           << QByteArray("\x32\x14\x76\x58", 4);
    }
    void scrambleKeyBlockValues()
    {
        QFETCH(QByteArray, key);
        QFETCH(qint64, counter);
        QFETCH(QByteArray, scrambled);
        // The counter is changed by the call below, so its old value has to be kept for the second
        // check.
        const qint64 before = counter;
        QCOMPARE(ScrambleKeyBlock(key, counter), scrambled);
        QCOMPARE(counter, before + 1);
    }

    // The first twelve codes all meet the starting key bytes, as the first two scrambles leave
    // this key as it was. Only the thirteenth shows a change: 0x6B became 0x73, so its key byte
    // was 0x18 where the key began with 0x1A. A text of twelve characters would not notice a
    // missing scramble.
    void rollingKeyValues()
    {
        // Thirteen codes: three whole key blocks (re-scrambled after each) and one more.
        QCOMPARE(XorWithRollingKey("Quorvane task", QByteArray("\x1a\x2b\x3c\x4d", 4)),
                 QByteArray("\x4b\x5e\x53\x3f\x6c\x4a\x52\x28\x3a\x5f\x5d\x3e\x73"));
    }

    void rollingKeyIsItsOwnInverse_data()
    {
        QTest::addColumn<int>("length");
        // The lengths lie on and around multiples of the four-byte key block, where the key is
        // scrambled again, and include the empty text.
        for (int n : {0, 1, 3, 4, 5, 8, 9, 40, 255})
            QTest::addRow("%d", n) << n;
    }
    void rollingKeyIsItsOwnInverse()
    {
        QFETCH(int, length);
        QByteArray text;
        // 31 is odd, so the 255 codes of the longest text are all different, with zero and values
        // above 127 among them.
        for (int i = 0; i < length; ++i)
            text += char(i * 31);
        const QByteArray key("\x1a\x2b\x3c\x4d", 4);
        const QByteArray once = XorWithRollingKey(text, key);
        QCOMPARE(once.size(), text.size());
        // This holds only if each call starts again from the given key and a fresh counter. Any
        // state carried from one call to the next would break the way back.
        QCOMPARE(XorWithRollingKey(once, key), text);
    }

    // Both halves of each salt byte must lie between 1 and 14. The 400 bytes give 800 halves,
    // enough for a forbidden 0 or 15 to turn up if the generator allowed it.
    void saltHasNoZeroOrFullNibble()
    {
        const QByteArray salt = MakeRandomBytes(400);
        for (const char c : salt) {
            const int hi = uchar(c) >> 4, lo = uchar(c) & 15;
            QVERIFY(hi >= 1 && hi <= 14 && lo >= 1 && lo <= 14);
        }
    }

    void saltHeaderRoundTrip()
    {
        for (int i = 0; i < 50; ++i) {
            SaltBytes salt{};
            const QByteArray header = EncodeSaltHeader(salt);
            QCOMPARE(header.size(), 6);
            // The comparison uses the salt as EncodeSaltHeader left it, not the zeros it was
            // declared with.
            QCOMPARE(DecodeSaltHeader(header), std::optional<SaltBytes>(salt));
        }
    }

    // The sizes cover no bytes, each remainder of a division by three, and one full group with a
    // byte over. The expected text lengths are 1, 2, 3, 4 and 6.
    void bodyCodeRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("1") << QByteArray("\xff", 1);
        QTest::newRow("2") << QByteArray("\xc0\x7f", 2);
        QTest::newRow("3") << QByteArray("\x00\x80\xff", 3);
        QTest::newRow("4") << QByteArray("\x41\xc1\x01\xfe", 4);
    }
    void bodyCodeRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        // The fill goes into bits that carry no data, so neither the length nor the decoded bytes
        // may depend on it.
        for (const bool randomFill : {false, true}) {
            const QByteArray text = EncodeBytesAsText(bytes, randomFill);
            QCOMPARE(text.size(), bodyLength(int(bytes.size())));
            QCOMPARE(DecodeTextAsBytes(text), std::optional<QByteArray>(bytes));
        }
    }

    // --- cipher ---

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("1") << QStringLiteral("a");
        QTest::newRow("2") << QStringLiteral("ab");
        QTest::newRow("3") << QStringLiteral("abc");
        QTest::newRow("4") << QStringLiteral("abcd");
        QTest::newRow("39") << sampleText(39);
        QTest::newRow("40, one piece") << sampleText(40);
        QTest::newRow("41, a piece and one") << sampleText(41);
        QTest::newRow("long") << sampleText(3000);
        // QStringLiteral takes its length from the literal itself, so the zero character in the
        // middle is part of the text and does not end it.
        QTest::newRow("ANSI and controls") << QStringLiteral("\u00e9\u20ac\r\n\t\u0000\u00ff\"'\\<&>");
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        const QString c = EncryptText(text);
        // Counting characters as bytes is right here because each character in the table, the euro
        // sign included, becomes a single byte in the ANSI code page.
        const qsizetype bytes = text.size();
        // A ciphertext is twelve header characters, the body and up to four extra header
        // characters. Whatever remains after taking off the first two must lie in that range.
        const qsizetype extra = c.size() - 12 - bodyLength(int(bytes));
        QVERIFY2(extra >= 0 && extra <= 4, qPrintable(QString::number(c.size())));
        QCOMPARE(DecryptText(c), std::optional<QString>(text));
        const QSet<QChar> allowed = alphabetCharacters();
        for (const QChar ch : c)
            QVERIFY(allowed.contains(ch));
    }

    // Forty bytes make a body of 54; with the twelve header characters that is 66, and the extra
    // ones bring it to 70 at the most. The number of extras varies by call, hence the repeats.
    void pieceOfFortyGivesSixtySixToSeventy()
    {
        for (int i = 0; i < 50; ++i) {
            const qsizetype n = EncryptText(sampleText(40)).size();
            QVERIFY(n >= 66 && n <= 70);
        }
    }

    // Even an empty text has a body of one character, so the range starts at 12 + 1 = 13.
    void emptyTextGivesThirteenToSeventeen()
    {
        for (int i = 0; i < 50; ++i) {
            const qsizetype n = EncryptText(QString()).size();
            QVERIFY(n >= 13 && n <= 17);
        }
    }

    // The random salt makes two results differ, yet each carries what is needed to decrypt it by
    // itself.
    void sameTextTwiceDiffers()
    {
        const QString a = EncryptText(QStringLiteral("Quorvane"));
        const QString b = EncryptText(QStringLiteral("Quorvane"));
        QVERIFY(a != b);
        QCOMPARE(DecryptText(a), std::optional<QString>(QStringLiteral("Quorvane")));
        QCOMPARE(DecryptText(b), std::optional<QString>(QStringLiteral("Quorvane")));
    }

    void golden_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cipher");
        QTest::newRow("Quorvane") << 3u << QStringLiteral("Quorvane") << QStringLiteral("N(Xte@{!mpRjM%[n%Hae77q2P");
        QTest::newRow("empty") << 4u << QString() << QStringLiteral("`7yPP8KYtvE+P$");
    }
    void golden()
    {
        QFETCH(quint32, seed);
        QFETCH(QString, text);
        QFETCH(QString, cipher);
        // While this object lives, the random source gives the sequence of the seed, so it must
        // exist before EncryptText is called. The expected text depends on the order and number of
        // random draws: drawing once more breaks this test even though a round trip would still
        // work.
        test::FixedRandom random(seed);
        QCOMPARE(EncryptText(text), cipher);
        QCOMPARE(DecryptText(cipher), std::optional<QString>(text));
    }

    // In the row names t is the number of extra header characters and the rest describes the text.
    // The length follows from both: "t=2, 1" has 12 + 2 + 2 = 16 characters. Because EncryptText
    // is not involved, a mistake shared by both directions shows up here, while a round trip would
    // hide it.
    void decryptsCiphertextOfEveryHeaderLength_data()
    {
        // Ciphertexts made by hand from the layout rules with the built-in alphabets, one
        // or two for each count of extra header characters.
        const QString forty = QStringLiteral("Quorvane task line of forty characters!!");
        const QString ansi = QStringLiteral("\u00e9\u00ff\u0000\u20ac<&>\"'");
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QString>("text");
        QTest::newRow("t=0, 40") << QStringLiteral("Q%T/vOsat`!9Br4dK/n^$x7o$$+v]o0ZEGKaKoSJBcgSt={NBW;K]M;!i0V4FUq2Rn") << forty;
        QTest::newRow("t=1, empty") << QStringLiteral("k922NKmH^X@Mq$") << QString();
        QTest::newRow("t=1, ANSI") << QStringLiteral("N}Qq,bRH^[tCm+;`?Hd+gSTE$") << ansi;
        QTest::newRow("t=2, 1") << QStringLiteral("Qy*iuVf6aag/%W@$") << QStringLiteral("a");
        QTest::newRow("t=2, 40") << QStringLiteral("j7mnj$d!K]kNMo*C/Qa](jYV.[YSM8KHYk-}pgCNK$Qxn%)JyYd^(c!t]QQvn?zm+g4n") << forty;
        QTest::newRow("t=3, 2") << QStringLiteral("Q$yXKv/e1WR-zdbJt$") << QStringLiteral("ab");
        QTest::newRow("t=3, ANSI") << QStringLiteral("je:mtsa^{eS@$Y8kXSY;a:4}F_q") << ansi;
        QTest::newRow("t=4, 3") << QStringLiteral("`xa%sh2eqYwj@!jx@,iP") << QStringLiteral("abc");
        QTest::newRow("t=4, 40") << QStringLiteral("iTI{]V/mx.zqLYNzkIl7Bpjku,7*?OZj`bK]F[y1LyGr]JtqLkG6?CyPeI+hC_V6]e$X}q") << forty;
    }
    void decryptsCiphertextOfEveryHeaderLength()
    {
        QFETCH(QString, cipher);
        QFETCH(QString, text);
        QCOMPARE(DecryptText(cipher), std::optional<QString>(text));
    }

    // A character outside the ANSI code page has to stop the encryption; replacing it silently
    // would lose part of the text for good.
    void unmappableCharacterIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(QvError, EncryptText(QStringLiteral("\u4e2d")));
    }

    void malformedCiphertext_data()
    {
        // Encrypted afresh on each run, so the damaged rows start from a different ciphertext
        // every time. It is const, and the rows that replace a character work on a copy because
        // replace() changes the string in place.
        const QString good = EncryptText(QStringLiteral("Quorvane"));
        QTest::addColumn<QString>("cipher");
        QTest::newRow("empty") << QString();
        QTest::newRow("1") << good.left(1);
        QTest::newRow("11, shorter than any header") << good.left(11);
        QTest::newRow("blanks") << QString(30, QLatin1Char(' '));
        QTest::newRow("quote") << QString(good).replace(0, 1, QLatin1Char('"'));
        QTest::newRow("beyond ASCII") << QString(good).replace(7, 1, QChar(0xe9));
        QTest::newRow("line break") << QString(good).replace(8, 1, QLatin1Char('\n'));
        QTest::newRow("a begin marker") << QStringLiteral("#~~ Quorvane enciphered task begins ~~~#");
    }
    void malformedCiphertext()
    {
        QFETCH(QString, cipher);
        // Bad ciphertext is reported as an empty optional without an exception, unlike bad plain
        // text, which makes EncryptText throw.
        QCOMPARE(DecryptText(cipher), std::nullopt);
    }

    void truncatedCiphertextNeverReadsOutsideIt()
    {
        // Every cut of a real ciphertext either fails or gives some text, without reading
        // past either end (the sanitizer build watches this one).
        const QString good = EncryptText(sampleText(40));
        // These cuts take characters off the end. The results are discarded on purpose, as a cut
        // may happen to give some text.
        for (qsizetype n = 0; n <= good.size(); ++n)
            (void)DecryptText(good.left(n));
        // These cuts take characters off the front, so other characters land in the header places
        // and the decoder works from wrong positions.
        for (qsizetype n = 0; n <= good.size(); ++n)
            (void)DecryptText(good.right(n));
    }

    void alphabetNoiseNeverReadsOutsideTheText()
    {
        // Texts made only of alphabet characters get past the lookups and exercise every
        // place the decoder reads; each either fails or deciphers to something.
        const QByteArray pool = KeyMaterial::current().alphabet(1) + KeyMaterial::current().alphabet(3);
        // Replaces the source that RandomSource::instance() returns, so the same 3000 texts come
        // up on every run and a failure can be repeated.
        test::FixedRandom random{11};
        for (int i = 0; i < 3000; ++i) {
            QString text;
            // Gives 0 to 39 characters, which includes texts shorter than the twelve-character
            // header.
            const int n = int(RandomSource::instance().bounded(40));
            for (int k = 0; k < n; ++k)
                text += QLatin1Char(pool[int(RandomSource::instance().bounded(quint32(pool.size())))]);
            (void)DecryptText(text);
        }
    }

    void headerShorterThanItsExtraCharactersIsRefused()
    {
        // Twelve characters whose first ones ask for extra header characters: the places
        // behind the body would lie before the text.
        const KeyMaterial &km = KeyMaterial::current();
        // All twelve places get a valid character first, and then the ones that decide the count
        // are set. The refusal must therefore come from the length, not from a failed lookup.
        QByteArray c(12, km.alphabet(2)[0]);
        c[0] = km.alphabet(5)[4]; // r1 = 4: x holds 4, t = 4
        c[3] = km.alphabet(3)[0];
        c[5] = km.alphabet(1)[0];
        int extra = -1;
        // Both levels are checked: the header decoder itself refuses, and DecryptText passes the
        // refusal on.
        QCOMPARE(DecodeHeaderText(c, extra), std::nullopt);
        QCOMPARE(DecryptText(QString::fromLatin1(c)), std::nullopt);
    }

    void saltHeaderOutsideTheFourPlacesIsRefused()
    {
        SaltBytes salt{};
        QByteArray header = EncodeSaltHeader(salt);
        // Just one character of a valid header is changed, so nothing else can be the cause of the
        // refusal.
        header[0] = KeyMaterial::current().alphabet(6)[63]; // would need a fifth byte
        QCOMPARE(DecodeSaltHeader(header), std::nullopt);
    }

    // --- edit-password digest ---

    void digestLengths_data()
    {
        // Passwords of up to eight characters share the shortest digest, 13 characters; beyond
        // that the length grows by about four characters for every three of the password. The rows
        // on both sides of eight guard that boundary.
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << QString() << 13;
        QTest::newRow("1") << QStringLiteral("a") << 13;
        QTest::newRow("7") << QStringLiteral("abcdefg") << 13;
        QTest::newRow("8") << QStringLiteral("abcdefgh") << 13;
        QTest::newRow("9") << QStringLiteral("abcdefghi") << 15;
        QTest::newRow("10") << QStringLiteral("abcdefghij") << 16;
        QTest::newRow("11") << QStringLiteral("abcdefghijk") << 17;
        QTest::newRow("254") << QString(254, QLatin1Char('p')) << 341;
        QTest::newRow("300, beyond the dialogs") << QString(300, QLatin1Char('p')) << 403;
    }
    void digestLengths()
    {
        QFETCH(QString, password);
        QFETCH(int, length);
        const QString d = EditPasswordDigest(password, EditPasswordSuffix());
        QCOMPARE(d.size(), length);
        QCOMPARE(EditPasswordDigest(password, EditPasswordSuffix()), d); // deterministic
        const QSet<QChar> allowed = alphabetCharacters();
        for (const QChar ch : d)
            QVERIFY(allowed.contains(ch));
    }

    // Each password is digested twice, with the regular suffix and with an empty one, so the table
    // also shows that the suffix takes part in the result. No seed is needed because the digest
    // draws no random numbers. A changed step could keep all lengths right and would be noticed
    // only here.
    void digestGolden_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("withZero");
        QTest::addColumn<QString>("withEmpty");
        QTest::newRow("secret") << QStringLiteral("secret") << QStringLiteral("+=41y=OLRQo^t") << QStringLiteral("+=41y}ZLRjKy");
        QTest::newRow("empty") << QString() << QStringLiteral("zSZRZ.3@PTI3H") << QStringLiteral("V$4eI9Z@!(5O");
        QTest::newRow("8") << QStringLiteral("abcdefgh") << QStringLiteral("29O`{Vy*lha48") << QStringLiteral("29O`{Vy*lha4");
        QTest::newRow("9") << QStringLiteral("abcdefghi") << QStringLiteral("I94RT!4I%zP4nvO") << QStringLiteral("I94RT!4I%z84n");
        QTest::newRow("1") << QStringLiteral("Z") << QStringLiteral("JIYxO64aWz}3]") << QStringLiteral("JFOJWEZag3JY");
    }
    void digestGolden()
    {
        QFETCH(QString, password);
        QFETCH(QString, withZero);
        QFETCH(QString, withEmpty);
        QCOMPARE(EditPasswordDigest(password, EditPasswordSuffix()), withZero);
        QCOMPARE(EditPasswordDigest(password, QString()), withEmpty);
    }

    // The variants differ by the case of one letter, by a character added at either end, and by
    // order alone, as "terces" is "secret" reversed. A set drops duplicates, so a size of 6 means
    // that no two digests are equal.
    void digestTellsPasswordsApart()
    {
        QSet<QString> seen;
        for (const char *p : {"secret", "Secret", "secreT", "secret1", "1secret", "terces"})
            seen.insert(EditPasswordDigest(QString::fromLatin1(p), EditPasswordSuffix()));
        QCOMPARE(seen.size(), 6);
    }

    // The digest has the same limit as the cipher: a password with a character outside the code
    // page is refused, not digested in an altered form.
    void digestOfUnmappablePasswordIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(QvError, EditPasswordDigest(QStringLiteral("\u4e2d"), EditPasswordSuffix()));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCipher)
#include "test_cipher.moc"
