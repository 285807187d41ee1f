/*
 * Tests the dialog that lists recently opened files, together with the record it reads. Entries
 * live in the Recent section of a temporary settings store, with the full path as name and the
 * time as value. They are written before the dialog is constructed, as the list is already filled
 * when the constructor returns. The tests then select rows and call the click handlers;
 * RecordingMainWindow notes which files would be opened and RecordingPrompts which messages
 * appeared. The last tests turn to AddRecentFile(), which limits and renews the record.
 */
#include "core/common_helpers.h"
#include "core/recent_files.h"
#include "core/settings_store.h"
#include "documents/dialogs/recent.h"
#include "platform/ole_date.h"
#include "platform/vb_format.h"
#include "recording_main_window.h"
#include "recording_prompts.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace qv;
using namespace qv::test;

namespace {

// Uses the same layout as the stored values, so a time can be passed in and compared as text.
QDateTime at(const QString &stamp)
{
    return QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Texts come in the order the rows are displayed, so comparing the list checks the sorting as well
// as the content.
QStringList columnTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Compares the file column exactly, case included. Null means there is no such row, which the
// tests use to show that an entry has gone.
QTreeWidgetItem *rowNamed(const QTreeWidget *list, const QString &name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(Recent::FileColumn) == name)
            return list->topLevelItem(i);
    return nullptr;
}

} // namespace

class TestRecent : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempSettings> m_settings;
    // The folder and everything in it are deleted with this object, so each test starts without
    // files.
    std::unique_ptr<QTemporaryDir> m_files;

    // A file in the fixture folder, recorded as opened at `stamp`.
    QString record(const QString &name, const QString &stamp, bool create = true)
    {
        const QString path = m_files->filePath(name);
        // Without `create` the entry points at a file that does not exist, the case the open
        // handler has to report.
        if (create) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
        // The value is stored as plain text without a check, which lets a test record something
        // that is not a date.
        SaveRegSetting(RegSection::Recent, path, stamp);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<TempSettings>();
        m_files = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        m_files.reset();
        m_settings.reset();
    }

    void emptyRecordShowsEmptyListAndOpenAsksForAName()
    {
        RecordingPrompts prompts;
        // Created before the dialog so that it is there to note the open calls.
        RecordingMainWindow main;
        Recent dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Open Recent File"));
        QCOMPARE(dlg.list()->topLevelItemCount(), 0);
        dlg.Command3_Click();
        QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("Filename required!")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);
        QVERIFY(main.opened.isEmpty());
        // Rejected is also the result a QDialog starts with, so this shows that the dialog was
        // never accepted.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void rowsShowNameFolderTypeAndDateNewestFirst()
    {
        // Recorded in the order 10th, 17th, 15th, so neither newest first nor oldest first comes
        // about by accident.
        const QString week = record(QStringLiteral("old.qvf"), QStringLiteral("2026-12-10 09:00:00"));
        const QString today = record(QStringLiteral("notes.rtf"), QStringLiteral("2026-12-17 08:30:00"));
        record(QStringLiteral("plain"), QStringLiteral("2026-12-15 12:00:00"));
        Recent dlg;
        QTreeWidget *list = dlg.list();
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("File"));
        QCOMPARE(list->headerItem()->text(3), QStringLiteral("Modified"));
        QCOMPARE(columnTexts(list, Recent::FileColumn),
                 (QStringList{QStringLiteral("notes.rtf"), QStringLiteral("plain"), QStringLiteral("old.qvf")}));
        // The type is the extension in capitals; a name without a dot has an empty type.
        QCOMPARE(columnTexts(list, Recent::TypeColumn), (QStringList{QStringLiteral("RTF"), QString(), QStringLiteral("QVF")}));
        const QTreeWidgetItem *first = list->topLevelItem(0);
        QCOMPARE(first->text(Recent::FolderColumn), m_files->path());
        QCOMPARE(first->data(0, Recent::PathRole).toString(), today);
        // The expected text goes through the same conversion and format, so the test does not
        // depend on one fixed spelling of the date.
        QCOMPARE(first->text(Recent::ModifiedColumn),
                 VbFormat::formatDate(OleDate::fromDateTime(at(QStringLiteral("2026-12-17 08:30:00"))), QStringLiteral("c")));
        // The icon follows from the extension: rtf gives the Text key, qvf the Job key.
        QCOMPARE(first->data(0, Recent::IconKeyRole).toString(), QStringLiteral("Text"));
        QCOMPARE(rowNamed(list, QStringLiteral("old.qvf"))->data(0, Recent::IconKeyRole).toString(), QStringLiteral("Job"));
        QCOMPARE(rowNamed(list, QStringLiteral("old.qvf"))->data(0, Recent::PathRole).toString(), week);
        // The newest row is the one selected.
        QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{list->topLevelItem(0)});
        QCOMPARE(dlg.sortColumn(), int(Recent::ModifiedColumn));
        QCOMPARE(dlg.sortOrder(), Qt::DescendingOrder);
    }

    // An unreadable time must neither hide the entry nor be replaced; the stored text is shown
    // unchanged.
    void valueThatIsNoDateIsShownAsStored()
    {
        record(QStringLiteral("a.txt"), QStringLiteral("yesterday-ish"));
        Recent dlg;
        QCOMPARE(dlg.list()->topLevelItem(0)->text(Recent::ModifiedColumn), QStringLiteral("yesterday-ish"));
    }

    void sortByEachColumn_data()
    {
        // Each number is a clicked column: 0 File, 1 Folder, 2 Type, 3 Modified. An empty list
        // leaves the dialog as loaded.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("names");
        const QString b = QStringLiteral("b.txt"), a = QStringLiteral("A.qvf"), c = QStringLiteral("c.rtf");
        QTest::newRow("as loaded: newest first") << QList<int>{} << QStringList{c, a, b};
        // The list starts out descending on this column, so a single click already reverses it. A
        // click on another column begins with ascending order.
        QTest::newRow("Modified once: oldest first") << QList<int>{3} << QStringList{b, a, c};
        QTest::newRow("Modified twice: newest first") << QList<int>{3, 3} << QStringList{c, a, b};
        QTest::newRow("File: ascending, case ignored") << QList<int>{0} << QStringList{a, b, c};
        QTest::newRow("File twice: descending") << QList<int>{0, 0} << QStringList{c, b, a};
        // The types compared are QVF, RTF and TXT, which puts A.qvf before c.rtf and b.txt.
        QTest::newRow("Type: ascending") << QList<int>{2} << QStringList{a, c, b};
        QTest::newRow("Type twice: descending") << QList<int>{2, 2} << QStringList{b, c, a};
        // All three files share one folder. With equal keys the rows must keep their previous
        // order, here newest first.
        QTest::newRow("Folder: all equal, stays stable") << QList<int>{1} << QStringList{c, a, b};
    }
    void sortByEachColumn()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, names);
        record(QStringLiteral("b.txt"), QStringLiteral("2026-12-01 10:00:00"));
        record(QStringLiteral("A.qvf"), QStringLiteral("2026-12-09 10:00:00"));
        record(QStringLiteral("c.rtf"), QStringLiteral("2026-12-16 10:00:00"));
        Recent dlg;
        for (const int column : clicks)
            dlg.ListView1_ColumnClick(column);
        QCOMPARE(columnTexts(dlg.list(), Recent::FileColumn), names);
    }

    void openSeveralDropsTheMissingOneAndOpensTheRest()
    {
        RecordingPrompts prompts;
        RecordingMainWindow main;
        // The mixed-case ending still has to count as a job: the call expected below is
        // LoadNewJob, not LoadNewDoc.
        const QString task = record(QStringLiteral("job.QvF"), QStringLiteral("2026-12-17 08:00:00"));
        const QString gone = record(QStringLiteral("gone.txt"), QStringLiteral("2026-12-16 08:00:00"), false);
        const QString doc = record(QStringLiteral("doc.txt"), QStringLiteral("2026-12-15 08:00:00"));
        record(QStringLiteral("other.txt"), QStringLiteral("2026-12-14 08:00:00"));
        Recent dlg;
        // The current row is a file that exists, which separates this case from the next test.
        // setSelected() then adds rows to the selection without changing the current one.
        dlg.list()->setCurrentItem(rowNamed(dlg.list(), QStringLiteral("job.QvF")));
        rowNamed(dlg.list(), QStringLiteral("gone.txt"))->setSelected(true);
        rowNamed(dlg.list(), QStringLiteral("doc.txt"))->setSelected(true);

        dlg.Command3_Click();

        QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("File ") + gone + QStringLiteral(" does not exist!")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);
        // The remaining files open in list order, newest first; other.txt was not selected and
        // stays closed.
        QCOMPARE(main.opened, (QStringList{QStringLiteral("LoadNewJob:") + task, QStringLiteral("LoadNewDoc:") + doc}));
        QVERIFY(!rowNamed(dlg.list(), QStringLiteral("gone.txt")));
        QVERIFY(!GetRegSetting(RegSection::Recent, gone, QVariant()).isValid());
        // Four entries were recorded and only the missing one is dropped, from the store as well
        // as from the list.
        QCOMPARE(GetAllRegSettings(RegSection::Recent).size(), 3);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // The missing file is the current row: the list is left without a current
    // selection, so nothing more opens and the dialog stays.
    void openWhoseCurrentRowIsMissingOpensNothingMore()
    {
        RecordingPrompts prompts;
        RecordingMainWindow main;
        const QString gone = record(QStringLiteral("gone.txt"), QStringLiteral("2026-12-16 08:00:00"), false);
        record(QStringLiteral("doc.txt"), QStringLiteral("2026-12-15 08:00:00"));
        Recent dlg;
        dlg.list()->setCurrentItem(rowNamed(dlg.list(), QStringLiteral("gone.txt")));
        // This file exists and is selected, but it must not open once the current row has been
        // removed.
        rowNamed(dlg.list(), QStringLiteral("doc.txt"))->setSelected(true);
        dlg.Command3_Click();
        QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("File ") + gone + QStringLiteral(" does not exist!")});
        QVERIFY(main.opened.isEmpty());
        QVERIFY(!rowNamed(dlg.list(), QStringLiteral("gone.txt")));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void openWithOnlyMissingFilesKeepsTheDialogOpen()
    {
        RecordingPrompts prompts;
        RecordingMainWindow main;
        record(QStringLiteral("gone.txt"), QStringLiteral("2026-12-16 08:00:00"), false);
        // An existing file that is not selected: the dialog preselects only the newest row, which
        // here is the missing one.
        record(QStringLiteral("here.txt"), QStringLiteral("2026-12-15 08:00:00"));
        Recent dlg;
        dlg.Command3_Click();
        QCOMPARE(prompts.messageTexts().size(), 1);
        QVERIFY(main.opened.isEmpty());
        QCOMPARE(dlg.list()->topLevelItemCount(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // The list shows at most 512 characters of a column; a file is named by its full
    // path, kept with the row, not by what the columns show.
    void openAndRemoveUseTheFullPathOfLongNames()
    {
        RecordingPrompts prompts;
        RecordingMainWindow main;
        QString folder = m_files->path();
        // Three folders of 200 characters plus a name of 244 give 3 × 201 + 1 + 244 = 848
        // characters after the temporary folder, well over 512. Each part stays below the 255 that
        // file systems commonly allow for one name.
        for (int i = 0; i < 3; ++i)
            folder += u'/' + QString(200, QChar(u'a' + i));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/") + QString(240, u'n') + QStringLiteral(".txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SaveRegSetting(RegSection::Recent, path, QStringLiteral("2026-12-17 08:00:00"));
        {
            // Lives in its own scope, so the second dialog is built from the record as it stands
            // after the file was opened.
            Recent dlg;
            QCOMPARE(dlg.list()->topLevelItemCount(), 1);
            dlg.Command3_Click();
            QVERIFY(prompts.messageTexts().isEmpty());
            QCOMPARE(main.opened, QStringList{QStringLiteral("LoadNewDoc:") + path});
        }
        Recent dlg;
        // The single row is preselected, so removal has something to act on without further
        // clicks.
        dlg.Command2_Click();
        QVERIFY(!GetRegSetting(RegSection::Recent, path, QVariant()).isValid());
        // Removing forgets the entry only; the file itself must remain.
        QVERIFY(QFile::exists(path));
    }

    void removeForgetsTheSelectedEntriesAndKeepsTheFiles()
    {
        const QString a = record(QStringLiteral("a.txt"), QStringLiteral("2026-12-17 08:00:00"));
        const QString b = record(QStringLiteral("b.txt"), QStringLiteral("2026-12-16 08:00:00"));
        const QString c = record(QStringLiteral("c.txt"), QStringLiteral("2026-12-15 08:00:00"));
        Recent dlg;
        rowNamed(dlg.list(), QStringLiteral("c.txt"))->setSelected(true); // a.txt is selected already
        dlg.Command2_Click();
        QCOMPARE(columnTexts(dlg.list(), Recent::FileColumn), QStringList{QStringLiteral("b.txt")});
        const RegSettingsTable left = GetAllRegSettings(RegSection::Recent);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().name, b);
        QVERIFY(QFile::exists(a));
        QVERIFY(QFile::exists(c));
        // Unlike opening, removing leaves the dialog open.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void selectAllSelectsEveryRow()
    {
        record(QStringLiteral("a.txt"), QStringLiteral("2026-12-17 08:00:00"));
        record(QStringLiteral("b.txt"), QStringLiteral("2026-12-16 08:00:00"));
        Recent dlg;
        // Only the newest row is selected after loading, so a count of two has to come from this
        // call.
        dlg.Command4_Click();
        QCOMPARE(dlg.list()->selectedItems().size(), 2);
    }

    void recordIsCappedWhenWritten()
    {
        // A section an earlier version let grow past what can be listed.
        {
            // Writes to the settings file directly, as AddRecentFile() would apply the limit.
            // Names are encoded the way the store does it, so that it can read them back. The
            // scope matters: QSettings writes its pending changes out when it is destroyed.
            QSettings ini(workstationSettings().fileName(), QSettings::IniFormat);
            ini.beginGroup(RegistryStore::encodeName(RegSection::Recent));
            // Numbers are padded to four digits and the times lie one second apart, so file0000 is
            // the oldest and a higher number means a newer entry.
            for (int i = 0; i < MaxRecentFiles + 5; ++i)
                ini.setValue(RegistryStore::encodeName(QStringLiteral("/old/file%1.txt").arg(i, 4, 10, QChar(u'0'))),
                             FormatTimestamp(at(QStringLiteral("2026-01-01 00:00:00")).addSecs(i)));
        }
        // Past the limit the section is reported as empty rather than in part. Adding a file
        // therefore has to bring it back to a size that can be listed.
        QVERIFY(GetAllRegSettings(RegSection::Recent).isEmpty());

        const QString fresh = m_files->filePath(QStringLiteral("fresh.txt"));
        // The limit plus five old entries plus the new one is six too many, so file0000 to
        // file0005 go and file0006 is the oldest one kept.
        QCOMPARE(AddRecentFile(fresh, at(QStringLiteral("2026-12-17 09:00:00"))), RegResult::Success);
        const RegSettingsTable rows = GetAllRegSettings(RegSection::Recent);
        QCOMPARE(rows.size(), MaxRecentFiles);
        QStringList names;
        for (const RegValue &row : rows)
            names << row.name;
        QVERIFY(names.contains(fresh));
        // The six oldest went.
        for (int i = 0; i < 6; ++i)
            QVERIFY(!names.contains(QStringLiteral("/old/file%1.txt").arg(i, 4, 10, QChar(u'0'))));
        QVERIFY(names.contains(QStringLiteral("/old/file0006.txt")));

        Recent dlg;
        QCOMPARE(dlg.list()->topLevelItemCount(), MaxRecentFiles);
        // The new entry is dated December and the old ones January, so it must be in the top row.
        QCOMPARE(dlg.list()->topLevelItem(0)->data(0, Recent::PathRole).toString(), fresh);
    }

    // The path is the name of the entry, so a second call for the same file replaces the time
    // instead of adding a row.
    void writingAgainRenewsTheTimeWithoutGrowing()
    {
        const QString path = m_files->filePath(QStringLiteral("again.txt"));
        AddRecentFile(path, at(QStringLiteral("2026-12-01 10:00:00")));
        AddRecentFile(path, at(QStringLiteral("2026-12-17 10:00:00")));
        const RegSettingsTable rows = GetAllRegSettings(RegSection::Recent);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value.toString(), QStringLiteral("2026-12-17 10:00:00"));
    }
};

QTEST_MAIN(TestRecent)
#include "test_recent.moc"
