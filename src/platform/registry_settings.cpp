/*
 * Keeps settings as text and tagged 32-bit numbers in one INI file per scope and product. The
 * calls that touch settings open a QSettings of their own on the path fileName() gives, enter the
 * section as a group and use encoded names, so a store object holds no open file between calls.
 * Both setters go through write(), and both readers turn entries back through readStored().
 * Successful access checks and real changes end in a sync and a step of one counter shared by all
 * stores, which tells readers that kept copies to look again.
 */
#include "platform/registry_settings.h"

#include <QSettings>

#include <atomic>

namespace qv {

namespace {

// A 32-bit number is kept as a tagged byte array so that it is told apart from a
// text that happens to hold digits (QSettings writes it as "@ByteArray(dword:...)").
const QByteArray NumberTag = QByteArrayLiteral("dword:");

// The cast to quint32 keeps the bit pattern, so negative numbers fit the eight hex digits: 26
// becomes "dword:0000001a" and -2 becomes "dword:fffffffe". The fixed width matters because
// readStored() refuses any other length.
QVariant storedNumber(qint32 number)
{
    return QVariant(NumberTag + QByteArray::number(quint32(number), 16).rightJustified(8, '0'));
}

std::optional<QVariant> readStored(const QVariant &stored)
{
    // The stored type decides the kind, not the content: the text "42" stays text. An entry of
    // another type, such as the string list QSettings makes of an unquoted value with commas,
    // gives nothing.
    switch (stored.typeId()) {
    case QMetaType::QString:
        return QVariant(stored.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        if (!bytes.startsWith(NumberTag) || bytes.size() != NumberTag.size() + 8)
            return std::nullopt;
        bool ok = false;
        const quint32 raw = bytes.mid(NumberTag.size()).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        // Parsed as unsigned and then cast back, which undoes storedNumber(): "fffffffe" is
        // 4294967294 and becomes -2 again. Parsing straight to a signed number would reject the
        // upper half of the range.
        return QVariant(qint32(raw));
    }
    default:
        return std::nullopt;
    }
}

// One count for the whole process, atomic so that threads can read and raise it without a lock.
std::atomic<quint64> &changes()
{
    static std::atomic<quint64> count{0};
    return count;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

RegistryStore::RegistryStore(RegistryScope scope, QString product, std::optional<RegistryAccess> access)
    : m_scope(scope)
    , m_product(std::move(product))
    , m_access(access.value_or(scope == RegistryScope::User ? RegistryAccess::ReadWrite
                                                            : RegistryAccess::ReadOnly))
{
}

QString RegistryStore::fileName() const
{
    // Asked of QSettings each time so that QSettings::setPath (tests) is followed.
    const QSettings probe(QSettings::IniFormat,
                          m_scope == RegistryScope::User ? QSettings::UserScope : QSettings::SystemScope,
                          Organisation, m_product);
    return probe.fileName();
}

// '%' is encoded as well, so that a name which already looks encoded survives the round trip:
// "%2F" becomes "%252F", and decodeName() turns "%25" into '%' and copies "2F" as it stands.
QString RegistryStore::encodeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%')
            out += QLatin1String("%25");
        else if (c == u'/')
            out += QLatin1String("%2F");
        else if (c == u'\\')
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString RegistryStore::decodeName(const QString &encoded)
{
    QString out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        // An escape needs two characters after the '%'. A '%' at the end or before anything but
        // hex digits is copied unchanged, so a hand-edited name still decodes to something.
        if (c == u'%' && i + 2 < encoded.size()) {
            const int hi = hexValue(encoded.at(i + 1));
            const int lo = hexValue(encoded.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out += QChar(char16_t(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

quint64 RegistryStore::changeCount()
{
    return changes().load();
}

void RegistryStore::storesMoved()
{
    ++changes();
}

bool RegistryStore::sectionExists(const QString &section) const
{
    // INI groups exist only through their entries, so a section is gone once its last value is
    // deleted.
    QSettings s(fileName(), QSettings::IniFormat);
    return s.childGroups().contains(encodeName(section));
}

qint32 RegistryStore::write(const QString &section, const QString &name, const QVariant &stored)
{
    if (!isWritable())
        return RegResult::AccessDenied;
    if (name.isEmpty())
        return RegResult::InvalidParameter;
    QSettings s(fileName(), QSettings::IniFormat);
    // The store's own access mode was tested above; this asks whether the file itself can be
    // written.
    if (!s.isWritable())
        return RegResult::AccessDenied;
    s.beginGroup(encodeName(section));
    const QString key = encodeName(name);
    // Storing what is there already leaves the file alone: the program saves some
    // settings at every start, and rewriting the file each time gains nothing.
    if (const QVariant current = s.value(key); current.isValid() && current.typeId() == stored.typeId()
                                                && current == stored)
        return RegResult::Success;
    s.setValue(key, stored);
    s.endGroup();
    // Writes the file now, so that status() below can report a failure to the caller rather than
    // losing it in the destructor.
    s.sync();
    // Raised whether or not the sync worked; after a failure readers merely read once more.
    ++changes();
    return s.status() == QSettings::NoError ? RegResult::Success : RegResult::AccessDenied;
}

qint32 RegistryStore::setText(const QString &section, const QString &name, const QString &text)
{
    return write(section, name, QVariant(text));
}

qint32 RegistryStore::setNumber(const QString &section, const QString &name, qint32 number)
{
    return write(section, name, storedNumber(number));
}

std::optional<QVariant> RegistryStore::value(const QString &section, const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    QSettings s(fileName(), QSettings::IniFormat);
    s.beginGroup(encodeName(section));
    const QString key = encodeName(name);
    if (!s.contains(key))
        return std::nullopt;
    return readStored(s.value(key));
}

QList<RegValue> RegistryStore::values(const QString &section) const
{
    QSettings s(fileName(), QSettings::IniFormat);
    s.beginGroup(encodeName(section));
    const QStringList keys = s.childKeys();
    QList<RegValue> rows;
    rows.reserve(keys.size());
    for (const QString &key : keys) {
        RegValue row;
        // A name is text up to its first NUL, as the registry's enumeration reports it.
        row.name = decodeName(key);
        if (const qsizetype nul = row.name.indexOf(QChar(0)); nul >= 0)
            row.name.truncate(nul);
        // An unreadable entry keeps its row with an invalid value, so the number of rows agrees
        // with valueCount().
        if (auto v = readStored(s.value(key)))
            row.value = *v;
        rows.append(row);
    }
    return rows;
}

int RegistryStore::valueCount(const QString &section) const
{
    QSettings s(fileName(), QSettings::IniFormat);
    s.beginGroup(encodeName(section));
    return int(s.childKeys().size());
}

qint32 RegistryStore::deleteValue(const QString &section, const QString &name)
{
    if (!isWritable())
        return RegResult::AccessDenied;
    QSettings s(fileName(), QSettings::IniFormat);
    s.beginGroup(encodeName(section));
    const QString key = encodeName(name);
    // A missing value is reported before the file's writability is tested, so deleting what is not
    // there gives FileNotFound even when the file is read-only.
    if (name.isEmpty() || !s.contains(key))
        return RegResult::FileNotFound;
    if (!s.isWritable())
        return RegResult::AccessDenied;
    s.remove(key);
    s.endGroup();
    s.sync();
    ++changes();
    return s.status() == QSettings::NoError ? RegResult::Success : RegResult::AccessDenied;
}

} // namespace qv
