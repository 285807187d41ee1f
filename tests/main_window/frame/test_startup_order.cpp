// The order of the start: nothing measures text, not even a message box, while the font
// configuration is still being read beside it.

#include "core/settings_store.h"
#include "main_window/frame/startup.h"
#include "platform/font_config_warmup.h"
#include "recording_prompts.h"
#include "temp_settings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

using namespace qv;

class TestStartupOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The key file named in the settings cannot be read: its message comes only once the
    // font configuration has been read. The reading stands for a slow one: it ends when
    // the start waits for it, or else at the first message.
    void keyMaterialMessageWaitsForTheFontWarmup()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        test::TempSettings settings;
        SaveRegSetting(RegSection::Settings, QStringLiteral("KeyFile"), dir.filePath(QStringLiteral("missing.key")));
        test::RecordingPrompts prompts;
        std::atomic<bool> messageShown = false;
        std::atomic<bool> readingEnded = false;
        QList<bool> endedAtMessage;
        prompts.onMessage = [&](const test::RecordingPrompts::Prompt &) {
            endedAtMessage << readingEnded.load();
            messageShown = true;
        };
        FontConfigWarmup::start([&] {
            while (!FontConfigWarmup::isAwaited() && !messageShown.load())
                std::this_thread::yield();
            readingEnded = true;
        });

        std::unique_ptr<QWidget> window;
        const StartOutcome outcome = Main(
            {},
            [&](const QString &) -> QWidget * {
                window = std::make_unique<QWidget>();
                return window.get();
            },
            {dir.filePath(QStringLiteral("start.sock")), dir.path()});
        QCOMPARE(outcome, StartOutcome::MainWindowShown);
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(
            QStringLiteral("The key file named in the settings could not be used:")));
        QCOMPARE(endedAtMessage, QList<bool>{true});
        QVERIFY(readingEnded.load());
    }
};

QTEST_MAIN(TestStartupOrder)
#include "test_startup_order.moc"
