#pragma once

#include "platform/registry_settings.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qv {

// The workstation's own settings (per user): organisation "Brennix", product
// "Quorvane Workstation", one section per group of settings. Nothing here shows a
// message or throws; writes return a registry result code, reads fall back to the
// caller's default.

// Section names used by the workstation.
namespace RegSection {
inline const QString StartSet = QStringLiteral("StartSet");
inline const QString Settings = QStringLiteral("Settings");
inline const QString EditorSet = QStringLiteral("EditorSet");
inline const QString Recent = QStringLiteral("Recent");
inline const QString Profiles = QStringLiteral("Profiles");
} // namespace RegSection

// The store behind the functions below.
RegistryStore workstationSettings();

// Stores `value` under `name` in `section`. type 0 or RegType::Text (1): its text form
// (numbers as decimal digits, booleans as True/False); RegType::Number (4): the value
// converted to a 32-bit number; any other type stores nothing. Creates a missing section.
// Returns RegResult::Success (0) or a registry error code.
qint32 SaveRegSetting(const QString &section, const QString &name, const QVariant &value,
                      int type = 0);

// The stored value (QString, or qint32 for a stored number); `defaultValue` unchanged
// when the section or value is missing, `name` is empty or the value is of another kind.
QVariant GetRegSetting(const QString &section, const QString &name, const QVariant &defaultValue);

// Every value of `section` as (name, value) rows. Empty when the section is missing,
// holds no values or holds more than MaxListedRegSettings values.
using RegSettingsTable = QList<RegValue>;
RegSettingsTable GetAllRegSettings(const QString &section);

// Deletes one value; RegResult::FileNotFound (2) when the section or value does not exist.
qint32 DeleteRegSetting(const QString &section, const QString &name);

} // namespace qv
