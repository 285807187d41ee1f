#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <memory>
#include <vector>

namespace qv::shelvix {

// The folder tree's model: folders only, read lazily (a folder's sub-folders are listed
// when it is first expanded or looked up) and synchronously, so the tree is the same
// after every call. The top level holds named root folders (the home folder and the
// file system); a folder's text is its full path, a root's its display name.
class FolderTreeModel final : public QAbstractItemModel
{
    Q_OBJECT
public:
    struct Root
    {
        QString displayName;
        QString path;
    };

    explicit FolderTreeModel(QList<Root> roots, QObject *parent = nullptr);
    ~FolderTreeModel() override;

    // The home folder and the file system root.
    static QList<Root> defaultRoots();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString fullPath(const QModelIndex &index) const;
    QString displayName(const QModelIndex &index) const;
    QString text(const QModelIndex &index) const;
    bool isRoot(const QModelIndex &index) const;

    // The folder of a path (loading what lies on the way) or of a root's display name;
    // invalid when there is none.
    QModelIndex indexForText(const QString &text);
    QModelIndex indexForPath(const QString &path);
    // The child of `parent` whose display name is exactly `name` (case-sensitive).
    QModelIndex childNamed(const QModelIndex &parent, const QString &name);

    // Reads every folder again; the folder of `keepPath` stays reachable.
    void reload();
    // Brings one read folder up to date with the disk: vanished sub-folders leave, new
    // ones join; the others stay as they are (expanded, selected).
    void syncFolder(const QModelIndex &index);

    QList<Root> roots() const { return m_roots; }

Q_SIGNALS:
    void folderLoaded(const QString &path);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;
    void load(Node *node);
    Node *insertFolder(Node *parent, const QString &name);

    QList<Root> m_roots;
    std::vector<std::unique_ptr<Node>> m_top;
};

} // namespace qv::shelvix
