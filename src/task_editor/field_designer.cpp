/*
 * Ties a list of field rows to one set of editors that show and change the selected row.
 * EF_ItemClick copies a row into the editors while m_loading keeps their change handlers quiet;
 * after that every edit ends in StoreFieldEditors, which writes the whole row back to the model.
 * Leaving an editor runs ET1_Validate or Combo2_Validate, and a failure is kept in m_refused.
 * While one stands, eventFilter holds back mouse presses on the other controls until the check
 * passes. m_selectingQuietly lets code move the selection without reloading the editors.
 */
#include "task_editor/field_designer.h"

#include "core/combo_items.h"
#include "core/common_helpers.h"
#include "core/date_time_masks.h"
#include "core/ports/ui_prompts.h"
#include "core/text_scramblers.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"
#include "task_controls/check_field_definition.h"
#include "task_editor/digits_box.h"
#include "task_editor/field_rows_model.h"
#include "task_editor/password_check.h"
#include "task_editor/twips_geometry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

namespace qv {

namespace {

// The digit in front of each text is also its index in Combo1: EF_ItemClick selects a type by its
// digit, while the password tests compare the index with 0. The order must stay as it is.
const char *const FieldTypes[] = {"0 - vText", "1 - vNumber", "2 - vFile",  "3 - vDate",
                                  "4 - vTime", "5 - vCheck",  "6 - vCombo", "7 - vFolder"};

void warn(const QString &text)
{
    showMessage(text, MsgIcon::Exclamation);
}

} // namespace

FieldDesigner::FieldDesigner(FieldRowsModel *model, QWidget *parent)
    : QFrame(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("Frame3"));
    buildControls();
}

void FieldDesigner::buildControls()
{
    EF = new QTreeView(this);
    EF->setObjectName(QStringLiteral("EF"));
    // Set before the selection model is connected below: setModel() gives the view a new selection
    // model, and a connection to an earlier one would hear nothing.
    EF->setModel(m_model);
    EF->setRootIsDecorated(false);
    EF->setUniformRowHeights(true);
    EF->setSelectionBehavior(QAbstractItemView::SelectRows);
    EF->setSelectionMode(QAbstractItemView::SingleSelection);
    EF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EF->header()->setSectionsClickable(true);
    EF->header()->setStretchLastSection(false);
    for (int c = 0; c < FieldRowsModel::ColumnCount; ++c)
        EF->header()->resizeSection(c, TwipsToPixelsX(this, FieldRowsModel::columnWidthTwips(c)));
    // Pressing the row that is already current changes no current row, so a click needs its own
    // connection to load it again.
    connect(EF, &QTreeView::clicked, this, [this](const QModelIndex &index) { EF_ItemClick(index.row()); });
    // A row reached with the keyboard is loaded as a clicked one: the editors must never
    // show one row while their edits go into another.
    connect(EF->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_selectingQuietly && current.isValid())
            EF_ItemClick(current.row());
    });
    connect(EF->header(), &QHeaderView::sectionClicked, this, &FieldDesigner::EF_ColumnClick);

    Frame4 = new QFrame(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setFrameShape(QFrame::NoFrame);
    VorLine2 = new VorLine(Frame4);
    VorLine2->setObjectName(QStringLiteral("VorLine2"));
    PlaceTwips(VorLine2, QRect(60, VorLine2Top, 6000, 30));

    // Labels and editors are numbered differently: Label7[3] belongs to Help, Label7[5] to ET1[3],
    // Label7[6] and Label7[7] to ET1[5] and ET1[6], Label7[8] to Combo2 and Label7[9] to ET1[7].
    // placeEditors holds the pairing.
    const char *captions[10] = {"Step Number:", "Field Caption:", "Variable Name:", "Help:",    "Field Type:",
                                "Value:",       "Min Length:",    "Max Length:",    "Password Char:", "Split Percent:"};
    for (int i = 0; i < 10; ++i) {
        Label7[i] = new QLabel(QString::fromLatin1(captions[i]), Frame4);
        Label7[i]->setObjectName(QStringLiteral("Label7_%1").arg(i));
    }
    // Five digits still allow numbers up to 99999, so ET1_Validate checks the upper limit when the
    // box is left.
    ET1[0] = new DigitsBox(5, Frame4);
    // Slot 4 gets no line edit: Help stands for editor 4, which is why the loops over ET1 skip
    // that index.
    for (int i : {1, 2, 3, 5, 6, 7})
        ET1[i] = new QLineEdit(Frame4);
    ET1[7]->setMaxLength(2);
    for (int i : {0, 1, 2, 3, 5, 6, 7})
        ET1[i]->setObjectName(QStringLiteral("ET1_%1").arg(i));
    Help = new QPlainTextEdit(Frame4);
    Help->setObjectName(QStringLiteral("ET1_4"));
    Combo1 = new QComboBox(Frame4);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    for (const char *type : FieldTypes)
        Combo1->addItem(QString::fromLatin1(type));
    Combo2 = new QComboBox(Frame4);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    // Without this, pressing Enter on a typed attribute would add it to the list of suggestions.
    Combo2->setInsertPolicy(QComboBox::NoInsert);

    Command4 = new QPushButton(QStringLiteral("&New Field"), Frame4);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command5 = new QPushButton(QStringLiteral("&Remove Field"), Frame4);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command3 = new QPushButton(QStringLiteral("Update Fields"), Frame4);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command6 = new QPushButton(QStringLiteral("&Edit Combo"), Frame4);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command7 = new QPushButton(QStringLiteral("Check Password"), Frame4);
    Command7->setObjectName(QStringLiteral("Command7"));
    PMCkSch = new QCheckBox(QStringLiteral("Scheduled Time"), Frame4);
    PMCkSch->setObjectName(QStringLiteral("PMCkSch"));
    PMCkSch->setToolTip(QStringLiteral("This will include scheduled time in environment settings. "));

    // Done once all the controls have their texts, because the layout measures their size hints.
    placeEditors();
    for (int i : {0, 1, 2, 3, 5, 6, 7}) {
        // textChanged also reports text set by code, so a value derived from other editors reaches
        // the row as a typed one does.
        connect(ET1[i], &QLineEdit::textChanged, this, [this, i] { ET1_Change(i); });
        // A press on the window's title bar leaves the editor only for a moment: the
        // close box asks about saving first, and the save checks the value.
        connect(ET1[i], &QLineEdit::editingFinished, this, [this, i] {
            if (!FocusWentToOwnChildWindow(ET1[i]))
                ET1_Validate(i);
        });
    }
    connect(Help, &QPlainTextEdit::textChanged, this, [this] { ET1_Change(4); });
    // activated is raised by the user's choice only. Code that sets the index, here and in
    // EF_ItemClick, has to run the type's setup itself.
    connect(Combo1, &QComboBox::activated, this, &FieldDesigner::Combo1_Click);
    connect(Combo2, &QComboBox::currentTextChanged, this, &FieldDesigner::Combo2_Change);
    // The line edit exists only because Combo2 was made editable above.
    connect(Combo2->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!FocusWentToOwnChildWindow(Combo2))
            Combo2_Validate();
    });
    connect(Command4, &QPushButton::clicked, this, &FieldDesigner::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &FieldDesigner::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &FieldDesigner::updateFieldsRequested);
    connect(Command6, &QPushButton::clicked, this, &FieldDesigner::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &FieldDesigner::Command7_Click);
    connect(PMCkSch, &QCheckBox::toggled, this, &FieldDesigner::changed);

    // Every press on the page passes the check of a refused editor first.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // The design contents of the editors of a new window.
    m_loading = true;
    ET1[0]->setText(QStringLiteral("1"));
    ET1[1]->setText(QStringLiteral("Evironment settings:"));
    ET1[2]->setText(QStringLiteral("EnvironSet"));
    m_loading = false;
    Combo1->setCurrentIndex(0);
    // Called directly, as setCurrentIndex() raises no activated signal. No row is selected yet, so
    // the editors' contents are not stored anywhere.
    Combo1_Click();
}

void FieldDesigner::placeEditors()
{
    // Design positions in twips inside Frame4: two columns of label and editor. A label,
    // box or button gets more than the design where its font needs it, and what stands
    // right of it moves along.
    const auto twipsW = [this](const QWidget *w) { return PixelsToTwipsX(this, w->minimumSizeHint().width()); };
    const auto twipsH = [this](const QWidget *w) { return PixelsToTwipsY(this, w->minimumSizeHint().height()); };
    // One width for all the labels of a column, the widest of them or the design width, so that
    // the editors beside them line up.
    const auto labelWidth = [&](int design, std::initializer_list<int> labels) {
        int width = design;
        for (int i : labels)
            width = std::max(width, PixelsToTwipsX(this, Label7[i]->sizeHint().width()));
        return width;
    };
    QRect used;
    // Returns the rectangle really given, which may be larger than the one asked for; the columns
    // further right are computed from it. `used` grows to enclose everything placed and gives the
    // frame its least size at the end.
    const auto put = [&](QWidget *w, int left, int top, int width, int height) {
        const QRect twips(left, top, std::max(width, twipsW(w)), std::max(height, twipsH(w)));
        PlaceTwips(w, twips);
        used |= twips;
        return twips;
    };
    // Places a label and its editor as one line and returns the editor's rectangle. With a left of
    // 120 and labels 1400 wide the editor starts at 120 + 1400 + 50 = 1570.
    const auto row = [&](int label, QWidget *editor, int left, int top, int labelWidth, int width,
                         int height = 315) {
        put(Label7[label], left, top + 45, labelWidth, 255);
        return put(editor, left + labelWidth + 50, top, width, height);
    };

    const int labels1 = labelWidth(1400, {0, 1, 2, 3, 4, 5});
    row(0, ET1[0], 120, 200, labels1, 800);
    row(1, ET1[1], 120, 560, labels1, 1900);
    row(2, ET1[2], 120, 920, labels1, 1900);
    const QRect combo1 = row(4, Combo1, 120, 1280, labels1, 1900);
    row(5, ET1[3], 120, 1640, labels1, 1900);
    row(3, Help, 120, 2000, labels1, 1900, 700);
    m_combo1Left = combo1.left();
    m_combo1Width = combo1.width();

    // At design widths this is 1570 + 1900 + 150 = 3620.
    const int commandLeft = combo1.left() + combo1.width() + 150;
    int commandWidth = 1425;
    for (const QPushButton *button : {Command3, Command4, Command5})
        commandWidth = std::max(commandWidth, twipsW(button));
    // Kept because applyLayout places Command3 again and must not make it narrower than its text.
    m_commandWidth = commandWidth;
    put(Command3, commandLeft, ET1Top, commandWidth, 345);
    put(Command4, commandLeft, 620, commandWidth, 345);
    put(Command5, commandLeft, 1040, commandWidth, 345);

    // At design widths the buttons end at 3620 + 1425 = 5045, and 105 more gives 5150, the design
    // position itself. Wider labels, boxes or buttons push the second column to the right from
    // there.
    const int left2 = std::max(5150, commandLeft + commandWidth + 105);
    const int labels2 = labelWidth(1200, {6, 7, 8, 9});
    const QRect minBox = row(6, ET1[5], left2, 200, labels2, 1700);
    row(7, ET1[6], left2, 560, labels2, 1700);
    row(8, Combo2, left2, 920, labels2, 1700);
    row(9, ET1[7], left2, 1280, labels2, 600);
    put(Command6, minBox.left(), 1640, 1700, 345);
    put(Command7, minBox.left(), 2030, 1700, 345);
    put(PMCkSch, left2, 2420, 3000, 285);

    // QRect::right() and bottom() lie one unit inside the real edge, hence the + 1; 120 and 100
    // are the margins.
    m_editorsLeast = QSize(used.right() + 1 + 120, std::max(Frame4Height, used.bottom() + 1 + 100));
    Frame4->resize(TwipsToPixelsX(this, std::max(8200, m_editorsLeast.width())),
                   TwipsToPixelsY(this, m_editorsLeast.height()));
}

QString FieldDesigner::editorText(int i) const
{
    if (i == 4)
        return Help->toPlainText();
    return i >= 0 && i < 8 && ET1[i] ? ET1[i]->text() : QString();
}

void FieldDesigner::setEditorText(int i, const QString &text)
{
    if (i == 4) {
        // setPlainText() resets the cursor and the undo history even when the text is the same, so
        // an equal text is left alone.
        if (Help->toPlainText() != text)
            Help->setPlainText(text);
        return;
    }
    if (i >= 0 && i < 8 && ET1[i])
        ET1[i]->setText(text);
}

int FieldDesigner::typeDigit() const
{
    return FieldTypeDigit(Combo1->currentText());
}

int FieldDesigner::selectedRow() const
{
    // The current index and the selection are separate: clearSelection() in selectRow leaves the
    // current index standing. Both are tested, so that a row which is merely current takes no
    // edits.
    const QModelIndex current = EF->selectionModel()->currentIndex();
    if (!current.isValid() || !EF->selectionModel()->isRowSelected(current.row(), {}))
        return -1;
    return current.row();
}

void FieldDesigner::selectRow(int row, bool load)
{
    // A row outside the list clears the selection but leaves the editors' texts. Edits made then
    // go into no row, as selectedRow() gives -1.
    if (row < 0 || row >= m_model->rowCount()) {
        EF->selectionModel()->clearSelection();
        return;
    }
    // Moving the current row would otherwise load it through currentRowChanged, even when `load`
    // is false.
    m_selectingQuietly = true;
    EF->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_selectingQuietly = false;
    if (load)
        EF_ItemClick(row);
}

bool FieldDesigner::EFChange() const
{
    // The button's enabled state is the flag itself; there is no second copy, so enabling or
    // disabling Command3 for another reason would change the answer.
    return Command3->isEnabled();
}

void FieldDesigner::setEFChange(bool changed)
{
    Command3->setEnabled(changed);
}

void FieldDesigner::markListChanged()
{
    setEFChange(true);
    Q_EMIT changed();
}

void FieldDesigner::applyLayout(const QRect &ef, const QRect &frame4, const QRect &vorLine2, int command4Left,
                                const QPoint &command3)
{
    PlaceTwips(EF, ef);
    PlaceTwips(Frame4, frame4);
    // The line is always 30 twips thick, whatever height the caller's rectangle has.
    PlaceTwips(VorLine2, QRect(vorLine2.left(), vorLine2.top(), vorLine2.width(), 30));
    Command4->move(TwipsToPixelsX(this, command4Left), Command4->y());
    Command5->move(TwipsToPixelsX(this, command4Left), Command5->y());
    // Only position and width are set anew. The height is read back in pixels and turned into
    // twips, the unit PlaceTwips takes.
    PlaceTwips(Command3, QRect(command3, QSize(m_commandWidth, PixelsToTwipsY(this, Command3->height()))));
}

void FieldDesigner::StoreFieldEditors()
{
    // While a row is being loaded the editors hold a mix of two rows, and storing that would
    // overwrite the row being read.
    if (m_loading || m_model->rowCount() == 0)
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    FieldCells c;
    const QString step = ET1[0]->text();
    // An emptied step box stays an empty cell; toInt() would turn it into step 0.
    c.step = step.isEmpty() ? QString() : FormatStepNumInEF(step.toInt());
    c.caption = ET1[1]->text();
    c.variable = ET1[2]->text();
    c.type = Combo1->currentText();
    // A value counts as a password when the type is text and a password character is set. It goes
    // into the row scrambled with "E", and EF_ItemClick reads it back with "D" under the same
    // condition, so the two tests must agree.
    const bool password = Combo1->currentIndex() == 0 && !Combo2->currentText().isEmpty();
    c.value = password ? ScrambleValue(ET1[3]->text(), u"E") : ET1[3]->text();
    c.help = Help->toPlainText();
    c.min = ET1[5]->text();
    c.max = ET1[6]->text();
    c.percent = ET1[7]->text();
    c.format = Combo2->currentText();
    if (password && !IsKeepablePasswordValue(ET1[3]->text())) {
        // The scrambler cannot keep this value and would give "": the row keeps its last
        // keepable value and password character, and leaving the editor refuses it.
        const FieldCells before = m_model->cells(row);
        // Value and character go back as a pair. A clear value kept beside a new password
        // character would be unscrambled on the next load although it was never scrambled.
        c.value = before.value;
        c.format = before.format;
    }
    // In a sorted list the row may move; the selection moves with it, and the editors,
    // which already show it, must not be reloaded under the user's typing.
    m_selectingQuietly = true;
    m_model->setCells(row, c);
    m_selectingQuietly = false;
    markListChanged();
}

void FieldDesigner::UpdatePasswordCheckButton()
{
    Command7->setVisible(Combo1->currentIndex() == 0 && !Combo2->currentText().isEmpty());
}

// Adapts the attribute box, the labels and the enabled editors to type `t`. Combo1 must already
// show that type: clearing and filling Combo2 can raise Combo2_Change, which reads the type from
// Combo1 and, unless a row is being loaded, stores the row.
void FieldDesigner::SetupFieldTypeEditors(int t)
{
    Combo2->clear();
    Combo2->setEditText(QString());
    if (t != 0) {
        // Combo2_Change handles the mask for the text type only, so a change to another type
        // removes it here. The box is emptied first, because its password would become readable
        // once the mask is gone.
        if (HasPasswordChar(ET1[3])) {
            ET1[3]->clear();
            SetPasswordChar(ET1[3], QString());
        }
        UpdatePasswordCheckButton();
    }
    // What the attribute box and the two limit labels mean for one type. The table is indexed by
    // the type digit, so its entries follow the order of FieldTypes. A null attribute hides Combo2
    // and its label, as for type 7; a `selected` of -1 offers suggestions without choosing one, as
    // for type 1.
    struct TypeSetup
    {
        const char *attribute;
        QStringList suggestions;
        int selected;
        const char *minLabel;
        const char *maxLabel;
    };
    static const TypeSetup setups[8] = {
        {"Password Char:", {"", "*", "?", "$", "#"}, 0, "Min Length:", "Max Length:"},
        {"Format:", {"0", "00", "000000", "###,###,##0", "###,###,##0.00"}, -1, "Min Value:", "Max Value:"},
        {"Copy File:", {"True", "False"}, 0, "Min Length:", "Max Length:"},
        {"Format:",
         {"MM/DD/YYYY", "DD/MM/YYYY", "DD.MM.YYYY", "MM.DD.YYYY", "MM/YYYY", "DD", "MM", "YYYY", "YY"},
         0,
         "Min Value:",
         "Max Value:"},
        {"Format:", {"HH:MM:SS", "H:M:S", "HH:MM", "HH", "MM", "SS"}, 0, "Min Value:", "Max Value:"},
        {"Checked:", {"True", "False"}, 0, "UnChecked:", "Checked:"},
        {"Delimiter:", {":", ",", ".", " = "}, 0, "Index:", "Combo Items:"},
        {nullptr, {}, -1, "Min Length:", "Max Length:"},
    };
    const bool known = t >= 0 && t <= 7;
    // `known` comes first so that the table is never read outside its eight entries.
    const bool hasAttribute = known && setups[t].attribute;
    Label7[8]->setVisible(hasAttribute);
    Combo2->setVisible(hasAttribute);
    if (hasAttribute) {
        Label7[8]->setText(QString::fromLatin1(setups[t].attribute));
        // The first items added to an empty combo box make item 0 current by themselves, so a
        // `selected` of -1 has to take that choice back below.
        Combo2->addItems(setups[t].suggestions);
        // Selecting the suggestion raises the attribute change, as a click would.
        Combo2->setCurrentIndex(setups[t].selected);
        if (setups[t].selected < 0)
            Combo2->setEditText(QString());
    }
    if (known) {
        Label7[6]->setText(QString::fromLatin1(setups[t].minLabel));
        Label7[7]->setText(QString::fromLatin1(setups[t].maxLabel));
    }
    // Types 5 and 6 compute their value from the other editors, so it cannot be typed. For type 6
    // the items are closed to typing as well and change through Command6.
    const bool derivedValue = t == 5 || t == 6;
    Label7[5]->setEnabled(!derivedValue);
    ET1[3]->setEnabled(!derivedValue);
    ET1[6]->setEnabled(t != 6);
    Command6->setVisible(t == 6);
    // A text field without a password character has no password to check.
    UpdatePasswordCheckButton();
}

void FieldDesigner::Combo1_Click()
{
    const int t = typeDigit();
    if (t < 0)
        return;
    SetupFieldTypeEditors(t);
    // Needed although the setup can store through Combo2_Change: when the attribute is empty
    // before and after, no text changes there, yet the row must still get its new type.
    StoreFieldEditors();
}

void FieldDesigner::Combo2_Change()
{
    if (m_loading)
        return;
    const int t = typeDigit();
    if (t == 6)
        deriveComboValue();
    else if (t == 5)
        deriveCheckValue();
    if (t == 0) {
        const QString attribute = Combo2->currentText();
        // A masked value is never shown in clear.
        if (HasPasswordChar(ET1[3]) && attribute.isEmpty())
            ET1[3]->clear();
        SetPasswordChar(ET1[3], attribute);
        UpdatePasswordCheckButton();
    }
    // Setting a derived value stores the row only if its text changes. This call makes sure that
    // the new attribute is stored when the value comes out the same.
    StoreFieldEditors();
}

bool FieldDesigner::Combo2_Validate()
{
    // A message box takes the focus and can make the editor report that it was left again. The
    // nested call ends here with true, which means only that nothing was checked.
    if (m_validating)
        return true;
    m_validating = true;
    // Every way out below goes through this: it drops the guard, records the result and returns
    // the caret on a failure. A plain return would leave m_validating set, and all later checks of
    // both kinds would be skipped.
    const auto done = [this](bool ok) {
        m_validating = false;
        noteCheck(RefusedCombo2, ok);
        if (!ok)
            Combo2->setFocus();
        return ok;
    };
    const QString text = Combo2->currentText();
    OleDate probe;
    switch (typeDigit()) {
    case 0:
        if (text.size() >= 2) {
            warn(QStringLiteral("Password Character Cannot Contain Multiple Characters."));
            return done(false);
        }
        // Setting a password character turns the text already in ET1[3] into a password, so that
        // text is checked here too and not only when its own editor is left.
        if (!text.isEmpty() && !IsKeepablePasswordValue(ET1[3]->text())) {
            warn(UnkeepablePasswordMessage());
            return done(false);
        }
        return done(true);
    case 3:
    case 4: {
        if (text.isEmpty())
            return done(true);
        const bool date = typeDigit() == 3;
        // An empty text is parsed to test the mask alone. Status "0" means that the mask passes;
        // the date or time in `probe` is not used.
        const QString status = date ? ParseDateByMask(QString(), text, probe) : ParseTimeByMask(QString(), text, probe);
        if (status != QLatin1String("0")) {
            warn(date ? QStringLiteral("Invalid Date Format In Current Field.")
                      : QStringLiteral("Invalid Time Format In Current Field."));
            return done(false);
        }
        // A mask typed as "hh:mm" becomes "HH:MM"; setting the text raises Combo2_Change, which
        // stores the new form.
        if (text != text.toUpper())
            Combo2->setEditText(text.toUpper());
        return done(true);
    }
    case 2: {
        if (text.isEmpty()) {
            Combo2->setEditText(QStringLiteral("False"));
            return done(true);
        }
        const QString upper = text.toUpper();
        // The words pass in any case and are rewritten, "TRUE" as "True". Any other text is
        // refused without a message; the caret just returns to the box.
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
            const QString proper = upper == QLatin1String("TRUE") ? QStringLiteral("True") : QStringLiteral("False");
            if (proper != text)
                Combo2->setEditText(proper);
            return done(true);
        }
        return done(false);
    }
    default:
        return done(true);
    }
}

void FieldDesigner::deriveCheckValue()
{
    // With "0" under UnChecked (ET1[5]) and "1" under Checked (ET1[6]), the attribute "True" gives
    // the value "1". Any other attribute gives "0".
    ET1[3]->setText(Combo2->currentText() == QLatin1String("True") ? ET1[6]->text() : ET1[5]->text());
}

// Picks the line numbered by ET1[5], counted from 0, out of the items in ET1[6] and keeps what
// follows the delimiter. For the lines "Red:1" and "Blue:2", index 1 and delimiter ":", the line
// is "Blue:2" and the value "2".
void FieldDesigner::deriveComboValue()
{
    qint32 idx = 0;
    try {
        idx = StrToLong(ET1[5]->text());
    } catch (const std::exception &) {
        // An index that cannot be read, perhaps one half typed, leaves the value as it was.
        return;
    }
    QString items = ET1[6]->text();
    if (IsComboFromFile(items)) {
        // Such a text becomes the value as a whole; neither index nor delimiter is applied to it.
        ET1[3]->setText(items);
        return;
    }
    // One item per line, as the entry form's combo box reads them: a text that already
    // ends with a line break gets no second one (no phantom empty item at the end).
    items.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only lone CRs are left at this point. Replacing them before the CR LF pairs would turn each
    // pair into two line breaks and add empty items.
    items.replace(u'\r', u'\n');
    if (!items.endsWith(u'\n'))
        items += u'\n';
    const QStringList parts = items.split(u'\n');
    const int count = int(parts.size()) - 1; // the text after the last LF is no item
    // Even an empty text has the line break added above, so `count` is at least 1 and index 0 is
    // always valid. The second pass started by setting "0" therefore cannot end up here again.
    if (idx < 0 || idx >= count) {
        // Setting the index derives the value again, for item 0.
        ET1[5]->setText(QStringLiteral("0"));
        return;
    }
    QString value = parts[idx];
    const QString delimiter = Combo2->currentText();
    if (!delimiter.isEmpty()) {
        // Only the first delimiter splits the line: "A:B:C" gives "B:C". A line without one is
        // taken whole.
        const qsizetype at = value.indexOf(delimiter);
        if (at >= 0)
            value = value.mid(at + delimiter.size());
    }
    ET1[3]->setText(value);
}

void FieldDesigner::ET1_Change(int i)
{
    if (m_loading)
        return;
    const int t = typeDigit();
    if ((i == 5 || i == 6) && (t == 3 || t == 4)) {
        if (!ET1[i]->text().isEmpty() && Combo2->currentText().isEmpty()) {
            warn(QStringLiteral("Please Enter Format Before Entering Min & Max values."));
            // clear() enters this method again with an empty text, which passes the test above and
            // stores the row, so nothing is left to do here.
            ET1[i]->clear();
            return;
        }
    }
    if ((i == 5 || i == 6) && t == 6)
        deriveComboValue();
    if ((i == 5 || i == 6) && t == 5)
        deriveCheckValue();
    StoreFieldEditors();
}

bool FieldDesigner::ET1_Validate(int i)
{
    if (m_validating || m_loading)
        return true;
    m_validating = true;
    bool ok = true;
    const QString text = editorText(i);
    try {
        const int t = typeDigit();
        if (i == 0) {
            if (text.isEmpty()) {
                warn(QStringLiteral("Please Enter Step Number."));
                ok = false;
            } else {
                bool number = false;
                const int step = text.toInt(&number);
                // A number such as 40000 fits the box but is refused here without a message. The
                // comparison with the number of steps is made only when m_stepCount has been set.
                if (!number || step > 32767)
                    ok = false;
                else if (m_stepCount && step > m_stepCount()) {
                    warn(QStringLiteral("Step Number Exceeds Number Of Steps."));
                    ok = false;
                }
            }
        } else if ((i == 5 || i == 6) && !text.isEmpty() && (t == 3 || t == 4)) {
            OleDate value;
            const QString mask = Combo2->currentText();
            const bool date = t == 3;
            const QString maskStatus = date ? ParseDateByMask(QString(), mask, value) : ParseTimeByMask(QString(), mask, value);
            // A mask that does not pass is left for Combo2_Validate to refuse; the value is not
            // judged by it. The statuses read differently in the two calls: "0" passes a mask,
            // while a typed value needs "1" or "2".
            if (maskStatus == QLatin1String("0")) {
                const QString status = date ? ParseDateByMask(text, mask, value) : ParseTimeByMask(text, mask, value);
                if (status != QLatin1String("1") && status != QLatin1String("2")) {
                    warn(date ? QStringLiteral("Invalid Date Value In Current Field.")
                              : QStringLiteral("Invalid Time Value In Current Field."));
                    ok = false;
                }
            }
        } else if (i == 3 && t == 0 && !Combo2->currentText().isEmpty() && !IsKeepablePasswordValue(text)) {
            warn(UnkeepablePasswordMessage());
            ok = false;
        } else if (i == 7 && !text.isEmpty()) {
            bool number = false;
            // An empty box passes. 20 and 80 are both allowed; 19 and 81 get the message, and a
            // text that is no number is refused without one.
            const int percent = text.toInt(&number);
            if (!number)
                ok = false;
            else if (percent < 20 || percent > 80) {
                warn(QStringLiteral("Please Enter Split Value Between 20 And 80."));
                ok = false;
            }
        }
    } catch (const std::exception &) {
        // An exception counts as a refusal. Caught here, it cannot skip the reset of m_validating
        // below, which would switch off all later checks.
        ok = false;
    }
    m_validating = false;
    if (i != 4 && ET1[i]) {
        noteCheck(i, ok);
        if (!ok)
            ET1[i]->setFocus();
    }
    return ok;
}

QString FieldDesigner::refusedValue(int row) const
{
    // Only the selected row can have such a value, because the editors show no other. An empty
    // result means that nothing is refused.
    if (row < 0 || row != selectedRow() || Combo1->currentIndex() != 0 || Combo2->currentText().isEmpty())
        return {};
    const QString typed = ET1[3]->text();
    return IsKeepablePasswordValue(typed) ? QString() : typed;
}

void FieldDesigner::focusValue()
{
    // Sent before the focus is set, so that a receiver can bring the page to the front first.
    Q_EMIT showRequested();
    // Refused as leaving the editor refuses it: the user stays there until it passes.
    noteCheck(3, false);
    ET1[3]->setFocus(Qt::OtherFocusReason);
}

void FieldDesigner::noteCheck(int editor, bool ok)
{
    // One refusal is remembered at a time, with -1 for none, and a pass lifts only the editor's
    // own. If editor 3 is refused and editor 7 then passes, 3 still stands.
    if (!ok)
        m_refused = editor;
    else if (m_refused == editor)
        m_refused = -1;
}

QWidget *FieldDesigner::refusedEditor() const
{
    if (m_refused == RefusedCombo2)
        return Combo2;
    return m_refused >= 0 && m_refused < int(ET1.size()) ? ET1[size_t(m_refused)] : nullptr;
}

bool FieldDesigner::eventFilter(QObject *watched, QEvent *event)
{
    // Double clicks are included because Qt sends the second press of a quick pair as
    // MouseButtonDblClick; it would slip past a test for plain presses.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QFrame::eventFilter(watched, event);
    QWidget *refused = refusedEditor();
    auto *target = qobject_cast<QWidget *>(watched);
    // Presses inside the refused editor go through so that the user can correct it. One that is
    // hidden holds nothing back, as nobody could reach it to put it right.
    if (!refused || !target || target == refused || refused->isAncestorOf(target) || !refused->isVisible())
        return QFrame::eventFilter(watched, event);
    // The press that took the focus from the editor has already run its check, which
    // refused the value and put the focus back: the click itself must not act (load
    // another row, add or remove one, change the type). When the focus went elsewhere in
    // the meantime, the check runs again here.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == refused || refused->isAncestorOf(focus)))
        return true;
    // If the value passes by now, the refusal is lifted and the press goes on to its target;
    // returning true swallows it.
    const bool ok = m_refused == RefusedCombo2 ? Combo2_Validate() : ET1_Validate(m_refused);
    return !ok;
}

void FieldDesigner::EF_ItemClick(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const FieldCells c = m_model->cells(row);
    // The editors now show another row; an earlier refusal is about a value they no
    // longer hold.
    m_refused = -1;
    m_loading = true;
    bool number = false;
    const int step = c.step.toInt(&number);
    // Leading zeros are dropped for editing, so "007" shows as "7"; a step that is no number is
    // handed over as it is.
    ET1[0]->setText(number ? QString::number(step) : c.step);
    ET1[1]->setText(c.caption);
    ET1[2]->setText(c.variable);
    const int t = FieldTypeDigit(c.type);
    // The type comes before attribute and value, because its setup empties Combo2 and can clear
    // ET1[3]; anything filled in earlier would be lost.
    if (t >= 0 && t < Combo1->count()) {
        Combo1->setCurrentIndex(t);
        // The type's own handling runs as a selection of the type would; nothing is
        // stored while the row is being loaded.
        SetupFieldTypeEditors(t);
    }
    Help->setPlainText(c.help);
    ET1[5]->setText(c.min);
    ET1[6]->setText(c.max);
    ET1[7]->setText(c.percent);
    Combo2->setEditText(c.format);
    if (Combo1->currentIndex() == 0 && !c.format.isEmpty()) {
        // Combo2_Change does nothing during loading, so the mask is set here, and before the text,
        // so that the password never stands readable in the box.
        SetPasswordChar(ET1[3], c.format);
        ET1[3]->setText(ScrambleValue(c.value, u"D"));
    } else {
        SetPasswordChar(ET1[3], QString());
        ET1[3]->setText(c.value);
    }
    UpdatePasswordCheckButton();
    m_loading = false;
}

void FieldDesigner::EF_ColumnClick(int column)
{
    m_model->headerClicked(column);
    // Sorting counts as an edit: the entry form places the fields of a step in list order.
    markListChanged();
}

void FieldDesigner::Command4_Click()
{
    const int row = m_model->addRow();
    // The new row takes over what the editors show, as a copy of the row edited last. Loading it
    // instead would replace those texts with the new row's own.
    selectRow(row, false);
    StoreFieldEditors();
    Q_EMIT changed();
}

void FieldDesigner::Command5_Click()
{
    if (m_model->rowCount() == 0)
        return;
    // After row 4 of five rows is removed, min(4, 3) selects row 3; after row 1 is removed, the
    // row that moved up to 1 is selected.
    const int row = selectedRow();
    if (row >= 0) {
        m_model->removeRowAt(row);
        // The editors follow the row that takes the removed one's place, so that what
        // they show, and every later edit, belongs to a row that still exists.
        if (m_model->rowCount() > 0)
            selectRow(std::min(row, m_model->rowCount() - 1), true);
        else
            EF->selectionModel()->clear();
    }
    markListChanged();
}

void FieldDesigner::Command6_Click()
{
    if (!m_comboEditor)
        return;
    // No result leaves the items alone. A changed text set here raises ET1_Change(6), which
    // derives the value from the new items.
    if (const std::optional<QString> items = m_comboEditor(ET1[6]->text()))
        ET1[6]->setText(*items);
}

void FieldDesigner::Command7_Click()
{
    PasswordPromptSetup setup;
    setup.mask = Combo2->currentText();
    const std::optional<QString> typed = AskPassword(window(), setup);
    if (!typed)
        return;
    // Compared with the text in the editor, not with the row, so a password that the row could not
    // take can be checked as well. Nothing is stored.
    const bool mismatch = *typed != ET1[3]->text();
    showMessage(mismatch ? QStringLiteral("Passwords ") + QStringLiteral("do not ") + QStringLiteral("match!")
                         : QStringLiteral("Passwords ") + QStringLiteral("match!"),
                MsgIcon::Exclamation);
}

} // namespace qv
