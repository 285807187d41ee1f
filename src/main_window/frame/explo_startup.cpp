// The main window's load and unload handlers and its command-line executor.

#include "main_window/frame/explo.h"

#include "core/common_helpers.h"
#include "core/ports/poll_waiter.h"
#include "core/single_instance.h"
#include "main_window/frame/child_window_manager.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/report_view.h"
#include "main_window/frame/main_window_services.h"
#include "main_window/frame/startup.h"
#include "desktop/twips.h"
#include "desktop/form_helpers.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

namespace qv {

namespace {

const QString StartSet = QStringLiteral("StartSet");

// A stored number, or the default when the text is none.
int storedNumber(const MainWindowServices &services, const QString &name, int defaultValue)
{
    bool ok = false;
    const int value = services.regSetting(StartSet, name, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

} // namespace

void Explo::MDIForm_Load()
{
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    MDIForm_Load(JoinCommandLine(arguments));
}

void Explo::MDIForm_Load(const QString &commandLine)
{
    MainWindowPort::setInstance(this);
    JobMonitorView::setInstance(m_jobs);

    showSplashStatus(QStringLiteral("Creating Objects..."));
    PollWaiter::instance().wait(200);

    m_services->registerTaskFileType();

    createExplorerControls();
    m_panes->VorFolderView1->hide();
    ExplorerHost::put(VorFolderView1(), shelvix::VorFolderViewMember::FolderPath, QStringLiteral("about:blank"));
    m_panes->StatusPanel2->clear();
    m_panes->ExV1->hide();

    m_services->applyFormFont(this);

    fillFontCombos();

    m_menus.item(QStringLiteral("mnuHelpSupport"))->setText(QStringLiteral("Quorvane Support"));
    m_desktopPath = m_services->specialFolderPath(SpecialFolder::Desktop);

    showSplashStatus(QStringLiteral("Loading Settings..."));
    PollWaiter::instance().wait(200);

    buildJobTree();

    ExplorerHost::put(ExV1(), shelvix::ExplorerViewMember::View, int(shelvix::evDetails));
    ExplorerHost::put(VorFolderView1(), shelvix::VorFolderViewMember::View, int(shelvix::evDetails));

    Toolbar5_ButtonClick(QStringLiteral("Folders"));

    m_panes->setSplitterTop(MainLayout::SplitAtLoad, Twips(this));

    restorePlacement();

    m_panes->AddCombo->setEditText(
        ExplorerHost::get(ExV1(), shelvix::ExplorerViewMember::SelectedFolder).toString());
    setRFTimer(RegTimer());
    // The file dialogs share one folder, the user's documents to begin with.
    setLastDialogFolder(m_services->specialFolderPath(SpecialFolder::Documents));

    m_panes->ExV1->show();
    ExplorerHost::put(ExV1(), shelvix::ExplorerViewMember::SplitPercent, 35);

    setMinimumWindowSize();

    m_loaded = true;
    ExecuteIPC(commandLine);

    m_services->installRelay([this](const QString &line) { return ExecuteIPC(line); });

    MDIForm_Resize();
    InitListCaption();
    LayoutPanes(0, false);
    SetFlatColumnHeader(m_panes->ListView2);
}

void Explo::fillFontCombos()
{
    QComboBox *names = m_panes->ImageCombo1;
    QComboBox *sizes = m_panes->ImageCombo2;
    names->clear();
    sizes->clear();

    // A sorted list box gives the names in alphabetical order, ignoring case.
    QStringList list = m_services->screenFonts();
    std::stable_sort(list.begin(), list.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    setReportViewerFont();

    QSet<QString> keys;
    keys.reserve(list.size());
    for (const QString &name : std::as_const(list)) {
        // A name whose key is taken already is skipped; keys ignore case.
        const QString key = name.toCaseFolded();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        names->addItem(name, name);
        names->setItemData(names->count() - 1, QStringLiteral("Fonts"), Qt::UserRole + 1);
    }
    if (names->count() > 0)
        names->setCurrentIndex(0);

    for (int size = 6; size <= 40; size += 2)
        sizes->addItem(QString::number(size), QStringLiteral("S%1").arg(size, 2, 10, QLatin1Char('0')));
    sizes->setCurrentIndex(3);
}

void Explo::setReportViewerFont()
{
    struct Choice
    {
        const char *family;
        int points;
    };
    static const Choice choices[] = {{"Lucida Console", 12}, {"Fixedsys", 10}, {"Courier New", 10}};
    for (const Choice &choice : choices) {
        const QString family = QLatin1String(choice.family);
        // The last choice is taken even when missing: the font system finds its
        // nearest fixed-pitch match.
        if (m_services->fontAvailable(family) || &choice == &choices[2]) {
            QFont font(family, choice.points);
            font.setStyleHint(QFont::TypeWriter);
            m_panes->RichTXT->setFont(font);
            return;
        }
    }
}

void Explo::buildJobTree()
{
    JobTreeModel &tree = m_jobs->jobTree();
    tree.clear();
    tree.addRoot();
    tree.sortChildren(JobTreeModel::RootKey);
    m_panes->TreeView1->expand(tree.indexOfKey(JobTreeModel::RootKey));
    LoadNoItems(JobTreeModel::RootKey, false);
    m_services->expJobs(*m_jobs);
    m_panes->TreeView1->expand(tree.indexOfKey(JobTreeModel::RootKey));
    m_panes->JobTab->clear();
}

void Explo::restorePlacement()
{
    const Twips t(this);
    const int state = storedNumber(*m_services, QStringLiteral("WinState"), 0);
    const int left = storedNumber(*m_services, QStringLiteral("MainLeft"), 1000);
    const int top = storedNumber(*m_services, QStringLiteral("MainTop"), 1000);
    const int width = storedNumber(*m_services, QStringLiteral("MainWidth"), 10000);
    const int height = storedNumber(*m_services, QStringLiteral("MainHeight"), 8000);
    // The normal placement first, then the state, so that a window stored maximised
    // returns to its stored normal placement when restored.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    move(t.toPixelsX(left), t.toPixelsY(top));
    resize(qMax(1, t.toPixelsX(width)), qMax(1, t.toPixelsY(height)));
    if (state == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    // The client area takes the new size now, not at the first show, so that the
    // layout at load works with the window's real size.
    if (QLayout *frame = layout()) {
        frame->invalidate();
        frame->activate();
    }
}

void Explo::setMinimumWindowSize()
{
    const Twips t(this);
    const QSize least = minimumWindowPixels(t.perPixelX(), t.perPixelY());
    SetMinWindowSize(this, least.width(), least.height());
}

bool Explo::ExecuteIPC(const QString &IPC)
{
    if (IPC.isEmpty())
        return false;
    try {
        // One pass over the line: a second start can hand over tens of thousands of names.
        const CommandLineItems items = SplitCommandLine(IPC);
        // Only a token that is the switch locks the options: every path here is made of
        // slashes, and one holding "/l" (/home/lisa/a.txt) is a file to open, nothing more.
        if (items.lockOptions)
            if (QAction *options = m_commands.action(QStringLiteral("mnuToolsOptions")); options && options->isEnabled())
                options->setEnabled(false);
        for (const QString &file : items.files)
            TOpen(file);
        return true;
    } catch (...) {
        return false;
    }
}

void Explo::storePlacement()
{
    const Twips t(this);
    const Qt::WindowStates state = windowState();
    const bool minimised = state & Qt::WindowMinimized;
    const bool maximised = state & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!minimised && !maximised) {
        m_services->saveRegSetting(StartSet, QStringLiteral("MainLeft"), QString::number(t.fromPixelsX(x())));
        m_services->saveRegSetting(StartSet, QStringLiteral("MainTop"), QString::number(t.fromPixelsY(y())));
        m_services->saveRegSetting(StartSet, QStringLiteral("MainWidth"), QString::number(t.fromPixelsX(width())));
        m_services->saveRegSetting(StartSet, QStringLiteral("MainHeight"), QString::number(t.fromPixelsY(height())));
    }
    if (!minimised)
        m_services->saveRegSetting(StartSet, QStringLiteral("WinState"), maximised ? QStringLiteral("2") : QStringLiteral("0"));
}

void Explo::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    storePlacement();
    RemoveMinWindowSize(this);
    m_services->removeRelay();
    m_timer2->stop();
    if (MainWindowPort::instance() == this)
        MainWindowPort::setInstance(nullptr);
    if (JobMonitorView::instance() == m_jobs)
        JobMonitorView::setInstance(nullptr);
    // Every other window of the program goes too, the last loaded first; this one is
    // closing already.
    UnloadAllForms(this);
}

void Explo::closeEvent(QCloseEvent *event)
{
    // The child windows are asked first, the newest first as File > Exit asks them;
    // the first that stays open (its user kept unsaved changes) keeps the main window
    // open, and the older ones are not asked.
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow *sub : m_panes->mdiArea->subWindowList(QMdiArea::CreationOrder))
        children.prepend(sub);
    for (const QPointer<QMdiSubWindow> &sub : std::as_const(children)) {
        if (sub && !sub->isHidden() && !sub->close()) {
            event->ignore();
            return;
        }
    }
    MDIForm_Unload();
    event->accept();
}

} // namespace qv
