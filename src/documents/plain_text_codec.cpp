/*
 * Converts between a plain-text file's bytes and editor text with "\n" line ends. Decoding tries
 * UTF-8 first and records the form it found; encoding takes such a form to write the text back.
 */
#include "documents/plain_text_codec.h"

#include "platform/ansi_codec.h"

#include <QStringDecoder>

namespace qv {

PlainText decodePlainText(const QByteArray &bytes)
{
    PlainText result;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    result.form.utf8 = !utf8.hasError();
    if (!result.form.utf8) {
        text = AnsiCodec::instance().decode(bytes);
    } else if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
        result.form.bom = true;
    }
    // One CR LF is enough: "a\r\nb\nc" is later written with CR LF at both line ends.
    result.form.crlf = bytes.contains("\r\n");
    if (text.contains(u'\r')) {
        // CR LF goes first; otherwise its CR would become a second "\n".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
    }
    result.text = std::move(text);
    return result;
}

QByteArray encodePlainText(const QString &text, const PlainTextForm &form)
{
    QString lines = text;
    // The editor's own line separator (Shift+Enter) is a line end in a text file.
    lines.replace(QChar(QChar::LineSeparator), u'\n');
    lines.replace(QChar(QChar::ParagraphSeparator), u'\n');
    if (form.crlf)
        lines.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    if (form.utf8)
        return form.bom ? QByteArray("\xEF\xBB\xBF") + lines.toUtf8() : lines.toUtf8();
    return AnsiCodec::instance().encode(lines);
}

} // namespace qv
