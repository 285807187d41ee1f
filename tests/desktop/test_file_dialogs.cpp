/*
 * Checks the desktop file dialogs without showing a window. DialogPrompts installs itself as the
 * UiPrompts instance, so each dialog function under test ends up asking it. It hands back the next
 * scripted answer and keeps the arguments it received. A test loads the queues, calls the
 * function, then compares the result with the recorded calls, the messages shown and the
 * remembered folder. That folder outlives a single call, which is why init() clears it and
 * prepares one existing file before each test.
 */
#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"
#include "desktop/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QQueue>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// Answers file dialogs from a script and records where each one started and its filter.
class DialogPrompts final : public UiPrompts
{
public:
    struct Call
    {
        QString caption;
        QString dir;
        QString filter;
    };
    // Open, save and folder dialogs share this one queue, so answers must be queued in the order
    // the dialogs will appear. An empty queue gives an empty string, which stands for a cancelled
    // dialog.
    QQueue<QString> answers;
    QQueue<QString> filterAnswers; // the filter entry each save dialog reports
    QQueue<MsgAnswer> messageAnswers;
    QStringList messages;
    QList<Call> calls;

    // The constructor registers this object globally and the destructor takes it out again. A test
    // therefore keeps its DialogPrompts alive for as long as it calls dialogs, and has just one at
    // a time.
    DialogPrompts() { UiPrompts::setInstance(this); }
    ~DialogPrompts() override { UiPrompts::setInstance(nullptr); }

    MsgAnswer message(const QString &text, MsgIcon, MsgButtons, const QString &, int) override
    {
        messages << text;
        // A question nobody scripted is answered No, so an unexpected prompt refuses rather than
        // confirms. It still shows up in messages.
        return messageAnswers.isEmpty() ? MsgAnswer::No : messageAnswers.dequeue();
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        calls.append({caption, dir, filter});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    SaveFileAnswer saveFileAnswer(const QString &caption, const QString &dir, const QString &filter) override
    {
        // Going through openFileName records the save dialog in calls and takes its path from the
        // same queue. Only the reported filter entry comes from a queue of its own.
        const QString path = openFileName(caption, dir, filter);
        return {path, filterAnswers.isEmpty() ? QString() : filterAnswers.dequeue()};
    }
    QString folderName(const QString &caption, const QString &dir) override
    {
        // A folder dialog has no filter, so its recorded filter is empty.
        return openFileName(caption, dir, QString());
    }
    bool printSetup(QPrinter *) override { return false; }
};

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. The temporary folder is shared by the whole class, so mkpath has to
    // accept a folder that is already there. Opening a.qvf for writing creates it empty, and it
    // closes when f goes out of scope.
    void init()
    {
        QVERIFY(m_dir.isValid());
        setLastDialogFolder(QString());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("tasks")));
        QFile f(m_dir.filePath(QStringLiteral("tasks/a.qvf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void showFileDialogRemembersTheFolder()
    {
        DialogPrompts prompts;
        const QString chosen = m_dir.filePath(QStringLiteral("tasks/a.qvf"));
        // The first dialog picks the file and the second is cancelled.
        prompts.answers << chosen << QString();
        const QString filter = QStringLiteral("All Files (*.*)|*.*|Task Files (*.qvf)|*.qvf");

        // The filter index counts from 1, so 2 selects the "Task Files" entry. That entry comes
        // first in the list handed to the prompt, and "*.*" is turned into "*" so that names
        // without a dot match too.
        QCOMPARE(ShowFileDialog(QStringLiteral("Open Task"), filter, 2, true), chosen);
        QCOMPARE(prompts.calls.at(0).caption, QStringLiteral("Open Task"));
        QCOMPARE(prompts.calls.at(0).dir, QString()); // first time: the system chooses
        QCOMPARE(prompts.calls.at(0).filter, QStringLiteral("Task Files (*.qvf);;All Files (*)"));
        QCOMPARE(LastDialogFolder(), m_dir.filePath(QStringLiteral("tasks")));
        // Choosing a file in another folder must leave the process's working directory alone,
        // since relative paths elsewhere depend on it.
        QCOMPARE(QDir::currentPath(), m_startFolder);

        // Cancel: "" and the folder stays.
        QCOMPARE(ShowFileDialog(QStringLiteral("Open Task"), filter, 1, true), QString());
        QCOMPARE(prompts.calls.at(1).dir, m_dir.filePath(QStringLiteral("tasks")));
        QCOMPARE(LastDialogFolder(), m_dir.filePath(QStringLiteral("tasks")));
    }

    void mustExist_data()
    {
        QTest::addColumn<bool>("mustExist");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("must exist") << true << false;
        QTest::newRow("may be new") << false << true;
    }
    void mustExist()
    {
        QFETCH(bool, mustExist);
        QFETCH(bool, accepted);
        DialogPrompts prompts;
        // The tasks folder exists and only the file is missing, so a refusal can come from nothing
        // but the mustExist flag.
        const QString missing = m_dir.filePath(QStringLiteral("tasks/new.qvf"));
        prompts.answers << missing;
        QCOMPARE(ShowFileDialog(QStringLiteral("t"), QStringLiteral("All|*.*"), 1, mustExist),
                 accepted ? missing : QString());
    }

    // An extension is added only when the typed name has none and the filter entry names exactly
    // one concrete pattern. For example, "/d/notes" with "(*.rtf)" becomes "/d/notes.rtf", while
    // "(*.cmd *.bat)" leaves the choice open and the name unchanged.
    void nameTypedWithoutExtensionTakesTheChosenFilters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        const QString rtf = QStringLiteral("Rich Text Format (*.rtf)");
        QTest::newRow("rich text") << "/d/notes" << rtf << "/d/notes.rtf";
        QTest::newRow("text") << "/d/notes" << "Text Files (*.txt)" << "/d/notes.txt";
        QTest::newRow("task") << "/d/Plan" << "Quorvane File (*.qvf)" << "/d/Plan.qvf";
        QTest::newRow("typed extension kept") << "/d/notes.txt" << rtf << "/d/notes.txt";
        QTest::newRow("typed other extension kept") << "/d/notes.md" << rtf << "/d/notes.md";
        QTest::newRow("all files keeps the name") << "/d/notes" << "All Files (*)" << "/d/notes";
        QTest::newRow("all files, windows form") << "/d/notes" << "All Files (*.*)" << "/d/notes";
        QTest::newRow("several patterns keep the name") << "/d/run" << "Cmd Files (*.cmd *.bat)" << "/d/run";
        // Only the file name is searched for a dot. A search over the whole path would find the
        // one in "d.x" and leave the extension off.
        QTest::newRow("dot in the folder only") << "/d.x/notes" << rtf << "/d.x/notes.rtf";
        QTest::newRow("filter unknown") << "/d/notes" << "" << "/d/notes";
        // A cancelled dialog has to stay empty; adding the extension would turn it into a file
        // called ".rtf".
        QTest::newRow("cancelled") << "" << rtf << "";
    }
    void nameTypedWithoutExtensionTakesTheChosenFilters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QTEST(WithFilterExtension(typed, filter), "saved");
    }

    void saveDialogAsksAboutTheFileTheExtensionNames()
    {
        DialogPrompts prompts;
        const QString existing = m_dir.filePath(QStringLiteral("tasks/a.qvf"));
        const QString typed = m_dir.filePath(QStringLiteral("tasks/a"));
        const QString filter = QStringLiteral("Quorvane File (*.qvf)");
        // The user types "a" both times, and only "a.qvf" exists. The replace question must
        // therefore be asked after the extension is added, or the existing file would be
        // overwritten unasked. The first answer is No and gives an empty result; the second is Yes
        // and gives the full path.
        prompts.answers << typed << typed;
        prompts.filterAnswers << filter << filter;
        prompts.messageAnswers << MsgAnswer::No << MsgAnswer::Yes;
        QCOMPARE(ShowSaveDialog(QStringLiteral("Save Task As"), QStringLiteral("/d/a"), filter), QString());
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("a.qvf already exists.\nDo you want to replace it?")});
        QCOMPARE(ShowSaveDialog(QStringLiteral("Save Task As"), QStringLiteral("/d/a"), filter), existing);
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(LastDialogFolder(), m_dir.filePath(QStringLiteral("tasks")));
        // A new name asks nothing.
        prompts.answers << m_dir.filePath(QStringLiteral("tasks/b"));
        prompts.filterAnswers << filter;
        QCOMPARE(ShowSaveDialog(QStringLiteral("Save Task As"), QString(), filter),
                 m_dir.filePath(QStringLiteral("tasks/b.qvf")));
        // Still the two questions from before, so saving as b.qvf raised none.
        QCOMPARE(prompts.messages.size(), 2);
    }

    void browseForFile()
    {
        DialogPrompts prompts;
        prompts.answers << QStringLiteral("/bin/sh");
        QCOMPARE(BrowseForFile(QStringLiteral("/tmp/run.cmd")), QStringLiteral("/bin/sh"));
        QCOMPARE(prompts.calls.at(0).caption, QStringLiteral("Browse"));
        // The current file's full path is passed on as the starting point, not just its folder.
        QCOMPARE(prompts.calls.at(0).dir, QStringLiteral("/tmp/run.cmd"));
        QCOMPARE(prompts.calls.at(0).filter,
                 QStringLiteral("All Files (*);;Text Documents (*.txt);;Cmd Files (*.cmd *.bat)"));
        // The only scripted answer is used up, so this call sees a cancelled dialog.
        QCOMPARE(BrowseForFile(QString()), QString());
    }

    void browseForFolder()
    {
        DialogPrompts prompts;
        // Three outcomes in order: an existing folder is returned, a folder that does not exist is
        // turned into an empty result, and a cancelled dialog is empty as well.
        prompts.answers << m_dir.path() << m_dir.filePath(QStringLiteral("gone")) << QString();
        QCOMPARE(BrowseForFolder(0, QStringLiteral("Task Folder")), m_dir.path());
        QCOMPARE(prompts.calls.at(0).dir, QString());
        QCOMPARE(BrowseForFolder(SpecialFolder::Documents, QStringLiteral("Task Folder")), QString());
        // A special folder id decides where the dialog starts, while the 0 used above leaves the
        // start folder empty.
        QCOMPARE(prompts.calls.at(1).dir, GetSpecialFolderPath(SpecialFolder::Documents));
        QCOMPARE(BrowseForFolder(0, QStringLiteral("Task Folder")), QString());
    }

    // With no launcher installed both functions report success. Once one is installed, its own
    // return value is passed through, and setting an empty function removes it again. The lambda
    // refers to the local counter, so it has to be removed before this method ends.
    void networkDriveLaunchers()
    {
        QVERIFY(MapNetworkDriveDialog());
        QVERIFY(DisconnectNetworkDriveDialog());
        int runs = 0;
        setMapNetworkDriveLauncher([&runs](QWidget *) {
            ++runs;
            return false;
        });
        QVERIFY(!MapNetworkDriveDialog());
        QCOMPARE(runs, 1);
        setMapNetworkDriveLauncher({});
        QVERIFY(MapNetworkDriveDialog());
    }

private:
    QTemporaryDir m_dir;
    // Read when the test object is built, before any dialog has run, so it can serve as the
    // reference for the working directory check.
    const QString m_startFolder = QDir::currentPath();
};

QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
