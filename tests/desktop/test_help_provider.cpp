/*
 * Tests how a help keyword leads to an HTML page and how the help window shows it.
 * HelpKeywordIndex reads the keywords out of the pages in a folder, HelpTopicPath looks one up,
 * and HtmlHelpProvider opens the result in a text browser it keeps for later lookups. Some tests
 * use the program's real help folder, so they also notice a page or keyword that has gone missing
 * there; others write small pages into a temporary folder. The provider itself is a replaceable
 * global instance, which the test that swaps it must put back.
 */
#include "desktop/help_provider.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace qv;
using namespace qv::test;

namespace {

// The help folder shipped with the program.
QString shippedHelp()
{
    // QV_SOURCE_DIR has to be set in the test's environment. Without it the path becomes "/help"
    // and the lookups in the shipped pages fail.
    return qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/help");
}

void writePage(const QString &path, const QString &keywords, const QString &title)
{
    // Both values go into one arg() call, so a percent sign inside the keywords is not taken for a
    // placeholder. The title fills both places marked %2.
    QVERIFY(writeAll(path, QStringLiteral("<html><head><META name=\"keywords\" content=\"%1\"><title>%2</title></head>"
                                          "<body><p>%2</p></body></html>")
                               .arg(keywords, title)
                               .toUtf8()));
}

} // namespace

class TestHelpProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyContextKeywordHasItsPage_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("page");
        QTest::newRow("explorer") << "Quorvane Workstation" << "workstation.html";
        QTest::newRow("job monitor") << "Task Report" << "job_monitor.html";
        QTest::newRow("document editor") << "Document Editor" << "document_editor.html";
        QTest::newRow("general properties") << "General Parameters Picture" << "task_general.html";
        QTest::newRow("task steps") << "Step Parameters Picture" << "task_steps.html";
        QTest::newRow("environment fields") << "Environment Variables - Declarations" << "task_fields.html";
        QTest::newRow("environment settings") << "Environment Variables Settings" << "task_settings.html";
    }
    void everyContextKeywordHasItsPage()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, page);
        // The lookup is checked by itself first, so a failure further down points to the window
        // rather than to the index.
        QCOMPARE(HelpTopicPath(shippedHelp(), keyword), QDir(shippedHelp()).absoluteFilePath(page));

        HtmlHelpProvider help;
        QVERIFY(help.showKeyword(shippedHelp(), keyword, nullptr));
        QVERIFY(help.browser());
        QCOMPARE(help.browser()->source().toLocalFile(), QDir(shippedHelp()).absoluteFilePath(page));
        QVERIFY(help.browser()->isVisible());
        QVERIFY(help.browser()->windowTitle().endsWith(QStringLiteral("Quorvane Workstation Help")));
        QVERIFY(!help.browser()->toPlainText().trimmed().isEmpty());
    }

    void sameWindowServesTheNextLookup()
    {
        HtmlHelpProvider help;
        QVERIFY(help.showKeyword(shippedHelp(), QStringLiteral("Task Report"), nullptr));
        QTextBrowser *first = help.browser();
        // The keyword is in lower case here while the page spells it "Document Editor", so the
        // lookup must ignore case.
        QVERIFY(help.showKeyword(shippedHelp(), QStringLiteral("document editor"), nullptr));
        QCOMPARE(help.browser(), first);
        QVERIFY(help.browser()->source().toLocalFile().endsWith(QStringLiteral("/document_editor.html")));
    }

    void unknownKeywordShowsTheContents()
    {
        HtmlHelpProvider help;
        // The result is false because the topic was not found, even though a window opens with the
        // contents page. Callers can't read false as "nothing shown".
        QVERIFY(!help.showKeyword(shippedHelp(), QStringLiteral("No Such Topic"), nullptr));
        QVERIFY(help.browser());
        QVERIFY(help.browser()->source().toLocalFile().endsWith(QStringLiteral("/index.html")));
    }

    // With neither a topic page nor a contents page to show, no browser is created at all. An
    // empty folder path ends the same way.
    void folderWithoutHelpShowsNothing()
    {
        QTemporaryDir empty;
        HtmlHelpProvider help;
        QVERIFY(!help.showKeyword(empty.path(), QStringLiteral("Task Report"), nullptr));
        QVERIFY(!help.showKeyword(QString(), QStringLiteral("Task Report"), nullptr));
        QVERIFY(!help.browser());
    }

    void indexReadsTheKeywordsOfEachPage()
    {
        QTemporaryDir dir;
        // Keywords are separated by semicolons, blanks around them are trimmed, and the empty
        // piece after the last one is ignored. Together with b.html this leaves two entries, Alpha
        // and Beta. The .txt file is not read, or Gamma would make a third.
        writePage(dir.filePath(QStringLiteral("a.html")), QStringLiteral("Alpha; Beta ;"), QStringLiteral("A"));
        writePage(dir.filePath(QStringLiteral("b.html")), QStringLiteral("Beta"), QStringLiteral("B"));
        writePage(dir.filePath(QStringLiteral("c.txt")), QStringLiteral("Gamma"), QStringLiteral("C"));
        const QHash<QString, QString> index = HelpKeywordIndex(dir.path());
        QCOMPARE(index.size(), 2);
        QCOMPARE(index.value(QStringLiteral("Alpha")), dir.filePath(QStringLiteral("a.html")));
        // The first page in name order that names a keyword keeps it.
        QCOMPARE(index.value(QStringLiteral("Beta")), dir.filePath(QStringLiteral("a.html")));
        // The index keeps the spelling from the page, and HelpTopicPath does the matching without
        // regard to case.
        QCOMPARE(HelpTopicPath(dir.path(), QStringLiteral("ALPHA")), dir.filePath(QStringLiteral("a.html")));
        QCOMPARE(HelpTopicPath(dir.path(), QStringLiteral("Gamma")), QString());
    }

    void installedProviderReplacesTheHtmlOne()
    {
        struct Recording : HelpProvider
        {
            QStringList keywords;
            bool showKeyword(const QString &, const QString &keyword, QWidget *) override
            {
                keywords << keyword;
                return true;
            }
        } recording;
        HelpProvider::setInstance(&recording);
        HelpProvider::instance().showKeyword(shippedHelp(), QStringLiteral("Task Report"), nullptr);
        // recording lives on the stack, so it must be taken out before the method ends. Passing
        // null brings the HTML provider back, as the cast below confirms.
        HelpProvider::setInstance(nullptr);
        QCOMPARE(recording.keywords, QStringList{QStringLiteral("Task Report")});
        QVERIFY(dynamic_cast<HtmlHelpProvider *>(&HelpProvider::instance()));
    }

    void sourceTreeHelpIsFoundFromABuildFolder()
    {
        // The folder is found without being given a path. cleanPath removes "." and ".." parts
        // first, so that only the location is compared.
        QCOMPARE(LocateHelpFolder(), QDir::cleanPath(shippedHelp()));
    }
};

QTEST_MAIN(TestHelpProvider)
#include "test_help_provider.moc"
