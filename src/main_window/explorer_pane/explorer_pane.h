#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QMenu;
class QMimeData;
class QToolBar;

namespace qv {

class ExplorerPaneHost;
class FindFilesDialog;

// The controls of the explorer pane's address bar and the View menu's modes, by their
// names. The window that lays the pane out makes them.
struct ExplorerPaneControls
{
    QComboBox *AddCombo = nullptr; // the address box; its list stays empty
    QToolBar *tbToolBar = nullptr; // the explorer tool bar
    QMenu *viewsMenu = nullptr;    // the drop-down menu of its "Views" button
    QList<QAction *> mnuViewL;     // View > Large Icons ... Report, indexes 0 to 3
};

// The explorer pane of the main window: drives the explorer control ExV1 (late-bound,
// by member id) from the address box, the explorer tool bar, the View menu's modes
// and the file commands, and opens the selected files in editor windows. Which
// commands are enabled is the command state's business, not this class's.
class ExplorerPane : public QObject
{
    Q_OBJECT

public:
    // Starts a program with an argument list, without a shell; false when it could not
    // be started. Tests install one that records.
    using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
    // Shows the built-in find dialog (by default modeless over the window); tests
    // install one that keeps it hidden.
    using FindDialogRunner = std::function<void(FindFilesDialog &dialog)>;

    ExplorerPane(ExplorerPaneHost &host, const ExplorerPaneControls &controls, QObject *parent = nullptr);
    ~ExplorerPane() override;

    void setProcessStarter(ProcessStarter starter) { m_startProcess = std::move(starter); }
    void setFindDialogRunner(FindDialogRunner runner) { m_findRunner = std::move(runner); }

    // ---- address box --------------------------------------------------------------
    // A key typed into the address box (its character code); Enter navigates there.
    void AddCombo_KeyPress(int keyAscii);
    // Data dropped on the address box: a file list puts its first path into the box.
    void AddCombo_OLEDragDrop(const QMimeData *data);
    bool isAddressBoxActive() const;

    // ---- explorer events ----------------------------------------------------------
    void ExV1_NavigateComplete(const QString &DisplayName, const QString &Path);
    // The path of the last completed navigation ("" before the first).
    QString lastNavigatedPath() const { return m_lastPath; }

    // ---- view modes -----------------------------------------------------------------
    void mnuViewL_Click(int index);
    // The index of the checked View menu mode (3 at start); -1 when none is checked.
    int checkedViewMode() const;
    // The "Views" button itself: the next mode.
    void nextViewMode();
    // An item of the "Views" drop-down, counted from 1.
    void tbToolBar_ButtonMenuClick(int itemIndex);

    // ---- tool bar -------------------------------------------------------------------
    void tbToolBar_ButtonClick(const QString &key);
    // "Up": the parent of the tree's selected folder.
    void goUp();

    // ---- shell file commands ------------------------------------------------------
    // Runs the file command `Verb` ("Cut", "Copy", "Paste", "Properties", "Delete") on
    // the explorer's selection; `Folder` is not used.
    void PMComm(const QString &Folder, const QString &Verb);
    void Cut_Click();
    void Copy_Click();
    void Paste_Click();
    void Del_Click();
    void Prop_Click();
    void SelectAll_Click();

    // ---- other commands -------------------------------------------------------------
    void NewFolder_Click();
    void Find_Click();
    void MapNet_Click();
    void DiscNet_Click();
    void Rename_Click();
    void OpenTXT();
    void mnuToolsOptions_Click();

    // The caption of the shell's menu item for a command word; nullopt for another word.
    static std::optional<QString> shellCaption(const QString &verb);
    // The View value of a View menu index (0 to 3); nullopt for another index.
    static std::optional<int> viewValueOfMode(int index);
    // The find tool named in the settings, as a program and its arguments for `folder`;
    // nullopt when none is named. "%1" in an argument stands for the folder.
    static std::optional<std::pair<QString, QStringList>> findToolCommand(const QString &program,
                                                                          const QString &argumentText,
                                                                          const QString &folder);

    FindFilesDialog *findDialog() const;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString selectedFolder() const;
    // The folder on disk the selected folder stands for; nullopt for a virtual folder.
    std::optional<QString> folderOnDisk(const QString &folder) const;
    QObject *folderTree() const;
    void refreshFolderTree();
    void openFile(const QString &path);

    ExplorerPaneHost &m_host;
    ExplorerPaneControls m_controls;
    ProcessStarter m_startProcess;
    FindDialogRunner m_findRunner;
    QPointer<FindFilesDialog> m_findDialog;
    QString m_lastPath;
};

} // namespace qv
