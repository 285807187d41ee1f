/*
 * Turns a text file into the item list of a combo field. ReadComboItemsFile loads and decodes the
 * bytes under a size limit and hands the text to SplitComboItems, which walks it once from left to
 * right. File errors come back as text in the result, with ok left false.
 */
#include "task_controls/combo_items_file.h"

#include "core/combo_items.h"
#include "platform/ansi_codec.h"

#include <QFile>
#include <QStringList>

namespace qv {

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Steps over one delimiter at `pos`: a comma, or a line end (CR LF counts as one).
qsizetype skipDelimiter(const QString &text, qsizetype pos)
{
    const qsizetype n = text.size();
    if (pos >= n)
        return pos;
    if (text.at(pos) == u',')
        return pos + 1;
    if (text.at(pos) == u'\r' && pos + 1 < n && text.at(pos + 1) == u'\n')
        return pos + 2;
    return pos + 1;
}

} // namespace

QString SplitComboItems(const QString &text)
{
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    // Each pass takes one field and the delimiter after it, so pos grows every time and the loop
    // ends. The text a, "b,c" gives the items a and b,c. Two commas in a row give an empty item,
    // while a delimiter at the very end starts no further one.
    while (pos < n) {
        while (pos < n && (text.at(pos) == u' ' || text.at(pos) == u'\t'))
            ++pos;
        QString field;
        if (pos < n && text.at(pos) == u'"') {
            const qsizetype close = text.indexOf(u'"', pos + 1);
            // A quote that is never closed takes the rest of the text, line ends included.
            const qsizetype end = close < 0 ? n : close;
            field = text.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? n : close + 1;
            // Whatever follows the closing quote up to the delimiter is not part of it.
            while (pos < n && text.at(pos) != u',' && !isLineEnd(text.at(pos)))
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < n && text.at(pos) != u',' && !isLineEnd(text.at(pos)))
                ++pos;
            field = text.mid(start, pos - start);
        }
        fields << field;
        pos = skipDelimiter(text, pos);
    }
    return fields.join(QStringLiteral("\r\n"));
}

ComboItemsRead ReadComboItemsFile(const QString &path)
{
    ComboItemsRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errorText = file.errorString();
        return result;
    }
    // One byte more than the limit is enough to tell a file that is too large from one that just
    // fits, without loading all of it.
    const QByteArray bytes = file.read(MaxComboFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.errorText = file.errorString();
        return result;
    }
    if (bytes.size() > MaxComboFileSize) {
        result.errorText = QStringLiteral("The file is larger than %1 bytes.").arg(MaxComboFileSize);
        return result;
    }
    result.items = SplitComboItems(AnsiCodec::instance().decode(bytes));
    result.ok = true;
    return result;
}

} // namespace qv
