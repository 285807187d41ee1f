/*
 * Takes Windows-form share paths apart and maps them onto local folders. splitQueueSharePath()
 * separates the server from what lies inside the queue share, shareComponents() cuts such a
 * remainder into checked names, and resolveLocalComponents() joins those names to a local base,
 * matching case against what exists. Either slash counts as a separator throughout.
 */
#include "platform/share_paths.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {

// The entry of `folder` whose name equals `name` ignoring case; exact names win and,
// among several that differ only in case, the first in sorted order.
std::optional<QString> findIgnoringCase(const QString &folder, const QString &name)
{
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return std::nullopt;
}

} // namespace

bool isShareSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool isSharePath(const QString &windowsPath)
{
    return windowsPath.size() >= 2 && isShareSeparator(windowsPath[0]) && isShareSeparator(windowsPath[1]);
}

std::optional<QString> resolveLocalComponents(const QString &base, const QString &relative)
{
    QString current = base;
    // Stops at one character so that the root "/" survives; the joins below treat it specially to
    // avoid "//".
    while (current.size() > 1 && current.endsWith(u'/'))
        current.chop(1);
    if (relative.isEmpty())
        return current;

    const auto components = shareComponents(relative);
    if (!components)
        return std::nullopt;
    const QStringList &parts = *components;
    const bool trailingSeparator = isShareSeparator(relative.back());

    // Nearly always the path exists as spelled: one look instead of one per component
    // (a job listing reads thousands of files this way).
    if (!parts.isEmpty()) {
        const QString whole = (current == QLatin1String("/") ? current : current + u'/') + parts.join(u'/');
        if (QFileInfo::exists(whole))
            return trailingSeparator ? whole + u'/' : whole;
    }

    bool missing = false; // once a component is missing, nothing below it exists
    for (const QString &p : parts) {
        const QString joined = current == QLatin1String("/") ? current + p : current + u'/' + p;
        // The exact spelling is tried first, so a folder is listed only when that fails. With
        // "$InQ" present under /srv/q, "$inq\New\x" gives /srv/q/$InQ/New/x: the first name takes
        // the existing case, and the others are kept as given.
        if (missing || QFileInfo::exists(joined)) {
            current = joined;
            continue;
        }
        if (const auto match = findIgnoringCase(current, p)) {
            current = current == QLatin1String("/") ? current + *match : current + u'/' + *match;
        } else {
            current = joined;
            missing = true;
        }
    }
    if (trailingSeparator && !current.endsWith(u'/'))
        current += u'/';
    return current;
}

std::optional<QueueSharePath> splitQueueSharePath(const QString &windowsPath)
{
    if (!isSharePath(windowsPath))
        return std::nullopt;
    const QStringView rest = QStringView(windowsPath).mid(2);
    qsizetype sep = -1;
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (isShareSeparator(rest[i])) {
            sep = i;
            break;
        }
    // Refuses a path with no separator after the server (-1) and one with an empty server name
    // (0).
    if (sep <= 0)
        return std::nullopt;
    const QStringView afterServer = rest.mid(sep + 1);
    qsizetype shareEnd = afterServer.size();
    for (qsizetype i = 0; i < afterServer.size(); ++i)
        if (isShareSeparator(afterServer[i])) {
            shareEnd = i;
            break;
        }
    if (afterServer.left(shareEnd).compare(QLatin1String("$JQ"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QueueSharePath split;
    split.server = rest.left(sep).toString();
    // Tells "\\SRV\$JQ" (false) from "\\SRV\$JQ\" (true with an empty `inside`). For
    // "\\SRV\$JQ\$InQ\x.urf" both `sep` and `shareEnd` are 3, and `inside` is "$InQ\x.urf".
    split.hasInside = shareEnd < afterServer.size();
    if (split.hasInside)
        split.inside = afterServer.mid(shareEnd + 1).toString();
    return split;
}

std::optional<QStringList> shareComponents(QStringView inside)
{
    QStringList parts;
    // Empty input names the folder itself and gives an empty list, which callers must tell from
    // the refusal std::nullopt.
    if (inside.isEmpty())
        return parts;
    QStringView rest(inside);
    // Only one is dropped: "a\" gives "a", while "a\\" leaves an empty last component and is
    // refused, as is a lone separator.
    if (isShareSeparator(rest.back()))
        rest.chop(1); // one trailing separator names the folder itself
    qsizetype start = 0;
    // Runs one step past the end so that the last component, which has no separator after it, is
    // checked and added too.
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !isShareSeparator(rest[i]))
            continue;
        const QStringView p = rest.mid(start, i - start);
        if (p.isEmpty() || p == u"." || p == u"..")
            return std::nullopt;
        parts << p.toString();
        start = i + 1;
    }
    return parts;
}

} // namespace qv
