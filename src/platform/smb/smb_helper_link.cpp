#include "platform/smb/smb_helper_link.h"

#include "platform/detached_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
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

    // A wait of a background thread that the program's end interrupts (`interrupt` ends
    // it at once, from another thread); at once when the program is ending already.
    quint64 hold(std::function<void()> interrupt)
    {
        std::unique_lock lock(m_mutex);
        if (m_stopping) {
            lock.unlock();
            interrupt();
            return 0;
        }
        m_held.emplace(++m_lastHold, std::move(interrupt));
        return m_lastHold;
    }
    void release(quint64 held)
    {
        const std::lock_guard lock(m_mutex);
        m_held.erase(held);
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
        std::map<quint64, std::function<void()>> interrupts;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            interrupts.swap(m_held);
            threads.swap(m_threads);
        }
        // Outside the lock: an interrupt takes its wait's own lock, whose holders may
        // start threads.
        for (auto &[held, interrupt] : interrupts)
            interrupt();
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
    std::map<quint64, std::function<void()>> m_held; // interrupts of waits, by hold
    quint64 m_lastHold = 0;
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

// How long the frames of a killed helper are read at most: it is gone within moments.
constexpr int LastWordsMs = 2000;
// How long a helper may take at least to start and say its protocol: its start is the
// program's own work, not the server's silence (a busy machine, a slow disk).
constexpr int HelperStartMs = 10000;

} // namespace

struct SmbHelperProcess
{
    pid_t pid = -1;
    int socket = -1;
    bool killed = false;
    bool over = false;   // nothing more is asked of it (the link's lock guards this)
    bool silent = false; // a request could not be written to it in time

    ~SmbHelperProcess()
    {
        if (socket >= 0)
            ::close(socket);
        if (pid > 0 && !killed)
            reap(pid, false);
    }
    void kill()
    {
        if (pid > 0 && !killed) {
            killed = true;
            ::kill(pid, SIGKILL);
            reap(pid, true);
        }
    }
};

namespace {

QString protocolProblem(const QString &path, quint32 version)
{
    return QStringLiteral("The SMB helper %1 speaks version %2 of its protocol, but this program speaks version %3: "
                          "install the helper that came with the program.")
        .arg(path)
        .arg(version)
        .arg(ProtocolVersion);
}

// Starts a helper and waits until it says which protocol it speaks;
// nothing, with the reason, when it does not start or speaks another one.
std::shared_ptr<SmbHelperProcess> spawnHelper(const SmbHelperLink::Program &program, int limitMs, QString *problem)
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

    Frame hello;
    const Transfer t = readFrame(helper->socket, &hello, std::max(limitMs, HelperStartMs));
    quint32 version = 0;
    if (t == Transfer::Done && hello.kind == FrameKind::Hello
        && decodeWhole(hello.body, [&](QDataStream &in) { in >> version; }) && version == ProtocolVersion)
        return helper;
    if (hello.fd >= 0)
        ::close(hello.fd);
    if (t == Transfer::Stalled)
        *problem = QStringLiteral("The SMB helper %1 did not start in time.").arg(program.path);
    else if (t == Transfer::Closed)
        *problem = QStringLiteral("The SMB helper %1 ended at its start.").arg(program.path);
    else
        *problem = protocolProblem(program.path, version);
    qCWarning(lcSmbClient, "%s", qPrintable(*problem));
    helper->kill();
    return nullptr;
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

// The start of every request: what is asked, and the limit of silence the helper keeps.
QByteArray requestHeader(Op op, int limitMs)
{
    return encode([&](QDataStream &out) { out << quint8(op) << qint32(limitMs); });
}

// A whole request.
QByteArray request(Op op, int limitMs, const QByteArray &arguments)
{
    return requestHeader(op, limitMs) + arguments;
}

// The whole Logon request (made in one buffer: see SmbLogon::request()).
QByteArray logonRequest(const SmbLogon &logon, bool check, int limitMs)
{
    return logon.request(check, requestHeader(Op::Logon, limitMs));
}

} // namespace

struct SmbHelperLinkState
{
    using Status = SmbHelperLink::Status;
    using Lock = std::unique_lock<std::mutex>;

    struct Pending
    {
        std::shared_ptr<SmbHelperProcess> helper; // null: not (or no longer) given to a helper
        QByteArray body;  // the request, kept until it is answered: it may go to the next helper
        int fd = -1;      // not owned
        int limitMs = 0;
        bool sent = false; // whole in the helper's socket
        int tries = 0;
        // The limit of silence, once it is the helper's current request.
        Clock::time_point silentSince;
        Clock::time_point deadline = Clock::time_point::max();
        bool discard = false; // nobody waits for it (a new helper's logon)
        bool done = false;
        bool renaming = false;
        Status status = Status::Replied;
        QByteArray reply;
        QByteArray pieces;
        QString problem;

        ~Pending() { wipe(body); }
    };

    SmbHelperLink::Program program;
    std::mutex m;
    std::condition_variable cv;
    // Held while a request is numbered and written: the helper reads requests in the
    // order of their numbers, so the oldest open one is the one it is serving.
    std::mutex sending;
    std::shared_ptr<SmbHelperProcess> helper;
    std::shared_ptr<const SmbLogon> logon;
    std::optional<QByteArray> refusal; // the reply of a probe's refused logon check
    std::map<quint32, Pending> pending;
    quint32 nextId = 0;
    bool reading = false;
    Clock::time_point watched = Clock::now(); // when a reader last stopped watching the socket
    bool unresponsive = false;
    bool probing = false;
    bool closed = false;
    Clock::time_point lastProbe;
    QList<QByteArray> leftovers;

    // The request `h` is serving: the oldest one given to it and not answered.
    Pending *current(const std::shared_ptr<SmbHelperProcess> &h)
    {
        for (auto &[id, p] : pending)
            if (!p.done && p.helper == h)
                return &p;
        return nullptr;
    }

    // The helper's current request starts its limit of silence, if it has not yet.
    void startNext(const std::shared_ptr<SmbHelperProcess> &h)
    {
        if (Pending *p = current(h); p && p->deadline == Clock::time_point::max())
            heard(*p);
    }

    static void heard(Pending &p)
    {
        p.silentSince = Clock::now();
        p.deadline = p.silentSince + milliseconds(p.limitMs);
    }

    // Everything asked of `h` ends: its current request with `status`, requests it had
    // not begun go to the next helper (once more at most).
    void endHelper(const std::shared_ptr<SmbHelperProcess> &h, Status status, const QString &problem)
    {
        h->kill();
        h->over = true;
        if (helper == h)
            helper.reset();
        Pending *serving = current(h);
        if (serving && !serving->sent)
            serving = nullptr; // not whole in its socket: never begun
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
            if (&p != serving && p.tries < 2) {
                p.helper.reset();
                p.sent = false;
                p.deadline = Clock::time_point::max();
            } else {
                p.done = true;
                p.status = status;
                p.problem = problem;
            }
            ++it;
        }
        cv.notify_all();
    }

    void dispatch(Frame &frame)
    {
        if (frame.fd >= 0)
            ::close(frame.fd);
        const auto it = pending.find(frame.id);
        if (it == pending.end() || it->second.done)
            return;
        Pending &p = it->second;
        switch (frame.kind) {
        case FrameKind::Progress:
            heard(p);
            return;
        case FrameKind::Piece:
            heard(p);
            p.pieces += frame.body;
            return;
        case FrameKind::Renaming:
            heard(p);
            p.renaming = true;
            return;
        case FrameKind::Reply: {
            const std::shared_ptr<SmbHelperProcess> h = p.helper;
            if (p.discard) {
                pending.erase(it);
            } else {
                p.done = true;
                p.status = Status::Replied;
                p.reply = std::move(frame.body);
            }
            startNext(h);
            cv.notify_all();
            return;
        }
        case FrameKind::Request:
        case FrameKind::Hello:
            return;
        }
    }

    // The helper ended by the program: what it said before it died is read to its
    // end, so that a reply or a rename it announced is never lost.
    void kill(const std::shared_ptr<SmbHelperProcess> &h)
    {
        h->kill();
        for (;;) {
            Frame f;
            if (readFrame(h->socket, &f, LastWordsMs) != Transfer::Done)
                break;
            dispatch(f);
        }
    }

    // `h` did not answer its current request in time. Unless a frame stopped halfway
    // (the rest of the stream cannot be read), its last frames are read first.
    void timeOut(const std::shared_ptr<SmbHelperProcess> &h, bool streamWhole)
    {
        Pending *p = current(h);
        const int limitMs = p ? p->limitMs : 0;
        if (streamWhole)
            kill(h);
        else
            h->kill();
        if (current(h) != p || !p) {
            // The answer came after all, with the helper's last frames.
            endHelper(h, Status::HelperFailed, QStringLiteral("The SMB helper ended unexpectedly."));
            return;
        }
        qCWarning(lcSmbClient, "An SMB server sent nothing within %d ms; its helper is ended", limitMs);
        unresponsive = true;
        lastProbe = Clock::now();
        endHelper(h, Status::TimedOut, QString());
    }

    // The handlers run since `pumped` took time in which nobody may have watched `h`'s
    // socket (a call to another server that hangs, a message box): that time is not
    // the server's silence. Short rounds of events count as usual.
    void forgive(const std::shared_ptr<SmbHelperProcess> &h, Clock::time_point pumped)
    {
        Pending *p = current(h);
        if (!p || p->deadline == Clock::time_point::max())
            return;
        const auto unwatched = Clock::now() - std::max({watched, p->silentSince, pumped});
        if (unwatched > PaintSlice)
            p->deadline += unwatched;
    }

    // One round of reading the helper's socket by the one thread that reads it: waits
    // at most `wait` for frames, takes what has arrived, then judges the current
    // request's silence. Called with the lock held; it is let go while reading.
    void watch(Lock &lock, const std::shared_ptr<SmbHelperProcess> &h, milliseconds wait)
    {
        Pending *p = current(h);
        const auto began = Clock::now();
        if (p && p->deadline != Clock::time_point::max())
            wait = std::min(wait, std::chrono::ceil<milliseconds>(p->deadline - began));
        const int silenceMs = p ? p->limitMs : NoLimit;
        reading = true;
        lock.unlock();
        std::vector<Frame> frames;
        Transfer t = Transfer::Done;
        pollfd pfd = {h->socket, POLLIN, 0};
        if (::poll(&pfd, 1, int(std::max(wait, milliseconds(0)).count())) > 0) {
            // Whatever is there, for a slice at most: the window keeps painting.
            const auto until = Clock::now() + PaintSlice;
            do {
                Frame f;
                t = readFrame(h->socket, &f, silenceMs);
                if (t != Transfer::Done)
                    break;
                frames.push_back(std::move(f));
                pfd.revents = 0;
            } while (Clock::now() < until && ::poll(&pfd, 1, 0) > 0);
        }
        lock.lock();
        reading = false;
        watched = Clock::now();
        for (Frame &f : frames)
            dispatch(f);
        if (h->over) {
            // ended by another thread meanwhile
        } else if (t == Transfer::Closed && !h->silent) {
            endHelper(h, Status::HelperFailed, QStringLiteral("The SMB helper ended unexpectedly."));
        } else if (Pending *now = current(h);
                   t != Transfer::Done || (now && Clock::now() >= now->deadline)) {
            timeOut(h, t != Transfer::Stalled);
        }
        cv.notify_all();
    }

    // The helper for the next request, started (and given the logon) when there is
    // none. Called with `sending` held and the lock held; the lock is let go while a
    // helper starts.
    std::shared_ptr<SmbHelperProcess> ensureHelper(Lock &lock, int limitMs, QString *problem)
    {
        if (helper)
            return helper;
        lock.unlock();
        std::shared_ptr<SmbHelperProcess> h = spawnHelper(program, limitMs, problem);
        lock.lock();
        if (!h)
            return nullptr;
        if (helper) {
            h.reset(); // a probe installed one meanwhile
            return helper;
        }
        if (closed) {
            h->kill(); // the link (or the probe) ended meanwhile
            *problem = QStringLiteral("The SMB helper was ended.");
            return nullptr;
        }
        helper = h;
        if (logon) {
            QByteArray body = logonRequest(*logon, false, limitMs);
            const quint32 id = ++nextId;
            Pending &p = pending[id];
            p.helper = h;
            p.body = body;
            p.limitMs = limitMs;
            p.discard = true;
            startNext(h);
            wipe(body);
            if (!send(lock, id, p))
                return nullptr;
        }
        return helper;
    }

    // Writes request `id` to its helper; false when the helper is gone meanwhile.
    // Called with `sending` and the lock held; the lock is let go while writing.
    bool send(Lock &lock, quint32 id, const Pending &p)
    {
        const std::shared_ptr<SmbHelperProcess> h = p.helper;
        const QByteArray body = p.body;
        const int fd = p.fd;
        const int limitMs = p.limitMs;
        lock.unlock();
        const Transfer t = sendFrame(h->socket, id, FrameKind::Request, body, fd, limitMs);
        lock.lock();
        if (h->over)
            return false;
        if (t == Transfer::Done) {
            if (const auto it = pending.find(id); it != pending.end() && it->second.helper == h)
                it->second.sent = true;
            return true;
        }
        if (t == Transfer::Stalled) {
            // Judged by the thread that reads its socket, which finds it ended.
            h->silent = true;
            h->kill();
        } else {
            // Gone while idle: nothing it was asked has begun, so it goes to the next one.
            endHelper(h, Status::HelperFailed, QStringLiteral("The SMB helper ended unexpectedly."));
        }
        return false;
    }

    // Gives request `id` (not with a helper) to the helper, under a fresh number after
    // every request already given; false with the request done when there is none.
    bool dispatchRequest(Lock &lock, quint32 &id)
    {
        // Never waited for with the lock held: its holder takes the lock again.
        lock.unlock();
        const std::lock_guard order(sending);
        lock.lock();
        Pending *p = &pending.at(id);
        if (p->done || p->helper)
            return true; // settled meanwhile
        if (unresponsive) {
            p->done = true;
            p->status = Status::TimedOut;
            return false;
        }
        QString problem;
        const std::shared_ptr<SmbHelperProcess> h = ensureHelper(lock, p->limitMs, &problem);
        p = &pending.at(id);
        if (!h) {
            if (unresponsive) {
                p->status = Status::TimedOut;
            } else {
                p->status = Status::HelperFailed;
                p->problem = problem.isEmpty() ? QStringLiteral("The SMB helper ended unexpectedly.") : problem;
            }
            p->done = true;
            return false;
        }
        const quint32 fresh = ++nextId;
        auto node = pending.extract(id);
        node.key() = fresh;
        id = fresh;
        Pending &q = pending.insert(std::move(node)).position->second;
        q.helper = h;
        ++q.tries;
        startNext(h);
        send(lock, id, q);
        return true;
    }

    // The one way a request is asked and its answer waited for. Called with the lock
    // held (let go while waiting).
    // `whole` is the whole request (see request()); it is wiped once answered.
    SmbHelperLink::Result ask(Lock &lock, QByteArray &&whole, int limitMs, int fd)
    {
        const bool appThread = onApplicationThread();
        const Clock::time_point started = Clock::now();
        quint32 id = ++nextId;
        {
            Pending &p = pending[id];
            p.body = std::move(whole);
            p.fd = fd;
            p.limitMs = limitMs;
        }
        for (;;) {
            Pending &p = pending.at(id);
            if (p.done)
                break;
            if (!p.helper) {
                dispatchRequest(lock, id);
                continue;
            }
            const std::shared_ptr<SmbHelperProcess> h = p.helper;
            const milliseconds wait = appThread ? PaintSlice : milliseconds(100);
            if (!reading)
                watch(lock, h, wait);
            else
                cv.wait_for(lock, wait);
            // A call that lasts keeps the window painting; quick calls one after another
            // leave it to pumpIfDue.
            if (appThread && Clock::now() - started >= PaintSlice && Clock::now() - lastPump >= PaintSlice) {
                const auto pumped = Clock::now();
                lock.unlock();
                pumpEvents();
                lock.lock();
                forgive(h, pumped);
            }
        }
        const auto it = pending.find(id);
        Pending &p = it->second;
        SmbHelperLink::Result result;
        result.status = p.status;
        result.body = std::move(p.reply);
        result.pieces = std::move(p.pieces);
        result.renaming = p.renaming;
        result.problem = p.problem;
        pending.erase(it);
        return result;
    }
};

namespace {

// Tries the server with a helper of its own; installs it as the link's helper when the
// server answers the logon. A server that answers but refuses the logon no longer counts
// as not answering either, and its refused password is not tried again (a domain may
// lock the account). A helper logged on with a logon that is no longer the link's (the
// connection ended meanwhile) is never installed.
void probe(std::shared_ptr<SmbHelperLinkState> state, std::shared_ptr<const SmbLogon> logon, int limitMs)
{
    // Shared with the interrupt, which may come after the probe has ended.
    const auto alone = std::make_shared<SmbHelperLinkState>();
    alone->program = state->program;
    // The program's end does not wait for the server: the probe's helper is ended then.
    const quint64 held = BackgroundThreads::instance().hold([alone] {
        const std::lock_guard lock(alone->m);
        alone->closed = true;
        alone->unresponsive = true;
        if (alone->helper)
            alone->helper->kill();
    });
    SmbHelperLinkState::Lock lonely(alone->m);
    const SmbHelperLink::Result reply = alone->ask(lonely, logonRequest(*logon, true, limitMs), limitMs, -1);
    lonely.unlock();
    BackgroundThreads::instance().release(held);
    lonely.lock();
    bool answered = false;
    std::optional<QByteArray> refused;
    if (reply.status == SmbHelperLink::Status::Replied) {
        qint32 error = -1, failure = 0;
        decode(reply.body, [&](QDataStream &in) { in >> error >> failure; });
        answered = error == 0 && failure == 0; // a helper that cannot serve has not reached the server
        if (error == EACCES || error == EPERM)
            refused = reply.body;
    }
    std::shared_ptr<SmbHelperProcess> h = std::move(alone->helper);
    lonely.unlock();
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

void SmbHelperLink::letEventsRun()
{
    pumpIfDue();
}

SmbHelperLink::Result SmbHelperLink::call(Op op, const QByteArray &arguments, int timeoutMs, int fd)
{
    SmbHelperLinkState &s = *m_state;
    SmbHelperLinkState::Lock lock(s.m);
    if (s.unresponsive) {
        startProbe(timeoutMs);
        Result result;
        result.status = Status::TimedOut;
        return result;
    }
    Result result = s.ask(lock, request(op, timeoutMs, arguments), timeoutMs, fd);
    // A call that works removes what earlier ones had to leave behind.
    const bool cleanupDue = result.status == Status::Replied && op != Op::Cleanup && !s.leftovers.isEmpty();
    lock.unlock();
    if (cleanupDue)
        removeLeftovers(timeoutMs);
    pumpIfDue();
    return result;
}

void SmbHelperLink::startProbe(int timeoutMs)
{
    // Called with the lock held. The server is looked at again now and then, not by
    // the caller, who is told at once.
    SmbHelperLinkState &s = *m_state;
    if (s.probing || !s.logon || Clock::now() - s.lastProbe < milliseconds(ProbeIntervalMs))
        return;
    s.probing = true;
    s.lastProbe = Clock::now();
    if (!BackgroundThreads::instance().start([state = m_state, logon = s.logon, timeoutMs] { probe(state, logon, timeoutMs); }))
        s.probing = false;
}

void SmbHelperLink::removeLeftovers(int timeoutMs)
{
    const QList<QByteArray> urls = leftovers();
    const Result cleaned = call(Op::Cleanup, encode([&](QDataStream &out) { out << urls; }), timeoutMs);
    if (cleaned.status != Status::Replied)
        return;
    qint32 error = 0, failure = 0;
    QString message;
    QList<QByteArray> left;
    QByteArray data;
    if (!decodeWhole(cleaned.body, [&](QDataStream &in) { in >> error >> failure >> message >> left >> data; }))
        return;
    const std::lock_guard again(m_state->m);
    for (const QByteArray &u : urls)
        if (!left.contains(u))
            m_state->leftovers.removeAll(u);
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
