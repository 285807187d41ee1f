/*
 * Keeps one process-wide map from identifiers to factories, which registration changes and
 * create() reads to make each object. The map has no lock, so callers on several threads must take
 * turns.
 */
#include "platform/local_server_task.h"

#include "platform/qv_error.h"

#include <QHash>

namespace qv::LocalServerFactory {

namespace {
QHash<QString, Factory> &factories()
{
    // Built on first use, so it is ready even for a registration made during static
    // initialisation.
    static QHash<QString, Factory> map;
    return map;
}

QString key(const QString &progId)
{
    // Programmatic identifiers are not case sensitive.
    return progId.toLower();
}
} // namespace

void registerFactory(const QString &progId, Factory factory)
{
    // Registering an identifier again, in whatever case, replaces its earlier factory.
    if (factory)
        factories().insert(key(progId), std::move(factory));
    else
        factories().remove(key(progId));
}

bool isRegistered(const QString &progId)
{
    return factories().contains(key(progId));
}

std::unique_ptr<LocalServerTask> create(const QString &progId)
{
    // 429 is the number Windows gives an object that cannot be created.
    const auto it = factories().constFind(key(progId));
    if (it == factories().constEnd() || !*it)
        throw QvError(QStringLiteral("The automation object \"") + progId + QStringLiteral("\" is not installed on this computer."), 429);
    std::unique_ptr<LocalServerTask> object = (*it)();
    // A factory may return null; that is reported like a missing one, so callers never receive
    // null.
    if (!object)
        throw QvError(QStringLiteral("The automation object \"") + progId + QStringLiteral("\" is not installed on this computer."), 429);
    return object;
}

} // namespace qv::LocalServerFactory
