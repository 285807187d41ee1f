/*
 * Each case runs once for either RenameWay, in a temporary directory of its own, and checks both
 * the reported status and what is left on disk. The three outcomes are a completed move, a target
 * name that is taken, and a failure with a description.
 */
#include "platform/no_replace_rename.h"
#include "test_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

// Moving a finished file into place never replaces one that holds the name already,
// with the kernel's call and with the fallback for file systems that lack it.
class TestNoReplaceRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Shared by the _data slots below, which call it to fill the table of their own test. Its name
    // ends in _data, so Qt Test does not run it as a test. The way is stored as an int and cast
    // back in the tests.
    void way_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("native") << int(RenameWay::Native);
        QTest::newRow("link fallback") << int(RenameWay::LinkOnly);
    }

    void movesToAFreeName_data() { way_data(); }
    void movesToAFreeName()
    {
        QFETCH(int, way);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("~task.tmp"));
        const QString to = dir.filePath(QStringLiteral("task.qvf"));
        QVERIFY(test::writeAll(from, "new"));
        const auto result = renameNoReplace(from, to, RenameWay(way));
        QCOMPARE(result.status, NoReplaceRenameResult::Status::Renamed);
        // A hard link alone would leave the file under both names, so the old name has to be gone
        // too.
        QVERIFY(!QFile::exists(from));
        QCOMPARE(test::readAll(to), QByteArrayLiteral("new"));
    }

    void neverReplacesATakenName_data() { way_data(); }
    void neverReplacesATakenName()
    {
        QFETCH(int, way);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("~task.tmp"));
        const QString to = dir.filePath(QStringLiteral("task.qvf"));
        QVERIFY(test::writeAll(from, "new"));
        QVERIFY(test::writeAll(to, "earlier"));
        const auto result = renameNoReplace(from, to, RenameWay(way));
        QCOMPARE(result.status, NoReplaceRenameResult::Status::NameTaken);
        QCOMPARE(test::readAll(to), QByteArrayLiteral("earlier"));
        // The source survives a refusal, so a caller can try again under another name.
        QCOMPARE(test::readAll(from), QByteArrayLiteral("new"));
    }

    void aMissingSourceFails_data() { way_data(); }
    void aMissingSourceFails()
    {
        QFETCH(int, way);
        QTemporaryDir dir;
        const auto result = renameNoReplace(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("x")),
                                            RenameWay(way));
        // A missing source must not be reported as a taken name, which would suggest trying
        // another one.
        QCOMPARE(result.status, NoReplaceRenameResult::Status::Failed);
        QVERIFY(!result.description.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x"))));
    }
};

QTEST_GUILESS_MAIN(TestNoReplaceRename)
#include "test_no_replace_rename.moc"
