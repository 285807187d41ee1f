/*
 * Shows one folder's items through an icon list and a details tree that share one model and one
 * selection, so a change of mode keeps the order, the selected items and the current one. Setting
 * a folder reads it into the model and then points the watcher at it when it is local. A change on
 * disk starts a short timer, whose end reads the folder again and selects the former items by
 * name. Reading a share can run the event loop, so the code checks that the view still exists
 * before it goes on. Items are handed out as row numbers, which hold only until the next read or
 * sort.
 */
#include "explorer_controls/folder_list_view.h"

#include <QApplication>
#include <QHash>
#include <QContextMenuEvent>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QStackedLayout>
#include <QTreeView>

#include <algorithm>

namespace qv::shelvix {

FolderListView::FolderListView(QWidget *parent)
    : QWidget(parent)
    , m_model(new FolderListModel(this))
    , m_selection(new QItemSelectionModel(m_model, this))
    , m_icons(new QListView(this))
    , m_details(new QTreeView(this))
    , m_stack(new QStackedLayout(this))
    , m_watcher(new QFileSystemWatcher(this))
    , m_changed(new QTimer(this))
{
    // Changes made by others show up after a short pause, once for a burst of them.
    m_changed->setSingleShot(true);
    m_changed->setInterval(200);
    // Starting a running timer begins its countdown again: changes at 0, 100 and 150 ms lead to
    // one reload, at 350 ms.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_changed, qOverload<>(&QTimer::start));
    connect(m_changed, &QTimer::timeout, this, &FolderListView::reload);
    setObjectName(QStringLiteral("ShellList"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_icons), static_cast<QAbstractItemView *>(m_details)}) {
        // The model has to come first: setModel() gives the view a selection model of its own,
        // which the shared one then replaces.
        view->setModel(m_model);
        view->setSelectionModel(m_selection);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        // The row alone identifies the item, so activating any column of the details view opens
        // the same one.
        connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
            if (index.isValid())
                Q_EMIT itemActivated(index.row());
        });
        m_stack->addWidget(view);
    }
    m_icons->setObjectName(QStringLiteral("ShellListIcons"));
    m_icons->setWordWrap(true);
    m_icons->setResizeMode(QListView::Adjust);
    // Set explicitly because icon mode would otherwise let the user drag the items about.
    m_icons->setMovement(QListView::Static);
    m_details->setObjectName(QStringLiteral("ShellListDetails"));
    m_details->setRootIsDecorated(false);
    // Lets the tree work out the height of one row for all of them, which keeps large folders
    // quick to lay out.
    m_details->setUniformRowHeights(true);
    m_details->setItemsExpandable(false);
    m_details->setAllColumnsShowFocus(true);
    m_details->setSortingEnabled(true);
    // The order belongs to the shared model, so a sort chosen in the details header also orders
    // the icon modes.
    m_details->sortByColumn(FolderListModel::NameColumn, Qt::AscendingOrder);
    m_details->header()->setStretchLastSection(false);
    m_details->header()->resizeSection(FolderListModel::NameColumn, 220);
    m_details->header()->resizeSection(FolderListModel::SizeColumn, 90);
    m_details->header()->resizeSection(FolderListModel::TypeColumn, 150);
    m_details->header()->resizeSection(FolderListModel::ModifiedColumn, 170);
    applyMode();
}

bool FolderListView::setFolder(const QString &path)
{
    // A reload still pending from the former folder is not needed once a new one is read.
    m_changed->stop();
    // A share's listing lets events run: the view may be gone when it returns.
    const QPointer<FolderListView> alive(this);
    const bool ok = m_model->setFolder(path);
    // The pointer is tested first, because the model is a child of the view and is gone with it.
    if (!alive || m_model->folder() != path)
        return false; // gone, or given another folder meanwhile: that one holds the view
    // Reached also when the folder could not be listed: the empty path given to watch() then ends
    // the watch on the former folder.
    currentView()->scrollToTop();
    // A share is the host's: no local watcher sees its changes (Refresh reads it again).
    watch(ok && !m_model->isShareFolder() ? path : QString());
    return ok;
}

// Keeps at most one folder watched; an empty path leaves none. Nothing is done when the path is
// already the watched one.
void FolderListView::watch(const QString &path)
{
    const QStringList watched = m_watcher->directories();
    if (watched.size() == 1 && watched.first() == path)
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!path.isEmpty())
        m_watcher->addPath(path);
}

bool FolderListView::isEditing() const
{
    const QModelIndex current = m_selection->currentIndex();
    // An open editor counts as the index widget of its cell. The current cell may lie in another
    // column of the details view, so the name cell of its row is asked.
    return current.isValid() && currentView()->indexWidget(current.siblingAtColumn(FolderListModel::NameColumn)) != nullptr;
}

void FolderListView::reload()
{
    m_changed->stop();
    // The selection and the current item are remembered by name, since after the read the same row
    // may hold another item.
    QStringList selected;
    for (int row : selectedItems())
        selected << m_model->fileName(row);
    const QString current = m_model->fileName(m_selection->currentIndex().row());
    // An item being renamed keeps its editor: the reload waits for the rename.
    if (isEditing()) {
        // Tries again after the timer's interval, and goes on so until the editor is closed.
        m_changed->start();
        return;
    }
    const QPointer<FolderListView> alive(this);
    m_model->reload();
    if (!alive)
        return; // closed while a share was listed again
    // One look-up table and one selection of row runs: a folder of thousands of
    // selected items is selected again in one step, not one select() per item.
    const QHash<QString, int> rowByName = m_model->rowsByName();
    QList<int> rows;
    rows.reserve(selected.size());
    for (const QString &name : std::as_const(selected)) {
        const auto it = rowByName.constFind(name);
        if (it != rowByName.constEnd())
            rows << *it;
    }
    // The names were gathered in the old row order, which the new read may have changed. The runs
    // below need ascending rows.
    std::sort(rows.begin(), rows.end());
    QItemSelection again;
    // Joins neighbouring rows into one range: rows 2, 3, 4, 7 become the ranges 2 to 4 and 7 to 7.
    // Names that are no longer in the folder were dropped above.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i;
        while (end + 1 < rows.size() && rows.at(end + 1) == rows.at(end) + 1)
            ++end;
        again.append(QItemSelectionRange(m_model->index(rows.at(i), 0),
                                         m_model->index(rows.at(end), FolderListModel::ColumnCount - 1)));
        i = end + 1;
    }
    if (!again.isEmpty())
        m_selection->select(again, QItemSelectionModel::Select);
    const int row = rowByName.value(current, -1);
    // NoUpdate moves the focus without touching the selection just restored. If the item is gone,
    // no row is made current here.
    if (row >= 0)
        m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    Q_EMIT reloaded();
}

void FolderListView::setViewMode(int mode)
{
    // Modes outside 0 to 3 are ignored, as is the mode already shown.
    if (mode < 0 || mode > 3 || mode == m_mode)
        return;
    m_mode = mode;
    applyMode();
}

void FolderListView::applyMode()
{
    const bool hadFocus = currentView()->hasFocus();
    // Modes 0, 2 and 3 share the one list view, so each of them sets the flow, wrapping, icon size
    // and grid; a value left out would stay as the former mode had it.
    switch (m_mode) {
    case 1:
        m_stack->setCurrentWidget(m_details);
        break;
    case 0:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(96, 72));
        m_stack->setCurrentWidget(m_icons);
        break;
    case 2:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(160, 22));
        m_stack->setCurrentWidget(m_icons);
        break;
    case 3:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(200, 22));
        m_stack->setCurrentWidget(m_icons);
        break;
    default:
        break;
    }
    if (hadFocus)
        currentView()->setFocus();
}

QAbstractItemView *FolderListView::currentView() const
{
    return m_mode == 1 ? static_cast<QAbstractItemView *>(m_details) : static_cast<QAbstractItemView *>(m_icons);
}

QList<QWidget *> FolderListView::inputWidgets() const
{
    return {m_icons, m_icons->viewport(), m_details, m_details->viewport()};
}

int FolderListView::focusedSelectedItem() const
{
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() && m_selection->isRowSelected(current.row()) ? current.row() : -1;
}

bool FolderListView::isSelected(int row) const
{
    return row >= 0 && row < itemCount() && m_selection->isRowSelected(row);
}

// Returns the rows in ascending order, each once.
QList<int> FolderListView::selectedItems() const
{
    // One pass over the selection's ranges (the details view selects whole rows, the
    // icon view the name column): asking row by row copies the whole selection for
    // every row, which a selection of thousands of separate items cannot afford.
    QList<int> rows;
    for (const QItemSelectionRange &range : m_selection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    // Ranges over different columns can name the same row: 5, 6, 5 becomes 5, 6. unique() drops
    // only neighbouring duplicates, hence the sort before it.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QStringList FolderListView::selectedPaths() const
{
    QStringList paths;
    for (int row : selectedItems())
        paths << m_model->filePath(row);
    return paths;
}

void FolderListView::selectAll()
{
    if (itemCount() == 0)
        return;
    // The range spans all columns, so whole rows are selected whichever view is shown. An empty
    // folder has no last row to end it, and returned above.
    m_selection->select(QItemSelection(m_model->index(0, 0), m_model->index(itemCount() - 1, FolderListModel::ColumnCount - 1)),
                        QItemSelectionModel::Select);
}

void FolderListView::setItemFocus(int row, bool select)
{
    if (row < 0 || row >= itemCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    if (select) {
        // Adds the row to the selection; items selected before stay selected.
        m_selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return;
    }
    // Without `select` the row gets the focus and is also taken out of the selection if it was in
    // it. Other rows keep their state.
    m_selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void FolderListView::editItem(int row)
{
    if (row < 0 || row >= itemCount())
        return;
    const QModelIndex index = m_model->index(row, FolderListModel::NameColumn);
    // The renamed item becomes the current and only selected one, and isEditing() looks for the
    // editor in the current row.
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    currentView()->scrollTo(index);
    currentView()->edit(index);
}

int FolderListView::itemAt(QWidget *widget, const QPoint &point) const
{
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_icons), static_cast<QAbstractItemView *>(m_details)}) {
        QPoint at = point;
        // indexAt() expects viewport coordinates. A point of the view itself is mapped, while one
        // of the viewport is used as it is.
        if (widget == view)
            at = view->viewport()->mapFrom(view, point);
        else if (widget != view->viewport())
            continue;
        const QModelIndex index = view->indexAt(at);
        return index.isValid() ? index.row() : -1;
    }
    return -1;
}

void FolderListView::contextMenuEvent(QContextMenuEvent *event)
{
    // Right click on an unselected item selects it alone first, as file managers do.
    QAbstractItemView *view = currentView();
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid() && !m_selection->isRowSelected(index.row()))
        m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A click beside the items sends an empty list, which stands for the folder itself, and leaves
    // the selection as it was.
    Q_EMIT contextMenuRequested(event->globalPos(), index.isValid() ? selectedItems() : QList<int>{});
}

} // namespace qv::shelvix
