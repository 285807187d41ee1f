#include "core/date_time_masks.h"

#include <QStringList>

#include <optional>

namespace qv {

namespace {

// Everything that differs between the date and the time flavour of the mask rules.
struct MaskKind
{
    qsizetype maxValueLength;
    QString letters;          // the three part letters, e.g. "DMY"
    QChar delimiters[2];      // accepted delimiter characters (the second may repeat the first)
    QStringList acceptedParts;
    QString repeatedPart;     // message for a letter used in two parts
    bool sameDayMonthLength;  // dates: "D" goes with "M", "DD" with "MM"
};

const MaskKind &dateKind()
{
    static const MaskKind k{10, QStringLiteral("DMY"), {QLatin1Char('.'), QLatin1Char('/')},
                            {QStringLiteral("D"), QStringLiteral("DD"), QStringLiteral("M"), QStringLiteral("MM"),
                             QStringLiteral("YY"), QStringLiteral("YYYY"), QStringLiteral("."), QStringLiteral("/")},
                            QStringLiteral("Repeated Day, Month or Year"), true};
    return k;
}

const MaskKind &timeKind()
{
    static const MaskKind k{8, QStringLiteral("HMS"), {QLatin1Char(':'), QLatin1Char(':')},
                            {QStringLiteral("H"), QStringLiteral("HH"), QStringLiteral("M"), QStringLiteral("MM"),
                             QStringLiteral("S"), QStringLiteral("SS"), QStringLiteral(":")},
                            QStringLiteral("Repeated Hour, Month or Second"), false};
    return k;
}

bool isDelimiter(const MaskKind &k, QChar c)
{
    return c == k.delimiters[0] || c == k.delimiters[1];
}

// The checked mask, or the reason it is refused.
struct MaskCheck
{
    QString error;
    QStringList parts;
    QChar delimiter;
    int delimiterParts = 0;
    bool has[3] = {false, false, false}; // per letter of MaskKind::letters
};

MaskCheck checkMask(const QString &rawMask, const MaskKind &k)
{
    MaskCheck r;
    // Only the ASCII letters change: a full Unicode upper-casing would turn characters
    // such as "\u00df" into mask letters ("SS").
    QString mask = rawMask;
    for (QChar &c : mask) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (!k.letters.contains(c) && !isDelimiter(k, c)) {
            r.error = QStringLiteral("Wrong Mask Letter");
            return r;
        }
        if (i == 0 || c != mask.at(i - 1)) {
            if (r.parts.size() == 5) {
                r.error = QStringLiteral("Mask Too Long");
                return r;
            }
            r.parts.append(QString());
        }
        r.parts.back() += c;
    }
    if (r.parts.isEmpty() || r.parts.size() == 4) {
        r.error = QStringLiteral("Invalid Number of Parameters");
        return r;
    }
    for (const QString &p : std::as_const(r.parts)) {
        if (!k.acceptedParts.contains(p)) {
            r.error = QStringLiteral("Invalid Mask");
            return r;
        }
    }

    int letterParts[3] = {0, 0, 0};
    int letterLength[3] = {0, 0, 0};
    int delimiterCount[2] = {0, 0};
    for (const QString &p : std::as_const(r.parts)) {
        const QChar c = p.at(0);
        const qsizetype li = k.letters.indexOf(c);
        if (li >= 0) {
            ++letterParts[li];
            letterLength[li] = int(p.size());
        } else {
            ++delimiterCount[c == k.delimiters[0] ? 0 : 1];
            r.delimiter = c;
            ++r.delimiterParts;
        }
    }
    for (int li = 0; li < 3; ++li) {
        if (letterParts[li] > 1) {
            r.error = k.repeatedPart;
            return r;
        }
        r.has[li] = letterParts[li] == 1;
    }
    if (delimiterCount[0] > 2 || delimiterCount[1] > 2) {
        r.error = QStringLiteral("To Much Delimiters");
        return r;
    }
    if (k.sameDayMonthLength) {
        if (delimiterCount[0] > 0 && delimiterCount[1] > 0) {
            r.error = QStringLiteral("Repeat Delimiter");
            return r;
        }
        if (r.has[0] && r.has[1] && letterLength[0] != letterLength[1]) {
            r.error = QStringLiteral("Invalid Length Day <> Month");
            return r;
        }
    }
    if (r.delimiterParts > 0) {
        // A mask of a lone delimiter has no second part at all.
        if (r.parts.size() <= 2 || r.parts.at(1).at(0) != r.delimiter) {
            r.error = QStringLiteral("1st Delimiter is on Wrong Place");
            return r;
        }
        if (r.delimiterParts == 2 && (r.parts.size() < 4 || r.parts.at(3).at(0) != r.delimiter)) {
            r.error = QStringLiteral("2nd Delimiter is on Wrong Place");
            return r;
        }
    } else {
        // Without delimiters a one-letter part could not be told from its neighbour.
        const int oneLetterChecks = k.sameDayMonthLength ? 2 : 3;
        for (int li = 0; li < oneLetterChecks; ++li) {
            if (r.has[li] && letterLength[li] == 1) {
                r.error = QStringLiteral("No Delimiter");
                return r;
            }
        }
    }
    return r;
}

// Places one piece of the value into the work text by the mask part it belongs to.
// `slots` maps a part text to its 0-based position in the work text.
struct Slot
{
    QString part;
    int position;
    int width;          // characters taken by the part
    bool shortAllowed;  // a one-letter part also takes one character, right-aligned
    QChar shortFill;    // what stands before a single character
};

bool putPart(QString &work, const QStringList &parts, qsizetype partIndex, const QString &piece,
             const QList<Slot> &slotTable)
{
    if (partIndex >= parts.size())
        return false;
    const QString &part = parts.at(partIndex);
    for (const Slot &s : slotTable) {
        if (s.part != part)
            continue;
        if (s.shortAllowed && piece.size() == 1) {
            work[s.position] = s.shortFill;
            work[s.position + 1] = piece.at(0);
            return true;
        }
        if (piece.size() != s.width)
            return false;
        for (int i = 0; i < s.width; ++i)
            work[s.position + i] = piece.at(i);
        return true;
    }
    return false; // a delimiter part
}

bool allDigits(QStringView s)
{
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !s.isEmpty();
}

// The work text "YYYY-MM-DD" read as a real calendar date.
bool readDate(const QString &work, QDate &out)
{
    const QStringView w(work);
    if (!allDigits(w.mid(0, 4)) || !allDigits(w.mid(5, 2)) || !allDigits(w.mid(8, 2)))
        return false;
    const int y = w.mid(0, 4).toInt();
    const QDate d(y, w.mid(5, 2).toInt(), w.mid(8, 2).toInt());
    // Date values begin with the year 100.
    if (y < 100 || !d.isValid())
        return false;
    out = d;
    return true;
}

// One field of the time work text: two digits, or a blank and one digit.
bool readTimeField(QStringView f, int limit, int &out)
{
    if (f.size() != 2)
        return false;
    const QStringView digits = f.at(0) == QLatin1Char(' ') ? f.mid(1) : f;
    if (!allDigits(digits))
        return false;
    out = digits.toInt();
    return out <= limit;
}

bool readTime(const QString &work, QTime &out)
{
    const QStringView w(work);
    int h = 0, m = 0, s = 0;
    if (!readTimeField(w.mid(0, 2), 23, h) || !readTimeField(w.mid(3, 2), 59, m) || !readTimeField(w.mid(6, 2), 59, s))
        return false;
    out = QTime(h, m, s);
    return out.isValid();
}

// The path without delimiters: each part takes its own width from the value.
bool placeUndelimited(QString &work, const QString &value, const MaskCheck &mask, const QList<Slot> &slotTable)
{
    qsizetype needed = 0;
    for (qsizetype i = 0; i < mask.parts.size() && i < 3; ++i)
        needed += mask.parts.at(i).size();
    if (value.size() != needed)
        return false;
    qsizetype cursor = 0;
    for (qsizetype i = 0; i < mask.parts.size() && i < 3; ++i) {
        const qsizetype n = mask.parts.at(i).size();
        if (!putPart(work, mask.parts, i, value.mid(cursor, n), slotTable))
            return false;
        cursor += n;
    }
    return true;
}

// The path with delimiters: pieces between the delimiters go to parts 0, 2 and 4.
bool placeDelimited(QString &work, const QString &value, const MaskCheck &mask, const QList<Slot> &slotTable)
{
    const qsizetype first = value.indexOf(mask.delimiter);
    if (first < 0)
        return false;
    if (!putPart(work, mask.parts, 0, value.left(first), slotTable))
        return false;
    if (first + 1 >= value.size())
        return false;
    const qsizetype second = value.indexOf(mask.delimiter, first + 1);
    if (second >= 0) {
        if (!putPart(work, mask.parts, 2, value.mid(first + 1, second - first - 1), slotTable))
            return false;
        if (second + 1 >= value.size())
            return false;
        return putPart(work, mask.parts, 4, value.mid(second + 1), slotTable);
    }
    return putPart(work, mask.parts, 2, value.mid(first + 1), slotTable);
}

// The steps the date and the time parser share: the value's length and the mask are
// checked, then the value's parts are put into `work` by the slots of the table. The
// answer when the parse ends here ("0", or why the mask is refused); nothing when the
// parts are placed, with the checked mask in `m`.
std::optional<QString> placeByMask(QString &work, const QString &value, const QString &mask, const MaskKind &k,
                                   const QList<Slot> &slotTable, MaskCheck &m)
{
    if (value.size() > k.maxValueLength)
        return QStringLiteral("0");
    m = checkMask(mask, k);
    if (!m.error.isEmpty())
        return m.error;
    if (value.isEmpty())
        return QStringLiteral("0");
    const bool placed = m.delimiterParts == 0 ? placeUndelimited(work, value, m, slotTable)
                                              : placeDelimited(work, value, m, slotTable);
    if (!placed)
        return QStringLiteral("0");
    return std::nullopt;
}

} // namespace

QString ParseDateByMask(const QString &value, const QString &mask, OleDate &date)
{
    date = OleDate();

    static const QList<Slot> slotTable = {
        {QStringLiteral("D"), 8, 2, true, QLatin1Char('0')},   {QStringLiteral("DD"), 8, 2, false, QChar()},
        {QStringLiteral("M"), 5, 2, true, QLatin1Char('0')},   {QStringLiteral("MM"), 5, 2, false, QChar()},
        {QStringLiteral("YY"), 2, 2, false, QChar()},          {QStringLiteral("YYYY"), 0, 4, false, QChar()},
    };
    QString work = QStringLiteral("20  -00-00");
    MaskCheck m;
    if (const auto answer = placeByMask(work, value, mask, dateKind(), slotTable, m))
        return *answer;
    if (m.delimiterParts != 0) {
        // A part the mask asks for may be neither left out nor given as zero.
        if ((m.has[0] && work.mid(8, 2) == QLatin1String("00")) || (m.has[1] && work.mid(5, 2) == QLatin1String("00"))
            || (m.has[2] && work.mid(2, 2) == QLatin1String("  ")))
            return QStringLiteral("0");
    }

    if (work == QLatin1String("2000-00-00") || work == QLatin1String("0000-00-00"))
        return QStringLiteral("0");
    QDate read;
    if (readDate(work, read)) {
        date = OleDate::fromDate(read);
        return QStringLiteral("2");
    }
    if (work.mid(2, 2) == QLatin1String("  "))
        work.replace(2, 2, QStringLiteral("00"));
    if (work.mid(5, 2) == QLatin1String("00"))
        work.replace(5, 2, QStringLiteral("01"));
    if (work.mid(8, 2) == QLatin1String("00"))
        work.replace(8, 2, QStringLiteral("01"));
    if (readDate(work, read)) {
        date = OleDate::fromDate(read);
        return QStringLiteral("1");
    }
    return QStringLiteral("0");
}

QString ParseTimeByMask(const QString &value, const QString &mask, OleDate &time)
{
    time = OleDate();

    static const QList<Slot> slotTable = {
        {QStringLiteral("H"), 0, 2, true, QLatin1Char(' ')}, {QStringLiteral("HH"), 0, 2, false, QChar()},
        {QStringLiteral("M"), 3, 2, true, QLatin1Char(' ')}, {QStringLiteral("MM"), 3, 2, false, QChar()},
        {QStringLiteral("S"), 6, 2, true, QLatin1Char(' ')}, {QStringLiteral("SS"), 6, 2, false, QChar()},
    };
    const QString blank = QStringLiteral("  ");
    QString work = QStringLiteral("  :  :  ");
    MaskCheck m;
    if (const auto answer = placeByMask(work, value, mask, timeKind(), slotTable, m))
        return *answer;
    if (m.delimiterParts != 0) {
        if ((m.has[0] && work.mid(0, 2) == blank) || (m.has[1] && work.mid(3, 2) == blank)
            || (m.has[2] && work.mid(6, 2) == blank))
            return QStringLiteral("0");
    }

    if (work == QLatin1String("  :  :  "))
        return QStringLiteral("0");
    QTime read;
    if (readTime(work, read)) {
        time = OleDate::fromTime(read);
        return QStringLiteral("2");
    }
    for (int pos : {0, 3, 6}) {
        if (work.mid(pos, 2) == blank)
            work.replace(pos, 2, QStringLiteral("00"));
    }
    if (readTime(work, read)) {
        time = OleDate::fromTime(read);
        return QStringLiteral("1");
    }
    return QStringLiteral("0");
}

} // namespace qv
