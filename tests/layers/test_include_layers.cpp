// The layers point one way: platform <- core <- desktop <- server_link, filerc,
// documents <- task_controls <- task_editor <- job monitor <- the rest of the main
// window. A file may include its own folder and any lower layer, never a higher one;
// the widget-free platform includes nothing but itself.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {

// Judges the quoted includes of the ranked C++ files under src/ and fails when one climbs the
// layers. areaOf finds the table row for a path, be it a scanned file or the target of an include,
// and the target's included rank must not exceed the file's includer rank. A second, data-driven
// test puts sample pairs through the same lookup, so a mistaken rank shows there even while no
// real file breaks the rule.
struct Area
{
    const char *prefix; // under src/, longest match wins
    // Two ranks, since a folder can stand high in what it uses and low in who may use it:
    // explorer_controls with 3 and 1 may include desktop (2), while core (1) may include its
    // header.
    int asIncluder;
    int asIncluded;
};

// Ranks: a file may include what has a rank no higher than its own.
constexpr Area Areas[] = {
    {"platform/", 0, 0},
    {"core/", 1, 1},
    {"explorer_controls/", 3, 1}, // the contract header is below every window
    {"desktop/", 2, 2},
    {"server_link/", 3, 3},
    {"filerc/", 3, 3},
    {"documents/", 3, 3},
    {"task_controls/", 4, 4},
    {"task_editor/", 5, 5},
    {"main_window/job_monitor/", 6, 6},
    {"main_window/", 7, 7},
};

// Gives nothing for a path outside the table. Comparing lengths makes the order of the rows
// irrelevant: main_window/job_monitor/x.cpp matches both the 12 characters of main_window/ and the
// 24 of main_window/job_monitor/, and so gets rank 6, not 7.
std::optional<Area> areaOf(const QString &path)
{
    std::optional<Area> best;
    int bestLength = -1;
    for (const Area &a : Areas) {
        const QLatin1String prefix(a.prefix);
        if (path.startsWith(prefix) && int(prefix.size()) > bestLength) {
            best = a;
            bestLength = int(prefix.size());
        }
    }
    return best;
}

} // namespace

class TestIncludeLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noFileIncludesAHigherLayer()
    {
        const QString src = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/src");
        QVERIFY(QFile::exists(src));
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                                QRegularExpression::MultilineOption);
        QStringList wrong;
        int checked = 0;
        QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // src has no trailing slash, so one more character is cut to make the path start with
            // a folder name, as the prefixes do.
            const QString rel = file.mid(src.size() + 1);
            const std::optional<Area> from = areaOf(rel);
            if (!from)
                continue;
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            auto matches = include.globalMatch(text);
            while (matches.hasNext()) {
                const QString target = matches.next().captured(1);
                const std::optional<Area> to = areaOf(target);
                // Targets are looked up as written, so a bare file name or an unlisted folder is
                // neither judged nor counted.
                if (!to)
                    continue;
                ++checked;
                if (to->asIncluded > from->asIncluder)
                    wrong << rel + QStringLiteral(" -> ") + target;
            }
        }
        // An empty list of violations would prove nothing if the pattern or the prefixes stopped
        // matching, hence the floor of 101 judged includes.
        QVERIFY(checked > 100);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void theRanksSeeTheLayersAsIntended_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("platform -> core") << "platform/ansi_codec.cpp" << "core/qv_error.h" << false;
        QTest::newRow("platform -> desktop") << "platform/x.cpp" << "desktop/twips.h" << false;
        QTest::newRow("core -> platform") << "core/x.cpp" << "platform/qv_error.h" << true;
        QTest::newRow("desktop -> core") << "desktop/x.cpp" << "core/app_info.h" << true;
        QTest::newRow("job monitor -> frame") << "main_window/job_monitor/x.cpp" << "main_window/frame/explo.h"
                                             << false;
        QTest::newRow("frame -> job monitor") << "main_window/frame/x.cpp"
                                              << "main_window/job_monitor/job_monitor.h" << true;
        QTest::newRow("server_link -> main_window") << "server_link/x.cpp" << "main_window/frame/explo.h" << false;
    }

    void theRanksSeeTheLayersAsIntended()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        // Both lookups must find an area, so a new row needs paths with listed prefixes; the files
        // themselves need not exist.
        QCOMPARE(areaOf(to)->asIncluded <= areaOf(from)->asIncluder, allowed);
    }
};

QTEST_GUILESS_MAIN(TestIncludeLayers)
#include "test_include_layers.moc"
