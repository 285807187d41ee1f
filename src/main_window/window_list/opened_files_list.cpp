/*
 * Links a list of open windows with the MDI area that holds them. The key stored in a list item is
 * the shared thread: it finds the child window for a click or a close, and it doubles as the file
 * path when an item is dragged out. An event filter on the list's viewport turns raw mouse and
 * drop events into the handler calls. While the Window menu is open from the list, a flag makes
 * its Close command act on the selected item instead of going through the main window's command.
 */
#include "main_window/window_list/opened_files_list.h"

#include "core/ports/child_windows.h"
#include "core/ports/main_window_port.h"
#include "main_window/window_list/window_arrangement.h"
#include "desktop/clipboard_files.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QUrl>

namespace qv {

namespace {

// The key of an opened-files entry, as the child-window manager stores it.
constexpr int KeyRole = Qt::UserRole;

// Kept in a function so that one runner serves all instances; an empty one means the menu is run
// directly.
OpenedFilesList::PopupRunner &popupRunner()
{
    static OpenedFilesList::PopupRunner runner;
    return runner;
}

QString keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

} // namespace

void OpenedFilesList::setPopupRunner(PopupRunner runner)
{
    popupRunner() = std::move(runner);
}

OpenedFilesList::OpenedFilesList(MainWindowPort &window, QTreeWidget *list, QMdiArea *area, QMenu *windowMenu,
                                 std::function<void(const QString &)> runCommand, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_list(list)
    , m_area(area)
    , m_windowMenu(windowMenu)
    , m_runCommand(std::move(runCommand))
{
    // Without a list no events are hooked up, but the Window menu handlers still work on the area.
    if (!m_list)
        return;
    connect(m_list, &QTreeWidget::itemClicked, this, &OpenedFilesList::ListView3_Click);
    // Drag and drop by hand: the list's own drag would move its items about.
    m_list->setDragEnabled(false);
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_viewport = m_list->viewport();
    m_viewport->installEventFilter(this);
}

// Compares the item's key with the key of each child window. A missing item or an empty key
// matches nothing, and frames whose widget is no ChildWindow are passed over.
QMdiSubWindow *OpenedFilesList::windowOf(const QTreeWidgetItem *item) const
{
    const QString key = keyOf(item);
    if (!m_area || key.isEmpty())
        return nullptr;
    for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::CreationOrder))
        if (auto *child = dynamic_cast<ChildWindow *>(sub->widget()); child && child->key() == key)
            return sub;
    return nullptr;
}

// Brings the current item's window to the front and switches the tools according to whether it is
// a task.
void OpenedFilesList::ListView3_Click()
{
    if (!m_list)
        return;
    if (QMdiSubWindow *sub = windowOf(m_list->currentItem())) {
        sub->raise();
        if (m_area)
            m_area->setActiveSubWindow(sub);
        if (auto *child = dynamic_cast<ChildWindow *>(sub->widget()))
            m_window.SETTOOL(child->kind() == ChildKind::Task);
    }
    // The click gave the list the keyboard focus; this hands it back to the active window, even
    // when the item had no window.
    if (QWidget *active = m_window.ActiveForm())
        active->setFocus();
}

// Selects the item under the pointer before the menu opens, because the menu's Close looks at the
// current item. A click on empty space keeps the old selection.
void OpenedFilesList::ListView3_MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    m_listPopup = false;
    if (button != Qt::RightButton || !m_list)
        return;
    if (m_list->topLevelItemCount() > 0) {
        if (QTreeWidgetItem *item = m_list->itemAt(pos))
            m_list->setCurrentItem(item);
    }
    // Must be set before the menu runs: the chosen command is handled while the menu is still open
    // and reads this flag.
    m_listPopup = true;
    if (m_windowMenu) {
        const QPoint global = m_list->viewport()->mapToGlobal(pos);
        // The menu blocks, and a command chosen in it may destroy this object; the guard keeps the
        // code from writing to a member afterwards.
        QPointer<OpenedFilesList> self(this);
        if (const PopupRunner &runner = popupRunner())
            runner(*m_windowMenu, global);
        else
            m_windowMenu->exec(global);
        if (!self)
            return;
    }
    m_listPopup = false;
}

// The caller owns the returned data.
QMimeData *OpenedFilesList::ListView3_OLEStartDrag() const
{
    if (!m_list)
        return nullptr;
    const QString key = keyOf(m_list->currentItem());
    // A window without a file has only a name like "Document 2"; handed over as a
    // relative name, the receiving program would look for it in its own folder and
    // might copy an unrelated file of that name.
    if (key.isEmpty() || !QFileInfo(key).isAbsolute())
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(key)});
    return data;
}

// Takes paths joined by CR LF and opens them in order; empty pieces are skipped, so "/a", an empty
// line and "/b" open two files.
void OpenedFilesList::openFiles(const QString &crlfJoined)
{
    if (crlfJoined.isEmpty())
        return;
    for (const QString &path : crlfJoined.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        m_window.TOpen(path);
}

void OpenedFilesList::ListView3_OLEDragDrop(const QMimeData *data)
{
    if (data)
        openFiles(ClipboardFilesFrom(data));
}

void OpenedFilesList::startDrag()
{
    QMimeData *data = ListView3_OLEStartDrag();
    if (!data)
        return;
    // The drag takes over the data and Qt disposes of the drag object itself, so nothing is
    // deleted here.
    auto *drag = new QDrag(m_list);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool OpenedFilesList::eventFilter(QObject *watched, QEvent *event)
{
    // Only pointers are compared before this exit, because events can still arrive while the list
    // is being torn down.
    if (!m_viewport || watched != m_viewport.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        m_pressed = mouse->button() == Qt::LeftButton && m_list->itemAt(pos);
        m_pressPos = pos;
        if (mouse->button() == Qt::RightButton) {
            // This object may be gone when the call returns, so only a constant is returned after
            // it. Returning true also keeps the list from handling the press itself.
            ListView3_MouseDown(Qt::RightButton, pos);
            return true;
        }
        m_listPopup = false;
        break;
    }
    case QEvent::MouseMove: {
        // A drag starts once the pointer is far enough from the press point, counted as the sum of
        // both axes: from (10,10) to (14,17) is 4 + 7 = 11, which passes a distance of 10.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressed && (mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag because it runs its own event loop and may swallow the
            // release; a flag left set could start a second drag.
            m_pressed = false;
            startDrag();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Only file lists from elsewhere; the list's own items are no drop.
        if (drag->source() != m_list && drag->mimeData()->hasUrls()) {
            // Copy is forced so that the source does not take the drop for a move and remove its
            // files.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source() == m_list)
            return true;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        ListView3_OLEDragDrop(drop->mimeData());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void OpenedFilesList::mnuWindowTileHorizontal_Click()
{
    TileSubWindows(m_area, TileDirection::Horizontal);
}

void OpenedFilesList::mnuWindowTileVertical_Click()
{
    TileSubWindows(m_area, TileDirection::Vertical);
}

void OpenedFilesList::mnuWindowCascade_Click()
{
    if (m_area)
        m_area->cascadeSubWindows();
}

void OpenedFilesList::mnuWindowOpen_Click()
{
    if (m_runCommand)
        m_runCommand(QStringLiteral("mnuFileOpen"));
}

void OpenedFilesList::mnuWindowPaste_Click()
{
    openFiles(GetClipboardFiles());
}

void OpenedFilesList::mnuWindowClose_Click()
{
    // Opened from the list, Close means the selected item's window, which need not be the active
    // one. With no window found nothing happens, rather than the command closing another.
    if (m_listPopup) {
        if (m_list) {
            if (QMdiSubWindow *sub = windowOf(m_list->currentItem()))
                CloseChildWindowNow(sub->widget());
        }
        return;
    }
    if (m_runCommand)
        m_runCommand(QStringLiteral("mnuFileClose"));
}

void OpenedFilesList::mnuWindowCloseAll_Click()
{
    CloseAllEditors();
}

// The result says nothing about windows the user kept open.
bool OpenedFilesList::CloseAllEditors()
{
    if (!m_area)
        return true;
    // Works on a copied list, since closing changes the area's own. Prepending turns creation
    // order A, B, C into C, B, A, and the guarded pointers become null when a window is deleted
    // meanwhile.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::CreationOrder))
        windows.prepend(sub);
    for (const QPointer<QMdiSubWindow> &sub : std::as_const(windows)) {
        // A window closed by an earlier one's question is gone already.
        if (sub && dynamic_cast<ChildWindow *>(sub->widget()))
            CloseChildWindowNow(sub->widget());
    }
    return true;
}

} // namespace qv
