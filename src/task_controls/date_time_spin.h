#pragma once

#include "platform/ole_date.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QLineEdit;
class QScrollBar;

namespace qv {

// Shows one date or one time in the user's short date or time format and lets the user
// step it field by field: the caret picks the field (day, month, year or hour, minute,
// second) and the spin bar at the right edge, or the keys "+" and "-", step it up or down
// with wrap-around. Typing is refused unless unlocked, so every shown value is one the
// control produced itself.
//
// The control never reports an error to its host: a locale format it cannot use is kept
// in lastError() and the control carries on (reading gives the zero date value, stepping
// does nothing).
class PMDT : public QWidget
{
    Q_OBJECT

public:
    // Locale item numbers the control asks for (the classic GetLocaleInfo numbers).
    enum LocaleItem : qint32 {
        LocaleDateSeparator = 29,   // date separator
        LocaleTimeSeparator = 30,   // time separator
        LocaleShortDate = 31,       // short date format
        LocaleLongDate = 32,        // long date format
        LocaleAmText = 40,          // morning marker
        LocalePmText = 41,          // afternoon marker
        LocaleTimeFormat = 4099,    // time format
    };

    // A format problem met by setPMDate(): 50 (no format), 51 (no separator) or 52
    // (the format cannot be split into three fields). Number 0: none.
    struct FormatError
    {
        int number = 0;
        QString description;
    };

    explicit PMDT(QWidget *parent = nullptr);

    // The locale text of item `PMLSet` for the user's regional formats (the installed
    // LocaleFormats); "" for an item the control does not know or that is not set.
    QString PMGetLocale(qint32 PMLSet) const;

    // True refuses typing into the text box ("+" and "-" are always taken as steps).
    void PMLocked(bool PMLk);
    bool isLocked() const;

    // True: date mode (short date format); false: time mode (24-hour time format).
    // Setting it reads the locale formats anew.
    bool PMDate() const { return !m_timeMode; }
    void setPMDate(bool vPMDateB);

    // Shows the value in the current format and raises DateChanged.
    void setValue(const OleDate &vPMDate);
    // The shown text read back; the zero date value when it cannot be read.
    OleDate Value() const;

    // Steps the field at the caret by PMVal (+1 or -1) with wrap-around. A step that
    // would give no valid date or time changes nothing.
    void PMIncCh(int PMVal);

    // Gregorian rule.
    static bool LeapYear(qint32 PMYear);

    QFont Font() const;
    void SetFont(const QFont &font);

    // The display format in use and its field separator.
    QString PMFormat() const { return m_format; }
    QString PMSep() const { return m_separator; }

    // The last format problem of setPMDate() (number 0 when it went well).
    FormatError lastError() const { return m_error; }

    // The constituent text box and spin bar (`TxT1`, `PMInc`).
    QLineEdit *textBox() const { return m_text; }
    QScrollBar *spinBar() const { return m_spin; }

    // The spin bar's value at rest.
    static constexpr int SpinRest = 16000;

Q_SIGNALS:
    void DateChanged(qv::OleDate PMNewDate);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text split at the first and last separator.
    struct Split
    {
        std::array<QString, 3> fields;
        qsizetype first = 0; // positions counted from 1
        qsizetype last = 0;
    };

    void layoutControls();
    void spinChanged(int value);
    bool readFormats(bool dateMode);
    std::optional<Split> split(const QString &text) const;
    // Year, month, day texts in that order (date mode); nothing when a field format
    // starts with an unexpected letter.
    std::optional<std::array<QString, 3>> yearMonthDay(const std::array<QString, 3> &fields) const;
    // The date or time the text stands for, read as the control shows it.
    std::optional<OleDate> readBack(const QString &text) const;

    QLineEdit *m_text = nullptr;
    QScrollBar *m_spin = nullptr;
    bool m_timeMode = false;
    QString m_format;
    QString m_separator;
    std::array<QString, 3> m_fieldFormats;
    int m_lastSpin = SpinRest;
    FormatError m_error;
};

} // namespace qv
