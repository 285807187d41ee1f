// The server folder view of a share that has no folder on this computer (SMB itself):
// the job monitor sends the view to the share path, and the listing the main window
// hands the control library lists and reads it through the share backend.

#include "main_window/frame/explorer_host.h"
#include "main_window/frame/share_folder_listing.h"
#include "main_window/job_monitor/job_monitor.h"
#include "recording_share_backend.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace qv;
using namespace qv::shelvix;

namespace {

// The user's folder as a share path. The test files are registered below it, and the expected
// locations start with it.
const QString User = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA");

// A control library that keeps what the host hands it.
class HooksLibrary final : public ControlLibrary
{
public:
    // Filled by setHostHooks(), so a test can call the listing just as a control would.
    HostHooks hooks;
    QStringList progIds() const override { return {QString::fromLatin1(VorFolderViewProgId)}; }
    // No control is made: the test needs the hooks alone, and the host has to cope with getting
    // null here.
    std::unique_ptr<DispatchControl> createControl(const QString &, QWidget *) override { return nullptr; }
    void setHostHooks(HostHooks h) override { hooks = std::move(h); }
};

QStringList names(const QList<ListedEntry> &entries)
{
    QStringList n;
    for (const ListedEntry &e : entries)
        n << e.name;
    // Sorted, so that the comparisons do not depend on the order in which the backend lists a
    // folder.
    n.sort();
    return n;
}

} // namespace

class TestShareFolderListing : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::RecordingShareBackend> m_backend;

private Q_SLOTS:
    void init()
    {
        // ShareFolderListing is created without being told of a backend, so this one has to exist
        // before a test uses the listing. A new one for each test also starts with an empty record
        // of listed folders.
        m_backend = std::make_unique<test::RecordingShareBackend>();
        m_backend->addFolder(User + QStringLiteral("\\Nightly\\000001"));
        m_backend->addFile(User + QStringLiteral("\\Nightly\\000001\\Step1.txt"), "output\r\n",
                           QDateTime(QDate(2026, 12, 17), QTime(4, 0), Qt::UTC));
        m_backend->addFile(User + QStringLiteral("\\Nightly\\Quorvane.ctf"), "Quorvane Task Folder\r\n");
    }
    void cleanup() { m_backend.reset(); }

    void aShareWithoutLocalFolderIsShownByItsSharePath_data()
    {
        QTest::addColumn<QString>("serverFolder");
        QTest::addColumn<QString>("location");
        // The closing backslash is dropped from the location.
        QTest::newRow("user folder") << User + "\\" << User;
        QTest::newRow("task folder") << User + "\\Nightly" << User + "\\Nightly";
        // An empty location stands for no answer: a queue path is not a share path, so the view is
        // not sent there.
        QTest::newRow("a queue path of this computer") << "\\Q\\CORP\\" << "";
    }
    void aShareWithoutLocalFolderIsShownByItsSharePath()
    {
        QFETCH(QString, serverFolder);
        QFETCH(QString, location);
        const std::optional<QString> where = JobMonitor::folderViewLocation(serverFolder);
        QCOMPARE(where.value_or(QString()), location);
    }

    void theListingGoesThroughTheShareBackend()
    {
        ShareFolderListing listing;
        const auto entries = listing.list(User + QStringLiteral("\\Nightly"));
        QVERIFY(entries);
        // Just the direct children appear; Step1.txt, one level further down, does not.
        QCOMPARE(names(*entries), (QStringList{QStringLiteral("000001"), QStringLiteral("Quorvane.ctf")}));
        // One call with the unchanged path shows that the listing asked the backend, and asked it
        // once.
        QCOMPARE(m_backend->listed, QStringList{User + QStringLiteral("\\Nightly")});
        const auto job = listing.list(User + QStringLiteral("\\Nightly\\000001"));
        QVERIFY(job);
        QCOMPARE(job->size(), 1);
        QCOMPARE(job->first().kind, ListedEntry::Kind::File);
        // "output" is 6 bytes and its CR LF 2 more.
        QCOMPARE(job->first().size, qint64(8));
        QCOMPARE(job->first().modified, QDateTime(QDate(2026, 12, 17), QTime(4, 0), Qt::UTC));

        const auto folder = listing.stat(User + QStringLiteral("\\Nightly\\000001"));
        QVERIFY(folder);
        QCOMPARE(folder->kind, ListedEntry::Kind::Folder);
        // The second argument limits the bytes read, so 3 of the 8 come back. A failed read would
        // compare as "none".
        QCOMPARE(listing.read(User + QStringLiteral("\\Nightly\\000001\\Step1.txt"), 3).value_or("none"),
                 QByteArray("out"));

        // What the share cannot give is nothing, never an exception into the controls.
        QVERIFY(!listing.list(User + QStringLiteral("\\Missing")));
        // A file cannot be listed as a folder, and further down a folder cannot be read as a file.
        // Both give an empty result, just as a missing path does.
        QVERIFY(!listing.list(User + QStringLiteral("\\Nightly\\Quorvane.ctf")));
        QVERIFY(!listing.stat(User + QStringLiteral("\\Missing")));
        QVERIFY(!listing.read(User + QStringLiteral("\\Nightly"), 10));
    }

    void theHostHandsTheControlsItsListing()
    {
        // Declared before the host, so that it is destroyed after it; the provider hands out a
        // plain pointer to it.
        HooksLibrary library;
        ExplorerHost host;
        host.setLibraryProvider([&](const QString &) { return &library; });
        QWidget container;
        container.setLayout(new QVBoxLayout);
        // The hooks must reach the library during this call even though no control comes of it.
        host.create(QString::fromLatin1(VorFolderViewProgId), &container, nullptr);
        QVERIFY(library.hooks.listing);
        const auto entries = library.hooks.listing->list(User);
        QVERIFY(entries);
        // The files were registered deeper down, and the user folder shows the one child that
        // leads to them.
        QCOMPARE(names(*entries), QStringList{QStringLiteral("Nightly")});
    }
};

QTEST_MAIN(TestShareFolderListing)
#include "test_share_folder_listing.moc"
