#pragma once

#include <QTextCharFormat>

#include <functional>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace qv {

// Below this many characters the whole document is formatted at once.
inline constexpr int RtfFormatAtOnceCharacters = 65536;
// Nor are more runs than this formatted at once, however short: every run of a
// format of its own costs the document a format to find among those it holds.
// Still several screens' worth of runs a word long.
inline constexpr int RtfFormatAtOnceRuns = 4096;
// Fewer later formats than this are applied at once too: keeping them back would
// gain less than it costs.
inline constexpr int RtfLaterFormatsMinimum = 4096;

// The character formats of a long document's later text, kept back by readRtf() so
// that the document can be shown sooner and formatted right after. Until then the
// document shows that text in its commonest format.
class RtfLaterFormats
{
public:
    RtfLaterFormats() = default;
    // Other thresholds than the program's, so that short input takes this road too.
    RtfLaterFormats(int atOnceCharacters, int minimum, int atOnceRuns = RtfFormatAtOnceRuns)
        : m_atOnceCharacters(atOnceCharacters)
        , m_minimum(minimum)
        , m_atOnceRuns(atOnceRuns)
    {
    }

    // Text before this many characters is formatted at once,
    int atOnceCharacters() const { return m_atOnceCharacters; }
    // up to this many runs of other formats than the commonest.
    int atOnceRuns() const { return m_atOnceRuns; }
    // Fewer later formats than this are applied at once as well.
    int minimum() const { return m_minimum; }
    // Forgets every format and range; the thresholds stay.
    void clear()
    {
        m_ranges.clear();
        m_formats.clear();
        m_make = nullptr;
    }

    bool isEmpty() const { return m_ranges.empty(); }
    qsizetype count() const { return qsizetype(m_ranges.size()); }

    // Applies them all in one edit block; none remain.
    void apply(QTextDocument *document);

    // The document's text changed before the formats were applied: `removed`
    // characters at `position` were replaced by `added` ones (a change of format
    // only reports the same count for both), as QTextDocument::contentsChange
    // tells. Formats of the replaced text are dropped, those after it move with the
    // text, and inserted text takes the waiting format of the character it follows
    // (at a paragraph's start, of the one it precedes), as typing would have.
    void contentsChanged(const QTextDocument *document, int position, int removed, int added);

    // For the reader: a format (its index is returned) and the ranges that take it.
    int addFormat(const QTextCharFormat &format);
    void add(int start, int length, int format);
    // Room for this many ranges.
    void reserve(qsizetype ranges) { m_ranges.reserve(size_t(qMax<qsizetype>(0, ranges))); }
    // Or, instead of addFormat(), formats made only as they are applied: `make(i)`
    // gives format i. A document may hold a great many distinct formats; making
    // them all before it is shown would delay the showing.
    using FormatMaker = std::function<QTextCharFormat(int)>;
    void setFormatMaker(FormatMaker make) { m_make = std::move(make); }

private:
    struct Range
    {
        int start;
        int length;
        int format;
    };
    std::vector<Range> m_ranges;
    std::vector<QTextCharFormat> m_formats;
    FormatMaker m_make;
    int m_atOnceCharacters = RtfFormatAtOnceCharacters;
    int m_minimum = RtfLaterFormatsMinimum;
    int m_atOnceRuns = RtfFormatAtOnceRuns;
};

// Gives the characters from `from` to `to` the format.
void formatRange(QTextCursor &cursor, int from, int to, const QTextCharFormat &format);

} // namespace qv
