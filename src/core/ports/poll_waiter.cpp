/*
 * Pauses a blocking poll in a nested event loop, or with a plain sleep while no application object
 * exists; one replaceable static pointer decides which waiter callers get.
 */
#include "core/ports/poll_waiter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace qv {

namespace {
EventLoopPollWaiter &loopWaiter()
{
    static EventLoopPollWaiter waiter;
    return waiter;
}

PollWaiter *&current()
{
    static PollWaiter *p = &loopWaiter();
    return p;
}
} // namespace

void EventLoopPollWaiter::wait(int milliseconds)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(milliseconds);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // Socket events stay pending for a later loop, so no socket handler runs inside the pause.
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
}

PollWaiter &PollWaiter::instance()
{
    return *current();
}

void PollWaiter::setInstance(PollWaiter *waiter)
{
    current() = waiter ? waiter : static_cast<PollWaiter *>(&loopWaiter());
}

} // namespace qv
