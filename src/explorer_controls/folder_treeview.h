#pragma once

#include "explorer_controls/folder_tree_model.h"

#include <QTreeView>

class QFileSystemWatcher;
class QTimer;

namespace qv::shelvix {

// The explorer view's folder tree (its left pane): a tree of folders over our own lazy
// model, with the members and events the explorer view and the host rely on. A
// selection change is reported twice: at once as pending, and as final after
// `TreeSelectionDelay` milliseconds (at once when the delay is 0), so that arrowing
// through the tree does not open every folder on the way.
class FolderTreeview final : public QTreeView
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedFolder READ SelectedFolder WRITE setSelectedFolder)
    Q_PROPERTY(bool AutoUpdate READ AutoUpdate WRITE setAutoUpdate)
    Q_PROPERTY(int TreeSelectionDelay READ TreeSelectionDelay WRITE setTreeSelectionDelay)
    Q_PROPERTY(float ShellVersion READ ShellVersion CONSTANT)
public:
    // CSIDL numbers of the special folders the controls name.
    enum SpecialFolder {
        Desktop = 0,
        Internet = 1,
        ControlPanel = 3,
        Printers = 4,
        RecycleBin = 10,
        MyComputer = 17,
        Network = 18,
    };

    explicit FolderTreeview(QList<FolderTreeModel::Root> roots, QWidget *parent = nullptr);

    FolderTreeModel *folderModel() const { return m_model; }

    QString SelectedFolder() const;
    // Selects the folder of a path or of a special folder's display name; unknown texts
    // change nothing.
    void setSelectedFolder(const QString &text);
    bool AutoUpdate() const { return m_autoUpdate; }
    void setAutoUpdate(bool on) { m_autoUpdate = on; }
    int TreeSelectionDelay() const { return m_delay; }
    void setTreeSelectionDelay(int ms) { m_delay = qMax(0, ms); }
    float ShellVersion() const { return 6.0f; }

    Q_INVOKABLE QString SpecialFolderName(int csidl) const;
    Q_INVOKABLE void Refresh();

    QModelIndex selectedIndex() const { return currentIndex(); }
    void selectIndex(const QModelIndex &index);
    QModelIndex FolderFromPoint(const QPoint &point) const { return indexAt(point); }
    QString fullPath(const QModelIndex &index) const { return m_model->fullPath(index); }
    QString displayName(const QModelIndex &index) const { return m_model->displayName(index); }
    QString text(const QModelIndex &index) const { return m_model->text(index); }

Q_SIGNALS:
    void FolderClick(const QModelIndex &folder);
    void UserAction();
    void MouseUp(int button, int shift, double x, double y);
    void SelectionChange(const QModelIndex &folder, bool pending);
    void GotFocus();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void onFolderChanged(const QString &path);

    FolderTreeModel *m_model;
    QTimer *m_final;
    QFileSystemWatcher *m_watcher;
    bool m_autoUpdate = true;
    int m_delay = 0;
};

} // namespace qv::shelvix
