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
    QQueue<QString> answers;
    QList<Call> calls;

    DialogPrompts() { UiPrompts::setInstance(this); }
    ~DialogPrompts() override { UiPrompts::setInstance(nullptr); }

    MsgAnswer message(const QString &, MsgIcon, MsgButtons, const QString &, int) override { return MsgAnswer::Ok; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        calls.append({caption, dir, filter});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &caption, const QString &dir) override
    {
        return openFileName(caption, dir, QString());
    }
    bool printSetup(QPrinter *) override { return false; }
};

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        prompts.answers << chosen << QString();
        const QString filter = QStringLiteral("All Files (*.*)|*.*|Task Files (*.qvf)|*.qvf");

        QCOMPARE(ShowFileDialog(QStringLiteral("Open Task"), filter, 2, true), chosen);
        QCOMPARE(prompts.calls.at(0).caption, QStringLiteral("Open Task"));
        QCOMPARE(prompts.calls.at(0).dir, QString()); // first time: the system chooses
        QCOMPARE(prompts.calls.at(0).filter, QStringLiteral("Task Files (*.qvf);;All Files (*)"));
        QCOMPARE(LastDialogFolder(), m_dir.filePath(QStringLiteral("tasks")));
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
        const QString missing = m_dir.filePath(QStringLiteral("tasks/new.qvf"));
        prompts.answers << missing;
        QCOMPARE(ShowFileDialog(QStringLiteral("t"), QStringLiteral("All|*.*"), 1, mustExist),
                 accepted ? missing : QString());
    }

    void browseForFile()
    {
        DialogPrompts prompts;
        prompts.answers << QStringLiteral("/bin/sh");
        QCOMPARE(BrowseForFile(QStringLiteral("/tmp/run.cmd")), QStringLiteral("/bin/sh"));
        QCOMPARE(prompts.calls.at(0).caption, QStringLiteral("Browse"));
        QCOMPARE(prompts.calls.at(0).dir, QStringLiteral("/tmp/run.cmd"));
        QCOMPARE(prompts.calls.at(0).filter,
                 QStringLiteral("All Files (*);;Text Documents (*.txt);;Cmd Files (*.cmd *.bat)"));
        QCOMPARE(BrowseForFile(QString()), QString());
    }

    void browseForFolder()
    {
        DialogPrompts prompts;
        prompts.answers << m_dir.path() << m_dir.filePath(QStringLiteral("gone")) << QString();
        QCOMPARE(BrowseForFolder(0, QStringLiteral("Task Folder")), m_dir.path());
        QCOMPARE(prompts.calls.at(0).dir, QString());
        QCOMPARE(BrowseForFolder(SpecialFolder::Documents, QStringLiteral("Task Folder")), QString());
        QCOMPARE(prompts.calls.at(1).dir, GetSpecialFolderPath(SpecialFolder::Documents));
        QCOMPARE(BrowseForFolder(0, QStringLiteral("Task Folder")), QString());
    }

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
    const QString m_startFolder = QDir::currentPath();
};

QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
