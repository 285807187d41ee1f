#include "main_window/job_monitor/job_monitor.h"

#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"
#include "platform/qv_error.h"
#include "explorer_controls/explorer_contract.h"
#include "main_window/job_monitor/job_monitor_host.h"
#include "main_window/job_monitor/job_reports.h"
#include "desktop/tool_images.h"
#include "desktop/twips.h"
#include "platform/share_backend.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/logon_session.h"
#include "server_link/password_request_dialog.h"
#include "server_link/queue_request.h"
#include "server_link/server_files.h"
#include "server_link/server_paths.h"
#include "server_link/wait_cursor.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

namespace qv {

namespace {

const QString NoItemsText = QStringLiteral("There are no items to show in this view.");
const QString ServerCaption = QStringLiteral("Quorvane Server: ");
const QString UserCaption = QStringLiteral("User Name: ");
const QString DomainCaption = QStringLiteral("Domain: ");
constexpr int CaptionTopTwips = 450;

// Late-bound calls on the folder view that ignore a missing control.
void folderViewPut(shelvix::DispatchControl *view, shelvix::DispId member, const QVariant &value)
{
    if (view)
        view->invoke(member, shelvix::InvokeKind::PropertyPut, {value}, nullptr);
}

void folderViewCall(shelvix::DispatchControl *view, shelvix::DispId member)
{
    QVariant result;
    if (view)
        view->invoke(member, shelvix::InvokeKind::Method, {}, &result);
}

// Counts a long step of the monitor for as long as it lives.
class BusyScope
{
public:
    explicit BusyScope(int &counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~BusyScope() { --m_counter; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    int &m_counter;
};

// Refusals of a share logon that a typed password can mend.
bool isLogonRefusal(int code)
{
    switch (code) {
    case ShareError::AccessDenied:
    case ShareError::InvalidPassword:
    case ShareError::InvalidPasswordName:
    case ShareError::SessionCredentialConflict:
    case ShareError::LogonFailure:
        return true;
    default:
        return false;
    }
}

} // namespace

JobMonitor::JobMonitor(JobMonitorHost &host, const JobMonitorControls &controls, JobMonitorState &state,
                       JobReports &reports, QTimer &timer, std::function<bool()> expJobs)
    : QObject(host.hostWindow())
    , m_window(host)
    , m_panes(controls)
    , m_state(state)
    , m_reports(reports)
    , m_timer(timer)
    , m_expJobs(std::move(expJobs))
{
    connect(&m_timer, &QTimer::timeout, this, &JobMonitor::Timer2_Timer);
    connect(&m_state, &JobMonitorState::refreshTimerStopRequested, this, [this] { setTimerEnabled(false); });

    // The tree, the list and the report tabs take their images from the tool images.
    m_state.jobTree().setImageList([](const QString &key) -> QVariant {
        const QString name = ToolImages::treeIconName(key);
        return name.isEmpty() ? QVariant() : QVariant(ToolImages::themed(name));
    });
    m_state.jobList().setImageList(
        [](const QString &, bool red) -> QVariant { return ToolImages::themed(ToolImages::rowIconName(red)); });

    QTreeView *tree = m_panes.TreeView1;
    connect(tree, &QTreeView::clicked, this, &JobMonitor::onNodeClicked);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) { onCurrentNodeChanged(current); });
    connect(tree, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { TreeView1_Expand(m_state.jobTree().keyOf(index)); });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { TreeView1_MouseDown(Qt::RightButton, pos); });

    QTreeView *list = m_panes.ListView2;
    // A row that becomes current, by the mouse or the keyboard, shows its reports at
    // once (the job commands act on the current row, so the tabs must show that one).
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (!current.isValid())
                    return;
                m_reports.ListView2_ItemClick(current.row());
                m_rowShownByChange = current.row();
            });
    connect(list, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            rowClicked(index.row());
    });
    // A press starts a new click: a row the keyboard made current earlier must not
    // pass for one the click has just shown.
    m_listViewport = list->viewport();
    m_listViewport->installEventFilter(this);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &) { ListView2_MouseDown(Qt::RightButton); });
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(true);
    connect(list->header(), &QHeaderView::sectionClicked, this, &JobMonitor::ListView2_ColumnClick);

    auto on = [this](const char *name, auto slot) {
        if (QAction *a = m_window.command(QLatin1String(name)))
            connect(a, &QAction::triggered, this, slot);
    };
    on("mnuJobViewFolder", [this] { mnuJobViewFolder_Click(); });
    on("Toolbar4:ViewFolders", [this] { mnuJobViewFolder_Click(); });
    on("Toolbar4:ViewTasks", [this] { ToggleReportView(false); });
    on("Toolbar4:GoUp", [this] { folderViewCall(m_window.VorFolderView1(), shelvix::VorFolderViewMember::GoUp); });
    on("Toolbar4:GoBack",
       [this] { folderViewCall(m_window.VorFolderView1(), shelvix::VorFolderViewMember::GoBack); });
    on("Toolbar4:GoForward",
       [this] { folderViewCall(m_window.VorFolderView1(), shelvix::VorFolderViewMember::GoForward); });

    // The folder view's navigation buttons work only while it is shown, and a folder
    // can be viewed only once a user or task-folder node was clicked.
    for (const char *name : {"Toolbar4:GoBack", "Toolbar4:GoForward", "Toolbar4:GoUp"}) {
        if (QAction *a = m_window.command(QLatin1String(name)))
            a->setEnabled(folderViewVisible());
    }
    if (QAction *a = m_window.command(QStringLiteral("Toolbar4:ViewFolders")))
        a->setEnabled(false);
}

JobMonitor::~JobMonitor() = default;

bool JobMonitor::nodeExists(const QString &key) const
{
    return m_state.jobTree().exists(key);
}

// ---- tree ------------------------------------------------------------------------------

void JobMonitor::expandNode(const QString &key)
{
    const QModelIndex index = m_state.jobTree().indexOfKey(key);
    if (!index.isValid())
        return;
    // Expanding the tree's node runs the expand handler; a node that is open already
    // gets the handler's work alone.
    if (m_panes.TreeView1->isExpanded(index))
        TreeView1_Expand(key);
    else
        m_panes.TreeView1->expand(index);
}

bool JobMonitor::selectNode(const QString &key)
{
    const QModelIndex index = m_state.jobTree().indexOfKey(key);
    if (!index.isValid())
        return false;
    m_selecting = true;
    auto done = qScopeGuard([this] { m_selecting = false; });
    m_panes.TreeView1->setCurrentIndex(index);
    m_panes.TreeView1->scrollTo(index);
    m_state.setSelectedNodeKey(key);
    return true;
}

QString JobMonitor::selectedNodeKey() const
{
    return m_state.selectedNodeKey();
}

void JobMonitor::clickNode(const QString &key)
{
    if (selectNode(key))
        TreeView1_NodeClick(key);
}

void JobMonitor::onCurrentNodeChanged(const QModelIndex &current)
{
    const QString key = m_state.jobTree().keyOf(current);
    m_state.setSelectedNodeKey(key);
    // Moving through the tree with the keyboard clicks the node; a mouse press is
    // followed by its own click, and the monitor's own selections click nothing.
    if (m_selecting || isBusy() || !current.isValid())
        return;
    if (QGuiApplication::mouseButtons() == Qt::NoButton && m_panes.TreeView1->hasFocus())
        TreeView1_NodeClick(key);
}

void JobMonitor::onNodeClicked(const QModelIndex &index)
{
    if (index.isValid())
        TreeView1_NodeClick(m_state.jobTree().keyOf(index));
}

void JobMonitor::TreeView1_NodeClick(const QString &key)
{
    JobTreeModel &tree = m_state.jobTree();
    if (key == JobTreeModel::RootKey) {
        m_expJobs();
        LoadNoItems(key, true);
        return;
    }
    if (!nodeExists(key))
        return;

    BusyScope busy(m_busy);
    WaitCursor wait;
    letEventsRun();
    // Pending events may have removed the node (a refresh, another click).
    if (!nodeExists(key))
        return;

    const QString tag = tree.tag(key);
    const bool isTask = tag == JobNode::TaskTag;
    if (!isTask && tag != JobNode::UserTag) {
        LoadNoItems(key, true);
        return;
    }

    const QString userKey = isTask ? tree.parentKey(key) : key;
    QString server, domain;
    const QString user = ServerUserOfNode(m_state, tree.fullPath(userKey), server, domain);

    if (key != m_window.CurUser()) {
        LoadNoItems(key, true);
        letEventsRun();
        if (!nodeExists(key))
            return;
    }

    m_panes.Label9->setText(ServerCaption + server);
    m_panes.Label8->setText(UserCaption + user);
    m_panes.Label7->setText(DomainCaption + domain);
    if (QAction *viewFolders = m_window.command(QStringLiteral("Toolbar4:ViewFolders")))
        viewFolders->setEnabled(true);

    setTimerEnabled(isTask);
    m_window.setCurUser(key);
    m_listServer = server;
    m_panes.ListView2->setProperty("Tag", server);

    const QString panel = isTask ? key : ResolveLocalServerPath(key, true);
    m_panes.StatusPanel2->setText(panel);
    setWebFilter(panel);

    ConnectNodeServer(key);
    if (!nodeExists(key))
        return;

    if (!isTask && m_window.ServerShareConnected()) {
        LoadNoItems(key, false);
        ExpandJobUser(m_state, userKey, 0);
        if (folderViewVisible())
            mnuJobViewFolder_Click();
        return;
    }
    if (m_window.ServerShareConnected()) {
        if (folderViewVisible())
            mnuJobViewFolder_Click();
        listCurrentFolder();
        if (m_state.jobList().rowCount() > 0)
            clickRow(0);
        else
            m_reports.clear();
        return;
    }
    if (folderViewVisible())
        mnuJobViewFolder_Click();
}

void JobMonitor::setWebFilter(const QString &panelText)
{
    // Both kinds of folder node keep the folder view inside the user's folder.
    QString filter = panelText;
    if (filter.endsWith(u'\\'))
        filter.chop(1);
    else
        filter = filter.left(qMax<qsizetype>(0, filter.lastIndexOf(u'\\')));
    // The filter is compared with the places the view goes to, which are local paths;
    // a folder that cannot be reached keeps the view on its blank page.
    const std::optional<QString> local = folderViewLocation(filter);
    folderViewPut(m_window.VorFolderView1(), shelvix::VorFolderViewMember::WebFilter,
                  local && !filter.isEmpty() ? *local : QStringLiteral("about:blank"));
}

std::optional<QString> JobMonitor::folderViewLocation(const QString &serverFolder)
{
    if (serverFolder.isEmpty())
        return std::nullopt;
    std::optional<QString> local = ServerFiles::localPath(serverFolder);
    if (local && local->size() > 1 && local->endsWith(u'/'))
        local->chop(1);
    // A share with no folder on this computer (SMB itself) is shown through the
    // program's own listing, by its share path.
    if (!local && isSharePath(serverFolder)) {
        QString share = serverFolder;
        while (share.endsWith(u'\\'))
            share.chop(1);
        return share;
    }
    return local;
}

void JobMonitor::ConnectNodeServer(const QString &key)
{
    JobTreeModel &tree = m_state.jobTree();
    const QString tag = tree.tag(key);
    if (tag != JobNode::TaskTag && tag != JobNode::UserTag)
        return;

    BusyScope busy(m_busy);
    WaitCursor wait;
    letEventsRun();
    m_window.setServerShareConnected(false);
    if (!nodeExists(key))
        return;

    const QString userKey = tag == JobNode::TaskTag ? tree.parentKey(key) : key;
    QString server, domain;
    const QString user = ServerUserOfNode(m_state, tree.fullPath(userKey), server, domain);
    try {
        if (IsLocalComputer(server)) {
            m_window.setServerShareConnected(true);
            return;
        }
        if (FolderAccessible(userKey)) {
            m_window.setServerShareConnected(true);
            return;
        }
        letEventsRun();
        const QString name = domain == LocalAccountDomain ? user : domain + u'\\' + user;
        const int code = ConnectServerShareQuiet(server, QString(), name);
        if (code == ShareError::Success) {
            m_window.setServerShareConnected(true);
        } else if (isLogonRefusal(code)) {
            m_window.setServerShareConnected(false);
            wait.restore();
            connectPasswordRequired(server, name);
        } else {
            wait.restore();
            // The node click's own wait is still on: the box must not sit under it.
            const NormalPointer pointer;
            showMessage(QStringLiteral("Cannot connect to ") + server + QStringLiteral(".\n\n") +
                            ConnectErrorText(server, code),
                        MsgIcon::Exclamation);
        }
    } catch (const QvError &e) {
        m_window.setServerShareConnected(false);
        wait.restore();
        const NormalPointer pointer;
        showMessage(QStringLiteral("Error occurred while checking server connection.\n\n") + e.description(),
                    MsgIcon::Exclamation);
    }
}

void JobMonitor::connectPasswordRequired(const QString &server, const QString &name)
{
    // The dialog reports its outcome through the window's ServerShareConnected.
    QVServPassRequest dialog(m_window.hostWindow());
    dialog.setUser(name);
    dialog.setServer(server);
    dialog.ShowLogonTarget();
    if (m_dialogRunner)
        m_dialogRunner(dialog);
    else
        dialog.exec();
    letEventsRun();
}

void JobMonitor::TreeView1_Expand(const QString &key)
{
    JobTreeModel &tree = m_state.jobTree();
    if (!nodeExists(key))
        return;
    tree.sortChildren(key);
    if (tree.tag(key) != JobNode::UserTag)
        return;
    BusyScope busy(m_busy);
    ConnectNodeServer(key);
    if (nodeExists(key) && m_window.ServerShareConnected())
        ExpandJobUser(m_state, key, 0);
}

void JobMonitor::TreeView1_MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::RightButton)
        return;
    if (folderViewVisible()) {
        ToggleReportView(false);
        return;
    }
    const QModelIndex index = m_panes.TreeView1->indexAt(pos);
    if (index.isValid())
        clickNode(m_state.jobTree().keyOf(index));
    ShowTaskPopupMenu();
}

void JobMonitor::ShowTaskPopupMenu()
{
    QMenu *menu = m_window.menu(QStringLiteral("mnuJOb"));
    if (!menu)
        return;
    // The pop-up offers only what concerns the tree and the list.
    QList<QAction *> hidden;
    for (const char *name : {"mnuJobSubmit", "mnuJobChangeLogon", "mnuJobChangeEditPassword", "mnuJobReady",
                             "mnuJobHold", "mnuJobCancel"}) {
        if (QAction *a = m_window.command(QLatin1String(name)))
            hidden << a;
    }
    // The separators inside the menu go too; the two that frame it stay.
    const QList<QAction *> actions = menu->actions();
    for (int i = 1; i < actions.size() - 1; ++i) {
        if (actions.at(i)->isSeparator())
            hidden << actions.at(i);
    }
    QList<QPointer<QAction>> restore;
    for (QAction *a : std::as_const(hidden)) {
        if (a->isVisible()) {
            a->setVisible(false);
            restore << a;
        }
    }
    if (m_popupRunner)
        m_popupRunner(*menu);
    else
        menu->exec(QCursor::pos());
    for (const QPointer<QAction> &a : std::as_const(restore)) {
        if (a)
            a->setVisible(true);
    }
}

// ---- list ------------------------------------------------------------------------------

void JobMonitor::ListView2_MouseDown(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    QAction *clear = m_window.command(QStringLiteral("mnuJobClear"));
    const bool wasVisible = clear && clear->isVisible();
    if (clear)
        clear->setVisible(false);
    ShowTaskPopupMenu();
    if (clear && wasVisible)
        clear->setVisible(true);
}

void JobMonitor::ListView2_ColumnClick(int column)
{
    JobListModel &list = m_state.jobList();
    Qt::SortOrder order = Qt::AscendingOrder;
    if (list.sortColumn() == column)
        order = list.sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    list.setSortingEnabled(true);
    list.sortBy(column, order);
    m_panes.ListView2->header()->setSortIndicator(column, order);
}

bool JobMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // Compared with the kept pointer: the list may be going away when its viewport's
    // last events arrive.
    if (watched == m_listViewport.data() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        m_rowShownByChange = -1;
    return QObject::eventFilter(watched, event);
}

void JobMonitor::clickRow(int row)
{
    JobListModel &list = m_state.jobList();
    // Only a change of the current row made by this click counts as shown.
    m_rowShownByChange = -1;
    if (row >= 0 && row < list.rowCount())
        m_panes.ListView2->setCurrentIndex(list.index(row, 0));
    rowClicked(row);
}

void JobMonitor::rowClicked(int row)
{
    // A click that made the row current has shown its reports already; a click on the
    // row that was current reads them again.
    const bool shown = row >= 0 && row == m_rowShownByChange;
    m_rowShownByChange = -1;
    if (!shown)
        m_reports.ListView2_ItemClick(row);
}

int JobMonitor::selectedRow() const
{
    const QModelIndex current = m_panes.ListView2->currentIndex();
    if (!current.isValid() || !m_panes.ListView2->selectionModel()->isSelected(current))
        return -1;
    return current.row();
}

// ---- caption and reset -----------------------------------------------------------------

void JobMonitor::LoadNoItems(const QString &nodeKey, bool ClearL)
{
    JobListModel &list = m_state.jobList();
    if (ClearL) {
        setTimerEnabled(false);
        list.clear();
        m_panes.Label9->setText(ServerCaption);
        m_panes.Label8->setText(UserCaption);
        m_panes.Label7->setText(DomainCaption);
        m_reports.clear();
        ResetFolderView();
        if (m_state.jobTree().tag(nodeKey) != JobNode::UserTag) {
            m_panes.StatusPanel2->clear();
            m_window.setCurUser(QString());
        }
        m_state.setObjectCountText(QString::number(list.rowCount()) + QStringLiteral(" object(s)"));
    }
    SetLText(list.rowCount() == 0 ? NoItemsText : QString());
}

void JobMonitor::SetLText(const QString &LText)
{
    QLineEdit *caption = m_panes.ListV1Text;
    caption->setText(LText);
    m_panes.ListView2->setEnabled(true);
    if (LText.isEmpty() || folderViewVisible()) {
        caption->hide();
        return;
    }
    caption->setVisible(!m_panes.ListView2->isHidden());
    caption->raise();
    PlaceListCaption();
    // Let the caption paint now; during the load nothing is on screen yet.
    if (m_window.hostWindow() && m_window.hostWindow()->isVisible())
        letEventsRun();
}

void JobMonitor::PlaceListCaption()
{
    QLineEdit *caption = m_panes.ListV1Text;
    // The box is as wide as its text, measured with the job monitor's font.
    const QFontMetrics metrics(m_panes.Jobs->font());
    const QMargins margins = caption->textMargins() + caption->contentsMargins();
    caption->resize(metrics.horizontalAdvance(caption->text()) + margins.left() + margins.right() + 8,
                    metrics.height() + margins.top() + margins.bottom() + 4);
    const QRect list = m_panes.ListView2->geometry();
    const Twips t(m_window.hostWindow());
    caption->move(list.left() + (list.width() - caption->width()) / 2, t.toPixelsY(CaptionTopTwips));
}

// ---- refresh ---------------------------------------------------------------------------

void JobMonitor::setTimerEnabled(bool enabled)
{
    m_timerEnabled = enabled;
    // An interval of 0 means no refresh: a zero-interval QTimer would fire on every
    // pass of the event loop.
    if (enabled && m_timer.interval() > 0)
        m_timer.start();
    else
        m_timer.stop();
}

void JobMonitor::applyInterval(quint8 seconds)
{
    m_timer.setInterval(int(seconds) * 1000);
    setTimerEnabled(m_timerEnabled);
}

void JobMonitor::Timer2_Timer()
{
    // A tick that arrives while a click is at work (it lets events run) would list a
    // folder the click is about to change; the next tick catches up.
    if (isBusy() || m_ticking) {
        ++m_skippedTicks;
        return;
    }
    listCurrentFolder();
}

void JobMonitor::listCurrentFolder()
{
    // The listing waits for the share with events running: the pane may close meanwhile.
    const QPointer<JobMonitor> self(this);
    m_ticking = true;
    auto done = qScopeGuard([this, self] {
        if (self)
            m_ticking = false;
    });
    ListJobsOfProject(m_state, m_window.CurUser());
    if (!self)
        return;
    const JobListModel &list = m_state.jobList();
    m_panes.ListView2->header()->setSortIndicator(list.sortColumn(), list.sortOrder());
}

void JobMonitor::RefreshAll()
{
    Timer2_Timer();
    m_reports.JobTab_Click();
    m_expJobs();
    BusyScope busy(m_busy);
    setCachedServPath(QString());
    const QString key = selectedNodeKey();
    JobTreeModel &tree = m_state.jobTree();
    if (tree.tag(key) == JobNode::UserTag)
        ExpandJobUser(m_state, key, 0);
    else if (tree.tag(key) == JobNode::TaskTag)
        ExpandJobUser(m_state, tree.parentKey(key), 0);
}

// ---- server folder view ------------------------------------------------------------------

bool JobMonitor::folderViewVisible() const
{
    return !m_panes.VorFolderView1->isHidden();
}

void JobMonitor::ResetFolderView()
{
    shelvix::DispatchControl *view = m_window.VorFolderView1();
    folderViewPut(view, shelvix::VorFolderViewMember::WebFilter, QString());
    folderViewPut(view, shelvix::VorFolderViewMember::FolderPath, QStringLiteral("about:blank"));
    // The blank page stays until a node click sets a folder filter again.
    folderViewPut(view, shelvix::VorFolderViewMember::WebFilter, QStringLiteral("about:blank"));
}

void JobMonitor::ToggleReportView(bool EnableFolders)
{
    for (const char *name : {"Toolbar4:GoBack", "Toolbar4:GoForward", "Toolbar4:GoUp"}) {
        if (QAction *a = m_window.command(QLatin1String(name)))
            a->setEnabled(EnableFolders);
    }
    m_panes.VorFolderView1->setVisible(EnableFolders);
    m_panes.ListView2->setVisible(!EnableFolders);
    SetLText(m_panes.ListV1Text->text());
}

void JobMonitor::mnuJobViewFolder_Click()
{
    const QString panel = m_panes.StatusPanel2->text();
    if (panel.isEmpty())
        return;
    if (!m_window.ServerShareConnected()) {
        ResetFolderView();
        ToggleReportView(true);
        return;
    }
    QString folder;
    if (m_window.LastTree()) {
        if (!selectedNodeKey().isEmpty())
            folder = panel;
    } else {
        const int row = selectedRow();
        const QString taskId = row >= 0 ? m_state.jobList().text(row, 1) : QString();
        // The job's folder is named by its Task ID, which must stay one name.
        if (row >= 0 && isValidPathComponent(taskId))
            folder = AddBackslash(panel) + taskId;
        else if (row < 0)
            folder = panel;
    }
    if (folder.isEmpty())
        return;
    // The filter the node click set is translated again now that the share is
    // connected: before, its folder could not be reached.
    setWebFilter(panel);
    const std::optional<QString> local = folderViewLocation(folder);
    if (local)
        folderViewPut(m_window.VorFolderView1(), shelvix::VorFolderViewMember::FolderPath, *local);
    else
        ResetFolderView();
    ToggleReportView(true);
}

void JobMonitor::VorFolderView1_NavigateComplete(const QString &DisplayName, const QString &Path)
{
    Q_UNUSED(DisplayName)
    Q_UNUSED(Path)
    SetFolderViewDetails();
}

void JobMonitor::SetFolderViewDetails()
{
    folderViewPut(m_window.VorFolderView1(), shelvix::VorFolderViewMember::View, int(shelvix::evDetails));
}

} // namespace qv
