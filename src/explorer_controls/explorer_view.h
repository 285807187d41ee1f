#pragma once

#include "explorer_controls/cv_splitter_wnd.h"
#include "explorer_controls/explorer_contract.h"
#include "explorer_controls/folder_tree_model.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

class QFrame;
class QTimer;

namespace qv::shelvix {

class FolderListView;
class FolderTreeview;
class ShellContextMenu;
class StatusStrip;
class WebBrowser;

// The explorer pane: a folder tree on the left, the folder view (or a document) in a
// browser on the right, a splitter bar between them and a status bar below. Tree and
// browser follow each other; the control raises its events synchronously to the host's
// sink and gives the host the list and the shell's file commands.
class ExplorerView final : public QWidget
{
    Q_OBJECT
public:
    enum class ListMessage { KeyDown, ContextMenu, LeftButtonDown, LeftButtonDoubleClick };

    explicit ExplorerView(QList<FolderTreeModel::Root> roots = FolderTreeModel::defaultRoots(), QWidget *parent = nullptr);
    ~ExplorerView() override;

    void setEventSink(EventSink *sink) { m_sink = sink; }

    // Property steps; both end in the set-up.
    void InitProperties();
    void ReadProperties(const QVariantMap &bag);
    QVariantMap WriteProperties() const;

    // ---- properties and methods of the dispatch interface
    FolderTreeview *FolderTreeviewControl() const { return m_tree; }
    WebBrowser *WebBrowserControl() const { return m_browser; }
    bool ContextMenu() const { return m_contextMenu; }
    void setContextMenu(bool on);
    bool Enabled() const { return isEnabled(); }
    void setEnabledState(bool on);
    QString SelectedFolder() const;
    void setSelectedFolder(const QString &sFolder);
    float ShellVersion() const;
    quint8 SplitPercent() const { return m_splitPercent; }
    void setSplitPercent(quint8 percent);
    qint32 View() const;
    void setView(qint32 dwView);
    QPixmap LargeIcon() const;
    QPixmap SmallIcon() const;
    void CancelSplit();
    bool CanNavigateBack() const { return m_backEnabled; }
    bool CanNavigateForward() const { return m_forwardEnabled; }
    void Refresh();
    void NavigateTo(const QString &sURL);
    void NavigateBack();
    void NavigateForward();
    void NavigateStop();
    bool InWebView() const;

    // ---- list and command access
    qint32 LVItemCount() const;
    qint32 LVSelItem() const;
    bool LVIfSelected(qint32 id) const;
    QString LVGetText(qint32 item, qint32 subItem) const;
    qint32 HwndList() const;
    qint32 HwndTree() const;
    bool ActiveTree() const { return m_activeTree; }
    QString ResSS(qint32 id) const;
    qint32 GetMenuID(qint32 hmenuParam, const QString &res) const;
    bool ExProc(const QString &comm);
    QString LVGetPath(qint32 item) const;
    void LVSelectAll();

    // ---- parts the host and tests reach
    CVSplitterWnd &splitter() { return m_splitter; }
    QFrame *splitBar() const { return m_bar; }
    StatusStrip *statusBar() const { return m_status; }
    FolderListView *listWindow() const;
    QTimer *navigationTimer() const { return m_tmrNavigating; }
    bool isNavigating() const;
    void tmrNavigating_Timer();
    // The shell menu of the tree folder or the list selection: shown at `point` when
    // `caption` is empty, else the item captioned so is run. Used by ExProc and the
    // tree's right click.
    bool ShowControlContextMenu(const QString &caption, const QPoint &point, bool forTree);
    // The last menu built (the host may ask for its ids).
    ShellContextMenu *lastMenu() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUp();
    void layoutControl();
    void notify(const char *property);
    void raiseEvent(DispId id, const QVariantList &args = {});
    void raiseNavigateComplete(const QString &displayName, const QString &path);

    // navigation
    void BrowseToUrl(const QString &url);
    bool IsSpecialFolderName(const QString &text) const;
    void endOfNavigation();
    void onBeforeNavigate(const QString &url, bool &cancel);
    void onNavigateComplete(const QString &url);
    void onStatusText(const QString &text);
    void onCommandState(int command, bool enable);
    void onTreeMouseUp(int button, int shift, double x, double y);
    void onTreeSelectionChange(const QModelIndex &folder, bool pending);

    // the browser's windows
    bool EmbeddingWindowProc(QObject *window, QEvent *event);
    bool ShellListWindowProc(QObject *window, QEvent *event);
    bool ActOnListFolderItem(int item, ListMessage message);
    bool SelectTreeChildByName(const QModelIndex &folder, const QString &name);
    void SetMenuTrackingStatus(bool on);
    void showListMenu(const QPoint &globalPos, const QList<int> &rows);
    ShellContextMenu *buildMenu(const QStringList &items, const QString &folder, const QString &pasteInto, bool forTree);
    void afterFileOperation();
    void unhookViewWindows();
    void unhookListWindows();

    EventSink *m_sink = nullptr;
    FolderTreeview *m_tree;
    WebBrowser *m_browser;
    QFrame *m_bar;
    QTimer *m_tmrNavigating;
    StatusStrip *m_status;
    CVSplitterWnd m_splitter;
    QPointer<FolderListView> m_listWindow;
    QPointer<FolderListView> m_shellViewWindow;
    QPointer<ShellContextMenu> m_lastMenu;
    // Every list window this control hooked and has not unhooked yet: the hooks name
    // this control as their owner, so none may outlive it.
    QList<QPointer<QObject>> m_hookedListWindows;

    QString m_storedSelectedFolder;
    bool m_contextMenu = DefaultContextMenu;
    quint8 m_splitPercent = DefaultSplitPercent;
    qint32 m_storedView = DefaultView;
    bool m_backEnabled = false;
    bool m_forwardEnabled = false;
    bool m_activeTree = false;
    bool m_userActionFlag = false;
    bool m_menuTracking = false;
    QString m_pendingFolderName;
    int m_savedTreeDelay = 0;
    bool m_setUp = false;
};

} // namespace qv::shelvix
