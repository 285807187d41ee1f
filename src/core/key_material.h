#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace qv {

// The key material of the scramblers and of the text cipher: the scheme A block key
// and position table, the scheme B hex key table, the cipher's six alphabets and the
// two markers of the enciphered task-file form.
//
// The workstation and its scheduling server must use the same values, or neither can
// read what the other wrote. The built-in values below are only the defaults: a site
// can name its own key file in the setting "KeyFile" of section "Settings", and
// loadConfigured() (called at start-up) puts that file's values in place.
//
// Key file format (text, ASCII or UTF-8):
//
//   # a comment line; blank lines are ignored
//   block_key      = 15 letters or digits
//   position_table = hexadecimal digit pairs; every other character is ignored.
//                    Its first 40 codes must be the numbers 0 to 39, each once
//   hex_key_table  = 256 characters, each one of 0-9 and A-F
//   alphabet_1     = "64 different printable characters"   (alphabet_1 .. alphabet_6)
//   begin_marker   = 80 hexadecimal digits (the 40 characters of the begin marker)
//   end_marker     = 80 hexadecimal digits (the 40 characters of the end marker)
//
// Each line is a name, "=" and a value; blanks around both are dropped. A value may be
// written between double quotes to keep blanks at its ends (an alphabet may hold a
// blank; none may hold a double quote). Every one of the eleven names must appear
// exactly once; unknown names are refused. The whole file passes check() before any
// of it is used.
class KeyMaterial
{
public:
    static constexpr int BlockKeyLength = 15;
    static constexpr int PositionTableLength = 40;
    static constexpr int HexKeyTableLength = 256;
    static constexpr int AlphabetCount = 6;
    static constexpr int AlphabetLength = 64;
    static constexpr int MarkerLength = 40;

    // The built-in defaults.
    KeyMaterial();

    // The material every scrambler and the cipher use now.
    static const KeyMaterial &current();
    // Puts `material` in place when it passes check(); returns check()'s message
    // otherwise and keeps the current material.
    static QString setCurrent(const KeyMaterial &material);
    // Back to the built-in defaults (used by tests and when a site drops its key file).
    static void resetToDefaults();

    // Reads a key file and puts its values in place. Returns "" on success, else the
    // reason (unreadable file, a malformed line, a failed check), and the material in
    // use stays as it was.
    static QString loadFromFile(const QString &path);
    // Loads the key file named by the setting "KeyFile" of section "Settings", if any.
    // "" when there is none or it loaded; the reason otherwise (the defaults stay).
    static QString loadConfigured();

    // The start-up check of the material in use: "" when sound, else the first fault.
    static QString selfCheck();
    // The same checks on this set of values.
    QString check() const;

    // Parses the text of a key file; std::nullopt and `error` set on a malformed file.
    // The values are not checked here (see check()).
    static std::optional<KeyMaterial> parse(const QByteArray &fileText, QString *error = nullptr);

    // Scheme A: 15 characters.
    const QByteArray &blockKey() const { return m_blockKey; }
    // Scheme A: output position i (1-based) takes block position positionTable()[i-1] + 1.
    const std::array<quint8, PositionTableLength> &positionTable() const { return m_positionTable; }
    // Scheme B: 256 hexadecimal digit characters, used as characters.
    const QByteArray &hexKeyTable() const { return m_hexKeyTable; }
    // The cipher's alphabets, n = 1 to 6.
    const QByteArray &alphabet(int n) const { return m_alphabets[size_t(n - 1)]; }
    // The 0-based place of `c` in alphabet n, or -1 when the alphabet lacks it.
    int alphabetIndex(int n, uchar c) const { return m_alphabetIndex[size_t(n - 1)][c]; }
    // The markers as the 40 character codes their hexadecimal texts give.
    const QByteArray &beginMarker() const { return m_beginMarker; }
    const QByteArray &endMarker() const { return m_endMarker; }

private:
    void rebuildIndex();

    QByteArray m_blockKey;
    QByteArray m_positionTableText; // as written; decoded into m_positionTable
    std::array<quint8, PositionTableLength> m_positionTable{};
    int m_positionCodes = 0; // how many codes the position table text gave
    QByteArray m_hexKeyTable;
    std::array<QByteArray, AlphabetCount> m_alphabets;
    std::array<std::array<qint8, 256>, AlphabetCount> m_alphabetIndex{};
    QByteArray m_beginMarker;
    QByteArray m_endMarker;
};

} // namespace qv
