// The main window's opened-files list, Window and Help menus and auxiliary dialogs:
// the wiring of their commands and what the dialogs read of the window.

#include "main_window/frame/explo.h"

#include "main_window/auxiliary/dialog_commands.h"
#include "main_window/auxiliary/help_menu.h"
#include "main_window/frame/file_commands.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/job_monitor.h"
#include "main_window/job_monitor/job_reports.h"
#include "main_window/window_list/opened_files_list.h"
#include "platform/ansi_codec.h"
#include "server_link/job_list_model.h"
#include "server_link/job_monitor_view.h"
#include "server_link/server_files.h"

#include <QAction>
#include <QMdiArea>
#include <QTextEdit>
#include <QTreeWidget>

namespace qv {

namespace {

// Columns of the job list the report files are named from.
constexpr int TaskIdColumn = 1;
constexpr int ProgressColumn = 3;
constexpr int ReportFileColumn = 10;

} // namespace

// Creates the helper objects first and connects the menu items to them afterwards. It reads the
// panes, menus and command table, so those must exist by then. The dialogs come first because the
// Help menu keeps a reference to them.
void Explo::connectAuxiliaryCommands()
{
    m_dialogs = new DialogCommands(*this, this, this);
    m_openedFiles = new OpenedFilesList(*this, m_panes->ListView3, m_panes->mdiArea, m_menus.menus.value(QStringLiteral("mnuWindow")),
                                        [this](const QString &name) {
                                            // The File commands themselves, whichever view
                                            // has disabled their menu items.
                                            if (name == QLatin1String("mnuFileClose"))
                                                fileCommands().mnuFileClose_Click();
                                            else if (name == QLatin1String("mnuFileOpen"))
                                                fileCommands().mnuFileOpen_Click();
                                        },
                                        this);
    m_help = new HelpMenu(*this, this, {m_panes->FoldersPic, m_panes->ExV1, m_panes->Jobs}, *m_dialogs, this);

    // A name without an action in the command table is passed over, so a missing menu item leaves
    // its command unconnected and does no other harm.
    auto on = [this](const QString &name, auto slot) {
        if (QAction *a = m_commands.action(name))
            connect(a, &QAction::triggered, this, slot);
    };
    // The lambdas copy this pointer, not the member, so replacing the member later would not
    // redirect the menu items. The same goes for the two pointers below.
    OpenedFilesList *list = m_openedFiles;
    on(QStringLiteral("mnuWindowTileHorizontal"), [list] { list->mnuWindowTileHorizontal_Click(); });
    on(QStringLiteral("mnuWindowTileVertical"), [list] { list->mnuWindowTileVertical_Click(); });
    on(QStringLiteral("mnuWindowCascade"), [list] { list->mnuWindowCascade_Click(); });
    on(QStringLiteral("mnuWindowOpen"), [list] { list->mnuWindowOpen_Click(); });
    on(QStringLiteral("mnuWindowPaste"), [list] { list->mnuWindowPaste_Click(); });
    on(QStringLiteral("mnuWindowClose"), [list] { list->mnuWindowClose_Click(); });
    on(QStringLiteral("mnuWindowCloseAll"), [list] { list->mnuWindowCloseAll_Click(); });

    HelpMenu *help = m_help;
    on(QStringLiteral("mnuHelpContents"), [help] { help->mnuHelpContents_Click(); });
    on(QStringLiteral("mnuHelpSupport"), [help] { help->mnuHelpSupport_Click(); });
    on(QStringLiteral("mnuHelpAbout"), [help] { help->mnuHelpAbout_Click(); });

    DialogCommands *dialogs = m_dialogs;
    on(QStringLiteral("mnuToolsOptions"), [dialogs] { dialogs->showOptions(); });
}

// Having no valid selected row gives nullopt, which is different from an empty list: that means a
// row is selected but has no report tabs.
std::optional<QList<JobReportFile>> Explo::SelectedJobReportFiles() const
{
    const JobListModel &list = m_jobs->jobList();
    const int row = m_monitor->selectedRow();
    // The row is checked against the model because the selection comes from the monitor and the
    // rows from the list, two separate objects.
    if (list.rowCount() == 0 || row < 0 || row >= list.rowCount())
        return std::nullopt;
    QList<JobReportFile> files;
    // The number of steps is worked out from the progress column's text, and the tabs follow from
    // it together with the current user, the task id and the report file name.
    const QList<ReportTab> tabs = JobReportTabs(m_curUser, list.text(row, TaskIdColumn), list.text(row, ReportFileColumn),
                                                ReportStepCount(list.text(row, ProgressColumn)));
    for (const ReportTab &tab : tabs)
        files.append({tab.caption, tab.path, tab.readable});
    return files;
}

// Returns the report as text with uniform CR LF line ends, or nullopt if the file does not exist
// or anything on the way throws. An empty report is still a value, so callers can tell it from a
// failure.
std::optional<QString> Explo::ReadJobReport(const QString &path) const
{
    try {
        if (!ServerFiles::fileExists(path))
            return std::nullopt;
        QString text = AnsiCodec::instance().decode(ServerFiles::read(path, MaxReportBytes));
        // The order matters. "a\r\nb\rc\n" first becomes "a\nb\rc\n", then "a\nb\nc\n", and at
        // last each line end becomes CR LF. Replacing lone CRs first would turn each CR LF pair
        // into two line ends.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return text;
    } catch (...) {
        // The reason for the failure is dropped here; no exception reaches the caller.
        return std::nullopt;
    }
}

// The text edit gives its line ends as LF, so text set with CR LF does not read back character for
// character.
QString Explo::PrintRTText() const
{
    return m_panes->PrintRT->toPlainText();
}

void Explo::setPrintRTText(const QString &text)
{
    QString plain = text;
    // Each CR LF pair becomes one LF, so the box sees a single line end for it.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_panes->PrintRT->setPlainText(plain);
}

} // namespace qv
