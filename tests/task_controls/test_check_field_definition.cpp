/*
 * Checks which field definitions CheckFieldDefinition accepts, and the message box it raises for
 * those it refuses. A large table feeds one row at a time to check(), which records the prompts
 * instead of showing them and compares result, icon, button and text. That comparison builds the
 * expected text with FieldDetailsText, so the later tests pin the same text against literals.
 * Combo items read from disk are tried with small files in a temporary folder. Locale and regional
 * formats are fixed once before the first row and the formats are withdrawn after the last test.
 */
#include "task_controls/check_field_definition.h"

#include "core/combo_items.h"
#include "platform/locale_formats.h"
#include "recording_prompts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using qv::test::RecordingPrompts;

// Lets the icon travel through the test table as a column. The macro has to stand at global scope,
// hence the fully qualified name.
Q_DECLARE_METATYPE(qv::MsgIcon)

class TestCheckFieldDefinition : public QObject
{
    Q_OBJECT

    LocaleFormats m_formats; // a point as the decimal separator
    // Shared by all tests of the class and deleted with its files when the test object goes away.
    QTemporaryDir m_dir;

    // Writes the bytes unchanged, so the caller decides the line endings. The QFile closes when
    // the function returns, which flushes the content before the path is used.
    QString itemsFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

private Q_SLOTS:
    // Pins the default locale and the regional formats, so that numbers such as "1.00" do not
    // depend on the machine that runs the tests.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        LocaleFormats::setCurrent(&m_formats);
    }
    // The formats are a member of this object, so the global pointer is cleared before the object
    // dies.
    void cleanupTestCase() { LocaleFormats::setCurrent(nullptr); }

    // Each row is one call with its expected message. For text types min and max are lengths, for
    // numbers, dates and times they are values, and for a combo min is the index and max holds the
    // items.
    void check_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("checkValue");
        QTest::addColumn<QString>("message"); // "" = valid
        QTest::addColumn<qv::MsgIcon>("icon");

        const QString typeRequired = QStringLiteral("Type of field required.");
        const QString varRequired = QStringLiteral("Variable Name Required.");
        const QString percent = QStringLiteral("This is not valid value for split percent.");
        const QString minMax = QStringLiteral("Min or max value is invalid in current field.");
        const QString minAbove = QStringLiteral("Min value is greater than max value.");
        const QString scope = QStringLiteral("Current value does not fit into the current scope.");
        const QString invalid = QStringLiteral("Invalid value in current field.");
        const QString format = QStringLiteral("Format is invalid in current field.");
        const QString comboFile = QStringLiteral("Cannot read file for combo contents.");
        const QString comboValue = QStringLiteral("Please select combo value.");
        const auto ex = MsgIcon::Exclamation;

        QTest::newRow("check box with a name") << "5 - vCheck" << "V" << "" << "" << "" << "" << "" << true << "" << ex;
        // The one row that expects no icon; the other refusals show the exclamation mark.
        QTest::newRow("check box without a name")
            << "5 - vCheck" << "" << "" << "" << "" << "" << "" << false << varRequired << MsgIcon::None;
        QTest::newRow("no type, all else filled")
            << "" << "V" << "x" << "1" << "2" << "0" << "50" << true << typeRequired << ex;
        // Min and max are both empty here, yet the min/max message is expected, because the type
        // does not begin with a digit. The field details are not appended in this case either.
        QTest::newRow("type not a digit") << "x - odd" << "V" << "" << "" << "" << "" << "" << false << minMax << ex;
        // The split percent may run from 20 to 80 with both ends included, so 19 and 81 are
        // refused. An empty percent, as in most other rows, is accepted.
        QTest::newRow("percent 20") << "0 - vText" << "V" << "" << "" << "" << "" << "20" << false << "" << ex;
        QTest::newRow("percent 80") << "0 - vText" << "V" << "" << "" << "" << "" << "80" << false << "" << ex;
        QTest::newRow("percent 19") << "0 - vText" << "V" << "" << "" << "" << "" << "19" << false << percent << ex;
        QTest::newRow("percent 81") << "0 - vText" << "V" << "" << "" << "" << "" << "81" << false << percent << ex;
        QTest::newRow("percent no number")
            << "0 - vText" << "V" << "" << "" << "" << "" << "abc" << false << percent << ex;
        QTest::newRow("text min not a number")
            << "0 - vText" << "V" << "" << "a" << "" << "" << "" << false << minMax << ex;
        QTest::newRow("text min above max") << "0 - vText" << "V" << "" << "5" << "3" << "" << "" << false << minAbove << ex;
        // The same five characters against a maximum length of 4 pass here and fail in the next
        // row: the value is held against its limits only when checkValue is set.
        QTest::newRow("text too long, unchecked")
            << "0 - vText" << "V" << "abcde" << "2" << "4" << "" << "" << false << "" << ex;
        QTest::newRow("text too long, checked")
            << "0 - vText" << "V" << "abcde" << "2" << "4" << "" << "" << true << scope << ex;
        QTest::newRow("file too short") << "2 - vFile" << "V" << "a" << "2" << "" << "" << "" << true << scope << ex;
        QTest::newRow("folder fits") << "7 - vFolder" << "V" << "/tmp" << "1" << "9" << "" << "" << true << "" << ex;
        // A numeric limit must be written the way the format writes it: "1" is refused under
        // "0.00", while "1.00" in the next row is accepted.
        QTest::newRow("number min not in format")
            << "1 - vNumber" << "V" << "" << "1" << "" << "0.00" << "" << false << minMax << ex;
        QTest::newRow("number min in format")
            << "1 - vNumber" << "V" << "" << "1.00" << "" << "0.00" << "" << false << "" << ex;
        QTest::newRow("number max not a number")
            << "1 - vNumber" << "V" << "" << "" << "x" << "" << "" << false << minMax << ex;
        QTest::newRow("number min above max")
            << "1 - vNumber" << "V" << "" << "9" << "3" << "" << "" << false << minAbove << ex;
        // An empty number is acceptable while a definition is being drafted, but not once values
        // are checked.
        QTest::newRow("number empty, unchecked") << "1 - vNumber" << "V" << "" << "" << "" << "" << "" << false << "" << ex;
        QTest::newRow("number empty, checked")
            << "1 - vNumber" << "V" << "" << "" << "" << "" << "" << true << invalid << ex;
        QTest::newRow("number not in format")
            << "1 - vNumber" << "V" << "5" << "" << "" << "0.0" << "" << true << invalid << ex;
        QTest::newRow("number out of range") << "1 - vNumber" << "X" << "5" << "1" << "3" << "0" << "" << true << scope << ex;
        QTest::newRow("number in range") << "1 - vNumber" << "X" << "2" << "1" << "3" << "0" << "" << true << "" << ex;
        // For dates the format is required even with checkValue off.
        QTest::newRow("date without format")
            << "3 - vDate" << "V" << "01.01.2020" << "" << "" << "" << "" << false << format << ex;
        // Unlike an empty number, an empty date is refused although values are not checked.
        QTest::newRow("date empty value, unchecked")
            << "3 - vDate" << "V" << "" << "" << "" << "DD.MM.YYYY" << "" << false << invalid << ex;
        QTest::newRow("date min not in mask")
            << "3 - vDate" << "V" << "01.01.2020" << "2020/01/01" << "" << "DD.MM.YYYY" << "" << false << minMax << ex;
        // The limits are compared as dates: 31 December 2020 lies after 1 January 2020.
        QTest::newRow("date min above max")
            << "3 - vDate" << "V" << "01.01.2020" << "31.12.2020" << "01.01.2020" << "DD.MM.YYYY" << ""
            << false << minAbove << ex;
        // A readable date outside its limits passes while values are unchecked; the next row turns
        // the check on and expects the scope message.
        QTest::newRow("date out of range, unchecked")
            << "3 - vDate" << "V" << "15.06.2021" << "01.01.2020" << "31.12.2020" << "DD.MM.YYYY" << "" << false
            << "" << ex;
        QTest::newRow("date out of range, checked")
            << "3 - vDate" << "V" << "15.06.2021" << "01.01.2020" << "31.12.2020" << "DD.MM.YYYY" << "" << true
            << scope << ex;
        // 31 February fits the mask digit by digit but is no calendar day, so it counts as an
        // invalid value and not as one out of scope.
        QTest::newRow("date not a date, checked")
            << "3 - vDate" << "V" << "31.02.2020" << "" << "" << "DD.MM.YYYY" << "" << true << invalid << ex;
        // MM means minutes in a time format, whereas in the date rows above it means the month.
        QTest::newRow("time in range")
            << "4 - vTime" << "V" << "10:30" << "08:00" << "17:00" << "HH:MM" << "" << true << "" << ex;
        QTest::newRow("time out of range")
            << "4 - vTime" << "V" << "18:30" << "08:00" << "17:00" << "HH:MM" << "" << true << scope << ex;
        // An empty item list and an unreadable items file give the same message, and both are
        // refused even when values are not checked.
        QTest::newRow("combo without items") << "6 - vCombo" << "V" << "" << "0" << "" << "" << "" << false << comboFile << ex;
        QTest::newRow("combo with items") << "6 - vCombo" << "V" << "A" << "0" << "A\r\nB" << "" << "" << true << "" << ex;
        QTest::newRow("combo file missing")
            << "6 - vCombo" << "V" << "" << "0" << "ComboFromFile/:/no/such/file" << "" << "" << false << comboFile << ex;
        // A value that still holds the file reference means that no item was picked. It is refused
        // only when values are checked, as the next row shows.
        QTest::newRow("combo value still a reference")
            << "6 - vCombo" << "V" << "ComboFromFile/:/x" << "0" << "A" << "" << "" << true << comboValue << ex;
        QTest::newRow("combo value reference, unchecked")
            << "6 - vCombo" << "V" << "ComboFromFile/:/x" << "0" << "A" << "" << "" << false << "" << ex;
        // The list keeps a password only scrambled; a value the scrambler cannot keep is
        // refused, values checked or not.
        const QString unkeepable = QStringLiteral("A password value can have at most 127 characters, all of them from the Windows (ANSI) character set.");
        // The format "*" turns a text field into a password field. 127 characters is the longest
        // value accepted, and the next row tries one more.
        QTest::newRow("password of 127 characters")
            << "0 - vText" << "V" << QString(127, u'p') << "" << "" << "*" << "" << false << "" << ex;
        QTest::newRow("password of 128 characters")
            << "0 - vText" << "V" << QString(128, u'p') << "" << "" << "*" << "" << false << unkeepable << ex;
        QTest::newRow("password outside the code page")
            << "0 - vText" << "V" << QStringLiteral("pass\u5BC6") << "" << "" << "*" << "" << true << unkeepable << ex;
        // The length limit belongs to passwords: with an empty format the same 128 characters
        // pass, even with the value checked.
        QTest::newRow("plain text of 128 characters")
            << "0 - vText" << "V" << QString(128, u'p') << "" << "" << "" << "" << true << "" << ex;
        // A digit without rules of its own passes, and its min "x" and max "y" are not looked at.
        QTest::newRow("other digit") << "9 - later" << "V" << "" << "x" << "y" << "" << "" << true << "" << ex;
    }

    void check()
    {
        QFETCH(QString, type);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, format);
        QFETCH(QString, percent);
        QFETCH(bool, checkValue);
        QFETCH(QString, message);
        QFETCH(qv::MsgIcon, icon);

        // Created before the call, so that the message is recorded and can be examined afterwards.
        RecordingPrompts prompts;
        const bool ok = CheckFieldDefinition(type, variable, value, min, max, format, percent, checkValue);
        // An empty message column stands for a valid definition, so it also gives the expected
        // return value.
        QCOMPARE(ok, message.isEmpty());
        if (message.isEmpty()) {
            // A valid definition has to pass without any prompt.
            QVERIFY(prompts.prompts().isEmpty());
            return;
        }
        const auto shown = prompts.messages();
        // One message per call, even where a row contains several mistakes.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, icon);
        QCOMPARE(shown.first().buttons, MsgButtons::Ok);
        QVERIFY(shown.first().title.isEmpty()); // the program's title
        // The first message stands alone, as does one met before the field is known;
        // every other one names the field.
        const bool alone = type.isEmpty() || !type.at(0).isDigit();
        // The details come from the function under test itself, so this line proves only that they
        // are appended. Their wording is pinned by the literal texts further down.
        const QString expected = alone ? message : message + FieldDetailsText(type, variable, value, min, max, format);
        QCOMPARE(shown.first().text, expected);
        if (!alone && !variable.isEmpty())
            QVERIFY(shown.first().text.contains(QStringLiteral("Variable Name: ") + variable));
    }

    // Spells out a whole message: 5 lies outside 1 to 3, and the details follow the sentence after
    // a blank line, in the order type, name, format, value, limits.
    void detailsTextNamesTheField()
    {
        RecordingPrompts prompts;
        QVERIFY(!CheckFieldDefinition(QStringLiteral("1 - vNumber"), QStringLiteral("X"), QStringLiteral("5"),
                                      QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("0"), QString(), true));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Current value does not fit into the current scope.\n\n"
                                            "Field Type: 1 - vNumber\n\nVariable Name: X\n\nFormat: 0\n\n"
                                            "Value: 5\n\nMin Value: 1\n\nMax Value: 3\n\n")});
    }

    // Min "1" and max "2" stay the same in each row, so that only the labels change with the type.
    // The format is "f" in all but the first row, yet it is listed for the date alone.
    void detailsLabelsFollowTheType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "0 - vText" << "" << "\n\nField Type: 0 - vText\n\nVariable Name: V\n\nValue: v\n\n"
                                                      "Min Length: 1\n\nMax Length: 2\n\n";
        QTest::newRow("file") << "2 - vFile" << "f" << "\n\nField Type: 2 - vFile\n\nVariable Name: V\n\nValue: v\n\n"
                                                       "Min Length: 1\n\nMax Length: 2\n\n";
        QTest::newRow("date") << "3 - vDate" << "f" << "\n\nField Type: 3 - vDate\n\nVariable Name: V\n\nFormat: f\n\n"
                                                       "Value: v\n\nMin Value: 1\n\nMax Value: 2\n\n";
        QTest::newRow("check") << "5 - vCheck" << "f" << "\n\nField Type: 5 - vCheck\n\nVariable Name: V\n\nValue: v\n\n"
                                                         "Min: 1\n\nMax: 2\n\n";
        QTest::newRow("combo") << "6 - vCombo" << "f" << "\n\nField Type: 6 - vCombo\n\nVariable Name: V\n\nValue: v\n\n"
                                                         "Index: 1\n\nCombo Items: 2\n\n";
        // A format on a text field marks a password, so the one-letter value "v" is replaced by a
        // run of the format character whose length gives nothing away.
        QTest::newRow("password") << "0 - vText" << "f" << "\n\nField Type: 0 - vText\n\nVariable Name: V\n\n"
                                                           "Value: fffffffffffffff\n\nMin Length: 1\n\nMax Length: 2\n\n";
    }

    void detailsLabelsFollowTheType()
    {
        QFETCH(QString, type);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FieldDetailsText(type, QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("1"),
                                  QStringLiteral("2"), format),
                 expected);
    }

    // "secret" has six characters against a maximum of 3, which forces a message with details. The
    // value must appear there masked with "#", the first character of the format "#x".
    void passwordIsNotShown()
    {
        RecordingPrompts prompts;
        QVERIFY(!CheckFieldDefinition(QStringLiteral("0 - vText"), QStringLiteral("PW"), QStringLiteral("secret"),
                                      QString(), QStringLiteral("3"), QStringLiteral("#x"), QString(), true));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Current value does not fit into the current scope.\n\n"
                                            "Field Type: 0 - vText\n\nVariable Name: PW\n\n"
                                            "Value: ###############\n\nMax Length: 3\n\n")});
    }

    // Name, value, min and format are empty, so their labels vanish as well and leave no blank
    // entries between type and maximum length.
    void emptyItemsAreLeftOut()
    {
        QCOMPARE(FieldDetailsText(QStringLiteral("0 - vText"), QString(), QString(), QString(), QStringLiteral("4"),
                                  QString()),
                 QStringLiteral("\n\nField Type: 0 - vText\n\nMax Length: 4\n\n"));
    }

    // Items from a file may have the form "Daily|D", and the value "D" is accepted for such a
    // list. A file whose first line is blank counts as unreadable, even with checkValue off.
    void comboItemsFromAFile()
    {
        const QString good = itemsFile(QStringLiteral("items.txt"), "Daily|D\r\nWeekly|W\r\n");
        const QString blankFirst = itemsFile(QStringLiteral("blank.txt"), "\r\nWeekly|W\r\n");
        RecordingPrompts prompts;
        QVERIFY(CheckFieldDefinition(QStringLiteral("6 - vCombo"), QStringLiteral("V"), QStringLiteral("D"),
                                     QStringLiteral("0"), ComboFromFilePrefix + good, QString(), QString(), true));
        QVERIFY(!CheckFieldDefinition(QStringLiteral("6 - vCombo"), QStringLiteral("V"), QStringLiteral("D"),
                                      QStringLiteral("0"), ComboFromFilePrefix + blankFirst, QString(), QString(),
                                      false));
        // The recorder saw both calls, so a single message also proves that the good file raised
        // none.
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("Cannot read file for combo contents.")));
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its generated moc code has to be
// included below it.
QTEST_MAIN(TestCheckFieldDefinition)
#include "test_check_field_definition.moc"
