#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class MainWindowPort;

// The opened-files list `ListView3` and the Window menu. The list names every child
// window; a click brings its window to the front, the right button pops up the Window
// menu, an item dragged out hands its file to other programs as a file list
// (text/uri-list) and files dropped on the list are opened. The Window menu arranges,
// opens and closes the child windows.
class OpenedFilesList : public QObject
{
    Q_OBJECT

public:
    // Pops up a menu at a screen position until it closes; tests replace it so that
    // no menu blocks.
    using PopupRunner = std::function<void(QMenu &menu, const QPoint &globalPos)>;
    static void setPopupRunner(PopupRunner runner);

    // `runCommand` runs a menu command of the main window by its name (File > Open,
    // File > Close).
    OpenedFilesList(MainWindowPort &window, QTreeWidget *list, QMdiArea *area, QMenu *windowMenu,
                    std::function<void(const QString &command)> runCommand, QObject *parent = nullptr);

    // ---- the list ---------------------------------------------------------------------
    void ListView3_Click();
    // A mouse button on the list, at a position of its viewport.
    void ListView3_MouseDown(Qt::MouseButton button, const QPoint &pos);
    // What dragging the selected item out offers: its file as a file list; null when
    // there is nothing to offer (no item, or a window that has no file yet).
    QMimeData *ListView3_OLEStartDrag() const;
    // Files dropped on the list are opened in order; other data is ignored.
    void ListView3_OLEDragDrop(const QMimeData *data);

    // True only while the Window menu is popped up from the list.
    bool ListPopup() const { return m_listPopup; }

    // The child window (its MDI frame) of an item, found by the item's key.
    QMdiSubWindow *windowOf(const QTreeWidgetItem *item) const;

    // ---- the Window menu ----------------------------------------------------------------
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowCascade_Click();
    void mnuWindowOpen_Click();
    void mnuWindowPaste_Click();
    void mnuWindowClose_Click();
    void mnuWindowCloseAll_Click();
    // Closes every child window, newest first; a window whose user keeps it open
    // stays, the others still close. Always true.
    bool CloseAllEditors();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openFiles(const QString &crlfJoined);
    void startDrag();

    MainWindowPort &m_window;
    QPointer<QTreeWidget> m_list;
    // The list's viewport as a plain object: it sends events while the list around
    // it is being destroyed, when the list may no longer be looked at as a list.
    QPointer<QObject> m_viewport;
    QPointer<QMdiArea> m_area;
    QPointer<QMenu> m_windowMenu;
    std::function<void(const QString &)> m_runCommand;
    bool m_listPopup = false;
    QPoint m_pressPos;
    bool m_pressed = false;
};

} // namespace qv
