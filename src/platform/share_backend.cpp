/*
 * Picks the process-wide share backend and supplies the behaviour a backend inherits unless it
 * overrides it. An installed backend takes precedence over the built-in router, and batch reads
 * fall back to one read() per file.
 */
#include "platform/share_backend.h"

#include "platform/qv_error.h"

#include "platform/smb/smb_share_router.h"

namespace qv {

namespace {

ShareBackend *&currentBackend()
{
    static ShareBackend *backend = nullptr;
    return backend;
}

} // namespace

ShareBackend &ShareBackend::instance()
{
    if (ShareBackend *b = currentBackend())
        return *b;
    // Built on the first call that finds nothing installed, then kept for later ones.
    static ShareRouter defaultBackend;
    return defaultBackend;
}

void ShareBackend::setInstance(ShareBackend *backend)
{
    currentBackend() = backend;
}

QString ShareBackend::connectFailure(const QString &) const
{
    return QString();
}

QList<std::optional<QByteArray>> ShareBackend::readEach(const QStringList &paths, qint64 maxBytes)
{
    return readEachInTurn(paths, [&](const QString &path) { return read(path, 0, maxBytes); });
}

QList<std::optional<QByteArray>> ShareBackend::readEachInTurn(const QStringList &paths,
                                                              const std::function<QByteArray(const QString &)> &read)
{
    QList<std::optional<QByteArray>> files;
    files.reserve(paths.size());
    for (const QString &path : paths) {
        try {
            files.append(read(path));
        } catch (const QvError &) {
            // The empty entry keeps results aligned with `paths`. Only QvError is absorbed; other
            // exceptions end the whole batch.
            files.append(std::nullopt);
        }
    }
    return files;
}

} // namespace qv
