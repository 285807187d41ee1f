#pragma once

#include "explorer_controls/explorer_contract.h"

#include <QObject>

#include <functional>

namespace qv {

class CommandSet;
class MainPanes;

// The explorer pane of the main window: the address box, the explorer tool bar, the View
// menu's four view modes and the file commands, all driving the explorer control ExV1
// late-bound by member id. The file commands are the shell's own context-menu items of
// the control, run by caption.
class ExplorerPane final : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<shelvix::DispatchControl *()> exV1;
        std::function<void()> refreshAll;
        std::function<void(const QString &path)> loadNewDoc;
        std::function<void(const QString &path)> loadNewJob;
    };

    ExplorerPane(MainPanes &panes, const CommandSet &commands, Hooks hooks, QObject *parent = nullptr);

    // The control's View value of View menu item `index` (0 to 3); -1 for other indexes.
    static int viewValueOf(int index);
    // The shell's caption of a command word ("Cut" -> "Cu&t"); "" for other words.
    static QString shellCaption(const QString &verb);

    void ExV1_NavigateComplete(const QString &DisplayName, const QString &Path);
    void mnuViewL_Click(int index);
    // The View menu item with the check mark, -1 when none has it.
    int checkedViewMode() const;
    void tbToolBar_ButtonClick(const QString &key);
    // `item` counted from 1, as the drop-down's items are.
    void tbToolBar_ButtonMenuClick(int item);
    void AddCombo_KeyPress(int keyCode);

    void PMComm(const QString &Folder, const QString &Verb);
    void Cut_Click();
    void Copy_Click();
    void Paste_Click();
    void Del_Click();
    void Prop_Click();
    void SelectAll_Click();
    void NewFolder_Click();
    void OpenTXT();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    shelvix::DispatchControl *exV1() const;
    bool addressHasFocus() const;
    void connectCommands();
    void goUp();
    QString selectedFolder() const;

    MainPanes &m_panes;
    const CommandSet &m_commands;
    Hooks m_hooks;
};

} // namespace qv
