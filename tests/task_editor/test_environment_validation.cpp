/*
 * Checks ValidateEnvironmentFields(), which goes through the rows of a field list in order and
 * stops at the first one it refuses. The outcome is read in three places: the return value, the
 * message caught by RecordingPrompts, and the row the list was told to select or focus. The second
 * argument decides how far the checks go: false is for saving, true is for submission and also
 * tests values against their limits. The prompts object has to exist before the call, since the
 * message is shown from within it.
 */
#include "task_editor/environment_validation.h"

#include "core/text_scramblers.h"
#include "fake_entry_form_source.h"
#include "platform/locale_formats.h"
#include "recording_prompts.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// Lets a whole record be a column of the test table, where it is stored in a QVariant. The macro
// has to stand outside any namespace and wants the qualified name.
Q_DECLARE_METATYPE(qv::EnvironRecord)

class TestEnvironmentValidation : public QObject
{
    Q_OBJECT

    LocaleFormats m_formats;

private Q_SLOTS:
    // Sets a fixed default locale so that the results do not depend on the regional settings of
    // the machine.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        LocaleFormats::setCurrent(&m_formats);
    }
    void cleanupTestCase() { LocaleFormats::setCurrent(nullptr); }

    // One bad field among good ones: the refusal, its exact message and the row selected.
    void refusals_data()
    {
        // A message starts with the reason and then lists attributes of the row, leaving out the
        // empty ones. The labels follow the type: Min is "Min Length" for a text, "Min Value" for
        // a number and "Index" for a combo, whose Max is shown as "Combo Items".
        QTest::addColumn<EnvironRecord>("bad");
        QTest::addColumn<bool>("checkValues");
        QTest::addColumn<QString>("message");

        // Without a type there are no labels to choose, and the message is the bare reason
        // although the variable is filled in.
        QTest::newRow("no type") << field("01", "", "V") << false << "Type of field required.";
        QTest::newRow("no variable") << field("01", "0 - vText", "") << false
                                     << "Variable Name Required.\n\nField Type: 0 - vText\n\n";
        QTest::newRow("split percent") << field("01", "0 - vText", "V", "", "", "", "", "90") << false
                                       << "This is not valid value for split percent.\n\nField Type: 0 - vText\n\n"
                                          "Variable Name: V\n\n";
        QTest::newRow("min not a number") << field("01", "0 - vText", "V", "", "x") << false
                                          << "Min or max value is invalid in current field.\n\n"
                                             "Field Type: 0 - vText\n\nVariable Name: V\n\nMin Length: x\n\n";
        QTest::newRow("min above max") << field("01", "1 - vNumber", "N", "", "9", "3") << false
                                       << "Min value is greater than max value.\n\nField Type: 1 - vNumber\n\n"
                                          "Variable Name: N\n\nMin Value: 9\n\nMax Value: 3\n\n";
        QTest::newRow("date format") << field("02", "3 - vDate", "D", "01.01.2024") << false
                                     << "Format is invalid in current field.\n\nField Type: 3 - vDate\n\n"
                                        "Variable Name: D\n\nValue: 01.01.2024\n\n";
        // Refused with checkValues false: an empty date does not wait for the submission to be
        // reported.
        QTest::newRow("empty date") << field("02", "3 - vDate", "D", "", "", "", "DD.MM.YYYY") << false
                                    << "Invalid value in current field.\n\nField Type: 3 - vDate\n\n"
                                       "Variable Name: D\n\nFormat: DD.MM.YYYY\n\n";
        // A field of step "00", so the task's own fields are checked like those of the steps.
        QTest::newRow("number value") << field("00", "1 - vNumber", "N", "abc") << true
                                      << "Invalid value in current field.\n\nField Type: 1 - vNumber\n\n"
                                         "Variable Name: N\n\nValue: abc\n\n";
        // For a text the limits apply to the length: "abcdef" has 6 characters and the maximum is
        // 3.
        QTest::newRow("out of scope") << field("01", "0 - vText", "T", "abcdef", "1", "3") << true
                                      << "Current value does not fit into the current scope.\n\n"
                                         "Field Type: 0 - vText\n\nVariable Name: T\n\nValue: abcdef\n\n"
                                         "Min Length: 1\n\nMax Length: 3\n\n";
        // A password the list holds in a form that does not unscramble would go on as "".
        QTest::newRow("password not scrambled") << field("01", "0 - vText", "P", "plain", "", "", "*") << false
                                                << "A password value can have at most 127 characters, all of them from the Windows (ANSI) character set.\n\nField Type: 0 - vText\n\n"
                                                   "Variable Name: P\n\nValue: ***************\n\n";
        // The index is there but the item list is empty, so there is nothing it could point to.
        QTest::newRow("combo items") << field("01", "6 - vCombo", "C", "", "0", "") << false
                                     << "Cannot read file for combo contents.\n\nField Type: 6 - vCombo\n\n"
                                        "Variable Name: C\n\nIndex: 0\n\n";
        // With an item in the list the row gets past the refusal above and is stopped for its
        // value instead.
        QTest::newRow("combo value") << field("01", "6 - vCombo", "C", "ComboFromFile/:/x", "0", "A") << true
                                     << "Please select combo value.\n\nField Type: 6 - vCombo\n\n"
                                        "Variable Name: C\n\nValue: ComboFromFile/:/x\n\nIndex: 0\n\n"
                                        "Combo Items: A\n\n";
    }

    // Two good rows stand before the bad one and another bad one after it. The first two show that
    // the walk goes on past valid rows, the last that it ends at the first problem.
    void refusals()
    {
        QFETCH(EnvironRecord, bad);
        QFETCH(bool, checkValues);
        QFETCH(QString, message);
        FakeEnvironFieldList EF;
        EF.add(QStringLiteral("a"), field("01", "5 - vCheck", "OK1"));
        EF.add(QStringLiteral("b"), field("00", "0 - vText", "OK2", "fits", "1", "9"));
        EF.add(QStringLiteral("bad"), bad);
        EF.add(QStringLiteral("c"), field("01", "0 - vText", "")); // also bad, but later
        RecordingPrompts prompts;
        QVERIFY(!ValidateEnvironmentFields(EF, checkValues));
        // Compares the whole list of messages, so a second one for row "c" would fail as well.
        QCOMPARE(prompts.messageTexts(), QStringList{message});
        // Rows count from 0: "a" and "b" are 0 and 1, the bad one is 2.
        QCOMPARE(EF.selected, QList<int>{2});
    }

    // A password typed on the entry form that the row could not take (the row kept its
    // old value, or "" after the field was cleared): refused before anything else of the
    // row, with the message of leaving the field, and the caret goes back into the field.
    void aValueTheRowCouldNotTakeIsRefused_data()
    {
        // Both row values, the scrambled "old" and the empty one, would pass by themselves. The
        // refusal therefore comes from the remembered text alone, for saving as well as for
        // submission.
        QTest::addColumn<bool>("checkValues");
        QTest::addColumn<QString>("rowValue");
        QTest::newRow("save") << false << ScrambleValue(QStringLiteral("old"), u"E");
        QTest::newRow("submission") << true << ScrambleValue(QStringLiteral("old"), u"E");
        QTest::newRow("save after clearing the field") << false << QString();
        QTest::newRow("submission after clearing the field") << true << QString();
    }
    void aValueTheRowCouldNotTakeIsRefused()
    {
        QFETCH(bool, checkValues);
        QFETCH(QString, rowValue);
        FakeEnvironFieldList EF;
        EF.add(QStringLiteral("a"), field("01", "5 - vCheck", "OK1"));
        EF.add(QStringLiteral("p"), field("01", "0 - vText", "PW", rowValue, "", "", "*"));
        EF.add(QStringLiteral("c"), field("01", "0 - vText", "")); // also bad, but later
        // Keyed by the row's index, here 1 for "p". The text is what the form shows and the row
        // does not hold.
        EF.refused.insert(1, QStringLiteral("\u043F\u0430\u0440\u043E\u043B\u044C"));
        RecordingPrompts prompts;
        QVERIFY(!ValidateEnvironmentFields(EF, checkValues));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("A password value can have at most 127 characters, all of them from the "
                                            "Windows (ANSI) character set.\n\nField Type: 0 - vText\n\n"
                                            "Variable Name: PW\n\nValue: ***************\n\n")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);
        // The row is focused and not selected: the text to correct is in the form's field, not in
        // the list.
        QCOMPARE(EF.focused, QList<int>{1});
        QVERIFY(EF.selected.isEmpty());
        // Validation only reports; it neither writes the refused text into the row nor clears the
        // old value.
        QCOMPARE(EF.rows.at(1).field.Value, rowValue);

        // Corrected on the form, the row passes and the next problem is reported.
        EF.refused.clear();
        // With the refusal gone, row 1 passes and the walk reaches row 2, which is selected in the
        // usual way. The focus list still has its single entry from the first call.
        QVERIFY(!ValidateEnvironmentFields(EF, checkValues));
        QCOMPARE(prompts.messageTexts().last(), QStringLiteral("Variable Name Required.\n\nField Type: 0 - vText\n\n"));
        QCOMPARE(EF.selected, QList<int>{2});
        QCOMPARE(EF.focused, QList<int>{1});
    }

    // A task without fields is valid in both modes, and nothing is shown or selected.
    void emptyListPasses()
    {
        FakeEnvironFieldList EF;
        RecordingPrompts prompts;
        QVERIFY(ValidateEnvironmentFields(EF, false));
        QVERIFY(ValidateEnvironmentFields(EF, true));
        QVERIFY(prompts.prompts().isEmpty());
        QVERIFY(EF.selected.isEmpty());
    }

    // The first row has a minimum of 5 above a maximum of 3, the second has no type. Each call
    // starts again from the top, so the user meets the problems one at a time.
    void onlyTheFirstOfTwoIsReported()
    {
        FakeEnvironFieldList EF;
        EF.add(QStringLiteral("x"), field("01", "0 - vText", "A", "", "5", "3"));
        EF.add(QStringLiteral("y"), field("01", "", "B"));
        RecordingPrompts prompts;
        QVERIFY(!ValidateEnvironmentFields(EF, false));
        QCOMPARE(EF.selected, QList<int>{0});
        QCOMPARE(prompts.messages().size(), 1);
        // Corrected, the next attempt reports the second.
        EF.rows[0].field.Min = QStringLiteral("1");
        QVERIFY(!ValidateEnvironmentFields(EF, false));
        // The list collects selections over all calls: 0 from the first attempt, 1 from the
        // second.
        QCOMPARE(EF.selected, (QList<int>{0, 1}));
        QCOMPARE(prompts.messageTexts().last(), QStringLiteral("Type of field required."));
        // In another list order the other one comes first.
        EF.rows[0].field.Min = QStringLiteral("5");
        // Both rows are bad again, now in the opposite order. The untyped one stands first and is
        // reported, so position decides and not the kind of problem.
        std::swap(EF.rows[0], EF.rows[1]);
        QVERIFY(!ValidateEnvironmentFields(EF, false));
        QCOMPARE(EF.selected.last(), 0);
        QCOMPARE(prompts.messageTexts().last(), QStringLiteral("Type of field required."));
    }

    // The limits 2 and 8 are meant for the unscrambled password: "abc" has 3 characters and
    // passes, "abcdefghij" has 10 and does not. The message shows the same row of asterisks as for
    // other passwords, so it does not give away the length.
    void passwordLengthIsThatOfThePassword()
    {
        FakeEnvironFieldList EF;
        EF.add(QStringLiteral("p"), field("01", "0 - vText", "PW", ScrambleValue(QStringLiteral("abc"), u"E"),
                                          "2", "8", "*"));
        RecordingPrompts prompts;
        QVERIFY(ValidateEnvironmentFields(EF, true));
        EF.rows[0].field.Value = ScrambleValue(QStringLiteral("abcdefghij"), u"E");
        QVERIFY(!ValidateEnvironmentFields(EF, true));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Current value does not fit into the current scope.\n\n"
                                            "Field Type: 0 - vText\n\nVariable Name: PW\n\n"
                                            "Value: ***************\n\nMin Length: 2\n\nMax Length: 8\n\n")});
        QCOMPARE(EF.selected, QList<int>{0});
    }

    // The value 12 lies above the maximum of 9. For a number the limits apply to the value and not
    // to the count of digits, which would fit. Saving accepts the row, so unfinished input can be
    // kept; handing the task over does not.
    void valuesAreCheckedOnlyForSubmission()
    {
        FakeEnvironFieldList EF;
        EF.add(QStringLiteral("n"), field("01", "1 - vNumber", "N", "12", "1", "9"));
        RecordingPrompts prompts;
        QVERIFY(ValidateEnvironmentFields(EF, false)); // entry form, save
        QVERIFY(prompts.prompts().isEmpty());
        QVERIFY(!ValidateEnvironmentFields(EF, true)); // hand-over
        QVERIFY(prompts.messageTexts().first().startsWith(
            QStringLiteral("Current value does not fit into the current scope.")));
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);
    }
};


QTEST_MAIN(TestEnvironmentValidation)
#include "test_environment_validation.moc"
