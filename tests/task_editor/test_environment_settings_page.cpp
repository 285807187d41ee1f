/*
 * Runs an EnvironmentSettingsPage over a FakeEntryFormSource and checks both directions of the
 * data: steps and field rows become headers, controls and a scrolled panel, and edits in the
 * controls end up back in the rows. A test fills the source, creates the page on it and calls
 * UpdateFields(true), which makes the controls anew; UpdateFields(false) refreshes the ones that
 * are there. The page works on the source by pointer, so the source is declared first and outlives
 * it. Tests about focus also need the page shown and made the active window before the caret is
 * moved.
 */
#include "task_editor/environment_settings_page.h"

#include "core/text_scramblers.h"
#include "fake_entry_form_source.h"
#include "platform/locale_formats.h"
#include "desktop/form_helpers.h"
#include "recording_prompts.h"
#include "task_controls/date_time_spin.h"
#include "task_controls/vor_field.h"
#include "task_controls/vor_field_splitter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

// Captions in the order the page keeps its headers, so comparing the list checks number, order and
// text at once.
QStringList captions(const EnvironmentSettingsPage &page)
{
    QStringList out;
    for (VorFieldSplitter *h : page.headers())
        out << h->Caption();
    return out;
}

// Goes by the page's own field list, which also holds the fields that are hidden; a step in mode 2
// therefore still contributes its variables.
QStringList variables(const EnvironmentSettingsPage &page)
{
    QStringList out;
    for (VorField *f : page.fields())
        out << f->LItem().at(VorField::ItemVariable);
    return out;
}

// Whether the whole of `w` lies within the page's visible area.
bool inView(const QWidget &page, const QWidget *w)
{
    // mapTo() needs the page to be an ancestor of `w`. The whole rectangle has to fit, so a field
    // cut by the lower edge counts as out of view.
    const QRect r(w->mapTo(&page, QPoint(0, 0)), w->size());
    return page.rect().contains(r);
}

// Forty text fields of step 1: a form taller than any page of the tests.
void addManyFields(FakeEntryFormSource &source)
{
    // The keys run from k0 to k39 and the rows are added in that order, so k39 is the last field
    // of the form; the test of the caret relies on this.
    for (int i = 0; i < 40; ++i)
        source.fields.add(QStringLiteral("k%1").arg(i), field("01", "0 - vText", QStringLiteral("V%1").arg(i)));
}

} // namespace

// Each test makes its own source and page, so none depends on what another left behind. The locale
// formats are the one thing they share. A slot ending in _data supplies the rows for the slot of
// the same name, which then runs once a row.
class TestEnvironmentSettingsPage : public QObject
{
    Q_OBJECT

    LocaleFormats m_formats;

private Q_SLOTS:
    void initTestCase()
    {
        // The day stands first in the short date, which the schedule test relies on when it steps
        // the part at caret position 0. The formats are a member because their address is handed
        // over and has to stay valid through all the tests.
        m_formats.shortDate = QStringLiteral("dd.MM.yyyy");
        m_formats.longTime = QStringLiteral("HH:mm:ss");
        LocaleFormats::setCurrent(&m_formats);
    }
    void cleanupTestCase() { LocaleFormats::setCurrent(nullptr); }

    // Modes 4 and 7 get no header even with a name and fields, and modes 1, 2, 5 and 6 get one
    // with neither. In mode 3 it depends: a name or at least one field of the step is enough.
    void needsHead_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasFields");
        QTest::addColumn<bool>("expected");
        QTest::newRow("4 never") << 4 << "Named" << true << false;
        QTest::newRow("7 never") << 7 << "Named" << true << false;
        QTest::newRow("named 3") << 3 << "Named" << false << true;
        QTest::newRow("1 always") << 1 << "" << false << true;
        QTest::newRow("2 always") << 2 << "" << false << true;
        QTest::newRow("5 always") << 5 << "" << false << true;
        QTest::newRow("6 always") << 6 << "" << false << true;
        QTest::newRow("3 unnamed, no fields") << 3 << "" << false << false;
        QTest::newRow("3 unnamed, fields") << 3 << "" << true << true;
    }

    // Asks the rule twice: directly through NeedsHead(), before anything is built, and then
    // through the number of headers the build makes.
    void needsHead()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(bool, hasFields);
        QFETCH(bool, expected);
        FakeEntryFormSource source;
        // The step at position 2 is edited by control 5: fields go by position.
        source.steps = {{0, QStringLiteral("First"), 1}, {5, name, mode}};
        // A field of step "00" belongs to the task itself. It is there in every row, so the case
        // without fields also shows that such a field does not count for a step.
        source.fields.add(QStringLiteral("t"), field("00", "0 - vText", "T"));
        // "02" is the position of the step in the list, counted from 1, and not its control number
        // 5. A lookup by control would find no field here, and the unnamed mode 3 step would lose
        // its header.
        if (hasFields)
            source.fields.add(QStringLiteral("a"), field("02", "0 - vText", "A"));
        EnvironmentSettingsPage page(&source);
        // The arguments are the position and then the control, which differ on purpose so that
        // mixing them up shows.
        QCOMPARE(page.NeedsHead(2, 5), expected);
        page.UpdateFields(true);
        // The first step is in mode 1 and has its header in any case, hence 2 or 1 and not 1 or 0.
        QCOMPARE(page.headers().size(), expected ? 2 : 1);
    }

    // Neither step yields a header: the first is in mode 3 with no name and no field of its own,
    // the second is in mode 4, where the name does not help. The task's own field does not keep
    // the panel open either.
    void emptyFormHidesThePanel()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QString(), 3}, {1, QStringLiteral("x"), 4}};
        source.fields.add(QStringLiteral("t"), field("00", "0 - vText", "T"));
        EnvironmentSettingsPage page(&source);
        QSignalSpy built(&page, &EnvironmentSettingsPage::entryFormBuilt);
        page.show();
        page.UpdateFields(true);
        QVERIFY(page.headers().isEmpty());
        QVERIFY(page.fields().isEmpty());
        QVERIFY(page.panel()->isHidden());
        // A build that ends with nothing to show still reports its end, so whoever waits for the
        // signal is not left waiting.
        QCOMPARE(built.size(), 1);
    }

    // The rows are listed out of step order on purpose. Fields are sorted by step, and within a
    // step they keep the order of the list: A1 and A2 are both of step "01" and stay in that
    // order, though B1 was added before them.
    void headersAndFieldsInOrder()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("Copy"), 1}, {1, QString(), 2}, {2, QString(), 3}};
        source.fields.add(QStringLiteral("a"), field("02", "0 - vText", "B1"));
        source.fields.add(QStringLiteral("b"), field("01", "0 - vText", "A1"));
        source.fields.add(QStringLiteral("c"), field("00", "0 - vText", "TASK"));
        source.fields.add(QStringLiteral("d"), field("01", "1 - vNumber", "A2"));
        source.fields.add(QStringLiteral("e"), field("03", "5 - vCheck", "C1"));
        EnvironmentSettingsPage page(&source);
        page.UpdateFields(true);
        // A step without a name is captioned by its position, so the second and third become "Step
        // 2" and "Step 3".
        QCOMPARE(captions(page), (QStringList{"Copy", "Step 2", "Step 3"}));
        QCOMPARE(variables(page), (QStringList{"A1", "A2", "B1", "C1"})); // never the task's own fields
        // Modes 1, 2 and 3 give the Check values 0, 1 and 2.
        QCOMPARE(page.headers().at(0)->Check(), 0);
        QCOMPARE(page.headers().at(1)->Check(), 1);
        QCOMPARE(page.headers().at(2)->Check(), 2);
        QCOMPARE(page.headers().at(1)->ParentStep(), 1);
        // Mode 2: the step's field is hidden and takes no room.
        QVERIFY(page.fields().at(2)->isHidden());
        // isHidden() asks for the control's own state. isVisible() would be false for both fields,
        // because the page itself is not shown in this test.
        QVERIFY(!page.fields().at(3)->isHidden());
    }

    // Follows the form from top to bottom and works out where each control has to stand. Headers
    // begin 100 twips from the left, the schedule row and the fields 250.
    void layoutInTwips()
    {
        FakeEntryFormSource source;
        source.schedule = true;
        source.when = OleDate::fromDateTime(QDate(2024, 3, 5), QTime(21, 15, 0));
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("a"), field("01", "0 - vText", "A"));
        source.fields.add(QStringLiteral("b"), field("01", "0 - vText", "B"));
        EnvironmentSettingsPage page(&source);
        page.resize(600, 400);
        page.show();
        page.UpdateFields(true);
        // Horizontal and vertical scales are asked for separately, since a screen may have a
        // different resolution in each direction.
        const double tx = twipsPerPixelX(&page);
        const double ty = twipsPerPixelY(&page);
        // Positions are added up in twips and turned into pixels only for the comparison. Adding
        // rounded pixels would let the error grow from control to control: at 15 twips a pixel,
        // 100 twips are 6.67 pixels and round to 7.
        const auto px = [ty](int twips) { return qRound(twips / ty); };
        // Control heights are measured from the built form, as they depend on font and style; only
        // the gaps are fixed numbers. One header and one field stand for the others of their kind.
        const int header = qRound(page.headers().first()->height() * ty);
        const int sch = qRound(page.scheduleRow()->height() * ty);
        const int fieldH = qRound(page.fields().first()->height() * ty);

        int y = 100;
        QCOMPARE(page.headers().at(0)->y(), px(y));
        QCOMPARE(page.headers().at(0)->x(), qRound(100 / tx));
        // A header is followed by 200 twips, and the schedule row has another 100 above it. The
        // row in turn leaves 150 below itself and 100 before the next header.
        y += 200 + header + 100;
        QCOMPARE(page.scheduleRow()->y(), px(y));
        QCOMPARE(page.scheduleRow()->x(), qRound(250 / tx));
        y += 150 + sch + 100;
        QCOMPARE(page.headers().at(1)->y(), px(y));
        // Between a header and its first field there are just the 200 twips; from one field to the
        // next it is the field's height and 150.
        y += 200 + header;
        QCOMPARE(page.fields().at(0)->y(), px(y));
        QCOMPARE(page.fields().at(0)->x(), qRound(250 / tx));
        y += 150 + fieldH;
        QCOMPARE(page.fields().at(1)->y(), px(y));
        y += 150 + fieldH;
        // The panel ends 100 twips below the point where a further field would begin, so it
        // already includes the gap after the last field.
        QCOMPARE(page.panel()->height(), px(y + 100));
        // Widths follow the panel: 200 twips right of a header, 400 right of a field.
        const int panel = qRound(page.panel()->width() * tx);
        VorFieldSplitter *h = page.headers().at(1);
        VorField *f = page.fields().at(1);
        QCOMPARE(h->width(), qRound((panel - page.leftTwips(h) - 200) / tx));
        QCOMPARE(f->width(), qRound((panel - page.leftTwips(f) - 400) / tx));
    }

    // Without any step the scheduled time alone is enough for a header and a visible panel. Its
    // header takes the task's name, or "Task Options" while the name is empty.
    void scheduleHeadsTheForm()
    {
        FakeEntryFormSource source;
        source.schedule = true;
        source.when = OleDate::fromDateTime(QDate(2024, 3, 5), QTime(21, 15, 0));
        EnvironmentSettingsPage page(&source);
        QSignalSpy changed(&page, &EnvironmentSettingsPage::changed);
        page.show();
        page.UpdateFields(true);
        QCOMPARE(captions(page), QStringList{"Task Options"});
        QCOMPARE(page.headers().first()->Check(), 2);
        QVERIFY(!page.scheduleRow()->isHidden());
        QVERIFY(!page.panel()->isHidden());
        QCOMPARE(page.scheduleDate()->Value().toDateTime().date(), QDate(2024, 3, 5));
        QCOMPARE(page.scheduleTime()->Value().toDateTime().time(), QTime(21, 15, 0));
        QCOMPARE(changed.size(), 0); // filling the form is no edit

        source.name = QStringLiteral("Nightly");
        page.UpdateFields(true);
        QCOMPARE(captions(page), QStringList{"Nightly"});

        // Created after both builds, so it counts nothing but the step made below.
        QSignalSpy date(&page, &EnvironmentSettingsPage::ScheduledDateChanged);
        // With dd.MM.yyyy the caret at 0 stands in the day, so PMIncCh(1) moves 5 March to 6 March
        // and leaves month and year alone.
        page.scheduleDate()->textBox()->setCursorPosition(0);
        page.scheduleDate()->PMIncCh(1);
        QCOMPARE(date.size(), 1);
        QCOMPARE(date.first().first().value<OleDate>().toDateTime().date(), QDate(2024, 3, 6));
        // The spy has been listening since before the first build, so a count of one covers both
        // builds and the edit.
        QCOMPARE(changed.size(), 1);

        source.schedule = false;
        page.UpdateFields(true);
        QVERIFY(page.scheduleRow()->isHidden());
    }

    // A click on the header's check box turns mode 2 into 1 and back, written straight into the
    // source's step. The field goes from hidden to shown and back while the control stays the same
    // object.
    void tickingAnOptionalStepShowsItsFields()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QString(), 2}};
        source.fields.add(QStringLiteral("a"), field("01", "0 - vText", "A", "before"));
        EnvironmentSettingsPage page(&source);
        QSignalSpy changed(&page, &EnvironmentSettingsPage::changed);
        page.show();
        page.UpdateFields(true);
        VorField *f = page.fields().first();
        QVERIFY(f->isHidden());
        // Text is put into the field while it is hidden. It has to survive the refresh the click
        // sets off; showing the initial "before" again would lose the user's input.
        f->textBox()->setText(QStringLiteral("typed"));
        page.headers().first()->checkBox()->click();
        QCOMPARE(source.steps.first().executeMode, 1);
        QCOMPARE(page.fields().first(), f); // refreshed, not rebuilt
        QVERIFY(!f->isHidden());
        QCOMPARE(f->Results(), QStringLiteral("typed"));
        // At least one and not exactly one: typing and ticking are two edits, and the number of
        // signals they make together is left open.
        QVERIFY(changed.size() >= 1);
        // `f` may still be used after the click because the refresh kept the control; after a
        // rebuild the pointer would be dangling.
        page.headers().first()->checkBox()->click();
        QCOMPARE(source.steps.first().executeMode, 2);
        QVERIFY(f->isHidden());
    }

    // Modes 5 and 6 are the pair for a step whose fields stay hidden either way. The check box
    // still switches between them, 5 to 6 and back to 5, and must not fall into the pair 1 and 2,
    // which would bring the field to light.
    void hiddenStepSwitchesBetweenFiveAndSix()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QString(), 5}};
        source.fields.add(QStringLiteral("a"), field("01", "0 - vText", "A"));
        EnvironmentSettingsPage page(&source);
        page.show();
        page.UpdateFields(true);
        QVERIFY(page.fields().first()->isHidden());
        page.headers().first()->checkBox()->click();
        QCOMPARE(source.steps.first().executeMode, 6);
        QVERIFY(page.fields().first()->isHidden());
        page.headers().first()->checkBox()->click();
        QCOMPARE(source.steps.first().executeMode, 5);
        QVERIFY(page.fields().first()->isHidden());
    }

    // The format "*" marks a text field as a password. The row holds the value scrambled, with "E"
    // to scramble and "D" to undo it; the control holds plain text and hides it by its echo mode.
    void passwordRestsScrambled()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("p"),
                          field("01", "0 - vText", "PW", ScrambleValue(QStringLiteral("old"), u"E"), {}, {}, "*"));
        EnvironmentSettingsPage page(&source);
        page.UpdateFields(true);
        VorField *f = page.fields().first();
        QCOMPARE(f->Results(), QStringLiteral("old")); // shown plain (behind the password character)
        QCOMPARE(f->textBox()->echoMode(), QLineEdit::Password);
        f->textBox()->setText(QStringLiteral("new secret"));
        // Taken as a copy, because the row is read again by the rebuild further down.
        const QString stored = source.fields.rows.first().field.Value;
        QVERIFY(!stored.contains(QStringLiteral("new")));
        QCOMPARE(ScrambleValue(stored, u"D"), QStringLiteral("new secret"));
        // A rebuild takes the value from the row again, so this closes the circle: typed,
        // scrambled into the row, unscrambled into a new control.
        page.UpdateFields(true);
        QCOMPARE(page.fields().first()->Results(), QStringLiteral("new secret"));
    }

    void passwordLongerThanTheScramblerKeepsIsRefused()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("p"), field("01", "0 - vText", "PW", {}, {}, {}, "*"));
        EnvironmentSettingsPage page(&source);
        page.UpdateFields(true);
        // 200 characters are more than the 127 a password can have. The row ends up with 127 of
        // them in scrambled form, neither empty nor with the whole text.
        page.fields().first()->textBox()->setText(QString(200, QLatin1Char('x')));
        const QString stored = source.fields.rows.first().field.Value;
        QVERIFY(!stored.isEmpty());
        QCOMPARE(ScrambleValue(stored, u"D"), QString(127, QLatin1Char('x')));
    }

    // A character the ANSI code page lacks cannot be scrambled: the row keeps the value it
    // had (never ""), and leaving the field refuses the typed one with its reason.
    void passwordOutsideTheCodePageIsRefused()
    {
        // Stands in for the message boxes, which would otherwise stop the test and wait for a
        // click. It has to exist before the field is checked.
        RecordingPrompts prompts;
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("p"),
                          field("01", "0 - vText", "PW", ScrambleValue(QStringLiteral("old"), u"E"), {}, {}, "*"));
        EnvironmentSettingsPage page(&source);
        page.UpdateFields(true);
        VorField *f = page.fields().first();
        f->textBox()->setText(QStringLiteral("pass\u5BC6"));
        // At this point control and row differ: the box shows the typed text while the row still
        // unscrambles to "old".
        QCOMPARE(ScrambleValue(source.fields.rows.first().field.Value, u"D"), QStringLiteral("old"));
        // FChk() is called directly, so no window has to be shown or active. It returns false and
        // gives the reason in a message; the count of one covers the typing and the check
        // together.
        QVERIFY(!f->FChk());
        QCOMPARE(prompts.messageTexts().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("A password value can have at most 127 characters, all of them from the Windows (ANSI) character set.")));
    }

    // The form remembers the refused text for its row until the field is corrected, so
    // that saving can refuse it instead of writing the row's old value or "".
    void aPasswordTheRowCannotTakeIsRememberedUntilCorrected()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("p"), field("01", "0 - vText", "PW", {}, {}, {}, "*"));
        // An ordinary field beside the password, to show that a refusal is kept for its own row
        // and not for the form as a whole.
        source.fields.add(QStringLiteral("t"), field("01", "0 - vText", "T"));
        EnvironmentSettingsPage page(&source);
        QSignalSpy changed(&page, &EnvironmentSettingsPage::changed);
        page.UpdateFields(true);
        VorField *f = page.fields().first();
        const QString typed = QStringLiteral("\u043F\u0430\u0440\u043E\u043B\u044C");
        f->textBox()->setText(typed);
        QCOMPARE(page.refusedValue(QStringLiteral("p")), typed);
        QCOMPARE(page.refusedValue(QStringLiteral("t")), QString());
        QCOMPARE(source.fields.rows.first().field.Value, QString()); // not written
        // The edit is reported although the row did not change. Without the signal the task would
        // look unedited while the form shows something else than the row.
        QCOMPARE(changed.size(), 1); // the task has an unsaved edit

        // Text that can be scrambled goes into the row and clears the remembered refusal in the
        // same step.
        f->textBox()->setText(QStringLiteral("fine"));
        QCOMPARE(page.refusedValue(QStringLiteral("p")), QString());
        QCOMPARE(ScrambleValue(source.fields.rows.first().field.Value, u"D"), QStringLiteral("fine"));

        f->textBox()->setText(typed);
        page.UpdateFields(false); // a refresh keeps the controls and what they show
        QCOMPARE(page.refusedValue(QStringLiteral("p")), typed);
        page.UpdateFields(true); // a rebuild shows what the row holds
        // The field is fetched anew, since the rebuild has destroyed the control `f` points to.
        QCOMPARE(page.fields().first()->Results(), QStringLiteral("fine"));
        QCOMPARE(page.refusedValue(QStringLiteral("p")), QString());
    }

    // Looks a field up by its key, asks through showRequested for the page to be brought forward
    // and sets the caret. An unknown key does neither: no second signal, and the caret stays in
    // field B.
    void focusFieldAsksForThePageAndPutsTheCaretThere()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("a"), field("01", "0 - vText", "A"));
        source.fields.add(QStringLiteral("b"), field("01", "0 - vText", "B"));
        EnvironmentSettingsPage page(&source);
        page.resize(600, 300);
        page.show();
        QApplication::setActiveWindow(&page);
        page.UpdateFields(true);
        QSignalSpy shown(&page, &EnvironmentSettingsPage::showRequested);
        page.focusField(QStringLiteral("b"));
        QCOMPARE(shown.size(), 1);
        // focusWidget() names the child that was last given the focus within the page, which holds
        // even if the platform does not activate the window.
        QCOMPARE(page.focusWidget(), page.fields().at(1)->textBox());
        page.focusField(QStringLiteral("gone"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(page.focusWidget(), page.fields().at(1)->textBox());
    }

    // A combo row uses its attributes in its own way: Min holds the chosen index, Max the items
    // one to a line, and Format the separator between shown text and value. Index 2 picks
    // "Monthly|M", so the value becomes "M" and Min becomes "2".
    void comboWritesValueAndIndex()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("c"),
                          field("01", "6 - vCombo", "M", "D", "0", "Daily|D\r\nWeekly|W\r\nMonthly|M", "|"));
        EnvironmentSettingsPage page(&source);
        QSignalSpy changed(&page, &EnvironmentSettingsPage::changed);
        page.UpdateFields(true);
        QCOMPARE(source.fields.rows.first().field.Min, QStringLiteral("0")); // untouched by the build
        page.fields().first()->comboBox()->setCurrentIndex(2);
        QCOMPARE(source.fields.rows.first().field.Value, QStringLiteral("M"));
        QCOMPARE(source.fields.rows.first().field.Min, QStringLiteral("2"));
        // Value and index are two writes into the row but one edit, and they are reported once.
        QCOMPARE(changed.size(), 1);
    }

    // Filling controls fires the same change signals as a user's edit, so the page has to ignore
    // them while it builds.
    void buildingWritesNothingBack()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("a"), field("01", "0 - vText", "A", "value"));
        // Index 9 lies beyond the two items and the value is empty, so the combo cannot show what
        // the row says. Neither may be put right silently: that would alter a task just by opening
        // it.
        source.fields.add(QStringLiteral("c"), field("01", "6 - vCombo", "M", "", "9", "A\r\nB"));
        EnvironmentSettingsPage page(&source);
        QSignalSpy changed(&page, &EnvironmentSettingsPage::changed);
        QSignalSpy built(&page, &EnvironmentSettingsPage::entryFormBuilt);
        page.UpdateFields(true);
        page.UpdateFields(false);
        QCOMPARE(changed.size(), 0);
        // Rebuild and refresh each report their end.
        QCOMPARE(built.size(), 2);
        QCOMPARE(source.fields.rows.at(1).field.Min, QStringLiteral("9"));
        QCOMPARE(source.fields.rows.at(1).field.Value, QString());
        QVERIFY(!page.BuildingEntryForm());
    }

    // A refresh does not create controls: with a second row added, the page still has one field
    // until the next rebuild.
    void rebuildReplacesTheControls()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("a"), field("01", "0 - vText", "A"));
        EnvironmentSettingsPage page(&source);
        page.UpdateFields(true);
        QPointer<VorField> old = page.fields().first();
        source.fields.add(QStringLiteral("b"), field("01", "0 - vText", "B"));
        page.UpdateFields(false); // the list changed: only what still matches is reached
        QCOMPARE(page.fields().size(), 1);
        page.UpdateFields(true);
        // The QPointer turns null when its object is destroyed. It is checked right after the
        // call, so the old controls must be gone by the time UpdateFields() returns and not at
        // some later turn of the event loop.
        QVERIFY(old.isNull());
        QCOMPARE(variables(page), (QStringList{"A", "B"}));
    }

    // Leaving a date field that is still empty brings up a message and sends the caret back to it.
    // Once it holds a date that fits DD.MM.YYYY, the same move goes through.
    void invalidFieldKeepsTheFocus()
    {
        RecordingPrompts prompts;
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("d"), field("01", "3 - vDate", "D", "", {}, {}, "DD.MM.YYYY"));
        source.fields.add(QStringLiteral("t"), field("01", "0 - vText", "T"));
        EnvironmentSettingsPage page(&source);
        page.resize(600, 300);
        page.show();
        QApplication::setActiveWindow(&page);
        page.UpdateFields(true);
        VorField *date = page.fields().at(0);
        VorField *text = page.fields().at(1);
        date->FSetFocus();
        QVERIFY(date->textBox()->hasFocus());
        text->FSetFocus();
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("Invalid value in current field.")));
        // Tries repeatedly while events are processed, so the focus may also come back after
        // FSetFocus() has returned.
        QTRY_VERIFY(date->textBox()->hasFocus());

        date->textBox()->setText(QStringLiteral("01.02.2024"));
        text->FSetFocus();
        // Gives a late return of the focus its chance to happen; without this the next check could
        // pass too early.
        QCoreApplication::processEvents();
        QVERIFY(text->textBox()->hasFocus());
        QCOMPARE(prompts.messages().size(), 1);
    }

    // Both fields are empty and so both are invalid. When the caret is sent back from B to A, B
    // loses the focus as well; a check of B at that moment would pull the caret back again, with a
    // message on each turn.
    void twoInvalidFieldsDoNotPassTheFocusBackAndForth()
    {
        RecordingPrompts prompts;
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("a"), field("01", "3 - vDate", "A", "", {}, {}, "DD.MM.YYYY"));
        source.fields.add(QStringLiteral("b"), field("01", "4 - vTime", "B", "", {}, {}, "HH:MM"));
        EnvironmentSettingsPage page(&source);
        page.resize(600, 300);
        page.show();
        QApplication::setActiveWindow(&page);
        page.UpdateFields(true);
        VorField *a = page.fields().at(0);
        VorField *b = page.fields().at(1);
        a->FSetFocus();
        b->FSetFocus();
        QTRY_VERIFY(a->textBox()->hasFocus());
        // Several rounds, because every move of the focus could queue the next one.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(a->textBox()->hasFocus());
        QCOMPARE(prompts.messages().size(), 1); // only the field that was left
    }

    // Forty fields cannot fit into 300 pixels. The panel keeps its full height and the bar gets a
    // range, instead of the fields being squeezed.
    void tallFormScrolls()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        addManyFields(source);
        EnvironmentSettingsPage page(&source);
        page.resize(500, 300);
        page.show();
        page.UpdateFields(true);
        QVERIFY(page.panel()->height() > page.height());
        QVERIFY(page.scrollArea()->verticalScrollBar()->maximum() > 0);
    }

    // Heights in twips; the page is measured at 15 twips a pixel (96 dots an inch).
    void scrollBarRange_data()
    {
        // The distance to scroll is d = panel - page + 100, so the form can move 100 twips past
        // its end. The bar counts in steps of one or more whole twips, and the panel's top at the
        // end is the maximum times the step: 31,321 * 19 = 595,099.
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("endTop"); // top of the panel scrolled to the end
        // d = 4,500 - 6,000 + 100 = -1,400: nothing to scroll.
        QTest::newRow("shorter than the page") << 4500 << 6000 << false << 0 << 0;
        // Equal heights still give d = 100 because of the extra margin, so the bar appears
        // although the form would just fit.
        QTest::newRow("as tall as the page") << 6000 << 6000 << true << 100 << -100;
        // d = 30,000 - 6,000 + 100 = 24,100, which the bar can count twip by twip.
        QTest::newRow("one twip a step") << 30000 << 6000 << true << 24100 << -24100;
        // d = 35,110 needs steps of 2 twips.
        QTest::newRow("two twips a step") << 40005 << 4995 << true << 17555 << -35110;
        // d / 2 = 17,052.5 rounds to the even 17,052.
        QTest::newRow("half a step rounds to even") << 39000 << 4995 << true << 17052 << -34104;
        // d = 595,105: steps of 19 twips.
        QTest::newRow("very tall") << 600000 << 4995 << true << 31321 << -595099;
    }
    // Sets the panel's height by hand after the build and has CalcEFScr() work out the bar again,
    // so the range does not depend on how tall the controls are. The heights in the table are
    // multiples of 15 and turn into whole pixels.
    void scrollBarRange()
    {
        QFETCH(int, panel);
        QFETCH(int, pageHeight);
        QFETCH(bool, shown);
        QFETCH(int, maximum);
        QFETCH(int, endTop);
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("a"), field("01", "0 - vText", "A"));
        EnvironmentSettingsPage page(&source);
        // The table holds only at this scale, so a different screen resolution fails here and not
        // with puzzling numbers further down.
        QCOMPARE(twipsPerPixelY(&page), 15.0);
        page.resize(500, pageHeight / 15);
        page.show();
        page.UpdateFields(true);
        page.panel()->resize(page.panel()->width(), panel / 15);
        page.CalcEFScr();
        QScrollBar *bar = page.scrollArea()->verticalScrollBar();
        QCOMPARE(bar->isVisible(), shown);
        QCOMPARE(page.panel()->y(), 0);
        if (!shown)
            return;
        QCOMPARE(bar->maximum(), maximum);
        // Both are in units of the bar and stay the same in every row: a single step of 1,000
        // moves the form 1,000 twips at one twip a step and 2,000 at two.
        QCOMPARE(bar->pageStep(), 5000);
        QCOMPARE(bar->singleStep(), 1000);
        bar->setValue(bar->maximum());
        // The panel is placed in whole pixels: -24,100 twips are -1,606.67 pixels and round to
        // -1,607.
        QCOMPARE(page.panel()->y(), qRound(endTop / 15.0));
        bar->setValue(0);
        QCOMPARE(page.panel()->y(), 0);
    }

    void anEmptyFormShowsNoScrollBar()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        addManyFields(source);
        EnvironmentSettingsPage page(&source);
        page.resize(500, 300);
        page.show();
        page.UpdateFields(true);
        // Makes sure there is a bar to take away; otherwise the last check would pass without
        // showing anything.
        QVERIFY(page.scrollArea()->verticalScrollBar()->isVisible());
        // Mode 4 leaves the only step without a header, so the rebuilt form is empty and the tall
        // panel must not keep the bar alive.
        source.steps.first().executeMode = 4;
        page.UpdateFields(true);
        QVERIFY(page.panel()->isHidden());
        QVERIFY(!page.scrollArea()->verticalScrollBar()->isVisible());
    }

    // The panel is narrower than the page by the scroll bar and 100 twips, whether the
    // bar is shown or not, so that no field reaches under the bar.
    void panelLeavesRoomForTheScrollBar()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("a"), field("01", "0 - vText", "A"));
        EnvironmentSettingsPage page(&source);
        page.resize(600, 400);
        page.show();
        page.UpdateFields(true);
        const double tx = twipsPerPixelX(&page);
        // The bar's width is asked of the style, since the bar itself is not shown in the first
        // half and its own size would say little.
        const int bar = page.scrollArea()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                 page.scrollArea());
        // Rounded twice, to twips and back to pixels, in the same order as the page must do it to
        // agree to the pixel. With a bar of 16 pixels and 15 twips a pixel: 584 * 15 = 8,760, less
        // 100 is 8,660, which gives 577.
        const int width = qRound((qRound((600 - bar) * tx) - 100) / tx);
        QVERIFY(!page.scrollArea()->verticalScrollBar()->isVisible());
        QCOMPARE(page.panel()->width(), width);
        addManyFields(source);
        page.UpdateFields(true);
        QVERIFY(page.scrollArea()->verticalScrollBar()->isVisible());
        QCOMPARE(page.panel()->width(), width);
    }

    // No page of the window gets narrower than the form's least width, which must hold
    // the scheduled-time row beside the scroll bar: a least width without the bar put
    // the row's end under it.
    void scheduleRowWholeBesideTheScrollBarAtTheLeastWidth()
    {
        FakeEntryFormSource source;
        source.schedule = true;
        source.steps = {{0, QStringLiteral("S"), 1}};
        addManyFields(source);
        EnvironmentSettingsPage page(&source);
        const double tx = twipsPerPixelX(&page);
        // Rounded up, as a page cut to whole pixels could fall a fraction short of the least
        // width.
        page.resize(int(std::ceil(page.leastWidthTwips() / tx)), 400);
        page.show();
        page.UpdateFields(true);
        const QScrollBar *bar = page.scrollArea()->verticalScrollBar();
        // The case counts only with the bar on show, which is what the forty fields are for.
        QVERIFY(bar->isVisible());
        const QWidget *row = page.scheduleRow();
        // The first x beyond the row's right edge, so row and bar may touch without overlapping.
        const int rowEnd = row->mapTo(&page, QPoint(row->width(), 0)).x();
        QVERIFY2(rowEnd <= page.panel()->width(),
                 qPrintable(QStringLiteral("the row ends at %1, the panel at %2").arg(rowEnd).arg(page.panel()->width())));
        QVERIFY2(rowEnd <= bar->mapTo(&page, QPoint(0, 0)).x(),
                 qPrintable(QStringLiteral("the row ends at %1, the bar starts at %2").arg(rowEnd).arg(bar->mapTo(&page, QPoint(0, 0)).x())));
    }

    void theCaretBringsAFieldBelowThePageIntoView()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        addManyFields(source);
        EnvironmentSettingsPage page(&source);
        page.resize(500, 300);
        page.show();
        QApplication::setActiveWindow(&page);
        page.UpdateFields(true);
        VorField *last = page.fields().last();
        // The field has to start out of view, or the checks below would hold without any
        // scrolling.
        QVERIFY(!inView(page, last->textBox()));
        page.focusField(QStringLiteral("k39"));
        QVERIFY(inView(page, last->textBox()));
        // Goes back one field by the keyboard, from k39 to k38, to show that scrolling follows the
        // caret and is not something focusField() alone does.
        QTest::keyClick(page.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(page.focusWidget(), page.fields().at(38)->textBox());
        QVERIFY(inView(page, page.fields().at(38)->textBox()));
        page.fields().first()->FSetFocus();
        QVERIFY(inView(page, page.fields().first()->textBox()));
    }

    void theWheelScrollsTheForm()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        addManyFields(source);
        EnvironmentSettingsPage page(&source);
        page.resize(500, 300);
        page.show();
        page.UpdateFields(true);
        QWidget *over = page.scrollArea()->viewport();
        const QPoint at(5, 5);
        // An angle of -120 is one notch of the wheel towards the user. The pixel delta is left
        // empty, so the angle is what counts.
        QWheelEvent down(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &down);
        QVERIFY(page.scrollArea()->verticalScrollBar()->value() > 0);
        // The bar's value alone would not prove that the form moved; the panel has to go up with
        // it.
        QVERIFY(page.panel()->y() < 0);
    }

    // Whether a value is kept scrambled is the row's matter: a row given a password
    // character after the form was built is no longer written in the clear.
    void aRowMadeAPasswordFieldIsWrittenScrambled()
    {
        FakeEntryFormSource source;
        source.steps = {{0, QStringLiteral("S"), 1}};
        source.fields.add(QStringLiteral("p"), field("01", "0 - vText", "PW"));
        EnvironmentSettingsPage page(&source);
        page.UpdateFields(true);
        // Changed in the row alone, with no UpdateFields() after it. The control was built as
        // plain text, so the write has to look at the row's format at the moment of the edit.
        source.fields.rows.first().field.Format = QStringLiteral("*");
        page.fields().first()->textBox()->setText(QStringLiteral("secret"));
        const QString stored = source.fields.rows.first().field.Value;
        QVERIFY(stored != QStringLiteral("secret"));
        QCOMPARE(ScrambleValue(stored, u"D"), QStringLiteral("secret"));
    }
};

QTEST_MAIN(TestEnvironmentSettingsPage)
#include "test_environment_settings_page.moc"
