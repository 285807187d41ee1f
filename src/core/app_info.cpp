/*
 * Keeps the title in one function-local static shared by getter and setter, so instanceTitle
 * follows a title set at run time.
 */
#include "core/app_info.h"

namespace qv::AppInfo {

namespace {
QString &titleStorage()
{
    static QString t = QStringLiteral("Quorvane Workstation");
    return t;
}
} // namespace

QString title()
{
    return titleStorage();
}

void setTitle(const QString &title)
{
    titleStorage() = title;
}

QString instanceTitle()
{
    return QStringLiteral("%1 %2.%3").arg(title()).arg(Major).arg(Minor);
}

} // namespace qv::AppInfo
