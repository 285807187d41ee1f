/*
 * Joins a browser, a status strip and the list of the folder on show into one control. Navigation
 * requests go to the browser, whose signals come back here to filter the target, show progress and
 * inform the host through the event sink. The list is not made here: it arrives with a
 * ShellViewCreatedEvent caught by a hook on the browser, and its input widgets are then hooked so
 * that keys and clicks open items in this browser. Each new list replaces the hooks of the one
 * before, and code using m_listWindow must allow for it being null.
 */
#include "explorer_controls/vor_folder_view.h"

#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/shell_context_menu.h"
#include "explorer_controls/shell_helpers.h"
#include "explorer_controls/shell_verbs.h"
#include "explorer_controls/status_strip.h"
#include "explorer_controls/web_browser.h"
#include "explorer_controls/window_hooks.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace qv::shelvix {

VorFolderView::VorFolderView(QWidget *parent)
    : QWidget(parent)
    , m_browser(new WebBrowser(QStringLiteral("Home Folder"), this))
    , m_status(new StatusStrip(false, this))
    , m_tmrNavigating(new QTimer(this))
{
    setObjectName(QStringLiteral("VorFolderView"));
    connect(m_browser, &WebBrowser::BeforeNavigate2, this, &VorFolderView::onBeforeNavigate);
    connect(m_browser, &WebBrowser::NavigateComplete2, this, &VorFolderView::onNavigateComplete);
    connect(m_browser, &WebBrowser::StatusTextChange, this, &VorFolderView::onStatusText);
    connect(m_tmrNavigating, &QTimer::timeout, this, &VorFolderView::tmrNavigating_Timer);

    // Must be in place before the first navigation below, or the event that announces its list
    // would be missed.
    HookWindowProc(m_browser, [this](QObject *w, QEvent *e) { return FolderEmbeddingWindowProc(w, e); }, this);
    m_tmrNavigating->setInterval(700);
    m_status->show();
    // Lays out the children before a real resize comes; the handler does not use its event, so
    // null is fine.
    resizeEvent(nullptr);
    // The system's root folder first, as a new folder view starts.
    setFolderPath(QStringLiteral("/"));
}

VorFolderView::~VorFolderView()
{
    // Cleared first so that nothing during teardown reaches the host.
    m_sink = nullptr;
    UnhookFolderViewWindows();
}

void VorFolderView::UnhookFolderViewWindows()
{
    UnhookWindowProc(m_browser);
    unhookListWindows();
}

void VorFolderView::unhookListWindows()
{
    // The list's widgets may already be destroyed; the guarded pointers are then null and are
    // passed over.
    for (const QPointer<QObject> &w : std::as_const(m_hookedListWindows))
        if (w)
            UnhookWindowProc(w);
    m_hookedListWindows.clear();
}

void VorFolderView::resizeEvent(QResizeEvent *)
{
    const int sh = m_status->height();
    m_status->setGeometry(0, height() - sh, width(), sh);
    // When the control is no taller than the strip, the browser keeps its last geometry instead of
    // getting an empty or negative height.
    if (height() > sh)
        m_browser->setGeometry(0, 0, width(), height() - sh);
}

FolderListView *VorFolderView::listWindow() const
{
    return m_listWindow;
}

QVariant VorFolderView::FolderPath() const
{
    return m_browser->LocationURL();
}

// True says only that the request was passed on; the outcome shows later in onNavigateComplete.
bool VorFolderView::setFolderPath(const QVariant &vNewValue)
{
    m_browser->Navigate(vNewValue.toString());
    return true;
}

// From "/home/user" this navigates to "/home/". A location without a separator, such as
// "about:blank", gives an empty text and stays where it is.
void VorFolderView::GoUp()
{
    const QString location = m_browser->LocationURL();
    const QString url = UrlUpToLastSeparator(location, LocationSeparator(location));
    if (!url.isEmpty())
        m_browser->Navigate(url);
}

bool VorFolderView::GoBack()
{
    return m_browser->GoBack();
}

bool VorFolderView::GoForward()
{
    return m_browser->GoForward();
}

bool VorFolderView::InWebView() const
{
    return m_browser->showsDocument();
}

qint32 VorFolderView::HwndList() const
{
    return m_listWindow ? WindowHandle(m_listWindow) : 0;
}

// Without a list, the mode last stored by setView is reported.
qint32 VorFolderView::View() const
{
    return m_listWindow ? m_listWindow->viewMode() : m_storedView;
}

void VorFolderView::setView(qint32 mode)
{
    // The unsigned cast turns negative modes into huge numbers, so one comparison admits just 0 to
    // 3.
    if (quint32(mode) > 3)
        return;
    const int shown = m_listWindow ? m_listWindow->viewMode() : 0;
    if (mode == shown)
        return;
    if (m_listWindow)
        m_listWindow->setViewMode(mode);
    m_storedView = mode;
    if (m_sink)
        m_sink->propertyChanged("View");
}

// Runs before the browser moves: setting cancel refuses a URL that WebFilter does not admit. Both
// status parts are emptied so that texts of the old location do not linger.
void VorFolderView::onBeforeNavigate(const QString &url, bool &cancel)
{
    if (!WebFilterAdmits(WebFilter, url))
        cancel = true;
    setCursor(Qt::BusyCursor);
    // The timer polls the browser's state every 700 ms and takes the busy cursor off, so that does
    // not depend on a completion signal.
    m_tmrNavigating->start();
    m_status->setPartText(0, QString());
    m_status->setPartText(1, QString());
}

void VorFolderView::onNavigateComplete(const QString &)
{
    const QString name = m_browser->LocationName();
    const QString path = m_browser->LocationURL();
    if (m_sink) {
        // Locations that are empty or contain "::{" are no file paths, so the host gets the
        // display name in both arguments.
        const bool noPath = path.isEmpty() || path.contains(QLatin1String("::{"));
        m_sink->fire(VorFolderViewEvent::NavigateComplete, {name, noPath ? name : path});
    }
    if (m_listWindow) {
        m_listWindow->setItemFocus(0, true);
        m_listWindow->setItemFocus(0, false);
    }
    unsetCursor();
}

void VorFolderView::tmrNavigating_Timer()
{
    if (m_browser->ReadyState() == WebBrowser::ReadyStateComplete) {
        m_tmrNavigating->stop();
        unsetCursor();
    }
}

void VorFolderView::onStatusText(const QString &text)
{
    const int part = StatusPartForText(text);
    // Empty texts are dropped, so the last message stays until the next navigation clears it.
    if (!text.isEmpty())
        m_status->setPartText(part, text);
}

// Watches for a new list and always gives false, so the browser still handles the event itself.
bool VorFolderView::FolderEmbeddingWindowProc(QObject *, QEvent *event)
{
    if (event->type() != ShellViewCreatedEvent::eventType())
        return false;
    FolderListView *list = static_cast<ShellViewCreatedEvent *>(event)->list();
    // The previous view's list goes with it: its hooks end as a destroyed window's would.
    unhookListWindows();
    // Null is accepted too and leaves the control without a list.
    m_listWindow = list;
    if (!list)
        return false;
    // Every new folder view starts in details.
    list->setViewMode(0);
    list->setViewMode(1);
    // This control's own browser is the one its list opens items in.
    for (QWidget *w : list->inputWidgets()) {
        // Keys and clicks arrive at the list's input widgets, so each is hooked and remembered for
        // unhookListWindows.
        HookWindowProc(w, [this](QObject *win, QEvent *e) { return FolderListWindowProc(win, e); }, this);
        m_hookedListWindows << w;
    }
    // The property marks a list that is already connected; if it were announced twice, a second
    // connection would open the menu twice.
    if (!list->property("qvFolderViewMenu").toBool()) {
        list->setProperty("qvFolderViewMenu", true);
        connect(list, &FolderListView::contextMenuRequested, this, &VorFolderView::showListMenu);
    }
    return false;
}

// Builds the target from the browser's location and the item's name: "/home/user" and "docs" give
// "/home/user/docs", while the root "/" gets no second separator. Always true, so the hook
// consumes the event and the list does not act on it as well.
bool VorFolderView::OpenListItemInBrowser(int item)
{
    if (!m_listWindow)
        return true;
    const QString name = NameAfterLastBackslash(m_listWindow->model()->filePath(item));
    QString url = m_browser->LocationURL();
    const QString separator = LocationSeparator(url);
    if (!url.endsWith(separator))
        url += separator;
    if (!name.isEmpty())
        m_browser->Navigate(url + name);
    return true;
}

// True consumes the event; false lets the list handle it as usual.
bool VorFolderView::FolderListWindowProc(QObject *window, QEvent *event)
{
    FolderListView *list = m_listWindow;
    if (!list)
        return false;
    auto *widget = qobject_cast<QWidget *>(window);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // While a name is being edited, Enter and Backspace belong to the editor.
        if (list->isEditing())
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int item = list->focusedSelectedItem();
            // Enter without a focused, selected item is consumed and does nothing.
            return item >= 0 ? OpenListItemInBrowser(item) : true;
        }
        if (key->key() == Qt::Key_Backspace)
            GoUp();
        return false;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A press opens an item only where the desktop uses single clicks; otherwise it must reach
        // the list for selecting and dragging.
        if (event->type() == QEvent::MouseButtonPress && !SingleClickOpens())
            return false;
        // The position is relative to the widget that got the event, so that widget is passed
        // along. A click on empty space gives a negative row and goes on to the list.
        const int row = list->itemAt(widget, mouse->position().toPoint());
        return row >= 0 && OpenListItemInBrowser(row);
    }
    default:
        return false;
    }
}

void VorFolderView::showListMenu(const QPoint &globalPos, const QList<int> &rows)
{
    // A share's items are the server's: no local file operation reaches them.
    if (!m_listWindow || m_listWindow->model()->isShareFolder())
        return;
    const QString folder = m_listWindow->folder();
    // No rows means the menu was asked for on the background, so it concerns the folder and not a
    // selection.
    const QStringList items = rows.isEmpty() ? QStringList() : m_listWindow->selectedPaths();
    // With a single folder selected, Paste goes into that folder; in other cases it goes into the
    // folder on show.
    const QString pasteInto = items.size() == 1 && QFileInfo(items.first()).isDir() ? items.first() : folder;
    // The verbs run after the menu's and their own questions' event loops, in which
    // this control may have been closed: each handler checks that it still exists.
    const QPointer<VorFolderView> self(this);
    ShellContextMenu::Handlers handlers;
    handlers.openFolder = [self](const QString &path) {
        if (self)
            self->m_browser->Navigate(path);
    };
    handlers.rename = [self](const QString &path) {
        // The row is looked up by name when the handler runs, since rows may have shifted while
        // the menu was open.
        if (self && self->m_listWindow)
            self->m_listWindow->editItem(self->m_listWindow->model()->rowOfName(QFileInfo(path).fileName()));
    };
    handlers.changed = [self] {
        if (self && self->m_listWindow)
            self->m_listWindow->reload();
    };
    handlers.folderCreated = [self](const QString &created) {
        if (self && self->m_listWindow)
            self->m_listWindow->editItem(self->m_listWindow->model()->rowOfName(QFileInfo(created).fileName()));
    };
    ShellContextMenu menu({items, folder, pasteInto}, std::move(handlers));
    // Blocks until the menu closes. This control may be gone by then, so no member may be used
    // after this call.
    menu.exec(globalPos);
}

} // namespace qv::shelvix
