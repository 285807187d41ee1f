/*
 * Checks the vb conversions from text and double to whole numbers, along with CDbl, isNumeric and
 * roundHalfEven. Most slots pass the conversion as a lambda to outcome, which turns either the
 * number or the thrown QvError into text, so that one expected column can hold results and errors
 * alike. Text is read under an explicitly passed locale, which keeps the rows independent of the
 * machine.
 */
#include "platform/qv_error.h"
#include "platform/vb_number.h"

#include <QTest>

using namespace qv;

namespace {

// Outcome of a conversion as one comparable text: the number, or the error's text.
template <typename F>
QString outcome(F convert)
{
    // The conversion has to run inside this try, which is why callers pass a lambda and not a
    // finished value.
    try {
        return QString::number(convert());
    } catch (const QvError &e) {
        return QStringLiteral("error %1 %2").arg(e.number()).arg(e.description());
    }
}

// Both constants must match the text outcome builds, number and description included; a changed
// error description fails every row that uses them.
const QString Mismatch = QStringLiteral("error 13 Type mismatch");
const QString Overflow = QStringLiteral("error 6 Overflow");

} // namespace

class TestVbNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clngFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "42" << "42";
        QTest::newRow("blanks trimmed") << "  42  " << "42";
        QTest::newRow("tab trimmed") << "\t7" << "7";
        QTest::newRow("negative") << "-17" << "-17";
        QTest::newRow("plus sign") << "+17" << "17";
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("leading zeros") << "007" << "7";
        // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, with the same rule mirrored
        // below zero.
        QTest::newRow("half to even down") << "2.5" << "2";
        QTest::newRow("half to even up") << "3.5" << "4";
        QTest::newRow("negative half") << "-2.5" << "-2";
        QTest::newRow("negative half up") << "-3.5" << "-4";
        QTest::newRow("above half") << "2.51" << "3";
        QTest::newRow("below half") << "2.49" << "2";
        QTest::newRow("point only fraction") << ".5" << "0";
        QTest::newRow("trailing point") << "5." << "5";
        QTest::newRow("exponent") << "1E3" << "1000";
        // D is accepted as an exponent mark like E, in either case: 1.5d2 is 150.
        QTest::newRow("exponent D") << "1.5d2" << "150";
        // The exponent is applied before rounding: 25E-1 is 2.5, a tie that goes to 2.
        QTest::newRow("negative exponent") << "25E-1" << "2";
        QTest::newRow("group separator") << "1,000" << "1000";
        QTest::newRow("maximum") << "2147483647" << "2147483647";
        QTest::newRow("minimum") << "-2147483648" << "-2147483648";
        // Range is judged on the rounded value: 2147483647.4 rounds down and fits, while
        // 2147483647.5 goes to the even 2147483648 and overflows.
        QTest::newRow("maximum plus fraction") << "2147483647.4" << "2147483647";
        QTest::newRow("rounds over maximum") << "2147483647.5" << Overflow;
        // The same tie rule helps at the lower end: -2147483648 is even, so the half rounds back
        // into range.
        QTest::newRow("minimum half rounds to even") << "-2147483648.5" << "-2147483648";
        QTest::newRow("over maximum") << "2147483648" << Overflow;
        QTest::newRow("under minimum") << "-2147483649" << Overflow;
        // The text is a well-formed number too large even for a double, so it counts as Overflow
        // and not as Type mismatch.
        QTest::newRow("huge exponent") << "1E400" << Overflow;
        QTest::newRow("hex") << "&H1F" << "31";
        QTest::newRow("hex lower") << "&hff" << "255";
        QTest::newRow("hex 16 bits") << "&HFFFF" << "65535";
        // Hex digits are taken as a 32-bit pattern: all bits set reads as -1, and the top bit
        // alone as the minimum.
        QTest::newRow("hex all bits") << "&HFFFFFFFF" << "-1";
        QTest::newRow("hex sign bit") << "&H80000000" << "-2147483648";
        // Leading zeros do not count towards the length; what overflows in the next row is a 33rd
        // significant bit.
        QTest::newRow("hex leading zeros") << "&H0000000000FF" << "255";
        QTest::newRow("hex too long") << "&H100000000" << Overflow;
        QTest::newRow("hex blanks") << " &H10 " << "16";
        QTest::newRow("octal") << "&O17" << "15";
        // Eleven octal digits could hold 33 bits, but a leading 3 uses just two of its three,
        // which makes exactly 32 set bits.
        QTest::newRow("octal all bits") << "&O37777777777" << "-1";
        // A digit outside the radix is a fault of form, hence Type mismatch and not Overflow.
        QTest::newRow("octal digit 8") << "&O18" << Mismatch;
        QTest::newRow("hex no digits") << "&H" << Mismatch;
        QTest::newRow("hex bad digit") << "&HG1" << Mismatch;
        QTest::newRow("ampersand only") << "&" << Mismatch;
        QTest::newRow("unknown radix") << "&X1" << Mismatch;
        QTest::newRow("empty") << "" << Mismatch;
        QTest::newRow("blanks only") << "   " << Mismatch;
        QTest::newRow("word") << "ten" << Mismatch;
        QTest::newRow("trailing letters") << "12abc" << Mismatch;
        QTest::newRow("inner blank") << "1 2" << Mismatch;
        QTest::newRow("sign only") << "-" << Mismatch;
        QTest::newRow("two points") << "1.2.3" << Mismatch;
        QTest::newRow("exponent without digits") << "1E" << Mismatch;
        QTest::newRow("point only") << "." << Mismatch;
    }
    void clngFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(outcome([&] { return vb::CLng(text, QLocale::c()); }), expected);
    }

    void clngFromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.5") << 0.5 << "0";
        QTest::newRow("1.5") << 1.5 << "2";
        // The expected text is a plain 0: no minus sign survives the conversion to an integer.
        QTest::newRow("-0.5") << -0.5 << "0";
        QTest::newRow("-1.5") << -1.5 << "-2";
        QTest::newRow("1e10") << 1e10 << Overflow;
        // NaN compares false with every limit, so a range check has to reject it explicitly or be
        // written so that a false comparison means overflow.
        QTest::newRow("nan") << std::nan("") << Overflow;
    }
    void clngFromDouble()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(outcome([&] { return vb::CLng(value); }), expected);
    }

    void narrowTargets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cint");
        QTest::addColumn<QString>("cbyte");
        QTest::newRow("small") << "12" << "12" << "12";
        QTest::newRow("byte max") << "255" << "255" << "255";
        QTest::newRow("byte over") << "256" << "256" << Overflow;
        QTest::newRow("negative") << "-1" << "-1" << Overflow;
        QTest::newRow("int max") << "32767" << "32767" << Overflow;
        QTest::newRow("int over") << "32768" << Overflow << Overflow;
        // CInt reads a hex text as 16 bits, so &HFFFF is -1, although CLng gives 65535; that -1 is
        // then below the range of a byte.
        QTest::newRow("hex ffff") << "&HFFFF" << "-1" << Overflow;
        QTest::newRow("hex ff") << "&HFF" << "255" << "255";
        // The 17th bit does not fit CInt's pattern, and it is not cut off to 0.
        QTest::newRow("hex over 16 bits") << "&H10000" << Overflow << Overflow;
        // The even neighbour of 254.5 is 254, so the value stays within a byte.
        QTest::newRow("byte rounds") << "254.5" << "254" << "254";
        QTest::newRow("mismatch") << "x" << Mismatch << Mismatch;
    }
    void narrowTargets()
    {
        QFETCH(QString, text);
        QFETCH(QString, cint);
        QFETCH(QString, cbyte);
        QCOMPARE(outcome([&] { return vb::CInt(text, QLocale::c()); }), cint);
        QCOMPARE(outcome([&] { return vb::CByte(text, QLocale::c()); }), cbyte);
    }

    void localeSeparators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma decimal") << "2,5" << "2";
        QTest::newRow("comma decimal up") << "3,5" << "4";
        // Under the German locale the point groups digits, so 1.000 is one thousand and not one.
        QTest::newRow("dot groups") << "1.000" << "1000";
        // Both separators in one text: 1.234,6 is read as 1234.6 and rounds to 1235.
        QTest::newRow("groups and decimal") << "1.234,6" << "1235";
    }
    void localeSeparators()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(outcome([&] { return vb::CLng(text, german); }), expected);
    }

    void cdblKeepsFractions()
    {
        QCOMPARE(vb::CDbl(QStringLiteral(" 2.75 "), QLocale::c()), 2.75);
        QCOMPARE(vb::CDbl(QStringLiteral("-1.5E2"), QLocale::c()), -150.0);
        // isNumeric judges the form and not the size: 1E400 passes here, though CLng reports
        // Overflow for it.
        QVERIFY(vb::isNumeric(QStringLiteral("1E400"), QLocale::c()));
        QVERIFY(!vb::isNumeric(QStringLiteral("1x"), QLocale::c()));
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // The halves in this table are exact in binary, so these rows are true ties; 2.4999 and
        // -2.6 check that other values go to the nearest integer.
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-2.6") << -2.6 << -3.0;
        QTest::newRow("2.4999") << 2.4999 << 2.0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(vb::roundHalfEven(value), rounded);
    }
};

QTEST_GUILESS_MAIN(TestVbNumber)
#include "test_vb_number.moc"
