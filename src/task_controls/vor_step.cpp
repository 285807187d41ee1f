/*
 * Builds and runs the editor for one step: a header strip with the execute list and, under it, a
 * panel with the name, command, buffer size, return code and working directory inputs. The
 * controls themselves hold the values; the properties read and write them, and edits raise Change.
 * layoutControls works out all sizes in twips and ends in CalcPos, which scrolls a panel that is
 * too tall. eventFilter notes which text box has the focus, and AddActive inserts there.
 */
#include "task_controls/vor_step.h"

#include "core/common_helpers.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"
#include "desktop/whole_text_box.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr int StripHeight = 465;      // twips
constexpr int CommandLeft = 240;
constexpr int CommandTop = 930;
constexpr int CommandHeight = 885;
constexpr int ScrollBarWidth = 285;
constexpr int ButtonWidth = 1095;

// Expects bare LF line ends, as toPlainText gives them; a CR LF already in the text would get a
// second CR. Each line break adds one character, so 3 characters with one break become 4.
QString toCrLf(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString fromCrLf(QString text)
{
    // The pair goes first: replacing lone CRs first would turn each CR LF into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The two symbols of the expand button: arrows apart (expand) and together (collapse).
QIcon expandIcon(bool expanded)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1.5));
    if (expanded) {
        painter.drawLine(8, 1, 8, 6);
        painter.drawLine(5, 3, 8, 6);
        painter.drawLine(11, 3, 8, 6);
        painter.drawLine(8, 15, 8, 10);
        painter.drawLine(5, 13, 8, 10);
        painter.drawLine(11, 13, 8, 10);
    } else {
        painter.drawLine(8, 1, 8, 6);
        painter.drawLine(5, 4, 8, 1);
        painter.drawLine(11, 4, 8, 1);
        painter.drawLine(8, 15, 8, 10);
        painter.drawLine(5, 12, 8, 15);
        painter.drawLine(11, 12, 8, 15);
    }
    return QIcon(pixmap);
}

// An entry's position is its execute mode less one, which PMExecute and setPMExecute rely on, so
// the order must stay and an added entry needs a higher bound in setPMExecute. Modes 5 to 7 are
// modes 1 to 3 with bit 4 set.
const char *const ExecuteEntries[] = {
    "1 - Optional (Checked)",
    "2 - Optional (Not Checked)",
    "3 - Yes (Mandatory)",
    "4 - No",
    "5 - Optional (Checked) - Hidden",
    "6 - Optional (Not Checked) - Hidden",
    "7 - Yes (Mandatory) - Hidden",
};

} // namespace

VorStep::VorStep(QWidget *parent)
    : QWidget(parent)
{
    buildControls();
    buildFileRcList();

    // Start-up: the normal panel height is the design height; the toggle runs once from
    // expanded, so the control starts collapsed.
    m_normalPanelHeight = 6045;
    m_panelHeight = m_normalPanelHeight;
    m_expanded = true;
    btnExpandCmd_Click();
    {
        // The first entry added to an empty combo box becomes the current one, which would raise
        // Change through the connection made in buildControls.
        const QSignalBlocker blocker(m_combo1);
        for (const char *entry : ExecuteEntries)
            m_combo1->addItem(QString::fromLatin1(entry));
        m_combo1->setCurrentIndex(0);
    }
    updateCommandCaption();
    layoutControls();
}

VorStep::~VorStep() = default;

// The vertical scale serves for widths as well as heights. At 15 twips per pixel, 600 pixels are
// 9000 twips.
int VorStep::twips(int pixelCount) const
{
    return int(std::lround(pixelCount * twipsPerPixelY(this)));
}

int VorStep::pixels(int twipCount) const
{
    return int(std::lround(twipCount / twipsPerPixelY(this)));
}

void VorStep::buildControls()
{
    // Takes design measures in twips; a width or height of 0 means the widget's size hint, so its
    // text and font must be set before the call.
    const auto place = [this](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(pixels(left), pixels(top), width > 0 ? pixels(width) : w->sizeHint().width(),
                       height > 0 ? pixels(height) : w->sizeHint().height());
    };

    m_p2 = new QWidget(this);
    m_p2->setObjectName(QStringLiteral("P2"));
    m_p2->setFocusPolicy(Qt::ClickFocus);
    m_label1 = new QLabel(QStringLiteral("Step 1"), m_p2);
    m_label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = m_label1->font();
    bold.setBold(true);
    m_label1->setFont(bold);
    place(m_label1, 90, 120, 0, 0);
    m_label3 = new QLabel(QStringLiteral("Execute: "), m_p2);
    m_label3->setObjectName(QStringLiteral("Label3"));
    place(m_label3, 0, 150, 0, 0);
    m_combo1 = new QComboBox(m_p2);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(false);
    place(m_combo1, 0, 60, 2835, 315);
    m_label3->setBuddy(m_combo1);
    for (int i = 0; i < 2; ++i) {
        m_vorLN[i] = new VorLine(m_p2);
        m_vorLN[i]->setObjectName(QStringLiteral("VorLN%1").arg(i));
        place(m_vorLN[i], 60, i == 0 ? 0 : 420, 1000, 30);
    }

    m_p1 = new QWidget(this);
    m_p1->setObjectName(QStringLiteral("P1"));
    m_vs1 = new QScrollBar(Qt::Vertical, this);
    m_vs1->setObjectName(QStringLiteral("VS1"));
    m_vs1->setFocusPolicy(Qt::NoFocus); // the focus goes on to the header strip at once

    m_label2 = new QLabel(QStringLiteral("Step Name:"), m_p1);
    m_label2->setObjectName(QStringLiteral("Label2"));
    place(m_label2, 150, 270, 0, 0);
    m_text1 = new QLineEdit(m_p1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    limitTyping(m_text1, StepNameLimit);
    place(m_text1, 1080, 210, 5000, 315);
    m_label2->setBuddy(m_text1);

    m_vorLN[5] = new VorLine(m_p1);
    place(m_vorLN[5], 60, 570, 1000, 30);

    m_l2[1] = new QLabel(QStringLiteral("Command:"), m_p1);
    // Has a fixed width instead of its size hint, because updateCommandCaption later puts in a
    // longer text and does not resize the label.
    place(m_l2[1], 150, 660, 5000, 210);
    m_expand = new QToolButton(m_p1);
    m_expand->setObjectName(QStringLiteral("btnExpandCmd"));
    m_expand->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_expand->setAutoRaise(true);
    m_command = new QPlainTextEdit(m_p1);
    m_command->setObjectName(QStringLiteral("Text2"));
    // Without wrapping, each text block is one visible line, so updateCommandCaption can count
    // blocks as lines.
    m_command->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_command->setTabChangesFocus(true);
    place(m_command, CommandLeft, CommandTop, 6000, CommandHeight);
    m_l2[1]->setBuddy(m_command);

    m_vorLN[3] = new VorLine(m_p1);
    place(m_vorLN[3], 60, 1860, 1000, 30);

    m_f1 = new QGroupBox(QStringLiteral("Screen Buffer Size"), m_p1);
    m_f1->setObjectName(QStringLiteral("F1"));
    place(m_f1, 30, 1980, 3405, 705);
    m_buf[0] = new QLabel(QStringLiteral("Height:"), m_f1);
    place(m_buf[0], 150, 300, 0, 0);
    m_text10 = new QLineEdit(m_f1);
    m_text10->setObjectName(QStringLiteral("Text10"));
    m_text10->setToolTip(QStringLiteral("Height"));
    place(m_text10, 810, 270, 825, 315);
    m_buf[1] = new QLabel(QStringLiteral("Width:"), m_f1);
    place(m_buf[1], 1800, 300, 0, 0);
    m_text11 = new QLineEdit(m_f1);
    m_text11->setObjectName(QStringLiteral("Text11"));
    m_text11->setToolTip(QStringLiteral("Widht"));
    place(m_text11, 2430, 270, 825, 315);

    m_f2 = new QGroupBox(QStringLiteral("Return Codes"), m_p1);
    m_f2->setObjectName(QStringLiteral("F2"));
    place(m_f2, 3510, 1980, 3405, 705);
    m_label18 = new QLabel(QStringLiteral("Min RC:"), m_f2);
    place(m_label18, 150, 300, 0, 0);
    m_text12 = new QLineEdit(m_f2);
    m_text12->setObjectName(QStringLiteral("Text12"));
    place(m_text12, 810, 270, 495, 315);
    m_label19 = new QLabel(QStringLiteral("Max RC:"), m_f2);
    place(m_label19, 1800, 300, 0, 0);
    m_text13 = new QLineEdit(m_f2);
    m_text13->setObjectName(QStringLiteral("Text13"));
    place(m_text13, 2430, 270, 495, 315);
    // A label set in a wider font than the design's must not run under its box.
    const auto keepBeside = [](QLabel *label, QLineEdit *box) {
        const int right = label->x() + label->sizeHint().width() + 4;
        if (right > box->x())
            box->move(right, box->y());
    };
    keepBeside(m_label2, m_text1);
    keepBeside(m_buf[0], m_text10);
    keepBeside(m_buf[1], m_text11);
    keepBeside(m_label18, m_text12);
    keepBeside(m_label19, m_text13);
    m_buf[0]->setBuddy(m_text10);
    m_buf[1]->setBuddy(m_text11);
    m_label18->setBuddy(m_text12);
    m_label19->setBuddy(m_text13);
    for (QLineEdit *box : {m_text10, m_text11})
        limitTyping(box, BufferDigits);
    for (QLineEdit *box : {m_text12, m_text13})
        limitTyping(box, ReturnCodeDigits);

    m_vorLN[4] = new VorLine(m_p1);
    place(m_vorLN[4], 60, 2760, 1000, 30);
    m_l2[0] = new QLabel(QStringLiteral("Working Directory:"), m_p1);
    place(m_l2[0], 150, 2820, 0, 0);
    m_workDir = new QLineEdit(QStringLiteral("%QVS%"), m_p1);
    m_workDir->setObjectName(QStringLiteral("Text3"));
    limitTyping(m_workDir, WorkDirLimit);
    place(m_workDir, CommandLeft, 3060, 6000, 345);
    m_l2[0]->setBuddy(m_workDir);

    m_vorLN[2] = new VorLine(m_p1);
    place(m_vorLN[2], 60, 3480, 1000, 30);
    m_l2[2] = new QLabel(QStringLiteral("File Return Codes:"), m_p1);
    place(m_l2[2], 150, 3600, 0, 0);
    for (int i = 0; i < 3; ++i)
        m_l2[i]->setObjectName(QStringLiteral("L2_%1").arg(i));
    for (int i = 2; i < 6; ++i)
        m_vorLN[i]->setObjectName(QStringLiteral("VorLN%1").arg(i));

    // Edits raise Change, typed or set from code.
    connect(m_text1, &QLineEdit::textChanged, this, &VorStep::Change);
    connect(m_workDir, &QLineEdit::textChanged, this, &VorStep::Change);
    for (QLineEdit *box : {m_text10, m_text11, m_text12, m_text13}) {
        connect(box, &QLineEdit::textChanged, this, &VorStep::Change);
        box->installEventFilter(this);
    }
    connect(m_combo1, &QComboBox::currentIndexChanged, this, &VorStep::Change);
    connect(m_command, &QPlainTextEdit::textChanged, this, &VorStep::commandTextChanged);
    connect(m_command, &QPlainTextEdit::cursorPositionChanged, this, &VorStep::updateCommandCaption);
    connect(m_expand, &QToolButton::clicked, this, &VorStep::btnExpandCmd_Click);
    connect(m_vs1, &QScrollBar::valueChanged, this, [this] {
        CalcPos();
        m_p2->setFocus(); // no box below the strip keeps the focus while scrolled away
    });
    m_command->installEventFilter(this);
    m_workDir->installEventFilter(this);

    // Tab order: execute list, name, command, buffer sizes, return codes, working
    // directory; the FileRC list and its buttons follow (buildFileRcList).
    setTabOrder(m_combo1, m_text1);
    setTabOrder(m_text1, m_command);
    setTabOrder(m_command, m_text10);
    setTabOrder(m_text10, m_text11);
    setTabOrder(m_text11, m_text12);
    setTabOrder(m_text12, m_text13);
    setTabOrder(m_text13, m_workDir);
}

// Cutting the excess raises textChanged again and so re-enters this method. m_limitingCommand lets
// the nested calls refresh the caption but neither cut again nor raise Change, so the outer call
// reports the finished text once.
void VorStep::commandTextChanged()
{
    // The limit counts the text as the task file keeps it (CR LF line ends) and bounds
    // typing only: a longer command from a task file stays whole. A typed or pasted excess
    // is cut at the caret, where it came in.
    if (!m_limitingCommand) {
        const QString text = PMCommand();
        // The allowance is the larger of the limit and the last accepted length. With a limit of
        // 100 and a loaded command of 150 characters, one more typed character is cut back to 150,
        // while deleting 10 lowers the allowance to 140.
        const qsizetype allowed = std::max<qsizetype>(CommandLimit, m_commandLength);
        if (text.size() > allowed) {
            m_limitingCommand = true;
            QTextCursor cursor = m_command->textCursor();
            qsizetype excess = text.size() - allowed;
            // Removes characters backwards from the caret until the excess is gone or the start of
            // the text is reached. A line break counts 2 because it is kept as CR LF, so cutting
            // one for an excess of 1 leaves the text one below the allowance.
            while (excess > 0 && cursor.position() > 0) {
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                excess -= cursor.selectedText().endsWith(QChar::ParagraphSeparator) ? 2 : 1;
                cursor.removeSelectedText();
            }
            m_command->setTextCursor(cursor);
            m_limitingCommand = false;
        }
        m_commandLength = std::min(PMCommand().size(), allowed);
    }
    updateCommandCaption();
    if (!m_limitingCommand)
        Q_EMIT Change();
}

QString VorStep::commandCaption() const
{
    return m_l2[1]->text();
}

// Lines count from 1 but columns from 0, and a selection is reported by its start. With the caret
// before the first character of the second of three lines, itself 5 characters long, the caption
// reads "Command (Ln 2 of 3, Col 0 of 5):".
void VorStep::updateCommandCaption()
{
    const QTextCursor cursor = m_command->textCursor();
    const QTextBlock block = m_command->document()->findBlock(cursor.selectionStart());
    const int line = block.isValid() ? block.blockNumber() : 0;
    const int column = block.isValid() ? cursor.selectionStart() - block.position() : 0;
    const int lineLength = block.isValid() ? int(block.text().size()) : 0;
    const int lines = m_command->document()->blockCount();
    m_l2[1]->setText(QStringLiteral("Command (Ln %1 of %2, Col %3 of %4):")
                         .arg(line + 1)
                         .arg(lines)
                         .arg(column)
                         .arg(lineLength));
}

// For the command and working directory boxes this only tracks the focus for AddActive; for the
// four number boxes it holds back keys and checks the value on leaving. All events but a rejected
// key go on to the box.
bool VorStep::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_command || watched == m_workDir) {
        if (event->type() == QEvent::FocusIn)
            m_focusBox = watched == m_command ? FocusBox::Command : FocusBox::WorkDir;
        else if (event->type() == QEvent::FocusOut) {
            // A click on a tool button of the host (which takes no focus) keeps the box,
            // so "Insert In Text" reaches it; any other focus move clears it.
            const auto *focus = static_cast<QFocusEvent *>(event);
            // Opening a popup menu or switching to another window keeps the box too, so AddActive
            // still finds it when called from a menu entry.
            if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason)
                m_focusBox = FocusBox::None;
        }
        return QWidget::eventFilter(watched, event);
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (box == m_text10 || box == m_text11 || box == m_text12 || box == m_text13)) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Arrow and function keys give an empty text, and Backspace a control character, so
            // the size and isPrint tests let them through.
            const QString text = key->text();
            // Only digits and Backspace are typed; navigation and shortcuts pass.
            if (text.size() == 1 && text.at(0).isPrint() && !(text.at(0) >= u'0' && text.at(0) <= u'9'))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            numberBoxValidate(box);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Puts a default in place of an empty or "0" entry when the focus leaves: 25 for the buffer
// height, 80 for its width, 1 for either return code. A value set from code stands until the box
// loses the focus.
void VorStep::numberBoxValidate(QLineEdit *box)
{
    const QString text = box->text();
    if (!text.isEmpty() && text != QLatin1String("0"))
        return;
    if (box == m_text10)
        box->setText(QStringLiteral("25"));
    else if (box == m_text11)
        box->setText(QStringLiteral("80"));
    else
        box->setText(QStringLiteral("1"));
}

// An empty box, text that is no number, or a number beyond 32 bits reads as 0, without any sign to
// the caller. A getter can therefore return 0 while a box is being edited.
qint32 VorStep::numberOf(const QLineEdit *box) const
{
    bool ok = false;
    const qint32 value = box->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

void VorStep::setNumber(QLineEdit *box, qint32 value)
{
    setWholeText(box, QString::number(value));
}

// The argument is the number in the box's object name, Text10 to Text13; other numbers give
// nullptr.
QLineEdit *VorStep::numberBox(int which) const
{
    switch (which) {
    case 10: return m_text10;
    case 11: return m_text11;
    case 12: return m_text12;
    case 13: return m_text13;
    default: return nullptr;
    }
}

QPushButton *VorStep::fileRcButton(int index) const
{
    return index >= 0 && index < int(m_c1.size()) ? m_c1[size_t(index)] : nullptr;
}

QString VorStep::PMCommand() const
{
    return toCrLf(m_command->toPlainText());
}

void VorStep::setPMCommand(const QString &value)
{
    const QString text = fromCrLf(value);
    // Both sides have LF line ends here, so a command that differs only in its line ends counts as
    // unchanged, and the caret and undo history stay.
    if (text == m_command->toPlainText())
        return;
    // What the step is given stays whole, however long; the limit is for typing.
    m_commandLength = toCrLf(text).size();
    // setPlainText runs commandTextChanged at once, so m_commandLength must already hold the new
    // length, or a long command would be cut to the old allowance.
    m_command->setPlainText(text);
}

QString VorStep::PMWorkDir() const
{
    return m_workDir->text();
}

void VorStep::setPMWorkDir(const QString &value)
{
    setWholeText(m_workDir, value);
}

qint32 VorStep::MinRC() const { return numberOf(m_text12); }
void VorStep::setMinRC(qint32 value) { setNumber(m_text12, value); }
qint32 VorStep::MaxRC() const { return numberOf(m_text13); }
void VorStep::setMaxRC(qint32 value) { setNumber(m_text13, value); }
qint32 VorStep::BuffHeight() const { return numberOf(m_text10); }
void VorStep::setBuffHeight(qint32 value) { setNumber(m_text10, value); }
qint32 VorStep::BuffWidth() const { return numberOf(m_text11); }
void VorStep::setBuffWidth(qint32 value) { setNumber(m_text11, value); }

QString VorStep::PMStep() const
{
    return m_label1->text();
}

void VorStep::setPMStep(const QString &value)
{
    if (value == m_label1->text())
        return;
    m_label1->setText(value);
    m_label1->adjustSize();
    Q_EMIT PMStepChanged(value);
}

// Inserts at the caret of the box that eventFilter noted, replacing any selection, and does
// nothing when none is noted. Text added to the command is held to the same limit as typing.
void VorStep::AddActive(const QString &AddString)
{
    switch (m_focusBox) {
    case FocusBox::Command:
        m_command->insertPlainText(fromCrLf(AddString));
        break;
    case FocusBox::WorkDir:
        m_workDir->insert(AddString);
        break;
    case FocusBox::None:
        break;
    }
}

QString VorStep::StepName() const
{
    return m_text1->text();
}

void VorStep::setStepName(const QString &value)
{
    setWholeText(m_text1, value);
    // The constituents share one font: the name takes the program's family for all.
    QFont font = Font();
    if (font.family() != ProgramFontFamily) {
        font.setFamily(ProgramFontFamily);
        setStepFont(font);
    }
}

qint16 VorStep::PMExecute() const
{
    return qint16(m_combo1->currentIndex() + 1);
}

void VorStep::setPMExecute(qint16 value)
{
    if (value < 1 || value > 7)
        return;
    m_combo1->setCurrentIndex(value - 1);
}

QFont VorStep::Font() const
{
    return m_text1->font();
}

void VorStep::setStepFont(const QFont &font)
{
    setFont(font);
    // A child that has the font already (most of them, from this control) is left alone:
    // a font set on a combo box, even an equal one, builds its whole drop-down list.
    const auto children = findChildren<QWidget *>();
    for (QWidget *child : children)
        if (child->font() != font)
            child->setFont(font);
    // Must follow the loop, which gives the step label the plain font like the other children.
    QFont bold = font;
    bold.setBold(true);
    m_label1->setFont(bold);
    m_label1->adjustSize();
    layoutControls();
}

void VorStep::btnExpandCmd_Click()
{
    // The state before the toggle decides: a panel that was expanded is now collapsing, so the
    // inputs below the command come back into view.
    const bool visible = m_expanded;
    for (QWidget *w : std::initializer_list<QWidget *>{m_workDir, m_list, m_f1, m_f2, m_l2[0], m_l2[2], m_vorLN[2],
                                                       m_vorLN[3], m_vorLN[4]})
        w->setVisible(visible);
    for (QPushButton *button : m_c1)
        button->setVisible(visible);
    m_expanded = !m_expanded;
    if (m_expanded) {
        m_expand->setText(QStringLiteral("Collapse Textbox"));
        m_expand->setIcon(expandIcon(false));
    } else {
        m_expand->setText(QStringLiteral("Expand Textbox "));
        m_expand->setIcon(expandIcon(true));
    }
    m_expand->adjustSize();
    layoutControls();
}

void VorStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// Everything is derived from the current size, so repeated calls do not add up rounding. In a
// control 9000 twips wide, the execute list starts at 6065, the panel is 8715 wide, the command
// and working directory boxes 8235, and the FileRC list 7040 with its buttons from 7430.
void VorStep::layoutControls()
{
    if (!m_list)
        return; // still being built
    const int controlWidth = twips(width());
    const int controlHeight = twips(height());

    // Header strip and its execute list at the right.
    m_p2->setGeometry(0, 0, width(), pixels(StripHeight));
    m_label3->adjustSize();
    const int comboLeft = controlWidth - 2835 - 100;
    m_combo1->move(pixels(comboLeft), pixels(60));
    m_label3->move(m_combo1->x() - m_label3->width() - pixels(100), pixels(150));

    // Content panel, with room for the scroll bar kept even while it is hidden.
    const int panelWidth = controlWidth - ScrollBarWidth;
    m_vs1->setGeometry(pixels(panelWidth), pixels(StripHeight), pixels(ScrollBarWidth),
                       std::max(0, height() - pixels(StripHeight)));

    for (size_t i = 0; i < m_vorLN.size(); ++i) {
        const int lineWidth = (i >= 2 ? panelWidth : controlWidth) - 120;
        m_vorLN[i]->setGeometry(pixels(60), m_vorLN[i]->y(), std::max(0, pixels(lineWidth)), m_vorLN[i]->height());
    }

    const int w = panelWidth - 2 * CommandLeft;
    m_command->resize(std::max(0, pixels(w)), m_command->height());
    m_workDir->resize(std::max(0, pixels(w)), m_workDir->height());
    // Ends at the same right edge as the command box; x is subtracted because keepBeside may have
    // moved this box from its design place.
    m_text1->resize(std::max(0, pixels(panelWidth - CommandLeft) - m_text1->x()), m_text1->height());
    const int listWidth = w - 100 - ButtonWidth;
    m_list->resize(std::max(0, pixels(listWidth)), m_list->height());
    for (QPushButton *button : m_c1)
        button->move(pixels(CommandLeft + listWidth + 150), button->y());

    m_expand->move(m_command->x() + m_command->width() - m_expand->width(), m_l2[1]->y() - pixels(30));

    if (m_expanded) {
        // This is 30 twips less than the room under the strip, so CalcPos hides the scroll bar. At
        // a height of 6000 the panel gets 5505 and the command 4535; starting at 930, the command
        // ends at 5465, inside the panel.
        m_panelHeight = controlHeight - StripHeight - 30;
        const int commandHeight = m_panelHeight - 210 - 660 - 100;
        m_command->resize(m_command->width(), std::max(0, pixels(commandHeight)));
    } else {
        m_panelHeight = m_normalPanelHeight;
        m_command->resize(m_command->width(), pixels(CommandHeight));
    }
    m_p1->setGeometry(0, pixels(StripHeight), std::max(0, pixels(panelWidth)), std::max(0, pixels(m_panelHeight)));
    CalcPos();
}

// The scroll bar's value is the distance in twips by which the panel is moved up. With a height of
// 4500 and a panel of 6045, 4035 are available and the maximum is 2110; fully scrolled, the panel
// runs from -1645 to 4400, 100 above the control's lower edge.
void VorStep::CalcPos()
{
    const int available = twips(height()) - StripHeight;
    const int needed = m_panelHeight;
    if (available < needed) {
        {
            // A smaller maximum can pull the value down; valueChanged would then call CalcPos
            // again and take the focus to the strip. The move below already uses the corrected
            // value.
            const QSignalBlocker blocker(m_vs1);
            m_vs1->setMaximum(needed - available + 100);
            m_vs1->setPageStep(5000);
            m_vs1->setSingleStep(1000);
        }
        m_vs1->setVisible(true);
        m_p1->move(0, pixels(StripHeight - m_vs1->value()));
    } else {
        m_vs1->setVisible(false);
        m_p1->move(0, pixels(StripHeight));
    }
}

} // namespace qv
