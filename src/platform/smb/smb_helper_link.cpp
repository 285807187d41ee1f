#include "platform/smb/smb_helper_link.h"

#include "platform/detached_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef QV_INSTALL_BIN_TO_SMB_HELPER
#error "QV_INSTALL_BIN_TO_SMB_HELPER must be given by the build"
#endif

Q_DECLARE_LOGGING_CATEGORY(lcSmbClient)

namespace qv {

using namespace smbhelper;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the application's thread waits at most between two rounds of events.
constexpr auto PaintSlice = milliseconds(10);
// How long it goes at most without processing events while it makes many quick calls
// one after another (a listing of thousands of files).
constexpr auto PumpInterval = milliseconds(50);

thread_local Clock::time_point lastPump = Clock::now();

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void pumpEvents()
{
    lastPump = Clock::now();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void pumpIfDue()
{
    if (onApplicationThread() && Clock::now() - lastPump >= PumpInterval)
        pumpEvents();
}

// The threads the links start besides the callers' own (probes, and the collecting of
// ended helpers). They are ended and joined when the program ends, before static objects
// are destroyed: a thread still running then would reach objects already gone. Once the
// program ends no thread is started; the caller does the work itself or leaves it.
class BackgroundThreads
{
public:
    static BackgroundThreads &instance()
    {
        // Never destroyed: link destructors still ask it at static destruction.
        static BackgroundThreads *const threads = new BackgroundThreads;
        return *threads;
    }

    // Runs `work` on a thread of its own; false when the program is ending or no thread
    // could be started.
    bool start(std::function<void()> work)
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        sweep();
        auto done = std::make_shared<std::atomic<bool>>(false);
        try {
            m_threads.push_back({std::thread([work = std::move(work), done] {
                                     work();
                                     *done = true;
                                 }),
                                 done});
        } catch (const std::system_error &) {
            return false;
        }
        return true;
    }

    bool stopping() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    // A helper a background thread waits for: killed when the program ends, so that
    // the wait ends at once.
    void hold(pid_t pid)
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            ::kill(pid, SIGKILL);
        m_held.push_back(pid);
    }
    void release(pid_t pid)
    {
        const std::lock_guard lock(m_mutex);
        std::erase(m_held, pid);
    }

private:
    struct Running
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    BackgroundThreads()
    {
        lcSmbClient(); // made now, so that it outlives the threads
        std::atexit([] { instance().stop(); });
    }

    void stop()
    {
        std::list<Running> threads;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            for (const pid_t pid : m_held)
                ::kill(pid, SIGKILL);
            threads.swap(m_threads);
        }
        for (Running &r : threads)
            r.thread.join();
    }

    // Joins the threads that have ended.
    void sweep()
    {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (*it->done) {
                it->thread.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    mutable std::mutex m_mutex;
    std::list<Running> m_threads;
    std::vector<pid_t> m_held;
    bool m_stopping = false;
};

// Collects an ended helper on a thread of its own, so that no caller waits for it.
void reap(pid_t pid, bool kill)
{
    const auto collect = [pid](bool politely) {
        if (!politely)
            ::kill(pid, SIGKILL);
        // An idle helper ends when its socket closes; one that does not is ended (at
        // once when the program ends).
        for (int i = 0; politely && i < 200 && !BackgroundThreads::instance().stopping(); ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) != 0)
                return;
            std::this_thread::sleep_for(milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    };
    if (!BackgroundThreads::instance().start([collect, kill] { collect(!kill); }))
        collect(false); // the program ends (or has no thread to spare): collected here and now
}

} // namespace

struct SmbHelperProcess
{
    pid_t pid = -1;
    int socket = -1;
    bool ended = false;

    ~SmbHelperProcess()
    {
        if (socket >= 0)
            ::close(socket);
        if (pid > 0 && !ended)
            reap(pid, false);
    }
    void kill()
    {
        if (pid > 0 && !ended) {
            ended = true;
            ::kill(pid, SIGKILL);
            ::shutdown(socket, SHUT_RDWR);
            reap(pid, true);
        }
    }
};

namespace {

std::shared_ptr<SmbHelperProcess> spawnHelper(const SmbHelperLink::Program &program, QString *problem)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        *problem = QStringLiteral("The SMB helper could not be started: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    // Its end becomes descriptor 3 of the helper; every other descriptor is closed there.
    const int childEnd = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
    int spawned = errno;
    ::close(pair[1]);
    const pid_t pid = childEnd < 0 ? -1 : SpawnProcess(program.path, program.arguments, {.passDescriptor = childEnd}, &spawned);
    if (childEnd >= 0)
        ::close(childEnd);
    if (pid < 0) {
        ::close(pair[0]);
        *problem = QStringLiteral("The SMB helper %1 could not be started: %2")
                       .arg(program.path, QString::fromLocal8Bit(std::strerror(spawned)));
        qCWarning(lcSmbClient, "%s", qPrintable(*problem));
        return nullptr;
    }
    auto helper = std::make_shared<SmbHelperProcess>();
    helper->pid = pid;
    helper->socket = pair[0];
    return helper;
}

} // namespace

SmbLogon::~SmbLogon()
{
    for (QByteArray *b : {&domain, &user, &password})
        wipe(*b);
}

QByteArray SmbLogon::request(bool check, const QByteArray &header) const
{
    const QByteArray &checked = check ? rootUrl : QByteArray();
    // What the stream below writes: a length before each array, a byte for the flag.
    qsizetype size = header.size() + 1;
    for (const QByteArray *b : {&domain, &user, &password, &checked, &serverUrl})
        size += qsizetype(sizeof(quint32)) + b->size();
    QByteArray bytes;
    bytes.reserve(size);
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out.writeRawData(header.constData(), int(header.size()));
    out << domain << user << password << kerberos << checked << serverUrl;
    return bytes;
}

namespace {

// The whole Logon request a new helper is sent first.
QByteArray logonRequest(const SmbLogon &logon, bool check, int limitMs)
{
    return logon.request(check, encode([&](QDataStream &out) { out << quint8(Op::Logon) << qint32(limitMs); }));
}

} // namespace

struct SmbHelperLinkState
{
    struct Pending
    {
        std::shared_ptr<SmbHelperProcess> helper;
        int limitMs = 0;
        Clock::time_point deadline = Clock::time_point::max(); // set once it is the helper's current request
        bool discard = false; // nobody waits for it (a new helper's logon)
        bool done = false;
        bool renaming = false;
        SmbHelperLink::Status status = SmbHelperLink::Status::Replied;
        QByteArray body;
        QString problem;
    };

    SmbHelperLink::Program program;
    std::mutex m;
    std::condition_variable cv;
    std::shared_ptr<SmbHelperProcess> helper;
    std::shared_ptr<const SmbLogon> logon;
    std::optional<QByteArray> refusal; // the reply of a probe's refused logon check
    std::map<quint32, Pending> pending;
    quint32 nextId = 0;
    bool reading = false;
    bool unresponsive = false;
    bool probing = false;
    bool closed = false;
    Clock::time_point lastProbe;
    QList<QByteArray> leftovers;

    // The oldest request not answered yet starts its time limit.
    void startNext()
    {
        for (auto &[id, p] : pending)
            if (!p.done) {
                if (p.deadline == Clock::time_point::max())
                    p.deadline = Clock::now() + milliseconds(p.limitMs);
                return;
            }
    }

    // Everything asked of `h` ends with `status`; the helper is gone.
    void endHelper(const std::shared_ptr<SmbHelperProcess> &h, SmbHelperLink::Status status, const QString &problem)
    {
        h->kill();
        if (helper == h)
            helper.reset();
        for (auto it = pending.begin(); it != pending.end();) {
            Pending &p = it->second;
            if (p.helper != h || p.done) {
                ++it;
                continue;
            }
            if (p.discard) {
                it = pending.erase(it);
                continue;
            }
            p.done = true;
            p.status = status;
            p.problem = problem;
            ++it;
        }
        cv.notify_all();
    }

    void dispatch(Frame &frame)
    {
        const auto it = pending.find(frame.id);
        if (frame.fd >= 0)
            ::close(frame.fd);
        if (it == pending.end() || it->second.done)
            return;
        Pending &p = it->second;
        switch (frame.kind) {
        case FrameKind::Progress:
            p.deadline = Clock::now() + milliseconds(p.limitMs);
            return;
        case FrameKind::Renaming:
            p.renaming = true;
            return;
        case FrameKind::Reply:
            if (p.discard) {
                pending.erase(it);
            } else {
                p.done = true;
                p.status = SmbHelperLink::Status::Replied;
                p.body = std::move(frame.body);
            }
            startNext();
            cv.notify_all();
            return;
        case FrameKind::Request:
            return;
        }
    }

    // A helper for the next request, started (and given the logon) when there is none.
    std::shared_ptr<SmbHelperProcess> ensureHelper(int limitMs, QString *problem)
    {
        if (helper)
            return helper;
        helper = spawnHelper(program, problem);
        if (helper && logon) {
            QByteArray body = logonRequest(*logon, false, limitMs);
            const quint32 id = ++nextId;
            Pending &p = pending[id];
            p.helper = helper;
            p.limitMs = limitMs;
            p.discard = true;
            startNext();
            const bool sent = sendFrame(helper->socket, id, FrameKind::Request, body);
            wipe(body);
            if (!sent) {
                *problem = QStringLiteral("The SMB helper ended at its start.");
                endHelper(helper, SmbHelperLink::Status::HelperFailed, *problem);
            }
        }
        return helper;
    }
};

namespace {

// Sends `request` to a helper of its own and waits for the reply without another
// thread; nothing when it does not come in time.
std::optional<QByteArray> askAlone(SmbHelperProcess &h, const QByteArray &request, int limitMs)
{
    if (!sendFrame(h.socket, 1, FrameKind::Request, request))
        return std::nullopt;
    const auto deadline = Clock::now() + milliseconds(limitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        pollfd p = {h.socket, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        std::optional<Frame> f = readFrame(h.socket);
        if (!f)
            return std::nullopt;
        if (f->fd >= 0)
            ::close(f->fd);
        if (f->kind == FrameKind::Reply)
            return f->body;
    }
}

// Tries the server with a helper of its own; installs it as the link's helper when the
// server answers the logon. A server that answers but refuses the logon no longer counts
// as not answering either, and its refused password is not tried again (a domain may
// lock the account). A helper logged on with a logon that is no longer the link's (the
// connection ended meanwhile) is never installed.
void probe(std::shared_ptr<SmbHelperLinkState> state, std::shared_ptr<const SmbLogon> logon, int limitMs)
{
    QString problem;
    std::shared_ptr<SmbHelperProcess> h = spawnHelper(state->program, &problem);
    bool answered = false;
    std::optional<QByteArray> refused;
    if (h) {
        BackgroundThreads::instance().hold(h->pid);
        QByteArray body = logonRequest(*logon, true, limitMs);
        const std::optional<QByteArray> reply = askAlone(*h, body, limitMs);
        wipe(body);
        BackgroundThreads::instance().release(h->pid);
        if (reply) {
            qint32 error = -1, failure = 0;
            decode(*reply, [&](QDataStream &in) { in >> error >> failure; });
            answered = error == 0 && failure == 0; // a helper that cannot serve has not reached the server
            if (error == EACCES || error == EPERM)
                refused = *reply;
        }
    }
    const std::lock_guard lock(state->m);
    state->probing = false;
    state->lastProbe = Clock::now();
    const bool waited = !state->closed && state->unresponsive && !state->helper;
    const bool current = waited && state->logon == logon;
    if (waited && (answered || refused))
        state->unresponsive = false;
    if (current && answered) {
        state->helper = h;
        return;
    }
    if (current && refused) {
        state->refusal = std::move(refused);
        state->logon.reset();
    }
    if (h)
        h->kill();
}

} // namespace

SmbHelperLink::SmbHelperLink(Program program)
    : m_state(std::make_shared<SmbHelperLinkState>())
{
    m_state->program = std::move(program);
}

SmbHelperLink::~SmbHelperLink()
{
    const std::lock_guard lock(m_state->m);
    m_state->closed = true;
    m_state->logon.reset();
    m_state->helper.reset(); // closes the socket: the helper ends
}

void SmbHelperLink::setLogon(std::shared_ptr<const SmbLogon> logon)
{
    const std::lock_guard lock(m_state->m);
    m_state->logon = std::move(logon);
    m_state->refusal.reset();
}

std::optional<QByteArray> SmbHelperLink::logonRefusal() const
{
    const std::lock_guard lock(m_state->m);
    return m_state->refusal;
}

void SmbHelperLink::refuseLogon(const QByteArray &reply)
{
    const std::lock_guard lock(m_state->m);
    m_state->logon.reset();
    m_state->refusal = reply;
}

bool SmbHelperLink::endIdleHelper()
{
    const std::lock_guard lock(m_state->m);
    const std::shared_ptr<SmbHelperProcess> h = m_state->helper;
    if (!h)
        return true;
    for (const auto &[id, p] : m_state->pending)
        if (p.helper == h && !p.done)
            return false;
    m_state->helper.reset(); // closes its socket: the helper ends
    return true;
}

bool SmbHelperLink::unresponsive() const
{
    const std::lock_guard lock(m_state->m);
    return m_state->unresponsive;
}

void SmbHelperLink::rememberLeftovers(const QList<QByteArray> &urls)
{
    const std::lock_guard lock(m_state->m);
    for (const QByteArray &u : urls)
        if (!m_state->leftovers.contains(u))
            m_state->leftovers.append(u);
}

QList<QByteArray> SmbHelperLink::leftovers() const
{
    const std::lock_guard lock(m_state->m);
    return m_state->leftovers;
}

SmbHelperLink::Result SmbHelperLink::call(Op op, const QByteArray &arguments, int timeoutMs, int fd)
{
    SmbHelperLinkState &s = *m_state;
    const bool appThread = onApplicationThread();
    const Clock::time_point started = Clock::now();
    std::unique_lock lock(s.m);
    Result result;
    if (s.unresponsive) {
        // Said at once; the server is looked at again now and then, not by the caller.
        if (!s.probing && s.logon && Clock::now() - s.lastProbe >= milliseconds(ProbeIntervalMs)) {
            s.probing = true;
            s.lastProbe = Clock::now();
            if (!BackgroundThreads::instance().start(
                    [state = m_state, logon = s.logon, timeoutMs] { probe(state, logon, timeoutMs); }))
                s.probing = false;
        }
        result.status = Status::TimedOut;
        return result;
    }
    const std::shared_ptr<SmbHelperProcess> h = s.ensureHelper(timeoutMs, &result.problem);
    if (!h) {
        result.status = Status::HelperFailed;
        return result;
    }
    QByteArray body = encode([&](QDataStream &out) { out << quint8(op) << qint32(timeoutMs); });
    body += arguments;
    const quint32 id = ++s.nextId;
    {
        SmbHelperLinkState::Pending &p = s.pending[id];
        p.helper = h;
        p.limitMs = timeoutMs;
    }
    s.startNext();
    const bool sent = sendFrame(h->socket, id, FrameKind::Request, body, fd);
    wipe(body);
    if (!sent)
        s.endHelper(h, Status::HelperFailed, QStringLiteral("The SMB helper ended unexpectedly."));

    for (;;) {
        auto it = s.pending.find(id);
        if (it->second.done) {
            SmbHelperLinkState::Pending &p = it->second;
            result.status = p.status;
            result.body = std::move(p.body);
            result.renaming = p.renaming;
            result.problem = p.problem;
            s.pending.erase(it);
            break;
        }
        // The helper's current request past its limit: the server does not answer.
        const auto now = Clock::now();
        for (auto &[otherId, other] : s.pending) {
            if (other.done)
                continue;
            if (now >= other.deadline && other.helper == h) {
                qCWarning(lcSmbClient, "An SMB server did not answer within %d ms; its helper is ended", other.limitMs);
                s.unresponsive = true;
                s.lastProbe = now;
                s.endHelper(h, Status::TimedOut, QString());
            }
            break;
        }
        if (it->second.done)
            continue;
        auto wait = appThread ? PaintSlice : milliseconds(100);
        for (const auto &[otherId, other] : s.pending)
            if (!other.done) {
                if (other.deadline != Clock::time_point::max())
                    wait = std::min(wait, std::chrono::duration_cast<milliseconds>(other.deadline - now) + milliseconds(1));
                break;
            }
        wait = std::max(wait, milliseconds(0));
        if (!s.reading && s.helper == h) {
            s.reading = true;
            lock.unlock();
            std::vector<Frame> frames;
            bool broken = false;
            pollfd pfd = {h->socket, POLLIN, 0};
            int timeout = int(wait.count());
            while (::poll(&pfd, 1, timeout) > 0) {
                std::optional<Frame> f = readFrame(h->socket);
                if (!f) {
                    broken = true;
                    break;
                }
                frames.push_back(std::move(*f));
                timeout = 0;
            }
            lock.lock();
            s.reading = false;
            for (Frame &f : frames)
                s.dispatch(f);
            if (broken && !h->ended)
                s.endHelper(h, Status::HelperFailed, QStringLiteral("The SMB helper ended unexpectedly."));
            s.cv.notify_all();
        } else {
            s.cv.wait_for(lock, wait);
        }
        // A call that lasts keeps the window painting; quick calls one after another
        // leave it to pumpIfDue.
        if (appThread && Clock::now() - started >= PaintSlice && Clock::now() - lastPump >= PaintSlice) {
            lock.unlock();
            pumpEvents();
            lock.lock();
        }
    }

    // A call that works removes what earlier ones had to leave behind.
    const bool cleanupDue = result.status == Status::Replied && op != Op::Cleanup && !s.leftovers.isEmpty();
    lock.unlock();
    if (cleanupDue) {
        const QList<QByteArray> urls = leftovers();
        const Result cleaned = call(Op::Cleanup, encode([&](QDataStream &out) { out << urls; }), timeoutMs);
        if (cleaned.status == Status::Replied) {
            qint32 error = 0, failure = 0;
            QString message;
            QList<QByteArray> left;
            decode(cleaned.body, [&](QDataStream &in) { in >> error >> failure >> message >> left; });
            const std::lock_guard again(s.m);
            for (const QByteArray &u : urls)
                if (!left.contains(u))
                    s.leftovers.removeAll(u);
        }
    }
    pumpIfDue();
    return result;
}

QString SmbHelperProgramPath()
{
    const QString name = QStringLiteral("qvsmbhelper");
    // The running program's own file, with or without an application object.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString folder = QFileInfo(program).path();
    const QString beside = folder + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString installed = QDir::cleanPath(folder + u'/' + QStringLiteral(QV_INSTALL_BIN_TO_SMB_HELPER));
    if (QFileInfo(installed).isExecutable())
        return installed;
    // A program of the build tree (the tests, the benchmarks) takes the helper built
    // there; an installed copy never starts a file from a build folder.
    const QString buildTree = QFileInfo(QStringLiteral(QV_BUILD_TREE)).canonicalFilePath();
    if (!buildTree.isEmpty() && program.startsWith(buildTree + u'/'))
        return QStringLiteral(QV_BUILD_SMB_HELPER);
    return installed; // missing: starting it fails and says where it was looked for
}

} // namespace qv
