#pragma once

#include "core/app_info.h"
#include "platform/local_socket.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;

namespace qv {

// One running workstation per user: a second start finds the first through a local
// socket, hands it its command line and ends; the first opens the named files as if
// they had been on its own command line.
//
// Wire format, one frame per message, both numbers 32-bit little-endian:
//   dwData, length, then `length` bytes of UTF-8 text (no terminating NUL).
// dwData 3 carries a command line; any other value is ignored. The running instance
// answers every frame with an empty frame (dwData 0) once it has handled it, so the
// sender knows the files are open before it ends. Connecting alone brings the
// running instance to the front. A command line longer than one frame may hold goes
// in several frames of whole names, one after the other on the same connection.
inline constexpr quint32 CopyDataCommandLine = 3;
// The longest text of one frame; a longer length marks a sender that is not ours.
inline constexpr qsizetype MaxCopyDataPayload = 1024 * 1024;

// The per-user endpoint for an instance title: a socket in the user's runtime folder,
// or a user-specific name in the temporary folder when there is none.
QString instanceServerName(const QString &instanceTitle = AppInfo::instanceTitle());

QByteArray packCopyData(quint32 dwData, const QByteArray &payload);

// The UTF-8 texts of the frames that carry `line`: the line itself when it fits in
// one, else its names in order, as written, joined by blanks, as many to a frame as
// fit in `maxPayload` bytes. A name longer than a frame can be no file's and is left
// out.
QList<QByteArray> CommandLineFrames(const QString &line, qsizetype maxPayload = MaxCopyDataPayload);

// ---- command lines -------------------------------------------------------------

// True for a token that is exactly "/L" in any case once its quotes are stripped.
// (Only a whole token counts: a path such as /home/lisa holds "/l" as well.)
bool IsLockToken(const QString &token);

struct CommandLineItems
{
    bool lockOptions = false; // a "/L" token was present
    QStringList files;        // the other tokens, quotes stripped, in order
};
// Splits a command line as the main window opens it.
CommandLineItems SplitCommandLine(const QString &line);

// Joins program arguments into one command line; an argument holding a blank or a
// tab (or an empty one) is put in double quotes.
QString JoinCommandLine(const QStringList &arguments);

// Rewrites every relative path of a command line against `workingDirectory`, so the
// running instance (which has a folder of its own) opens the files the user meant.
// "/L" and absolute paths stay as they are; a path with a blank keeps or gets quotes.
QString MakePathsAbsolute(const QString &line, const QString &workingDirectory);

// ---- the endpoint --------------------------------------------------------------

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString &serverName = instanceServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    QString serverName() const { return m_serverName; }

    // Second start: connects to a running instance (which comes to the front).
    // 1 when one was found, 0 when none.
    int ActivatePrevInstance(int timeoutMs = 3000);

    // Sends a non-empty text to the instance found by ActivatePrevInstance and
    // returns once it was handled; nothing for an empty text. Gives up when a frame
    // is not handled within `timeoutMs` (a long line in several frames waits that
    // long for each, so a running instance that is still opening files is not left).
    // Never fails loudly: the second start ends anyway.
    void SendToRunningInstance(const QString &text, int timeoutMs = 30000);

    // First start: takes the endpoint. An endpoint left behind by an instance that
    // was killed is removed and taken over; starters that find it at the same time
    // take turns on a lock file beside it, so only one of them does. False when a
    // live instance holds it.
    bool listen();
    bool isListening() const;

    // From now on received command lines go to the main window's ExecuteIPC; lines
    // that arrived while the main window was loading are delivered now, in order.
    void HookMainWindow();
    void UnhookMainWindow();

    // Unpacks one received frame: a command line (dwData 3) is cut at its first NUL
    // and goes to the main window (or waits for the hook); any other dwData is
    // ignored.
    void ReceiveCopyData(quint32 dwData, const QByteArray &data);

    // The relay of this process, set by the start routine (not owned).
    static SingleInstance *current();
    static void setCurrent(SingleInstance *instance);

Q_SIGNALS:
    // A second start connected: bring the main window to the front.
    void activationRequested();
    // A command line arrived (already cut at its first NUL).
    void commandLineReceived(const QString &line);

private:
    void acceptConnections();
    void retryAccepting();
    void readFrames(LocalConnection *connection);
    void deliver(const QString &line);
    bool endpointIsOurs() const;

    QString m_serverName;
    FileDescriptor m_listener;
    FileIdentity m_socketFile; // the file made by listen(), to remove only that one
    QSocketNotifier *m_acceptNotifier = nullptr;
    QTimer *m_acceptRetry = nullptr;
    FileDescriptor m_peer; // the running instance, on a second start
    bool m_hooked = false;
    QStringList m_pending;
};

// A second start's whole job: when an instance is running, hands it `arguments`
// (without the program name; relative paths made absolute against
// `workingDirectory`) and returns true; the caller then ends. False when no
// instance runs.
bool HandOffToRunningInstance(const QStringList &arguments, const QString &workingDirectory,
                              const QString &serverName = instanceServerName());

// Called by the main window while it loads and unloads: attach and detach the relay
// of this process (no-ops when there is none).
void HookMainWindow();
void UnhookMainWindow();

} // namespace qv
