/*
 * Turns what happens in the tree into signals for its owner and keeps the model in step with the
 * disk. A change of the current folder ends in currentChanged, which emits SelectionChange as
 * pending and then as final, directly or through the m_final timer. Folders the model reports as
 * loaded go to m_watcher, and its change reports come back through onFolderChanged to the model.
 */
#include "explorer_controls/folder_treeview.h"

#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace qv::shelvix {

FolderTreeview::FolderTreeview(QList<FolderTreeModel::Root> roots, QWidget *parent)
    : QTreeView(parent)
    , m_model(new FolderTreeModel(std::move(roots), this))
    , m_final(new QTimer(this))
    , m_watcher(new QFileSystemWatcher(this))
{
    setObjectName(QStringLiteral("FTV1"));
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setContextMenuPolicy(Qt::NoContextMenu); // the explorer view shows the menu on mouse up
    // Columns follow the width of their contents; with the last one stretched to the viewport
    // instead, deep or long names would be cut rather than scrolled to.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    m_final->setSingleShot(true);
    // The index is read when the timer fires, not when it starts, so after several quick moves the
    // folder reached last is reported.
    connect(m_final, &QTimer::timeout, this, [this] { Q_EMIT SelectionChange(currentIndex(), false); });
    connect(m_model, &FolderTreeModel::folderLoaded, this, [this](const QString &path) {
        if (!m_watcher->directories().contains(path))
            m_watcher->addPath(path);
    });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderTreeview::onFolderChanged);
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex &index) { Q_EMIT FolderClick(index); });
}

QString FolderTreeview::SelectedFolder() const
{
    return m_model->text(currentIndex());
}

void FolderTreeview::setSelectedFolder(const QString &text)
{
    const QModelIndex index = m_model->indexForText(text);
    if (index.isValid())
        selectIndex(index);
}

void FolderTreeview::selectIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The folder's ancestors are opened, but the folder itself stays collapsed or expanded as it
    // was.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
}

QString FolderTreeview::SpecialFolderName(int csidl) const
{
    // Relies on the order of the roots: the first answers for Desktop, the second for MyComputer.
    // With a shorter list value() yields a default Root and so an empty name.
    const QList<FolderTreeModel::Root> roots = m_model->roots();
    switch (csidl) {
    case Desktop:
        return roots.value(0).displayName;
    case MyComputer:
        return roots.value(1).displayName;
    case Internet:
        return QStringLiteral("Internet");
    case ControlPanel:
        return QStringLiteral("Control Panel");
    case Printers:
        return QStringLiteral("Printers");
    case RecycleBin:
        return QStringLiteral("Trash");
    case Network:
        return QStringLiteral("Network");
    default:
        return QString();
    }
}

void FolderTreeview::Refresh()
{
    // The path is saved as text because indexes do not survive the model's reload.
    const QString keep = m_model->fullPath(currentIndex());
    // Mutes this view's own signals only, so re-selecting the same folder emits no pending
    // SelectionChange; the model's signals still reach the view and the watcher.
    const QSignalBlocker quiet(this);
    m_model->reload();
    if (!keep.isEmpty()) {
        const QModelIndex again = m_model->indexForPath(keep);
        for (QModelIndex up = again.parent(); up.isValid(); up = up.parent())
            expand(up);
        selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect);
    }
}

void FolderTreeview::onFolderChanged(const QString &path)
{
    // A report that comes while AutoUpdate is off is dropped, not queued; Refresh reads the
    // folders again.
    if (!m_autoUpdate)
        return;
    const QModelIndex index = m_model->indexForPath(path);
    if (index.isValid())
        m_model->syncFolder(index);
    else
        m_watcher->removePath(path);
}

void FolderTreeview::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    Q_EMIT SelectionChange(current, true);
    if (m_delay == 0) {
        // A timer started under an earlier, longer delay may still be running and would report the
        // final selection a second time.
        m_final->stop();
        // Asks for the current index again, since a slot of the pending signal may have moved it.
        Q_EMIT SelectionChange(currentIndex(), false);
    } else {
        // Starting a running timer restarts it: with a delay of 300, moves at 0 and 100 ms give
        // two pending reports and one final at 400 ms.
        m_final->start(m_delay);
    }
}

void FolderTreeview::mousePressEvent(QMouseEvent *event)
{
    // Sent before the base class handles the press, so listeners hear of the user's action ahead
    // of the selection change it causes.
    Q_EMIT UserAction();
    QTreeView::mousePressEvent(event);
}

void FolderTreeview::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class emits clicked here, so FolderClick comes before MouseUp.
    QTreeView::mouseReleaseEvent(event);
    int button = 0;
    if (event->button() == Qt::LeftButton)
        button = 1;
    else if (event->button() == Qt::RightButton)
        button = 2;
    else if (event->button() == Qt::MiddleButton)
        button = 4;
    // The modifiers add up as bits: Shift with Alt gives 1 + 4 = 5.
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    const QPointF at = event->position();
    Q_EMIT MouseUp(button, shift, at.x(), at.y());
}

void FolderTreeview::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT UserAction();
    QTreeView::keyPressEvent(event);
}

void FolderTreeview::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    Q_EMIT GotFocus();
}

} // namespace qv::shelvix
