#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qv {

// The job monitor's tree of servers, users and task folders, addressed by node key as
// the loaders and the main window address it. Each node has a text, an image name,
// a tag ("JobServ", "JobUser", "TaskProject") and a mark the loaders use during one run.
class JobTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, TagRole, ImageRole, MarkRole };

    static inline const QString RootKey = QStringLiteral("Jobs");
    static inline const QString RootText = QStringLiteral(" My Tasks");

    explicit JobTreeModel(QObject *parent = nullptr);
    ~JobTreeModel() override;

    // Adds the root node "Jobs" (" My Tasks", image "task") when it is missing.
    void addRoot();

    // Adds a node under `parentKey` ("" for the top level). False when the key is
    // taken or the parent does not exist.
    bool addNode(const QString &parentKey, const QString &key, const QString &text, const QString &image);
    bool removeNode(const QString &key);
    void clear();

    bool exists(const QString &key) const;
    QString text(const QString &key) const;
    QString image(const QString &key) const;
    QString tag(const QString &key) const;
    void setTag(const QString &key, const QString &tag);
    bool isMarked(const QString &key) const;
    void setMarked(const QString &key, bool marked);
    QString parentKey(const QString &key) const;
    QStringList childKeys(const QString &key) const;
    int childCount(const QString &key) const;
    // The texts from the top-level node down to this one, joined by "\".
    QString fullPath(const QString &key) const;

    // Sorts the children by text now and keeps them sorted as nodes are added.
    void sortChildren(const QString &key);

    // The image list the view shows the nodes' images from: the decoration for an
    // image key (an empty variant for none). Without one the nodes show no image.
    using ImageList = std::function<QVariant(const QString &imageKey)>;
    void setImageList(ImageList images);

    QModelIndex indexOfKey(const QString &key) const;
    QString keyOf(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Node
    {
        QString key;
        QString text;
        QString image;
        QString tag;
        bool marked = false;
        bool sorted = false;
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    Node *find(const QString &key) const;
    int rowOf(const Node *node) const;
    QModelIndex indexOfNode(const Node *node) const;
    void forgetSubtree(const Node *node);
    static bool textLess(const Node *a, const Node *b);

    Node m_top; // invisible parent of the top-level nodes
    QHash<QString, Node *> m_byKey;
    ImageList m_images;
};

} // namespace qv
