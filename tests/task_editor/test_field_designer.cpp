// The environment-field designer: rows as its only state, the editors by type, the
// checks of single editors, and the editors after Remove Field.

#include "core/text_scramblers.h"
#include "recording_prompts.h"
#include "task_editor/field_designer.h"
#include "task_editor/field_rows_model.h"
#include "task_editor/password_check.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace qv;

// Registers std::optional<QString> with Qt's type system, which QTest needs before
// checkPassword_data can use it as a column type. The empty optional there stands for a cancelled
// prompt, which an empty string could not tell apart from empty input.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestFieldDesigner : public QObject
{
    Q_OBJECT

    std::unique_ptr<FieldRowsModel> m_model;
    // The page is built on a raw pointer to m_model, so the model must outlive it. cleanup() keeps
    // that order.
    std::unique_ptr<FieldDesigner> m_page;
    std::unique_ptr<test::RecordingPrompts> m_prompts;

    FieldDesigner &page() { return *m_page; }
    FieldRowsModel &model() { return *m_model; }

    // setCurrentIndex emits no activated signal, and no signal at all when t is already current.
    // The handler is therefore called directly, so that choosing type 0 on a fresh page runs it
    // too. t is also the number that starts the type text: 1 gives "1 - vNumber".
    void chooseType(int t)
    {
        page().Combo1->setCurrentIndex(t);
        page().Combo1_Click();
    }

private Q_SLOTS:
    // QTest runs this before each test function and each data row, so no row, sort order or
    // recorded message carries over from one case to the next.
    void init()
    {
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_model = std::make_unique<FieldRowsModel>();
        m_page = std::make_unique<FieldDesigner>(m_model.get());
        // Two steps is the limit that editorChecks relies on: step "2" passes and step "3" is
        // refused.
        m_page->setStepCount([] { return 2; });
    }
    void cleanup()
    {
        // The page goes first because it holds a pointer to the model.
        m_page.reset();
        m_model.reset();
        m_prompts.reset();
        // checkPassword installs a lambda that captures its local variables by reference. Dropping
        // the hook here keeps it from being called after those variables are gone.
        setPasswordPromptHook({});
    }

    void newFieldCopiesTheDesignEditors()
    {
        page().Command4->click();
        QCOMPARE(model().rowCount(), 1);
        const FieldCells c = model().cells(0);
        QCOMPARE(c.step, QStringLiteral("01"));
        QCOMPARE(c.caption, QStringLiteral("Evironment settings:"));
        QCOMPARE(c.variable, QStringLiteral("EnvironSet"));
        QCOMPARE(c.type, QStringLiteral("0 - vText"));
        QCOMPARE(model().key(0), QStringLiteral("Field1"));
        // Nothing was edited in between, so the second row must equal the first in every cell.
        // Only the key differs, which shows that the key is not derived from the contents.
        page().Command4->click();
        QCOMPARE(model().cells(1), c);
        QCOMPARE(model().key(1), QStringLiteral("Field2"));
        QVERIFY(page().EFChange());
    }

    void editorsWriteIntoTheSelectedRow()
    {
        page().Command4->click();
        page().Command4->click();
        page().selectRow(0, true);
        // setText alone has to reach the model: the test neither moves the focus nor calls a check
        // before it reads the cell.
        page().ET1[2]->setText(QStringLiteral("FIRST"));
        QCOMPARE(model().cell(0, FieldRowsModel::Variable), QStringLiteral("FIRST"));
        QCOMPARE(model().cell(1, FieldRowsModel::Variable), QStringLiteral("EnvironSet"));
    }

    void removeFieldShowsTheNextRowAndNeverWritesTheRemovedOne()
    {
        // A new row becomes the selected one, so the text set after each click lands in it. The
        // rows end up with the variables V0, V1 and V2.
        for (int i = 0; i < 3; ++i) {
            page().Command4->click();
            page().ET1[2]->setText(QStringLiteral("V%1").arg(i));
        }
        page().selectRow(1, true);
        QCOMPARE(page().ET1[2]->text(), QStringLiteral("V1"));
        page().Command5->click();
        QCOMPARE(model().rowCount(), 2);
        // The editors show the row that took the removed one's place...
        QCOMPARE(page().selectedRow(), 1);
        QCOMPARE(page().ET1[2]->text(), QStringLiteral("V2"));
        // ...and an edit goes there, not into a row that no longer exists or the first.
        page().ET1[1]->setText(QStringLiteral("edited"));
        QCOMPARE(model().cell(1, FieldRowsModel::Caption), QStringLiteral("edited"));
        QCOMPARE(model().cell(0, FieldRowsModel::Caption), QStringLiteral("Evironment settings:"));
        // Removing the last row selects the one before it.
        page().Command5->click();
        QCOMPARE(page().selectedRow(), 0);
        QCOMPARE(page().ET1[2]->text(), QStringLiteral("V0"));
        // This removes the last remaining row. The edit that follows has no row to go to, and it
        // must not create one.
        page().Command5->click();
        QCOMPARE(model().rowCount(), 0);
        page().ET1[1]->setText(QStringLiteral("nowhere"));
        page().Command5->click(); // empty list: nothing
        QCOMPARE(model().rowCount(), 0);
    }

    void rowReachedByKeyboardIsLoaded()
    {
        // The cells come in the order step, caption, variable, type, value, a sixth cell that no
        // test here reads by itself, minimum, maximum, split and format. The same order holds for
        // the other addRow calls.
        model().addRow({"01", "a", "FIRST", "0 - vText", "", "", "", "", "", ""});
        model().addRow({"01", "b", "SECOND", "0 - vText", "", "", "", "", "", ""});
        page().selectRow(0, true);
        page().EF->setFocus();
        // Moving the current index sends no mouse click, as with the arrow keys. The page must
        // therefore load the row on the change of the current row, not on a click.
        page().EF->setCurrentIndex(model().index(1, 0));
        QCOMPARE(page().ET1[2]->text(), QStringLiteral("SECOND"));
        page().ET1[1]->setText(QStringLiteral("edited"));
        QCOMPARE(model().cell(1, FieldRowsModel::Caption), QStringLiteral("edited"));
        QCOMPARE(model().cell(0, FieldRowsModel::Caption), QStringLiteral("a"));
    }

    void loadingARowWritesNothingBack()
    {
        // A combo row with three items and index 2, loaded after a row with one item:
        // the index must stay as stored.
        model().addRow({"01", "c", "ONE", "6 - vCombo", "x", "", "0", "x", "", ":"});
        // Index 2 is valid only together with all three items. If the page recalculated while the
        // row was half loaded, with the single item "x" still in place, it would reset the index
        // to 0, as comboValue shows for an index beyond the items.
        model().addRow({"02", "c", "THREE", "6 - vCombo", "C", "", "2", "A:1\nB:2\nC", "", ":"});
        // The password is stored scrambled but shown as plain text. A write-back during loading
        // could therefore put the plain text into the row.
        model().addRow({"00", "p", "PW", "0 - vText", ScrambleValue(QStringLiteral("pw"), u"E"), "h", "", "", "30", "*"});
        const QList<FieldCells> before = model().allCells();
        page().setEFChange(false);
        // The order covers moves in both directions between neighbouring rows and a jump from 0 to
        // 2, so each type of row is loaded over the remains of a different one. Comparing all
        // cells after each move shows which move did the damage.
        for (int row : {0, 1, 2, 1, 0, 2}) {
            page().selectRow(row, true);
            QCOMPARE(model().allCells(), before);
        }
        // Looking at rows must not count as a change either, so the flag cleared before the loop
        // has to stay clear.
        QVERIFY(!page().EFChange());
        page().selectRow(1, true);
        QCOMPARE(page().ET1[5]->text(), QStringLiteral("2"));
        QCOMPARE(page().ET1[3]->text(), QStringLiteral("C"));
        // The page is never shown in this test, so isVisible() would be false for all of its
        // children. isVisibleTo asks whether the button would appear if the page were shown.
        QVERIFY(page().Command6->isVisibleTo(&page()));
        QVERIFY(!page().ET1[3]->isEnabled());
        page().selectRow(2, true);
        QCOMPARE(page().ET1[3]->text(), QStringLiteral("pw"));
        QCOMPARE(page().ET1[3]->echoMode(), QLineEdit::Password);
        // The step is stored with two digits as "00", but the editor shows it without the leading
        // zero.
        QCOMPARE(page().ET1[0]->text(), QStringLiteral("0"));
    }

    void passwordCharacter()
    {
        // A new field is a text field without a password character: nothing to check.
        QVERIFY(!page().Command7->isVisibleTo(&page()));
        page().Command4->click();
        QVERIFY(!page().Command7->isVisibleTo(&page()));
        page().ET1[3]->setText(QStringLiteral("value"));
        page().Combo2->setEditText(QStringLiteral("*"));
        QCOMPARE(page().ET1[3]->text(), QStringLiteral("value"));
        // The editor keeps the plain text while the row gets the scrambled one. Setting the
        // password character converts a value that was already there, without it being typed
        // again.
        QCOMPARE(model().cell(0, FieldRowsModel::Value), ScrambleValue(QStringLiteral("value"), u"E"));
        QVERIFY(page().Command7->isVisibleTo(&page()));
        // Clearing it empties the value, never showing it in clear.
        page().Combo2->setEditText(QString());
        QCOMPARE(page().ET1[3]->text(), QString());
        QCOMPARE(page().ET1[3]->echoMode(), QLineEdit::Normal);
        // A text field with a mask that becomes a number loses value and mask.
        page().Combo2->setEditText(QStringLiteral("*"));
        // The value is typed while the mask is set, so it is a password. Carrying it over to a
        // number field would show it in clear.
        page().ET1[3]->setText(QStringLiteral("v"));
        chooseType(1);
        QCOMPARE(page().ET1[3]->text(), QString());
        QCOMPARE(page().ET1[3]->echoMode(), QLineEdit::Normal);
        QCOMPARE(model().cell(0, FieldRowsModel::Type), QStringLiteral("1 - vNumber"));
        QVERIFY(!page().Command7->isVisibleTo(&page()));
    }

    // The row number is the index in Combo1. The column "selected" holds what Combo2 shows right
    // after the type is chosen, that is, the default of that type. An empty "attribute" means that
    // the label is hidden.
    void typeLabels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("minLabel");
        QTest::addColumn<QString>("maxLabel");
        QTest::addColumn<QString>("selected");
        QTest::newRow("text") << 0 << "Password Char:" << "Min Length:" << "Max Length:" << "";
        QTest::newRow("number") << 1 << "Format:" << "Min Value:" << "Max Value:" << "";
        QTest::newRow("file") << 2 << "Copy File:" << "Min Length:" << "Max Length:" << "True";
        QTest::newRow("date") << 3 << "Format:" << "Min Value:" << "Max Value:" << "MM/DD/YYYY";
        QTest::newRow("time") << 4 << "Format:" << "Min Value:" << "Max Value:" << "HH:MM:SS";
        QTest::newRow("check") << 5 << "Checked:" << "UnChecked:" << "Checked:" << "True";
        QTest::newRow("combo") << 6 << "Delimiter:" << "Index:" << "Combo Items:" << ":";
        QTest::newRow("folder") << 7 << "" << "Min Length:" << "Max Length:" << "";
    }
    void typeLabels()
    {
        QFETCH(int, type);
        QFETCH(QString, attribute);
        QFETCH(QString, minLabel);
        QFETCH(QString, maxLabel);
        QFETCH(QString, selected);
        chooseType(type);
        QCOMPARE(page().Label7[8]->isVisibleTo(&page()), !attribute.isEmpty());
        // For the folder type the label is hidden, and its text does not matter.
        if (!attribute.isEmpty())
            QCOMPARE(page().Label7[8]->text(), attribute);
        QCOMPARE(page().Label7[6]->text(), minLabel);
        QCOMPARE(page().Label7[7]->text(), maxLabel);
        QCOMPARE(page().Combo2->currentText(), selected);
        // Check and combo fields derive their value from the other editors, so typing into it is
        // blocked for these two types.
        QCOMPARE(page().ET1[3]->isEnabled(), type != 5 && type != 6);
        // The items of a combo are not typed into the editor directly. It is disabled, and
        // Command6 appears for that type alone.
        QCOMPARE(page().ET1[6]->isEnabled(), type != 6);
        QCOMPARE(page().Command6->isVisibleTo(&page()), type == 6);
    }

    // The value is the part of the chosen item after the delimiter, or the whole item when it has
    // no delimiter. With ":" and index 1, "B:2" gives "2"; with index 2, "C" stays whole.
    void comboValue_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("indexAfter");
        const QString abc = QStringLiteral("A:1\r\nB:2\r\nC");
        QTest::newRow("index 1") << abc << ":" << "1" << "2" << "1";
        QTest::newRow("index 2") << abc << ":" << "2" << "C" << "2";
        // Three items allow the indexes 0 to 2. Index 3 falls back to 0, so the value comes from
        // "A:1" and is "1".
        QTest::newRow("index 3 resets") << abc << ":" << "3" << "1" << "0";
        QTest::newRow("other delimiter") << abc << "." << "0" << "A:1" << "0";
        // The delimiter is found but nothing follows it, so the value is empty and not the whole
        // item.
        QTest::newRow("delimiter at the end") << "D:" << ":" << "0" << "" << "0";
        // Items that end with a line break have no empty item after it; items that begin
        // with one start with an empty item and keep their last.
        QTest::newRow("items ending with a line break") << "A\r\nB\r\n" << ":" << "2" << "A" << "0";
        QTest::newRow("items beginning with a line break") << "\r\nA\r\nB" << ":" << "2" << "B" << "2";
        // Text that begins with this prefix is not treated as an item list: it is not cut at its
        // ":" and index 4 is not reset, although the text is a single line.
        QTest::newRow("from a file") << "ComboFromFile/:/tmp/x.txt" << ":" << "4" << "ComboFromFile/:/tmp/x.txt"
                                     << "4";
    }
    void comboValue()
    {
        QFETCH(QString, items);
        QFETCH(QString, delimiter);
        QFETCH(QString, index);
        QFETCH(QString, value);
        QFETCH(QString, indexAfter);
        // The row has to exist first, because the test also compares the cells that the editors
        // write into the model.
        page().Command4->click();
        chooseType(6);
        page().Combo2->setEditText(delimiter);
        // The items editor is disabled for a combo, but setText works on a disabled widget. The
        // index is set after the items, so that its range is checked against the final list.
        page().ET1[6]->setText(items);
        page().ET1[5]->setText(index);
        QCOMPARE(page().ET1[3]->text(), value);
        QCOMPARE(page().ET1[5]->text(), indexAfter);
        QCOMPARE(model().cell(0, FieldRowsModel::Value), value);
        QCOMPARE(model().cell(0, FieldRowsModel::Min), indexAfter);
    }

    void checkValue()
    {
        page().Command4->click();
        chooseType(5);
        // Editor 5 holds the value for the unticked state and editor 6 the one for the ticked
        // state. The attribute starts as "True", so the value follows editor 6 and becomes "on".
        page().ET1[5]->setText(QStringLiteral("off"));
        page().ET1[6]->setText(QStringLiteral("on"));
        QCOMPARE(page().ET1[3]->text(), QStringLiteral("on"));
        // Only the attribute changes here, and the value must switch to the text of editor 5 by
        // itself.
        page().Combo2->setCurrentIndex(1); // False
        QCOMPARE(page().ET1[3]->text(), QStringLiteral("off"));
        QCOMPARE(model().cell(0, FieldRowsModel::Value), QStringLiteral("off"));
    }

    // "editor" is the index into ET1: 0 is the step, 5 the minimum, 6 the maximum and 7 the split.
    // An empty "message" means that no prompt may appear, whether the text is accepted or not.
    void editorChecks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("step empty") << 0 << "" << 0 << "" << false << "Please Enter Step Number.";
        QTest::newRow("step beyond") << 0 << "" << 0 << "3" << false << "Step Number Exceeds Number Of Steps.";
        QTest::newRow("step zero") << 0 << "" << 0 << "0" << true << "";
        QTest::newRow("step last") << 0 << "" << 0 << "2" << true << "";
        QTest::newRow("split 19") << 0 << "" << 7 << "19" << false << "Please Enter Split Value Between 20 And 80.";
        QTest::newRow("split 81") << 0 << "" << 7 << "81" << false << "Please Enter Split Value Between 20 And 80.";
        // Both limits belong to the range: 20 and 80 pass, while 19 and 81 are refused.
        QTest::newRow("split 20") << 0 << "" << 7 << "20" << true << "";
        QTest::newRow("split 80") << 0 << "" << 7 << "80" << true << "";
        QTest::newRow("split empty") << 0 << "" << 7 << "" << true << "";
        // Letters are refused without a message, unlike a number outside the range.
        QTest::newRow("split letters") << 0 << "" << 7 << "ab" << false << "";
        // The text fits the mask, but February has no 31st day, so the check must test the
        // calendar and not just the pattern.
        QTest::newRow("date min") << 3 << "DD.MM.YYYY" << 5 << "31.02.2020" << false << "Invalid Date Value In Current Field.";
        QTest::newRow("date min fine") << 3 << "DD.MM.YYYY" << 5 << "28.02.2020" << true << "";
        QTest::newRow("time max") << 4 << "HH:MM" << 6 << "25:00" << false << "Invalid Time Value In Current Field.";
    }
    void editorChecks()
    {
        QFETCH(int, type);
        QFETCH(QString, attribute);
        QFETCH(int, editor);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        // No row is added, so the checks must also work on the design editors alone.
        chooseType(type);
        if (!attribute.isEmpty())
            page().Combo2->setEditText(attribute);
        // Cleared after the setup, so that only messages from entering and checking the text are
        // compared.
        m_prompts->clear();
        page().setEditorText(editor, text);
        QCOMPARE(page().ET1_Validate(editor), accepted);
        QCOMPARE(m_prompts->messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void minMaxNeedAFormat()
    {
        page().Command4->click();
        chooseType(3);
        // Choosing the date type fills in "MM/DD/YYYY", so the format has to be emptied by hand to
        // reach this case.
        page().Combo2->setEditText(QString());
        m_prompts->clear();
        // The message comes as soon as the text is set, with no call to ET1_Validate, and the text
        // is taken back, so the editor ends up empty.
        page().ET1[5]->setText(QStringLiteral("01.01.2020"));
        QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("Please Enter Format Before Entering Min & Max values.")});
        QCOMPARE(page().ET1[5]->text(), QString());
    }

    // "after" is the text in Combo2 once the check has run. The check may rewrite what it accepts,
    // such as "dd.mm.yyyy" to upper case or an empty copy flag to "False", but it leaves refused
    // text as typed.
    void attributeChecks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        QTest::newRow("two mask characters") << 0 << "**" << false << "**"
                                             << "Password Character Cannot Contain Multiple Characters.";
        QTest::newRow("date mask in lower case") << 3 << "dd.mm.yyyy" << true << "DD.MM.YYYY" << "";
        QTest::newRow("bad date mask") << 3 << "QQ" << false << "QQ" << "Invalid Date Format In Current Field.";
        QTest::newRow("bad time mask") << 4 << "XX" << false << "XX" << "Invalid Time Format In Current Field.";
        QTest::newRow("copy flag empty") << 2 << "" << true << "False" << "";
        QTest::newRow("copy flag any case") << 2 << "tRuE" << true << "True" << "";
        QTest::newRow("copy flag other") << 2 << "yes" << false << "yes" << "";
    }
    void attributeChecks()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, after);
        QFETCH(QString, message);
        chooseType(type);
        page().Combo2->setEditText(text);
        // Messages raised while the text was being set are dropped, so the comparison covers
        // Combo2_Validate alone.
        m_prompts->clear();
        QCOMPARE(page().Combo2_Validate(), accepted);
        QCOMPARE(page().Combo2->currentText(), after);
        QCOMPARE(m_prompts->messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void stepNumberTakesDigitsOnly()
    {
        // The keys go through the widget's input handling, which setText would bypass. The editor
        // starts with "1"; the letters are dropped and the digits 1 and 2 are appended, which
        // gives "112". The step limit does not apply while typing, only in ET1_Validate.
        QTest::keyClicks(page().ET1[0], QStringLiteral("a1b2"));
        QCOMPARE(page().ET1[0]->text(), QStringLiteral("112"));
    }

    void sortByColumn()
    {
        model().addRow({"02", "b", "B", "0 - vText", "", "", "", "", "", ""});
        model().addRow({"01", "a", "C", "0 - vText", "", "", "", "", "", ""});
        model().addRow({"03", "c", "A", "0 - vText", "", "", "", "", "", ""});
        page().setEFChange(false);
        // Column 2 is the variable. The first click sorts upwards to A, B, C; the second click on
        // the same column reverses the order to C, B, A.
        page().EF_ColumnClick(2);
        QCOMPARE(model().cell(0, FieldRowsModel::Variable), QStringLiteral("A"));
        page().EF_ColumnClick(2);
        QCOMPARE(model().cell(0, FieldRowsModel::Variable), QStringLiteral("C"));
        QVERIFY(page().EFChange());
        // Keys travel with their rows.
        QCOMPARE(model().key(0), QStringLiteral("Field2"));
    }

    // After a header click the list stays sorted: a new or changed row takes its sorted
    // place, and the editors keep showing (and writing into) that row.
    void sortedListPlacesNewAndChangedRows()
    {
        model().addRow({"02", "b", "B", "0 - vText", "", "", "", "", "", ""});
        model().addRow({"01", "a", "C", "0 - vText", "", "", "", "", "", ""});
        model().addRow({"03", "c", "A", "0 - vText", "", "", "", "", "", ""});
        page().EF_ColumnClick(2);
        const auto variables = [this] {
            QStringList out;
            for (const FieldCells &c : model().allCells())
                out << c.variable;
            return out;
        };
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas into several macro arguments.
        QCOMPARE(variables(), (QStringList{"A", "B", "C"}));
        // No row is selected yet, so "AB" stays in the editors and changes no row until New Field
        // copies it.
        page().ET1[2]->setText(QStringLiteral("AB"));
        page().Command4->click();
        QCOMPARE(variables(), (QStringList{"A", "AB", "B", "C"}));
        QCOMPARE(page().selectedRow(), 1);
        // The edit moves the row from position 1 to 3 while it is being written. The selection has
        // to move with it, or the caption set next would go into another row.
        page().ET1[2]->setText(QStringLiteral("Z"));
        QCOMPARE(variables(), (QStringList{"A", "B", "C", "Z"}));
        QCOMPARE(page().selectedRow(), 3);
        QCOMPARE(page().ET1[2]->text(), QStringLiteral("Z"));
        page().ET1[1]->setText(QStringLiteral("caption of Z"));
        QCOMPARE(model().cell(3, FieldRowsModel::Caption), QStringLiteral("caption of Z"));
    }

    // A password value the scrambler cannot keep (it would give "") is refused where it
    // is typed; the row keeps its last keepable value meanwhile.
    void unkeepablePasswordValue_data()
    {
        QTest::addColumn<QString>("value");
        // One character more than the 127 that the message allows.
        QTest::newRow("128 characters") << QString(128, u'p');
        QTest::newRow("outside the code page") << QStringLiteral("pass\u5BC6");
    }
    void unkeepablePasswordValue()
    {
        QFETCH(QString, value);
        page().Command4->click();
        chooseType(0);
        // The mask is set first, so both texts that follow are handled as passwords.
        page().Combo2->setEditText(QStringLiteral("*"));
        page().ET1[3]->setText(QStringLiteral("old"));
        page().ET1[3]->setText(value);
        // The cell holds scrambled text, so it is turned back with "D" before comparing. It still
        // gives "old", although the editor already shows the new text.
        QCOMPARE(ScrambleValue(model().cell(0, FieldRowsModel::Value), u"D"), QStringLiteral("old"));
        m_prompts->clear();
        QVERIFY(!page().ET1_Validate(3));
        QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("A password value can have at most 127 characters, all of them from the Windows (ANSI) character set.")});
    }
    // The reverse order of the previous test: the value is there first, as plain text that may be
    // this long, and then the password character is added.
    void passwordCharacterOnAnUnkeepableValue()
    {
        page().Command4->click();
        chooseType(0);
        const QString value(128, u'p');
        page().ET1[3]->setText(value);
        page().Combo2->setEditText(QStringLiteral("*"));
        // Value and format must change together or not at all. A row with the mask but a plain
        // value would later be read as scrambled text.
        QCOMPARE(model().cell(0, FieldRowsModel::Value), value);
        QCOMPARE(model().cell(0, FieldRowsModel::Format), QString());
        m_prompts->clear();
        QVERIFY(!page().Combo2_Validate());
        QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("A password value can have at most 127 characters, all of them from the Windows (ANSI) character set.")});
    }

    // An editor whose value fails its check keeps the user there: the click that took the
    // focus away does nothing else, and the invalid value stays in sight.
    void refusedEditorKeepsTheUser_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("another row") << "row";
        QTest::newRow("New Field") << "new";
        QTest::newRow("Remove Field") << "remove";
    }
    void refusedEditorKeepsTheUser()
    {
        QFETCH(QString, target);
        model().addRow({"01", "a", "A", "0 - vText", "", "", "", "", "30", ""});
        model().addRow({"01", "b", "B", "0 - vText", "", "", "", "", "40", ""});
        // The list ends at y 150 and Frame4 starts at y 160, so they do not overlap and the second
        // row can be hit with the mouse.
        page().EF->setGeometry(0, 0, 600, 150);
        page().Frame4->move(0, 160);
        page().resize(700, 560);
        page().show();
        // Focus moves only within an active window, and the check under test depends on the editor
        // losing the focus. The test therefore shows the page and waits until it is active.
        QApplication::setActiveWindow(&page());
        QVERIFY(QTest::qWaitForWindowActive(&page()));
        page().selectRow(0, true);
        page().ET1[7]->setFocus();
        QTRY_VERIFY(page().ET1[7]->hasFocus());
        page().ET1[7]->setText(QStringLiteral("90"));
        m_prompts->clear();

        const QRect second = page().EF->visualRect(model().index(1, 0));
        // mouseClick sends real press and release events, so the focus changes as it does for a
        // user. The row click goes to the viewport, because that is the widget in which the list
        // receives mouse events.
        const auto click = [&] {
            if (target == QLatin1String("row"))
                QTest::mouseClick(page().EF->viewport(), Qt::LeftButton, {}, second.center());
            else
                QTest::mouseClick(target == QLatin1String("new") ? page().Command4 : page().Command5, Qt::LeftButton);
        };
        click();
        // Exactly one message may appear: the refused click must not run the check a second time
        // and prompt again.
        QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("Please Enter Split Value Between 20 And 80.")});
        QCOMPARE(model().rowCount(), 2);
        QCOMPARE(page().selectedRow(), 0);
        QCOMPARE(page().ET1[7]->text(), QStringLiteral("90"));
        QVERIFY(page().ET1[7]->hasFocus());

        // Once the value passes, the same click acts.
        page().ET1[7]->setText(QStringLiteral("50"));
        click();
        if (target == QLatin1String("row")) {
            QCOMPARE(page().selectedRow(), 1);
            QCOMPARE(page().ET1[7]->text(), QStringLiteral("40"));
        } else {
            // Starting from two rows, New Field gives three and Remove Field leaves one.
            QCOMPARE(model().rowCount(), target == QLatin1String("new") ? 3 : 1);
        }
    }

    void checkPassword_data()
    {
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("match") << std::optional<QString>(QStringLiteral("pw")) << QStringList{"Passwords match!"};
        QTest::newRow("mismatch") << std::optional<QString>(QStringLiteral("px"))
                                  << QStringList{"Passwords do not match!"};
        // Cancelling gives an empty optional, and the page must then report neither a match nor a
        // mismatch.
        QTest::newRow("cancel") << std::optional<QString>() << QStringList();
    }
    void checkPassword()
    {
        QFETCH(std::optional<QString>, typed);
        QFETCH(QStringList, messages);
        page().Command4->click();
        page().Combo2->setEditText(QStringLiteral("#"));
        page().ET1[3]->setText(QStringLiteral("pw"));
        QString mask;
        // The hook takes the place of the password prompt: it notes the mask it was given and
        // answers with the text from the data row. It captures local variables by reference, so it
        // is valid only until this function returns.
        setPasswordPromptHook([&](const PasswordPromptSetup &setup) {
            mask = setup.mask;
            return typed;
        });
        m_prompts->clear();
        page().Command7->click();
        // The prompt must hide its input with the field's own password character, not with a fixed
        // one.
        QCOMPARE(mask, QStringLiteral("#"));
        QCOMPARE(m_prompts->messageTexts(), messages);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFieldDesigner)
#include "test_field_designer.moc"
