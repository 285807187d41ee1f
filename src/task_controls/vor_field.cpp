/*
 * Shows one task field as a caption with the input its type calls for, driven by a fixed-size list
 * of strings. The host stores the strings with setLItem(), which changes nothing on screen, and
 * then calls Update(), which takes type, value, caption and caption share from them and lays the
 * controls out. Edits come back through REvent(), which sends the current result with the field's
 * key and limits. When the focus moves to a widget outside the field, Validate is raised, and a
 * receiver can refuse the move, which brings the focus back.
 */
#include "task_controls/vor_field.h"

#include "core/combo_items.h"
#include "core/ports/ui_prompts.h"
#include "desktop/file_dialogs.h"
#include "desktop/form_helpers.h"
#include "platform/vb_number.h"
#include "task_controls/check_field_definition.h"
#include "task_controls/password_char_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>
#include <exception>

#include <limits>

namespace qv {

namespace {

// Design measures, twips.
constexpr int TextHeightTwips = 345;
constexpr int ButtonWidthTwips = 915;
constexpr int CaptionTopTwips = 75;
constexpr int DefaultPercent = 33;
constexpr int DefaultWidthTwips = 6000;

// Exact halves go to the even neighbour (2.5 gives 2), while toPixels() rounds them away from
// zero.
int roundTwips(double value)
{
    return int(vb::roundHalfEven(value));
}

int toPixels(int twips, double twipsPerPixel)
{
    return int(std::lround(twips / twipsPerPixel));
}

// Only the first character counts, so type numbers have one digit. Text that cannot be converted
// throws, and Update() catches it.
int typeOf(const QString &typeText)
{
    return vb::CInt(typeText.left(1));
}

} // namespace

// Works in twips with gaps of 100. Width 6000, 33 percent, a 915 button and text height 345 give a
// caption of 1880 and an input of 3920 starting at 1980. For a file or folder the text shrinks to
// 2905 and the button starts at 4985, ending at 5900. The control height is 395. Narrow fields or
// large percentages can give negative widths, which the caller must clamp.
VorFieldLayout VorFieldLayout::compute(int widthTwips, int percent, int fieldType, int buttonWidthTwips,
                                       int textHeightTwips)
{
    VorFieldLayout l;
    if (percent == 0)
        percent = DefaultPercent;
    l.captionWidth = roundTwips(double(widthTwips) * percent / 100.0) - 100;
    l.inputWidth = roundTwips(double(widthTwips) - l.captionWidth - 200);
    l.textLeft = l.captionWidth + 100;
    l.textWidth = l.inputWidth;
    if (fieldType == VorField::vFile || fieldType == VorField::vFolder) {
        l.textWidth = l.inputWidth - buttonWidthTwips - 100;
        l.buttonLeft = l.textLeft + l.textWidth + 100;
    }
    l.controlHeight = textHeightTwips + 50;
    return l;
}

// The item list starts with ItemCount empty strings, so Results() can write to an index before the
// host has set anything.
VorField::VorField(QWidget *parent)
    : QWidget(parent)
    , m_item(ItemCount)
{
    m_L1 = new QLabel(QStringLiteral("Environment:"), this);
    m_L1->setObjectName(QStringLiteral("L1"));
    m_T1 = new QLineEdit(this);
    m_T1->setObjectName(QStringLiteral("T1"));
    // No limit of its own: whatever the field holds comes back whole.
    m_T1->setMaxLength(std::numeric_limits<int>::max());
    m_B1 = new QPushButton(QStringLiteral("Browse"), this);
    m_B1->setObjectName(QStringLiteral("B1"));
    m_Ch1 = new QCheckBox(QStringLiteral("Check"), this);
    m_Ch1->setObjectName(QStringLiteral("Ch1"));
    m_C1 = new QComboBox(this);
    m_C1->setObjectName(QStringLiteral("C1"));

    const double ty = twipsPerPixelY(this);
    const double tx = twipsPerPixelX(this);
    // layoutControls() reads the text box's height and the button's width back as its inputs, so
    // both must be set before the first layout.
    m_T1->setFixedHeight(toPixels(TextHeightTwips, ty));
    m_B1->resize(toPixels(ButtonWidthTwips, tx), m_T1->height());
    m_C1->setFixedHeight(m_T1->height());

    // The caption's double-click shows the help text.
    m_L1->installEventFilter(this);
    for (QWidget *input : {static_cast<QWidget *>(m_T1), static_cast<QWidget *>(m_B1),
                           static_cast<QWidget *>(m_Ch1), static_cast<QWidget *>(m_C1)})
        input->installEventFilter(this);

    // These signals also fire when the program changes the value, so setResults() raises
    // FieldChange too if the content really changes.
    connect(m_T1, &QLineEdit::textChanged, this, [this] { REvent(); });
    connect(m_Ch1, &QCheckBox::toggled, this, [this] { REvent(); });
    connect(m_C1, &QComboBox::currentIndexChanged, this, [this] { REvent(); });
    connect(m_B1, &QPushButton::clicked, this, &VorField::browse);

    setFocusProxy(m_T1);
    resize(toPixels(DefaultWidthTwips, tx), toPixels(TextHeightTwips + 50, ty));
    layoutControls();
}

qint32 VorField::FieldType() const
{
    return m_type;
}

QString VorField::Caption() const
{
    return m_L1->text();
}

void VorField::setCaption(const QString &caption)
{
    if (caption == m_L1->text())
        return;
    m_L1->setText(caption);
    Q_EMIT CaptionChanged(caption);
}

// Not a plain getter: for a combo box it stores the chosen index in ItemMin, from where
// setResults() restores the choice on the next fill. An empty combo box stores -1, which the
// restore ignores.
QString VorField::Results()
{
    switch (m_type) {
    case vText:
    case vNumber:
    case vFile:
    case vDate:
    case vTime:
    case vFolder:
        return m_T1->text();
    case vCheck:
        // The two limits serve as the checked and unchecked values.
        return m_Ch1->isChecked() ? item(ItemMax) : item(ItemMin);
    case vCombo: {
        m_item[ItemMin] = QString::number(m_C1->currentIndex());
        const QString text = m_C1->currentText();
        const QString delimiter = item(ItemFormat);
        if (delimiter.isEmpty())
            return text;
        // The delimiter splits a shown label from the value behind it: with "=" the entry "Red=1"
        // gives "1". The first occurrence counts, so "a=b=c" gives "b=c".
        const qsizetype at = text.indexOf(delimiter, 0, Qt::CaseSensitive);
        if (at < 0)
            return text;
        return text.mid(at + delimiter.size());
    }
    default:
        return QString();
    }
}

// For text-like types the value is the text, for a check box it is compared with ItemMax, and for
// a combo box it is the list of entries, one per line, not the chosen one. ResultsChanged follows
// in each case, even when the value is the same as before.
void VorField::setResults(const QString &value)
{
    try {
        switch (m_type) {
        case vText:
        case vNumber:
        case vFile:
        case vDate:
        case vTime:
        case vFolder: {
            QString passwordChar;
            if (m_type == vText) {
                const QString format = item(ItemFormat);
                // In a text field a non-empty format means masked input, and its first character
                // is the mask.
                passwordChar = format.size() > 1 ? format.left(1) : format;
            }
            if (passwordChar.isEmpty()) {
                m_T1->setEchoMode(QLineEdit::Normal);
                if (qobject_cast<PasswordCharStyle *>(m_T1->style()))
                    m_T1->setStyle(nullptr); // back to the application's style
            } else {
                // The style is a child of the text box because setStyle() takes no ownership. It
                // stays there after masking is switched off, so a later call finds and reuses it.
                auto *style = m_T1->findChild<PasswordCharStyle *>();
                if (!style)
                    style = new PasswordCharStyle(passwordChar.at(0), m_T1);
                style->setCharacter(passwordChar.at(0));
                m_T1->setStyle(style);
                m_T1->setEchoMode(QLineEdit::Password);
            }
            m_T1->setText(value);
            break;
        }
        case vCheck:
            m_Ch1->setChecked(value == item(ItemMax));
            break;
        case vCombo: {
            QString items = value;
            items.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            items.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // With a closing line feed in place, exactly one empty piece follows the last entry
            // and can be dropped: "a\r\nb" becomes "a\nb\n" and gives a and b. An empty value
            // gives one empty entry.
            if (!items.endsWith(QLatin1Char('\n')))
                items += QLatin1Char('\n');
            QStringList pieces = items.split(QLatin1Char('\n'));
            pieces.removeLast(); // after the last line feed
            {
                // Without the blocker, refilling would run REvent(), and Results() would overwrite
                // the index in ItemMin before it is read below.
                const QSignalBlocker blocker(m_C1);
                m_C1->clear();
                m_C1->addItems(pieces);
                m_C1->setCurrentIndex(0);
                try {
                    const qint32 index = vb::CLng(item(ItemMin));
                    if (index >= 0 && index < m_C1->count())
                        m_C1->setCurrentIndex(index);
                } catch (const std::exception &) {
                    // An index that cannot be read leaves the first item chosen.
                }
            }
            // The blocked signals are made up for by one event, which also writes the index now
            // chosen back to ItemMin.
            REvent();
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &) {
        // The control carries on with what it could set.
    }
    // The constituents share the text box's font, whatever font the host gave them before.
    QFont shared = Font();
    // Only the family is replaced; size and weight stay as the host set them.
    if (shared.family() != ProgramFontFamily) {
        shared.setFamily(ProgramFontFamily);
        for (QWidget *w : {static_cast<QWidget *>(m_L1), static_cast<QWidget *>(m_T1), static_cast<QWidget *>(m_B1),
                           static_cast<QWidget *>(m_Ch1), static_cast<QWidget *>(m_C1)})
            w->setFont(shared);
    }
    Q_EMIT ResultsChanged(Results());
}

QStringList VorField::LItem() const
{
    return m_item;
}

// Cuts or pads the list to ItemCount. An equal list raises no signal.
void VorField::setLItem(const QStringList &items)
{
    QStringList fitted = items.mid(0, ItemCount);
    while (fitted.size() < ItemCount)
        fitted.append(QString());
    if (fitted == m_item)
        return;
    m_item = fitted;
    Q_EMIT LItemChanged();
}

qint16 VorField::PaStep() const
{
    return m_paStep;
}

void VorField::setPaStep(qint16 step)
{
    if (step == m_paStep)
        return;
    m_paStep = step;
    Q_EMIT PaStepChanged(step);
}

// With a layout height of 395 twips at 15 twips per pixel the widget is 26 pixels high, which
// would read back as 390; the stored 395 is returned instead. The measured height is used only
// when the widget is not as high as the layout asked.
qint32 VorField::Resize()
{
    layoutControls();
    // The height the layout gave, in twips: it need not be a whole number of pixels.
    if (height() == toPixels(m_heightTwips, twipsPerPixelY(this)))
        return m_heightTwips;
    return roundTwips(height() * twipsPerPixelY(this));
}

void VorField::REvent()
{
    // Results() must run before the items are read, since for a combo box it updates the ItemMin
    // sent along.
    const QString value = Results();
    Q_EMIT FieldChange(value, item(ItemKey), item(ItemMin), item(ItemMax));
}

// Check boxes and combo boxes pass without a check. Other types are checked on the text now in the
// box, not on the stored ItemValue.
bool VorField::FChk()
{
    if (m_type == vCheck || m_type == vCombo)
        return true;
    return CheckFieldDefinition(item(ItemType), item(ItemVariable), m_T1->text(), item(ItemMin), item(ItemMax),
                                item(ItemFormat), item(ItemPercent), false);
}

// The type comes first because the value, the caption and the layout all depend on it. Each
// conversion has its own catch, so an unreadable type or percent leaves the old one in force and
// the other steps still run.
void VorField::Update()
{
    const qint32 before = m_type;
    try {
        m_type = typeOf(item(ItemType));
    } catch (const std::exception &) {
        // The type stays as it was.
    }
    if (m_type != before)
        Q_EMIT FieldTypeChanged(m_type);

    // A combo box takes its entries from ItemMax, which may refer to a file, and its choice from
    // ItemMin; ItemValue is not used for it.
    if (m_type != vCombo)
        setResults(item(ItemValue));
    else
        setResults(ResolveComboFromFile(item(ItemMax), false));

    // A check box carries the caption itself, so the label is emptied, which also raises
    // CaptionChanged if it held text.
    if (m_type != vCheck) {
        setCaption(item(ItemCaption));
    } else {
        setCaption(QString());
        m_Ch1->setText(item(ItemCaption));
    }

    const QString percent = item(ItemPercent);
    // A stored "0" is kept as 0 here and turned into the default share by compute().
    if (percent.isEmpty() || percent == QLatin1String(" ")) {
        m_percent = DefaultPercent;
    } else {
        try {
            m_percent = vb::CLng(percent);
        } catch (const std::exception &) {
            // The percent stays as it was.
        }
    }
    layoutControls();
}

// The focus proxy leads to the text box whatever the type is; this picks the input that the type
// shows. A disabled input or an unknown type leaves the focus where it is.
void VorField::FSetFocus()
{
    QWidget *input = nullptr;
    switch (m_type) {
    case vCheck:
        input = m_Ch1;
        break;
    case vCombo:
        input = m_C1;
        break;
    case vText:
    case vNumber:
    case vFile:
    case vDate:
    case vTime:
    case vFolder:
        input = m_T1;
        break;
    default:
        return;
    }
    if (input->isEnabled())
        input->setFocus(Qt::OtherFocusReason);
}

// Switches the five child controls, not the field widget itself.
void VorField::FEnabled(bool FE)
{
    for (QWidget *w : {static_cast<QWidget *>(m_L1), static_cast<QWidget *>(m_T1), static_cast<QWidget *>(m_B1),
                       static_cast<QWidget *>(m_Ch1), static_cast<QWidget *>(m_C1)})
        w->setEnabled(FE);
}

// Reading the font also evens it out: the text box's font is the reference and is pushed to the
// others.
QFont VorField::Font()
{
    const QFont f = m_T1->font();
    // Only a constituent whose font differs is given the text box's: a font set on a
    // combo box, even an equal one, builds its whole drop-down list at once.
    for (QWidget *w : {static_cast<QWidget *>(m_L1), static_cast<QWidget *>(m_B1), static_cast<QWidget *>(m_Ch1),
                       static_cast<QWidget *>(m_C1)})
        if (w->font() != f)
            w->setFont(f);
    return f;
}

void VorField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

bool VorField::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed here, so the label does not handle it as well.
    if (watched == m_L1 && event->type() == QEvent::MouseButtonDblClick) {
        showHelp();
        return true;
    }
    if (event->type() == QEvent::FocusOut && watched != m_L1) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Another window taking over (a message box, a menu) is no move inside the form,
        // nor is a press on the title bar of the task's own window.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !FocusWentToOwnChildWindow(this))
            focusLeaving(QApplication::focusWidget());
    }
    return QWidget::eventFilter(watched, event);
}

// Measures the children in twips, lets compute() place them and converts back to pixels, holding
// negative widths at zero. A type matching no case leaves the visible inputs as they were, but
// caption and height are still set.
void VorField::layoutControls()
{
    const double tx = twipsPerPixelX(this);
    const double ty = twipsPerPixelY(this);
    const int widthTwips = roundTwips(width() * tx);
    const int buttonTwips = roundTwips(m_B1->width() * tx);
    const int textHeightTwips = roundTwips(m_T1->height() * ty);
    const VorFieldLayout l = VorFieldLayout::compute(widthTwips, m_percent, m_type, buttonTwips, textHeightTwips);

    m_L1->setGeometry(0, toPixels(CaptionTopTwips, ty), std::max(0, toPixels(l.captionWidth, tx)),
                      m_L1->sizeHint().height());
    const int left = toPixels(l.textLeft, tx);
    switch (m_type) {
    case vText:
    case vNumber:
    case vDate:
    case vTime:
        m_T1->show();
        m_B1->hide();
        m_C1->hide();
        m_Ch1->hide();
        m_T1->setGeometry(left, 0, std::max(0, toPixels(l.textWidth, tx)), m_T1->height());
        break;
    case vFile:
    case vFolder:
        m_T1->show();
        m_B1->show();
        m_C1->hide();
        m_Ch1->hide();
        m_T1->setGeometry(left, 0, std::max(0, toPixels(l.textWidth, tx)), m_T1->height());
        m_B1->setGeometry(toPixels(l.buttonLeft, tx), m_T1->y(), m_B1->width(), m_T1->height());
        break;
    case vCheck:
        m_T1->hide();
        m_B1->hide();
        m_C1->hide();
        m_Ch1->show();
        m_Ch1->setGeometry(left, m_L1->y(), std::max(0, toPixels(l.inputWidth, tx)), m_Ch1->sizeHint().height());
        break;
    case vCombo:
        m_T1->hide();
        m_B1->hide();
        m_Ch1->hide();
        m_C1->show();
        m_C1->setGeometry(left, 0, std::max(0, toPixels(l.inputWidth, tx)), m_C1->height());
        break;
    default:
        break;
    }
    m_heightTwips = l.controlHeight;
    const int heightPixels = toPixels(l.controlHeight, ty);
    // Setting the height triggers resizeEvent() and so this method again; the second pass finds
    // the same height and stops. The minimum is compared too because a widget that already has the
    // right height, as after the constructor's resize(), would otherwise not be fixed to it.
    if (height() != heightPixels || minimumHeight() != heightPixels)
        setFixedHeight(heightPixels);
}

void VorField::browse()
{
    QString chosen;
    if (m_type == vFile)
        chosen = BrowseForFile(m_T1->text());
    else if (m_type == vFolder)
        chosen = BrowseForFolder(0, QStringLiteral("Please select a folder:"), window());
    // An empty result keeps the text already there.
    if (!chosen.isEmpty())
        m_T1->setText(chosen);
}

void VorField::showHelp()
{
    showMessage(item(ItemHelp), MsgIcon::Information);
}

QString VorField::item(int index) const
{
    return m_item.value(index);
}

namespace {

// The field whose refused check is taking the focus back. The control that had the
// focus meanwhile never really held it, so it is not checked on the way back; otherwise
// two invalid fields would hand the focus and their messages back and forth for ever.
QPointer<VorField> s_takingFocusBack;

} // namespace

// Moves within the field, such as from the text box to its Browse button, are no departure, nor is
// a focus that goes to no widget of the program. The m_validating flag stops a receiver that
// shifts the focus itself from raising Validate a second time.
void VorField::focusLeaving(QWidget *now)
{
    if (m_validating || !now || now == this || isAncestorOf(now))
        return;
    // Example: field A refuses and the focus already sits in B. When A takes it back, B loses it
    // to A's input and returns here unchecked.
    if (s_takingFocusBack && (now == s_takingFocusBack || s_takingFocusBack->isAncestorOf(now)))
        return;
    m_validating = true;
    bool cancel = false;
    // The flag is a local variable read right after the emit, so receivers must be connected
    // directly; a queued one would write to it too late.
    Q_EMIT Validate(&cancel);
    m_validating = false;
    if (!cancel)
        return;
    s_takingFocusBack = this;
    // The focus change is still being delivered at this point, so taking the focus back waits for
    // the event loop. With this object as context the call is dropped if the field is deleted
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FSetFocus();
            // Another field may have refused in the meantime; its mark must stay.
            if (s_takingFocusBack == this)
                s_takingFocusBack = nullptr;
        },
        Qt::QueuedConnection);
}

} // namespace qv
