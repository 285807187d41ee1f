#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class QWidget;

namespace qv {

class DialogCommands;
class MainWindowPort;

// What context help looks at: which panes are shown and which child window is
// active, with the task window's page.
struct HelpViewState
{
    enum class Child { None, Document, Task, Other };

    bool mainPaneVisible = false; // FoldersPic
    bool explorerVisible = false; // ExV1
    bool jobsVisible = false;     // Jobs
    Child activeChild = Child::None;
    // The task window's pages in order: general properties, task steps, environment
    // fields, environment settings (its Frame1, Frame2, Frame3 and Frame5).
    std::array<bool, 4> taskPagesVisible{};
};

// The help keyword for what the user is looking at: the explorer, the job monitor,
// the document editor or the page of the task editor that is shown.
QString ContextHelpKeyword(const HelpViewState &state);

// The Help menu of the main window: context help, the support form and the About box.
class HelpMenu : public QObject
{
    Q_OBJECT

public:
    struct Panes
    {
        QWidget *FoldersPic = nullptr;
        QWidget *ExV1 = nullptr;
        QWidget *Jobs = nullptr;
    };

    HelpMenu(MainWindowPort &window, QWidget *owner, Panes panes, DialogCommands &dialogs, QObject *parent = nullptr);

    // The state of the main window as context help sees it now.
    HelpViewState viewState() const;

    // Help > Contents (F1): the help at the keyword of the active view.
    void mnuHelpContents_Click();
    void mnuHelpSupport_Click();
    void mnuHelpAbout_Click();

private:
    MainWindowPort &m_window;
    QPointer<QWidget> m_owner;
    Panes m_panes;
    DialogCommands &m_dialogs;
};

} // namespace qv
