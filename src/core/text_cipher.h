#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace qv {

// The program's own text cipher and the digest of task edit passwords. Every output
// character comes from the six alphabets of KeyMaterial: printable, never a line break.
// Texts are handled by their 8-bit codes in the ANSI code page.

// The ciphertext of `text`, with a fresh random salt: 12 to 16 header characters around
// the body (4 characters per 3 codes). Throws QvError (the code page's message) when
// `text` holds a character the ANSI code page cannot hold.
QString EncryptText(const QString &text);

// The plain text of a ciphertext, or std::nullopt when it cannot be one: shorter than
// its header, or a character outside the alphabet its place calls for. Foreign text
// that passes these checks deciphers to meaningless characters; nothing verifies it.
std::optional<QString> DecryptText(const QString &cipherText);

// The suffix every caller passes to EditPasswordDigest: the one character of code 0.
inline QString EditPasswordSuffix()
{
    return QString(QChar(0));
}

// The digest stored for a task's edit password (never reversed; equal passwords give
// equal digests). Throws QvError (the code page's message) when the password holds a
// character the ANSI code page cannot hold.
QString EditPasswordDigest(const QString &password, const QString &suffix);

// The pieces of the cipher, exposed for tests. Positions count from 1; fields 1 to 4
// are bits 0-1, 2-3, 4-5 and 6-7 of a code.
namespace cipher_detail {

using SaltBytes = std::array<quint8, 4>;

// Reads `field` of the code at `position` into `target` (OR) and returns it shifted
// down to 0-3; 0 and no change when position is outside text.
int GetBitPair(QByteArrayView text, char &target, qsizetype position, int field);
// Exchanges `field` between two codes of text; returns the new code at position2,
// or 0 (and no change) when a position is outside text.
int SwapBitPairs(QByteArray &text, qsizetype position1, qsizetype position2, int field);
// A re-scrambled copy of the 4-code key block; adds 1 to `counter` first.
QByteArray ScrambleKeyBlock(QByteArrayView keyBlock, qint64 &counter);
// XOR with the key stream of the key block; its own inverse.
QByteArray XorWithRollingKey(QByteArrayView text, QByteArrayView keyBlock);

// `n` random bytes of the salt form (no nibble is 0 or 15).
QByteArray MakeRandomBytes(int n);
// A new salt and its 6-character header.
QByteArray EncodeSaltHeader(SaltBytes &salt);
std::optional<SaltBytes> DecodeSaltHeader(QByteArrayView header);
// The 12 to 16 header characters that carry a salt header.
QByteArray EncodeHeaderText(QByteArrayView saltHeader);
// The salt header and the count t of extra header characters read from a ciphertext.
std::optional<QByteArray> DecodeHeaderText(QByteArrayView cipherText, int &extra);

// The body code: 3 bytes as 4 alphabet characters. With `randomFill` the unused bits
// of a short last group are random.
QByteArray EncodeBytesAsText(QByteArrayView bytes, bool randomFill);
std::optional<QByteArray> DecodeTextAsBytes(QByteArrayView text);

// The cipher on ANSI codes.
QByteArray EncryptBytes(QByteArrayView text);
std::optional<QByteArray> DecryptBytes(QByteArrayView cipherText);
QByteArray EditPasswordDigestBytes(QByteArrayView password, QByteArrayView suffix);

} // namespace cipher_detail

} // namespace qv
