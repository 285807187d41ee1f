/*
 * Converts values to the text or 32-bit number that the settings store holds, and passes reads,
 * writes and deletions on to it. Each call builds its own RegistryStore, so no value is cached
 * here. Conversion comes before the write, so a value that does not convert leaves the stored one
 * untouched.
 */
#include "core/settings_store.h"

#include "platform/qv_error.h"
#include "platform/vb_number.h"

namespace qv {

namespace {


// The text form the Basic runtime gives a value (CStr).
QString textForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is stored as 0.3. The
        // exponent mark is then raised to upper case, so 1e20 becomes 1E+20.
        QString text = QString::number(value.toDouble(), 'g', 15);
        text.replace(QLatin1String("e+"), QLatin1String("E+"));
        text.replace(QLatin1String("e-"), QLatin1String("E-"));
        return text;
    }
    default:
        return value.toString();
    }
}

std::optional<qint32> numberForm(const QVariant &value)
{
    try {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            return 0;
        // True becomes -1, not 1, so readers should test for non-zero.
        case QMetaType::Bool:
            return value.toBool() ? -1 : 0;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return vb::CLng(value.toString());
        default: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok)
                return std::nullopt;
            return vb::CLng(d);
        }
        }
    } catch (const QvError &) {
        return std::nullopt;
    }
}

} // namespace

RegistryStore workstationSettings()
{
    return RegistryStore(RegistryScope::User, RegistryStore::WorkstationProduct);
}

qint32 SaveRegSetting(const QString &section, const QString &name, const QVariant &value, int type)
{
    RegistryStore store = workstationSettings();
    if (type == 0 || type == RegType::Text)
        return store.setText(section, name, textForm(value));
    if (type == RegType::Number) {
        const std::optional<qint32> number = numberForm(value);
        if (!number)
            return RegResult::InvalidParameter;
        return store.setNumber(section, name, *number);
    }
    return RegResult::InvalidParameter;
}

QVariant GetRegSetting(const QString &section, const QString &name, const QVariant &defaultValue)
{
    if (name.isEmpty())
        return defaultValue;
    return workstationSettings().value(section, name).value_or(defaultValue);
}

RegSettingsTable GetAllRegSettings(const QString &section)
{
    const RegistryStore store = workstationSettings();
    const int count = store.valueCount(section);
    // The count is checked before any value is read. An oversized section looks just like an empty
    // one to the caller, so code that must tell them apart asks the store itself.
    if (count == 0 || count > MaxListedRegSettings)
        return {};
    return store.values(section);
}

qint32 DeleteRegSetting(const QString &section, const QString &name)
{
    return workstationSettings().deleteValue(section, name);
}

} // namespace qv
