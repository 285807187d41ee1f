/*
 * Turns a combo field's value into its items. ResolveComboFromFile passes the path after the
 * prefix to LoadLinesFromFile, which checks the file, reads and decodes it whole and then splits
 * it, so a caller cannot tell an unreadable file from an empty one.
 */
#include "core/combo_items.h"

#include "core/string_builder.h"
#include "platform/ansi_codec.h"

#include <QFile>
#include <QFileInfo>

namespace qv {

bool IsComboFromFile(const QString &value)
{
    return value.size() > ComboFromFilePrefix.size() && value.startsWith(ComboFromFilePrefix, Qt::CaseSensitive);
}

QString ResolveComboFromFile(const QString &value, bool firstLineOnly)
{
    if (!IsComboFromFile(value))
        return value;
    return LoadLinesFromFile(value.mid(ComboFromFilePrefix.size()), firstLineOnly);
}

QString LoadLinesFromFile(const QString &path, bool firstLineOnly)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > MaxComboFileSize)
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Read no more than the limit even if the file grew since it was measured.
    const QByteArray bytes = file.read(MaxComboFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxComboFileSize)
        return QString();
    const QString text = AnsiCodec::instance().decode(bytes);

    QVStringBuilder lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        lines.AppendElement(text.mid(start, end - start));
        if (firstLineOnly)
            break;
        // Steps over the CR of a CR LF pair so that it counts as one line end. In "A\r\nB" the
        // first line ends at 1, `end` moves to 2 and the next line starts at 3.
        if (end < text.size() && text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    return lines.toDelimitedString(QStringLiteral("\n"));
}

} // namespace qv
