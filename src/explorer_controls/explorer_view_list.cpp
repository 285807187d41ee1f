// The explorer view's reach into its browser's folder view: the list's input, its
// context menus and the list and command members the host calls.

#include "explorer_controls/explorer_view.h"

#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/folder_treeview.h"
#include "explorer_controls/shell_context_menu.h"
#include "explorer_controls/shell_helpers.h"
#include "explorer_controls/shell_verbs.h"
#include "explorer_controls/status_strip.h"
#include "explorer_controls/web_browser.h"
#include "explorer_controls/window_hooks.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace qv::shelvix {

namespace {
// The most UTF-16 units LVGetText() hands out; longer text is cut there without a mark.
constexpr int MaxItemText = 259;
} // namespace

// Waits for the event that announces a new folder view and moves this object's hooks and
// connections over to its list. It returns false on every path, so the event goes on to its other
// receivers.
bool ExplorerView::EmbeddingWindowProc(QObject *, QEvent *event)
{
    if (event->type() != ShellViewCreatedEvent::eventType())
        return false;
    FolderListView *list = static_cast<ShellViewCreatedEvent *>(event)->list();
    // The list of the previous view goes away with it (a document or a blank page
    // replaces it): its hooks end here, as a destroyed window's would.
    unhookListWindows();
    // A null list is stored as well. The list members test m_listWindow and so fall back to their
    // empty answers until the next folder view arrives.
    m_shellViewWindow = list;
    m_listWindow = list;
    if (!list)
        return false;
    // Every new folder view is put into the stored mode.
    list->setViewMode(0);
    list->setViewMode(1);
    list->setViewMode(m_storedView);
    // Input can reach more than one widget of the list, so the same handler goes on them all. The
    // widget comes back as win, which ShellListWindowProc() needs to turn a position into a row.
    for (QWidget *w : list->inputWidgets()) {
        HookWindowProc(w, [this](QObject *win, QEvent *e) { return ShellListWindowProc(win, e); }, this);
        m_hookedListWindows << w;
    }
    // The same list can be announced again. The mark on the list keeps its signals from being
    // connected a second time, which would show a menu or open a document twice for one action.
    if (!list->property("qvExplorerMenu").toBool()) {
        list->setProperty("qvExplorerMenu", true);
        connect(list, &FolderListView::contextMenuRequested, this, &ExplorerView::showListMenu);
        connect(list, &FolderListView::itemActivated, this, [this](int row) {
            // Documents open in their application (never run as programs); folders were
            // taken over by the tree above.
            if (m_listWindow && !m_listWindow->model()->isFolder(row))
                ShellVerbs::open(m_listWindow->model()->filePath(row));
        });
        connect(list->model(), &QAbstractItemModel::dataChanged, this, [this] {
            // A folder renamed in the list is renamed in the tree too.
            m_tree->folderModel()->syncFolder(m_tree->selectedIndex());
        });
    }
    return false;
}

// Gives the list's keys and clicks their explorer meaning. Returning true claims the event; false
// leaves it to the list, which is how files keep their ordinary behaviour.
bool ExplorerView::ShellListWindowProc(QObject *window, QEvent *event)
{
    FolderListView *list = m_listWindow;
    if (!list)
        return false;
    auto *widget = qobject_cast<QWidget *>(window);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // While a name is being edited the keys belong to the editor: Enter ends the edit and
        // Backspace deletes a character. Without this test they would open a folder or move up a
        // level.
        if (list->isEditing())
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return ActOnListFolderItem(list->focusedSelectedItem(), ListMessage::KeyDown);
        // Goes up by selecting the parent in the tree, and the browser follows the selection. A
        // top-level folder has no valid parent, so nothing moves there.
        if (key->key() == Qt::Key_Backspace) {
            const QModelIndex up = m_tree->selectedIndex().parent();
            if (up.isValid())
                m_tree->selectIndex(up);
        }
        return false;
    }
    case QEvent::ContextMenu: {
        // With context menus turned off the event is claimed here, so the list does not go on to
        // ask for one.
        if (!m_contextMenu)
            return true;
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        // The position is relative to the widget that received the event, so itemAt() needs that
        // widget too.
        const int row = list->itemAt(widget, menu->pos());
        if (row >= 0)
            ActOnListFolderItem(row, ListMessage::ContextMenu);
        return false;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const bool dbl = event->type() == QEvent::MouseButtonDblClick;
        // A single press opens something only where single clicks open items; otherwise it is left
        // to the list for selecting.
        if (!dbl && !SingleClickOpens())
            return false;
        const int row = list->itemAt(widget, mouse->position().toPoint());
        if (row < 0)
            return false;
        return ActOnListFolderItem(row, dbl ? ListMessage::LeftButtonDoubleClick : ListMessage::LeftButtonDown);
    }
    default:
        return false;
    }
}

// Opens a list row through the tree if it is a folder. An out-of-range row gives empty text and a
// file fails the directory test; both return false, so the caller passes the event on. A context
// menu message only records the folder's name, and the menu itself comes later through
// showListMenu().
bool ExplorerView::ActOnListFolderItem(int item, ListMessage message)
{
    if (!m_listWindow)
        return false;
    const QString text = LVGetText(item, 0);
    if (text.isEmpty())
        return false;
    const QModelIndex folder = m_tree->selectedIndex();
    // The row is looked up again by its text. If no entry has exactly that name, rowOfName() gives
    // -1, filePath(-1) is empty and the next test ends the action.
    const QString path = m_listWindow->model()->filePath(m_listWindow->model()->rowOfName(text));
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    if (message == ListMessage::ContextMenu) {
        m_pendingFolderName = text;
        return false;
    }
    return SelectTreeChildByName(folder, text);
}

// Selecting the child is what makes the browser go there. The folder is expanded before the
// lookup, so it stays open even when no child has the name and false is returned.
bool ExplorerView::SelectTreeChildByName(const QModelIndex &folder, const QString &name)
{
    if (!folder.isValid())
        return false;
    m_tree->expand(folder);
    const QModelIndex child = m_tree->folderModel()->childNamed(folder, name);
    if (!child.isValid())
        return false;
    m_tree->selectIndex(child);
    return true;
}

// While a menu is open the strip shows one simple part, and m_menuTracking makes onStatusText()
// write there. Each call with true needs a later one with false, or texts keep going to the simple
// part.
void ExplorerView::SetMenuTrackingStatus(bool on)
{
    if (on) {
        m_status->setSimple(true);
        m_status->setPartText(StatusStrip::SimplePart, QString());
    } else {
        onStatusText(QString());
        m_status->setSimple(false);
    }
    m_menuTracking = on;
}

// Makes the menu for the given paths, with handlers that act on the tree or the list as forTree
// says. The menu is a child of this view and is kept in m_lastMenu after it closes, because
// GetMenuID() looks captions up in it; callers must not delete it.
ShellContextMenu *ExplorerView::buildMenu(const QStringList &items, const QString &folder, const QString &pasteInto,
                                          bool forTree)
{
    ShellContextMenu::Handlers handlers;
    handlers.openFolder = [this, forTree](const QString &path) {
        if (forTree) {
            m_tree->setSelectedFolder(path);
            return;
        }
        // The list's folder item opens through the tree, as a double-click does.
        SelectTreeChildByName(m_tree->selectedIndex(), QFileInfo(path).fileName());
    };
    // In the tree the edit starts on the selected folder, not on the path, so the menu must have
    // been built for the selection. ShowControlContextMenu() sees to that.
    handlers.rename = [this, forTree](const QString &path) {
        if (forTree) {
            m_tree->edit(m_tree->selectedIndex());
            return;
        }
        if (m_listWindow)
            m_listWindow->editItem(m_listWindow->model()->rowOfName(QFileInfo(path).fileName()));
    };
    handlers.changed = [this] { afterFileOperation(); };
    // Starts naming a new folder only if the list shows the place it was made in: for /data/New
    // the list has to be on /data, and the row is then found by the name New.
    handlers.folderCreated = [this](const QString &created) {
        if (m_listWindow && m_listWindow->folder() == QFileInfo(created).absolutePath())
            m_listWindow->editItem(m_listWindow->model()->rowOfName(QFileInfo(created).fileName()));
    };
    // The previous menu may still be running further up the call stack, so it is deleted later
    // from the event loop, not here.
    if (m_lastMenu)
        m_lastMenu->deleteLater();
    m_lastMenu = new ShellContextMenu({items, folder, pasteInto}, std::move(handlers), this);
    return m_lastMenu;
}

// An empty caption shows the menu; any other runs the command of that caption without showing it.
// For the tree the result is true even when no folder is selected; for the list it is false when
// there is no list or no selection.
bool ExplorerView::ShowControlContextMenu(const QString &caption, const QPoint &point, bool forTree)
{
    // exec() runs its own event loop, in which this view can be deleted. The guarded pointer is
    // tested before a member is touched again.
    QPointer<ExplorerView> self(this);
    if (forTree) {
        const QString path = m_tree->fullPath(m_tree->selectedIndex());
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return true;
        ShellContextMenu *menu = buildMenu({path}, path, path, true);
        if (caption.isEmpty()) {
            SetMenuTrackingStatus(true);
            menu->exec(point);
            if (self)
                SetMenuTrackingStatus(false);
        } else {
            menu->runByCaption(caption);
        }
        return true;
    }
    if (!m_listWindow)
        return false;
    const QStringList items = m_listWindow->selectedPaths();
    if (items.isEmpty())
        return false;
    const QString folder = m_listWindow->folder();
    // Paste goes into a folder only when it is the sole selected item. With /data/docs selected
    // alone that is /data/docs; with a file, or with two items, it is the listed folder /data.
    const QString pasteInto = items.size() == 1 && QFileInfo(items.first()).isDir() ? items.first() : folder;
    ShellContextMenu *menu = buildMenu(items, folder, pasteInto, false);
    if (caption.isEmpty()) {
        SetMenuTrackingStatus(true);
        menu->exec(QCursor::pos());
        if (self)
            SetMenuTrackingStatus(false);
    } else {
        menu->runByCaption(caption);
    }
    return true;
}

// The rows only decide which menu appears; the items for the second kind come from the list's
// selection. The name recorded at the right click is dropped once that menu has closed.
void ExplorerView::showListMenu(const QPoint &globalPos, const QList<int> &rows)
{
    if (!m_listWindow)
        return;
    QPointer<ExplorerView> self(this);
    if (rows.isEmpty()) {
        // The folder's own menu: paste, new folder, properties.
        const QString folder = m_listWindow->folder();
        ShellContextMenu *menu = buildMenu({}, folder, folder, false);
        SetMenuTrackingStatus(true);
        menu->exec(globalPos);
        if (self)
            SetMenuTrackingStatus(false);
        return;
    }
    ShowControlContextMenu(QString(), globalPos, false);
    if (self)
        m_pendingFolderName.clear();
}

void ExplorerView::afterFileOperation()
{
    FolderTreeModel *model = m_tree->folderModel();
    QModelIndex folder = m_tree->selectedIndex();
    // The tree's folder itself may be gone (deleted, moved): its parent takes over.
    if (folder.isValid() && !QFileInfo(m_tree->fullPath(folder)).isDir()) {
        // The parent is selected before it is synced, so the selection has left the vanished
        // folder by the time its row goes. If a top-level folder is gone there is no parent and
        // nothing changes.
        const QModelIndex parent = folder.parent();
        if (parent.isValid()) {
            m_tree->selectIndex(parent);
            model->syncFolder(parent);
        }
        return;
    }
    // The tree is synced first, then the list is read again unless the browser shows a document in
    // its place.
    model->syncFolder(folder);
    if (m_listWindow && !InWebView())
        m_listWindow->reload();
}

// ---- list and command access ---------------------------------------------------------------

qint32 ExplorerView::LVItemCount() const
{
    return m_listWindow ? m_listWindow->itemCount() : 0;
}

// Rows count from zero, so without a list the answer equals that for the first row; LVItemCount()
// is 0 in that case.
qint32 ExplorerView::LVSelItem() const
{
    return m_listWindow ? m_listWindow->focusedSelectedItem() : 0;
}

bool ExplorerView::LVIfSelected(qint32 id) const
{
    return m_listWindow && m_listWindow->isSelected(id);
}

// An item or column out of range gives an empty string, which ActOnListFolderItem() takes as
// nothing to act on.
QString ExplorerView::LVGetText(qint32 item, qint32 subItem) const
{
    if (!m_listWindow || item < 0 || item >= m_listWindow->itemCount() || subItem < 0
        || subItem >= FolderListModel::ColumnCount)
        return QString();
    const QString text = m_listWindow->model()->index(item, subItem).data().toString();
    return text.left(MaxItemText);
}

qint32 ExplorerView::HwndList() const
{
    return m_listWindow ? WindowHandle(m_listWindow) : 0;
}

qint32 ExplorerView::HwndTree() const
{
    return WindowHandle(m_tree);
}

QString ExplorerView::ResSS(qint32 id) const
{
    return ShellResourceString(id);
}

// Knows only the menu built last. A handle that is not that menu's gives 0, as does asking before
// a menu was built.
qint32 ExplorerView::GetMenuID(qint32 hmenuParam, const QString &res) const
{
    if (!m_lastMenu || WindowHandle(m_lastMenu->menu()) != hmenuParam)
        return 0;
    return ShellContextMenu::MenuIdByCaption(m_lastMenu->menu(), res);
}

// Runs a command by its caption on the tree or the list, whichever m_activeTree names. An empty
// caption opens the menu instead.
bool ExplorerView::ExProc(const QString &comm)
{
    const QPoint cursor = QCursor::pos();
    bool forTree = m_activeTree;
    // Paste always goes into the tree's folder.
    if (comm == QLatin1String(ShellContextMenu::PasteCaption))
        forTree = true;
    return ShowControlContextMenu(comm, cursor, forTree);
}

// -1 stands for the focused selected item. If the row is still out of range after that, or there
// is no list, the failure is reported to the host and the path is empty.
QString ExplorerView::LVGetPath(qint32 item) const
{
    if (item == -1)
        item = LVSelItem();
    if (!m_listWindow || item < 0 || item >= m_listWindow->itemCount()) {
        ReportFailedHResult(E_INVALIDARG_CODE);
        return QString();
    }
    return m_listWindow->model()->filePath(item);
}

void ExplorerView::LVSelectAll()
{
    if (m_listWindow)
        m_listWindow->selectAll();
}

} // namespace qv::shelvix
