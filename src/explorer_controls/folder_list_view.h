#pragma once

#include "explorer_controls/folder_list_model.h"

#include <QWidget>

class QAbstractItemView;
class QFileSystemWatcher;
class QTimer;
class QItemSelectionModel;
class QListView;
class QStackedLayout;
class QTreeView;

namespace qv::shelvix {

// The folder view the browser shows for a folder (the shell's list): one model seen in
// one of four modes (large icons, details, small icons, list, numbered as the list view
// types), sorting by column in details, selection, and rename in place. Activating an
// item (double-click, Enter) asks its owner to open it. A right click asks for the
// context menu of the items under the mouse or of the folder.
class FolderListView final : public QWidget
{
    Q_OBJECT
public:
    explicit FolderListView(QWidget *parent = nullptr);

    FolderListModel *model() const { return m_model; }
    bool setFolder(const QString &path);
    QString folder() const { return m_model->folder(); }
    // Reads the folder again; the selected and focused items stay so.
    void reload();

    // 0 large icons, 1 details, 2 small icons, 3 list.
    int viewMode() const { return m_mode; }
    void setViewMode(int mode);

    // The view of the current mode, and every widget that receives its input (the views
    // and their viewports), which the controls hook.
    QAbstractItemView *currentView() const;
    QList<QWidget *> inputWidgets() const;
    QTreeView *detailsView() const { return m_details; }

    int itemCount() const { return m_model->rowCount(); }
    // The focused item when it is also selected, else -1.
    int focusedSelectedItem() const;
    bool isSelected(int row) const;
    QList<int> selectedItems() const;
    QStringList selectedPaths() const;
    void selectAll();
    // Focuses `row`, selecting it too when `select`.
    void setItemFocus(int row, bool select);
    void editItem(int row);
    // An item is being renamed.
    bool isEditing() const;
    // The item under a point of `widget` (one of the input widgets); -1 when none.
    int itemAt(QWidget *widget, const QPoint &point) const;

    // Status bar texts of the shown folder.
    QString countText() const { return m_model->objectCountText(); }
    QString sizeText() const { return FolderListModel::sizeText(m_model->totalSize()); }

Q_SIGNALS:
    void itemActivated(int row);
    void contextMenuRequested(const QPoint &globalPos, const QList<int> &rows);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyMode();
    void watch(const QString &path);

    FolderListModel *m_model;
    QItemSelectionModel *m_selection;
    QListView *m_icons;
    QTreeView *m_details;
    QStackedLayout *m_stack;
    int m_mode = 0;
    QFileSystemWatcher *m_watcher;
    QTimer *m_changed;
};

} // namespace qv::shelvix
