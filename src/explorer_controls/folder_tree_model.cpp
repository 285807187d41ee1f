/*
 * Serves a tree of folders from disk, one level at a time, under a fixed list of roots. A folder's
 * sub-folders are read when a view expands it or when a path or name is looked up through it;
 * before that, only a quick look tells whether there are any. Each index carries a raw pointer to
 * its node, and nodes are owned by their parent or by the top list, so a removal has to be
 * announced to the views before nodes are destroyed. Renaming, syncing and reloading bring the
 * nodes back in line with the disk.
 */
#include "explorer_controls/folder_tree_model.h"

#include "explorer_controls/explorer_contract.h"
#include "explorer_controls/library_hooks.h"
#include "explorer_controls/shell_helpers.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace qv::shelvix {

// One folder of the tree, owning its sub-folders. Because `kids` holds pointers, a node keeps its
// address when the vector grows or shifts, and the pointers kept in indexes and in `parent` stay
// good until the node itself is removed.
struct FolderTreeModel::Node
{
    QString name;
    QString path;
    Node *parent = nullptr;
    bool root = false;
    // `kids` has been filled from disk. While this is false `kids` is empty; true with no kids
    // means a folder without listed sub-folders.
    bool loaded = false;
    int hasKids = -1; // unknown until asked
    std::vector<std::unique_ptr<Node>> kids;
};

namespace {

// Lists the names ignoring case, the order insertFolder() searches by. Hidden folders are left out
// because QDir::Hidden is not asked for, and a folder that cannot be read gives an empty list.
QStringList subFolders(const QString &path)
{
    QDir dir(path);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    return names;
}

QString childPath(const QString &parent, const QString &name)
{
    // The root path already ends in a slash: "/" and "usr" give "/usr", while "/home" and "user"
    // give "/home/user".
    return parent.endsWith(u'/') ? parent + name : parent + u'/' + name;
}

} // namespace

FolderTreeModel::FolderTreeModel(QList<Root> roots, QObject *parent)
    : QAbstractItemModel(parent)
    , m_roots(std::move(roots))
{
    for (const Root &r : std::as_const(m_roots)) {
        auto node = std::make_unique<Node>();
        node->name = r.displayName;
        // indexForPath() compares paths as text, so a trailing slash has to go: "/data/" becomes
        // "/data".
        node->path = QDir::cleanPath(r.path);
        node->root = true;
        m_top.push_back(std::move(node));
    }
}

FolderTreeModel::~FolderTreeModel() = default;

QList<FolderTreeModel::Root> FolderTreeModel::defaultRoots()
{
    return {{QString::fromLatin1(shelvix::HomeFolderEntry), QDir::homePath()},
            {QString::fromLatin1(shelvix::FileSystemEntry), QDir::rootPath()}};
}

// The invalid index gives null, which the callers take as the level above the roots.
FolderTreeModel::Node *FolderTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

// Finds the row by searching the siblings, so its cost grows with their number. Null gives the
// invalid index, which makes it the parent of every root.
QModelIndex FolderTreeModel::indexOf(Node *node) const
{
    if (!node)
        return {};
    const auto &siblings = node->parent ? node->parent->kids : m_top;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node)
            return createIndex(int(i), 0, node);
    return {};
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node *p = nodeOf(parent);
    const auto &kids = p ? p->kids : m_top;
    if (row >= int(kids.size()))
        return {};
    return createIndex(row, 0, kids[std::size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const Node *n = nodeOf(child);
    return n ? indexOf(n->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only the first column has children, as Qt's tree models have it.
    if (parent.column() > 0)
        return 0;
    const Node *p = nodeOf(parent);
    return int(p ? p->kids.size() : m_top.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    Node *p = nodeOf(parent);
    if (!p)
        return !m_top.empty();
    // Once the kids are read they give the answer; before that the disk is asked once and the
    // result kept in `hasKids` until the folder is loaded, renamed or dropped by a reload.
    if (p->loaded)
        return !p->kids.empty();
    if (p->hasKids < 0) {
        // One look for a first sub-folder; the full list waits for the expansion.
        QDirIterator it(p->path, QDir::Dirs | QDir::NoDotAndDotDot);
        p->hasKids = it.hasNext() ? 1 : 0;
    }
    return p->hasKids == 1;
}

bool FolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *p = nodeOf(parent);
    // The roots are made in the constructor, so the invalid index has nothing to fetch.
    return p && !p->loaded;
}

void FolderTreeModel::fetchMore(const QModelIndex &parent)
{
    Node *p = nodeOf(parent);
    if (p && !p->loaded)
        load(p);
}

// Fills `kids` from disk. The caller checks `loaded` first: a second call would append every
// sub-folder again.
void FolderTreeModel::load(Node *node)
{
    const QStringList names = subFolders(node->path);
    // Set before the rows are announced, so that a view reacting to them does not find the folder
    // still waiting to be fetched.
    node->loaded = true;
    node->hasKids = names.isEmpty() ? 0 : 1;
    // Sent for a folder without sub-folders too, and ahead of the rows inserted below.
    Q_EMIT folderLoaded(node->path);
    if (names.isEmpty())
        return;
    const QModelIndex at = indexOf(node);
    // The last row is inclusive: three names are rows 0 to 2. With no names the range would end at
    // -1, hence the return above.
    beginInsertRows(at, 0, int(names.size()) - 1);
    for (const QString &name : names) {
        auto kid = std::make_unique<Node>();
        kid->name = name;
        kid->path = childPath(node->path, name);
        kid->parent = node;
        node->kids.push_back(std::move(kid));
    }
    endInsertRows();
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *n = nodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->name;
    case Qt::ToolTipRole:
        return n->path;
    case Qt::DecorationRole:
        if (n->root)
            return n->path == QDir::homePath()
                ? HomeFolderIcon()
                : StandardItemIcon(QFileIconProvider::Drive);
        return StandardItemIcon(QFileIconProvider::Folder);
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    if (!n)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!n->root)
        f |= Qt::ItemIsEditable;
    return f;
}

// Renames the folder on disk first and changes the node only when that succeeded. Roots are
// refused, and an unchanged name returns false without touching the disk.
bool FolderTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Node *n = nodeOf(index);
    if (!n || n->root || role != Qt::EditRole)
        return false;
    const QString name = value.toString().trimmed();
    if (name == n->name)
        return false;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/')) {
        LibraryHooks::prompt(QStringLiteral("A folder name cannot be empty, \".\" or \"..\" and cannot contain \"/\"."),
                             LibraryHooks::Exclamation, QStringLiteral("Rename"));
        return false;
    }
    // The parent is never null here, since roots were turned away above.
    const QString target = childPath(n->parent->path, name);
    if (QFileInfo::exists(target) || !QDir().rename(n->path, target)) {
        LibraryHooks::prompt(QStringLiteral("Cannot rename \"%1\" to \"%2\".").arg(n->name, name),
                             LibraryHooks::Exclamation, QStringLiteral("Rename"));
        return false;
    }
    // The renamed folder's sub-folders are read again under their new paths.
    if (!n->kids.empty()) {
        beginRemoveRows(index, 0, int(n->kids.size()) - 1);
        n->kids.clear();
        endRemoveRows();
    }
    // With the kids gone and the node marked unread, the next expansion goes through load() and
    // builds their paths from the new one.
    n->loaded = false;
    n->hasKids = -1;
    n->name = name;
    n->path = target;
    Q_EMIT dataChanged(index, index);
    return true;
}

QString FolderTreeModel::fullPath(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->path : QString();
}

QString FolderTreeModel::displayName(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->name : QString();
}

// Roots are written by name and other folders by path; indexForText() takes both forms back.
QString FolderTreeModel::text(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    if (!n)
        return QString();
    return n->root ? n->name : n->path;
}

bool FolderTreeModel::isRoot(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n && n->root;
}

FolderTreeModel::Node *FolderTreeModel::insertFolder(Node *parent, const QString &name)
{
    // A folder the listing leaves out (a hidden one) joins the tree when it is asked for.
    auto &kids = parent->kids;
    // The kids are in case-blind name order (the listing's and this insertion's).
    const auto pos = std::upper_bound(kids.begin(), kids.end(), name, [](const QString &n, const std::unique_ptr<Node> &k) {
        return k->name.compare(n, Qt::CaseInsensitive) > 0;
    });
    const int row = int(pos - kids.begin());
    beginInsertRows(indexOf(parent), row, row);
    auto kid = std::make_unique<Node>();
    kid->name = name;
    kid->path = childPath(parent->path, name);
    kid->parent = parent;
    // Kept because `kid` is empty once it has been moved into the vector.
    Node *raw = kid.get();
    kids.insert(kids.begin() + row, std::move(kid));
    endInsertRows();
    parent->hasKids = 1;
    return raw;
}

// Matches the name exactly, case included, and reads the folder first if needed. Unlike
// indexForPath() it does not ask the disk about a name that is not among the kids.
QModelIndex FolderTreeModel::childNamed(const QModelIndex &parentIndex, const QString &name)
{
    Node *p = nodeOf(parentIndex);
    if (!p)
        return {};
    if (!p->loaded)
        load(p);
    for (const auto &k : p->kids)
        if (k->name == name)
            return indexOf(k.get());
    return {};
}

// Walks from the closest root down the parts of an absolute path, loading each level on the way.
// Levels stay loaded even when a later part is not found.
QModelIndex FolderTreeModel::indexForPath(const QString &pathIn)
{
    if (!pathIn.startsWith(u'/'))
        return {};
    const QString path = QDir::cleanPath(pathIn);
    // The root that holds the path most closely (the home folder before the file system).
    Node *best = nullptr;
    for (const auto &r : m_top) {
        // The slash test keeps "/home/user2" out of a root "/home/user". Its at() stays in range,
        // because a path that starts with the root's and differs from it is longer.
        const bool holds = path == r->path || r->path == QLatin1String("/")
            || (path.startsWith(r->path) && path.at(r->path.size()) == u'/');
        if (holds && (!best || r->path.size() > best->path.size()))
            best = r.get();
    }
    if (!best)
        return {};
    Node *node = best;
    // Cuts off the root and the slash after it: for "/home/user" (10 characters),
    // "/home/user/docs/a" leaves "docs/a" from position 11. The root "/" is itself that slash, so
    // only one character goes. The root's own path leaves nothing, and the root is returned.
    const QString rest = path.mid(best->path == QLatin1String("/") ? 1 : best->path.size() + 1);
    const QStringList parts = rest.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (!node->loaded)
            load(node);
        Node *next = nullptr;
        for (const auto &k : node->kids)
            if (k->name == part) {
                next = k.get();
                break;
            }
        if (!next) {
            // The name may belong to a hidden folder or to one made since the level was read, so
            // the disk decides. A file or a missing name ends the search.
            if (!QFileInfo(childPath(node->path, part)).isDir())
                return {};
            next = insertFolder(node, part);
        }
        node = next;
    }
    return indexOf(node);
}

// The name of a root, in any case, wins over a path.
QModelIndex FolderTreeModel::indexForText(const QString &text)
{
    for (const auto &r : m_top)
        if (r->name.compare(text, Qt::CaseInsensitive) == 0)
            return indexOf(r.get());
    return indexForPath(text);
}

// Drops everything below the roots. The reset makes views discard their indexes, whose node
// pointers would otherwise outlive the nodes, and folders are read again when next needed.
void FolderTreeModel::reload()
{
    beginResetModel();
    for (auto &r : m_top) {
        r->kids.clear();
        r->loaded = false;
        r->hasKids = -1;
    }
    endResetModel();
}

// Brings the direct sub-folders of a folder already read in step with the disk. Kids still there
// keep their nodes, and with them whatever was loaded below.
void FolderTreeModel::syncFolder(const QModelIndex &index)
{
    Node *n = nodeOf(index);
    if (!n || !n->loaded)
        return;
    const QStringList names = subFolders(n->path);
    // Sets and runs of rows keep a folder of thousands of sub-folders in step in time
    // proportional to their number.
    const QSet<QString> onDisk(names.cbegin(), names.cend());
    // Goes from the last row up, so a removal does not shift rows still to be visited. With kids
    // a, b, c, d and only a and d on disk, d stays, rows 1 to 2 go in one step, and the search
    // goes on at row 0.
    for (int row = int(n->kids.size()) - 1; row >= 0;) {
        if (onDisk.contains(n->kids[std::size_t(row)]->name)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !onDisk.contains(n->kids[std::size_t(first - 1)]->name))
            --first;
        beginRemoveRows(index, first, row);
        // erase() excludes its end, while the announced range includes its last row, hence the +
        // 1.
        n->kids.erase(n->kids.begin() + first, n->kids.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }
    QSet<QString> known;
    known.reserve(qsizetype(n->kids.size()));
    for (const auto &k : n->kids)
        known.insert(k->name);
    for (const QString &name : names)
        if (!known.contains(name))
            insertFolder(n, name);
    // insertFolder() only ever sets this to 1, so a folder that lost its last kid has to be put to
    // 0 here.
    n->hasKids = n->kids.empty() ? 0 : 1;
}

} // namespace qv::shelvix
