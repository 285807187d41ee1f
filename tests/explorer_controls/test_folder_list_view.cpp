// The folder view's list and the folder tree kept in step with the disk: a reload keeps
// the selected and focused items by name, however they are spread, and a tree folder's
// sync drops vanished sub-folders and adds new ones in order.

#include "desktop/theme_icons.h"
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

    // The list kept its pictures per type: after a theme change at run time, or after the
    // type's picture came into the user's icon folder, a row kept the old picture or
    // showed none.
    void listRowsKeptTheFirstPictureOfTheirType_data()
    {
        QTest::addColumn<bool>("before"); // the first theme has the type's picture
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("after");
        QTest::newRow("to a theme that has it") << false << QStringLiteral("qvlight") << true;
        QTest::newRow("to a theme that has not") << true << QStringLiteral("qvbare") << false;
        QTest::newRow("the type's picture installed") << false << QString() << true;
    }
    void listRowsKeptTheFirstPictureOfTheirType()
    {
        QFETCH(bool, before);
        QFETCH(QString, change);
        QFETCH(bool, after);
        const QString typePicture = QStringLiteral("text-plain");
        const QString otherPicture = QStringLiteral("media-eject");
        qv::test::IconThemeFolder themes;
        QVERIFY(themes.add(QStringLiteral("qvdark"), {before ? typePicture : otherPicture}, Qt::darkGreen));
        QVERIFY(themes.add(QStringLiteral("qvlight"), {typePicture}, Qt::blue));
        QVERIFY(themes.add(QStringLiteral("qvbare"), {otherPicture}, Qt::blue));
        QVERIFY(themes.add(QStringLiteral("hicolor"), {}));
        QVERIFY(themes.settle());
        themes.use(QStringLiteral("qvdark"));

        TempFolder root;
        root.file(QStringLiteral("notes.txt"));
        FolderListView view;
        view.setViewMode(1);
        QVERIFY(view.setFolder(root.path()));
        view.resize(500, 300);
        view.show();
        QAbstractItemView *items = view.currentView();
        const QModelIndex row = items->model()->index(view.model()->rowOfName(QStringLiteral("notes.txt")), 0);
        const auto pixelsIn = [&](const QColor &colour) {
            const QImage image = items->viewport()->grab(items->visualRect(row)).toImage().convertToFormat(QImage::Format_ARGB32);
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == colour ? 1 : 0;
            return count;
        };
        const int whole = 16 * 16 / 2;
        QCOMPARE(pixelsIn(Qt::blue), 0);
        QCOMPARE(pixelsIn(Qt::darkGreen) >= whole, before);

        if (change.isEmpty()) {
            // Where the program's registration puts its type's picture. The library's
            // theme cache is the one linked into this test.
            QVERIFY(themes.add(QStringLiteral("hicolor"), {typePicture}, Qt::blue, QStringLiteral("scalable/mimetypes")));
            QVERIFY(qv::ThemeIcons::checkFolders());
        } else {
            themes.use(change);
        }
        QCOMPARE(pixelsIn(Qt::darkGreen), 0);
        QCOMPARE(pixelsIn(Qt::blue) >= whole, after);
        // Never none: the file's picture stands in.
        const QIcon picture = items->model()->data(row, Qt::DecorationRole).value<QIcon>();
        const QImage drawn = picture.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                opaque += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
        QVERIFY(opaque > 0);
    }
};

QTEST_MAIN(TestFolderListView)
#include "test_folder_list_view.moc"
