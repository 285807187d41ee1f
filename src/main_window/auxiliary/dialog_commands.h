#pragma once

#include "documents/dialogs/save_dlg.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QWidget;

namespace qv {

class MainWindowPort;

// Shows the auxiliary dialogs modally with the main window as their owner: the
// recent files, the options, the rename tool, the report selection, the support
// form and the About box. Each is built afresh for every showing and keeps nothing
// after it closes (the rename tool's last pattern apart).
class DialogCommands : public QObject
{
    Q_OBJECT

public:
    // Shows a modal dialog; tests replace it so that no dialog blocks.
    using DialogRunner = std::function<void(QDialog &dialog)>;
    static void setDialogRunner(DialogRunner runner);
    // Runs `dialog` modally through the installed runner.
    static void run(QDialog &dialog);

    DialogCommands(MainWindowPort &window, QWidget *owner, QObject *parent = nullptr);

    // File > Open Recent and the side bar's "Open".
    void showRecent();
    // Tools > Options.
    void showOptions();
    // File > Rename Extension in the explorer, for the folder it shows (the explorer
    // pane opens it only for a real folder that holds an entry).
    void showRename(const QString &folder);
    // Help > Quorvane Support.
    void showSupport();
    // Help > About.
    void showAbout();
    // File > Print and File > Export As Text in the job monitor: only with a selected
    // job row. In print mode the print box is emptied first and the result tells
    // whether it holds text to print afterwards.
    bool showReportSelection(SaveDlg::Mode mode);

private:
    MainWindowPort &m_window;
    QPointer<QWidget> m_owner;
};

} // namespace qv
