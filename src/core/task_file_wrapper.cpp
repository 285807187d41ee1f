/*
 * Turns a complete task-file text into its enciphered, line-based form and back. Writing cuts the
 * text into pieces, enciphers each with EncryptText and frames them with fixed lines and
 * key-material markers; reading checks the same lines in the same order and gathers the deciphered
 * pieces. The reader gets the plain text only after the closing tag has matched, so a refused file
 * leaves it as it came. Both directions need the same KeyMaterial.
 */
#include "core/task_file_wrapper.h"

#include "core/key_material.h"
#include "core/ports/clock.h"
#include "core/string_reader.h"
#include "core/text_cipher.h"
#include "platform/ansi_codec.h"

#include <QStringList>

namespace qv {

namespace {

constexpr int PieceLength = 40;
constexpr int RandomLineLength = 40;
const QString LineBreak = QStringLiteral("\r\n");

QString marker(const QByteArray &codes)
{
    return AnsiCodec::instance().decode(codes);
}

// Puts the reader back as it was handed over (its text is never touched on failure).
class ReaderRestore
{
public:
    // Skipping is off while the wrapper is read, and the destructor gives the caller's setting
    // back on each way out, success included.
    explicit ReaderRestore(QVStringReader &reader)
        : m_reader(reader)
        , m_skipDouble(reader.SkipDoubleDelimiters())
    {
        m_reader.setSkipDoubleDelimiters(false);
    }
    ~ReaderRestore() { m_reader.setSkipDoubleDelimiters(m_skipDouble); }
    bool decline()
    {
        m_reader.ResetPosition();
        return false;
    }

private:
    QVStringReader &m_reader;
    bool m_skipDouble;
};

} // namespace

QString TaskWrapperXmlDeclaration()
{
    return QStringLiteral("<?xml version=\"1.0\"?>");
}

QString TaskWrapperRootStartTag()
{
    return QStringLiteral("<quorvanefile version=\"1.1\" encrypted=\"yes\">");
}

QString TaskWrapperRootEndTag()
{
    return QStringLiteral("</quorvanefile>");
}

QString MakeRandomLine(int length, bool printable)
{
    RandomSource &random = RandomSource::instance();
    QByteArray codes(qMax(length, 0), Qt::Uninitialized);
    for (char &c : codes) {
        // r = u x 10000 rounded, u uniform in [0, 1): the codes are not quite uniform,
        // which is harmless since nothing reads them.
        const double u = double(random.bounded(1u << 24)) / double(1u << 24);
        // Rounding can reach 10000, which gives code 16. With printable, r = 269 gives 13 and then
        // 45, so no CR appears.
        int code = int(qRound(u * 10000.0)) % 256;
        if (printable && code < 32)
            code += 32;
        c = char(code);
    }
    return AnsiCodec::instance().decode(codes);
}

QString EncryptTaskText(const QString &plainText)
{
    const KeyMaterial &km = KeyMaterial::current();
    QStringList lines;
    // Six fixed lines and one for a last short piece: 100 characters reserve 2 + 7 = 9 lines,
    // three of them pieces.
    lines.reserve(int(plainText.size() / PieceLength) + 7);
    lines << TaskWrapperXmlDeclaration() << TaskWrapperRootStartTag() << marker(km.beginMarker())
          << MakeRandomLine(RandomLineLength, true);
    // Pieces are cut by count, so a CR LF of the plain text may lie inside one or be split between
    // two; joining them without a separator on reading restores it.
    for (qsizetype pos = 0; pos < plainText.size(); pos += PieceLength)
        lines << EncryptText(plainText.mid(pos, PieceLength));
    lines << marker(km.endMarker()) << TaskWrapperRootEndTag();
    return lines.join(LineBreak);
}

bool DecryptTaskReader(QVStringReader &reader)
{
    ReaderRestore restore(reader);
    const KeyMaterial &km = KeyMaterial::current();
    const QString beginMarker = marker(km.beginMarker());
    const QString endMarker = marker(km.endMarker());

    reader.ResetPosition();
    if (reader.ReadNextLine() != TaskWrapperXmlDeclaration())
        return restore.decline();
    if (reader.ReadNextLine() != TaskWrapperRootStartTag())
        return restore.decline();
    if (reader.ReadNextLine() != beginMarker)
        return restore.decline();
    if (reader.ReadNextLine().isEmpty()) // the random line
        return restore.decline();

    QString plain;
    QString line = reader.ReadNextLine();
    while (line != endMarker) {
        // Even a last line that would decipher is refused here, since the end marker and the
        // closing tag must still follow.
        if (reader.IsEOF())
            return restore.decline();
        const std::optional<QString> piece = DecryptText(line);
        if (!piece)
            return restore.decline();
        plain += *piece;
        line = reader.ReadNextLine();
    }
    if (reader.ReadNextLine() != TaskWrapperRootEndTag())
        return restore.decline();

    reader.setToString(plain);
    return true;
}

} // namespace qv
