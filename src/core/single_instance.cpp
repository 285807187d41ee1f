#include "core/single_instance.h"

#include "core/common_helpers.h"
#include "core/ports/main_window_port.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtEndian>

#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qv {

namespace {

constexpr int HeaderSize = 8;
// A command line is a few paths; anything bigger is not from a second start.
constexpr quint32 MaxPayload = 1024 * 1024;

SingleInstance *&currentRelay()
{
    static SingleInstance *relay = nullptr;
    return relay;
}

QString userTag()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER"));
#endif
}

// The file system path behind a local server name.
QString socketPath(const QString &serverName)
{
    if (QDir::isAbsolutePath(serverName))
        return serverName;
    return QDir::tempPath() + QLatin1Char('/') + serverName;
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

bool IsLockToken(const QString &token)
{
    QString t = token;
    StripQuotes(t);
    return t.compare(QLatin1String("/L"), Qt::CaseInsensitive) == 0;
}

CommandLineItems SplitCommandLine(const QString &line)
{
    CommandLineItems items;
    QString rest = line;
    QString token;
    while (TakeFirstToken(rest, token)) {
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
    QString rest = line;
    QString token;
    const QDir base(workingDirectory);
    while (TakeFirstToken(rest, token)) {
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

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent), m_serverName(serverName)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    if (currentRelay() == this)
        currentRelay() = nullptr;
    if (m_peer) {
        m_peer->abort();
        delete m_peer;
    }
    m_server.close();
}

bool SingleInstance::endpointIsOurs() const
{
#ifdef Q_OS_UNIX
    // In the shared temporary folder another user could have planted the name; never
    // hand our file names to a socket we do not own.
    const QFileInfo info(socketPath(m_serverName));
    return !info.exists() || info.ownerId() == ::getuid();
#else
    return true;
#endif
}

int SingleInstance::ActivatePrevInstance(int timeoutMs)
{
    if (m_peer) {
        m_peer->abort();
        delete m_peer;
        m_peer = nullptr;
    }
    if (!endpointIsOurs())
        return 0;
    auto *socket = new QLocalSocket;
    socket->connectToServer(m_serverName);
    if (!socket->waitForConnected(timeoutMs)) {
        delete socket;
        return 0;
    }
    m_peer = socket;
    return 1;
}

void SingleInstance::SendToRunningInstance(const QString &text, int timeoutMs)
{
    if (text.isEmpty() || !m_peer || m_peer->state() != QLocalSocket::ConnectedState)
        return;
    m_peer->write(packCopyData(CopyDataCommandLine, text.toUtf8()));
    if (!m_peer->waitForBytesWritten(timeoutMs))
        return;
    // Wait for the answer: the running instance has opened the files by then.
    QByteArray answer;
    while (answer.size() < HeaderSize) {
        if (m_peer->bytesAvailable() == 0 && !m_peer->waitForReadyRead(timeoutMs))
            return;
        answer += m_peer->readAll();
    }
}

bool SingleInstance::listen()
{
    if (m_server.isListening())
        return true;
    if (!endpointIsOurs())
        return false;
    // The name may be held by a live instance, or by the socket file of one that was
    // killed; only a live one answers. (Listening would silently replace the socket
    // of a live instance, so ask first.)
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

bool SingleInstance::isListening() const
{
    return m_server.isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty("qvBuffer", QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Q_EMIT activationRequested();
        if (socket->bytesAvailable() > 0)
            readFrames(socket);
    }
}

void SingleInstance::readFrames(QLocalSocket *socket)
{
    // The buffer lives on the socket, written back before each delivery: opening
    // files may run a nested event loop that calls this again for the same socket.
    QPointer<QLocalSocket> guard(socket);
    socket->setProperty("qvBuffer", socket->property("qvBuffer").toByteArray() + socket->readAll());
    for (;;) {
        QByteArray buffer = socket->property("qvBuffer").toByteArray();
        if (buffer.size() < HeaderSize)
            return;
        const quint32 dwData = qFromLittleEndian<quint32>(buffer.constData());
        const quint32 length = qFromLittleEndian<quint32>(buffer.constData() + 4);
        if (length > MaxPayload) {
            socket->abort();
            return;
        }
        if (quint32(buffer.size() - HeaderSize) < length)
            return;
        const QByteArray payload = buffer.mid(HeaderSize, length);
        buffer.remove(0, HeaderSize + qsizetype(length));
        socket->setProperty("qvBuffer", buffer);
        if (dwData == CopyDataCommandLine)
            deliver(TrimAtNull(QString::fromUtf8(payload)));
        if (!guard) // the sender went away meanwhile
            return;
        socket->write(packCopyData(0, {}));
        socket->flush();
    }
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
