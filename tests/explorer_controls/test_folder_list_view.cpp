// The folder view's list and the folder tree kept in step with the disk: a reload keeps
// the selected and focused items by name, however they are spread, and a tree folder's
// sync drops vanished sub-folders and adds new ones in order.

#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/folder_tree_model.h"
#include "icon_theme_folder.h"
#include "shelvix_test_support.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTest>

using namespace qv::shelvix;
using namespace qv::shelvix::test;

class TestFolderListView : public QObject
{
    Q_OBJECT

    static QStringList names(const FolderListView &view, const QList<int> &rows)
    {
        QStringList list;
        for (int row : rows)
            list << view.model()->fileName(row);
        return list;
    }

private Q_SLOTS:
    void reloadKeepsTheSelectionByName()
    {
        TempFolder root;
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
            root.file(QString::fromLatin1(name));
        FolderListView view;
        view.setViewMode(1);
        QVERIFY(view.setFolder(root.path()));
        QItemSelectionModel *selection = view.currentView()->selectionModel();
        auto select = [&](const QString &name) {
            const QModelIndex index = view.model()->index(view.model()->rowOfName(name), 0);
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        // Two runs and a single item, the focus on one of them.
        for (const char *name : {"a.txt", "b.txt", "d.txt", "e.txt", "f.txt"})
            select(QString::fromLatin1(name));
        selection->setCurrentIndex(view.model()->index(view.model()->rowOfName(QStringLiteral("e.txt")), 0),
                                   QItemSelectionModel::NoUpdate);
        // A new first item moves every row; a selected item goes.
        root.file(QStringLiteral("0.txt"));
        QVERIFY(QFile::remove(root.path() + QStringLiteral("/d.txt")));
        view.reload();
        QCOMPARE(names(view, view.selectedItems()), (QStringList{"a.txt", "b.txt", "e.txt", "f.txt"}));
        QCOMPARE(view.model()->fileName(view.focusedSelectedItem()), QStringLiteral("e.txt"));
        QVERIFY(!view.isSelected(view.model()->rowOfName(QStringLiteral("0.txt"))));
        QVERIFY(!view.isSelected(view.model()->rowOfName(QStringLiteral("c.txt"))));
        // Whole rows are selected again, as the details view selects them.
        QCOMPARE(selection->selectedRows().size(), 4);
    }

    // The icon view selects the name column alone; each item is listed once.
    void iconViewSelectionListsEachItemOnce()
    {
        TempFolder root;
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            root.file(QString::fromLatin1(name));
        FolderListView view;
        view.setViewMode(0);
        QVERIFY(view.setFolder(root.path()));
        QItemSelectionModel *selection = view.currentView()->selectionModel();
        selection->select(view.model()->index(2, 0), QItemSelectionModel::Select);
        selection->select(view.model()->index(0, 0), QItemSelectionModel::Select);
        QCOMPARE(view.selectedItems(), (QList<int>{0, 2}));
        view.reload();
        QCOMPARE(names(view, view.selectedItems()), (QStringList{"a.txt", "c.txt"}));
    }

    void treeSyncDropsVanishedAndAddsNewFoldersInOrder()
    {
        TempFolder root;
        for (const char *name : {"Apple", "Berry", "Cherry", "Date", "Elder"})
            root.folder(QStringLiteral("top/") + QString::fromLatin1(name));
        FolderTreeModel model({{QStringLiteral("Top"), root.path() + QStringLiteral("/top")}});
        const QModelIndex top = model.index(0, 0);
        QVERIFY(model.canFetchMore(top) || model.rowCount(top) > 0);
        if (model.canFetchMore(top))
            model.fetchMore(top);
        QCOMPARE(model.rowCount(top), 5);
        QVERIFY(QDir(root.path() + QStringLiteral("/top/Berry")).removeRecursively());
        QVERIFY(QDir(root.path() + QStringLiteral("/top/Cherry")).removeRecursively());
        root.folder(QStringLiteral("top/banana"));
        root.folder(QStringLiteral("top/Zest"));
        model.syncFolder(top);
        QStringList kids;
        for (int row = 0; row < model.rowCount(top); ++row)
            kids << model.displayName(model.index(row, 0, top));
        QCOMPARE(kids, (QStringList{"Apple", "banana", "Date", "Elder", "Zest"}));
    }

    // The home root shows the icon theme's picture of a home folder where the theme has
    // one, else the folder's; the theme is asked when the picture is drawn.
    void theHomeRootShowsTheThemesHomePicture()
    {
        qv::test::IconThemeFolder themes;
        QVERIFY(themes.add(QStringLiteral("qvhome"), {QStringLiteral("user-home")}));
        themes.use(QStringLiteral("qvhome"));

        FolderTreeModel model({{QStringLiteral("Home"), QDir::homePath()}, {QStringLiteral("Top"), themes.path()}});
        const QIcon home = model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>();
        QCOMPARE(home.name(), QStringLiteral("user-home"));
        QCOMPARE(home.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::darkGreen));
        QVERIFY(model.data(model.index(1, 0), Qt::DecorationRole).value<QIcon>().name() != QStringLiteral("user-home"));

        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        const QIcon folder = model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>();
        QVERIFY(folder.name() != QStringLiteral("user-home"));
        QVERIFY(!folder.pixmap(16, 16).isNull());
    }
};

QTEST_MAIN(TestFolderListView)
#include "test_folder_list_view.moc"
