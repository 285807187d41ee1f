/*
 * Turns the controls of a modal dialog into one FileRC line and has the engine check it or run it
 * against its file. A change in a connected control goes through rebuild() to NarediCMD(), which
 * joins the parts in m_ff, shows the preview and then the engine's answer. BeriCMD() goes the
 * other way, from the engine's record to the controls, with m_nacin at 99 so that its changes
 * rebuild nothing. A run lets events through, so m_running blocks a second click, closing waits on
 * m_closeAfterRun, and the click handlers test a QPointer before they touch the window again.
 */
#include "filerc/editor/find_text.h"

#include "core/ports/active_task_editor.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "filerc/file_search.h"
#include "filerc/filerc_checker.h"
#include "filerc/filerc_command.h"
#include "filerc/filerc_text.h"
#include "filerc/editor/spin_buttons.h"
#include "desktop/file_dialogs.h"
#include "desktop/form_helpers.h"
#include "desktop/whole_text_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString Quote = QStringLiteral("\"");
const QString CrLf = QStringLiteral("\r\n");

// Shared by FilOper1, Operand1 and Operand2. CMDInit selects by position (4 is ">=", 3 is "<"), so
// a change of order here changes the defaults there.
const QStringList SizeOperators = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral(">"),
                                   QStringLiteral("<"),  QStringLiteral(">="), QStringLiteral("<=")};

// The etched line of the window's sections: grey with a white line under it.
QFrame *sectionLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Takes its own copy, so the caller's string keeps its CR LF ends and only the label gets bare
// line feeds.
QString displayText(QString text)
{
    text.replace(CrLf, QStringLiteral("\n"));
    return text;
}

void selectEqualItem(QComboBox *combo, const QString &text)
{
    // The first equal item wins; an operator that matches no item leaves no selection,
    // so the line built next shows the gap instead of a guessed operator.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Kako is handed to the checker as its mode: 0 checks, 1 runs every line, 2 and 3 run
// only the lines meant for before or after the step. A number that names no mode only
// checks, so that no stray value of I_Nacin starts a run.
FileRcMode modeOfKako(quint8 Kako)
{
    // 99 does not reach this switch, because NarediCMD returns on it before asking for a mode.
    switch (Kako) {
    case quint8(FileRcMode::FileRcRunAll): return FileRcMode::FileRcRunAll;
    case quint8(FileRcMode::FileRcRunBefore): return FileRcMode::FileRcRunBefore;
    case quint8(FileRcMode::FileRcRunAfter): return FileRcMode::FileRcRunAfter;
    default: return FileRcMode::FileRcCheckOnly;
    }
}

// Text that is no number, or one beyond the range of qint32, counts as 0. Command1_Click then
// finds a value that is not empty longer than the length and has the length fitted again.
qint32 numberInBox(const QLineEdit *box)
{
    bool ok = false;
    const qint32 value = box->text().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

FindText::FindText(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FindText"));
    setWindowTitle(QStringLiteral("FileRC Editor"));
    setModal(true);
    // The handlers are connected after the controls have their first texts, so building the window
    // starts no check. The selections made further down do start some.
    buildControls();
    connectHandlers();

    // Loading the window.
    ApplyFormFont(this);
    m_combo1->setCurrentIndex(0);
    // While this is false FitValueLength does nothing, so values filled in before the first show
    // leave the length box alone.
    m_windowActivated = false;
    CMDInit();
    // The reference reaches settings that are not part of the window: each new window writes the
    // same three values again, and they stay when it is gone.
    FileRcTuning &tuning = fileRcTuning();
    tuning.SearchChunkSize = 2048;
    tuning.ColumnLookBack = 256;
    tuning.DefaultQuantity = 1024000;
}

// The click handler that started the run is still waiting on the stack. Its QPointer is null by
// the time the run returns, so it leaves without touching the destroyed members.
FindText::~FindText()
{
    // A window destroyed while its run is still on the stack must not leave the run going.
    if (m_running)
        requestFileRcStop();
}

void FindText::buildControls()
{
    const auto line = [this](const QString &name, const QString &text, int limit) {
        auto *box = new QLineEdit(text, this);
        box->setObjectName(name);
        // A limit of 0 leaves the box without one, as for m_varName.
        if (limit > 0)
            limitTyping(box, limit);
        return box;
    };
    const auto list = [this](const QString &name, const QStringList &items) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->setEditable(false);
        // Qt selects the first item by itself when items go into an empty combo box, which is why
        // the selection is cleared again below.
        combo->addItems(items);
        // A drop-down list starts without a selection, so the first selection from
        // code counts as a change.
        combo->setCurrentIndex(-1);
        return combo;
    };
    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would press
        // the one with the focus. With this off, Enter goes to m_command1, which is made the
        // default button.
        b->setAutoDefault(false);
        return b;
    };

    // The first character of these items and of those of Smer is written into the line by
    // NarediCMD, so the leading sign is data and not decoration.
    m_izvedi = list(QStringLiteral("Izvedi"), {QStringLiteral("- Before Step"), QStringLiteral("+ After Step")});
    m_fileName = line(QStringLiteral("FileName"), QStringLiteral("Filename"), FileNameLimit);
    m_command4 = button(QStringLiteral("Command4"), QStringLiteral("&Browse"));
    // NarediCMD takes the character at index 9 as the access letter: "Open for Read" gives R,
    // "Open for Write" gives W. Rewording an item moves that letter.
    m_citPis = list(QStringLiteral("CitPis"), {QStringLiteral("Open for Read"), QStringLiteral("Open for Write")});
    m_smer = list(QStringLiteral("Smer"), {QStringLiteral("> Read Forward"), QStringLiteral("< Read Backward")});
    m_command3 = button(QStringLiteral("Command3"), QStringLiteral("O&pen File"));
    m_filOper1 = list(QStringLiteral("FilOper1"), SizeOperators);
    m_filSize = line(QStringLiteral("FilSize"), QStringLiteral("0"), 10);
    m_filOper2 = list(QStringLiteral("FilOper2"), {QStringLiteral("="), QStringLiteral("<>")});
    m_filAttr = line(QStringLiteral("FilAttr"), QString(), 4);
    m_find = line(QStringLiteral("FInd"), QString(), SearchTextLimit);
    m_check1 = new QCheckBox(QStringLiteral("Use UpperCase"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setChecked(true);
    m_kolona = line(QStringLiteral("Kolona"), QStringLiteral("0"), 4);
    m_pozicija = line(QStringLiteral("Pozicija"), QStringLiteral("0"), 10);
    m_stevilo = line(QStringLiteral("Stevilo"), QStringLiteral("0"), 10);
    m_quantity = line(QStringLiteral("Quantity"), QStringLiteral("0"), 10);
    m_offset = line(QStringLiteral("Offset"), QStringLiteral("0"), 4);
    m_length = line(QStringLiteral("Length"), QStringLiteral("0"), 4);
    m_operand1 = list(QStringLiteral("Operand1"), SizeOperators);
    m_value1 = line(QStringLiteral("Value1"), QString(), ValueLimit);
    m_operand2 = list(QStringLiteral("Operand2"), SizeOperators);
    m_value2 = line(QStringLiteral("Value2"), QString(), ValueLimit);
    // NarediCMD compares the selected text with "Are Met", while BeriCMD selects by position; a
    // new wording or order must be carried over to both.
    m_combo1 = list(QStringLiteral("Combo1"), {QStringLiteral("Aren't Met"), QStringLiteral("Are Met")});
    m_rc = line(QStringLiteral("RC"), QStringLiteral("1"), 2);
    m_varName = line(QStringLiteral("txtVarableName"), QString(), 0);
    m_cmd = new QLabel(this);
    m_cmd->setObjectName(QStringLiteral("CMD"));
    // Plain text, because the preview holds whatever was typed: a search text such as <b>x</b>
    // would otherwise be taken for rich text and lose its tags on screen.
    m_cmd->setTextFormat(Qt::PlainText);
    m_cmd->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cmd->setFrameShape(QFrame::StyledPanel);
    m_cmd->setFrameShadow(QFrame::Sunken);
    m_cmd->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for five rows, one for each part that NarediCMD puts on a line of its own.
    m_cmd->setMinimumHeight(5 * fontMetrics().lineSpacing() + 8);
    m_napaka = new QLabel(this);
    m_napaka->setObjectName(QStringLiteral("Napaka"));
    m_napaka->setTextFormat(Qt::PlainText);
    m_napaka->setWordWrap(true);
    m_napaka->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_napaka->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_napaka->setMinimumHeight(3 * fontMetrics().lineSpacing());
    QPalette red = m_napaka->palette();
    red.setColor(QPalette::WindowText, Qt::darkRed);
    m_napaka->setPalette(red);
    m_comFind = button(QStringLiteral("ComFind"), QStringLiteral("&Find Text"));
    m_command1 = button(QStringLiteral("Command1"), QStringLiteral("&OK"));
    m_command1->setDefault(true);
    m_command2 = button(QStringLiteral("Command2"), QStringLiteral("&Cancel"));

    // These boxes go through eventFilter(), which lets no printable key but the digits in.
    for (QLineEdit *box : {m_filSize, m_kolona, m_length, m_offset, m_pozicija, m_quantity, m_rc, m_stevilo})
        box->installEventFilter(this);
    // Ten zeros wide, to match the limit of ten characters set for Pozicija and Quantity.
    const int digitWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12;
    m_pozicija->setMinimumWidth(digitWidth);
    m_quantity->setMinimumWidth(digitWidth);
    m_varName->setMinimumWidth(digitWidth);

    // Layout, top to bottom as the window's sections stand.
    auto *outer = new QVBoxLayout(this);
    auto *file = new QGridLayout;
    file->addWidget(caption(QStringLiteral("Get FileRC:"), m_izvedi, this), 0, 0);
    file->addWidget(m_izvedi, 0, 1);
    file->addWidget(caption(QStringLiteral("File To Search:"), m_fileName, this), 1, 0);
    file->addWidget(m_fileName, 1, 1, 1, 3);
    file->addWidget(m_command4, 1, 4);
    file->addWidget(m_citPis, 2, 1);
    file->addWidget(m_smer, 2, 2, 1, 2);
    file->addWidget(m_command3, 2, 4);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_filOper1);
    sizeRow->addWidget(m_filSize, 1);
    auto *attrRow = new QHBoxLayout;
    attrRow->addWidget(m_filOper2);
    attrRow->addWidget(m_filAttr, 1);
    file->addWidget(caption(QStringLiteral("File Size Must Be:"), m_filOper1, this), 3, 0);
    file->addLayout(sizeRow, 3, 1);
    file->addWidget(caption(QStringLiteral("File Attributes Must Be:"), m_filOper2, this), 3, 2);
    file->addLayout(attrRow, 3, 3, 1, 2);
    outer->addLayout(file);

    outer->addWidget(sectionLine(this));
    auto *search = new QGridLayout;
    auto *searchTitle = new QLabel(QStringLiteral("Search In File"), this);
    QFont bold = searchTitle->font();
    bold.setBold(true);
    searchTitle->setFont(bold);
    search->addWidget(searchTitle, 0, 0, 1, 2);
    search->addWidget(caption(QStringLiteral("Find What:"), m_find, this), 1, 0);
    search->addWidget(m_find, 1, 1, 1, 4);
    search->addWidget(m_check1, 1, 5);
    search->addWidget(caption(QStringLiteral("Find In Column:"), m_kolona, this), 2, 0);
    // The widget that withSpinButtons() returns goes into the grid in place of the bare box.
    search->addWidget(withSpinButtons(m_kolona, this), 2, 1);
    search->addWidget(caption(QStringLiteral("Start At Position:"), m_pozicija, this), 2, 2);
    search->addWidget(m_pozicija, 2, 3);
    search->addWidget(caption(QStringLiteral("Number Of Match:"), m_stevilo, this), 3, 0);
    search->addWidget(withSpinButtons(m_stevilo, this), 3, 1);
    search->addWidget(caption(QStringLiteral("Number Of Bytes To Search:"), m_quantity, this), 3, 2);
    search->addWidget(m_quantity, 3, 3);
    outer->addLayout(search);

    outer->addWidget(sectionLine(this));
    auto *value = new QGridLayout;
    auto *valueTitle = new QLabel(QStringLiteral("Search Value"), this);
    valueTitle->setFont(bold);
    value->addWidget(valueTitle, 0, 0, 1, 2);
    value->addWidget(caption(QStringLiteral("Offset Of Value:"), m_offset, this), 1, 0);
    value->addWidget(withSpinButtons(m_offset, this), 1, 1);
    value->addWidget(caption(QStringLiteral("Value Length:"), m_length, this), 1, 2);
    value->addWidget(withSpinButtons(m_length, this), 1, 3);
    value->addWidget(caption(QStringLiteral("Operand 1"), m_operand1, this), 2, 0);
    value->addWidget(m_operand1, 2, 1);
    value->addWidget(caption(QStringLiteral("Value 1"), m_value1, this), 2, 2);
    value->addWidget(m_value1, 2, 3);
    value->addWidget(caption(QStringLiteral("Operand 2"), m_operand2, this), 3, 0);
    value->addWidget(m_operand2, 3, 1);
    value->addWidget(caption(QStringLiteral("Value 2"), m_value2, this), 3, 2);
    value->addWidget(m_value2, 3, 3);
    value->setColumnStretch(3, 1);
    outer->addLayout(value);

    outer->addWidget(sectionLine(this));
    auto *result = new QGridLayout;
    result->addWidget(caption(QStringLiteral("If Conditions"), m_combo1, this), 0, 0);
    result->addWidget(m_combo1, 0, 1);
    result->addWidget(caption(QStringLiteral("Then Return Code Is:"), m_rc, this), 0, 2);
    result->addWidget(m_rc, 0, 3);
    result->addWidget(caption(QStringLiteral("And Set Variable:"), m_varName, this), 0, 4);
    result->addWidget(m_varName, 0, 5);
    result->setColumnStretch(5, 1);
    outer->addLayout(result);

    outer->addWidget(sectionLine(this));
    outer->addWidget(m_cmd);
    outer->addWidget(m_napaka);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_comFind);
    buttons->addWidget(m_command1);
    buttons->addWidget(m_command2);
    outer->addLayout(buttons);

    // Each call puts its second widget right after its first, so the pairs form a chain and must
    // run in this order. To insert a control, split a pair in two: old to new, then new to next.
    setTabOrder(m_izvedi, m_fileName);
    setTabOrder(m_fileName, m_command4);
    setTabOrder(m_command4, m_citPis);
    setTabOrder(m_citPis, m_smer);
    setTabOrder(m_smer, m_command3);
    setTabOrder(m_command3, m_filOper1);
    setTabOrder(m_filOper1, m_filSize);
    setTabOrder(m_filSize, m_filOper2);
    setTabOrder(m_filOper2, m_filAttr);
    setTabOrder(m_filAttr, m_find);
    setTabOrder(m_find, m_check1);
    setTabOrder(m_check1, m_kolona);
    setTabOrder(m_kolona, m_pozicija);
    setTabOrder(m_pozicija, m_stevilo);
    setTabOrder(m_stevilo, m_quantity);
    setTabOrder(m_quantity, m_offset);
    setTabOrder(m_offset, m_length);
    setTabOrder(m_length, m_operand1);
    setTabOrder(m_operand1, m_value1);
    setTabOrder(m_value1, m_operand2);
    setTabOrder(m_operand2, m_value2);
    setTabOrder(m_value2, m_combo1);
    setTabOrder(m_combo1, m_rc);
    setTabOrder(m_rc, m_varName);
    setTabOrder(m_varName, m_comFind);
    setTabOrder(m_comFind, m_command1);
    setTabOrder(m_command1, m_command2);
}

void FindText::connectHandlers()
{
    // Every handler ends with a rebuild; BeriCMD turns the rebuilds off while it fills.
    connect(m_filAttr, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText() moves the caret to the end, so it is kept and put back. Typing "a" between
            // R and H gives "RaH" with the caret at 2, then "RAH" with the caret still at 2. The
            // second pass finds the text already in upper case, which ends the recursion.
            const int caret = m_filAttr->cursorPosition();
            m_filAttr->setText(upper); // runs this handler again, which rebuilds
            m_filAttr->setCursorPosition(caret);
            return;
        }
        rebuild();
    });
    // An emptied box falls back to 0, so the line has a number in that place. The inner setText()
    // has already rebuilt by the time the handler returns, hence the early return. RC is handled
    // apart because it falls back to 1.
    for (QLineEdit *box : {m_filSize, m_kolona, m_length, m_offset, m_pozicija, m_quantity, m_stevilo}) {
        connect(box, &QLineEdit::textChanged, this, [this, box](const QString &text) {
            if (text.isEmpty()) {
                box->setText(QStringLiteral("0")); // runs this handler again
                return;
            }
            rebuild();
        });
    }
    connect(m_rc, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) {
            m_rc->setText(QStringLiteral("1"));
            return;
        }
        rebuild();
    });
    for (QLineEdit *box : {m_value1, m_value2}) {
        // Changing "10" to "20" leaves the length at 2, and setting a box to the text it already
        // has emits no signal. The rebuild here is then the only one; when the length does change,
        // its own handler rebuilds as well.
        connect(box, &QLineEdit::textChanged, this, [this] {
            FitValueLength();
            rebuild();
        });
    }
    connect(m_fileName, &QLineEdit::textChanged, this, &FindText::rebuild);
    connect(m_find, &QLineEdit::textChanged, this, &FindText::rebuild);
    connect(m_check1, &QCheckBox::toggled, this, &FindText::rebuild);
    // The signal comes only when the index really changes; selecting the current item again
    // rebuilds nothing.
    for (QComboBox *combo : {m_izvedi, m_smer, m_citPis, m_operand1, m_operand2})
        connect(combo, &QComboBox::currentIndexChanged, this, &FindText::rebuild);

    connect(m_comFind, &QPushButton::clicked, this, &FindText::ComFind_Click);
    connect(m_command1, &QPushButton::clicked, this, &FindText::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &FindText::Command2_Click);
    connect(m_command3, &QPushButton::clicked, this, &FindText::Command3_Click);
    connect(m_command4, &QPushButton::clicked, this, &FindText::Command4_Click);
}

void FindText::rebuild()
{
    // m_nacin goes on as the mode: 0 checks the line and 99 makes the call return at once. A
    // caller that sets 1 through setI_Nacin turns each rebuild into a run.
    NarediCMD(m_nacin);
}

void FindText::setFF(int part, const QString &text)
{
    // Parts count from 1 and the array from 0; other numbers are ignored. The new text shows up in
    // okLine(), but builtLine() and the preview keep the old one, and the next NarediCMD that
    // builds a line overwrites it.
    if (part >= 1 && part <= 5)
        m_ff[part - 1] = text;
}

// The selections come first because those with a handler rebuild and check the line while lists
// may still be blank. The record is filled afterwards, so those checks cannot leave their own
// result in place of the defaults. In a new window Operand2 is the last to change, and its rebuild
// sees the lists selected.
void FindText::CMDInit()
{
    m_smer->setCurrentIndex(0);
    m_citPis->setCurrentIndex(0);
    m_izvedi->setCurrentIndex(0);
    m_filOper1->setCurrentIndex(4);
    m_filOper2->setCurrentIndex(1);
    m_operand1->setCurrentIndex(4);
    m_operand2->setCurrentIndex(3);
    m_nacin = 0;

    // These strings must agree with the positions selected above: ">=" is item 4 of the size
    // operators, "<" is item 3, and "<>" is item 1 of FilOper2.
    FileRcCommand &cmd = fileRcCommand();
    cmd.ReadForward = true;
    // Blanks stand for no attributes; BeriCMD trims them, so the box comes out empty.
    cmd.AttrMask = QStringLiteral("    ");
    cmd.SizeValue = 0;
    cmd.SizeOperator = QStringLiteral(">=");
    cmd.AttrOperator = QStringLiteral("<>");
    cmd.AccessMode = QStringLiteral("R");
    cmd.CompareOp1 = QStringLiteral(">=");
    // Two quote characters mean an empty text. A string with nothing in it would make BeriCMD show
    // CompareNumber1 instead.
    cmd.CompareText1 = QStringLiteral("\"\"");
    cmd.CompareOp2 = QStringLiteral("<");
    cmd.CompareText2 = QStringLiteral("\"\"");
    cmd.TargetFile.clear();
}

QString FindText::valuePart(const QString &text) const
{
    // A number goes in bare, anything else (the empty value too) in double quotes.
    if (!text.isEmpty() && ParseFileRcNumber(text, false) != FileRcNoNumber)
        return DoubleQuotes(text);
    // An empty box gives a pair of quotes and not nothing, so the operator before it still has a
    // value to its right.
    return Quote + DoubleQuotes(text) + Quote;
}

// Rebuilds the five parts from the controls, joins them twice, as preview and as m_line, and
// passes m_line to the engine in the mode that Kako selects. With the window's starting values the
// first part is -> F=(R,"Filename">=0<>) and the fourth is R=1 N=0 P=0 Q=0 after a blank.
void FindText::NarediCMD(quint8 Kako)
{
    // Leaves before anything is touched, so the parts, the preview and the result stay those of
    // the last build while BeriCMD fills the controls.
    if (Kako == 99)
        return;

    const QString citPis = m_citPis->currentText();
    // The file name goes through DoubleQuotes like the search text, so a name holding a
    // double quote is read back as the same name.
    m_ff[0] = m_izvedi->currentText().left(1) + m_smer->currentText().left(1) + QStringLiteral(" F=(")
        + citPis.mid(9, 1) + QStringLiteral(",") + Quote + DoubleQuotes(m_fileName->text()) + Quote
        + m_filOper1->currentText() + m_filSize->text() + m_filOper2->currentText() + m_filAttr->text()
        + QStringLiteral(")");
    m_ff[1] = QStringLiteral(" S=(") + m_kolona->text() + QStringLiteral(",") + Quote + DoubleQuotes(m_find->text())
        + Quote + QStringLiteral(")");
    m_ff[2] = QStringLiteral(" V=(") + m_offset->text() + QStringLiteral(",") + m_length->text()
        + m_operand1->currentText() + valuePart(m_value1->text()) + m_operand2->currentText()
        + valuePart(m_value2->text()) + QStringLiteral(")");
    // The letter R before the number marks the "Are Met" case: code 8 gives R=R8 with it and R=8
    // without.
    m_ff[3] = QStringLiteral(" R=") + (m_combo1->currentText() == QLatin1String("Are Met") ? QStringLiteral("R") : QString())
        + m_rc->text() + QStringLiteral(" N=") + m_stevilo->text() + QStringLiteral(" P=") + m_pozicija->text()
        + QStringLiteral(" Q=") + m_quantity->text();
    // No name leaves the whole part out, so the line holds no ?= without a name behind it.
    m_ff[4] = m_varName->text().isEmpty() ? QString() : QStringLiteral(" ?=") + m_varName->text();

    QString preview;
    // With Check1 off the texts stay as typed and C=N is added. With it on, only the search and
    // value parts are turned to upper case; the file name in part one and the variable name in
    // part five keep their case.
    if (!m_check1->isChecked()) {
        preview = m_ff[0] + CrLf + m_ff[1] + CrLf + m_ff[2] + CrLf + m_ff[3] + CrLf + m_ff[4] + QStringLiteral(" C=N");
        m_line = m_ff[0] + m_ff[1] + m_ff[2] + m_ff[3] + m_ff[4] + QStringLiteral(" C=N");
    } else {
        preview = m_ff[0] + CrLf + upperSimple(m_ff[1]) + CrLf + upperSimple(m_ff[2]) + CrLf + m_ff[3] + CrLf + m_ff[4];
        m_line = m_ff[0] + upperSimple(m_ff[1] + m_ff[2]) + QStringLiteral(" ") + m_ff[3] + m_ff[4];
    }
    m_preview = preview;
    // Shown before the engine is called, so the line under test can be read while the run goes on.
    m_cmd->setText(displayText(preview));
    // A run lets events through; the window may be gone when it returns.
    QPointer<FindText> self(this);
    const QString result = CheckFileRcText(modeOfKako(Kako), m_line);
    if (self)
        setResultText(result);
}

// Works from the parts in m_ff and not from the controls, so NarediCMD must have run after the
// last change. With Check1 off the result has one more blank before R= than m_line, so the two are
// not equal as strings.
QString FindText::okLine() const
{
    if (m_check1->isChecked())
        return m_ff[0] + upperSimple(m_ff[1] + m_ff[2]) + QStringLiteral(" ") + m_ff[3] + m_ff[4];
    return m_ff[0] + m_ff[1] + m_ff[2] + QStringLiteral(" ") + m_ff[3] + m_ff[4] + QStringLiteral(" C=N");
}

QString FindText::previewText() const
{
    return m_preview;
}

QString FindText::resultText() const
{
    return m_result;
}

void FindText::setResultText(const QString &text)
{
    // The text is kept as it came, with its own line ends, because the label gets a converted
    // copy; resultText() returns the kept one.
    m_result = text;
    m_napaka->setText(displayText(text));
}

void FindText::BeriCMD()
{
    const FileRcCommand cmd = fileRcCommand(); // the handlers below must not see it change
    // Without this, the first changed control would have a half-filled line built and checked.
    m_nacin = 99;
    m_izvedi->setCurrentIndex(cmd.AfterStep ? 1 : 0);
    m_smer->setCurrentIndex(cmd.ReadForward ? 0 : 1);
    m_combo1->setCurrentIndex(cmd.SetWhenMet ? 1 : 0);
    setWholeText(m_rc, QString::number(cmd.ReturnCode));
    setWholeText(m_fileName, cmd.TargetFile);
    setWholeText(m_filSize, QString::number(cmd.SizeValue));
    setWholeText(m_filAttr, trimBlanks(cmd.AttrMask));
    selectEqualItem(m_filOper1, cmd.SizeOperator);
    selectEqualItem(m_filOper2, cmd.AttrOperator);
    setWholeText(m_find, cmd.SearchText);
    setWholeText(m_kolona, QString::number(cmd.SearchColumn));
    m_check1->setChecked(cmd.UseUpperCase);
    setWholeText(m_stevilo, QString::number(cmd.MatchNumber));
    setWholeText(m_pozicija, QString::number(cmd.StartPosition));
    setWholeText(m_quantity, QString::number(cmd.SearchQuantity));
    // An access mode other than R is shown as write.
    m_citPis->setCurrentIndex(cmd.AccessMode == QLatin1String("R") ? 0 : 1);
    setWholeText(m_offset, QString::number(cmd.ValueOffset));
    setWholeText(m_length, QString::number(cmd.ValueLength));
    // A value given as a number (V=(5>=10)) leaves its text empty and keeps the number
    // apart; the box shows the number, so that OK writes the same test back.
    const auto shown = [](const QString &text, qint32 number) {
        // A quoted text loses its outer quotes: "abc" has five characters, so three are taken from
        // index 1. A lone quote has size 1, and the lower bound of 0 turns it into an empty box
        // instead of passing a negative count, which would mean the rest of the string.
        if (text.isEmpty())
            return QString::number(number);
        return text.startsWith(u'"') ? text.mid(1, std::max<qsizetype>(0, text.size() - 2)) : text;
    };
    setWholeText(m_value1, shown(cmd.CompareText1, cmd.CompareNumber1));
    setWholeText(m_value2, shown(cmd.CompareText2, cmd.CompareNumber2));
    selectEqualItem(m_operand1, cmd.CompareOp1);
    selectEqualItem(m_operand2, cmd.CompareOp2);
    // Rebuilding is on again, but nothing here starts it: the variable name has no handler.
    // Preview, m_line and result stay as NarediCMD last left them until a connected control
    // changes.
    m_nacin = 0;
    setWholeText(m_varName, cmd.VariableName);
}

void FindText::FitValueLength()
{
    if (!m_windowActivated)
        return;
    // Counts characters, and the longer value decides: "ABC" and "ABCDE" give 5. A number counts
    // by its digits.
    const qsizetype longer = std::max(m_value1->text().size(), m_value2->text().size());
    m_length->setText(QString::number(longer));
}

void FindText::ComFind_Click()
{
    // The disabled buttons stop clicks during a run; this also stops a direct call.
    if (m_running)
        return;
    QPointer<FindText> self(this);
    m_running = true;
    m_comFind->setEnabled(false);
    m_command1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    NarediCMD(1); // lets the window repaint; Cancel asks the engine to stop
    // The cursor belongs to the application and not to the window, so it is restored before the
    // test below; returning first would leave the busy cursor on for good.
    QApplication::restoreOverrideCursor();
    if (!self)
        return;
    m_running = false;
    m_comFind->setEnabled(true);
    m_command1->setEnabled(true);
    if (m_closeAfterRun) {
        unload();
        return;
    }
    // Shows the line as the engine read it. No rebuild comes of this, so resultText() is still the
    // answer of the run when the engine's message is put in front of it.
    BeriCMD();
    setResultText(fileRcMessage() + resultText());
}

// With no active task editor the window just closes as accepted, without a run. Otherwise it runs
// the line and then hands it over; the result text has no say in that.
void FindText::Command1_Click()
{
    if (m_running)
        return;
    QPointer<FindText> self(this);
    if (activeTaskEditor()) {
        // Only a length that is too short is fitted: the value "ABC" raises 2 to 3 but leaves 5 as
        // it is.
        if (m_value1->text().size() > numberInBox(m_length) || m_value2->text().size() > numberInBox(m_length))
            FitValueLength();
        m_running = true;
        m_comFind->setEnabled(false);
        m_command1->setEnabled(false);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // Besides running the line, this refreshes the parts that okLine() joins below, from the
        // controls as they stand now.
        NarediCMD(1);
        QApplication::restoreOverrideCursor();
        if (!self)
            return;
        m_running = false;
        m_comFind->setEnabled(true);
        m_command1->setEnabled(true);
        // Cancelled during the run: nothing is handed over.
        if (m_closeAfterRun) {
            unload();
            return;
        }
        // Asked for again: the active window may have changed while the run let events through.
        if (ActiveTaskEditor *editor = activeTaskEditor())
            editor->AddActiveFRC(okLine());
    }
    done(QDialog::Accepted);
}

void FindText::Command2_Click()
{
    reject();
}

void FindText::reject()
{
    if (m_running) {
        // The run notices the request at its next look at the event queue and returns;
        // the window closes then.
        m_closeAfterRun = true;
        requestFileRcStop();
        return;
    }
    unload();
}

void FindText::unload()
{
    // Cleared so that a window shown again does not close after its next run. The base class is
    // called by name because the override would lead back here.
    m_closeAfterRun = false;
    QDialog::reject();
}

QStringList FindText::lineSources() const
{
    // The lists are compared entry by entry, so the order must stay fixed. A new control that
    // feeds the line belongs here as well as in NarediCMD, or Command3_Click will not notice its
    // changes.
    QStringList sources;
    for (const QComboBox *list : {m_izvedi, m_citPis, m_smer, m_filOper1, m_filOper2, m_operand1, m_operand2, m_combo1})
        sources << list->currentText();
    for (const QLineEdit *box : {m_fileName, m_filSize, m_filAttr, m_find, m_kolona, m_pozicija, m_stevilo, m_quantity,
                                 m_offset, m_length, m_value1, m_value2, m_rc, m_varName})
        sources << box->text();
    sources << (m_check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return sources;
}

void FindText::Command3_Click()
{
    if (m_running)
        return;
    // Opening the file unloads the editor: a condition built or edited here would be
    // lost without a word.
    if (!m_openedSources.isEmpty() && lineSources() != m_openedSources) {
        // The window may be destroyed while the question is open, so self is tested before the
        // answer counts.
        QPointer<FindText> self(this);
        const MsgAnswer answer = UiPrompts::instance().message(
            QStringLiteral("The FileRC condition has been changed. Discard the changes and open the file?"),
            MsgIcon::Question, MsgButtons::YesNo, windowTitle(), 1);
        if (!self || answer != MsgAnswer::Yes)
            return;
    }
    // Hidden first, so the dialog is out of the way while the file opens, and closed only
    // afterwards. Without a main window nothing is opened and the dialog still closes.
    hide();
    if (MainWindowPort *main = MainWindowPort::instance())
        main->TOpen(m_fileName->text());
    unload();
}

void FindText::Command4_Click()
{
    BrowseSearchFile();
}

void FindText::BrowseSearchFile()
{
    const QString path = ShowFileDialog(
        QStringLiteral("Open"),
        QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Rich Text Format (*.rtf)|*.rtf|"), 1, true, this);
    // An empty path means that no file was chosen; the name in the box then stays.
    if (!path.isEmpty())
        setWholeText(m_fileName, path);
}

void FindText::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Taken on the first show only, so what the caller filled in between construction and show
    // counts as unchanged. The flag must be set after this test; from then on FitValueLength works
    // too.
    if (!m_windowActivated)
        m_openedSources = lineSources();
    m_windowActivated = true;
}

void FindText::closeEvent(QCloseEvent *event)
{
    // reject() only notes the wish to close and asks for a stop here. The event must be ignored as
    // well, or Qt would hide the window while the run is still on the stack.
    if (m_running) {
        reject();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool FindText::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        // Letters, the blank and the minus sign are swallowed by returning true. Backspace and
        // Ctrl+V yield control characters, which are not printable, so they pass and pasted text
        // is not filtered. The range test is used because isDigit() also accepts digits of other
        // scripts.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Digits and Backspace only; keys without text (arrows, Delete) and shortcuts pass.
        if (text.size() == 1 && text.at(0).isPrint() && !(text.at(0) >= u'0' && text.at(0) <= u'9'))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv
