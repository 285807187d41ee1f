#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace qv {

// One report file of a job in the job list: the caption the report selection dialog
// shows ("Task Report", "Diagnostic", "Step 1", ...) and the file's full server path.
// `readable` is false when the names the server wrote for the job do not make a path
// inside the job's folder; such a file is never opened.
struct JobReportFile
{
    QString caption;
    QString path;
    bool readable = true;
};

// What the rest of the program asks of the main window (`Explo`). Task windows,
// dialogs, the job-queue loaders and the command-line relay call these members
// instead of reaching into the window's controls, so that they can be tested
// against a fake and so that core code needs no widgets.
//
// The main window installs itself with setInstance() while it loads and removes
// itself when it unloads. Callers must cope with instance() being null (start-up,
// shutdown, tests that do not install a fake).
class MainWindowPort
{
public:
    virtual ~MainWindowPort() = default;

    // --- files and child windows -------------------------------------------------

    // Opens every file named on a command line (tokens as the program's own
    // command line has them; "/L" locks the options command). False for an empty
    // line, which does nothing.
    virtual bool ExecuteIPC(const QString &IPC) = 0;

    // Opens an existing file in a new child window: a task editor for ".qvf" (any
    // case), a document editor otherwise. Empty or missing names do nothing; no
    // message on failure.
    virtual void TOpen(const QString &FN) = 0;

    // Without a path: a new task after a successful logon. With a path: opens that
    // task file, refusing one that already has a window ("Task Is Already Open").
    virtual void LoadNewJob(const QString &path = QString()) = 0;

    // The same for a document window.
    virtual void LoadNewDoc(const QString &path = QString()) = 0;

    // Saves the active task window (Save As for a never-saved task); false when it
    // was not saved, e.g. the Save As dialog was cancelled.
    virtual bool SaveJobFile() = 0;

    // True when the opened-files list holds an entry with that key (`JobKey` or
    // `DocKey`); a failed look-up counts as false.
    virtual bool OpenedFileItemExists(const QString &key) const = 0;

    // Selects the opened-files list's entry with that key, when there is one.
    virtual void selectOpenedFileItem(const QString &) {}

    // The active child window (a task editor while a task window is active), or
    // null. Callers use qobject_cast to the child-window interfaces.
    virtual QWidget *ActiveForm() const = 0;

    // --- command bars and panes --------------------------------------------------

    // True: a task window became active (task tool bar, active view avTask);
    // false: a document window did (document tool bars, avDocument).
    virtual void SETTOOL(bool Task) = 0;

    // Refreshes the three task-bar labels from the active task window.
    virtual void UpdateTaskD() = 0;

    // Enables menu items and tool buttons for the active view kind.
    virtual void UpdateMainCommands() = 0;

    // Shows the main pane again after the last editor window closed.
    virtual void MainPicVis() = 0;

    // Task Controls > Change Logon Information and Change Task Edit Password,
    // enabled for an editable task.
    virtual void setJobChangeLogonEnabled(bool enabled) = 0;
    virtual void setJobChangeEditPasswordEnabled(bool enabled) = 0;

    // File > Revert ("&Revert"), set by a task window on activation.
    virtual void setFileReopenEnabled(bool enabled) = 0;

    // --- job monitor ---------------------------------------------------------------

    // Shows a caption box over the job list; an empty text hides and empties it.
    // Lets pending events run. Never fails.
    virtual void SetLText(const QString &LText) = 0;

    // ClearL true first resets the job monitor; then shows "There are no items to
    // show in this view." when the job list is empty. `nodeKey` is the key of the
    // job-tree node that was listed ("" when none is selected).
    virtual void LoadNoItems(const QString &nodeKey, bool ClearL) = 0;

    // The members below have quiet defaults, so that a stand-in main window needs
    // only what its callers use.

    // The job-list refresh interval in whole seconds (setting `RefTimer`, 10 unless
    // changed); setting it also stores it. Which values run the timer is for the main
    // window to decide.
    virtual quint8 RFTimer() const { return 10; }
    virtual void setRFTimer(quint8 seconds) {}

    // The report files of the job row selected in the job list, in the order the
    // report selection dialog lists them; std::nullopt when the job list holds no
    // rows or none is selected.
    virtual std::optional<QList<JobReportFile>> SelectedJobReportFiles() const { return std::nullopt; }

    // The whole text of a report file as plain text, line ends CR LF; std::nullopt
    // when it cannot be read. Only called for readable entries.
    virtual std::optional<QString> ReadJobReport(const QString &path) const { return std::nullopt; }

    // The text of the hidden print box `PrintRT` that File > Print prints for the job
    // monitor.
    virtual QString PrintRTText() const { return QString(); }
    virtual void setPrintRTText(const QString &text) {}

    // --- shared flags ----------------------------------------------------------------

    // Result of the last logon dialog: the dialog writes it, the window reads it
    // right after the dialog returns.
    virtual bool LOGOK() const = 0;
    virtual void setLOGOK(bool ok) = 0;

    // The queue share of the server selected in the job tree can be used. Set by
    // the window's connection check and by the password-required dialog.
    virtual bool ServerShareConnected() const = 0;
    virtual void setServerShareConnected(bool connected) = 0;

    // --- dialogs -----------------------------------------------------------------------

    // Owner of every modal dialog of the task side (may be null before the window
    // exists; dialogs then have no owner).
    virtual QWidget *dialogOwner() const = 0;

    // --- the one installed window --------------------------------------------------

    // The installed main window, or null.
    static MainWindowPort *instance() { return slot(); }
    // Installs `window` (not owned); nullptr removes it.
    static void setInstance(MainWindowPort *window) { slot() = window; }

private:
    static MainWindowPort *&slot()
    {
        static MainWindowPort *current = nullptr;
        return current;
    }
};

// Progress text shown in the splash window's status label while the main window
// loads ("Creating Objects...", "Loading Settings..."). The start routine installs
// the splash window as the sink for the time of the load; without a sink the text
// goes nowhere.
using SplashStatusSink = std::function<void(const QString &text)>;

namespace detail {
inline SplashStatusSink &splashStatusSink()
{
    static SplashStatusSink sink;
    return sink;
}
} // namespace detail

inline void setSplashStatusSink(SplashStatusSink sink)
{
    detail::splashStatusSink() = std::move(sink);
}

inline void showSplashStatus(const QString &text)
{
    if (const auto &sink = detail::splashStatusSink())
        sink(text);
}

} // namespace qv
