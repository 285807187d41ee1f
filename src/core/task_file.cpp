#include "core/task_file.h"

#include "core/app_info.h"
#include "core/ports/poll_waiter.h"
#include "core/ports/ui_prompts.h"
#include "platform/qv_error.h"
#include "core/string_builder.h"
#include "core/string_reader.h"
#include "core/task_file_wrapper.h"
#include "platform/ansi_codec.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// The line-break stand-in inside a value: a tagged line never holds a real line break.
constexpr char16_t LineBreakMark = 0x01;
constexpr char16_t EndOfFileMark = 0x1A;

const QString &crLf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

// The tags of one key, in the text form the writer uses and in both widths the reader
// parses: a plain file is parsed in its own bytes, a deciphered text as UTF-16.
struct Tags
{
    QString key;
    QString openTag;  // "<KEY>"
    QString closeTag; // "</KEY>"
    std::string open8, close8;
    std::u16string open16, close16;

    template<typename Char>
    std::basic_string_view<Char> open() const
    {
        if constexpr (std::is_same_v<Char, char>)
            return open8;
        else
            return open16;
    }
    template<typename Char>
    std::basic_string_view<Char> close() const
    {
        if constexpr (std::is_same_v<Char, char>)
            return close8;
        else
            return close16;
    }
};

Tags makeTags(const char *key)
{
    Tags t;
    t.key = QString::fromLatin1(key);
    t.openTag = QLatin1Char('<') + t.key + QLatin1Char('>');
    t.closeTag = QStringLiteral("</") + t.key + QLatin1Char('>');
    t.open8 = t.openTag.toStdString();
    t.close8 = t.closeTag.toStdString();
    t.open16 = t.openTag.toStdU16String();
    t.close16 = t.closeTag.toStdU16String();
    return t;
}

// One key of a section and the record field it carries.
template<typename Record>
struct KeyField
{
    Tags tags;
    QString Record::*field;
};

template<typename Record>
KeyField<Record> keyField(const char *key, QString Record::*field)
{
    return {makeTags(key), field};
}

// General keys in file order up to RESERVED2; EDITPPP and the three counts follow.
const std::array<KeyField<GeneralRecord>, 28> &generalKeys()
{
    using G = GeneralRecord;
    static const std::array<KeyField<G>, 28> keys{
        keyField("TASKNAME", &G::TaskName),
        keyField("USER", &G::User),
        keyField("PASSWORD", &G::Password),
        keyField("DOMAIN", &G::Domain),
        keyField("SERVER", &G::Server),
        keyField("SERVERPATH", &G::ServerPath),
        keyField("DEPENDENT", &G::Dependent),
        keyField("TASKREPORTFILE", &G::TaskReportFile),
        keyField("MAXRC", &G::MaxRC),
        keyField("QUEUEPRIORITY", &G::QueuePriority),
        keyField("CPUPRIORITY", &G::CpuPriority),
        keyField("SCHEDULEDTIME", &G::ScheduledTime),
        keyField("TASKREPEAT", &G::TaskRepeat),
        keyField("MAXTIME", &G::MaxTime),
        keyField("TASKCLASS", &G::TaskClass),
        keyField("SUBUSER", &G::SubUser),
        keyField("SUBDOMAIN", &G::SubDomain),
        keyField("SUBSERVER", &G::SubServer),
        keyField("SUBDATA", &G::SubData),
        keyField("REPEATCANCEL", &G::RepeatCancel),
        keyField("FONTNAME", &G::FontName),
        keyField("FONTSIZE", &G::FontSize),
        keyField("FONTCOLOR", &G::FontColor),
        keyField("FONTCHARSET", &G::FontCharset),
        keyField("FONTBOLD", &G::FontBold),
        keyField("FONTITALIC", &G::FontItalic),
        keyField("RESERVED1", &G::Reserved1),
        keyField("RESERVED2", &G::Reserved2),
    };
    return keys;
}

const KeyField<GeneralRecord> &editPppKey()
{
    static const auto key = keyField("EDITPPP", &GeneralRecord::EditPPP);
    return key;
}

const std::array<Tags, 3> &countKeys()
{
    static const std::array<Tags, 3> keys{makeTags("NUMBERSTEPS"), makeTags("NUMBERTASKFILES"),
                                          makeTags("NUMBERENVIRON")};
    return keys;
}

const std::array<KeyField<StepRecord>, 10> &stepKeys()
{
    using S = StepRecord;
    static const std::array<KeyField<S>, 10> keys{
        keyField("STEPNAME", &S::StepName),
        keyField("COMMAND", &S::Command),
        keyField("FILERC", &S::FileRC),
        keyField("WORKINGDIRECTORY", &S::WorkingDirectory),
        keyField("ENVIRONMENT", &S::Environment),
        keyField("BUFFWIDTH", &S::BuffWidth), // the file has the width first
        keyField("BUFFHEIGHT", &S::BuffHeight),
        keyField("MINRC", &S::MinRC),
        keyField("MAXRC", &S::MaxRC),
        keyField("EXECUTE", &S::Execute),
    };
    return keys;
}

const std::array<KeyField<TaskFileRecord>, 3> &taskFileKeys()
{
    using F = TaskFileRecord;
    static const std::array<KeyField<F>, 3> keys{
        keyField("LOCALPATH", &F::LocalPath),
        keyField("SERVERPATH", &F::ServerPath),
        keyField("COPY", &F::Copy),
    };
    return keys;
}

const std::array<KeyField<EnvironRecord>, 10> &environKeys()
{
    using E = EnvironRecord;
    static const std::array<KeyField<E>, 10> keys{
        keyField("STEP", &E::Step),
        keyField("CAPTION", &E::Caption),
        keyField("VARIABLE", &E::Variable),
        keyField("TYPE", &E::Type), // the file has TYPE and VALUE before HELP
        keyField("VALUE", &E::Value),
        keyField("HELP", &E::Help),
        keyField("MIN", &E::Min),
        keyField("MAX", &E::Max),
        keyField("PERCENT", &E::Percent),
        keyField("FORMAT", &E::Format),
    };
    return keys;
}

enum class EscapeDirection { ForWriting, ForReading };

bool isLineBreakChar(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == EndOfFileMark;
}

// Writing: CR LF pairs, then lone CR, lone LF and code 26 become the code-1 mark.
// Reading: every code-1 mark becomes CR LF. Text without any of them is not copied.
QString EscapeLineBreaks(QStringView text, EscapeDirection direction)
{
    const QChar *s = text.data();
    const qsizetype n = text.size();
    if (direction == EscapeDirection::ForReading) {
        const qsizetype firstMark = text.indexOf(QChar(LineBreakMark));
        if (firstMark < 0)
            return text.toString();
        qsizetype marks = 0;
        for (qsizetype i = firstMark; i < n; ++i)
            marks += s[i].unicode() == LineBreakMark;
        QString out(n + marks, Qt::Uninitialized);
        QChar *d = out.data();
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i].unicode() == LineBreakMark) {
                *d++ = u'\r';
                *d++ = u'\n';
            } else {
                *d++ = s[i];
            }
        }
        return out;
    }
    qsizetype i = 0;
    while (i < n && !isLineBreakChar(s[i].unicode()))
        ++i;
    if (i == n)
        return text.toString();
    QString out;
    out.reserve(n);
    out.append(s, i);
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\r' && i + 1 < n && s[i + 1].unicode() == u'\n') {
            out.append(QChar(LineBreakMark));
            ++i;
        } else if (isLineBreakChar(c)) {
            out.append(QChar(LineBreakMark));
        } else {
            out.append(s[i]);
        }
    }
    return out;
}

void WriteTaggedLine(QVStringBuilder &out, const QString &openTag, const QString &closeTag, const QString &value)
{
    const QString escaped = EscapeLineBreaks(value, EscapeDirection::ForWriting);
    QString line;
    line.reserve(1 + openTag.size() + escaped.size() + closeTag.size());
    line.append(u'\t');
    line.append(openTag);
    line.append(escaped);
    line.append(closeTag);
    out.AppendElement(line);
}

// The code page's characters for the bytes 128-255; the bytes below are ASCII in every
// page the program accepts.
using HighTable = std::array<char16_t, 128>;

HighTable makeHighTable()
{
    QByteArray all(128, Qt::Uninitialized);
    for (int c = 0; c < 128; ++c)
        all[c] = char(0x80 + c);
    const QString decoded = AnsiCodec::instance().decode(all);
    HighTable high{};
    for (int c = 0; c < 128; ++c)
        high[c] = decoded.at(c).unicode();
    return high;
}

// Bytes of one value as text, in one pass: ASCII is widened eight bytes at a time, the
// few high bytes go through the code page's table, and with `unescape` every code-1
// mark becomes CR LF.
QString DecodeAnsi(std::string_view bytes, const HighTable &high, bool unescape = false)
{
    if (bytes.empty())
        return QString();
    const auto *b = reinterpret_cast<const uchar *>(bytes.data());
    const size_t n = bytes.size();
    size_t marks = 0;
    if (unescape && n < 64) {
        // Short values (most of them) are cheaper to scan inline than through a call.
        for (size_t i = 0; i < n; ++i)
            marks += b[i] == LineBreakMark;
    } else if (unescape) {
        for (const void *p = std::memchr(b, LineBreakMark, n); p;) {
            ++marks;
            const auto *next = static_cast<const uchar *>(p) + 1;
            p = std::memchr(next, LineBreakMark, n - size_t(next - b));
        }
    }
    QString text(qsizetype(n + marks), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(text.data());
    size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (i + 16 <= n) {
            // Sixteen bytes without a high byte or (when unescaping) a code 1 are widened as a block.
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
            int special = _mm_movemask_epi8(chunk);
            if (marks)
                special |= _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(LineBreakMark)));
            if (special == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(chunk, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(chunk, zero));
                d += 16;
                i += 16;
                continue;
            }
            // Copy up to the first special byte, then handle it below.
            const int plain = __builtin_ctz(unsigned(special));
            for (int k = 0; k < plain; ++k)
                d[k] = b[i + k];
            d += plain;
            i += size_t(plain);
        }
#endif
        const uchar c = b[i++];
        if (c >= 0x80) {
            *d++ = high[c - 0x80];
        } else if (marks && c == LineBreakMark) {
            *d++ = u'\r';
            *d++ = u'\n';
        } else {
            *d++ = c;
        }
    }
    return text;
}

template<typename Char>
using TextView = std::basic_string_view<Char>;

template<typename Char>
size_t findChar(TextView<Char> text, Char c, size_t from)
{
    if (from >= text.size())
        return TextView<Char>::npos;
    if constexpr (std::is_same_v<Char, char>) {
        const void *hit = std::memchr(text.data() + from, c, text.size() - from);
        return hit ? size_t(static_cast<const char *>(hit) - text.data()) : TextView<Char>::npos;
    } else {
        const qsizetype i = QStringView(text.data() + from, qsizetype(text.size() - from)).indexOf(QChar(c));
        return i < 0 ? TextView<Char>::npos : from + size_t(i);
    }
}

// Whether `text` holds `tag` at `at`; tags are short, so an inline loop beats a call.
template<typename Char>
bool sameChars(TextView<Char> text, size_t at, TextView<Char> tag)
{
    if (at > text.size() || text.size() - at < tag.size())
        return false;
    for (size_t i = 0; i < tag.size(); ++i)
        if (text[at + i] != tag[i])
            return false;
    return true;
}

template<typename Char>
bool equalsAscii(TextView<Char> text, std::string_view ascii)
{
    if (text.size() != ascii.size())
        return false;
    for (size_t i = 0; i < ascii.size(); ++i)
        if (text[i] != Char(ascii[i]))
            return false;
    return true;
}

TextView<char> TrimControlChars(TextView<char> text)
{
    while (!text.empty() && uchar(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && uchar(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

TextView<char16_t> TrimControlChars(TextView<char16_t> text)
{
    while (!text.empty() && text.front() <= 32)
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= 32)
        text.remove_suffix(1);
    return text;
}

// A count from the file as a 32-bit integer: optional blanks and sign around decimal digits.
qint32 StrToCount(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        throw QvError(QStringLiteral("Type mismatch"), 13);
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            throw QvError(QStringLiteral("Type mismatch"), 13);
        value = value * 10 + (c - u'0');
        if (value > qint64(1) << 32)
            throw QvError(QStringLiteral("Overflow"), 6);
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw QvError(QStringLiteral("Overflow"), 6);
    return qint32(value);
}

// Why a load stopped without an error of its own ("Invalid File Version.", ...).
struct FormatFailure
{
    QString description;
};

// Reads a task text piece by piece up to CR LF, as the string reader does, without
// copying: pieces are views into the text and only values become strings.
template<typename Char>
class TaskTextParser
{
public:
    using View = TextView<Char>;

    TaskTextParser(View text, int &progress)
        : m_text(text)
        , m_progress(progress)
    {
        if constexpr (std::is_same_v<Char, char>)
            m_high = makeHighTable();
    }

    void parse(bool enciphered, GeneralRecord &general, StepRecords &steps, TaskFileRecords &files,
               EnvironRecords &environs)
    {
        m_progress = LoadGeneral;
        const View header = ReadTrimmedLine();
        if (!equalsAscii(header, "Quorvane File Version 1.0") && !equalsAscii(header, "Pellomar File Version 1.0"))
            throw FormatFailure{QStringLiteral("Invalid File Version.")};
        const View root = ReadTrimmedLine();
        if ((!equalsAscii(root, "<QUORVANE>") && !equalsAscii(root, "<PELLOMAR>"))
            || !equalsAscii(ReadTrimmedLine(), "<GENERAL>"))
            throw FormatFailure{QStringLiteral("Invalid File Format.")};

        for (const auto &k : generalKeys())
            general.*(k.field) = ReadTaggedValue(k.tags);
        // Only an enciphered file carries the digest; a plain file leaves the field alone.
        if (enciphered)
            general.EditPPP = ReadTaggedValue(editPppKey().tags);
        general.NumberSteps = StrToCount(ReadTaggedValue(countKeys()[0]));
        general.NumberTaskFiles = StrToCount(ReadTaggedValue(countKeys()[1]));
        general.NumberEnviron = StrToCount(ReadTaggedValue(countKeys()[2]));
        nextPiece(); // "</GENERAL>", not checked

        m_progress = LoadSteps;
        if (general.NumberSteps < 1)
            throw FormatFailure{QStringLiteral("Invalid File Format.")};
        readSections(general.NumberSteps, "<STEP>", steps, stepKeys());

        m_progress = LoadTaskFiles;
        if (general.NumberTaskFiles > 0)
            readSections(general.NumberTaskFiles, "<TASKFILE>", files, taskFileKeys());

        m_progress = LoadEnviron;
        if (general.NumberEnviron > 0)
            readSections(general.NumberEnviron, "<ENVIRON>", environs, environKeys());

        // Whatever follows the last section, the closing root tag included, is not read.
        m_progress = LoadDone;
    }

private:
    View nextPiece()
    {
        const size_t n = m_text.size();
        if (m_pos >= n)
            return {};
        size_t from = m_pos;
        for (;;) {
            const size_t cr = findChar<Char>(m_text, Char('\r'), from);
            if (cr == View::npos || cr + 1 >= n) {
                const View piece = m_text.substr(m_pos);
                m_pos = n;
                return piece;
            }
            if (m_text[cr + 1] == Char('\n')) {
                const View piece = m_text.substr(m_pos, cr - m_pos);
                m_pos = cr + 2;
                return piece;
            }
            from = cr + 1;
        }
    }

    View ReadTrimmedLine() { return TrimControlChars(nextPiece()); }

    // The text between the first start tag and the last end tag of the next piece.
    // Code-1 marks cannot be part of a tag, so the tags are found in the raw piece and
    // only the value is unescaped.
    QString ReadTaggedValue(const Tags &tags)
    {
        const View piece = nextPiece();
        const View open = tags.open<Char>();
        const View close = tags.close<Char>();
        // Usual layout first: the start tag at the first "<", the end tag at the very end.
        size_t o = 0;
        while (o < piece.size() && piece[o] != Char('<'))
            ++o;
        if (o == piece.size())
            o = View::npos;
        if (o != View::npos && !sameChars(piece, o, open))
            o = piece.find(open, o + 1);
        size_t c = View::npos;
        if (o != View::npos) {
            const bool atEnd = piece.size() >= close.size() && sameChars(piece, piece.size() - close.size(), close);
            c = atEnd ? piece.size() - close.size() : piece.rfind(close);
        }
        // An end tag that stands before the end of the start tag leaves no value at all.
        if (o == View::npos || c == View::npos || c < o + open.size())
            throw QvError(QStringLiteral("Invalid Data: ") + tags.key, 5);
        const View value = piece.substr(o + open.size(), c - o - open.size());
        if constexpr (std::is_same_v<Char, char>) {
            return DecodeAnsi(value, m_high, true);
        } else {
            QString text(reinterpret_cast<const QChar *>(value.data()), qsizetype(value.size()));
            if (text.contains(QChar(LineBreakMark)))
                return EscapeLineBreaks(text, EscapeDirection::ForReading);
            return text;
        }
    }

    // Reads `count` sections of one kind, growing the array one entry per section read:
    // a count from the file never sizes anything ahead of the data that backs it.
    template<typename Record, std::size_t N>
    void readSections(qint32 count, std::string_view sectionTag, QList<Record> &array,
                      const std::array<KeyField<Record>, N> &keys)
    {
        if (count > MaxTaskSections)
            throw FormatFailure{QStringLiteral("Invalid File Format.")};
        for (qint32 i = 0; i < count; ++i) {
            if (!equalsAscii(ReadTrimmedLine(), sectionTag))
                throw FormatFailure{QStringLiteral("Invalid File Format.")};
            if (i == 0)
                array.resize(1);
            else
                array.emplaceBack();
            Record &record = array.last();
            for (const auto &k : keys)
                record.*(k.field) = ReadTaggedValue(k.tags);
            nextPiece(); // the section's end tag, not checked
        }
    }

    View m_text;
    size_t m_pos = 0;
    int &m_progress;
    HighTable m_high{};
};

bool runsAsServerTool()
{
    const QString title = AppInfo::title();
    return title == QLatin1String("Quorvane Server") || title == QLatin1String("Quorvane Personal Server");
}

void report(const QString &text, bool quiet)
{
    if (quiet || runsAsServerTool())
        return;
    showMessage(text, MsgIcon::Critical, MsgButtons::Ok, AppInfo::title());
}

template<typename Array>
void checkCount(qint32 count, const Array &array, const char *what)
{
    if (count > array.size())
        throw QvError(QStringLiteral("The task counts %1 %2 but holds only %3.")
                          .arg(count)
                          .arg(QLatin1String(what))
                          .arg(array.size()));
    if (count > MaxTaskSections)
        throw QvError(QStringLiteral("The task counts %1 %2; a task file holds at most %3.")
                          .arg(count)
                          .arg(QLatin1String(what))
                          .arg(MaxTaskSections));
}

// The new file replaces the old one only once it is complete, so a failed save (a full
// disk, a lost share) never leaves a destroyed or half-written task file behind.
void writeFileWhole(const QString &path, const QByteArray &bytes, bool holdsPassword)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw QvError(file.errorString());
    // The file carries the scrambled password: only its owner may read it.
    if (holdsPassword)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw QvError(error);
    }
    if (!file.commit())
        throw QvError(file.errorString());
}

QString describe(const std::exception &e)
{
    if (const auto *q = dynamic_cast<const QvError *>(&e))
        return q->description();
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("Out of memory");
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QByteArray ComposeTaskFileBytes(const GeneralRecord &general, const StepRecords &steps, const TaskFileRecords &files,
                                const EnvironRecords &environs)
{
    // Refuse what the reader would refuse, before anything is written.
    if (general.NumberSteps < 1)
        throw QvError(QStringLiteral("The task has no steps."));
    checkCount(general.NumberSteps, steps, "steps");
    checkCount(general.NumberTaskFiles, files, "task files");
    checkCount(general.NumberEnviron, environs, "environment fields");

    QVStringBuilder out;
    out.reserve(40 + qsizetype(qMax(0, general.NumberSteps)) * 12 + qsizetype(qMax(0, general.NumberTaskFiles)) * 5
                + qsizetype(qMax(0, general.NumberEnviron)) * 12);
    out.AppendElement(QStringLiteral("Quorvane File Version 1.0"));
    out.AppendElement(QStringLiteral("<QUORVANE>"));
    out.AppendElement(QStringLiteral("<GENERAL>"));
    for (const auto &k : generalKeys())
        WriteTaggedLine(out, k.tags.openTag, k.tags.closeTag, general.*(k.field));
    const bool enciphered = !general.EditPPP.isEmpty();
    if (enciphered)
        WriteTaggedLine(out, editPppKey().tags.openTag, editPppKey().tags.closeTag, general.EditPPP);
    const qint32 counts[] = {general.NumberSteps, general.NumberTaskFiles, general.NumberEnviron};
    for (int c = 0; c < 3; ++c)
        WriteTaggedLine(out, countKeys()[c].openTag, countKeys()[c].closeTag, QString::number(counts[c]));
    out.AppendElement(QStringLiteral("</GENERAL>"));

    auto writeSections = [&out](const auto &array, qint32 count, const QString &tag, const QString &endTag,
                                const auto &keys) {
        for (qint32 i = 0; i < count; ++i) {
            out.AppendElement(tag);
            for (const auto &k : keys)
                WriteTaggedLine(out, k.tags.openTag, k.tags.closeTag, array.at(i).*(k.field));
            out.AppendElement(endTag);
        }
    };
    writeSections(steps, general.NumberSteps, QStringLiteral("<STEP>"), QStringLiteral("</STEP>"), stepKeys());
    writeSections(files, general.NumberTaskFiles, QStringLiteral("<TASKFILE>"), QStringLiteral("</TASKFILE>"),
                  taskFileKeys());
    writeSections(environs, general.NumberEnviron, QStringLiteral("<ENVIRON>"), QStringLiteral("</ENVIRON>"),
                  environKeys());
    out.AppendElement(QStringLiteral("</QUORVANE>"));

    QString text = out.toDelimitedString(crLf());
    out.Reset();
    if (enciphered)
        text = EncryptTaskText(text);
    text.append(crLf());
    // A character the code page cannot hold is an error, never a silent "?".
    QByteArray bytes = AnsiCodec::instance().encode(text);
    if (bytes.size() > MaxTaskFileBytes)
        throw QvError(QStringLiteral("File too big. The task file would take %1 bytes; a task file may take at most %2.")
                          .arg(bytes.size())
                          .arg(MaxTaskFileBytes));
    return bytes;
}

TaskLoadResult ParseTaskFileBytes(QByteArrayView bytes, GeneralRecord &general, StepRecords &steps,
                                  TaskFileRecords &files, EnvironRecords &environs)
{
    TaskLoadResult result;
    result.progress = LoadUnwrap;
    try {
        if (bytes.size() > MaxTaskFileBytes) {
            result.progress = LoadSizeCheck;
            throw QvError(QStringLiteral("File too big."), 111);
        }
        // Only a text that opens with the XML declaration can be an enciphered file; every
        // other file is parsed in its own bytes without being widened first.
        const QByteArray declaration = TaskWrapperXmlDeclaration().toLatin1();
        if (bytes.startsWith(declaration)) {
            QVStringReader reader(DecodeAnsi(std::string_view(bytes.data(), size_t(bytes.size())), makeHighTable()));
            result.enciphered = DecryptTaskReader(reader);
            if (result.enciphered) {
                const QString &plain = reader.toString();
                TaskTextParser<char16_t>(TextView<char16_t>(reinterpret_cast<const char16_t *>(plain.constData()),
                                                            size_t(plain.size())),
                                         result.progress)
                    .parse(true, general, steps, files, environs);
                result.ok = true;
                return result;
            }
        }
        TaskTextParser<char>(std::string_view(bytes.data(), size_t(bytes.size())), result.progress)
            .parse(false, general, steps, files, environs);
        result.ok = true;
    } catch (const FormatFailure &f) {
        result.description = f.description;
    } catch (const std::exception &e) {
        result.description = describe(e);
    }
    return result;
}

QString LoadTaskMessage(const QString &path, const QString &description, int progress)
{
    return QStringLiteral("ERROR: Cannot Open \"") + path + QStringLiteral("\". \n\n") + description
        + QStringLiteral("\n\nLoad Progress Number: ") + QString::number(progress);
}

bool SaveTask(const QString &path, const GeneralRecord &general, const StepRecords &steps,
              const TaskFileRecords &files, const EnvironRecords &environs, bool quiet)
{
    return SaveTaskWith([&path](const QByteArray &bytes, bool holdsPassword) { writeFileWhole(path, bytes, holdsPassword); },
                        general, steps, files, environs, quiet);
}

bool SaveTaskWith(const TaskBytesWriter &write, const GeneralRecord &general, const StepRecords &steps,
                  const TaskFileRecords &files, const EnvironRecords &environs, bool quiet)
{
    try {
        const QByteArray bytes = ComposeTaskFileBytes(general, steps, files, environs);
        write(bytes, !general.Password.isEmpty());
        return true;
    } catch (const std::exception &e) {
        report(QStringLiteral("SAVETASK ERROR:\n\n\t") + describe(e), quiet);
        return false;
    }
}

bool LoadTask(const QString &path, GeneralRecord &general, StepRecords &steps, TaskFileRecords &files,
              EnvironRecords &environs, bool quiet)
{
    int progress = LoadProbe;
    QString description;
    try {
        // Another program may still be writing the file (a copy in progress): give it
        // about half a second before giving up.
        // Only a regular file is read: a named pipe would block the window, and no
        // wait makes it a task file.
        constexpr int Attempts = 6;
        for (int attempt = 1;; ++attempt) {
            OpenFailure failure = OpenFailure::None;
            QString error;
            if (openRegularFile(path, &failure, &error))
                break;
            if (attempt == Attempts || failure == OpenFailure::NotRegular) {
                progress = LoadProbeFailed;
                throw QvError(error);
            }
            PollWaiter::instance().wait(100);
        }

        progress = LoadOpen;
        QString error;
        const std::unique_ptr<QFile> file = openRegularFile(path, nullptr, &error);
        if (!file)
            throw QvError(error);
        progress = LoadSizeCheck;
        const qint64 size = file->size();
        if (size > MaxTaskFileBytes)
            throw QvError(QStringLiteral("File too big."), 111);
        progress = LoadRead;
        // The content as long as the file was when it was checked, never more.
        const QByteArray bytes = file->read(size);
        if (file->error() != QFileDevice::NoError)
            throw QvError(file->errorString());
        progress = LoadClose;
        file->close();

        const TaskLoadResult parsed = ParseTaskFileBytes(bytes, general, steps, files, environs);
        if (parsed.ok)
            return true;
        progress = parsed.progress;
        description = parsed.description;
    } catch (const std::exception &e) {
        description = describe(e);
    }
    report(LoadTaskMessage(path, description, progress), quiet);
    return false;
}

} // namespace qv
