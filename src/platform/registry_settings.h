#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv {

// Registry-like settings kept in INI files through QSettings: one file per product
// ("Brennix/<product>.ini"), one group per section, one entry per value.
//
// Value names are percent-encoded for '%', '/' and '\' before they reach QSettings,
// which would otherwise take '/' and '\' as group separators (file paths in "Recent"
// and logon profiles such as SRV/\DOM/\USR depend on this).
//
// Text values are stored as plain strings; 32-bit numbers (what the registry calls
// REG_DWORD) are stored tagged, so that reading gives a number again.

// Where a product's settings live: the user's own store or the machine-wide one.
enum class RegistryScope { User, Machine };

enum class RegistryAccess { ReadOnly, ReadWrite };

// The registry result codes the store returns.
namespace RegResult {
inline constexpr qint32 Success = 0;
inline constexpr qint32 FileNotFound = 2;      // missing section or value
inline constexpr qint32 AccessDenied = 5;      // read-only store or unwritable file
inline constexpr qint32 InvalidParameter = 87; // empty name, unknown value type, unconvertible number
} // namespace RegResult

// The value types of SaveRegSetting; 0 counts as text too.
namespace RegType {
inline constexpr int Text = 1;   // REG_SZ
inline constexpr int Number = 4; // REG_DWORD
} // namespace RegType

// A section listing holds at most this many values; a larger section lists as empty.
inline constexpr int MaxListedRegSettings = 1000;

struct RegValue
{
    QString name;
    QVariant value; // QString, qint32, or invalid when the stored value is of another kind
};

class RegistryStore
{
public:
    static inline const QString Organisation = QStringLiteral("Brennix");
    // The product whose store holds the workstation's own settings.
    static inline const QString WorkstationProduct = QStringLiteral("Quorvane Workstation");

    // The machine store is read only unless a caller (a test preparing machine-wide
    // settings) asks for write access explicitly.
    explicit RegistryStore(RegistryScope scope, QString product,
                           std::optional<RegistryAccess> access = std::nullopt);

    RegistryScope scope() const { return m_scope; }
    QString product() const { return m_product; }
    bool isWritable() const { return m_access == RegistryAccess::ReadWrite; }

    // The INI file behind the store (follows QSettings::setPath, see TempSettings in tests).
    QString fileName() const;

    bool sectionExists(const QString &section) const;

    // Stores a text value, creating the section when it is missing.
    qint32 setText(const QString &section, const QString &name, const QString &text);
    // Stores a 32-bit number.
    qint32 setNumber(const QString &section, const QString &name, qint32 number);

    // The stored value: QString for text, qint32 for a number; std::nullopt when the
    // section or value is missing, the name is empty or the value is of another kind.
    std::optional<QVariant> value(const QString &section, const QString &name) const;

    // Every value of a section in the store's order. Unreadable values have an invalid QVariant.
    QList<RegValue> values(const QString &section) const;
    int valueCount(const QString &section) const;

    qint32 deleteValue(const QString &section, const QString &name);

    // Goes up with every change this program makes to a store, and when the stores'
    // folders move (QSettings::setPath, announced with storesMoved()): what a reader kept
    // of a store stays good while this and the store's file on disk stay the same.
    static quint64 changeCount();
    static void storesMoved();

    // The key encoding used inside the INI file (exposed for tests and tools).
    static QString encodeName(const QString &name);
    static QString decodeName(const QString &encoded);

private:
    qint32 write(const QString &section, const QString &name, const QVariant &stored);

    RegistryScope m_scope;
    QString m_product;
    RegistryAccess m_access;
};

} // namespace qv
