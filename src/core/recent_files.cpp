#include "core/recent_files.h"

#include "core/common_helpers.h"
#include "core/ports/clock.h"

#include <QSettings>

#include <algorithm>

namespace qv {

namespace {

QDateTime stampOf(const QVariant &value)
{
    return QDateTime::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

qint32 AddRecentFile(const QString &path, const QDateTime &when)
{
    if (path.isEmpty())
        return RegResult::InvalidParameter;
    const qint32 result = SaveRegSetting(RegSection::Recent, path, FormatTimestamp(when), RegType::Text);
    TrimRecentFiles();
    return result;
}

qint32 AddRecentFile(const QString &path)
{
    return AddRecentFile(path, Clock::instance().now());
}

int TrimRecentFiles(int keep)
{
    RegistryStore store = workstationSettings();
    // The store itself, not GetAllRegSettings: that listing is empty exactly when the
    // section has grown too large, which is the case to repair.
    if (store.valueCount(RegSection::Recent) <= keep)
        return 0;
    QList<RegValue> rows = store.values(RegSection::Recent);
    std::stable_sort(rows.begin(), rows.end(), [](const RegValue &a, const RegValue &b) {
        return CompareDates(stampOf(a.value), stampOf(b.value)) < 0;
    });
    const int drop = int(rows.size()) - qMax(0, keep);
    // One settings object for the whole batch: a section left far too large by an
    // earlier version is repaired in one write instead of one per entry.
    QSettings settings(store.fileName(), QSettings::IniFormat);
    settings.beginGroup(RegistryStore::encodeName(RegSection::Recent));
    for (int i = 0; i < drop; ++i)
        settings.remove(RegistryStore::encodeName(rows.at(i).name));
    settings.endGroup();
    settings.sync();
    return qMax(0, drop);
}

} // namespace qv
