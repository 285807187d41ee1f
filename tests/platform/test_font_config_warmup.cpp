// The font configuration read beside the start: begun once, waited for before the
// first window; and the background step it runs on.

#include "platform/background_step.h"
#include "platform/font_config_warmup.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace qv;

class TestFontConfigWarmup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Nothing has started the reading in this process yet (this test runs first): the wait
    // returns without waiting for anything. A wait that blocks fails here, saying so,
    // instead of hanging the run; one that started the reading itself fails the next
    // test, whose first start must still run its own work.
    void waitWithoutStartReturnsAtOnce()
    {
        // Shared with the thread, which outlives this test if the wait never returns.
        const auto returned = std::make_shared<std::atomic<bool>>(false);
        std::thread waiter([returned] {
            FontConfigWarmup::wait();
            *returned = true;
        });
        const auto finish = qScopeGuard([&] {
            if (*returned)
                waiter.join();
            else
                waiter.detach();
        });
        // "At once" is microseconds; the bound only leaves room for a loaded machine.
        QTRY_VERIFY2_WITH_TIMEOUT(returned->load(), "without a start, the wait did not return", 10000);
    }

    void waitReturnsOnceTheReadingHasFinishedAndASecondStartRunsNothing()
    {
        std::atomic<int> runs = 0;
        std::atomic<bool> release = false;
        FontConfigWarmup::start([&] {
            // Holds the reading until the test has started a second time.
            while (!release.load())
                std::this_thread::yield();
            ++runs;
        });
        FontConfigWarmup::start([&] { runs += 10; });
        release = true;
        FontConfigWarmup::wait();
        QCOMPARE(runs.load(), 1);
        FontConfigWarmup::wait(); // a second wait has nothing left to wait for
        QCOMPARE(runs.load(), 1);
    }

    // The step's work runs on a thread of its own; waiting, or the step going, waits
    // for it to finish.
    void aBackgroundStepRunsBesideAndIsWaitedFor()
    {
        std::atomic<bool> release = false;
        std::atomic<bool> done = false;
        std::thread::id ranOn;
        {
            BackgroundStep step([&] {
                ranOn = std::this_thread::get_id();
                while (!release.load())
                    std::this_thread::yield();
                done = true;
            });
            // The work is held until here: it runs beside this thread, not in the constructor.
            QVERIFY(!done.load());
            release = true;
            step.wait();
            QVERIFY(done.load());
            QVERIFY(ranOn != std::this_thread::get_id());
            step.wait();
        }
        std::atomic<int> value = 0;
        {
            const BackgroundStep step([&] {
                while (!release.load())
                    std::this_thread::yield();
                value = 7;
            });
        }
        QCOMPARE(value.load(), 7);
    }
};

QTEST_GUILESS_MAIN(TestFontConfigWarmup)
#include "test_font_config_warmup.moc"
