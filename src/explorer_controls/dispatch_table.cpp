/*
 * Converts one call argument to its declared type, by a rule for each type.
 * DispatchTable::invoke() runs it on the arguments in order before the handler and stops at the
 * first failure. On false the output may already have been written, so only the return value tells
 * whether it can be used.
 */
#include "explorer_controls/dispatch_table.h"

namespace qv::shelvix {

bool convertArgument(const QVariant &in, VarType type, QVariant *out)
{
    bool ok = true;
    switch (type) {
    case VarType::Boolean:
        if (in.typeId() == QMetaType::QString) {
            const QString t = in.toString().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                *out = true;
            else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                *out = false;
            else {
                // Other text must be a number: "0" is false, "-1" is true, and "yes" fails.
                const double d = t.toDouble(&ok);
                *out = d != 0;
            }
            return ok;
        }
        if (!in.canConvert<bool>())
            return false;
        *out = in.toBool();
        return true;
    case VarType::String:
    case VarType::Variant:
        *out = type == VarType::String ? QVariant(in.toString()) : in;
        // An invalid variant, such as an omitted value, is accepted as an empty string.
        return type == VarType::Variant || in.canConvert<QString>() || !in.isValid();
    case VarType::Byte: {
        // Read as 64 bits first, so that 256 or -1 is rejected by the range check instead of
        // wrapping round. The other whole-number types do the same with their own limits.
        const qlonglong v = in.toLongLong(&ok);
        if (!ok || v < 0 || v > 255)
            return false;
        *out = int(v);
        return true;
    }
    case VarType::Integer: {
        const qlonglong v = in.toLongLong(&ok);
        if (!ok || v < -32768 || v > 32767)
            return false;
        *out = int(v);
        return true;
    }
    case VarType::Long:
    case VarType::ViewConstants: {
        const qlonglong v = in.toLongLong(&ok);
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return false;
        *out = qint32(v);
        return true;
    }
    case VarType::Single: {
        const double v = in.toDouble(&ok);
        if (!ok)
            return false;
        *out = float(v);
        return true;
    }
    case VarType::Object:
    case VarType::Picture:
    case VarType::Empty:
        *out = in;
        // Objects, pictures and empty values are passed on unconverted and unchecked, so the
        // handler has to examine them.
        return true;
    }
    return false;
}

} // namespace qv::shelvix
