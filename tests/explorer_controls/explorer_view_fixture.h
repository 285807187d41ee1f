/*
 * Creates a small home folder with known contents, puts the control into a window on top of it and
 * connects a sink that records its events. The files are made before the control, so it finds them
 * when it first reads the folders. Tests then call initNewProperties() themselves and go through
 * get(), put() and call(), checking results in the views or on disk.
 */
#pragma once

// An explorer view over a temporary folder tree, driven through its dispatch interface.

#include "explorer_controls/explorer_view.h"
#include "explorer_controls/explorer_view_dispatch.h"
#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/folder_treeview.h"
#include "explorer_controls/web_browser.h"
#include "shelvix_test_support.h"

#include <QTest>

namespace qv::shelvix::test {

class ExplorerFixture
{
public:
    ExplorerFixture()
    {
        home = root.folder(QStringLiteral("home"));
        docs = root.folder(QStringLiteral("home/Documents"));
        root.folder(QStringLiteral("home/Documents/Letters"));
        root.file(QStringLiteral("home/Documents/a.txt"), "alpha");
        root.file(QStringLiteral("home/Documents/b.txt"), "beta");
        root.folder(QStringLiteral("home/Music"));
        root.file(QStringLiteral("home/notes.txt"), "notes");
        window.resize(800, 500);
        // There are two roots, and the second contains the first: "File System" is the temporary
        // folder itself, with home inside it.
        control = std::make_unique<ExplorerViewDispatch>(
            &window, QList<FolderTreeModel::Root>{{QStringLiteral("Home Folder"), home}, {QStringLiteral("File System"), root.path()}});
        control->widget()->resize(800, 500);
        control->advise(&sink);
        window.show();
    }

    ExplorerView *view() const { return control->view(); }
    FolderTreeview *tree() const { return view()->FolderTreeviewControl(); }
    WebBrowser *browser() const { return view()->WebBrowserControl(); }
    FolderListView *list() const { return view()->listWindow(); }

    QVariant get(DispId id, const QVariantList &args = {})
    {
        QVariant r;
        const DispResult result = control->invoke(id, InvokeKind::PropertyGet, args, &r);
        // A failed call becomes a text with the result code, so that a comparison with the
        // expected value fails and shows the code.
        return result == DispResult::Ok ? r : QVariant(QStringLiteral("<failed %1>").arg(int(result)));
    }
    DispResult put(DispId id, const QVariant &value) { return control->invoke(id, InvokeKind::PropertyPut, {value}, nullptr); }
    QVariant call(DispId id, const QVariantList &args = {})
    {
        QVariant r;
        const DispResult result = control->invoke(id, InvokeKind::Method, args, &r);
        return result == DispResult::Ok ? r : QVariant(QStringLiteral("<failed %1>").arg(int(result)));
    }
    // The rows of the list whose names are given, selected alone.
    void selectInList(const QStringList &names)
    {
        // setItemFocus() adds to the selection, so the old one is cleared first. An empty name
        // list therefore leaves nothing selected.
        list()->currentView()->clearSelection();
        for (const QString &name : names)
            list()->setItemFocus(list()->model()->rowOfName(name), true);
    }
    // Gives the names in row order, so comparing them checks the sorting too.
    QStringList listNames() const
    {
        QStringList names;
        for (int row = 0; row < list()->itemCount(); ++row)
            names << list()->model()->fileName(row);
        return names;
    }

    // Members are destroyed in reverse order: the control goes first, while the host, sink, window
    // and folder it works with still exist.
    TempFolder root;
    QString home;
    QString docs;
    QWidget window;
    RecordingSink sink;
    ScriptedHost host;
    std::unique_ptr<ExplorerViewDispatch> control;
};

} // namespace qv::shelvix::test
