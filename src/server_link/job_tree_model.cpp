/*
 * Holds the job monitor's tree as nodes owned by their parents, under an invisible m_top, and
 * offers it both by string key and as a one-column Qt item model. Calls by key find their node
 * through m_byKey, while views go from index() to data() by the Node pointer stored in each index.
 * Both routes share the same nodes, so adding, removing and clearing change the children and
 * m_byKey together, between the begin and end calls that Qt needs.
 */
#include "server_link/job_tree_model.h"

#include <algorithm>

namespace qv {

JobTreeModel::JobTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

JobTreeModel::~JobTreeModel() = default;

// Ignores case: "TASK1" and "task1" count as equal, and the callers then keep the order in which
// they were added.
bool JobTreeModel::textLess(const Node *a, const Node *b)
{
    return a->text.compare(b->text, Qt::CaseInsensitive) < 0;
}

JobTreeModel::Node *JobTreeModel::find(const QString &key) const
{
    return m_byKey.value(key, nullptr);
}

// Searches the siblings one by one, so the cost grows with their number. The node must have a
// parent; indexOfNode() sorts out m_top before it calls this.
int JobTreeModel::rowOf(const Node *node) const
{
    const Node *p = node->parent;
    for (size_t i = 0; i < p->children.size(); ++i)
        if (p->children[i].get() == node)
            return int(i);
    return -1;
}

// m_top becomes the invalid index, which is Qt's way to name the root. That is why parent() of a
// top-level node comes out invalid without a special case.
QModelIndex JobTreeModel::indexOfNode(const Node *node) const
{
    if (!node || node == &m_top)
        return {};
    return createIndex(rowOf(node), 0, const_cast<Node *>(node));
}

void JobTreeModel::addRoot()
{
    if (!exists(RootKey))
        addNode(QString(), RootKey, RootText, QStringLiteral("task"));
}

bool JobTreeModel::addNode(const QString &parentKey, const QString &key, const QString &text, const QString &image)
{
    // Keys are unique in the whole tree, not just among siblings, since m_byKey holds one node per
    // key. An empty key is refused because an empty parentKey stands for m_top.
    if (key.isEmpty() || m_byKey.contains(key))
        return false;
    Node *parent = parentKey.isEmpty() ? &m_top : find(parentKey);
    if (!parent)
        return false;

    auto node = std::make_unique<Node>();
    node->key = key;
    node->text = text;
    node->image = image;
    node->parent = parent;

    int row = int(parent->children.size());
    if (parent->sorted) {
        // Finds the place behind all children with an equal text: adding "BETA" to "Alpha",
        // "beta", "Gamma" gives row 2. This relies on the children being in order already, which
        // sortChildren() sets up.
        const auto pos = std::upper_bound(parent->children.begin(), parent->children.end(), node,
                                          [](const std::unique_ptr<Node> &a, const std::unique_ptr<Node> &b) {
                                              return textLess(a.get(), b.get());
                                          });
        row = int(pos - parent->children.begin());
    }
    beginInsertRows(indexOfNode(parent), row, row);
    // The pointer is taken before std::move empties `node`. The node itself stays at its address
    // when the vector grows or shifts, so pointers in m_byKey and in indexes remain usable.
    m_byKey.insert(key, node.get());
    parent->children.insert(parent->children.begin() + row, std::move(node));
    endInsertRows();
    return true;
}

// Drops the keys of a node and all its descendants. It must run before the node is erased, because
// it reads the keys from nodes that the erase destroys.
void JobTreeModel::forgetSubtree(const Node *node)
{
    m_byKey.remove(node->key);
    for (const auto &c : node->children)
        forgetSubtree(c.get());
}

bool JobTreeModel::removeNode(const QString &key)
{
    Node *node = find(key);
    if (!node)
        return false;
    Node *parent = node->parent;
    const int row = rowOf(node);
    beginRemoveRows(indexOfNode(parent), row, row);
    forgetSubtree(node);
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
    return true;
}

// Removes the root node as well, so addRoot() has to be called before nodes can be placed under
// RootKey again.
void JobTreeModel::clear()
{
    beginResetModel();
    m_top.children.clear();
    m_byKey.clear();
    endResetModel();
}

bool JobTreeModel::exists(const QString &key) const
{
    return m_byKey.contains(key);
}

QString JobTreeModel::text(const QString &key) const
{
    const Node *n = find(key);
    return n ? n->text : QString();
}

QString JobTreeModel::image(const QString &key) const
{
    const Node *n = find(key);
    return n ? n->image : QString();
}

QString JobTreeModel::tag(const QString &key) const
{
    const Node *n = find(key);
    return n ? n->tag : QString();
}

void JobTreeModel::setTag(const QString &key, const QString &tag)
{
    if (Node *n = find(key)) {
        n->tag = tag;
        const QModelIndex i = indexOfNode(n);
        Q_EMIT dataChanged(i, i, {TagRole});
    }
}

bool JobTreeModel::isMarked(const QString &key) const
{
    const Node *n = find(key);
    return n && n->marked;
}

void JobTreeModel::setMarked(const QString &key, bool marked)
{
    Node *n = find(key);
    // An unchanged mark sends no signal, so setting the same value repeatedly causes no repaints.
    if (n && n->marked != marked) {
        n->marked = marked;
        const QModelIndex i = indexOfNode(n);
        Q_EMIT dataChanged(i, i, {MarkRole});
    }
}

// Empty both for an unknown key and for a top-level node; use exists() to tell them apart.
QString JobTreeModel::parentKey(const QString &key) const
{
    const Node *n = find(key);
    return (n && n->parent != &m_top) ? n->parent->key : QString();
}

QStringList JobTreeModel::childKeys(const QString &key) const
{
    QStringList keys;
    if (const Node *n = find(key))
        for (const auto &c : n->children)
            keys << c->key;
    return keys;
}

int JobTreeModel::childCount(const QString &key) const
{
    const Node *n = find(key);
    return n ? int(n->children.size()) : 0;
}

// Climbs from the node to the top and puts each text in front, so the result starts with the
// root's text and ends with the node's own. An unknown key gives an empty string.
QString JobTreeModel::fullPath(const QString &key) const
{
    const Node *n = find(key);
    QStringList parts;
    for (; n && n != &m_top; n = n->parent)
        parts.prepend(n->text);
    return parts.join(u'\\');
}

void JobTreeModel::sortChildren(const QString &key)
{
    Node *n = find(key);
    if (!n)
        return;
    // Set even when the order is already right, since from now on addNode() must insert by text
    // instead of appending.
    n->sorted = true;
    auto less = [](const std::unique_ptr<Node> &a, const std::unique_ptr<Node> &b) { return textLess(a.get(), b.get()); };
    if (std::is_sorted(n->children.begin(), n->children.end(), less))
        return;
    Q_EMIT layoutAboutToBeChanged({indexOfNode(n)}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a view's selection, store a row that the sort makes stale. Their
    // Node pointers stay right, so each is rebuilt from its pointer: a node moved from row 2 to
    // row 0 gets an index with row 0.
    const QModelIndexList before = persistentIndexList();
    std::stable_sort(n->children.begin(), n->children.end(), less);
    QModelIndexList after;
    for (const QModelIndex &i : before)
        after << indexOfNode(static_cast<Node *>(i.internalPointer()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({indexOfNode(n)}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex JobTreeModel::indexOfKey(const QString &key) const
{
    return indexOfNode(find(key));
}

QString JobTreeModel::keyOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    return static_cast<const Node *>(index.internalPointer())->key;
}

QModelIndex JobTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node *p = parent.isValid() ? static_cast<const Node *>(parent.internalPointer()) : &m_top;
    if (row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex JobTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const Node *n = static_cast<const Node *>(child.internalPointer());
    return indexOfNode(n->parent);
}

int JobTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const Node *p = parent.isValid() ? static_cast<const Node *>(parent.internalPointer()) : &m_top;
    return int(p->children.size());
}

int JobTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

void JobTreeModel::setImageList(ImageList images)
{
    // Installed before the view shows nodes; a view repaints with the new images.
    m_images = std::move(images);
}

QVariant JobTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *n = static_cast<const Node *>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
        return n->text;
    case KeyRole:
        return n->key;
    case TagRole:
        return n->tag;
    case ImageRole:
        return n->image;
    case Qt::DecorationRole:
        // Without an installed image function the view gets no icon; ImageRole still returns the
        // image's name.
        return m_images ? m_images(n->image) : QVariant();
    case MarkRole:
        return n->marked;
    default:
        return {};
    }
}

} // namespace qv
