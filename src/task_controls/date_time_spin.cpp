/*
 * A date or time entry field: a line edit with a small scroll bar over its right edge that steps
 * the part at the caret. readFormats reduces the regional pattern to three fields and one
 * separator. setValue writes the text in that format, and Value and PMIncCh take it apart again,
 * so the text is the only store of the value. The mode must be chosen before setValue, as changing
 * it does not rewrite text already shown. setValue and each successful step emit DateChanged.
 */
#include "task_controls/date_time_spin.h"

#include "platform/locale_formats.h"
#include "desktop/form_helpers.h"
#include "platform/vb_format.h"

#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTime>

namespace qv {

namespace {

// A locale item is read into a buffer of 255 characters, the terminating NUL included.
constexpr qsizetype LocaleBufferChars = 255;

constexpr int SpinWidthTwips = 195;

// The separator a pattern uses between its fields: its first character that is neither
// a pattern letter nor part of quoted text.
QString patternSeparator(const QString &pattern)
{
    // An apostrophe switches quoting on or off, and quoted text is passed over. The pattern
    // "yyyy-MM-dd" gives "-"; a pattern of letters alone gives an empty text, which readFormats
    // reports as an error.
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter())
            return QString(c);
    }
    return QString();
}

// A whole number written with digits only (blanks around it allowed).
std::optional<int> wholeNumber(const QString &text)
{
    // Nine digits are the limit because 999999999 still fits an int, while ten digits may not.
    // Signs, decimal points and digits outside ASCII give no result instead of 0.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (const QChar c : t) {
        if (!c.isDigit() || c.unicode() > 0x7F)
            return std::nullopt;
    }
    return t.toInt();
}

// Years written with one or two digits are taken into 1930-2029, as the automation
// date conversion does.
int fullYear(int year, const QString &text)
{
    // The number of characters written decides, not the number itself: "29" becomes 2029 and "30"
    // becomes 1930, while "0029" stays the year 29.
    if (text.trimmed().size() <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

QChar firstLetterLower(const QString &fieldFormat)
{
    return fieldFormat.isEmpty() ? QChar() : fieldFormat.at(0).toLower();
}

// A month outside 1 to 12 gets 31 here; such a date is refused later, when PMIncCh reads the new
// text back.
int lastDayOfMonth(int month, int year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return PMDT::LeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

} // namespace

PMDT::PMDT(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLineEdit(this))
    , m_spin(new QScrollBar(Qt::Vertical, this))
{
    m_text->setObjectName(QStringLiteral("TxT1"));
    m_spin->setObjectName(QStringLiteral("PMInc"));
    // The resting value is the middle of the range, so both arrows have room to move. spinChanged
    // returns the bar to it after every step.
    m_spin->setRange(0, 2 * SpinRest);
    m_spin->setSingleStep(1);
    m_spin->setPageStep(1);
    m_spin->setFocusPolicy(Qt::NoFocus);
    m_spin->setValue(SpinRest);
    m_lastSpin = SpinRest;
    m_spin->resize(qMax(1, qRound(SpinWidthTwips / twipsPerPixelX(this))), m_spin->height());
    setFocusProxy(m_text);
    m_text->installEventFilter(this);
    connect(m_spin, &QScrollBar::valueChanged, this, &PMDT::spinChanged);

    setPMDate(true);
    PMLocked(true);
    layoutControls();
}

// The separators are taken from the patterns themselves, so they match the format they are used
// with. An unknown item gives an empty text.
QString PMDT::PMGetLocale(qint32 PMLSet) const
{
    const LocaleFormats &f = LocaleFormats::current();
    QString text;
    switch (PMLSet) {
    case LocaleDateSeparator: text = patternSeparator(f.shortDate); break;
    case LocaleTimeSeparator: text = patternSeparator(f.longTime); break;
    case LocaleShortDate: text = f.shortDate; break;
    case LocaleLongDate: text = f.longDate; break;
    case LocaleAmText: text = f.amText; break;
    case LocalePmText: text = f.pmText; break;
    case LocaleTimeFormat: text = f.longTime; break;
    default: return QString();
    }
    // What does not fit the buffer is cut, as the system call would return it.
    return text.left(LocaleBufferChars - 1);
}

// The lock stops typing only. The arrows and the + and - keys still step the value, because
// PMIncCh sets the text from code, which a read-only line edit allows.
void PMDT::PMLocked(bool PMLk)
{
    m_text->setReadOnly(PMLk);
}

bool PMDT::isLocked() const
{
    return m_text->isReadOnly();
}

// The old error is cleared first, so m_error afterwards describes this call alone; that is why the
// result of readFormats can be dropped here.
void PMDT::setPMDate(bool vPMDateB)
{
    m_error = {};
    readFormats(vPMDateB);
}

// Returns false with the reason in m_error: 50 when there is no pattern, 51 when it has no
// separator and 52 when it does not split into three fields.
bool PMDT::readFormats(bool dateMode)
{
    const auto fail = [this](int number, const QString &description) {
        m_error = {number, description};
        return false;
    };

    if (dateMode) {
        m_format = PMGetLocale(LocaleShortDate);
        if (m_format.isEmpty())
            return fail(50, QStringLiteral("Cannot get short date format."));
        m_separator = PMGetLocale(LocaleDateSeparator);
        if (m_separator.isEmpty())
            return fail(51, QStringLiteral("Cannot get short date separator."));
        m_timeMode = false;
    } else {
        m_format = PMGetLocale(LocaleTimeFormat);
        if (m_format.isEmpty())
            return fail(50, QStringLiteral("Cannot get time format."));
        m_separator = PMGetLocale(LocaleTimeSeparator);
        if (m_separator.isEmpty())
            return fail(51, QStringLiteral("Cannot get time separator."));
        // The control counts the hours round the clock; a day-half marker after the
        // time would be a fourth field it cannot step. The classic marker is "tt", the
        // regional patterns write "AP" or "ap".
        const QString lower = m_format.toLower();
        qsizetype cut = lower.indexOf(QStringLiteral(" t"));
        const qsizetype marker = lower.indexOf(QStringLiteral(" a"));
        // The earlier marker wins, and a search without a match gives -1. In "h:mm:ss tt" the
        // marker starts at index 7, which leaves "h:mm:ss".
        if (cut < 0 || (marker >= 0 && marker < cut))
            cut = marker;
        if (cut >= 0)
            m_format.truncate(cut);
        m_timeMode = true;
    }

    const auto parts = split(m_format);
    if (!parts)
        return fail(52, QStringLiteral("Unknown format."));

    // Brings each field to a form that can be stepped as a number. Years get four digits, and
    // months are cut to two letters, so that "MMM" does not produce a name. Upper case for the
    // month keeps it apart from minutes, which stay as they are in time mode. "d/M/yy" becomes
    // "d/M/yyyy" and "h:mm:ss" becomes "H:mm:ss".
    for (int i = 0; i < 3; ++i) {
        QString f = parts->fields[i];
        const QChar letter = firstLetterLower(f);
        if (letter == QLatin1Char('y')) {
            f = QStringLiteral("yyyy");
        } else if (letter == QLatin1Char('h')) {
            f = f.toUpper();
        } else if (letter == QLatin1Char('m')) {
            if (!m_timeMode)
                f = f.toUpper();
            f.truncate(2);
        }
        m_fieldFormats[i] = f;
    }
    m_format = m_fieldFormats[0] + m_separator + m_fieldFormats[1] + m_separator + m_fieldFormats[2];
    return true;
}

// Cuts at the first and the last separator, which must be two different ones; whatever lies
// between them is the middle field. The positions returned are the starts of the second and third
// field: for "05/12/2024" they are 3 and 6.
std::optional<PMDT::Split> PMDT::split(const QString &text) const
{
    if (m_separator.isEmpty())
        return std::nullopt;
    const QChar sep = m_separator.at(0);
    const qsizetype first = text.indexOf(sep);
    const qsizetype last = text.lastIndexOf(sep);
    if (first < 0 || last == first)
        return std::nullopt;
    Split s;
    s.fields = {text.left(first), text.mid(first + 1, last - first - 1), text.mid(last + 1)};
    s.first = first + 1;
    s.last = last + 1;
    return s;
}

// Sorts the fields into year, month and day by the letter of their format: with "M/d/yyyy" the
// text "5/12/2024" gives 2024, 5 and 12. Another letter gives no result. If a letter occurs twice,
// one part stays empty and is refused when it is read as a number.
std::optional<std::array<QString, 3>> PMDT::yearMonthDay(const std::array<QString, 3> &fields) const
{
    std::array<QString, 3> ymd;
    for (int i = 0; i < 3; ++i) {
        const QChar letter = firstLetterLower(m_fieldFormats[i]);
        if (letter == QLatin1Char('y'))
            ymd[0] = fields[i];
        else if (letter == QLatin1Char('m'))
            ymd[1] = fields[i];
        else if (letter == QLatin1Char('d'))
            ymd[2] = fields[i];
        else
            return std::nullopt;
    }
    return ymd;
}

// Reads displayed text strictly: three fields, digits only, and a date or time that exists. Value
// and PMIncCh both rely on it, so a step is accepted by the same rules by which the value is later
// read.
std::optional<OleDate> PMDT::readBack(const QString &text) const
{
    const auto parts = split(text);
    if (!parts)
        return std::nullopt;

    if (!m_timeMode) {
        const auto ymd = yearMonthDay(parts->fields);
        if (!ymd)
            return std::nullopt;
        const auto year = wholeNumber((*ymd)[0]);
        const auto month = wholeNumber((*ymd)[1]);
        const auto day = wholeNumber((*ymd)[2]);
        if (!year || !month || !day)
            return std::nullopt;
        // A day the month does not have, such as 31 April, is refused and not carried into the
        // next month.
        const QDate date(fullYear(*year, (*ymd)[0]), *month, *day);
        if (!date.isValid())
            return std::nullopt;
        return OleDate::fromDate(date);
    }

    // Hours, minutes and seconds in display order, as a time of day.
    const auto hour = wholeNumber(parts->fields[0]);
    const auto minute = wholeNumber(parts->fields[1]);
    const auto second = wholeNumber(parts->fields[2]);
    if (!hour || !minute || !second)
        return std::nullopt;
    const QTime time(*hour, *minute, *second);
    if (!time.isValid())
        return std::nullopt;
    return OleDate::fromTime(time);
}

// The signal carries the date as given, including a time of day that a date format does not show,
// whereas Value later returns only what the text holds. It is emitted even when the text stays the
// same.
void PMDT::setValue(const OleDate &vPMDate)
{
    m_text->setText(VbFormat::formatDate(vPMDate, m_format));
    Q_EMIT DateChanged(vPMDate);
}

// Unreadable or empty text gives a default OleDate, so the result alone does not tell a caller
// that the field could not be read.
OleDate PMDT::Value() const
{
    return readBack(m_text->text()).value_or(OleDate());
}

// Steps one field and wraps within it, without a carry into its neighbours: one up from 59 seconds
// gives 0 and leaves the minutes alone. Text that cannot be split or read is left untouched. The
// new text is shown and signalled only after readBack has accepted it.
void PMDT::PMIncCh(int PMVal)
{
    const QString text = m_text->text();
    if (text.isEmpty())
        return;
    // With a selection its start decides, since the cursor may stand at its end and so in the next
    // field.
    const qsizetype caret = m_text->hasSelectedText() ? m_text->selectionStart() : m_text->cursorPosition();
    const qsizetype selLength = m_text->hasSelectedText() ? m_text->selectedText().size() : 0;

    const auto parts = split(text);
    if (!parts)
        return;
    // In "05/12/2024" the caret positions 0 to 2 belong to the first field, 3 to 5 to the middle
    // one and 6 onwards to the last.
    const int field = caret < parts->first ? 0 : (caret >= parts->last ? 2 : 1);

    const auto current = wholeNumber(parts->fields[field]);
    if (!current)
        return;
    int number = *current + PMVal;

    const QString &fieldFormat = m_fieldFormats[field];
    const QChar letter = firstLetterLower(fieldFormat);
    if (!m_timeMode) {
        if (letter == QLatin1Char('y')) {
            if (number < 1900)
                number = 3000;
            else if (number > 3000)
                number = 1900;
        } else if (letter == QLatin1Char('m')) {
            if (number < 1)
                number = 12;
            else if (number > 12)
                number = 1;
        } else if (letter == QLatin1Char('d')) {
            const auto ymd = yearMonthDay(parts->fields);
            if (!ymd)
                return;
            const auto month = wholeNumber((*ymd)[1]);
            const auto year = wholeNumber((*ymd)[0]);
            if (!month || !year)
                return;
            // The wrap follows the month and year in the text: in February 2024 a step up from 29
            // gives 1, and a step down from 1 gives 29.
            const int lastDay = lastDayOfMonth(*month, fullYear(*year, (*ymd)[0]));
            if (number < 1)
                number = lastDay;
            else if (number > lastDay)
                number = 1;
        }
    } else {
        if (letter == QLatin1Char('h')) {
            if (number < 0)
                number = 23;
            else if (number > 23)
                number = 0;
        } else if (letter == QLatin1Char('m') || letter == QLatin1Char('s')) {
            if (number < 0)
                number = 59;
            else if (number > 59)
                number = 0;
        }
    }

    std::array<QString, 3> fields = parts->fields;
    // Pads to the width of the format but does not cut: 5 becomes "05" under "MM" and stays "5"
    // under "M", where 12 is still written in full.
    fields[field] = QString::number(number).rightJustified(fieldFormat.size(), QLatin1Char('0'));
    // The caret goes to the start of the stepped field, so repeated steps hit the same one. The
    // text before that field has not changed, so the old offsets still hold.
    const qsizetype newCaret = field == 0 ? 0 : (field == 1 ? parts->first : parts->last);

    const QString newText = fields[0] + m_separator.at(0) + fields[1] + m_separator.at(0) + fields[2];
    // A step of the month or year can lead to a day that does not exist: 31 January plus one month
    // would be 31 February. The step is then dropped and the old text stays.
    const auto value = readBack(newText);
    if (!value)
        return;

    m_text->setText(newText);
    const qsizetype start = qMin(newCaret, newText.size());
    if (selLength > 0)
        m_text->setSelection(int(start), int(qMin(selLength, newText.size() - start)));
    else
        m_text->setCursorPosition(int(start));
    Q_EMIT DateChanged(*value);
}

// Century years count only when divisible by 400: 2000 is a leap year and 1900 is not.
bool PMDT::LeapYear(qint32 PMYear)
{
    return (PMYear % 4 == 0 && PMYear % 100 != 0) || PMYear % 400 == 0;
}

QFont PMDT::Font() const
{
    return m_text->font();
}

void PMDT::SetFont(const QFont &font)
{
    m_text->setFont(font);
}

void PMDT::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// The line edit fills the whole widget, and the bar lies on top of it, 30 twips in from the top,
// right and bottom edges. At 15 twips per pixel that is 2 pixels. The bar must be raised to stay
// visible above the text.
void PMDT::layoutControls()
{
    const double tppX = twipsPerPixelX(this);
    const double tppY = twipsPerPixelY(this);
    m_text->setGeometry(0, 0, width(), height());
    const int spinWidth = m_spin->width();
    const int left = m_text->width() - spinWidth - qRound(30 / tppX);
    const int top = qRound(30 / tppY);
    const int spinHeight = qMax(0, m_text->height() - qRound(60 / tppY));
    m_spin->setGeometry(left, top, spinWidth, spinHeight);
    m_spin->raise();
    // Keep the text clear of the spin bar.
    m_text->setTextMargins(0, 0, spinWidth + qRound(30 / tppX), 0);
}

void PMDT::spinChanged(int value)
{
    // Returning the bar to rest below calls this slot again; this test ends that second call
    // before it counts as a step.
    if (value == SpinRest)
        return;
    // The value of a vertical scroll bar falls when its upper arrow is clicked, so a smaller value
    // means one up.
    if (m_lastSpin > value)
        PMIncCh(1); // the upper arrow
    else
        PMIncCh(-1);
    m_lastSpin = SpinRest;
    m_spin->setValue(SpinRest);
    m_text->setFocus();
}

// Compares the typed text and not a key code, so the signs work from the number pad too. Returning
// true swallows the key: neither sign reaches the text, even when the field is unlocked and "-" is
// the date separator.
bool PMDT::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->text() == QLatin1String("+")) {
            PMIncCh(1);
            return true;
        }
        if (key->text() == QLatin1String("-")) {
            PMIncCh(-1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
