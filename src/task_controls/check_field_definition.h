#pragma once

#include <QString>

namespace qv {

// Validates one environment-field definition and, when checkValue is set, its value
// against that definition. The first problem is shown in one message box (through
// UiPrompts) that names the field, and the result is false; true when the field is
// valid. Only the check before submission asks for the values, but a date or time field
// with an empty value fails also without that request.
//
// The texts are the columns of the field as the field list holds them; fieldType's first
// character is the type digit (0 text, 1 number, 2 file, 3 date, 4 time, 5 check box,
// 6 combo, 7 folder).
bool CheckFieldDefinition(const QString &fieldType, const QString &variable, const QString &value,
                          const QString &min, const QString &max, const QString &format,
                          const QString &percent, bool checkValue);

// Whether the value of a text field with a password character can be kept: the list
// holds it only in its scrambled form, and the scrambler takes at most 127 characters,
// each of the ANSI code page. The empty value always can.
bool IsKeepablePasswordValue(const QString &plain);
// The message that refuses a password value that cannot be kept.
QString UnkeepablePasswordMessage();

// The text appended to every message but the first one: the field's type, variable,
// format (number, date and time fields), value, minimum and maximum, each after two line
// feeds and only when not empty, ending with two line feeds. The value of a text field
// with a password character (a non-empty format) is shown as 15 password characters.
QString FieldDetailsText(const QString &fieldType, const QString &variable, const QString &value,
                         const QString &min, const QString &max, const QString &format);

} // namespace qv
