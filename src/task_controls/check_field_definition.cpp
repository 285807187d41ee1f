/*
 * Checks one field's type, variable name, split percent and then the rules of its type, and stops
 * at the first broken rule. The rule functions throw a Failure, which CheckFieldDefinition turns
 * into a message with the field's details and the result false. Conversion errors are caught close
 * to the conversion, so that the message can tell a bad bound from a bad value. Where a type has
 * bounds, they are checked even when the value is not.
 */
#include "task_controls/check_field_definition.h"

#include "core/combo_items.h"
#include "core/date_time_masks.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "core/text_scramblers.h"
#include "platform/vb_format.h"
#include "platform/vb_number.h"

#include <exception>
#include <optional>

namespace qv {

namespace {

const QString MsgTypeRequired = QStringLiteral("Type of field required.");
const QString MsgVariableRequired = QStringLiteral("Variable Name Required.");
const QString MsgPercent = QStringLiteral("This is not valid value for split percent.");
const QString MsgMinMax = QStringLiteral("Min or max value is invalid in current field.");
const QString MsgMinAboveMax = QStringLiteral("Min value is greater than max value.");
const QString MsgScope = QStringLiteral("Current value does not fit into the current scope.");
const QString MsgInvalidValue = QStringLiteral("Invalid value in current field.");
const QString MsgFormat = QStringLiteral("Format is invalid in current field.");
const QString MsgComboFile = QStringLiteral("Cannot read file for combo contents.");
const QString MsgComboValue = QStringLiteral("Please select combo value.");

// A failed rule: the message to show.
struct Failure
{
    // Failure does not derive from std::exception, so the handlers for conversion errors let it
    // pass and only CheckFieldDefinition catches it.
    QString message;
};

int typeDigit(const QString &fieldType)
{
    // The first character read as a number; anything that is no digit cannot be read.
    return vb::CInt(fieldType.left(1));
}

// Reading as a whole number: the text straight to a 32-bit integer.
qint32 wholeNumber(const QString &text)
{
    return vb::CLng(text);
}

// Reading as a number: a floating-point number first, then rounded to 32 bits.
qint32 roundedNumber(const QString &text)
{
    return vb::CLng(vb::CDbl(text));
}

// Empty text means that there is no bound, which is not the same as a bound of 0: without a bound
// the comparison is skipped, while a maximum of 0 admits only an empty value.
std::optional<qint32> optionalWhole(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return wholeNumber(text);
}

// For these types the bounds limit the number of characters, not the content. Both are inclusive:
// with a minimum of 3 and a maximum of 5, values of 3 and 5 characters pass and one of 6 is out of
// scope.
void checkTextKinds(const QString &value, const QString &min, const QString &max, bool checkValue)
{
    std::optional<qint32> lo;
    std::optional<qint32> hi;
    try {
        lo = optionalWhole(min);
        hi = optionalWhole(max);
    } catch (const std::exception &) {
        throw Failure{MsgMinMax};
    }
    // Equal bounds are accepted and demand one exact length.
    if (lo && hi && *lo > *hi)
        throw Failure{MsgMinAboveMax};
    if (!checkValue)
        return;
    const qint64 length = value.size();
    if ((lo && length < *lo) || (hi && length > *hi))
        throw Failure{MsgScope};
}

// A number bound or value must read back exactly as its format writes it.
qint32 formattedNumber(const QString &text, const QString &format)
{
    // The round trip turns down text that can be read but is written differently: under the format
    // "0.00" the text "1.5" would come back as "1.50" and is refused. Without a format this test
    // is skipped.
    if (!format.isEmpty() && VbFormat::formatNumber(vb::CDbl(text), format) != text)
        throw QvError(QStringLiteral("Format mismatch"));
    return roundedNumber(text);
}

// Bounds and value are compared as rounded whole numbers, so 10.4 counts as 10 and fits a maximum
// of 10. The format is applied to the bounds as well, which means that a minimum in the wrong
// notation fails before the value is looked at.
void checkNumber(const QString &value, const QString &min, const QString &max, const QString &format,
                 bool checkValue)
{
    std::optional<qint32> lo;
    std::optional<qint32> hi;
    try {
        if (!min.isEmpty())
            lo = formattedNumber(min, format);
        if (!max.isEmpty())
            hi = formattedNumber(max, format);
    } catch (const std::exception &) {
        throw Failure{MsgMinMax};
    }
    if (lo && hi && *lo > *hi)
        throw Failure{MsgMinAboveMax};
    if (!checkValue)
        return;
    qint32 number = 0;
    // The value has a try block of its own, so that unreadable text here is not blamed on the
    // bounds.
    try {
        number = formattedNumber(value, format);
    } catch (const std::exception &) {
        throw Failure{MsgInvalidValue};
    }
    if ((lo && number < *lo) || (hi && number > *hi))
        throw Failure{MsgScope};
}

// Both "1" and "2" count as a successful read. Every other status does not, including the "0" that
// checkDateTime expects for an empty text.
bool readable(const QString &status)
{
    return status == QLatin1String("1") || status == QLatin1String("2");
}

// Dates and times share this path: isDate only picks the parser, and all comparisons then run on
// OleDate.
void checkDateTime(bool isDate, const QString &value, const QString &min, const QString &max,
                   const QString &format, bool checkValue)
{
    const auto parse = [isDate](const QString &text, const QString &mask, OleDate &out) {
        return isDate ? ParseDateByMask(text, mask, out) : ParseTimeByMask(text, mask, out);
    };
    OleDate scratch;
    // Parsing an empty text tests the mask alone. This comes first because a bad mask would
    // otherwise be reported as a bad minimum or maximum. The date in scratch is not used.
    if (parse(QString(), format, scratch) != QLatin1String("0"))
        throw Failure{MsgFormat};

    std::optional<OleDate> lo;
    std::optional<OleDate> hi;
    if (!min.isEmpty()) {
        OleDate d;
        if (!readable(parse(min, format, d)))
            throw Failure{MsgMinMax};
        lo = d;
    }
    if (!max.isEmpty()) {
        OleDate d;
        if (!readable(parse(max, format, d)))
            throw Failure{MsgMinMax};
        hi = d;
    }
    // Equal bounds pass and leave a single allowed date or time.
    if (lo && hi && *hi < *lo)
        throw Failure{MsgMinAboveMax};
    // A date or time field is never left empty, whether values are checked or not.
    if (value.isEmpty())
        throw Failure{MsgInvalidValue};
    if (!checkValue)
        return;
    OleDate v;
    if (!readable(parse(value, format, v)))
        throw Failure{MsgInvalidValue};
    if ((lo && v < *lo) || (hi && *hi < v))
        throw Failure{MsgScope};
}

// For a combo, max holds the source of the items and not a limit. It must yield some content even
// when the value is not checked. A value for which IsComboFromFile holds counts as no choice made.
void checkCombo(const QString &value, const QString &max, bool checkValue)
{
    if (ResolveComboFromFile(max, true).isEmpty())
        throw Failure{MsgComboFile};
    if (checkValue && IsComboFromFile(value))
        throw Failure{MsgComboValue};
}

} // namespace

// Runs the scrambler itself instead of repeating its limits, so this answer follows whatever the
// scrambler accepts. No result for a non-empty text means that it was refused; the empty text is
// let through first, because there an empty result would tell nothing.
bool IsKeepablePasswordValue(const QString &plain)
{
    return plain.isEmpty() || !ScrambleValue(plain, u"E").isEmpty();
}

QString UnkeepablePasswordMessage()
{
    return QStringLiteral("A password value can have at most 127 characters, all of them from the Windows "
                          "(ANSI) character set.");
}

QString FieldDetailsText(const QString &fieldType, const QString &variable, const QString &value,
                         const QString &min, const QString &max, const QString &format)
{
    QString details = QStringLiteral("\n\n");
    const auto add = [&details](const QString &label, const QString &text) {
        if (!text.isEmpty())
            details += label + text + QStringLiteral("\n\n");
    };
    add(QStringLiteral("Field Type: "), fieldType);
    add(QStringLiteral("Variable Name: "), variable);
    // Without a type the labels of the other columns cannot be chosen, so the text ends after the
    // variable name.
    if (fieldType.isEmpty())
        return details;

    const QChar first = fieldType.at(0);
    // Unlike typeDigit this does not depend on a conversion that can throw: a first character that
    // is no digit gives -1, and the neutral labels below are used.
    const int digit = first.isDigit() ? first.digitValue() : -1;
    if (digit == 1 || digit == 3 || digit == 4)
        add(QStringLiteral("Format: "), format);
    // A password is not shown, not even to its owner: the password character stands in
    // for it, as in the task report.
    const bool password = digit == 0 && !format.isEmpty();
    // The fixed count does not reveal the length: "abc" with the format "*" is shown as 15
    // asterisks. An empty value stays empty, so its line is left out.
    add(QStringLiteral("Value: "), password && !value.isEmpty() ? QString(15, format.at(0)) : value);

    QString minLabel = QStringLiteral("Min: ");
    QString maxLabel = QStringLiteral("Max: ");
    // The same two columns hold lengths, values or, for a combo, an index and the item list, so
    // the labels follow the type. Type 5 and digits without a case keep the plain "Min: " and
    // "Max: ".
    switch (digit) {
    case 0:
    case 2:
    case 7:
        minLabel = QStringLiteral("Min Length: ");
        maxLabel = QStringLiteral("Max Length: ");
        break;
    case 1:
    case 3:
    case 4:
        minLabel = QStringLiteral("Min Value: ");
        maxLabel = QStringLiteral("Max Value: ");
        break;
    case 6:
        minLabel = QStringLiteral("Index: ");
        maxLabel = QStringLiteral("Combo Items: ");
        break;
    default:
        break;
    }
    add(minLabel, min);
    add(maxLabel, max);
    return details;
}

bool CheckFieldDefinition(const QString &fieldType, const QString &variable, const QString &value,
                          const QString &min, const QString &max, const QString &format,
                          const QString &percent, bool checkValue)
{
    if (fieldType.isEmpty()) {
        showMessage(MsgTypeRequired, MsgIcon::Exclamation);
        return false;
    }

    int digit = 0;
    try {
        digit = typeDigit(fieldType);
    } catch (const std::exception &) {
        // Nothing of the field has been gathered yet.
        showMessage(MsgMinMax, MsgIcon::Exclamation);
        return false;
    }

    // Built only now that the type is known to be present and readable; each later message ends
    // with this text.
    const QString details = FieldDetailsText(fieldType, variable, value, min, max, format);

    if (variable.isEmpty()) {
        showMessage(MsgVariableRequired + details, MsgIcon::None);
        return false;
    }

    // The percent is optional. When given it must be a whole number from 20 to 80, both included:
    // 20 passes, 81 fails, and text that cannot be read is treated like a number out of range.
    if (!percent.isEmpty()) {
        bool ok = false;
        try {
            const qint32 p = wholeNumber(percent);
            ok = p >= 20 && p <= 80;
        } catch (const std::exception &) {
            ok = false;
        }
        if (!ok) {
            showMessage(MsgPercent + details, MsgIcon::Exclamation);
            return false;
        }
    }

    try {
        // Type 5 and digits without a case have no rules beyond the variable name and the percent,
        // so they pass.
        switch (digit) {
        case 0:
            // A value that the scrambler cannot keep would be stored as "": refused
            // whether values are checked or not.
            if (!format.isEmpty() && !IsKeepablePasswordValue(value))
                throw Failure{UnkeepablePasswordMessage()};
            checkTextKinds(value, min, max, checkValue);
            break;
        case 2:
        case 7:
            checkTextKinds(value, min, max, checkValue);
            break;
        case 1:
            checkNumber(value, min, max, format, checkValue);
            break;
        case 3:
        case 4:
            checkDateTime(digit == 3, value, min, max, format, checkValue);
            break;
        case 6:
            checkCombo(value, max, checkValue);
            break;
        default:
            break;
        }
    } catch (const Failure &failure) {
        // The details are added here, so the rule functions need only the columns they test.
        showMessage(failure.message + details, MsgIcon::Exclamation);
        return false;
    } catch (const std::exception &) {
        // An unexpected fault in the value rules.
        showMessage(MsgInvalidValue + details, MsgIcon::Exclamation);
        return false;
    }
    return true;
}

} // namespace qv
