/*
 * Builds and runs the program's main window: it creates the menus, panes, job monitor, explorer
 * controls and child window manager, then routes commands and events between them. Most public
 * methods pass the call on to one of these helpers, and the window itself keeps the state that
 * ties them together, above all the current view in m_toolInt. A view change follows one path:
 * apply the pane state, store m_toolInt, then finishViewChange refreshes the commands and lays the
 * panes out. Events of the two explorer controls arrive through small sinks and are sorted by
 * source number in onExplorerEvent.
 */
#include "main_window/frame/explo.h"

#include "core/ports/child_windows.h"
#include "core/ports/folder_tree_updates.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "main_window/frame/child_window_manager.h"
#include "main_window/explorer_pane/explorer_pane.h"
#include "main_window/frame/document_commands_wiring.h"
#include "main_window/frame/edit_commands.h"
#include "main_window/frame/file_commands.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/job_monitor/job_monitor.h"
#include "main_window/job_monitor/job_reports.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/report_view.h"
#include "main_window/frame/main_window_services.h"
#include "main_window/job_monitor/task_commands.h"
#include "main_window/frame/task_commands_wiring.h"
#include "main_window/frame/task_saving.h"
#include "desktop/program_icon.h"
#include "desktop/separator_line.h"
#include "main_window/frame/startup.h"
#include "desktop/twips.h"
#include "main_window/frame/view_switching.h"
#include "server_link/job_list_model.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

namespace qv {

// Receives the events of one explorer control and hands them to the window.
class Explo::ExplorerEvents final : public shelvix::EventSink
{
public:
    ExplorerEvents(Explo *window, int source)
        : m_window(window)
        , m_source(source)
    {
    }
    void fire(shelvix::DispId event, const QVariantList &args) override
    {
        // The pointer turns null when the window is destroyed, so an event that arrives late is
        // dropped.
        if (m_window)
            m_window->onExplorerEvent(m_source, event, args);
    }

private:
    QPointer<Explo> m_window;
    // 1 stands for the control in ExV1 and 2 for the one in VorFolderView1; onExplorerEvent tells
    // them apart by these numbers.
    int m_source;
};

// The order of the steps matters: the panes need the command set, the job monitor needs the panes,
// the models and the timer, and the child window manager needs the MDI area. The document commands
// come last, so m_editCommands is still null while the earlier parts are built.
Explo::Explo(MainWindowServices *services, QWidget *parent)
    : QMainWindow(parent)
    , m_services(services)
{
    // Services passed in stay the caller's and must outlive the window; only the default ones made
    // here are owned by it.
    if (!m_services) {
        m_ownServices = std::make_unique<DefaultMainWindowServices>();
        m_services = m_ownServices.get();
    }
    setObjectName(QStringLiteral("Explo"));
    // Closing only hides the window; its creator decides when it is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The child windows without a picture of their own show the program's too.
    setWindowIcon(ProgramIcon::icon());

    // The menus and the panes both receive m_commands, the set in which connectCommands looks
    // names up, so both must exist before that call.
    m_menus = buildMainMenus(menuBar(), m_commands);
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(client);
    m_panes = new MainPanes(client, m_commands);

    m_jobs = new JobMonitorState(this);
    m_panes->TreeView1->setModel(&m_jobs->jobTree());
    m_panes->ListView2->setModel(&m_jobs->jobList());
    {
        // The job list's design column widths in twips; the last column keeps its own
        // width as well instead of filling the rest of the list.
        static constexpr int ColumnTwips[] = {2250, 1440, 1440, 1700, 1440, 1440, 1440, 1440, 1440, 1440, 1440};
        // A twip is 1/1440 inch, so a width of 1440 is one inch. The conversion goes through this
        // window, and the pixel width follows its resolution.
        const Twips t(this);
        QHeaderView *header = m_panes->ListView2->header();
        header->setStretchLastSection(false);
        // The header has sections only because the model was set above; before that its count is 0
        // and no width would be applied. The double bound also keeps the loop inside the table if
        // the model has more columns than widths.
        for (int column = 0; column < int(std::size(ColumnTwips)) && column < header->count(); ++column)
            header->resizeSection(column, t.toPixelsX(ColumnTwips[column]));
    }
    connect(m_jobs, &JobMonitorState::objectCountTextChanged, m_panes->StatusPanel1, &QLabel::setText);

    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    // In milliseconds, so RFTimer reports 10 until another interval is applied. The timer is not
    // started here.
    m_timer2->setInterval(10000);
    const JobMonitorControls jobControls = m_panes->jobMonitorControls();
    m_reports = new JobReports(jobControls, m_jobs->jobList(), [this] { return m_curUser; }, this);
    m_monitor = new JobMonitor(*this, jobControls, *m_jobs, *m_reports, *m_timer2,
                               [this] { return m_services->expJobs(*m_jobs); });

    m_explorer = new ExplorerHost(this);
    m_explorer->setDocumentOpener([this](const QUrl &url) { return openExplorerDocument(url); });
    // The sinks are made before the controls, since createExplorerControls hands out raw pointers
    // to them. The window keeps the ownership.
    m_exV1Events = std::make_unique<ExplorerEvents>(this, 1);
    m_folderViewEvents = std::make_unique<ExplorerEvents>(this, 2);

    ChildWindowManager::Hooks hooks;
    hooks.hideMainPane = [this] { m_panes->FoldersPic->hide(); };
    hooks.lastChildClosed = [this] { MainPicVis(); };
    hooks.logon = [this] {
        // Cleared first so that an earlier logon does not count. The right side of the || is read
        // after the dialog has returned, so a true that was put into m_logOk while the dialog was
        // open counts even when the call itself returns false.
        m_logOk = false;
        m_logOk = m_services->showLogonDialog(this) || m_logOk;
        return m_logOk;
    };
    hooks.listConnections = [this] { m_services->expJobs(*m_jobs); };
    m_children = new ChildWindowManager(m_panes->mdiArea, m_panes->ListView3, std::move(hooks), this);
    connect(m_panes->mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        // The frame raises the child's activation, as the MDI system does: only when the
        // active child changes inside the program. The area lets its child go when the
        // program loses the activation and reports it again when the program gets it back;
        // that is no activation of the child, and the pane the user chose stays.
        if (!sub || sub == m_activatedChild)
            return;
        // Kept when the area reports no child, which is what makes the test above work: with A
        // active, losing the activation reports null and getting it back reports A again, and both
        // are ignored. Only a switch to another child B gets through.
        m_activatedChild = sub;
        if (auto *child = dynamic_cast<ChildWindow *>(sub->widget()))
            child->Form_Activate();
    });

    connectCommands();
    connectSplitter();
    connectAuxiliaryCommands();
    createExplorerPane();
    // The submission dialog holds the explorer's folder tree still while it is loaded.
    setFolderTreeAutoUpdateSink([window = QPointer<Explo>(this)](bool autoUpdate) {
        // The sink is held outside the window and may be called after it is gone, hence the
        // guarded pointer.
        if (!window)
            return;
        // The tree is asked for anew on each call instead of being kept, so the sink also works
        // for a control created after the constructor has run.
        const QVariant tree = ExplorerHost::get(window->ExV1(), shelvix::ExplorerViewMember::FolderTreeview);
        if (QObject *treeview = tree.value<QObject *>())
            treeview->setProperty("AutoUpdate", autoUpdate);
    });
    m_taskCommands = createTaskCommands(*this, [this] {
        // Closing the logon dialog by other means than OK gives the task no logon.
        m_logOk = false;
        m_logOk = m_services->showLogonDialog(this) || m_logOk;
        return m_logOk;
    });
    const DocumentCommands documents = createDocumentCommands(*this);
    m_fileCommands = documents.file;
    m_editCommands = documents.edit;
}

Explo::~Explo()
{
    // The sink goes first, so that nothing outside reaches the window while it is being taken
    // apart. The children and the explorer are released in the body because the event sinks, the
    // panes and the models still exist here; members and child objects are destroyed only
    // afterwards.
    setFolderTreeAutoUpdateSink({});
    m_children->shutdown();
    m_explorer->release();
    // Cleared only when this window is the registered one, so that another instance's registration
    // survives. The same holds for the job view below, whose object dies with this window.
    if (MainWindowPort::instance() == this)
        MainWindowPort::setInstance(nullptr);
    if (JobMonitorView::instance() == m_jobs)
        JobMonitorView::setInstance(nullptr);
}

void Explo::connectCommands()
{
    // Connects a command by name. A name that is not in the set is skipped without any message, so
    // after renaming a command check its string here as well.
    auto on = [this](const QString &name, auto slot) {
        if (QAction *a = m_commands.action(name))
            connect(a, &QAction::triggered, this, slot);
    };
    on(QStringLiteral("mnuFileNewJob"), [this] { LoadNewJob(); });
    on(QStringLiteral("mnuFileNew"), [this] { LoadNewDoc(); });
    on(QStringLiteral("mnuFileExit"), [] { UnloadAllForms(); });
    // Save and Save As of both kinds of child window are the file commands'.
    on(QStringLiteral("mnuViewFolders"), [this] { Toolbar5_ButtonClick(QStringLiteral("Folders")); });
    on(QStringLiteral("mnuViewReports"), [this] { Toolbar5_ButtonClick(QStringLiteral("Reports")); });
    on(QStringLiteral("mnuViewRefresh"), [this] { RefreshAll(); });
    // The five buttons share one handler: "Toolbar5:Docs" calls Toolbar5_ButtonClick with "Docs".
    // The key is captured by value because the loop variable is gone when the button is pressed.
    for (const QString &key : {QStringLiteral("Folders"), QStringLiteral("Reports"), QStringLiteral("Tasks"),
                              QStringLiteral("Docs"), QStringLiteral("Open")})
        on(QStringLiteral("Toolbar5:") + key, [this, key] { Toolbar5_ButtonClick(key); });
    on(QStringLiteral("Toolbar3:New"), [this] { LoadNewJob(); });
    on(QStringLiteral("Toolbar4:New"), [this] { LoadNewJob(); });
    // Both filters feed eventFilter, which records which of the two had the focus last.
    m_panes->TreeView1->installEventFilter(this);
    m_panes->ListView2->installEventFilter(this);
}

void Explo::connectSplitter()
{
    // A drag runs through three signals: the press sets m_splitterDragging, moves shift only the
    // line, and the release lays the panes out once. Moves and releases without a preceding press
    // are ignored.
    VorLine *line = m_panes->ucLNH2;
    connect(line, &VorLine::MouseDown, this, [this, line](Qt::MouseButtons, Qt::KeyboardModifiers, double, double) {
        m_splitterDragging = true;
        line->setFocus();
    });
    connect(line, &VorLine::MouseMove, this,
            [this, line](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double, double y) {
                // The comparison is exact: with the left and right buttons held together the line
                // does not move.
                if (!m_splitterDragging || buttons != Qt::LeftButton)
                    return;
                // The line follows the mouse; the panes follow when it is let go.
                const Twips t(this);
                // y is an offset in twips that is added to the current top: a top of 3000 and a y
                // of 45.4 give 3045.
                m_panes->setSplitterTop(m_panes->splitterTop(t) + qRound(y), t);
                line->raise();
            });
    connect(line, &VorLine::MouseUp, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, double, double) {
        if (!m_splitterDragging)
            return;
        // Cleared before the layout, so the drag is already over while the panes are moved.
        m_splitterDragging = false;
        LayoutPanes(0, false);
    });
}

// Only watches and passes each event on to the base class. Focus going to some other widget leaves
// m_lastTree unchanged, so it still names the last used of the two.
bool Explo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_panes->TreeView1)
            m_lastTree = true;
        else if (watched == m_panes->ListView2)
            m_lastTree = false;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- children ---------------------------------------------------------------------------

void Explo::setChildWindowFactory(ChildWindowFactory *factory)
{
    m_children->setFactory(factory);
}

void Explo::TOpen(const QString &FN)
{
    m_children->TOpen(FN);
}

void Explo::LoadNewJob(const QString &path)
{
    m_children->LoadNewJob(path);
}

void Explo::LoadNewDoc(const QString &path)
{
    m_children->LoadNewDoc(path);
}

bool Explo::SaveJobFile()
{
    return TaskSaving(*m_children).SaveJobFile();
}

QString Explo::LastFind() const
{
    // The find and replace texts live in the edit commands, so the window and the document windows
    // share one copy.
    return m_editCommands->LastFind();
}

void Explo::setLastFind(const QString &text)
{
    m_editCommands->setLastFind(text);
}

QString Explo::LastRep() const
{
    return m_editCommands->LastRep();
}

void Explo::setLastRep(const QString &text)
{
    m_editCommands->setLastRep(text);
}

bool Explo::OpenedFileItemExists(const QString &key) const
{
    return m_children->OpenedFileItemExists(key);
}

void Explo::selectOpenedFileItem(const QString &key)
{
    m_editCommands->selectOpenedFileItem(key);
}

QWidget *Explo::ActiveForm() const
{
    return m_children->activeForm();
}

QWidget *Explo::frmD() const
{
    return m_children->frmD();
}

QWidget *Explo::frmJ() const
{
    return m_children->frmJ();
}

QWidget *Explo::dialogOwner() const
{
    // The method is const, but a dialog needs a parent it can modify.
    return const_cast<Explo *>(this);
}

// ---- views --------------------------------------------------------------------------------

void Explo::finishViewChange()
{
    // Reads m_toolInt, so callers store the new view before they come here.
    UpdateMainCommands();
    MDIForm_Resize();
}

// "Folders" and "Reports" switch the view directly and set the help context, while "Tasks" and
// "Docs" open a new child window. An unknown key changes no view but still refreshes the commands
// and the layout.
void Explo::Toolbar5_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Folders")) {
        m_helpContext = applyViewState(*m_panes, avExplorer).helpContext;
        m_toolInt = avExplorer;
    } else if (key == QLatin1String("Reports")) {
        m_helpContext = applyViewState(*m_panes, avJobs).helpContext;
        m_toolInt = avJobs;
    } else if (key == QLatin1String("Tasks")) {
        LoadNewJob();
    } else if (key == QLatin1String("Docs")) {
        SETTOOL(false);
        LoadNewDoc();
    } else if (key == QLatin1String("Open")) {
        m_dialogs->showRecent();
    }
    finishViewChange();
}

void Explo::SETTOOL(bool Task)
{
    if (Task) {
        applyViewState(*m_panes, avTask);
        // Fills the labels from the active child, so the task window must be active by the time
        // SETTOOL(true) is called; otherwise they keep their old texts.
        UpdateTaskD();
        m_toolInt = avTask;
    } else {
        applyViewState(*m_panes, avDocument);
        m_toolInt = avDocument;
    }
    finishViewChange();
}

// Runs when the last child window closes. The view is taken from the Jobs pane's own hidden flag:
// not hidden gives avJobs, hidden gives avExplorer. isHidden is used because isVisible would also
// be false while the whole window is not shown.
void Explo::MainPicVis()
{
    m_panes->FoldersPic->show();
    // The caret's place was the last document's.
    if (m_editCommands)
        m_editCommands->setCaretText(QString());
    // Back to the pane that was current before the child windows covered it.
    const ActiveView view = m_panes->Jobs->isHidden() ? avExplorer : avJobs;
    m_helpContext = applyViewState(*m_panes, view).helpContext;
    m_toolInt = view;
    finishViewChange();
}

void Explo::UpdateTaskD()
{
    auto *task = dynamic_cast<TaskWindow *>(ActiveForm());
    if (!task)
        return;
    m_panes->Label4->setText(QStringLiteral("Quorvane Server: ") + task->server());
    m_panes->Label5->setText(QStringLiteral("User Name: ") + task->userName());
    m_panes->Label6->setText(QStringLiteral("Domain: ") + task->domain());
}

void Explo::UpdateMainCommands()
{
    // Has three states: true or false from the active task window, and empty when the view is not
    // avTask or the active child is no task window.
    std::optional<bool> editable;
    if (m_toolInt == avTask) {
        if (auto *task = dynamic_cast<TaskWindow *>(ActiveForm()))
            editable = task->editPPPOK();
    }
    // The qualifier is needed: the member of the same name hides the free function inside the
    // class.
    qv::UpdateMainCommands(m_commands, m_toolInt, editable);
}

void Explo::ExpChk()
{
    applyExplorerFocus(m_commands, ExplorerFocus::Tree);
}

void Explo::FolChk()
{
    applyExplorerFocus(m_commands, ExplorerFocus::List);
}

void Explo::setJobChangeLogonEnabled(bool enabled)
{
    if (QAction *a = m_commands.action(QStringLiteral("mnuJobChangeLogon")))
        a->setEnabled(enabled);
}

void Explo::setJobChangeEditPasswordEnabled(bool enabled)
{
    if (QAction *a = m_commands.action(QStringLiteral("mnuJobChangeEditPassword")))
        a->setEnabled(enabled);
}

void Explo::setFileReopenEnabled(bool enabled)
{
    if (QAction *a = m_commands.action(QStringLiteral("mnuFileReopen")))
        a->setEnabled(enabled);
}

// ---- layout -------------------------------------------------------------------------------

void Explo::LayoutPanes(int split, bool wholeWindow)
{
    // The current geometry is collected, computeLayout works out the new one without touching a
    // widget, and apply carries it out. With wholeWindow false, as after a splitter drag, the
    // active child is not told to resize.
    const Twips t(this);
    const LayoutInput in = m_panes->layoutInput(t, split, wholeWindow, isMinimized());
    const LayoutResult r = computeLayout(in);
    // Nothing has been changed up to here, so a layout that was not computed leaves the panes and
    // m_paneHeight as they were.
    if (!r.done)
        return;
    m_paneHeight = r.paneHeight;
    m_panes->apply(r, t);
    // Comes after apply because the caption is placed against panes that have just moved.
    m_monitor->PlaceListCaption();
    if (wholeWindow) {
        if (auto *child = dynamic_cast<ChildWindow *>(ActiveForm()))
            child->Form_Resize();
    }
}

void Explo::MDIForm_Resize()
{
    LayoutPanes(0, true);
}

void Explo::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Resize events can arrive before the window is loaded; those are left to the base class
    // alone.
    if (m_loaded)
        MDIForm_Resize();
}

void Explo::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Restoring a minimised window lays it out again.
    if (event->type() == QEvent::WindowStateChange && m_loaded && !isMinimized())
        MDIForm_Resize();
}

// ---- job monitor --------------------------------------------------------------------------

QString Explo::Nod() const
{
    return JobTreeModel::RootKey;
}

void Explo::SetLText(const QString &LText)
{
    m_monitor->SetLText(LText);
}

void Explo::LoadNoItems(const QString &nodeKey, bool ClearL)
{
    m_monitor->LoadNoItems(nodeKey, ClearL);
}

void Explo::TreeView1_NodeClick(const QString &key)
{
    m_monitor->TreeView1_NodeClick(key);
}

void Explo::RefreshAll()
{
    // Every other view, the task and document views included, refreshes the explorer.
    if (m_toolInt == avJobs) {
        m_monitor->RefreshAll();
        return;
    }
    // A document shown in the explorer is reloaded by its browser, completely (level
    // 3); a folder by the control itself.
    shelvix::DispatchControl *explorer = ExV1();
    if (ExplorerHost::call(explorer, shelvix::ExplorerViewMember::InWebView).toBool()) {
        // The method is called by name, so its spelling and the int argument must match the
        // browser's. Without a browser object nothing is reloaded, and the folder refresh below is
        // skipped all the same.
        if (QObject *browser = ExplorerHost::get(explorer, shelvix::ExplorerViewMember::WebBrowser).value<QObject *>())
            QMetaObject::invokeMethod(browser, "Refresh2", Q_ARG(int, 3));
        return;
    }
    ExplorerHost::call(explorer, shelvix::ExplorerViewMember::Refresh);
}

void Explo::InitListCaption()
{
    QLineEdit *caption = m_panes->ListV1Text;
    caption->setReadOnly(true);
    caption->setEnabled(false);
    caption->setFrame(false);
    QPalette pal = caption->palette();
    // The disabled line edit serves as a label and takes the list's background to blend in. The
    // colour is copied once, so call this after the list has its final palette.
    const QColor back = m_panes->ListView2->palette().color(QPalette::Base);
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Window, back);
    caption->setPalette(pal);
}

quint8 Explo::RFTimer() const
{
    // Milliseconds to whole seconds: 10000 gives 10, and a fraction is cut off.
    return quint8(m_timer2->interval() / 1000);
}

void Explo::setRFTimer(quint8 seconds)
{
    // An interval of 0 never ticks (a zero-interval timer would run without pause).
    m_monitor->applyInterval(seconds);
    // Stored as well as applied, so that RegTimer returns the same value later.
    setRegTimer(seconds);
}

// Only reads the setting and does not touch the timer. " 30 " gives 30 and "0" is accepted as 0,
// while "300", "-1" and text that is no number fall back to 10.
quint8 Explo::RegTimer() const
{
    bool ok = false;
    const int value = m_services->regSetting(QStringLiteral("Settings"), QStringLiteral("RefTimer"), QStringLiteral("10"))
                          .trimmed()
                          .toInt(&ok);
    return ok && value >= 0 && value <= 255 ? quint8(value) : quint8(10);
}

void Explo::setRegTimer(quint8 seconds)
{
    m_services->saveRegSetting(QStringLiteral("Settings"), QStringLiteral("RefTimer"), QString::number(seconds));
}

shelvix::DispatchControl *Explo::ExV1() const
{
    // Looked up on each call and null while the control has not been created, so callers must test
    // the result.
    return m_explorer->control(QLatin1String(shelvix::ExplorerViewProgId));
}

shelvix::DispatchControl *Explo::VorFolderView1() const
{
    return m_explorer->control(QLatin1String(shelvix::VorFolderViewProgId));
}

bool Explo::openExplorerDocument(const QUrl &url)
{
    // A task file opens in the task editor, as the desktop's registration of the type
    // would open it in this running program; other documents in their own application.
    const QString path = url.toLocalFile();
    // An address that is no local file, such as a web page, gives an empty path; false tells the
    // explorer that the document was not opened here.
    if (path.isEmpty())
        return false;
    // Only the part after the last dot counts, in any case: "plan.old.QVF" is a task file. True is
    // returned whatever TOpen does with it.
    if (QFileInfo(path).suffix().compare(QLatin1String("qvf"), Qt::CaseInsensitive) == 0) {
        TOpen(path);
        return true;
    }
    return m_services->openWithDesktop(path);
}

void Explo::createExplorerControls()
{
    // Without the control library the panes stay empty; that is no error.
    if (!ExV1())
        m_explorer->create(QLatin1String(shelvix::ExplorerViewProgId), m_panes->ExV1, m_exV1Events.get());
    if (!VorFolderView1())
        m_explorer->create(QLatin1String(shelvix::VorFolderViewProgId), m_panes->VorFolderView1,
                           m_folderViewEvents.get());
    // Runs on every call, also when the control existed before; only the creation above is skipped
    // then.
    if (shelvix::DispatchControl *ex = ExV1())
        ex->initNewProperties();
}

void Explo::onExplorerEvent(int source, int event, const QVariantList &args)
{
    if (source == 2) {
        // The folder view is followed for navigation only. Missing arguments arrive as empty
        // strings, because value() returns an empty variant for an index past the end.
        if (event == shelvix::VorFolderViewEvent::NavigateComplete)
            m_monitor->VorFolderView1_NavigateComplete(args.value(0).toString(), args.value(1).toString());
        return;
    }
    if (source != 1)
        return;
    switch (event) {
    case shelvix::ExplorerViewEvent::TreeGotFocus:
        ExpChk();
        break;
    case shelvix::ExplorerViewEvent::ListGotFocus:
        FolChk();
        break;
    case shelvix::ExplorerViewEvent::NavigateComplete:
        m_explorerPane->ExV1_NavigateComplete(args.value(0).toString(), args.value(1).toString());
        break;
    default:
        break;
    }
}

} // namespace qv
