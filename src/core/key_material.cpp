/*
 * Holds one process-wide set of cipher values and lets a key file replace it as a whole or not at
 * all. Text from the file goes through parse(), which builds a separate candidate and derives its
 * lookup tables with rebuildIndex(). setCurrent() then runs check() on the candidate and copies it
 * over the shared object only when no fault is found. Faults travel as message texts, with an
 * empty text meaning success. Code that changes the position table text or an alphabet must call
 * rebuildIndex() before check(), which reads the derived tables.
 */
#include "core/key_material.h"

#include "core/settings_store.h"
#include "core/text_scramblers.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace qv {

namespace {

// Built-in defaults. They stay in effect until a site names its own key file in the
// settings (see loadConfigured()); they are not a secret of the site.
constexpr char DefaultBlockKey[] = "oW4h2OCzFzTK8oA";
constexpr char DefaultPositionTable[] =
    "1F 0A 18 19 08 25 17 0F 0C 03 26 06 1C 0E 07 22 0B 20 23 12 "
    "0D 1D 00 10 11 14 05 1B 13 24 27 09 1A 02 1E 16 15 01 21 04";
constexpr char DefaultHexKeyTable[] =
    "74305F353A85A2086A85DB7D00C96195790E6FDCF183E325673EF5AB09A95BBD"
    "E9369AD091D36347807F2917B20189066FBF6B5A6E1701F5977CCA1C103F321D"
    "084E6FDF58CC269BB678116AF92B1375BC28F4F2B6C9C4EDCE31022A7665885F"
    "352FC43A9CDADEE0220BD2E6142646B58363DEB17F8C749F11D1FC2E05C40891";
// Entry 0 here is alphabet 1 to the callers of alphabet() and alphabetIndex().
constexpr const char *DefaultAlphabets[KeyMaterial::AlphabetCount] = {
    "/pQY+KW;)P*-VgXhlInE3za!5b410vx{OyJc%[CS]kmRs8@fFtZ:?G(2dUjHNT7$",
    "d@ZVkHoxeUgBn+=}J-1`|l(!L0$a%^uNTmi?6P{qItK9X8,FrEz7O]S3j.svb5C*",
    "4yK.3/]Hn0mbvT5,OYt_Z^7wMS?:9akA8%qW(Jx}$BLuieg2DP|1pCFNE`hoX{6@",
    "COUoFY8cMQ5]=gJr$edRWHq3jnSw+1x(X6{_p9Tlay@uP2t7GIk%4/bvs[?`!.,0",
    "w|mY5gDGW=(},sFyxZ%HEVov?aNA3/S@df0;jU^_i`tT]KXPC+9R.p:hJM1kQ8*7",
    "|B3sm%WKqeVkIX+[(nR-d*x;w]$gA`Zh/_cPC{86.@FEu7,}G!^0:S25YD4=jQzL",
};
// "#~~ Quorvane enciphered task begins ~~~#" and "#~~~ Quorvane enciphered task ends ~~~~#":
// '#' is in no alphabet, so neither marker can ever be an enciphered line.
constexpr char DefaultBeginMarker[] =
    "237E7E2051756F7276616E6520656E6369706865726564207461736B20626567696E73207E7E7E23";
constexpr char DefaultEndMarker[] =
    "237E7E7E2051756F7276616E6520656E6369706865726564207461736B20656E6473207E7E7E7E23";

// These values index the array of parsed values. The alphabets take the six consecutive numbers 3
// to 8, so the begin marker is 9, the end marker 10 and ItemCount 11. Only the first alphabet has
// a name; the others are reached by adding to ItemAlphabet1.
enum Item {
    ItemBlockKey,
    ItemPositionTable,
    ItemHexKeyTable,
    ItemAlphabet1,
    ItemBeginMarker = ItemAlphabet1 + KeyMaterial::AlphabetCount,
    ItemEndMarker,
    ItemCount
};

QString itemName(int item)
{
    switch (item) {
    case ItemBlockKey: return QStringLiteral("block_key");
    case ItemPositionTable: return QStringLiteral("position_table");
    case ItemHexKeyTable: return QStringLiteral("hex_key_table");
    case ItemBeginMarker: return QStringLiteral("begin_marker");
    case ItemEndMarker: return QStringLiteral("end_marker");
    // Every other number is taken for an alphabet: item 3 gives "alphabet_1" and item 8 gives
    // "alphabet_6".
    default: return QStringLiteral("alphabet_%1").arg(item - ItemAlphabet1 + 1);
    }
}

// Lower-case digits are refused: the hex key table is used as characters, where 'a' and 'A' are
// different values.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Returns the first fault of one marker, or "". It looks characters up in km's alphabet index, so
// that index must already match km's alphabets.
QString markerFault(const QString &name, const QByteArray &marker, const KeyMaterial &km)
{
    if (marker.size() != KeyMaterial::MarkerLength)
        return QStringLiteral("The %1 must give %2 characters (80 hexadecimal digits), not %3.")
            .arg(name).arg(KeyMaterial::MarkerLength).arg(marker.size());
    if (marker.contains('\r') || marker.contains('\n'))
        return QStringLiteral("The %1 must not contain a line break.").arg(name);
    // The reader stops at the first line equal to the end marker, so a marker that
    // could also be an enciphered line would cut a task short.
    bool outsideAlphabets = false;
    for (const char c : marker) {
        bool inSome = false;
        // The search ends at the first alphabet that has the character. The cast to uchar keeps a
        // byte above 127 from becoming a negative array index.
        for (int n = 1; n <= KeyMaterial::AlphabetCount && !inSome; ++n)
            inSome = km.alphabetIndex(n, uchar(c)) >= 0;
        if (!inSome) {
            outsideAlphabets = true;
            break;
        }
    }
    if (!outsideAlphabets)
        return QStringLiteral("The %1 must hold at least one character that is in none of the alphabets.")
            .arg(name);
    return {};
}

// The object is created with the defaults on first use. Later changes are assigned into that same
// object, so a reference obtained from current() stays valid but shows the new values.
std::unique_ptr<KeyMaterial> &currentStorage()
{
    static std::unique_ptr<KeyMaterial> material = std::make_unique<KeyMaterial>();
    return material;
}

} // namespace

KeyMaterial::KeyMaterial()
    : m_blockKey(DefaultBlockKey)
    , m_positionTableText(DefaultPositionTable)
    , m_hexKeyTable(DefaultHexKeyTable)
    , m_beginMarker(HexDecode(QString::fromLatin1(DefaultBeginMarker)))
    , m_endMarker(HexDecode(QString::fromLatin1(DefaultEndMarker)))
{
    for (int n = 0; n < AlphabetCount; ++n)
        m_alphabets[size_t(n)] = QByteArray(DefaultAlphabets[n]);
    rebuildIndex();
}

// Works on unchecked values, so wrong lengths must not lead outside the arrays: missing position
// codes become 0 and alphabet characters past the 64th are not indexed.
void KeyMaterial::rebuildIndex()
{
    const QByteArray codes = HexDecode(QString::fromLatin1(m_positionTableText));
    // The real count is kept because the padding below hides a short table. With 38 codes the last
    // two entries are 0, and this count lets check() report the length.
    m_positionCodes = int(codes.size());
    for (int i = 0; i < PositionTableLength; ++i)
        m_positionTable[size_t(i)] = i < codes.size() ? quint8(codes[i]) : 0;
    for (int n = 0; n < AlphabetCount; ++n) {
        auto &index = m_alphabetIndex[size_t(n)];
        // -1 marks a character the alphabet lacks. The highest place is 63, so every place fits a
        // qint8.
        index.fill(-1);
        const QByteArray &a = m_alphabets[size_t(n)];
        // The first occurrence wins, so a faulty alphabet still gives one answer.
        for (int i = int(qMin<qsizetype>(a.size(), AlphabetLength)) - 1; i >= 0; --i)
            index[uchar(a[i])] = qint8(i);
    }
}

const KeyMaterial &KeyMaterial::current()
{
    return *currentStorage();
}

// The copy includes the derived tables, so no rebuild is needed after it.
QString KeyMaterial::setCurrent(const KeyMaterial &material)
{
    const QString fault = material.check();
    if (fault.isEmpty())
        *currentStorage() = material;
    return fault;
}

void KeyMaterial::resetToDefaults()
{
    *currentStorage() = KeyMaterial();
}

QString KeyMaterial::selfCheck()
{
    return current().check();
}

// Stops at the first fault. The alphabets are tested before the markers, because the marker test
// relies on them.
QString KeyMaterial::check() const
{
    if (m_blockKey.size() != BlockKeyLength)
        return QStringLiteral("The block key must have %1 characters, not %2.").arg(BlockKeyLength).arg(m_blockKey.size());
    for (const char c : m_blockKey)
        if (!isAsciiAlnum(c))
            return QStringLiteral("The block key may hold only letters and digits.");

    // More than 40 codes are accepted; the extra ones never reach the table.
    if (m_positionCodes < PositionTableLength)
        return QStringLiteral("The position table must give at least %1 codes, not %2.")
            .arg(PositionTableLength).arg(m_positionCodes);
    std::array<bool, PositionTableLength> seen{};
    for (const quint8 p : m_positionTable) {
        // The range test must come first, as it guards the access to seen: 39 (hex 27) is the
        // highest valid index. Forty values in range without a repeat must cover all of 0 to 39.
        if (p >= PositionTableLength || seen[p])
            return QStringLiteral("The position table must hold the numbers 0 to 39, each exactly once.");
        seen[p] = true;
    }

    if (m_hexKeyTable.size() != HexKeyTableLength)
        return QStringLiteral("The hex key table must have %1 characters, not %2.")
            .arg(HexKeyTableLength).arg(m_hexKeyTable.size());
    for (const char c : m_hexKeyTable)
        if (!isHexDigit(c))
            return QStringLiteral("The hex key table may hold only the characters 0-9 and A-F.");

    for (int n = 1; n <= AlphabetCount; ++n) {
        const QByteArray &a = alphabet(n);
        if (a.size() != AlphabetLength)
            return QStringLiteral("Alphabet %1 must have %2 characters, not %3.").arg(n).arg(AlphabetLength).arg(a.size());
        QSet<char> chars;
        for (const char c : a) {
            // Bytes above 127 fail on either kind of char: a signed one is negative and so below
            // 0x20, an unsigned one is above 0x7E. A blank (0x20) is allowed.
            if (c < 0x20 || c > 0x7E)
                return QStringLiteral("Alphabet %1 may hold only printable ASCII characters.").arg(n);
            if (c == '"' || c == '\'' || c == '\\')
                return QStringLiteral("Alphabet %1 must not hold a double quote, an apostrophe or a backslash.").arg(n);
            // The index can give one place per character, so the second place of a repeated
            // character could never be found again.
            if (chars.contains(c))
                return QStringLiteral("Alphabet %1 holds the character %2 more than once.").arg(n).arg(QLatin1Char(c));
            chars.insert(c);
        }
        // Comparing with the earlier alphabets alone covers each pair once; alphabet 3 is compared
        // with 1 and 2.
        for (int other = 1; other < n; ++other) {
            if (alphabet(other) == a)
                return QStringLiteral("Alphabets %1 and %2 are the same.").arg(other).arg(n);
            // Each alphabet has its own set of characters, not just its own order.
            QByteArray mine = a;
            QByteArray theirs = alphabet(other);
            // Sorted copies are equal exactly when the sets are, since repeats were refused above:
            // "cab" and "abc" both sort to "abc".
            std::sort(mine.begin(), mine.end());
            std::sort(theirs.begin(), theirs.end());
            if (mine == theirs)
                return QStringLiteral("Alphabets %1 and %2 hold the same characters.").arg(other).arg(n);
        }
    }

    QString fault = markerFault(QStringLiteral("begin marker"), m_beginMarker, *this);
    if (fault.isEmpty())
        fault = markerFault(QStringLiteral("end marker"), m_endMarker, *this);
    if (fault.isEmpty() && m_beginMarker == m_endMarker)
        fault = QStringLiteral("The begin and end markers must differ.");
    return fault;
}

// Checks the form of the file, not the values, apart from the marker digits. `error` may be null
// and is left untouched on success.
std::optional<KeyMaterial> KeyMaterial::parse(const QByteArray &fileText, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QHash<QString, int> names;
    for (int item = 0; item < ItemCount; ++item)
        names.insert(itemName(item), item);

    // An unset entry means the name was not given, while "block_key =" stores an empty value. That
    // one passes here and fails the length test in check().
    std::array<std::optional<QByteArray>, ItemCount> values;
    // Editors on some systems start a UTF-8 file with a byte order mark.
    const QByteArray text = fileText.startsWith("\xEF\xBB\xBF") ? fileText.mid(3) : fileText;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype lineNo = 0; lineNo < lines.size(); ++lineNo) {
        // Trimming also removes the carriage return that a CR LF file leaves at the end of each
        // line.
        const QByteArray line = lines[lineNo].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Splits at the first '=', so an alphabet may itself contain that character.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            return fail(QStringLiteral("Line %1 of the key file is not of the form name = value.").arg(lineNo + 1));
        const QString name = QString::fromUtf8(line.left(eq).trimmed()).toLower();
        QByteArray value = line.mid(eq + 1).trimmed();
        // Quotes come off after trimming, so blanks inside them survive. The size test keeps a
        // lone quote from counting as both ends.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        const auto it = names.constFind(name);
        if (it == names.constEnd())
            return fail(QStringLiteral("Line %1 of the key file names the unknown item \"%2\".").arg(lineNo + 1).arg(name));
        if (values[size_t(*it)])
            return fail(QStringLiteral("The key file gives \"%1\" more than once.").arg(name));
        values[size_t(*it)] = value;
    }
    for (int item = 0; item < ItemCount; ++item)
        if (!values[size_t(item)])
            return fail(QStringLiteral("The key file lacks \"%1\".").arg(itemName(item)));

    KeyMaterial km;
    km.m_blockKey = *values[ItemBlockKey];
    km.m_positionTableText = *values[ItemPositionTable];
    km.m_hexKeyTable = *values[ItemHexKeyTable];
    for (int n = 0; n < AlphabetCount; ++n)
        km.m_alphabets[size_t(n)] = *values[size_t(ItemAlphabet1 + n)];
    const QByteArray beginHex = *values[ItemBeginMarker];
    const QByteArray endHex = *values[ItemEndMarker];
    // The digits are tested before decoding because the object keeps just the decoded bytes, from
    // which check() could not tell how they were written.
    for (const QByteArray *hex : {&beginHex, &endHex}) {
        for (const char c : *hex)
            if (!isHexDigit(c))
                return fail(QStringLiteral("The markers must be written as upper-case hexadecimal digits."));
    }
    km.m_beginMarker = HexDecode(QString::fromLatin1(beginHex));
    km.m_endMarker = HexDecode(QString::fromLatin1(endHex));
    // Without this the tables would still be those of the defaults the constructor set up, and
    // check() would judge the wrong values.
    km.rebuildIndex();
    return km;
}

// The material in use changes only inside setCurrent(), so a failure at any step leaves it alone.
QString KeyMaterial::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The key file %1 cannot be read: %2").arg(path, file.errorString());
    QString error;
    const std::optional<KeyMaterial> km = parse(file.readAll(), &error);
    if (!km)
        return error;
    const QString fault = setCurrent(*km);
    if (!fault.isEmpty())
        return QStringLiteral("The key file %1 was not used: %2").arg(path, fault);
    return {};
}

// A path of blanks counts as none. In that case the material in use is kept, not reset to the
// defaults.
QString KeyMaterial::loadConfigured()
{
    const QString path = GetRegSetting(RegSection::Settings, QStringLiteral("KeyFile"), QString())
                             .toString()
                             .trimmed();
    if (path.isEmpty())
        return {};
    return loadFromFile(path);
}

} // namespace qv
