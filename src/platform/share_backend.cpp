#include "platform/share_backend.h"

#include "platform/registry_settings.h"

#include <QDir>
#include <QFileInfo>

#include <dirent.h>

namespace qv {

namespace {

ShareBackend *&currentBackend()
{
    static ShareBackend *backend = nullptr;
    return backend;
}

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

QString serverKey(const QString &server)
{
    return server.toUpper();
}

// True when the folder can be opened for listing (the share's "find first file").
bool canList(const QString &folder)
{
    DIR *d = ::opendir(QFile::encodeName(folder).constData());
    if (!d)
        return false;
    ::closedir(d);
    return true;
}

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

ShareBackend &ShareBackend::instance()
{
    if (ShareBackend *b = currentBackend())
        return *b;
    static MappedFolderShareBackend defaultBackend;
    return defaultBackend;
}

void ShareBackend::setInstance(ShareBackend *backend)
{
    currentBackend() = backend;
}

bool isSharePath(const QString &windowsPath)
{
    return windowsPath.size() >= 2 && isSeparator(windowsPath[0]) && isSeparator(windowsPath[1]);
}

std::optional<QString> resolveLocalComponents(const QString &base, const QString &relative)
{
    QString current = base;
    while (current.size() > 1 && current.endsWith(u'/'))
        current.chop(1);
    if (relative.isEmpty())
        return current;

    QStringList parts;
    QString part;
    for (QChar c : relative) {
        if (isSeparator(c)) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part; // empty when the path ends in a separator
    const bool trailingSeparator = parts.last().isEmpty();
    if (trailingSeparator)
        parts.removeLast();

    bool missing = false; // once a component is missing, nothing below it exists
    for (const QString &p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return std::nullopt;
        const QString joined = current == QLatin1String("/") ? current + p : current + u'/' + p;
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

MappedFolderShareBackend::MappedFolderShareBackend(FolderLookup lookup)
    : m_lookup(std::move(lookup))
{
    if (!m_lookup)
        m_lookup = &MappedFolderShareBackend::settingsLookup;
}

MappedFolderShareBackend::~MappedFolderShareBackend() = default;

QString MappedFolderShareBackend::settingsLookup(const QString &server)
{
    // Registry value names ignore case, so a server is found however it is spelled.
    const RegistryStore store(RegistryScope::User, RegistryStore::WorkstationProduct);
    const QString section = QStringLiteral("ShareMap");
    if (store.valueCount(section) > MaxListedRegSettings)
        return {};
    const QList<RegValue> rows = store.values(section);
    for (const RegValue &row : rows)
        if (row.name.compare(server, Qt::CaseInsensitive) == 0)
            return row.value.toString();
    return {};
}

QString MappedFolderShareBackend::mappedFolder(const QString &server) const
{
    if (server.isEmpty())
        return {};
    return m_lookup(server);
}

int MappedFolderShareBackend::connect(const QString &server, const QString &password, const QString &user)
{
    const QString folder = mappedFolder(server);
    if (folder.isEmpty())
        return ShareError::BadNetPath;
    if (!QFileInfo(folder).isDir())
        return ShareError::BadNetName;
    if (!canList(folder))
        return ShareError::AccessDenied;

    const QString key = serverKey(server);
    auto it = m_connections.find(key);
    if (it != m_connections.end() && it->count > 0 && it->user.compare(user, Qt::CaseInsensitive) != 0)
        return ShareError::SessionCredentialConflict;
    if (m_guard) {
        if (const int refused = m_guard->checkLogon(server, user, password))
            return refused;
    }
    Connection &c = m_connections[key];
    c.user = user;
    ++c.count;
    return ShareError::Success;
}

bool MappedFolderShareBackend::disconnect(const QString &server, bool force)
{
    auto it = m_connections.find(serverKey(server));
    if (it == m_connections.end() || it->count <= 0)
        return false;
    if (force || --it->count <= 0)
        m_connections.erase(it);
    return true;
}

int MappedFolderShareBackend::connectionCount(const QString &server) const
{
    const auto it = m_connections.constFind(serverKey(server));
    return it == m_connections.constEnd() ? 0 : it->count;
}

std::optional<QString> MappedFolderShareBackend::toLocal(const QString &windowsPath) const
{
    if (windowsPath.isEmpty())
        return std::nullopt;

    if (!isSharePath(windowsPath)) {
        // A queue path as this computer names it: only absolute local paths.
        if (!isSeparator(windowsPath[0]))
            return std::nullopt;
        return resolveLocalComponents(QStringLiteral("/"), windowsPath.mid(1));
    }

    // "\\SERVER\SHARE[\rest]"
    const QString rest = windowsPath.mid(2);
    qsizetype sep = -1;
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (isSeparator(rest[i])) {
            sep = i;
            break;
        }
    if (sep <= 0)
        return std::nullopt;
    const QString server = rest.left(sep);
    QString afterServer = rest.mid(sep + 1);
    qsizetype shareEnd = afterServer.size();
    for (qsizetype i = 0; i < afterServer.size(); ++i)
        if (isSeparator(afterServer[i])) {
            shareEnd = i;
            break;
        }
    const QString share = afterServer.left(shareEnd);
    if (share.compare(QLatin1String("$JQ"), Qt::CaseInsensitive) != 0)
        return std::nullopt;

    const QString folder = mappedFolder(server);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    if (m_guard && m_guard->needsConnection(server) && connectionCount(server) == 0)
        return std::nullopt;

    const QString inside = afterServer.mid(shareEnd + 1);
    auto local = resolveLocalComponents(QDir(folder).absolutePath(), inside);
    if (local && shareEnd < afterServer.size() && inside.isEmpty() && !local->endsWith(u'/'))
        *local += u'/';
    return local;
}

} // namespace qv
