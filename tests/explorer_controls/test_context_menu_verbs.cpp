// The shell's verbs in the explorer view on a temporary folder: captions, copy, cut,
// paste, delete to the trash, rename, new folder, properties and open, with the files
// checked afterwards; Delete follows the focus of tree or list.

#include "explorer_view_fixture.h"

#include "explorer_controls/shell_context_menu.h"
#include "explorer_controls/shell_verbs.h"
#include "explorer_controls/status_strip.h"
#include "explorer_controls/window_hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

using namespace qv::shelvix;
using namespace qv::shelvix::test;

namespace E = qv::shelvix::ExplorerViewMember;

namespace {

// Whether the trash holds a file that came from `original`: its info file names the
// path it was moved from, which a test's own temporary folder makes unique.
bool trashedFrom(const QString &original)
{
    // This is the place and the layout of the freedesktop.org trash: each item has a .trashinfo
    // file with a Path= line.
    const QDir info(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/info"));
    // The path is stored percent-encoded with its slashes kept, so the wanted line is encoded in
    // the same way.
    const QByteArray wanted = "Path=" + QUrl::toPercentEncoding(QDir::cleanPath(original), "/");
    for (const QString &name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
        // Whole lines are compared, so a trashed "a.txt.bak" does not pass for "a.txt".
        QFile file(info.filePath(name));
        if (file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(wanted))
            return true;
    }
    return false;
}

} // namespace

// Verbs are run by caption through ExProc, as a host would do it. A test that changes files builds
// its own ExplorerFixture, so those changes end with it, but clipboard and trash are shared by all
// the tests in the process.
class TestContextMenuVerbs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Without the clearing, files
    // copied or cut by one test could be pasted by the next.
    void init()
    {
        QGuiApplication::clipboard()->clear();
        // The test's trash lives in its own data folder.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    }

    void captionsAreTheShells()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        // The list shows the home folder after initNewProperties(), so its items can be selected
        // without setting SelectedFolder.
        f.selectInList({"notes.txt"});
        // A caption that matches no item still leaves the built menu in lastMenu(), where it can
        // be examined.
        QVERIFY(f.call(E::ExProc, {QStringLiteral("no such caption")}).toBool());
        QVERIFY(f.view()->lastMenu());
        QCOMPARE(f.view()->lastMenu()->captions(),
                 QStringList({"&Open", "Cu&t", "&Copy", "&Paste", "&Delete", "Rena&me", "New &Folder", "P&roperties"}));
        QCOMPARE(f.view()->lastMenu()->menu()->defaultAction()->text(), QStringLiteral("&Open"));
        // The host asks the menu for its item ids by caption.
        const qint32 handle = WindowHandle(f.view()->lastMenu()->menu());
        // Ids follow the order of the captions and start at 1: &Open is 1, Cu&t is 2, &Copy is 3.
        // That leaves 0 free to mean "not found".
        QCOMPARE(f.call(E::GetMenuID, {handle, QStringLiteral("&Copy")}).toInt(), 3);
        // Captions are compared with regard to case.
        QCOMPARE(f.call(E::GetMenuID, {handle, QStringLiteral("&copy")}).toInt(), 0);
        // A handle that does not belong to the menu also gives 0.
        QCOMPARE(f.call(E::GetMenuID, {handle + 4, QStringLiteral("&Copy")}).toInt(), 0);
    }

    // Of the eight captions an item gets, only the three that make sense for the folder itself
    // remain; Open, Cut, Copy, Delete and Rename are absent.
    void theFoldersOwnMenu()
    {
        ShellContextMenu menu({{}, QStringLiteral("/tmp"), QStringLiteral("/tmp")}, {});
        QCOMPARE(menu.captions(), QStringList({"&Paste", "New &Folder", "P&roperties"}));
    }

    void theLastOfTwoEqualCaptionsWins()
    {
        QMenu menu;
        menu.addAction(QStringLiteral("&Copy"))->setData(1);
        menu.addAction(QStringLiteral("&Copy"))->setData(7);
        // Both items match, and the later one's id, 7, is returned instead of 1.
        QCOMPARE(ShellContextMenu::MenuIdByCaption(&menu, QStringLiteral("&Copy")), 7);
        // The ampersand is part of the caption, so "Copy" does not find "&Copy".
        QCOMPARE(ShellContextMenu::MenuIdByCaption(&menu, QStringLiteral("Copy")), 0);
    }

    void withoutListSelectionNothingRuns()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.list()->currentView()->clearSelection();
        QCOMPARE(f.call(E::ExProc, {QStringLiteral("&Copy")}).toBool(), false);
    }

    void copyAndPasteIntoTheTreeFolder()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        // The list follows the tree's selected folder, so the folder is set before anything is
        // selected in the list.
        f.put(E::SelectedFolder, f.docs);
        f.selectInList({"a.txt", "b.txt"});
        QVERIFY(f.call(E::ExProc, {QStringLiteral("&Copy")}).toBool());
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
        // This format is what GNOME file managers read: the operation on the first line, then one
        // encoded URL per line, with no line end after the last. It is what tells a copy from a
        // cut, which text/uri-list cannot.
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
                 "copy\n" + QUrl::fromLocalFile(f.docs + "/a.txt").toEncoded() + '\n'
                     + QUrl::fromLocalFile(f.docs + "/b.txt").toEncoded());

        // Paste while the list has the focus still goes into the tree's folder.
        f.put(E::SelectedFolder, f.home + QStringLiteral("/Music"));
        Q_EMIT f.browser()->GotFocus();
        QVERIFY(f.call(E::ExProc, {QStringLiteral("&Paste")}).toBool());
        QVERIFY(QFile::exists(f.home + "/Music/a.txt"));
        QVERIFY(QFile::exists(f.home + "/Music/b.txt"));
        QVERIFY(QFile::exists(f.docs + "/a.txt"));
        // The list shows the pasted files without the test reloading it.
        QCOMPARE(f.listNames(), QStringList({"a.txt", "b.txt"}));

        // Pasting again in the source folder makes copies beside the originals.
        f.put(E::SelectedFolder, f.docs);
        // The same clipboard is pasted a second time, which works for copied files but not for cut
        // ones. Since the names are taken here, " - Copy" goes in before the extension and the
        // originals stay untouched.
        f.call(E::ExProc, {QStringLiteral("&Paste")});
        QCOMPARE(f.listNames(), QStringList({"Letters", "a - Copy.txt", "a.txt", "b - Copy.txt", "b.txt"}));
    }

    void cutAndPasteMoves()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.put(E::SelectedFolder, f.docs);
        f.selectInList({"a.txt"});
        QVERIFY(f.call(E::ExProc, {QStringLiteral("Cu&t")}).toBool());
        // Only the first line differs from a copy; the move itself happens when the files are
        // pasted.
        QVERIFY(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("cut\n"));
        f.put(E::SelectedFolder, f.docs + QStringLiteral("/Letters"));
        f.call(E::ExProc, {QStringLiteral("&Paste")});
        QVERIFY(QFile::exists(f.docs + "/Letters/a.txt"));
        QVERIFY(!QFile::exists(f.docs + "/a.txt"));
        // Cut files are pasted once.
        QVERIFY(ShellVerbs::clipboardFiles().paths.isEmpty());
    }

    // The target is relative to the home folder, and the item pasted is always Documents. A
    // sub-folder is as impossible as the folder itself, since copying into it would have no end
    // and moving would cut it off from its parent.
    void aFolderIsNotPastedIntoItself_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("target");
        QTest::newRow("copy into itself") << false << "Documents";
        QTest::newRow("copy into its sub-folder") << false << "Documents/Letters";
        QTest::newRow("cut into its sub-folder") << true << "Documents/Letters";
    }
    void aFolderIsNotPastedIntoItself()
    {
        QFETCH(bool, cut);
        QFETCH(QString, target);
        ExplorerFixture f;
        f.control->initNewProperties();
        f.selectInList({"Documents"});
        f.call(E::ExProc, {cut ? QStringLiteral("Cu&t") : QStringLiteral("&Copy")});
        f.put(E::SelectedFolder, f.home + u'/' + target);
        f.call(E::ExProc, {QStringLiteral("&Paste")});
        // Comparing the whole list of texts also proves that exactly one message was shown.
        QCOMPARE(f.host.texts(), QStringList{"Cannot paste \"Documents\": the destination folder is the folder itself or one of "
                                             "its sub-folders."});
        // The refusal has to come before any work: no partial copy at the target, and the source
        // folder still in place, even after a cut.
        QVERIFY(!QFileInfo::exists(f.home + u'/' + target + QStringLiteral("/Documents")));
        QVERIFY(QFileInfo(f.docs).isDir());
    }

    // Delete asks first, naming the items, and moves them to the trash.
    void deleteFromTheList()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.put(E::SelectedFolder, f.docs);
        // Delete acts on whichever of tree and list had the focus last, so the list is given it
        // explicitly.
        Q_EMIT f.browser()->GotFocus();
        f.selectInList({"a.txt", "b.txt"});
        f.host.answers.enqueue(LibraryHooks::No);
        // The call returns true even though the answer is No, so the result does not tell whether
        // files were deleted. The checks on disk do.
        QVERIFY(f.call(E::ExProc, {QStringLiteral("&Delete")}).toBool());
        QCOMPARE(f.host.prompts.last().text, QStringLiteral("Are you sure you want to move these 2 items to the Trash?\n\na.txt\nb.txt"));
        QCOMPARE(f.host.prompts.last().style, 36);
        QVERIFY(QFile::exists(f.docs + "/a.txt"));

        // The one queued answer is used up, so ScriptedHost gives its default answer, and the
        // delete goes ahead.
        QVERIFY(f.call(E::ExProc, {QStringLiteral("&Delete")}).toBool());
        QVERIFY(!QFile::exists(f.docs + "/a.txt"));
        QVERIFY(!QFile::exists(f.docs + "/b.txt"));
        QVERIFY(trashedFrom(f.docs + "/a.txt"));
        QVERIFY(trashedFrom(f.docs + "/b.txt"));
        QCOMPARE(f.listNames(), QStringList{"Letters"});
        // The status bar counts what is left.
        QCOMPARE(f.view()->statusBar()->partText(0), QStringLiteral("1 object(s)"));
    }

    // With the tree focused last, Delete acts on the tree's folder, whatever the list holds.
    void deleteFollowsTheTreeFocus()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.put(E::SelectedFolder, f.docs + QStringLiteral("/Letters"));
        // With nothing selected in the list, the folder to delete can only come from the tree.
        f.selectInList({});
        Q_EMIT f.tree()->GotFocus();
        QVERIFY(f.call(E::ActiveTree).toBool());
        QVERIFY(f.call(E::ExProc, {QStringLiteral("&Delete")}).toBool());
        // A single item is named in the sentence itself; the count and the list of names appear
        // for several items.
        QCOMPARE(f.host.texts(), QStringList{"Are you sure you want to move \"Letters\" to the Trash?"});
        QVERIFY(!QFileInfo::exists(f.docs + "/Letters"));
        // The tree and the list move to the parent folder.
        QCOMPARE(f.get(E::SelectedFolder).toString(), f.docs);
        QCOMPARE(f.browser()->LocationURL(), f.docs);
        QCOMPARE(f.listNames(), QStringList({"a.txt", "b.txt"}));
        // The deleted folder must also leave the tree's model, or the tree would keep a node for a
        // path that is gone.
        QVERIFY(!f.tree()->folderModel()->indexForPath(f.docs + "/Letters").isValid());
    }

    void renameInPlace()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.window.show();
        f.put(E::SelectedFolder, f.docs);
        f.selectInList({"a.txt"});
        QVERIFY(f.call(E::ExProc, {QStringLiteral("Rena&me")}).toBool());
        // The item view puts its inline editor into the viewport while a rename is open, so
        // finding a line edit there shows that editing has started.
        auto *editor = f.list()->currentView()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("renamed.txt"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over when control returns to the event loop.
        QTRY_VERIFY(QFile::exists(f.docs + "/renamed.txt"));
        QVERIFY(!QFile::exists(f.docs + "/a.txt"));
        // The renamed file keeps its row. Sorted anew, b.txt would come before renamed.txt.
        QCOMPARE(f.listNames(), QStringList({"Letters", "renamed.txt", "b.txt"}));
    }

    // Goes straight to the model, which is where an edited name ends up, so the refusal holds
    // however the rename was started.
    void renameNeverReplaces()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.put(E::SelectedFolder, f.docs);
        FolderListModel *model = f.list()->model();
        QVERIFY(!model->setData(model->index(model->rowOfName(QStringLiteral("a.txt")), 0), QStringLiteral("b.txt")));
        QCOMPARE(f.host.texts(), QStringList{"Cannot rename \"a.txt\" to \"b.txt\"."});
        // A name with a path in it is refused too, as it would move the item to another folder
        // instead of renaming it.
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("../x")));
        // b.txt still has the 4 bytes of "beta"; had a.txt replaced it, there would be the 5 bytes
        // of "alpha".
        QCOMPARE(QFile(f.docs + "/b.txt").size(), 4);
    }

    void newFolderStartsItsRename()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.window.show();
        f.put(E::SelectedFolder, f.home + QStringLiteral("/Music"));
        f.root.file(QStringLiteral("home/Music/x.txt"));
        // The file was written after the list had read the folder, so without reloading the list
        // might not have a row for it yet.
        f.list()->reload();
        f.selectInList({"x.txt"});
        QVERIFY(f.call(E::ExProc, {QStringLiteral("New &Folder")}).toBool());
        QVERIFY(QFileInfo(f.home + "/Music/New Folder").isDir());
        QVERIFY(f.list()->isEditing());
        // Runs while the first new folder is still being renamed. Its name is already taken on
        // disk, so the next one gets " (2)".
        f.call(E::ExProc, {QStringLiteral("New &Folder")});
        QVERIFY(QFileInfo(f.home + "/Music/New Folder (2)").isDir());
        // The tree knows the new folders.
        QVERIFY(f.tree()->folderModel()->childNamed(f.tree()->selectedIndex(), QStringLiteral("New Folder (2)")).isValid());
    }

    void properties()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.selectInList({"notes.txt"});
        f.call(E::ExProc, {QStringLiteral("P&roperties")});
        QCOMPARE(f.host.prompts.size(), 1);
        QVERIFY(f.host.prompts.first().text.startsWith(QStringLiteral("Name: notes.txt\nLocation: ") + f.home));
        // The size is that of the word "notes", which the fixture writes into the file.
        QVERIFY(f.host.prompts.first().text.contains(QStringLiteral("Size: 5 bytes")));
        QCOMPARE(f.host.prompts.first().style, 64);
    }

    void openHandsDocumentsToTheDesktopAndFoldersToTheTree()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.selectInList({"notes.txt"});
        f.call(E::ExProc, {QStringLiteral("&Open")});
        QCOMPARE(f.host.opened, QStringList{f.home + "/notes.txt"});
        f.selectInList({"Documents"});
        f.call(E::ExProc, {QStringLiteral("&Open")});
        QCOMPARE(f.get(E::SelectedFolder).toString(), f.docs);
        // The count is still 1 from notes.txt: opening a folder moves the tree there and does not
        // reach the host's openDocument hook.
        QCOMPARE(f.host.opened.size(), 1);
    }

    // A double-click hands a document to its application, but a program or script is
    // never started.
    void openingNeverRunsPrograms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("opened");
        QTest::newRow("text") << "readme.txt" << QByteArray("hello") << false << true;
        QTest::newRow("script with execute permission") << "run.sh" << QByteArray("#!/bin/sh\necho hi\n") << true << false;
        // Two separate rules are tested. A script or desktop entry is refused for what it is, even
        // without execute permission, while tool.dat, with harmless content, is refused for its
        // permission alone.
        QTest::newRow("script without execute permission") << "run2.sh" << QByteArray("#!/bin/sh\necho hi\n") << false << false;
        QTest::newRow("desktop entry") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=true\n") << false << false;
        QTest::newRow("any file with execute permission") << "tool.dat" << QByteArray("data") << true << false;
    }
    void openingNeverRunsPrograms()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, opened);
        ExplorerFixture f;
        // The file and its permission are set before initNewProperties(), so that the list has a
        // row for it and sees its final state.
        const QString path = f.root.file(QStringLiteral("home/") + name, content);
        if (executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        f.control->initNewProperties();
        f.list()->setItemFocus(f.list()->model()->rowOfName(name), true);
        const QModelIndex index = f.list()->model()->index(f.list()->model()->rowOfName(name), 0);
        // Sends the view's own signal, as a double-click does, so this path does not go through
        // the menu or ExProc.
        Q_EMIT f.list()->currentView()->activated(index);
        // One comparison serves both kinds of row: the path must be among the opened documents
        // exactly when the row says so.
        QCOMPARE(f.host.opened.contains(path), opened);
        // last() needs a non-empty list, so the message is only looked at for refused files, where
        // there has to be one.
        if (!opened)
            QVERIFY(f.host.texts().last().contains(QStringLiteral("Programs are not run from the explorer.")));
    }
};

// The widgets and the clipboard need an application object, which this macro creates before the
// tests run.
QTEST_MAIN(TestContextMenuVerbs)
#include "test_context_menu_verbs.moc"
