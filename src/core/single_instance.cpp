#include "core/single_instance.h"

#include "core/common_helpers.h"
#include "core/ports/main_window_port.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace qv {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "qv.instance")

constexpr int HeaderSize = 8;
// Out of descriptors or memory, a connection waits in the queue this long before the
// next try; a starter waits this long at most for others that check the name.
constexpr int AcceptRetryMs = 100;
constexpr int EndpointLockWaitMs = 5000;

SingleInstance *&currentRelay()
{
    static SingleInstance *relay = nullptr;
    return relay;
}

QString userTag()
{
    return QString::number(::getuid());
}

// The file system path behind a local server name.
QString socketPath(const QString &serverName)
{
    if (QDir::isAbsolutePath(serverName))
        return serverName;
    return QDir::tempPath() + QLatin1Char('/') + serverName;
}

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The tokens of a command line as TakeFirstToken finds them (separated by blanks and
// tabs, a blank between double quotes belongs to the token, the quotes too), in one
// pass: the line of a start with a whole folder's files can hold tens of thousands.
QList<QStringView> commandLineTokens(QStringView line)
{
    QList<QStringView> tokens;
    const qsizetype size = line.size();
    qsizetype pos = 0;
    while (pos < size) {
        while (pos < size && isBlankOrTab(line[pos]))
            ++pos;
        const qsizetype start = pos;
        bool inQuotes = false;
        for (; pos < size; ++pos) {
            const QChar c = line[pos];
            if (c == u'"')
                inQuotes = !inQuotes;
            else if (!inQuotes && isBlankOrTab(c))
                break;
        }
        if (pos > start)
            tokens.append(line.sliced(start, pos - start));
    }
    return tokens;
}

} // namespace

QString instanceServerName(const QString &instanceTitle)
{
    QString safe;
    for (QChar c : instanceTitle)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')) && c.unicode() < 128
                    ? c
                    : QLatin1Char('_');
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return runtime + QLatin1Char('/') + safe + QStringLiteral(".instance");
    return safe + QLatin1Char('-') + userTag();
}

QByteArray packCopyData(quint32 dwData, const QByteArray &payload)
{
    QByteArray frame(HeaderSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(dwData, frame.data());
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data() + 4);
    frame += payload;
    return frame;
}

QList<QByteArray> CommandLineFrames(const QString &line, qsizetype maxPayload)
{
    const QByteArray whole = line.toUtf8();
    if (whole.size() <= maxPayload)
        return {whole};
    QList<QByteArray> frames;
    QByteArray frame;
    for (QStringView token : commandLineTokens(line)) {
        const QByteArray name = token.toUtf8();
        if (name.size() > maxPayload) {
            qCWarning(lcInstance, "A name of %lld bytes on the command line was left out: no file has one so long",
                      qlonglong(name.size()));
            continue;
        }
        if (!frame.isEmpty() && frame.size() + 1 + name.size() > maxPayload)
            frames.append(std::exchange(frame, {}));
        if (!frame.isEmpty())
            frame += ' ';
        frame += name;
    }
    if (!frame.isEmpty())
        frames.append(frame);
    return frames;
}

bool IsLockToken(const QString &token)
{
    QString t = token;
    StripQuotes(t);
    return t.compare(QLatin1String("/L"), Qt::CaseInsensitive) == 0;
}

CommandLineItems SplitCommandLine(const QString &line)
{
    CommandLineItems items;
    for (QStringView view : commandLineTokens(line)) {
        QString token = view.toString();
        if (IsLockToken(token)) {
            items.lockOptions = true;
            continue;
        }
        StripQuotes(token);
        items.files.append(token);
    }
    return items;
}

QString JoinCommandLine(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &a : arguments) {
        if (a.isEmpty() || a.contains(QLatin1Char(' ')) || a.contains(QLatin1Char('\t')))
            parts.append(QLatin1Char('"') + a + QLatin1Char('"'));
        else
            parts.append(a);
    }
    return parts.join(QLatin1Char(' '));
}

QString MakePathsAbsolute(const QString &line, const QString &workingDirectory)
{
    QStringList out;
    const QDir base(workingDirectory);
    for (QStringView view : commandLineTokens(line)) {
        const QString token = view.toString();
        QString path = token;
        StripQuotes(path);
        const bool quoted = path != token;
        if (IsLockToken(token) || path.isEmpty() || path == QLatin1String("\"\"") || !QDir::isRelativePath(path)) {
            out.append(token);
            continue;
        }
        const QString absolute = QDir::cleanPath(base.absoluteFilePath(path));
        if (quoted || absolute.contains(QLatin1Char(' ')) || absolute.contains(QLatin1Char('\t')))
            out.append(QLatin1Char('"') + absolute + QLatin1Char('"'));
        else
            out.append(absolute);
    }
    return out.join(QLatin1Char(' '));
}

// ---- SingleInstance -------------------------------------------------------------

namespace {

// Set on a connection while its frames are being handled (see readFrames).
constexpr char HandlingProperty[] = "qvHandlingFrames";

bool isHandling(const LocalConnection *connection)
{
    return connection->property(HandlingProperty).toBool();
}

} // namespace

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent), m_serverName(serverName)
{
}

SingleInstance::~SingleInstance()
{
    if (currentRelay() == this)
        currentRelay() = nullptr;
    m_peer.reset();
    if (m_listener.isValid()) {
        m_acceptNotifier->setEnabled(false);
        // Only our own socket file: a later instance may have taken the name over.
        const QString path = socketPath(m_serverName);
        if (fileIdentity(path) == m_socketFile)
            ::unlink(QFile::encodeName(path).constData());
        m_listener.reset();
    }
}

bool SingleInstance::endpointIsOurs() const
{
    // In the shared temporary folder another user could have planted the name; never
    // hand our file names to a socket we do not own.
    const QFileInfo info(socketPath(m_serverName));
    return !info.exists() || info.ownerId() == ::getuid();
}

int SingleInstance::ActivatePrevInstance(int timeoutMs)
{
    m_peer.reset();
    if (!endpointIsOurs())
        return 0;
    FileDescriptor peer = connectLocal(socketPath(m_serverName), QDeadlineTimer(timeoutMs));
    if (!peer.isValid() || !peerIsThisUser(peer.get()))
        return 0;
    m_peer = std::move(peer);
    return 1;
}

void SingleInstance::SendToRunningInstance(const QString &text, int timeoutMs)
{
    if (text.isEmpty() || !m_peer.isValid())
        return;
    for (const QByteArray &payload : CommandLineFrames(text)) {
        const QDeadlineTimer deadline(timeoutMs);
        if (!writeAll(m_peer.get(), packCopyData(CopyDataCommandLine, payload), deadline))
            return;
        // Wait for the answer: the running instance has opened the files by then.
        if (!readExactly(m_peer.get(), HeaderSize, deadline))
            return;
    }
}

bool SingleInstance::listen()
{
    if (m_listener.isValid())
        return true;
    if (!endpointIsOurs())
        return false;
    // The name may be held by a live instance, or by the socket file of one that was
    // killed; only a live one answers. A name nobody answers at for another reason
    // (a full backlog, no access) is not taken over.
    const QString path = socketPath(m_serverName);
    // Held from the probe through the listen: two starters that both found a stale
    // file would otherwise both remove it, the later one its successor's new socket,
    // and both would listen.
    const FileDescriptor lock = lockExclusive(path + QStringLiteral(".lock"), QDeadlineTimer(EndpointLockWaitMs));
    if (!lock.isValid())
        return false;
    int error = 0;
    if (connectLocal(path, QDeadlineTimer(1000), &error).isValid())
        return false;
    if (error == ECONNREFUSED)
        ::unlink(QFile::encodeName(path).constData());
    else if (error != ENOENT)
        return false;
    std::optional<LocalListener> listener = listenLocal(path);
    if (!listener)
        return false;
    m_listener = std::move(listener->fd);
    m_socketFile = listener->file;
    m_acceptNotifier = new QSocketNotifier(m_listener.get(), QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    m_acceptRetry = new QTimer(this);
    m_acceptRetry->setSingleShot(true);
    m_acceptRetry->setInterval(AcceptRetryMs);
    connect(m_acceptRetry, &QTimer::timeout, this, &SingleInstance::retryAccepting);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_listener.isValid();
}

void SingleInstance::acceptConnections()
{
    for (;;) {
        int error = 0;
        FileDescriptor fd = acceptLocal(m_listener.get(), &error);
        if (!fd.isValid()) {
            if (error != 0) {
                // Out of descriptors or memory (EMFILE, ENFILE, ENOBUFS, ENOMEM): the
                // connection stays queued, and the notifier would report it again at
                // once, for as long as the shortage lasts. Rest, then try again.
                m_acceptNotifier->setEnabled(false);
                m_acceptRetry->start();
            }
            return;
        }
        auto *connection = new LocalConnection(std::move(fd), this);
        // A frame at a time: while one is handled (which can take a nested event loop)
        // the next waits in the socket, not in memory.
        connection->setReadLimit(HeaderSize + MaxCopyDataPayload);
        connect(connection, &LocalConnection::readyRead, this, [this, connection] { readFrames(connection); });
        // While its frames are handled the connection stays: readFrames frees it after.
        connect(connection, &LocalConnection::disconnected, connection, [connection] {
            if (!isHandling(connection))
                connection->deleteLater();
        });
        Q_EMIT activationRequested();
    }
}

void SingleInstance::retryAccepting()
{
    m_acceptNotifier->setEnabled(true);
    acceptConnections();
}

void SingleInstance::readFrames(LocalConnection *connection)
{
    // Opening the files of a frame may run a nested event loop that reads more of the
    // same connection and calls here again: that call only leaves the bytes in the
    // buffer, and this one carries on with them, so frames are handled one at a time,
    // in order, and a sender that left meanwhile still has its earlier frames handled.
    if (isHandling(connection))
        return;
    QPointer<LocalConnection> guard(connection);
    connection->setProperty(HandlingProperty, true);
    const auto done = qScopeGuard([&guard] {
        if (!guard)
            return;
        guard->setProperty(HandlingProperty, false);
        if (!guard->isOpen())
            guard->deleteLater();
    });
    for (;;) {
        const QByteArray &buffer = connection->received();
        if (buffer.size() < HeaderSize)
            return;
        const quint32 dwData = qFromLittleEndian<quint32>(buffer.constData());
        const quint32 length = qFromLittleEndian<quint32>(buffer.constData() + 4);
        if (length > quint32(MaxCopyDataPayload)) {
            connection->abort();
            return;
        }
        if (quint32(buffer.size() - HeaderSize) < length)
            return;
        const QByteArray payload = buffer.mid(HeaderSize, length);
        connection->take(HeaderSize + qsizetype(length));
        ReceiveCopyData(dwData, payload);
        if (!guard) // freed meanwhile: the relay itself went away
            return;
        connection->write(packCopyData(0, {}));
    }
}

void SingleInstance::ReceiveCopyData(quint32 dwData, const QByteArray &data)
{
    if (dwData != CopyDataCommandLine)
        return;
    deliver(TrimAtNull(QString::fromUtf8(data)));
}

void SingleInstance::deliver(const QString &line)
{
    Q_EMIT commandLineReceived(line);
    if (!m_hooked) {
        m_pending.append(line);
        return;
    }
    if (MainWindowPort *window = MainWindowPort::instance())
        window->ExecuteIPC(line);
}

void SingleInstance::HookMainWindow()
{
    m_hooked = true;
    const QStringList pending = std::exchange(m_pending, {});
    MainWindowPort *window = MainWindowPort::instance();
    for (const QString &line : pending) {
        if (window)
            window->ExecuteIPC(line);
    }
}

void SingleInstance::UnhookMainWindow()
{
    m_hooked = false;
    m_pending.clear();
}

SingleInstance *SingleInstance::current()
{
    return currentRelay();
}

void SingleInstance::setCurrent(SingleInstance *instance)
{
    currentRelay() = instance;
}

bool HandOffToRunningInstance(const QStringList &arguments, const QString &workingDirectory, const QString &serverName)
{
    SingleInstance instance(serverName);
    if (instance.ActivatePrevInstance() != 1)
        return false;
    instance.SendToRunningInstance(MakePathsAbsolute(JoinCommandLine(arguments), workingDirectory));
    return true;
}

void HookMainWindow()
{
    if (SingleInstance *relay = SingleInstance::current())
        relay->HookMainWindow();
}

void UnhookMainWindow()
{
    if (SingleInstance *relay = SingleInstance::current())
        relay->UnhookMainWindow();
}

} // namespace qv
