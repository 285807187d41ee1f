/*
 * Runs a real smbd for tests by way of a shell script and lets them disturb it. start() picks a
 * port, runs the script and keeps the state folder the script prints; the pid, configuration and
 * logs are later read from that folder. Freezing, listing and killing sessions work on the process
 * tree below that pid. Most of this has an effect only between a successful start() and stop(),
 * which the destructor also calls.
 */
#include "samba_server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qv::peer {

namespace {

// Limits every run of the script and of smbstatus, not just starting. start() can use it up three
// times, once per attempt.
constexpr int StartLimitMs = 30000;

} // namespace

SambaServer::SambaServer()
{
    m_share = m_dir.path() + QStringLiteral("/share");
    QDir().mkpath(m_share);
}

SambaServer::~SambaServer()
{
    stop();
}

QString SambaServer::scriptPath()
{
    // The build has to define the macro as a quoted string, since QStringLiteral accepts only a
    // literal.
    return QStringLiteral(QV_SAMBA_SHARE_SCRIPT);
}

quint16 SambaServer::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free one. The probe closes on return, which leaves the
    // number free for smbd; 0 comes back if listening fails.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString SambaServer::location() const
{
    return QStringLiteral("smb://%1:%2").arg(host()).arg(m_port);
}

QString SambaServer::log() const
{
    QString text;
    for (const char *name : {"smbd.out", "smbd.log"}) {
        QFile f(m_state + u'/' + QLatin1String(name));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromLocal8Bit(f.readAll().right(4000));
    }
    return text;
}

// Ends a running server first, so it can be called again with other settings. On failure it
// returns false and m_error holds the reason from the last attempt.
bool SambaServer::start(const QString &user, const QString &password, const QString &domain, const QString &share,
                        const QStringList &globalSettings)
{
    stop();
    m_user = user;
    m_password = password;
    m_domain = domain;
    if (::geteuid() != 0) {
        m_error = QStringLiteral("smbd could not be started: run ./qv test as root, which installs samba");
        return false;
    }
    // The share must be reachable through its parents by the server's account.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);

    // Every attempt takes a new port and a new pipe, so a port that someone else took in the
    // meantime costs one attempt and not the whole start.
    for (int attempt = 0; attempt < 3 && !m_running; ++attempt) {
        m_port = freePort();
        // Both ends close on exec: no other child of this process (a helper, another
        // server's script) may hold the writing end, or the server would outlive us.
        int lifeline[2];
        if (::pipe2(lifeline, O_CLOEXEC) != 0) {
            m_error = QStringLiteral("smbd could not be started: no pipe (%1)").arg(qt_error_string(errno));
            return false;
        }
        const auto closeReadingEnd = qScopeGuard([&] { ::close(lifeline[0]); });
        // Dismissed only on success, when the descriptor moves to m_lifeline. On any other way out
        // of the attempt it closes, so whatever the script left behind sees the end of the pipe.
        auto closeWritingEnd = qScopeGuard([&] { ::close(lifeline[1]); });
        QProcess script;
        script.setProgram(QStringLiteral("/bin/bash"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_SAMBA_GLOBAL"), globalSettings.join(u'\n'));
        // A descriptor keeps its number across fork and exec, so the script can use the one named
        // here.
        env.insert(QStringLiteral("QV_SAMBA_LIFELINE_FD"), QString::number(lifeline[0]));
        script.setProcessEnvironment(env);
        // Only the script gets the reading end (after fork, before exec).
        script.setChildProcessModifier([fd = lifeline[0]] { ::fcntl(fd, F_SETFD, 0); });
        script.setArguments({scriptPath(), QStringLiteral("start"), m_share, QString::number(m_port), user, password,
                             domain, share});
        script.start();
        if (!script.waitForFinished(StartLimitMs)) {
            script.kill();
            script.waitForFinished();
            m_error = QStringLiteral("smbd could not be started: the start script did not finish");
            continue;
        }
        const QString out = QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
        if (script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0) {
            // On success the script's output is the path of the state folder, which the pid file,
            // the logs and smb.conf are looked up in.
            m_state = out;
            m_running = true;
            m_error.clear();
            closeWritingEnd.dismiss();
            m_lifeline = lifeline[1];
        } else {
            m_error = QStringLiteral("smbd could not be started: run ./qv test as root, which installs samba (%1)")
                          .arg(QString::fromLocal8Bit(script.readAllStandardError()).trimmed());
        }
    }
    return m_running;
}

namespace {

// The process and every process it started, read from /proc.
QList<qint64> processTree(qint64 pid)
{
    // The process itself comes first, so the list is not empty even if its children cannot be
    // read. The file reads like "12 15 "; the empty piece after the last blank converts to 0 and
    // is dropped.
    QList<qint64> all{pid};
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray &child : children.readAll().split(' '))
            if (const qint64 id = child.trimmed().toLongLong(); id > 0)
                all += processTree(id);
    return all;
}

} // namespace

qint64 SambaServer::serverPid() const
{
    QFile pidFile(m_state + QStringLiteral("/smbd.pid"));
    if (!m_running || !pidFile.open(QIODevice::ReadOnly))
        return 0;
    // Zero stands for no server. Negative numbers are raised to it as well, because kill() would
    // take them for a process group.
    return std::max<qint64>(pidFile.readAll().trimmed().toLongLong(), 0);
}

void SambaServer::freeze(bool frozen)
{
    const qint64 pid = serverPid();
    if (pid <= 0)
        return;
    // The whole tree is signalled, since stopping the main process alone would leave the session
    // processes answering clients.
    for (const qint64 id : processTree(pid))
        ::kill(pid_t(id), frozen ? SIGSTOP : SIGCONT);
}

QList<qint64> SambaServer::sessions() const
{
    QList<qint64> found;
    const qint64 pid = serverPid();
    if (pid <= 0)
        return found;
    // The server's own helpers have names of their own; a session's process is "smbd".
    for (const qint64 id : processTree(pid)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(id));
        if (id != pid && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "smbd")
            found << id;
    }
    return found;
}

int SambaServer::killSessions()
{
    // The main server is not in this list, so it keeps running and can take new connections.
    const QList<qint64> ids = sessions();
    for (const qint64 id : ids)
        ::kill(pid_t(id), SIGKILL);
    return int(ids.size());
}

bool SambaServer::setAccount(const QString &user, const QString &password)
{
    if (!m_running) {
        m_error = QStringLiteral("the server does not run");
        return false;
    }
    QProcess script;
    script.start(QStringLiteral("/bin/bash"), {scriptPath(), QStringLiteral("account"), m_share, user, password});
    if (!script.waitForFinished(StartLimitMs) || script.exitStatus() != QProcess::NormalExit
        || script.exitCode() != 0) {
        m_error = QStringLiteral("the account %1 could not be set: %2")
                      .arg(user, QString::fromLocal8Bit(script.readAllStandardError()).trimmed());
        return false;
    }
    // Keeps the remembered password in step when the account is the one the server was started
    // with; other accounts leave it alone.
    if (user == m_user)
        m_password = password;
    return true;
}

QStringList SambaServer::sessionUsers() const
{
    QProcess status;
    status.start(QStringLiteral("smbstatus"), {QStringLiteral("--configfile=") + m_state + QStringLiteral("/smb.conf"),
                                               QStringLiteral("--brief")});
    status.waitForFinished(StartLimitMs);
    // "PID Username Group Machine ..." rows under a line of dashes.
    QStringList users;
    // Skips the headings: rows count only after the dashes. A row such as "812 anna users" gives
    // anna, and a blank line has too few columns.
    bool rows = false;
    for (const QByteArray &line : status.readAllStandardOutput().split('\n')) {
        if (line.startsWith("----")) {
            rows = true;
            continue;
        }
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (rows && columns.size() >= 2)
            users << QString::fromLocal8Bit(columns[1]);
    }
    return users;
}

QByteArray SambaServer::wholeLog() const
{
    QFile f(m_state + QStringLiteral("/smbd.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SambaServer::stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (!m_running)
        return;
    // A process halted by SIGSTOP does not act on an ordinary request to end until it is
    // continued. This has to come before m_running is cleared, because freeze() finds no pid
    // without it.
    freeze(false);
    QProcess script;
    script.start(QStringLiteral("/bin/bash"), {scriptPath(), QStringLiteral("stop"), m_share});
    script.waitForFinished(StartLimitMs);
    m_running = false;
    // Stopped already: the watcher finds its server gone and ends.
    ::close(m_lifeline);
    m_lifeline = -1;
}

} // namespace qv::peer
