#include "core/task_file.h"

#include "core/app_info.h"
#include "core/ports/poll_waiter.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "core/string_builder.h"
#include "core/string_reader.h"
#include "core/task_file_wrapper.h"
#include "platform/ansi_codec.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <new>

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

// One key of a section: its tags, prepared once, and the record field it carries.
template<typename Record>
struct KeyField
{
    QString key;
    QString openTag;  // "<KEY>"
    QString closeTag; // "</KEY>"
    QString Record::*field;
};

template<typename Record>
KeyField<Record> keyField(const char *key, QString Record::*field)
{
    const QString k = QString::fromLatin1(key);
    return {k, QLatin1Char('<') + k + QLatin1Char('>'), QStringLiteral("</") + k + QLatin1Char('>'), field};
}

struct TagPair
{
    QString key;
    QString openTag;
    QString closeTag;
};

TagPair tagPair(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return {k, QLatin1Char('<') + k + QLatin1Char('>'), QStringLiteral("</") + k + QLatin1Char('>')};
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

const std::array<TagPair, 3> &countKeys()
{
    static const std::array<TagPair, 3> keys{tagPair("NUMBERSTEPS"), tagPair("NUMBERTASKFILES"),
                                             tagPair("NUMBERENVIRON")};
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
        qsizetype marks = 0;
        for (qsizetype i = 0; i < n; ++i)
            marks += s[i].unicode() == LineBreakMark;
        if (marks == 0)
            return text.toString();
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

QStringView TrimControlChars(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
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

QStringView ReadTrimmedLine(QVStringReader &reader)
{
    return TrimControlChars(reader.readNextView());
}

// The text between the first start tag and the last end tag of the next piece.
// Code-1 marks cannot be part of a tag, so the tags are found in the raw piece and
// only the value is unescaped.
QString ReadTaggedValue(QVStringReader &reader, const QString &key, const QString &openTag, const QString &closeTag)
{
    const QStringView piece = reader.readNextView();
    const qsizetype open = piece.indexOf(openTag);
    const qsizetype close = open < 0 ? -1 : piece.lastIndexOf(closeTag);
    const qsizetype valueStart = open + openTag.size();
    // An end tag that stands before the end of the start tag leaves no value at all.
    if (open < 0 || close < valueStart)
        throw QvError(QStringLiteral("Invalid Data: ") + key, 5);
    return EscapeLineBreaks(piece.mid(valueStart, close - valueStart), EscapeDirection::ForReading);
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

template<typename Record, std::size_t N>
void readSection(QVStringReader &reader, Record &record, const std::array<KeyField<Record>, N> &keys)
{
    for (const auto &k : keys)
        record.*(k.field) = ReadTaggedValue(reader, k.key, k.openTag, k.closeTag);
    reader.SkipOneForward(); // the section's end tag, not checked
}

// Reads `count` sections of one kind, growing the array one entry per section read:
// a count from the file never sizes anything ahead of the data that backs it.
template<typename Record, std::size_t N>
void readSections(QVStringReader &reader, qint32 count, const QString &sectionTag, QList<Record> &array,
                  const std::array<KeyField<Record>, N> &keys)
{
    if (count > MaxTaskSections)
        throw FormatFailure{QStringLiteral("Invalid File Format.")};
    for (qint32 i = 0; i < count; ++i) {
        if (ReadTrimmedLine(reader) != sectionTag)
            throw FormatFailure{QStringLiteral("Invalid File Format.")};
        if (i == 0)
            array.resize(1);
        else
            array.emplaceBack();
        readSection(reader, array.last(), keys);
    }
}

void parseTaskText(QVStringReader &reader, bool enciphered, int &progress, GeneralRecord &general,
                   StepRecords &steps, TaskFileRecords &files, EnvironRecords &environs)
{
    static const QString headers[] = {QStringLiteral("Quorvane File Version 1.0"),
                                      QStringLiteral("Pellomar File Version 1.0")};
    static const QString roots[] = {QStringLiteral("<QUORVANE>"), QStringLiteral("<PELLOMAR>")};
    static const QString generalTag = QStringLiteral("<GENERAL>");
    static const QString stepTag = QStringLiteral("<STEP>");
    static const QString taskFileTag = QStringLiteral("<TASKFILE>");
    static const QString environTag = QStringLiteral("<ENVIRON>");

    progress = LoadGeneral;
    const QStringView header = ReadTrimmedLine(reader);
    if (header != headers[0] && header != headers[1])
        throw FormatFailure{QStringLiteral("Invalid File Version.")};
    const QStringView root = ReadTrimmedLine(reader);
    if ((root != roots[0] && root != roots[1]) || ReadTrimmedLine(reader) != generalTag)
        throw FormatFailure{QStringLiteral("Invalid File Format.")};

    for (const auto &k : generalKeys())
        general.*(k.field) = ReadTaggedValue(reader, k.key, k.openTag, k.closeTag);
    // Only an enciphered file carries the digest; a plain file leaves the field alone.
    if (enciphered) {
        const auto &k = editPppKey();
        general.EditPPP = ReadTaggedValue(reader, k.key, k.openTag, k.closeTag);
    }
    const auto &counts = countKeys();
    qint32 *const countFields[] = {&general.NumberSteps, &general.NumberTaskFiles, &general.NumberEnviron};
    for (int c = 0; c < 3; ++c)
        *countFields[c] = StrToCount(ReadTaggedValue(reader, counts[c].key, counts[c].openTag, counts[c].closeTag));
    reader.SkipOneForward(); // "</GENERAL>", not checked

    progress = LoadSteps;
    if (general.NumberSteps < 1)
        throw FormatFailure{QStringLiteral("Invalid File Format.")};
    readSections(reader, general.NumberSteps, stepTag, steps, stepKeys());

    progress = LoadTaskFiles;
    if (general.NumberTaskFiles > 0)
        readSections(reader, general.NumberTaskFiles, taskFileTag, files, taskFileKeys());

    progress = LoadEnviron;
    if (general.NumberEnviron > 0)
        readSections(reader, general.NumberEnviron, environTag, environs, environKeys());

    // Whatever follows the last section, the closing root tag included, is not read.
    progress = LoadDone;
}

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
        WriteTaggedLine(out, k.openTag, k.closeTag, general.*(k.field));
    const bool enciphered = !general.EditPPP.isEmpty();
    if (enciphered)
        WriteTaggedLine(out, editPppKey().openTag, editPppKey().closeTag, general.EditPPP);
    const qint32 counts[] = {general.NumberSteps, general.NumberTaskFiles, general.NumberEnviron};
    for (int c = 0; c < 3; ++c)
        WriteTaggedLine(out, countKeys()[c].openTag, countKeys()[c].closeTag, QString::number(counts[c]));
    out.AppendElement(QStringLiteral("</GENERAL>"));

    auto writeSections = [&out](const auto &array, qint32 count, const QString &tag, const QString &endTag,
                                const auto &keys) {
        for (qint32 i = 0; i < count; ++i) {
            out.AppendElement(tag);
            for (const auto &k : keys)
                WriteTaggedLine(out, k.openTag, k.closeTag, array.at(i).*(k.field));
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
        QVStringReader reader(AnsiCodec::instance().decode(bytes));
        result.enciphered = DecryptTaskReader(reader);
        parseTaskText(reader, result.enciphered, result.progress, general, steps, files, environs);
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
    try {
        const QByteArray bytes = ComposeTaskFileBytes(general, steps, files, environs);
        writeFileWhole(path, bytes, !general.Password.isEmpty());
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
        constexpr int Attempts = 6;
        for (int attempt = 1;; ++attempt) {
            QFile probe(path);
            if (probe.open(QIODevice::ReadOnly))
                break;
            if (attempt == Attempts) {
                progress = LoadProbeFailed;
                throw QvError(probe.errorString());
            }
            PollWaiter::instance().wait(100);
        }

        progress = LoadOpen;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw QvError(file.errorString());
        progress = LoadSizeCheck;
        if (file.size() > MaxTaskFileBytes)
            throw QvError(QStringLiteral("File too big."), 111);
        progress = LoadRead;
        // Never more than the limit, even when the file grows after the size check.
        const QByteArray bytes = file.read(MaxTaskFileBytes + 1);
        if (file.error() != QFileDevice::NoError)
            throw QvError(file.errorString());
        if (bytes.size() > MaxTaskFileBytes) {
            progress = LoadSizeCheck;
            throw QvError(QStringLiteral("File too big."), 111);
        }
        progress = LoadClose;
        file.close();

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
