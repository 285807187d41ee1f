#include "platform/smb_worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

// Held while a thread is inside the client library, by whichever worker it is.
std::mutex &libraryLock()
{
    static auto *lock = new std::mutex; // never destroyed: a given-up worker may outlive exit
    return *lock;
}

// Counts live worker threads, so that tests can wait for given-up ones to end.
struct ThreadCount
{
    std::mutex m;
    std::condition_variable cv;
    int live = 0;
};

ThreadCount &threadCount()
{
    static auto *count = new ThreadCount;
    return *count;
}

// How long a call may take before the caller's thread starts processing events.
constexpr auto QuietWait = std::chrono::milliseconds(10);
// How long the application's thread goes at most without processing events while it
// makes many quick calls one after another (a listing of thousands of files).
constexpr auto PumpInterval = std::chrono::milliseconds(50);

// When the application's thread last processed events during share calls.
thread_local Clock::time_point lastPump = Clock::now();

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Keeps the window painting between quick calls; the user's input waits.
void pumpIfDue()
{
    if (!onApplicationThread())
        return;
    const auto now = Clock::now();
    if (now - lastPump < PumpInterval)
        return;
    lastPump = now;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

struct SmbJob
{
    SmbWorker::Work work;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool dropped = false;
    QEventLoop *loop = nullptr; // the waiting caller's loop, told when the job is done
};

struct SmbWorkerState
{
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<SmbJob>> queue;
    bool stop = false;
};

namespace {

void finish(SmbJob &job, bool dropped)
{
    const std::lock_guard lock(job.m);
    job.done = true;
    job.dropped = dropped;
    if (job.loop)
        QMetaObject::invokeMethod(job.loop, "quit", Qt::QueuedConnection);
    job.cv.notify_all();
}

void serve(std::shared_ptr<SmbWorkerState> state, SmbWorker::PayloadFactory factory)
{
    std::unique_ptr<SmbWorker::Payload> payload;
    {
        const std::lock_guard library(libraryLock());
        payload = factory();
    }
    for (;;) {
        std::shared_ptr<SmbJob> job;
        {
            std::unique_lock lock(state->m);
            state->cv.wait(lock, [&] { return state->stop || !state->queue.empty(); });
            if (state->stop) {
                for (const auto &left : state->queue)
                    finish(*left, true);
                state->queue.clear();
                break;
            }
            job = state->queue.front();
            state->queue.pop_front();
        }
        {
            const std::lock_guard library(libraryLock());
            try {
                job->work(*payload);
            } catch (...) {
                // The work reports its own failures; nothing may cross the thread.
            }
        }
        finish(*job, false);
    }
    {
        const std::lock_guard library(libraryLock());
        payload.reset();
    }
    ThreadCount &count = threadCount();
    const std::lock_guard lock(count.m);
    --count.live;
    count.cv.notify_all();
}

} // namespace

SmbWorker::SmbWorker(PayloadFactory factory)
    : m_state(std::make_shared<SmbWorkerState>())
{
    {
        ThreadCount &count = threadCount();
        const std::lock_guard lock(count.m);
        ++count.live;
    }
    std::thread(serve, m_state, std::move(factory)).detach();
}

SmbWorker::~SmbWorker()
{
    const std::lock_guard lock(m_state->m);
    m_state->stop = true;
    m_state->cv.notify_all();
}

bool SmbWorker::waitForIdle(int timeoutMs)
{
    ThreadCount &count = threadCount();
    std::unique_lock lock(count.m);
    return count.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return count.live == 0; });
}

bool SmbWorker::run(Work work, int timeoutMs)
{
    auto job = std::make_shared<SmbJob>();
    job->work = std::move(work);
    {
        const std::lock_guard lock(m_state->m);
        if (m_state->stop)
            return false;
        m_state->queue.push_back(job);
        m_state->cv.notify_all();
    }
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(std::max(timeoutMs, 0));
    {
        std::unique_lock lock(job->m);
        if (job->cv.wait_until(lock, std::min(deadline, start + QuietWait), [&] { return job->done; })) {
            const bool finished = !job->dropped;
            lock.unlock();
            pumpIfDue();
            return finished;
        }
    }

    if (onApplicationThread()) {
        // The window keeps painting while the call lasts; the user's input waits.
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        {
            const std::lock_guard lock(job->m);
            if (job->done)
                return !job->dropped;
            job->loop = &loop;
        }
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                break;
            limit.start(int(left.count()));
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            const std::lock_guard lock(job->m);
            if (job->done)
                break;
        }
        lastPump = Clock::now();
        const std::lock_guard lock(job->m);
        job->loop = nullptr; // nothing is posted to the loop after this
        return job->done && !job->dropped;
    }

    std::unique_lock lock(job->m);
    job->cv.wait_until(lock, deadline, [&] { return job->done; });
    return job->done && !job->dropped;
}

} // namespace qv
