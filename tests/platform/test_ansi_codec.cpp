/*
 * Checks the conversion between text and the bytes of a single-byte Windows code page, in both
 * directions. A codec built without a name works with windows-1252; one built with a page name
 * works by that page, and isValid tells whether the page can be used. Apart from the last test,
 * which also asks for the shared instance, each test works on codecs of its own.
 */
#include "platform/ansi_codec.h"
#include "platform/qv_error.h"

#include <QTest>

using namespace qv;

class TestAnsiCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyByteRoundTrips()
    {
        AnsiCodec codec;
        QByteArray all;
        // The counter is an int because a char could not reach 256 and the loop would not end.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(codec.encode(codec.decode(all)), all);
    }

    void cp1252Specials_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("euro") << QByteArray("\x80", 1) << QStringLiteral("\u20AC");
        QTest::newRow("quotes") << QByteArray("\x93x\x94") << QStringLiteral("\u201Cx\u201D");
        QTest::newRow("latin1 part") << QByteArray("\xE9\xFC") << QStringLiteral("\u00E9\u00FC");
        // windows-1252 assigns no character to 0x81. It decodes to the control character of the
        // same number, without which the round trip of all 256 bytes would fail.
        QTest::newRow("hole stays") << QByteArray("\x81", 1) << QStringLiteral("\u0081");
    }
    void cp1252Specials()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        AnsiCodec codec;
        QCOMPARE(codec.decode(bytes), text);
        QCOMPARE(codec.encode(text), bytes);
    }

    void unmappableCharacterIsAnErrorNotAQuestionMark()
    {
        AnsiCodec codec;
        QChar bad;
        QVERIFY(!codec.tryEncode(u"ab\u4E2Dc", &bad));
        QCOMPARE(bad, QChar(0x4E2D));
        try {
            codec.encode(u"\u4E2D");
            QFAIL("no error");
        } catch (const QvError &e) {
            QVERIFY(e.description().contains(QStringLiteral("windows-1252")));
        }
    }

    void otherSingleBytePageThroughSetting()
    {
        AnsiCodec codec("windows-1250");
        QVERIFY(codec.isValid());
        QCOMPARE(codec.decode(QByteArray("\x8A", 1)), QStringLiteral("\u0160"));
        // In windows-1252 the byte 0xF8 is U+00F8, so this check shows that the named page is in
        // use.
        QCOMPARE(codec.encode(u"\u0159"), QByteArray("\xF8", 1));
    }

    void multiByteOrUnknownPageIsRefused()
    {
        QVERIFY(!AnsiCodec("UTF-8").isValid());
        QVERIFY(!AnsiCodec("no-such-page").isValid());
        QVERIFY(!AnsiCodec::setInstanceCodePage("no-such-page"));
        // The refused page name has left the shared instance on its earlier page.
        QCOMPARE(AnsiCodec::instance().codePage(), QByteArray("windows-1252"));
    }
};

QTEST_GUILESS_MAIN(TestAnsiCodec)
#include "test_ansi_codec.moc"
