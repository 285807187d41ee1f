#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::peer {

// A real Samba server on the loopback interface, sharing a temporary folder as "$JQ"
// on a free port with one account; started by tests/peer/samba_share.sh and stopped
// when the object goes. Needs root: without it start() says why. The server also ends
// when this process does, however it ends (a crash, an abort, SIGKILL, a CTest time-out),
// so that a test that dies leaves no server behind: the script's watcher holds the
// reading end of a pipe only this object writes to.
class SambaServer
{
public:
    SambaServer();
    ~SambaServer();
    SambaServer(const SambaServer &) = delete;
    SambaServer &operator=(const SambaServer &) = delete;

    // Starts smbd; false with error() telling why (the test then fails with it).
    // `globalSettings` are added to the server's [global] section ("server max
    // protocol = NT1", ...).
    bool start(const QString &user = QStringLiteral("qvsmbtest"),
               const QString &password = QStringLiteral("Secret-42"),
               const QString &domain = QStringLiteral("QVTEST"), const QString &share = QStringLiteral("$JQ"),
               const QStringList &globalSettings = {});
    void stop();

    bool isRunning() const { return m_running; }
    // The smbd process that leads the server's session (0 while stopped).
    qint64 serverPid() const;
    // Where the server keeps its configuration, accounts and log.
    QString stateFolder() const { return m_state; }
    QString error() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString domain() const { return m_domain; }
    // The folder shared as "$JQ" (where a simulated server plays the queue).
    QString shareFolder() const { return m_share; }
    // "smb://127.0.0.1:PORT", the `ShareMap` value that sends a server name here.
    QString location() const;
    // The server's log, for failure messages.
    QString log() const;

    // Stops (or lets go on) every smbd process of this server: connections stay open
    // and nothing answers, as a server that hangs.
    void freeze(bool frozen);

    // Kills the processes that serve the clients' sessions, as a session that dies in
    // the middle of a call: the server itself stays up and takes new connections.
    // The number of sessions killed.
    int killSessions();
    // The processes that serve the clients' sessions now.
    QList<qint64> sessions() const;

    // Makes or changes an account of the running server (its password, also while the
    // server is frozen); the account may use the share. False with error() telling why.
    bool setAccount(const QString &user, const QString &password);
    // The user of each session the server holds now (as its status tool tells them).
    QStringList sessionUsers() const;
    // The server's whole log.
    QByteArray wholeLog() const;

    // A port nobody listens on now.
    static quint16 freePort();
    // The script that starts and stops the server.
    static QString scriptPath();

private:
    QTemporaryDir m_dir;
    QString m_share;
    QString m_state;
    QString m_user;
    QString m_password;
    QString m_domain;
    quint16 m_port = 0;
    bool m_running = false;
    QString m_error;
    int m_lifeline = -1; // the writing end; closing it (or dying) ends the server
};

} // namespace qv::peer
