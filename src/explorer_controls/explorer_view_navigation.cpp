// How the explorer view's tree and browser follow each other.

#include "explorer_controls/explorer_view.h"

#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/folder_treeview.h"
#include "explorer_controls/shell_helpers.h"
#include "explorer_controls/status_strip.h"
#include "explorer_controls/web_browser.h"

#include <QCursor>
#include <QProgressBar>
#include <QTimer>

namespace qv::shelvix {

// A request for the address already shown is dropped. This ends the circle in which a finished
// navigation selects a folder in the tree and that selection asks to browse to it.
void ExplorerView::BrowseToUrl(const QString &url)
{
    if (m_browser->LocationURL() == url)
        return;
    m_browser->Navigate(url);
}

bool ExplorerView::IsSpecialFolderName(const QString &text) const
{
    for (int csidl : {0, 17, 18, 1, 10, 3, 4})
        if (text.compare(m_tree->SpecialFolderName(csidl), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A special folder's name is no address, so it goes to the tree and the browser follows the
// selection. Other text goes to the browser, and the tree catches up in onNavigateComplete().
void ExplorerView::NavigateTo(const QString &sURL)
{
    if (IsSpecialFolderName(sURL))
        m_tree->setSelectedFolder(sURL);
    else
        BrowseToUrl(sURL);
}

void ExplorerView::NavigateBack()
{
    m_browser->GoBack();
}

void ExplorerView::NavigateForward()
{
    m_browser->GoForward();
}

// The busy state is cleared at once, without waiting for the next timer tick.
// onTreeSelectionChange() counts on the timer being stopped when this returns.
void ExplorerView::NavigateStop()
{
    m_browser->Stop();
    endOfNavigation();
}

void ExplorerView::Refresh()
{
    m_tree->Refresh();
    if (InWebView()) {
        // BrowseToUrl() ignores the current address, so the page is reloaded by way of a blank
        // one. The address has to be read before that.
        const QString kept = m_browser->LocationURL();
        BrowseToUrl(QStringLiteral("about:blank"));
        BrowseToUrl(kept);
        return;
    }
    const QString path = m_tree->fullPath(m_tree->selectedIndex());
    if (!path.isEmpty())
        BrowseToUrl(path);
}

bool ExplorerView::InWebView() const
{
    return m_browser->showsDocument();
}

// The running timer is itself the navigating state: onBeforeNavigate() starts it and
// endOfNavigation() stops it.
bool ExplorerView::isNavigating() const
{
    return m_tmrNavigating->isActive();
}

// Polls the browser on each tick until it reports completion.
void ExplorerView::tmrNavigating_Timer()
{
    if (m_browser->ReadyState() == WebBrowser::ReadyStateComplete)
        endOfNavigation();
}

void ExplorerView::endOfNavigation()
{
    m_tmrNavigating->stop();
    m_status->progressBar()->hide();
    unsetCursor();
}

void ExplorerView::onBeforeNavigate(const QString &, bool &)
{
    setCursor(Qt::BusyCursor);
    m_tmrNavigating->start();
    m_status->setPartText(0, QString());
    m_status->setPartText(1, QString());
    if (InWebView())
        m_status->progressBar()->show();
}

// Empty text is ignored, so the last message stays. During a menu the text goes to the simple
// part, the one then visible.
void ExplorerView::onStatusText(const QString &text)
{
    if (text.isEmpty())
        return;
    const int part = StatusPartForText(text);
    m_status->setPartText(m_menuTracking ? StatusStrip::SimplePart : part, text);
}

// For a folder the tree is moved first, because the event then reports the tree's name and path.
// For a document both come from the browser and the tree stays where it is.
void ExplorerView::onNavigateComplete(const QString &url)
{
    if (InWebView()) {
        raiseNavigateComplete(m_browser->LocationName(), m_browser->LocationURL());
    } else {
        const QString desktop = m_tree->SpecialFolderName(FolderTreeview::Desktop);
        if (m_browser->LocationName() != desktop) {
            if (!url.isEmpty() && url != m_tree->SelectedFolder())
                m_tree->setSelectedFolder(url);
        } else {
            m_tree->setSelectedFolder(desktop);
        }
        const QModelIndex folder = m_tree->selectedIndex();
        raiseNavigateComplete(m_tree->displayName(folder), m_tree->fullPath(folder));
    }
    if (m_listWindow) {
        m_listWindow->setItemFocus(0, true);
        m_listWindow->setItemFocus(0, false);
    }
    m_userActionFlag = false;
    unsetCursor();
}

void ExplorerView::onCommandState(int command, bool enable)
{
    if (command == 1)
        m_forwardEnabled = enable;
    else if (command == 2)
        m_backEnabled = enable;
}

void ExplorerView::onTreeMouseUp(int button, int shift, double x, double y)
{
    m_userActionFlag = false;
    // The host may change the button and position: the right click below uses its values.
    QVariantList args{button, shift, x, y};
    if (m_sink)
        m_sink->fireByRef(ExplorerViewEvent::TreeviewClk, args);
    // Only the button and the position are read back. value() gives an invalid variant for a
    // missing entry, so a shortened list yields button 0 and no menu.
    button = args.value(0).toInt();
    x = args.value(2).toDouble();
    y = args.value(3).toDouble();
    if (button != 2)
        return;
    // The cursor is read before the selection changes, so the menu opens where the click was. The
    // folder must be selected first, since the menu is built for the tree's selection.
    const QPoint cursor = QCursor::pos();
    const QModelIndex folder = m_tree->FolderFromPoint(QPoint(qRound(x), qRound(y)));
    if (!folder.isValid())
        return;
    m_tree->selectIndex(folder);
    ShowControlContextMenu(QString(), cursor, true);
}

// Comes once with pending set, when a selection is announced, and again without it when the
// selection holds. Only the second browses, and only if no navigation is running.
void ExplorerView::onTreeSelectionChange(const QModelIndex &folder, bool pending)
{
    if (m_tmrNavigating->isActive() && pending)
        NavigateStop();
    if (!m_userActionFlag) {
        // A selection made by code goes through at once.
        if (pending) {
            // The delay is set aside and restored by the second call: 500 is saved, 0 applies
            // meanwhile, then 500 returns. A user's selection skips this and keeps the delay.
            m_savedTreeDelay = m_tree->TreeSelectionDelay();
            m_tree->setTreeSelectionDelay(0);
        } else {
            m_tree->setTreeSelectionDelay(m_savedTreeDelay);
        }
    }
    if (pending || m_tmrNavigating->isActive())
        return;
    const QString path = m_tree->fullPath(folder);
    if (!path.isEmpty())
        BrowseToUrl(path);
}

} // namespace qv::shelvix
