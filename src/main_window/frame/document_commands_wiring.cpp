// The main window's File and Edit commands: what they read of its panes and child
// windows, and the items, buttons and combos that run them.

#include "main_window/frame/document_commands_wiring.h"

#include "core/ports/child_windows.h"
#include "documents/dialogs/save_dlg.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "main_window/frame/child_window_manager.h"
#include "main_window/frame/edit_commands.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/file_commands.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/job_monitor.h"
#include "main_window/job_monitor/task_commands.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>

namespace qv {

namespace {

// The task editor's and the job monitor's bars run the File and Edit menus' own
// commands; in the job monitor Save is Export As Text, which saves job reports.
void connectEditorBars(Explo &window, FileCommands &file, EditCommands &edit)
{
    struct Button
    {
        const char *name;
        void (FileCommands::*command)();
    };
    static constexpr Button FileButtons[] = {
        {"Toolbar3:Open", &FileCommands::mnuFileOpen_Click},
        {"Toolbar3:Save", &FileCommands::mnuFileSave_Click},
        {"Toolbar3:Print", &FileCommands::mnuFilePrint_Click},
        {"Toolbar4:Open", &FileCommands::mnuFileOpen_Click},
        {"Toolbar4:Save", &FileCommands::mnuFileSaveAsText_Click},
        {"Toolbar4:Print", &FileCommands::mnuFilePrint_Click},
    };
    for (const Button &button : FileButtons)
        if (QAction *a = window.commands().action(QLatin1String(button.name)))
            QObject::connect(a, &QAction::triggered, &file, button.command);
    if (QAction *find = window.commands().action(QStringLiteral("Toolbar3:Find")))
        QObject::connect(find, &QAction::triggered, &edit, &EditCommands::mnuEditFind_Click);
}

} // namespace

DocumentCommands createDocumentCommands(Explo &window)
{
    FileCommands::Hooks files;
    files.owner = &window;
    files.children = &window.children();
    files.printBox = window.panes().PrintRT;
    files.activeView = [&window] { return int(window.ToolInt()); };
    files.loadNewDoc = [&window](const QString &path) { window.LoadNewDoc(path); };
    files.loadNewJob = [&window](const QString &path) { window.LoadNewJob(path); };
    files.saveListedDocuments = [&window](const QStringList &keys) {
        window.taskCommands().SaveListedDocuments(keys);
    };
    files.jobRowSelected = [&window] { return window.SelectedJobReportFiles().has_value(); };
    // In the job monitor, Print and Export As Text go through the report selection
    // dialog, which fills the print box or writes the chosen reports itself.
    files.reportSelection = [&window](bool print) {
        window.dialogs().showReportSelection(print ? SaveDlg::Mode::Print : SaveDlg::Mode::Save);
    };
    files.openRecent = [&window] { window.dialogs().showRecent(); };

    // The caret position of the active document, in the window's status bar.
    auto *label = new QLabel(window.statusBar());
    label->setObjectName(QStringLiteral("Label2"));
    window.statusBar()->addWidget(label, 1);

    EditCommands::Hooks edits;
    edits.owner = &window;
    edits.children = &window.children();
    edits.panes = &window.panes();
    edits.statusLabel = label;
    edits.activeView = [&window] { return int(window.ToolInt()); };
    // In the explorer view the Edit commands are the explorer's.
    edits.explorerCommand = [&window](const QString &caption) {
        if (caption == QLatin1String("Cu&t"))
            window.Cut_Click();
        else if (caption == QLatin1String("&Copy"))
            window.Copy_Click();
        else if (caption == QLatin1String("&Paste"))
            window.Paste_Click();
        else if (caption == QLatin1String("&Delete"))
            window.Del_Click();
        else if (caption == QLatin1String("Select &All"))
            window.SelectAll_Click();
    };
    edits.newDocumentOrTask = [&window] {
        if (dynamic_cast<DocumentWindow *>(window.ActiveForm()))
            window.LoadNewDoc();
        else
            window.LoadNewJob();
    };

    DocumentCommands made;
    made.file = new FileCommands(std::move(files), &window);
    made.edit = new EditCommands(std::move(edits), &window);
    made.file->connectTo(window.commands(), window.menus());
    made.edit->connectTo(window.commands(), window.menus());
    made.edit->setSaveDocFile([file = made.file] { return file->SaveDocFile(); });
    connectEditorBars(window, *made.file, *made.edit);
    return made;
}

} // namespace qv
