#pragma once

#include "explorer_controls/explorer_contract.h"

#include <QPointer>
#include <QWidget>

class QTimer;

namespace qv::shelvix {

class FolderListView;
class StatusStrip;
class WebBrowser;

// One folder in a browser with a status bar and no tree, kept inside a branch by
// `WebFilter`. Enter and double-click open an item in this control's own browser
// instead of handing it to the desktop; Backspace goes one level up. Each instance keeps
// its own location.
class VorFolderView final : public QWidget
{
    Q_OBJECT
public:
    explicit VorFolderView(QWidget *parent = nullptr);
    ~VorFolderView() override;

    void setEventSink(EventSink *sink) { m_sink = sink; }

    QString WebFilter;

    QVariant FolderPath() const;
    // False when the browser refused.
    bool setFolderPath(const QVariant &vNewValue);
    void GoUp();
    bool GoBack();
    bool GoForward();
    bool InWebView() const;
    qint32 HwndList() const;
    qint32 View() const;
    void setView(qint32 mode);

    WebBrowser *browser() const { return m_browser; }
    FolderListView *listWindow() const;
    StatusStrip *statusBar() const { return m_status; }
    QTimer *navigationTimer() const { return m_tmrNavigating; }
    void tmrNavigating_Timer();
    // Opens list item `item` in this control's browser (Enter, double-click).
    bool OpenListItemInBrowser(int item);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool FolderEmbeddingWindowProc(QObject *window, QEvent *event);
    bool FolderListWindowProc(QObject *window, QEvent *event);
    void onBeforeNavigate(const QString &url, bool &cancel);
    void onNavigateComplete(const QString &url);
    void onStatusText(const QString &text);
    void showListMenu(const QPoint &globalPos, const QList<int> &rows);
    void UnhookFolderViewWindows();
    void unhookListWindows();

    EventSink *m_sink = nullptr;
    WebBrowser *m_browser;
    StatusStrip *m_status;
    QTimer *m_tmrNavigating;
    QPointer<FolderListView> m_listWindow;
    // Every list window this control hooked and has not unhooked yet.
    QList<QPointer<QObject>> m_hookedListWindows;
    qint32 m_storedView = 1;
};

} // namespace qv::shelvix
