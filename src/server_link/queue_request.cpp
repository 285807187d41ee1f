/*
 * Builds the text of request files and parses the first field of a text in the same quoting. The
 * factory functions arrange values into the five fields, toLine checks and quotes them, and
 * encodeRequestFile joins the lines and encodes them. The path checks stand apart: toLine does not
 * apply them, so code that puts a value into a file or folder name has to call them itself.
 */
#include "server_link/queue_request.h"

#include "platform/qv_error.h"
#include "platform/ansi_codec.h"

#include <QRegularExpression>

namespace qv {

namespace {
const QString Quote = QStringLiteral("\"");
}

// A quote inside a field would end it early, and a line break would start a second record. The
// error text shows breaks and NUL as blanks so that it stays on one line.
void checkRequestField(const QString &field)
{
    for (QChar c : field) {
        if (c == u'"' || c == u'\r' || c == u'\n' || c == QChar(0))
            throw QvError(QStringLiteral("A request field may not hold quotes or line breaks: \"%1\"")
                              .arg(QString(field).replace(QChar(0), u' ').replace(u'\r', u' ').replace(u'\n', u' ')));
    }
}

bool isValidPathComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        // Refuses the control characters below the blank, and DEL.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        switch (c.unicode()) {
        case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            return false;
        default:
            break;
        }
    }
    // Windows drops a trailing dot or blank from a name, so the server's folder would
    // not be the one asked for.
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    // Device names, with or without an extension, name no file on Windows.
    QStringView base = QStringView(name).left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    // The base ends at the first dot, so "nul.tar.gz" gives "nul". Blanks before the dot go too:
    // "CON .txt" gives "CON " and then "CON", which is refused.
    while (base.endsWith(u' '))
        base.chop(1);
    static const char *const devices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char *device : devices)
        if (base.compare(QLatin1String(device), Qt::CaseInsensitive) == 0)
            return false;
    // Needs exactly four characters ending in 1 to 9: "COM1" and "lpt9.txt" are refused, while
    // "COM0" and "COM10" pass.
    if (base.size() == 4 && (base.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0 ||
                             base.left(3).compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0)
        && base[3] >= u'1' && base[3] <= u'9')
        return false;
    return true;
}

void checkPathComponent(const QString &name, const QString &what)
{
    if (!isValidPathComponent(name))
        throw QvError(QStringLiteral("%1 \"%2\" cannot be used as a folder or file name on the server.").arg(what, name));
}

QString QueueRequestRecord::toLine() const
{
    // Unused fields are still written, as empty quotes. The command Hold for job 17 becomes
    // "Hold","17","","","" and CR LF.
    const QString fields[] = {command, arg2, arg3, arg4, arg5};
    QString line;
    for (const QString &f : fields) {
        checkRequestField(f);
        // An empty first field has already added its two quotes, so the comma before the second is
        // not lost.
        if (!line.isEmpty())
            line += u',';
        line += Quote + f + Quote;
    }
    return line + QStringLiteral("\r\n");
}

QueueRequestRecord QueueRequestRecord::credentials(const QString &user, const QString &hexPassword,
                                                   const QString &domain, const QString &responseFileName)
{
    return {QStringLiteral("CREDENTIALS"), user, hexPassword, domain, responseFileName};
}

QueueRequestRecord QueueRequestRecord::directory(const QString &user, const QString &domain, const QString &folder,
                                                 const QString &level)
{
    return {QStringLiteral("DIRECTORY"), user, domain, folder, level};
}

QueueRequestRecord QueueRequestRecord::jobControl(const QString &command, const QString &jobRowKey)
{
    return {command, jobRowKey, QString(), QString(), QString()};
}

QByteArray encodeRequestFile(const QList<QueueRequestRecord> &records)
{
    // A bad field in one record throws before anything is returned, so the caller never gets part
    // of a file.
    QString text;
    for (const QueueRequestRecord &r : records)
        text += r.toLine();
    return AnsiCodec::instance().encode(text);
}

std::optional<DelimitedField> firstDelimitedField(const QString &text)
{
    qsizetype i = 0;
    // Line breaks are not skipped: a text that starts with CR LF holds an empty, terminated field
    // rather than none.
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i >= text.size())
        return std::nullopt;

    DelimitedField field;
    if (text[i] == u'"') {
        const qsizetype close = text.indexOf(u'"', i + 1);
        if (close < 0) {
            field.text = text.mid(i + 1);
        } else {
            field.text = text.mid(i + 1, close - i - 1);
            field.terminated = true;
        }
        // A quoted field does not span lines.
        const qsizetype lineEnd = field.text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        // The closing quote found may belong to a later line. For "ab, CR LF, "cd" the search
        // stops at the quote before cd, and the cut at CR leaves ab. The line end also terminates
        // a field that has no closing quote.
        if (lineEnd >= 0) {
            field.text.truncate(lineEnd);
            field.terminated = true;
        }
        return field;
    }
    qsizetype end = i;
    while (end < text.size() && text[end] != u',' && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    // Blanks before the comma are kept, so ab ,c gives "ab " with its blank.
    field.text = text.mid(i, end - i);
    field.terminated = end < text.size();
    return field;
}

} // namespace qv
