/*
 * Checks a form field that turns a list of eleven strings into a caption and a text box, check box
 * or combo box. The usual path is that definition() builds the list, load() stores it and has
 * Update() apply it, and the test then reads the widgets, Results() or the emitted signals. The
 * meaning of the minimum, maximum and format entries depends on the field type, so the same
 * argument carries a range, check box values or combo items. Locale and formats are set once
 * before the first test and shared by all. Expected messages and folder choices go through a
 * RecordingPrompts that must exist before the action.
 */
#include "task_controls/vor_field.h"

#include "platform/locale_formats.h"
#include "desktop/form_helpers.h"
#include "recording_prompts.h"
#include "task_controls/password_char_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using qv::test::RecordingPrompts;

namespace {

// LItem of a field: key, step, caption, variable, type, value, help, min, max, percent, format.
QStringList definition(const QString &type, const QString &value, const QString &min = {}, const QString &max = {},
                       const QString &format = {}, const QString &percent = {})
{
    // The parameters are not in list order: percent comes last in the signature, since few tests
    // need it, but goes to index 9, ahead of format at index 10. Swapping the two would turn a
    // password character into a split width.
    return {QStringLiteral("K1"), QStringLiteral("01"), QStringLiteral("Caption"), QStringLiteral("VAR"), type,
            value, QStringLiteral("Some help"), min, max, percent, format};
}

// Both calls are needed, in this order: the first stores the strings, the second brings the
// widgets in line with them. Loading can emit FieldChange as well, so tests that count changes
// create or clear their spy afterwards.
void load(VorField &field, const QStringList &items)
{
    field.setLItem(items);
    field.Update();
}

QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TestVorField : public QObject
{
    Q_OBJECT

    LocaleFormats m_formats;

private Q_SLOTS:
    void initTestCase()
    {
        // Pins the default locale, so that number and date handling does not depend on the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        LocaleFormats::setCurrent(&m_formats);
    }
    // Withdraws the pointer while m_formats still exists; the member goes away with the test
    // object, after this slot has run.
    void cleanupTestCase() { LocaleFormats::setCurrent(nullptr); }

    // The expected values follow from gaps of 100 twips. At 33 percent of 6000 the text starts at
    // 1980, the caption is 1980 - 100 = 1880 wide and the text box 6000 - 1980 - 100 = 3920.
    void layoutInTwips_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("captionWidth");
        QTest::addColumn<int>("textLeft");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("buttonLeft");
        QTest::newRow("default percent") << 6000 << 33 << 0 << 1880 << 1980 << 3920 << 0;
        QTest::newRow("percent 0 is 33") << 6000 << 0 << 1 << 1880 << 1980 << 3920 << 0;
        // The button takes 915 from the right edge: 6000 - 915 - 100 = 4985. The text box ends 100
        // before it: 4985 - 100 - 1980 = 2905. Types without a button report 0 as its position.
        QTest::newRow("with Browse") << 6000 << 33 << 2 << 1880 << 1980 << 2905 << 4985;
        QTest::newRow("folder") << 6000 << 33 << 7 << 1880 << 1980 << 2905 << 4985;
        QTest::newRow("half") << 6000 << 50 << 0 << 2900 << 3000 << 2900 << 0;
    }

    void layoutInTwips()
    {
        QFETCH(int, width);
        QFETCH(int, percent);
        QFETCH(int, type);
        QFETCH(int, captionWidth);
        QFETCH(int, textLeft);
        QFETCH(int, textWidth);
        QFETCH(int, buttonLeft);
        // Button width and text box height are passed in as fixed numbers, so the result does not
        // depend on fonts or screen. The control height is 345 + 50 = 395.
        const VorFieldLayout l = VorFieldLayout::compute(width, percent, type, 915, 345);
        QCOMPARE(l.captionWidth, captionWidth);
        QCOMPARE(l.textLeft, textLeft);
        QCOMPARE(l.textWidth, textWidth);
        QCOMPARE(l.buttonLeft, buttonLeft);
        QCOMPARE(l.controlHeight, 395);
    }

    void percentDefaults_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << "" << 33;
        // A blank counts as no entry, not as the number 0 or an error.
        QTest::newRow("one blank") << " " << 33;
        QTest::newRow("50") << "50" << 50;
    }

    void percentDefaults()
    {
        QFETCH(QString, percent);
        QFETCH(int, expected);
        VorField field;
        load(field, definition(QStringLiteral("0 - vText"), QStringLiteral("v"), {}, {}, {}, percent));
        QCOMPARE(field.splitPercent(), expected);
    }

    void widgetFollowsTheLayout()
    {
        VorField field;
        const double tx = twipsPerPixelX(&field);
        // Layout is computed in twips but widgets are sized in pixels. At 15 twips per pixel, 6000
        // becomes 400 pixels, the text box lands at 132 and the button at 332.
        field.resize(qRound(6000 / tx), 10);
        load(field, definition(QStringLiteral("2 - vFile"), QStringLiteral("/tmp/a")));
        // isHidden() is used because the field itself is never shown: isVisible() would be false
        // for every child, while isHidden() tells which ones were hidden on purpose.
        QVERIFY(!field.textBox()->isHidden());
        QVERIFY(!field.browseButton()->isHidden());
        QVERIFY(field.comboBox()->isHidden());
        QVERIFY(field.checkBox()->isHidden());
        QCOMPARE(field.textBox()->x(), qRound(1980 / tx));
        QCOMPARE(field.browseButton()->x(), qRound(4985 / tx));
        QCOMPARE(field.Resize(), 395);
    }

    void resizeGivesTheDesignHeightForEveryType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("text") << "0 - vText";
        QTest::newRow("file") << "2 - vFile";
        QTest::newRow("check") << "5 - vCheck";
        QTest::newRow("combo") << "6 - vCombo";
        QTest::newRow("folder") << "7 - vFolder";
    }

    void resizeGivesTheDesignHeightForEveryType()
    {
        // 395 twips is no whole number of pixels; the height in twips is still the
        // text box's 345 plus 50, not the pixel height converted back.
        QFETCH(QString, type);
        VorField field;
        load(field, definition(type, QString()));
        QCOMPARE(field.Resize(), 395);
        // At 15 twips per pixel 395 comes to 26.33, so the widget is 26 pixels high. Converting
        // that back would give 390, which is why the returned height must not be derived from the
        // widget.
        QCOMPARE(field.height(), qRound(395 / twipsPerPixelY(&field)));
    }

    void passwordCharacter_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QChar>("shown");
        QTest::newRow("star") << "*" << true << QChar(u'*');
        // Only the first character of the format is used as the mask.
        QTest::newRow("first of two") << "#x" << true << QChar(u'#');
        QTest::newRow("plain") << "" << false << QChar();
    }

    void passwordCharacter()
    {
        QFETCH(QString, format);
        QFETCH(bool, hidden);
        QFETCH(QChar, shown);
        VorField field;
        load(field, definition(QStringLiteral("0 - vText"), QStringLiteral("secret"), {}, {}, format));
        QCOMPARE(field.textBox()->echoMode(), hidden ? QLineEdit::Password : QLineEdit::Normal);
        // The mask character lives in the box's style, so the test asks for the same hint that
        // QLineEdit uses when it draws. The hint is an int holding one UTF-16 unit, hence the
        // casts.
        if (hidden)
            QCOMPARE(QChar(char16_t(field.textBox()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                                       nullptr, field.textBox()))),
                     shown);
        // Masking affects the display alone; the value comes back in clear.
        QCOMPARE(field.Results(), QStringLiteral("secret"));
    }

    // The same field is loaded twice. The format is still "*" the second time, so the change of
    // type alone has to undo both the echo mode and the special style.
    void otherTypesShowNoPasswordCharacter()
    {
        VorField field;
        load(field, definition(QStringLiteral("0 - vText"), QStringLiteral("s"), {}, {}, QStringLiteral("*")));
        QVERIFY(qobject_cast<PasswordCharStyle *>(field.textBox()->style()));
        load(field, definition(QStringLiteral("1 - vNumber"), QStringLiteral("5"), {}, {}, QStringLiteral("*")));
        QCOMPARE(field.textBox()->echoMode(), QLineEdit::Normal);
        QVERIFY(!qobject_cast<PasswordCharStyle *>(field.textBox()->style()));
    }

    // Setting a value gave every constituent the text box's font even when it had it
    // already; on the combo box that built its drop-down list, for every field of a form.
    void anEqualFontBuildsNoDropDownList()
    {
        // The form has the program's font family before the field is created, so the children
        // inherit it and have no need of a new font.
        QWidget form;
        QFont font = form.font();
        font.setFamily(ProgramFontFamily);
        form.setFont(font);
        auto *field = new VorField(&form);
        load(*field, definition(QStringLiteral("6 - vCombo"), QStringLiteral("Daily|D\r\nWeekly|W"), QStringLiteral("1"),
                                QString(), QStringLiteral("|")));
        QCOMPARE(field->Font(), field->textBox()->font());
        QCOMPARE(field->comboBox()->font(), field->textBox()->font());
        // QComboBox creates its list view on first use, as a descendant. Searching the children
        // finds out whether that happened; calling view() would create the very object whose
        // absence is being checked.
        QVERIFY(field->comboBox()->findChildren<QAbstractItemView *>().isEmpty());
    }

    // The text box has no limit of its own: a long stored value comes back whole.
    void valueGivesTahomaToAFontTheHostChanged()
    {
        // The constituents share the text box's font; a font the host gave them before
        // the value is set still ends up with the program's family.
        VorField field;
        // Only the text box gets the foreign family here, yet the loop at the end expects the
        // program's family on all five constituents.
        QFont other = field.textBox()->font();
        other.setFamily(QStringLiteral("Courier"));
        field.textBox()->setFont(other);
        field.Font();
        load(field, definition(QStringLiteral("1 - vNumber"), QStringLiteral("12")));
        QCOMPARE(field.Font().family(), QStringLiteral("Tahoma"));
        // The casts give the list one element type, since the pointers are of different widget
        // classes.
        for (QWidget *w : {static_cast<QWidget *>(field.captionLabel()), static_cast<QWidget *>(field.textBox()),
                           static_cast<QWidget *>(field.browseButton()), static_cast<QWidget *>(field.checkBox()),
                           static_cast<QWidget *>(field.comboBox())})
            QCOMPARE(w->font().family(), QStringLiteral("Tahoma"));
    }

    void longValueStaysWhole()
    {
        VorField field;
        // 9000 characters lie within QLineEdit's default maximum of 32767, so a shorter result
        // would have been cut by the field.
        const QString value(9000, QLatin1Char('a'));
        load(field, definition(QStringLiteral("0 - vText"), value));
        QCOMPARE(field.Results(), value);
    }

    void propertiesRoundTrip()
    {
        VorField field;
        // The spies are attached before the first change, so that each signal can be counted from
        // zero.
        QSignalSpy caption(&field, &VorField::CaptionChanged);
        QSignalSpy results(&field, &VorField::ResultsChanged);
        QSignalSpy change(&field, &VorField::FieldChange);
        QSignalSpy step(&field, &VorField::PaStepChanged);
        QSignalSpy items(&field, &VorField::LItemChanged);
        QSignalSpy type(&field, &VorField::FieldTypeChanged);

        // setProperty() returns true only for a property declared in the class. A misspelt name
        // would create a dynamic property and return false.
        QVERIFY(field.setProperty("Caption", QStringLiteral("Name:")));
        QCOMPARE(field.property("Caption").toString(), QStringLiteral("Name:"));
        QCOMPARE(caption.size(), 1);

        QVERIFY(field.setProperty("PaStep", QVariant::fromValue<qint16>(3)));
        QCOMPARE(field.PaStep(), 3);
        QCOMPARE(step.size(), 1);

        field.setLItem(definition(QStringLiteral("1 - vNumber"), QStringLiteral("7")));
        QCOMPARE(items.size(), 1);
        QCOMPARE(field.LItem().size(), 11);
        field.Update();
        QCOMPARE(type.size(), 1);
        QCOMPARE(field.FieldType(), 1);

        // Update() has already put the value 7 in place, and its signals must not be counted with
        // those of the next change.
        change.clear();
        results.clear();
        QVERIFY(field.setProperty("Results", QStringLiteral("12")));
        QCOMPARE(field.property("Results").toString(), QStringLiteral("12"));
        QCOMPARE(results.size(), 1);
        // A value set from code is reported like a user's edit.
        QCOMPARE(change.size(), 1);
        // The arguments are value, key, chosen index and item list. The last two stay empty for a
        // type that is not a combo box.
        QCOMPARE(change.first(), (QVariantList{QStringLiteral("12"), QStringLiteral("K1"), QString(), QString()}));

        // The caret stands at the end after the value is set, so typing 3 turns "12" into "123".
        QTest::keyClick(field.textBox(), Qt::Key_3);
        QCOMPARE(change.last().first().toString(), QStringLiteral("123"));
    }

    // A list with a single entry is filled up to eleven, so Update() can address every position.
    // The missing type and value give an empty result.
    void shortLItemIsPadded()
    {
        VorField field;
        field.setLItem({QStringLiteral("K")});
        QCOMPARE(field.LItem().size(), 11);
        field.Update();
        QCOMPARE(field.Results(), QString());
    }

    // For a check box the minimum is the value when cleared and the maximum the value when ticked.
    // "Yes" equals the maximum, so the box starts ticked, and one click gives "No".
    void checkBoxField()
    {
        VorField field;
        QSignalSpy change(&field, &VorField::FieldChange);
        load(field, definition(QStringLiteral("5 - vCheck"), QStringLiteral("Yes"), QStringLiteral("No"),
                               QStringLiteral("Yes")));
        QVERIFY(field.checkBox()->isChecked());
        QCOMPARE(field.Results(), QStringLiteral("Yes"));
        QCOMPARE(field.checkBox()->text(), QStringLiteral("Caption"));
        // The caption moves to the check box's own text, and the label is emptied so that it does
        // not appear twice.
        QCOMPARE(field.Caption(), QString());
        QCOMPARE(field.captionLabel()->text(), QString());
        QVERIFY(!field.checkBox()->isHidden());
        QVERIFY(field.textBox()->isHidden());
        change.clear();
        field.checkBox()->click();
        QCOMPARE(field.Results(), QStringLiteral("No"));
        QCOMPARE(change.size(), 1);
        QCOMPARE(change.first().first().toString(), QStringLiteral("No"));
        QVERIFY(field.FChk());
    }

    // For a combo box the minimum is the zero-based index of the choice and the maximum holds the
    // items. Index 1 of A, B, C chooses B; an index that is missing, negative or too large falls
    // back to the first item.
    void comboItems_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("CR LF, index 1") << "A\r\nB\r\nC" << "1" << QStringList{"A", "B", "C"} << "B";
        QTest::newRow("index out of range") << "A\r\nB\r\nC" << "7" << QStringList{"A", "B", "C"} << "A";
        QTest::newRow("no index") << "A\r\nB\r\nC" << "" << QStringList{"A", "B", "C"} << "A";
        QTest::newRow("negative index") << "A\r\nB" << "-1" << QStringList{"A", "B"} << "A";
        // A final line break ends the last item and adds no empty one.
        QTest::newRow("ends with a break") << "A\r\nB\r\nC\r\n" << "2" << QStringList{"A", "B", "C"} << "C";
        QTest::newRow("lone CR and LF") << "A\rB\nC" << "2" << QStringList{"A", "B", "C"} << "C";
        QTest::newRow("empty line kept") << "A\r\n\r\nC" << "1" << QStringList{"A", "", "C"} << "";
        // An empty item text still gives one item, itself empty, so index 0 exists.
        QTest::newRow("empty items") << "" << "0" << QStringList{""} << "";
    }

    void comboItems()
    {
        QFETCH(QString, items);
        QFETCH(QString, min);
        QFETCH(QStringList, expected);
        QFETCH(QString, chosen);
        VorField field;
        load(field, definition(QStringLiteral("6 - vCombo"), QString(), min, items));
        QCOMPARE(itemsOf(field.comboBox()), expected);
        QCOMPARE(field.Results(), chosen);
        QVERIFY(!field.comboBox()->isHidden());
        QVERIFY(field.FChk());
    }

    // The format entry is the delimiter between the text shown and the value returned: "Daily
    // run|D" returns D.
    void comboValuePart_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("value");
        QTest::newRow("value part") << "|" << "Daily run|D" << "D";
        // A delimiter at the very end means an empty value, whereas an item without a delimiter
        // returns its whole text.
        QTest::newRow("delimiter at the end") << "=" << "x=" << "";
        QTest::newRow("no delimiter in the item") << "=" << "plain" << "plain";
        QTest::newRow("no delimiter given") << "" << "a|b" << "a|b";
        // The split is at the first delimiter, so later ones belong to the value.
        QTest::newRow("first occurrence") << "|" << "a|b|c" << "b|c";
    }

    void comboValuePart()
    {
        QFETCH(QString, delimiter);
        QFETCH(QString, item);
        QFETCH(QString, value);
        VorField field;
        load(field, definition(QStringLiteral("6 - vCombo"), QString(), QStringLiteral("0"), item, delimiter));
        QCOMPARE(field.Results(), value);
    }

    void comboReportsItsIndex()
    {
        VorField field;
        load(field, definition(QStringLiteral("6 - vCombo"), QString(), QStringLiteral("0"),
                               QStringLiteral("A|1\r\nB|2\r\nC|3"), QStringLiteral("|")));
        QSignalSpy change(&field, &VorField::FieldChange);
        // Index 2 is the third item, "C|3". The signal therefore carries the value 3, the index as
        // the text "2" and the undivided item list.
        field.comboBox()->setCurrentIndex(2);
        QCOMPARE(change.size(), 1);
        QCOMPARE(change.first(), (QVariantList{QStringLiteral("3"), QStringLiteral("K1"), QStringLiteral("2"),
                                               QStringLiteral("A|1\r\nB|2\r\nC|3")}));
        // The new index is written back to the definition's minimum entry, where Update() looks
        // for the choice, so a later Update() keeps it.
        QCOMPARE(field.LItem().at(VorField::ItemMin), QStringLiteral("2"));
    }

    void fieldCheckShowsItsMessage()
    {
        RecordingPrompts prompts;
        VorField field;
        load(field, definition(QStringLiteral("3 - vDate"), QString(), {}, {}, QStringLiteral("DD.MM.YYYY")));
        QVERIFY(!field.FChk());
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("Invalid value in current field.\n\n")));
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);
        // Type and format are unchanged, so the refusal above was due to the empty text alone.
        field.textBox()->setText(QStringLiteral("01.02.2024"));
        QVERIFY(field.FChk());
    }

    void fieldCheckLooksAtTheDefinitionOnly()
    {
        // A value outside its range passes on the form; it is refused at submission.
        RecordingPrompts prompts;
        VorField field;
        // Six letters against limits of 1 and 3: outside the range whichever way it is measured.
        load(field, definition(QStringLiteral("0 - vText"), QStringLiteral("abcdef"), QStringLiteral("1"),
                               QStringLiteral("3")));
        QVERIFY(field.FChk());
        QVERIFY(prompts.prompts().isEmpty());
    }

    // The text shown is the help entry of the definition, and its information icon sets it apart
    // from the exclamation mark of a failed field check.
    void helpOnDoubleClick()
    {
        RecordingPrompts prompts;
        VorField field;
        load(field, definition(QStringLiteral("0 - vText"), QString()));
        QTest::mouseDClick(field.captionLabel(), Qt::LeftButton);
        QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("Some help")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Information);
    }

    void browseFillsTheBox()
    {
        RecordingPrompts prompts;
        VorField field;
        load(field, definition(QStringLiteral("7 - vFolder"), QStringLiteral("/old")));
        QSignalSpy change(&field, &VorField::FieldChange);
        QTemporaryDir chosen;
        // Only one answer is queued: the first click uses it, and the second finds none and runs
        // as a cancelled choice.
        prompts.answerFile(chosen.path());
        field.browseButton()->click();
        QCOMPARE(field.Results(), chosen.path());
        QCOMPARE(prompts.prompts().last().text, QStringLiteral("Please select a folder:"));
        QCOMPARE(change.size(), 1);
        // Cancelled: nothing changes.
        field.browseButton()->click();
        QCOMPARE(field.Results(), chosen.path());
        QCOMPARE(change.size(), 1);
    }

    void enabledAndFocus()
    {
        QWidget window;
        auto *field = new VorField(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 100);
        load(*field, definition(QStringLiteral("0 - vText"), QStringLiteral("x")));
        window.show();
        // A widget reports focus only in the active window, so without this the hasFocus() checks
        // would fail.
        QApplication::setActiveWindow(&window);
        other->setFocus();
        field->FEnabled(false);
        QVERIFY(!field->textBox()->isEnabled());
        QVERIFY(!field->comboBox()->isEnabled());
        // On a disabled field the request has no effect, and the focus stays with the other box.
        field->FSetFocus();
        QVERIFY(other->hasFocus());
        field->FEnabled(true);
        field->FSetFocus();
        QVERIFY(field->textBox()->hasFocus());
    }

    void validateKeepsTheFocus()
    {
        QWidget window;
        auto *field = new VorField(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 100);
        load(*field, definition(QStringLiteral("0 - vText"), QStringLiteral("x")));
        window.show();
        QApplication::setActiveWindow(&window);
        field->FSetFocus();
        QVERIFY(field->textBox()->hasFocus());

        int asked = 0;
        bool refuse = true;
        // The receiver answers by writing through the pointer. Sender and receiver share a thread,
        // so the slot runs inside the emit and the field can read the answer straight after it.
        connect(field, &VorField::Validate, this, [&](bool *cancel) {
            ++asked;
            *cancel = refuse;
        });
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(asked, 1);
        // QTRY_VERIFY runs the event loop while it waits, so the focus may return at once or in a
        // later event.
        QTRY_VERIFY(field->textBox()->hasFocus());

        refuse = false;
        other->setFocus(Qt::TabFocusReason);
        // Two in total: handing the focus back after the refusal did not raise a question of its
        // own.
        QCOMPARE(asked, 2);
        // Lets a delayed return of the focus take place, so that the check below would notice one.
        QCoreApplication::processEvents();
        QVERIFY(other->hasFocus());
    }
};

QTEST_MAIN(TestVorField)
#include "test_vor_field.moc"
