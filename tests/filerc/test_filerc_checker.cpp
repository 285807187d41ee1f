/*
 * Feeds literal FileRC parameter text to the checker and compares both the text it returns and the
 * state it leaves behind. Whole lines go through CheckFileRcText, which parses them into the
 * record returned by fileRcCommand(), while the tokenizer, value extractor, number parser and
 * quote doubler are also called directly. The record outlives a call, so init() replaces it before
 * each row, and tests about carry-over make several calls within one row. Expected messages are
 * exact, from the line number in front to the CR LF behind, so a changed wording or a second
 * message fails its row.
 */
#include "filerc/filerc_checker.h"

#include <QLocale>
#include <QTest>

using namespace qv;

namespace {
// Ends each expected message, since the checker closes every message with CR LF on this platform
// too.
const QString CrLf = QStringLiteral("\r\n");
}

// QtTest pairs a slot whose name ends in _data with the slot of the same name and runs that one
// once for each row, with init() called before each run.
class TestFileRcChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The number rows read a comma as the group separator and a point as the decimal sign, so the
    // default locale is fixed here and not taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Kept fields carry over between lines; every row starts from a fresh record.
    void init() { fileRcCommand() = FileRcCommand{}; }

    // Each row holds a text and the complete output expected for it. An empty expectation means
    // that the text is accepted without a message.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        auto row = [](const char *name, const QString &text, const QString &expected) {
            QTest::newRow(name) << text << expected;
        };
        // The line number that starts the message in all rows made of a single line.
        const QString v1 = QStringLiteral("1");
        // Valid lines.
        row("empty text", QString(), QString());
        row("only line breaks", QStringLiteral("\r\n\r\n\r\n"), QString());
        // Uses most parameters at once, with their longer forms: a file with size and attribute
        // test, a search text, and a value with offset, length and two comparisons.
        row("example line", QStringLiteral("-> F=(R,\"C:\\Logs\\run.log\">=100<>A) S=(0,\"ERROR\") V=(2,3>=100<\"\") R=R5 N=2 P=0 Q=0"), QString());
        row("no prefix", QStringLiteral("R=5 F=(R,\"x.log\")"), QString());
        row("R=R", QStringLiteral("R=R"), QString());
        // An attribute operator without a mask is accepted, but a size operator without a size is
        // reported, as the row "F no size" shows.
        row("trailing operator dropped", QStringLiteral("F=(R,\"ab\">=0<>)"), QString());
        row("mask lower case", QStringLiteral("F=(R,\"ab\">=0<>ra)"), QString());
        row("empty search text", QStringLiteral("S=(0,\"\")"), QString());
        row("C=n", QStringLiteral("C=n"), QString());
        row("blanks after last", QStringLiteral("R=1    "), QString());
        // With the equals sign as the last character the extractor returns an empty text, and the
        // line ends quietly. A bare "R=" is different: it is too short for the extractor, which
        // returns -1, and that is reported.
        row("equals last ends line", QStringLiteral("R=1 junk="), QString());
        // A one-character name passes here without a mode. The same length behind a mode is
        // rejected in the row "F one-character name".
        row("file without mode", QStringLiteral("F=(\"a\")"), QString());
        row("name", QStringLiteral("?=Var1"), QString());
        // With a single number in front of the operator, that number is the length and not the
        // offset; valueForms() reads it back from the record.
        row("V without offset", QStringLiteral("V=(5>=10)"), QString());
        // Two comparisons with offset and length use exactly seven tokens (1 , 2 >= "a" < "z"),
        // the most that the tokenizer takes.
        row("V two pairs", QStringLiteral("V=(1,2>=\"a\"<\"z\")"), QString());
        // Command failures.
        row("empty value", QStringLiteral("R="), v1 + " Invalid Command R" + CrLf);
        // The value has to follow the equals sign directly. The blank behind "R=" is not skipped
        // to take S= as the value.
        row("empty value before next", QStringLiteral("N=1 R= S=(0,\"x\")"), v1 + " Invalid Command R" + CrLf);
        row("unknown letter", QStringLiteral("X=5"), v1 + " Invalid Command X=5" + CrLf);
        // When the extractor finds no value to cut out, the message names just the letter at the
        // current position. The row above has a well-formed value behind an unknown letter, so
        // there the whole parameter is shown.
        row("two letters", QStringLiteral("RR=5"), v1 + " Invalid Command R" + CrLf);
        row("no closing bracket", QStringLiteral("S=(0,\"ab\""), v1 + " Invalid Command S" + CrLf);
        row("quote at line end", QStringLiteral("?=\"a\""), v1 + " Invalid Command ?" + CrLf);
        // Prefixes are searched for without regard to quotes. The "->" inside the text splits the
        // line, parsing goes on at the b behind it, and b is the letter that the message names.
        row("prefix inside quotes", QStringLiteral("S=(0,\"a->b\")"), v1 + " Invalid Command b" + CrLf);
        // R=
        row("R too big", QStringLiteral("R=100"), v1 + " Invalid R=100" + CrLf);
        // The leading R is taken off before the range test, so the message shows 100 and not R100.
        // A lower-case r is not taken off and makes the value invalid as it stands.
        row("R too big with R", QStringLiteral("R=R100"), v1 + " Invalid R=100" + CrLf);
        row("R lower r", QStringLiteral("R=r5"), v1 + " Invalid R=r5" + CrLf);
        // F=
        row("F tokenizer empty", QStringLiteral("F=()"), v1 + " Invalid F=" + CrLf);
        // The tokenizer's own message is put straight behind "Invalid F=". The row above ends
        // there because an empty list fails without a message.
        row("F bad number", QStringLiteral("F=(R,\"ab\">=1-2)"), v1 + " Invalid F=Invalid Number" + CrLf);
        row("F bad operator", QStringLiteral("F=(R,\"ab\"=>1)"), v1 + " Invalid F=Invalid Operand" + CrLf);
        // Commas count as tokens. R , "ab" >= 0 , 1 already makes seven, so the next comma goes
        // over the limit.
        row("F too many", QStringLiteral("F=(R,\"ab\">=0,1,2,3,4)"), v1 + " Invalid F=Too many parameter's" + CrLf);
        row("F bad attribute", QStringLiteral("F=(R,\"ab\">=0<>AX)"),
            v1 + " Invalid Attribute (R,\"ab\">=0<>AX)" + CrLf);
        // The mask is valid here, so the fault is the operator: > is refused for attributes, while
        // <> and = occur in accepted lines.
        row("F bad attribute operator", QStringLiteral("F=(R,\"ab\">=0>AR)"),
            v1 + " Invalid Operand (R,\"ab\">=0>AR)" + CrLf);
        row("F no size", QStringLiteral("F=(R,\"ab\">=)"), v1 + " Invalid Syntax L=(R,\"ab\">=)" + CrLf);
        // The first comparison behind the name is read as the size test. AR therefore lands where
        // a size belongs and is reported as a length, not as a mask.
        row("F attributes without size", QStringLiteral("F=(R,\"ab\"<>AR)"),
            v1 + " Invalid Length (R,\"ab\"<>AR)" + CrLf);
        row("F negative size", QStringLiteral("F=(R,\"ab\">=-5)"), v1 + " Invalid Length (R,\"ab\">=-5)" + CrLf);
        row("F one-character name", QStringLiteral("F=(R,\"a\">=0)"), v1 + " Invalid F= Syntax" + CrLf);
        row("F lower-case mode", QStringLiteral("F=(r,\"ab\")"), v1 + " Invalid F= Syntax" + CrLf);
        // The list has seven tokens, so it passes the tokenizer and is refused only when the
        // meaning of its tokens is checked.
        row("F three operators", QStringLiteral("F=(\"ab\"=1=2=3)"), v1 + " Invalid F= Syntax" + CrLf);
        // Two faults: the size test is read before the mode and name, the mask before its
        // operator, and the first faulty parameter ends the line.
        row("F bad size and bad mode", QStringLiteral("F=(r,\"ab\">=-5)"), v1 + " Invalid Length (r,\"ab\">=-5)" + CrLf);
        row("F bad mask and bad operator", QStringLiteral("F=(R,\"ab\">=0>AX)"),
            v1 + " Invalid Attribute (R,\"ab\">=0>AX)" + CrLf);
        row("first fault wins", QStringLiteral("R=100 X=1 N=-1"), v1 + " Invalid R=100" + CrLf);
        // S=
        row("S too many", QStringLiteral("S=(0,\"a\",1,2,3,4,5)"), v1 + " Invalid S=Too many parameter's" + CrLf);
        // An unquoted 5 becomes a number token, and the search text has to be a text token. To
        // search for a digit it must be quoted.
        row("S number as text", QStringLiteral("S=(0,5)"), v1 + " Invalid S= Syntax" + CrLf);
        row("S column not number", QStringLiteral("S=(a,\"x\")"), v1 + " Invalid S= Syntax" + CrLf);
        // V=
        row("V one token", QStringLiteral("V=(5)"), v1 + " Invalid V=" + CrLf);
        row("V bad number", QStringLiteral("V=(5>=1-1)"), v1 + " Invalid V=Invalid Number" + CrLf);
        row("V length not number", QStringLiteral("V=(a>=5)"), v1 + " Invalid V= Offset or Length" + CrLf);
        row("V offset length not number", QStringLiteral("V=(0,a>=5)"), v1 + " Invalid V= Offset or Length" + CrLf);
        // With two values in front of the operator the first is the offset, and a bad one gives
        // the Syntax message. A bad length gives "Offset or Length", whether or not an offset
        // stands before it.
        row("V offset not number", QStringLiteral("V=(a,5>=1)"), v1 + " Invalid V= Syntax" + CrLf);
        row("V pair without value", QStringLiteral("V=(0,5>=)"), v1 + " Invalid V= Operand or Value" + CrLf);
        // A comma does arrive as a token behind the operator, but it is neither a number nor a
        // text and so cannot be the value.
        row("V pair value comma", QStringLiteral("V=(0,5>=,)"), v1 + " Invalid V= Operand or Value" + CrLf);
        // N=, P=, Q=, C=, ?=
        row("Q negative", QStringLiteral("Q=-1"), v1 + " Invalid Quantity Q=-1" + CrLf);
        row("Q text", QStringLiteral("Q=x"), v1 + " Invalid Quantity Q=x" + CrLf);
        row("N negative", QStringLiteral("N=-1"), v1 + " Invalid Number N=-1" + CrLf);
        // P takes whole numbers, so the decimal point makes the value invalid; it is not rounded.
        row("P decimal", QStringLiteral("P=1.5"), v1 + " Invalid Position P=1.5" + CrLf);
        row("C other", QStringLiteral("C=Y"), v1 + " Invalid Caps C=Y" + CrLf);
        // The quotes keep the blank inside the value, so the extractor returns "a b" whole and the
        // name test then refuses it. The valid R=1 behind it does not change the result.
        row("name with blank", QStringLiteral("?=\"a b\" R=1"), v1 + " Invalid Parameter Name=\"a b\"" + CrLf);
        // Several lines: numbering counts empty lines, the first message ends a line only.
        row("line numbers", QStringLiteral("R=1\r\n\r\nX=1 Y=2\r\nN=-2"),
            QStringLiteral("3 Invalid Command X=1\r\n4 Invalid Number N=-2\r\n"));
        // Parsing starts behind the prefix, so the unknown X in front of it is never reported.
        row("text before prefix ignored", QStringLiteral("X=1 ->R=1"), QString());
    }
    // Compares the whole output, so a missing, additional or reordered message fails the row.
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcCheckOnly, text), expected);
    }

    // The first sign of a prefix sets AfterStep (+ is true, - is false) and the second sets
    // ReadForward (> is true, < is false).
    void prefixesSetFlagsUntilTheNext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("forward");
        // Without a prefix the flags stay as they were, which after init() means false for both.
        QTest::newRow("none") << QStringLiteral("R=1") << false << false;
        QTest::newRow("->") << QStringLiteral("->R=1") << false << true;
        QTest::newRow("-<") << QStringLiteral("-<R=1") << false << false;
        QTest::newRow("+>") << QStringLiteral("+>R=1") << true << true;
        QTest::newRow("+<") << QStringLiteral("+<R=1") << true << false;
        QTest::newRow("kept on next line") << QStringLiteral("+>R=1\r\nR=2") << true << true;
        QTest::newRow("changed on next line") << QStringLiteral("+>R=1\r\n-<R=2") << false << false;
        // The +< is taken as a prefix even inside the quotes, so the flags change although the
        // rest of the text can no longer be a valid S=.
        QTest::newRow("inside quotes") << QStringLiteral("S=(0,\"a+<b\")") << true << false;
    }
    void prefixesSetFlagsUntilTheNext()
    {
        QFETCH(QString, text);
        QFETCH(bool, after);
        QFETCH(bool, forward);
        // The returned text is left unread, because the flags have to be set even for a line that
        // is reported as invalid.
        CheckFileRcText(FileRcMode::FileRcCheckOnly, text);
        QCOMPARE(fileRcCommand().AfterStep, after);
        QCOMPARE(fileRcCommand().ReadForward, forward);
    }

    // Follows one line with all kinds of test through to the record, so a field filled from the
    // wrong token shows up here.
    void lineFillsTheRecord()
    {
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcCheckOnly,
                                 QStringLiteral("-> F=(W,\"C:\\a b.log\"<=2000<>ra) S=(3,\"Err\") V=(2,3>=100<\"\") "
                                                "R=R5 N=2 P=7 Q=50 ?=v1 ")),
                 QString());
        const FileRcCommand &c = fileRcCommand();
        QCOMPARE(c.AccessMode, QStringLiteral("W"));
        QCOMPARE(c.TargetFile, QStringLiteral("C:\\a b.log"));
        QCOMPARE(c.SizeOperator, QStringLiteral("<="));
        QCOMPARE(c.SizeValue, 2000);
        QCOMPARE(c.AttrOperator, QStringLiteral("<>"));
        // The mask has four fixed places, A in the first and R in the second, whatever the order
        // or case of the input. So "ra" becomes "AR" followed by two blanks.
        QCOMPARE(c.AttrMask, QStringLiteral("AR  "));
        QCOMPARE(c.SearchColumn, 3);
        // The line has no C=, so the search text is folded to upper case.
        QCOMPARE(c.SearchText, QStringLiteral("ERR"));
        QCOMPARE(c.ValueOffset, 2);
        QCOMPARE(c.ValueLength, 3);
        QCOMPARE(c.CompareOp1, QStringLiteral(">="));
        // A number is kept twice, as text here and as a value in CompareNumber1.
        QCOMPARE(c.CompareText1, QStringLiteral("100"));
        QCOMPARE(c.CompareNumber1, 100);
        QCOMPARE(c.CompareOp2, QStringLiteral("<"));
        // The empty text is stored with its quotes, as two quote characters, so it differs from an
        // empty string.
        QCOMPARE(c.CompareText2, QStringLiteral("\"\""));
        QVERIFY(c.SetWhenMet);
        QCOMPARE(c.ReturnCode, 5);
        QCOMPARE(c.MatchNumber, 2);
        QCOMPARE(c.StartPosition, 7);
        QCOMPARE(c.SearchQuantity, 50);
        QCOMPARE(c.VariableName, QStringLiteral("v1"));
        QVERIFY(c.UseUpperCase);
    }

    // The second line gives just a prefix and N=4. Whatever else the record holds afterwards was
    // either kept from the first line or reset at the start of the second.
    void nextLineKeepsOnlyTheKeptFields()
    {
        CheckFileRcText(FileRcMode::FileRcCheckOnly,
                        QStringLiteral("F=(W,\"file\">5=A) S=(3,\"abc\") V=(1,2=5<\"x\") R=R7 N=2 P=5 Q=100 C=N ?=x"));
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcCheckOnly, QStringLiteral("+>N=4")), QString());
        const FileRcCommand &c = fileRcCommand();
        // Kept from the line before.
        QCOMPARE(c.TargetFile, QStringLiteral("file"));
        QCOMPARE(c.SearchText, QStringLiteral("ABC")); // upper-cased now that C=N is gone
        QCOMPARE(c.SearchColumn, 3);
        // The R in R=R7 stays in force for the next line, although the code 7 itself goes back to
        // 0.
        QVERIFY(c.SetWhenMet);
        QCOMPARE(c.StartPosition, 5);
        QCOMPARE(c.SearchQuantity, 100);
        QCOMPARE(c.ValueOffset, 1);
        QCOMPARE(c.ValueLength, 2);
        QCOMPARE(c.CompareNumber1, 5);
        // The second line sets N itself, so this proves that N=4 replaces the 2, not that N is
        // kept.
        QCOMPARE(c.MatchNumber, 4);
        // Back to the line-start values.
        QCOMPARE(c.ReturnCode, 0);
        QCOMPARE(c.AccessMode, QStringLiteral("R"));
        QCOMPARE(c.SizeOperator, QStringLiteral(">="));
        QCOMPARE(c.SizeValue, 0);
        QCOMPARE(c.AttrOperator, QStringLiteral("<>"));
        QCOMPARE(c.AttrMask, QStringLiteral("    "));
        QVERIFY(c.UseUpperCase);
        QCOMPARE(c.CompareOp1, QStringLiteral(">="));
        // The text of the comparison is reset to two quotes while CompareNumber1 above still holds
        // the 5, so the two fields no longer belong together.
        QCOMPARE(c.CompareText1, QStringLiteral("\"\""));
        QCOMPARE(c.CompareOp2, QStringLiteral("<"));
        QCOMPARE(c.CompareText2, QStringLiteral("\"\""));
        QCOMPARE(c.VariableName, QString());
        QVERIFY(c.AfterStep);
        QVERIFY(c.ReadForward);
    }

    // Each call gives a new V=, so fields can be read without a reset between the calls.
    void valueForms()
    {
        CheckFileRcText(FileRcMode::FileRcCheckOnly, QStringLiteral("V=(5>=10)"));
        QCOMPARE(fileRcCommand().ValueLength, 5);
        QCOMPARE(fileRcCommand().CompareNumber1, 10);
        // In the form without offset the number is stored only as a number. With an offset, as in
        // the next call, its text "100" is kept as well.
        QCOMPARE(fileRcCommand().CompareText1, QString());

        CheckFileRcText(FileRcMode::FileRcCheckOnly, QStringLiteral("V=(0,3=100<\"\")"));
        QCOMPARE(fileRcCommand().CompareText1, QStringLiteral("100"));
        QCOMPARE(fileRcCommand().CompareText2, QStringLiteral("\"\""));

        // The offset may be negative, whereas a negative size, N or Q is refused.
        CheckFileRcText(FileRcMode::FileRcCheckOnly, QStringLiteral("V=(-2,4<>\"ab\"<=7)"));
        QCOMPARE(fileRcCommand().ValueOffset, -2);
        QCOMPARE(fileRcCommand().CompareOp1, QStringLiteral("<>"));
        // Quoted text keeps its quotes in the record, and its number field is 0.
        QCOMPARE(fileRcCommand().CompareText1, QStringLiteral("\"ab\""));
        QCOMPARE(fileRcCommand().CompareNumber1, 0);
        QCOMPARE(fileRcCommand().CompareOp2, QStringLiteral("<="));
        QCOMPARE(fileRcCommand().CompareNumber2, 7);
        QCOMPARE(fileRcCommand().CompareText2, QStringLiteral("7"));
    }

    void returnCodeAndCaps()
    {
        // R alone switches SetWhenMet on and leaves the code at 0.
        CheckFileRcText(FileRcMode::FileRcCheckOnly, QStringLiteral("R=R"));
        QVERIFY(fileRcCommand().SetWhenMet);
        QCOMPARE(fileRcCommand().ReturnCode, 0);
        // A refused code still changes the record: ReturnCode becomes 1, and the SetWhenMet set by
        // the call before is cleared.
        CheckFileRcText(FileRcMode::FileRcCheckOnly, QStringLiteral("R=100"));
        QCOMPARE(fileRcCommand().ReturnCode, 1);
        QVERIFY(!fileRcCommand().SetWhenMet);

        // C=N stands behind S= and still keeps the lower case, so folding has to wait until the
        // rest of the line is read. The doubled quote is reduced to one in either case.
        CheckFileRcText(FileRcMode::FileRcCheckOnly, QStringLiteral("S=(0,\"a\"\"b\") C=N"));
        QCOMPARE(fileRcCommand().SearchText, QStringLiteral("a\"b"));
        QVERIFY(!fileRcCommand().UseUpperCase);
        CheckFileRcText(FileRcMode::FileRcCheckOnly, QStringLiteral("S=(0,\"a\"\"b\")"));
        QCOMPARE(fileRcCommand().SearchText, QStringLiteral("A\"B"));

        // The micro sign's upper case lies outside the code page: it stays, as it does
        // in the file's folded bytes.
        const QString micro = QString(QChar(0xb5));
        // The last letter, 0xff, folds to U+0178. Its upper case is above U+00FF and yet is used,
        // so the limit is what the code page holds and not the range of the Latin-1 characters.
        CheckFileRcText(FileRcMode::FileRcCheckOnly, "S=(0,\"" + micro + "s" + QChar(0xe9) + QChar(0xff) + "\")");
        QCOMPARE(fileRcCommand().SearchText, micro + "S" + QChar(0xc9) + QChar(0x178));
    }

    // A positive result is the number of tokens and a negative one is a failure code. In the
    // expected tokens the leading digit is the type: 1 number, 2 text, 3 operator, 4 comma.
    void tokenizer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("tokens"); // type digit + text

        QTest::newRow("file list") << QStringLiteral("(R,\"C:\\x y.log\">=100<>A)") << 7 << QString()
                                   << QStringList{"2R", "4,", "2\"C:\\x y.log\"", "3>=", "1100", "3<>", "2A"};
        // Blanks outside quotes are dropped without ending a token, and once a text has begun,
        // digits and points are added to it.
        QTest::newRow("digits continue a string") << QStringLiteral("R5 file1.txt") << 1 << QString()
                                                  << QStringList{"2R5file1.txt"};
        QTest::newRow("blanks join operators") << QStringLiteral("< >") << 1 << QString() << QStringList{"3<>"};
        QTest::newRow("doubled quote") << QStringLiteral("(0,\"a\"\"b\")") << 3 << QString()
                                       << QStringList{"10", "4,", "2\"a\"b\""};
        // A quote still open at the end is accepted, and the blank behind it is kept as part of
        // the text.
        QTest::newRow("open quote at end") << QStringLiteral("\"ab c") << 1 << QString() << QStringList{"2\"ab c"};
        QTest::newRow("empty") << QStringLiteral("()") << -1 << QString() << QStringList{};
        // A quote may not appear in the middle of an unquoted text; this has its own code, -2.
        QTest::newRow("missing quote") << QStringLiteral("a\"") << -2 << QStringLiteral("Missing \"") << QStringList{};
        QTest::newRow("eight tokens") << QStringLiteral("1,2,3,4,") << -3 << QStringLiteral("Too many parameter's")
                                      << QStringList{};
        // A bad number, a bad operator and an empty list share the code -1, so only the message
        // tells them apart.
        QTest::newRow("bad number") << QStringLiteral("1--") << -1 << QStringLiteral("Invalid Number") << QStringList{};
        QTest::newRow("bad operator") << QStringLiteral("a>>b") << -1 << QStringLiteral("Invalid Operand")
                                      << QStringList{};
    }
    void tokenizer()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QStringList, tokens);
        QCOMPARE(TokenizeParamList(text), result);
        // Slot 0 holds the message and the tokens start at 1. On success the message has to be
        // empty.
        QCOMPARE(paramTokens()[0], message);
        // After a failure the tokens are not compared; the empty lists in those rows merely fill
        // the column.
        if (result > 0) {
            QStringList got;
            for (int i = 1; i <= result; ++i)
                got << QString::number(paramTokenType(i)) + paramTokenText(i);
            QCOMPARE(got, tokens);
        }
    }

    // Positions count from 1. Failures come back as the texts "-1" to "-4", in the same string
    // that otherwise carries the parameter.
    void extractParamValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << QStringLiteral("R=5 S=1") << 1 << QStringLiteral("R=5");
        QTest::newRow("second") << QStringLiteral("R=5 S=1") << 5 << QStringLiteral("S=1");
        // A closing bracket inside quotes does not end the value; the search goes on to the
        // bracket behind the quote.
        QTest::newRow("bracket with quoted bracket") << QStringLiteral("S=(0,\"a)b\") R=1") << 1
                                                     << QStringLiteral("S=(0,\"a)b\")");
        // The doubled quote is returned unchanged, since reducing it to one is the tokenizer's
        // work.
        QTest::newRow("doubled quote") << QStringLiteral("V=\"a\"\"b\" x") << 1 << QStringLiteral("V=\"a\"\"b\"");
        QTest::newRow("quoted blank") << QStringLiteral("?=\"a b\" x") << 1 << QStringLiteral("?=\"a b\"");
        QTest::newRow("position 0") << QStringLiteral("R=5") << 0 << QStringLiteral("-1");
        QTest::newRow("beyond") << QStringLiteral("R=5") << 4 << QStringLiteral("-1");
        QTest::newRow("short text") << QStringLiteral("R=") << 1 << QStringLiteral("-1");
        QTest::newRow("equals last") << QStringLiteral("ab=") << 1 << QString();
        QTest::newRow("no equals after letter") << QStringLiteral("RR=5") << 1 << QStringLiteral("-2");
        QTest::newRow("unclosed bracket") << QStringLiteral("S=(0,\"x)\"") << 1 << QStringLiteral("-3");
        // A quoted value needs at least one character behind its closing quote. At the very end of
        // the text it returns "-4", while "quoted blank" with its trailing x succeeds.
        QTest::newRow("quote last") << QStringLiteral("?=\"a\"") << 1 << QStringLiteral("-4");
    }
    void extractParamValue()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QCOMPARE(ExtractParamValue(position, text), expected);
    }

    // FileRcNoNumber marks text that is no number, so a caller can tell it from the 0 that an
    // empty text gives.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("separators");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QString() << false << 0;
        QTest::newRow("digits") << QStringLiteral("0042") << false << 42;
        QTest::newRow("negative") << QStringLiteral("-5") << false << -5;
        QTest::newRow("minus alone") << QStringLiteral("-") << false << FileRcNoNumber;
        QTest::newRow("inner minus") << QStringLiteral("5-") << false << FileRcNoNumber;
        QTest::newRow("letter") << QStringLiteral("12a") << false << FileRcNoNumber;
        QTest::newRow("blank") << QStringLiteral("1 2") << true << FileRcNoNumber;
        // The point is accepted only when separators are allowed, as in the rounding rows below.
        QTest::newRow("decimal without separators") << QStringLiteral("1.5") << false << FileRcNoNumber;
        // One more than the largest int is refused instead of wrapping to a negative value.
        QTest::newRow("overflow") << QStringLiteral("2147483648") << false << FileRcNoNumber;
        QTest::newRow("largest") << QStringLiteral("2147483647") << false << 2147483647;
        QTest::newRow("group separator") << QStringLiteral("1,234") << true << 1234;
        // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("half to even down") << QStringLiteral("2.5") << true << 2;
        QTest::newRow("half to even up") << QStringLiteral("3.5") << true << 4;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, separators);
        QFETCH(int, expected);
        QCOMPARE(ParseFileRcNumber(text, separators), expected);
    }

    // Each quote is doubled by itself, even next to another one: the two at the end become four.
    void doubleQuotes() { QCOMPARE(DoubleQuotes(QStringLiteral("a\"b\"\"")), QStringLiteral("a\"\"b\"\"\"\"")); }

    // A plus line belongs to the run after the step and a minus line to the run before it. The
    // invalid X=1 makes a skip visible, because it would be reported if the line were parsed, as
    // the last comparison confirms.
    void runModesSkipTheOtherSide()
    {
        // A line that is not meant for the mode is neither parsed nor evaluated.
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunBefore, QStringLiteral("+>X=1")), QString());
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAfter, QStringLiteral("->X=1")), QString());
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAfter, QStringLiteral("+>X=1")),
                 QStringLiteral("1 Invalid Command X=1\r\n"));
    }
};

// Creates a core application without a GUI. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFileRcChecker)
#include "test_filerc_checker.moc"
