/*
 * Checks the SET and SETP commands that StepEnvironmentString builds from the fields of a step. In
 * the data-driven test a field definition goes into a fake source, a settings page is opened on
 * it, and a value is entered through the field's own widget. The string is then built from the
 * records of the source, so the value must have travelled from the widget into the source by then.
 * The other test hands records straight to the function to check which fields it picks and in what
 * order.
 */
#include "task_editor/step_environment.h"

#include "core/text_scramblers.h"
#include "fake_entry_form_source.h"
#include "platform/locale_formats.h"
#include "recording_prompts.h"
#include "task_controls/vor_field.h"
#include "task_editor/environment_settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The four values form the target path of a copied file: server path, domain, user and task name
// give "E:\Q\D\U\A1\", followed by the file name. The server path already ends with a backslash.
GeneralRecord taskA1()
{
    GeneralRecord g;
    g.TaskName = QStringLiteral("A1");
    g.User = QStringLiteral("U");
    g.Domain = QStringLiteral("D");
    g.ServerPath = QStringLiteral("E:\\Q\\");
    return g;
}

// Enters `input` into a field the way a user does: typing into a text box, choosing a
// combo item by its index, clicking a check box ("click").
void enter(VorField *field, const QString &input)
{
    switch (field->FieldType()) {
    case VorField::vCombo:
        field->comboBox()->setCurrentIndex(input.toInt());
        break;
    // Input other than "click" leaves the box as it was loaded, which the row "check as loaded"
    // relies on.
    case VorField::vCheck:
        if (input == QLatin1String("click"))
            field->checkBox()->click();
        break;
    default:
        // Cleared first, so that the typed text replaces a loaded value and does not extend it.
        // With empty input the box simply stays empty.
        field->textBox()->clear();
        QTest::keyClicks(field->textBox(), input);
        break;
    }
}

} // namespace

class TestStepEnvironment : public QObject
{
    Q_OBJECT

    LocaleFormats m_formats;

private Q_SLOTS:
    void initTestCase() { LocaleFormats::setCurrent(&m_formats); }
    // The formats object is a member of this test, so the global pointer to it is reset before the
    // object goes away.
    void cleanupTestCase() { LocaleFormats::setCurrent(nullptr); }

    void fromEnteredValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text") << "0 - vText" << "" << "" << "" << "hello" << "SET V=hello; ";
        QTest::newRow("text with blanks") << "0 - vText" << "" << "" << "" << "a b" << "SET V=a b; ";
        QTest::newRow("empty text") << "0 - vText" << "" << "" << "" << "" << "SET V=; ";
        QTest::newRow("password") << "0 - vText" << "" << "" << "*" << "pw" << "SETP V=<scrambled twice: pw>; ";
        QTest::newRow("number") << "1 - vNumber" << "" << "" << "0" << "42" << "SET V=42; ";
        QTest::newRow("file kept local") << "2 - vFile" << "" << "" << "" << "C:\\data\\in.txt"
                                         << "SET V=C:\\data\\in.txt; ";
        // With the format "True" only the file name "in.txt" is kept from the entered path, and
        // the folder is replaced by the one built from taskA1().
        QTest::newRow("file copied to the server") << "2 - vFile" << "" << "" << "True" << "C:\\data\\in.txt"
                                                   << "SET V=E:\\Q\\D\\U\\A1\\in.txt; ";
        QTest::newRow("date") << "3 - vDate" << "" << "" << "DD.MM.YYYY" << "01.02.2024" << "SET V=01.02.2024; ";
        QTest::newRow("check ticked") << "5 - vCheck" << "No" << "Yes" << "" << "click" << "SET V=Yes; ";
        QTest::newRow("check as loaded") << "5 - vCheck" << "No" << "Yes" << "" << "" << "SET V=No; ";
        // Index 1 picks "Weekly|W", and the part after "|" is "W". In the next row the delimiter
        // is empty, so the item is used whole.
        QTest::newRow("combo value part") << "6 - vCombo" << "0" << "Daily|D\r\nWeekly|W" << "|" << "1"
                                          << "SET V=W; ";
        QTest::newRow("combo whole item") << "6 - vCombo" << "0" << "A\r\nB\r\nC" << "" << "2" << "SET V=C; ";
        QTest::newRow("folder") << "7 - vFolder" << "" << "" << "" << "/srv/out" << "SET V=/srv/out; ";
    }

    void fromEnteredValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, format);
        QFETCH(QString, input);
        QFETCH(QString, expected);

        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("Only"), 1}};
        EnvironRecord def = field("01", type, "V", QString(), min, max, format);
        // A check field starts with its unticked value, here "No", so one click ticks it and gives
        // the maximum, "Yes".
        if (type.startsWith(QLatin1Char('5')))
            def.Value = min;
        source.fields.add(QStringLiteral("k"), def);
        EnvironmentSettingsPage page(&source);
        page.UpdateFields(true);
        QCOMPARE(page.fields().size(), 1);
        enter(page.fields().first(), input);
        const QString env = StepEnvironmentString(source.fields.records(), 1, taskA1());
        const QString twiceMark = QStringLiteral("<scrambled twice: ");
        if (expected.contains(twiceMark)) {
            // The scrambler pads short texts at random: compare what the value reads back as.
            const QString plain = expected.section(twiceMark, 1).section(QLatin1Char('>'), 0, 0);
            QVERIFY(env.startsWith(QStringLiteral("SETP V=")) && env.endsWith(QStringLiteral("; ")));
            // The record holds the password scrambled once, and the command scrambles it a second
            // time. One pass of "D" must therefore restore the stored value, and two passes the
            // one in the command.
            const QString stored = source.fields.rows.first().field.Value;
            QVERIFY(!stored.contains(plain));
            QCOMPARE(ScrambleValue(stored, u"D"), plain);
            // "SETP V=" takes the first 7 characters and "; " the last 2, so the scrambled text is
            // 9 characters shorter than the whole string.
            const QString inFile = env.mid(7, env.size() - 9);
            QCOMPARE(ScrambleValue(ScrambleValue(inFile, u"D"), u"D"), plain);
            return;
        }
        QCOMPARE(env, expected);
    }

    void onlyTheStepsOwnFieldsInListOrder()
    {
        // The steps are mixed on purpose: step 1 must give A before C, as in the list, and the
        // field with step "00" must not appear for step 1, 2 or 3.
        EnvironRecords fields = {field("02", "0 - vText", "B", "2"), field("01", "0 - vText", "A", "1"),
                                 field("00", "0 - vText", "T", "t"), field("01", "0 - vText", "C", "3")};
        QCOMPARE(StepEnvironmentString(fields, 1, taskA1()), QStringLiteral("SET A=1; SET C=3; "));
        QCOMPARE(StepEnvironmentString(fields, 2, taskA1()), QStringLiteral("SET B=2; "));
        // A step without fields gives an empty string, with no separator left over.
        QCOMPARE(StepEnvironmentString(fields, 3, taskA1()), QString());
    }
};

QTEST_MAIN(TestStepEnvironment)
#include "test_step_environment.moc"
