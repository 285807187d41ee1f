// The font configuration read beside the start: begun once, waited for before the
// first window.

#include "platform/font_config_warmup.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace qv;

class TestFontConfigWarmup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitWithoutStartReturnsAtOnce()
    {
        FontConfigWarmup::wait();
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
};

QTEST_GUILESS_MAIN(TestFontConfigWarmup)
#include "test_font_config_warmup.moc"
