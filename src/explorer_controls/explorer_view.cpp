/*
 * Implements the two-pane explorer widget: it builds tree, browser, splitter bar and status strip,
 * and wires their signals to the host's event sink. Construction only creates and connects the
 * parts; InitProperties or ReadProperties must follow, since both load the stored fields and end
 * in setUp, which hooks the browser, starts the layout and selects the folder. After that,
 * property setters act on the live part first, then report the change through notify. Events leave
 * through raiseEvent on the caller's stack, so a handler in the sink runs before the control goes
 * on.
 */
#include "explorer_controls/explorer_view.h"

#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/folder_treeview.h"
#include "explorer_controls/shell_context_menu.h"
#include "explorer_controls/status_strip.h"
#include "explorer_controls/tree_folder.h"
#include "explorer_controls/web_browser.h"
#include "explorer_controls/window_hooks.h"

#include <QFileIconProvider>
#include <QFrame>
#include <QMouseEvent>
#include <QTimer>

namespace qv::shelvix {

namespace {

// The splitter bar: its mouse drives the drag, as the bar's events do.
class SplitBar final : public QFrame
{
public:
    SplitBar(CVSplitterWnd &splitter, QWidget *parent)
        : QFrame(parent)
        , m_splitter(splitter)
    {
        setObjectName(QStringLiteral("Frame1"));
        setFrameShape(QFrame::NoFrame);
    }

protected:
    // Only the left button starts a drag; the move and release handlers then ask the splitter
    // whether one is running instead of keeping a flag here.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_splitter.BeginSplit(event->position().x(), event->position().y());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_splitter.Splitting())
            m_splitter.MoveSplitter(event->position().x(), event->position().y());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The test drops a release that ends no drag, such as that of a right click.
        if (m_splitter.Splitting())
            m_splitter.EndSplit(event->position().x(), event->position().y(), true);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            m_splitter.CancelSplit();
        else
            QFrame::keyPressEvent(event);
    }

private:
    CVSplitterWnd &m_splitter;
};

} // namespace

ExplorerView::ExplorerView(QList<FolderTreeModel::Root> roots, QWidget *parent)
    : QWidget(parent)
    , m_tree(new FolderTreeview(std::move(roots), this))
    , m_browser(nullptr)
    , m_bar(nullptr)
    , m_tmrNavigating(new QTimer(this))
    , m_status(new StatusStrip(true, this))
{
    setObjectName(QStringLiteral("ExplorerView"));
    // The tree must already exist here, because the browser is constructed with the tree's name
    // for the desktop entry.
    m_browser = new WebBrowser(m_tree->SpecialFolderName(FolderTreeview::Desktop), this);
    m_bar = new SplitBar(m_splitter, this);
    m_tmrNavigating->setObjectName(QStringLiteral("tmrNavigating"));
    m_tmrNavigating->setInterval(700);
    m_storedSelectedFolder = m_tree->SpecialFolderName(FolderTreeview::Desktop);

    connect(m_tmrNavigating, &QTimer::timeout, this, &ExplorerView::tmrNavigating_Timer);
    connect(m_browser, &WebBrowser::BeforeNavigate2, this, &ExplorerView::onBeforeNavigate);
    connect(m_browser, &WebBrowser::NavigateComplete2, this, &ExplorerView::onNavigateComplete);
    connect(m_browser, &WebBrowser::DownloadBegin, this, [this] { raiseEvent(ExplorerViewEvent::ListviewClk); });
    connect(m_browser, &WebBrowser::ProgressChange, m_status, &StatusStrip::setProgress);
    connect(m_browser, &WebBrowser::StatusTextChange, this, &ExplorerView::onStatusText);
    connect(m_browser, &WebBrowser::CommandStateChange, this, &ExplorerView::onCommandState);
    // The event goes out before m_activeTree changes, so a sink that asks ActiveTree from within
    // it still gets the previous value. The tree's handler below keeps the same order.
    connect(m_browser, &WebBrowser::GotFocus, this, [this] {
        raiseEvent(ExplorerViewEvent::ListGotFocus);
        m_activeTree = false;
    });
    connect(m_tree, &FolderTreeview::GotFocus, this, [this] {
        raiseEvent(ExplorerViewEvent::TreeGotFocus);
        m_activeTree = true;
    });
    connect(m_tree, &FolderTreeview::FolderClick, this, [this](const QModelIndex &folder) {
        // Without a sink nobody could receive the folder object, so none is created.
        if (!m_sink)
            return;
        auto *object = new TreeFolder(m_tree->fullPath(folder), m_tree->displayName(folder), m_tree);
        raiseEvent(ExplorerViewEvent::TreeviewFolderClk, {QVariant::fromValue<QObject *>(object)});
        // The object outlives the synchronous event but goes once control returns to the event
        // loop; a host that wants the folder later must copy what it needs.
        object->deleteLater();
    });
    connect(m_tree, &FolderTreeview::UserAction, this, [this] { m_userActionFlag = true; });
    connect(m_tree, &FolderTreeview::MouseUp, this, &ExplorerView::onTreeMouseUp);
    connect(m_tree, &FolderTreeview::SelectionChange, this, &ExplorerView::onTreeSelectionChange);
    connect(m_tree->folderModel(), &QAbstractItemModel::dataChanged, this, [this] {
        // A folder renamed in the tree: the list shows its new path.
        const QString path = m_tree->fullPath(m_tree->selectedIndex());
        // dataChanged also comes for changes that leave the path alone; comparing with the
        // browser's location keeps those from causing a navigation.
        if (!path.isEmpty() && path != m_browser->LocationURL() && !InWebView())
            BrowseToUrl(path);
    });
}

ExplorerView::~ExplorerView()
{
    // Cleared first, so that nothing set off by the unhooking below can reach the host. The
    // browser is a child widget, deleted only in the base destructor, and so is still valid for
    // the last call.
    m_sink = nullptr;
    unhookViewWindows();
    UnhookWindowProc(m_browser);
}

void ExplorerView::unhookViewWindows()
{
    unhookListWindows();
}

void ExplorerView::unhookListWindows()
{
    // A list window may have been destroyed before this runs; its QPointer is then null and is
    // skipped. Clearing the list makes a repeated call harmless.
    for (const QPointer<QObject> &w : std::as_const(m_hookedListWindows))
        if (w)
            UnhookWindowProc(w);
    m_hookedListWindows.clear();
}

void ExplorerView::InitProperties()
{
    m_storedSelectedFolder = m_tree->SpecialFolderName(FolderTreeview::Desktop);
    m_contextMenu = DefaultContextMenu;
    m_splitPercent = DefaultSplitPercent;
    m_storedView = DefaultView;
    setUp();
}

void ExplorerView::ReadProperties(const QVariantMap &bag)
{
    m_storedSelectedFolder = bag.value(QLatin1String(BagSelectedFolder), m_tree->SpecialFolderName(FolderTreeview::Desktop)).toString();
    m_contextMenu = bag.value(QLatin1String(BagContextMenu), DefaultContextMenu).toBool();
    // Clamped before the narrowing to quint8: a saved 300 becomes 255, where a bare cast would
    // wrap it to 44. A missing key gives 35, but a value that is no number converts to 0.
    m_splitPercent = quint8(qBound(0, bag.value(QLatin1String(BagSplitPercent), DefaultSplitPercent).toInt(), 255));
    m_storedView = bag.value(QLatin1String(BagView), DefaultView).toInt();
    setUp();
}

QVariantMap ExplorerView::WriteProperties() const
{
    QVariantMap bag;
    // The folder is read from the tree, not from m_storedSelectedFolder, which holds only the
    // value loaded at set-up.
    const QString folder = SelectedFolder();
    if (folder != m_tree->SpecialFolderName(FolderTreeview::Desktop))
        bag.insert(QLatin1String(BagSelectedFolder), folder);
    if (m_contextMenu != DefaultContextMenu)
        bag.insert(QLatin1String(BagContextMenu), m_contextMenu);
    // A split of 40 is written, one of 35 is left out; ReadProperties fills the gap with the same
    // default, so the two must go on sharing these constants.
    if (m_splitPercent != DefaultSplitPercent)
        bag.insert(QLatin1String(BagSplitPercent), int(m_splitPercent));
    if (m_storedView != DefaultView)
        bag.insert(QLatin1String(BagView), m_storedView);
    return bag;
}

void ExplorerView::setUp()
{
    HookWindowProc(m_browser, [this](QObject *w, QEvent *e) { return EmbeddingWindowProc(w, e); }, this);
    m_splitter.SetControls(this, m_tree, m_browser, m_bar);
    m_splitter.setPercent(m_splitPercent);
    m_splitter.setTrackSplit(true);
    m_tree->setEnabled(true);
    m_tree->setTreeSelectionDelay(500);
    setTabOrder(m_tree, m_browser);
    m_tmrNavigating->setInterval(700);
    m_tmrNavigating->stop();
    // Reserves the strip's height at the bottom, where layoutControl places it.
    m_splitter.setHeightOffset(m_status->height());
    // layoutControl returns early until this is set, so it must come before the call that ends the
    // set-up.
    m_setUp = true;
    m_tree->setSelectedFolder(m_storedSelectedFolder);
    layoutControl();
}

void ExplorerView::resizeEvent(QResizeEvent *)
{
    layoutControl();
}

void ExplorerView::layoutControl()
{
    if (!m_setUp)
        return;
    m_splitter.AdjustSplitterPosition(true);
    // With a height of 600 and a strip of 20, the strip sits at y = 580 over the full width.
    m_status->setGeometry(0, height() - m_status->height(), width(), m_status->height());
}

// Each show reports the tree's current folder again, even though no navigation took place.
void ExplorerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutControl();
    const QModelIndex folder = m_tree->selectedIndex();
    raiseNavigateComplete(m_tree->displayName(folder), m_tree->fullPath(folder));
}

void ExplorerView::notify(const char *property)
{
    if (m_sink)
        m_sink->propertyChanged(property);
}

void ExplorerView::raiseEvent(DispId id, const QVariantList &args)
{
    if (m_sink)
        m_sink->fire(id, args);
}

void ExplorerView::raiseNavigateComplete(const QString &displayName, const QString &path)
{
    // A location without a path names itself twice.
    const bool noPath = path.isEmpty() || path.contains(QLatin1String("::{"));
    // An empty path, or one containing "::{", is replaced by the display name, so the sink gets
    // {"Trash", "Trash"} for a folder "Trash" without a path.
    raiseEvent(ExplorerViewEvent::NavigateComplete, {displayName, noPath ? displayName : path});
}

// Notifies even when the value stays the same, unlike setSelectedFolder and setView.
void ExplorerView::setContextMenu(bool on)
{
    m_contextMenu = on;
    notify("ContextMenu");
}

void ExplorerView::setEnabledState(bool on)
{
    setEnabled(on);
    notify("Enabled");
}

QString ExplorerView::SelectedFolder() const
{
    return m_tree->SelectedFolder();
}

void ExplorerView::setSelectedFolder(const QString &sFolder)
{
    if (sFolder == m_tree->SelectedFolder())
        return;
    m_tree->setSelectedFolder(sFolder);
    notify("SelectedFolder");
}

float ExplorerView::ShellVersion() const
{
    return m_tree->ShellVersion();
}

void ExplorerView::setSplitPercent(quint8 percent)
{
    m_splitter.setPercent(percent);
    // Read back from the splitter, so that SplitPercent and the saved bag agree with what it
    // actually holds.
    m_splitPercent = m_splitter.Percent();
    notify("SplitPercent");
}

// The live list decides while there is one; m_listWindow turns null when that window is destroyed,
// and the stored mode answers instead.
qint32 ExplorerView::View() const
{
    // No thumbnail pane exists here, so evThumbnails is never reported.
    return m_listWindow ? m_listWindow->viewMode() : m_storedView;
}

void ExplorerView::setView(qint32 dwView)
{
    // The unsigned cast rejects negative values in the same test: -1 becomes 4294967295.
    // evThumbnails (0x8000) is refused here too, without a notification.
    if (quint32(dwView) > 3)
        return;
    const int shown = m_listWindow ? m_listWindow->viewMode() : 0;
    if (dwView == shown)
        return;
    if (m_listWindow)
        m_listWindow->setViewMode(dwView);
    // Kept beside the live mode because WriteProperties saves this field, and View falls back on
    // it without a list.
    m_storedView = dwView;
    notify("View");
}

// When the model gives no icon, as for an invalid index, the conversion yields an empty QIcon and
// the result is a null pixmap.
QPixmap ExplorerView::LargeIcon() const
{
    return m_tree->folderModel()->data(m_tree->selectedIndex(), Qt::DecorationRole).value<QIcon>().pixmap(32, 32);
}

QPixmap ExplorerView::SmallIcon() const
{
    return m_tree->folderModel()->data(m_tree->selectedIndex(), Qt::DecorationRole).value<QIcon>().pixmap(16, 16);
}

FolderListView *ExplorerView::listWindow() const
{
    return m_listWindow;
}

ShellContextMenu *ExplorerView::lastMenu() const
{
    return m_lastMenu;
}

void ExplorerView::CancelSplit()
{
    if (m_splitter.Splitting())
        m_splitter.CancelSplit();
}

} // namespace qv::shelvix
