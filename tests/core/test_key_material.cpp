/*
 * Checks that key material is read from a text file, tested for soundness and put into use as a
 * whole or not at all. The tests build the items of a sound file, write them out, often with one
 * item spoiled, and load the result. Whether a load took effect is seen from the current tables
 * and from a probe digest that depends on them. The material in use is shared state, so it is set
 * back to the defaults before and after each test.
 */
#include "core/key_material.h"

#include "core/settings_store.h"
#include "core/text_cipher.h"
#include "core/text_scramblers.h"
#include "temp_settings.h"
#include "test_files.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

using Items = QMap<QString, QByteArray>;

// The values of a sound key file that differs from the built-in defaults everywhere.
Items otherItems()
{
    const KeyMaterial defaults;
    Items items;
    items[QStringLiteral("block_key")] = "Zq9Xw8Vu7Ts6Rp5";
    QByteArray table;
    // Since 7 and 40 have no common factor, i * 7 modulo 40 meets each number from 0 to 39 once:
    // 0, 7, 14, 21, 28, 35, 2 and so on. The codes are separated by blanks here, while other tests
    // write them without.
    for (int i = 0; i < 40; ++i)
        table += HexEncode(QByteArray(1, char((i * 7) % 40)), u" ").toLatin1();
    items[QStringLiteral("position_table")] = table;
    QByteArray hex = defaults.hexKeyTable();
    // Reversing keeps the length of 256 and the permitted characters, so the table stays sound but
    // differs from the default.
    std::reverse(hex.begin(), hex.end());
    items[QStringLiteral("hex_key_table")] = hex;
    for (int n = 1; n <= 6; ++n) {
        // Each default alphabet rotated by n: the same sets in another order.
        const QByteArray a = defaults.alphabet(n);
        // For n = 2 the first two characters move to the end. The quotes mark where the value
        // begins and ends and are not part of the alphabet.
        items[QStringLiteral("alphabet_%1").arg(n)] = '"' + a.mid(n) + a.left(n) + '"';
    }
    // A marker must have 40 characters, given as 80 digits. "ends" is two letters shorter than
    // "begins", which is why the end marker is filled up with two tildes.
    items[QStringLiteral("begin_marker")] = HexEncode("### site key: enciphered task begins ###").toLatin1();
    items[QStringLiteral("end_marker")] = HexEncode("### site key: enciphered task ends ###~~").toLatin1();
    return items;
}

QByteArray keyFileText(const Items &items)
{
    QByteArray text = "# site key material\n\n";
    // QMap hands the items out sorted by name, not in the order of insertion. With the heading and
    // the blank line the 11 items make 13 lines, a number that the messages in
    // malformedFileIsRefused_data depend on. The heading ends in LF and the items in CR LF, so
    // both line endings get read.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        text += it.key().toLatin1() + " = " + it.value() + "\r\n";
    return text;
}

// A digest under the material in use; it changes whenever any alphabet changes.
QString probeDigest()
{
    return EditPasswordDigest(QStringLiteral("probe"), EditPasswordSuffix());
}

} // namespace

class TestKeyMaterial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first reset guards against what ran earlier in the process, the second one in cleanup()
    // against a test that stopped halfway at a failed check.
    void init() { KeyMaterial::resetToDefaults(); }
    void cleanup() { KeyMaterial::resetToDefaults(); }

    void builtInDefaultsPassTheSelfCheck()
    {
        QCOMPARE(KeyMaterial::selfCheck(), QString());
        const KeyMaterial &km = KeyMaterial::current();
        QCOMPARE(km.blockKey().size(), 15);
        QCOMPARE(km.hexKeyTable().size(), 256);
        QCOMPARE(km.beginMarker().size(), 40);
        QCOMPARE(km.endMarker().size(), 40);
        // Positions in an alphabet count from 0 to 63, and a character that is not in it gives -1.
        QCOMPARE(km.alphabetIndex(1, uchar(km.alphabet(1)[63])), 63);
        QCOMPARE(km.alphabetIndex(1, uchar('#')), -1);
    }

    void goodFileReplacesTheTables()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.key"));
        QVERIFY(test::writeAll(path, keyFileText(otherItems())));

        // Both values have to be made under the defaults, before the load, to show afterwards that
        // the new tables really are in use.
        const QString before = probeDigest();
        const QByteArray oldBlock = ScrambleText("secret", u"E");
        QCOMPARE(KeyMaterial::loadFromFile(path), QString());

        const KeyMaterial &km = KeyMaterial::current();
        QCOMPARE(km.blockKey(), QByteArray("Zq9Xw8Vu7Ts6Rp5"));
        // The table was written as i * 7 modulo 40, so entry 1 is 7.
        QCOMPARE(km.positionTable()[1], quint8(7));
        QCOMPARE(km.beginMarker(), QByteArray("### site key: enciphered task begins ###"));
        // A default-constructed KeyMaterial holds the built-in tables whatever is in use, so it
        // serves as the reference here.
        QCOMPARE(km.alphabet(2), KeyMaterial().alphabet(2).mid(2) + KeyMaterial().alphabet(2).left(2));
        QCOMPARE(KeyMaterial::selfCheck(), QString());

        QVERIFY(probeDigest() != before);
        // A block made under the old key no longer gives its text, while a block made and read
        // under the new key does.
        QVERIFY(ScrambleText(oldBlock, u"D") != QByteArray("secret"));
        QCOMPARE(ScrambleText(ScrambleText("secret", u"E"), u"D"), QByteArray("secret"));
        const QString text = QStringLiteral("under the site key");
        QCOMPARE(DecryptText(EncryptText(text)), std::optional<QString>(text));

        KeyMaterial::resetToDefaults();
        QCOMPARE(probeDigest(), before);
    }

    void badFileIsRefusedAndDefaultsStay_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("message");

        // The rows change one item of a sound file each and name the end of the expected message.
        // Values are chosen to pass the earlier checks, such as the one on length, so that the
        // intended rule is the one that refuses them.
        const QByteArray a1 = KeyMaterial().alphabet(1);
        QTest::newRow("block key too short") << "block_key" << QByteArray("abc")
            << "The block key must have 15 characters, not 3.";
        // Fourteen letters and the exclamation mark give the required 15, so the length is not
        // what is refused.
        QTest::newRow("block key not alphanumeric") << "block_key" << QByteArray("abcdefghijklmn!")
            << "The block key may hold only letters and digits.";
        QTest::newRow("position table short") << "position_table" << QByteArray("00 01 02")
            << "The position table must give at least 40 codes, not 3.";
        QByteArray repeated;
        // The last code is 0 instead of 39, so 0 appears twice and 39 is missing, with the count
        // still 40.
        for (int i = 0; i < 40; ++i)
            repeated += HexEncode(QByteArray(1, char(i == 39 ? 0 : i))).toLatin1();
        QTest::newRow("position table not a permutation") << "position_table" << repeated
            << "The position table must hold the numbers 0 to 39, each exactly once.";
        QByteArray outOfRange;
        // The first code is 40 instead of 0. No number repeats, so it is the range that is broken,
        // and the message is the same as for a repeated number.
        for (int i = 0; i < 40; ++i)
            outOfRange += HexEncode(QByteArray(1, char(i == 0 ? 40 : i))).toLatin1();
        QTest::newRow("position table beyond 39") << "position_table" << outOfRange
            << "The position table must hold the numbers 0 to 39, each exactly once.";
        QTest::newRow("hex table short") << "hex_key_table" << QByteArray(255, 'A')
            << "The hex key table must have 256 characters, not 255.";
        QTest::newRow("hex table lower case") << "hex_key_table" << QByteArray(255, 'A') + 'a'
            << "The hex key table may hold only the characters 0-9 and A-F.";
        QTest::newRow("alphabet short") << "alphabet_3" << a1.left(63)
            << "Alphabet 3 must have 64 characters, not 63.";
        // The first character is put again at the end, which keeps 64 characters but holds one of
        // them twice.
        QTest::newRow("alphabet repeats a character") << "alphabet_2" << a1.left(63) + a1.left(1)
            << QStringLiteral("Alphabet 2 holds the character %1 more than once.").arg(QLatin1Char(a1[0]));
        QTest::newRow("alphabet with apostrophe") << "alphabet_4" << a1.left(63) + '\''
            << "Alphabet 4 must not hold a double quote, an apostrophe or a backslash.";
        QTest::newRow("alphabet with backslash") << "alphabet_5" << a1.left(63) + '\\'
            << "Alphabet 5 must not hold a double quote, an apostrophe or a backslash.";
        // The outer pair of quotes is taken off as the delimiter; what is left is 63 characters
        // and one double quote, again 64.
        QTest::newRow("alphabet with double quote") << "alphabet_5" << '"' + a1.left(63) + "\"\""
            << "Alphabet 5 must not hold a double quote, an apostrophe or a backslash.";
        // Code 7F is the first one past the printable ASCII range, which ends at 7E.
        QTest::newRow("alphabet not printable") << "alphabet_6" << a1.left(63) + '\x7f'
            << "Alphabet 6 may hold only printable ASCII characters.";
        QTest::newRow("alphabet beyond ASCII") << "alphabet_6" << a1.left(63) + '\xe9'
            << "Alphabet 6 may hold only printable ASCII characters.";
        // otherItems() rotates alphabet 1 by one place, so this value for alphabet 2 equals it
        // character by character.
        QTest::newRow("alphabets alike") << "alphabet_2" << '"' + a1.mid(1) + a1.left(1) + '"'
            << "Alphabets 1 and 2 are the same.";
        // Rotated by two places the order differs from alphabet 1, but the set is the same. That
        // is refused too, with its own message.
        QTest::newRow("alphabets of one set") << "alphabet_2" << '"' + a1.mid(2) + a1.left(2) + '"'
            << "Alphabets 1 and 2 hold the same characters.";
        // Two digits make one character, so 78 digits give 39.
        QTest::newRow("marker short") << "begin_marker" << QByteArray(78, 'A')
            << "The begin marker must give 40 characters (80 hexadecimal digits), not 39.";
        // The 78 digits give 39 times code 22, and 0A makes the fortieth character, so the length
        // is right and the line feed is what is refused.
        QTest::newRow("marker with line feed") << "end_marker" << QByteArray(78, '2') + "0A"
            << "The end marker must not contain a line break.";
        QTest::newRow("marker with carriage return") << "begin_marker" << "0D" + QByteArray(78, '2')
            << "The begin marker must not contain a line break.";
        // All 40 characters come from alphabet 1. Such a marker could not be told from an
        // enciphered line, so at least one character must lie outside the alphabets.
        QTest::newRow("marker could be an enciphered line") << "begin_marker" << HexEncode(a1.left(40)).toLatin1()
            << "The begin marker must hold at least one character that is in none of the alphabets.";
        // This is the begin marker that otherItems() writes, so the two become equal.
        QTest::newRow("markers alike") << "end_marker" << HexEncode("### site key: enciphered task begins ###").toLatin1()
            << "The begin and end markers must differ.";
        QTest::newRow("marker not hexadecimal") << "end_marker" << QByteArray(80, 'g')
            << "The markers must be written as upper-case hexadecimal digits.";
    }
    void badFileIsRefusedAndDefaultsStay()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);

        Items items = otherItems();
        items[item] = value;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.key"));
        QVERIFY(test::writeAll(path, keyFileText(items)));

        const QString before = probeDigest();
        const QString error = KeyMaterial::loadFromFile(path);
        // The message is compared from its end, so the loader may put words of its own in front.
        QVERIFY2(error.endsWith(message), qPrintable(error));
        // A refused file must leave no part of itself in use, so the digest, the block key and the
        // self-check are looked at.
        QCOMPARE(probeDigest(), before);
        QCOMPARE(KeyMaterial::current().blockKey(), KeyMaterial().blockKey());
        QCOMPARE(KeyMaterial::selfCheck(), QString());
    }

    void malformedFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray good = keyFileText(otherItems());
        QTest::newRow("empty") << QByteArray() << "The key file lacks \"block_key\".";
        // The sound text has 13 lines, counting the heading and the blank one, so the added line
        // is number 14.
        QTest::newRow("line without =") << good + "just words\n" << "Line 14 of the key file is not of the form name = value.";
        QTest::newRow("unknown item") << good + "alphabet_7 = x\n" << "Line 14 of the key file names the unknown item \"alphabet_7\".";
        // The repeated value equals the first one, and the item is refused all the same.
        QTest::newRow("given twice") << good + "block_key = Zq9Xw8Vu7Ts6Rp5\n" << "The key file gives \"block_key\" more than once.";
        // The number sign turns the line into a comment, so the item is missing although its text
        // is still there.
        QTest::newRow("missing item") << QByteArray(good).replace("end_marker", "# end_marker") << "The key file lacks \"end_marker\".";
    }
    void malformedFileIsRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QString error;
        // These faults of form are found by parse() itself, which gives no material at all; the
        // faults of value in the test above come from the check after it.
        QVERIFY(!KeyMaterial::parse(text, &error));
        QCOMPARE(error, message);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.key"));
        QVERIFY(test::writeAll(path, text));
        const QString before = probeDigest();
        QCOMPARE(KeyMaterial::loadFromFile(path), message);
        QCOMPARE(probeDigest(), before);
    }

    void missingFileIsRefused()
    {
        QTemporaryDir dir;
        const QString error = KeyMaterial::loadFromFile(dir.filePath(QStringLiteral("none.key")));
        QVERIFY2(error.startsWith(u"The key file ") && error.contains(u"cannot be read"), qPrintable(error));
        QCOMPARE(KeyMaterial::selfCheck(), QString());
    }

    void quotedValuesKeepTheirBlanks()
    {
        Items items = otherItems();
        QByteArray withBlank = KeyMaterial().alphabet(3);
        // Replacing a character instead of inserting one keeps the length at 64. A blank is
        // printable ASCII, so the alphabet remains sound.
        withBlank[10] = ' ';
        items[QStringLiteral("alphabet_3")] = '"' + withBlank + '"';
        const std::optional<KeyMaterial> km = KeyMaterial::parse(keyFileText(items));
        QVERIFY(km);
        QCOMPARE(km->alphabet(3), withBlank);
        QCOMPARE(km->check(), QString());
    }

    void byteOrderMarkIsSkipped()
    {
        // The mark stands before the number sign of the heading. Unless it is dropped first, the
        // heading would not begin as a comment and, having no equals sign, would not fit name =
        // value either.
        const std::optional<KeyMaterial> km = KeyMaterial::parse("\xEF\xBB\xBF" + keyFileText(otherItems()));
        QVERIFY(km);
        QCOMPARE(km->check(), QString());
    }

    void setCurrentRefusesUnsoundMaterial()
    {
        Items items = otherItems();
        items[QStringLiteral("block_key")] = "short";
        const std::optional<KeyMaterial> km = KeyMaterial::parse(keyFileText(items));
        // parse() accepts the short key because it looks at the form of the file; setCurrent()
        // checks the values before it puts them into use and returns the message.
        QVERIFY(km);
        QVERIFY(!KeyMaterial::setCurrent(*km).isEmpty());
        QCOMPARE(KeyMaterial::current().blockKey(), KeyMaterial().blockKey());
    }

    void configuredKeyFileIsLoaded()
    {
        test::TempSettings settings;
        QVERIFY(settings.isValid());
        QCOMPARE(KeyMaterial::loadConfigured(), QString()); // no setting: defaults, no fault
        QCOMPARE(KeyMaterial::current().blockKey(), KeyMaterial().blockKey());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.key"));
        QVERIFY(test::writeAll(path, keyFileText(otherItems())));
        // The path is read from the settings at the next loadConfigured(), so it has to be saved
        // before that call.
        SaveRegSetting(QStringLiteral("Settings"), QStringLiteral("KeyFile"), path);
        QCOMPARE(KeyMaterial::loadConfigured(), QString());
        QCOMPARE(KeyMaterial::current().blockKey(), QByteArray("Zq9Xw8Vu7Ts6Rp5"));
    }

    void configuredKeyFileThatIsMissingKeepsTheDefaults()
    {
        test::TempSettings settings;
        QTemporaryDir dir;
        SaveRegSetting(QStringLiteral("Settings"), QStringLiteral("KeyFile"), dir.filePath(QStringLiteral("gone.key")));
        // A setting that names a missing file is a fault and gives a message, unlike no setting at
        // all. The defaults stay in use in both cases.
        QVERIFY(!KeyMaterial::loadConfigured().isEmpty());
        QCOMPARE(KeyMaterial::current().blockKey(), KeyMaterial().blockKey());
    }
};

QTEST_GUILESS_MAIN(TestKeyMaterial)
#include "test_key_material.moc"
