/*
 * Holds one folder's entries as a sorted table of name, size, type and date for item views.
 * setFolder() fills it, reading a local folder directly and a network share through the host's
 * listing provider; both ways end in the same entry list and the same sort. Display data, paths
 * and row lookups are then answered from that list, with type texts and icons remembered by file
 * suffix. Local names can be changed in place, which renames the file on disk first, while share
 * entries are read-only here. Rows are positions in the sorted list, so they hold only until the
 * next sort or reset.
 */
#include "explorer_controls/folder_list_model.h"

#include "desktop/deferred_icon.h"
#include "desktop/theme_icons.h"
#include "explorer_controls/library_hooks.h"
#include "explorer_controls/shell_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>

#include <algorithm>

#include <dirent.h>

namespace qv::shelvix {

FolderListModel::FolderListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Returns whether the folder could be read, so an empty folder and an unreadable one differ
// although both show no rows. An empty path counts as readable and clears the list.
bool FolderListModel::setFolder(const QString &path)
{
    const bool share = IsShareLocation(path);
    // Each call takes the next number. If this one takes 5 and another call takes 6 while the
    // provider waits, 5 no longer matches on return, and this call leaves the newer entries alone.
    const quint64 listing = ++m_listings;
    std::optional<QList<ListedEntry>> listed;
    if (share) {
        // The host's listing waits for the server while timers and paints run, so it is
        // taken before the reset: the model may be given another folder, or deleted,
        // meanwhile, and then this listing shows nothing.
        const QPointer<FolderListModel> alive(this);
        FolderListingProvider *provider = LibraryHooks::listing();
        listed = provider ? provider->list(path) : std::nullopt;
        // alive has to be tested first: m_listings belongs to the object that may be gone.
        if (!alive || listing != m_listings)
            return false;
    }
    beginResetModel();
    m_folder = path;
    m_entries.clear();
    m_share = share;
    bool ok = path.isEmpty();
    if (m_share) {
        ok = takeShareListing(listed);
    } else if (!path.isEmpty()) {
        QDir dir(path);
        // Asked separately because entryInfoList() gives an empty list both for an empty folder
        // and for one it cannot open.
        ok = CanListFolder(path);
        // Without the Hidden flag dot files stay out, while System lets in broken links and
        // special files. Sorting is left to sortEntries(), so none is done here.
        const QFileInfoList infos = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
        m_entries.reserve(std::size_t(infos.size()));
        for (const QFileInfo &info : infos)
            m_entries.push_back({info, info.fileName(), info.isDir()});
        sortEntries();
    }
    endResetModel();
    m_readable = ok;
    return ok;
}

bool FolderListModel::CanListFolder(const QString &path)
{
    // Permission bits do not tell (a privileged user reads past them, a dropped share
    // keeps them): only opening the folder does.
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

// No value means the listing failed and gives false; a list without items is a success.
bool FolderListModel::takeShareListing(const std::optional<QList<ListedEntry>> &listed)
{
    if (!listed)
        return false;
    m_entries.reserve(std::size_t(listed->size()));
    for (const ListedEntry &item : *listed) {
        // Hidden items stay out, as they do for local folders.
        if (item.name.isEmpty() || item.name.startsWith(u'.'))
            continue;
        Entry e;
        // Built from the bare name, this serves for the suffix that type and icon need. It is no
        // path to the item, which is why size and date are copied from the listing.
        e.info = QFileInfo(item.name);
        e.name = item.name;
        e.folder = item.kind == ListedEntry::Kind::Folder;
        e.listed = true;
        e.size = item.size;
        e.modified = item.modified;
        m_entries.push_back(std::move(e));
    }
    sortEntries();
    return true;
}

void FolderListModel::reload()
{
    setFolder(m_folder);
}

// Compares names as people read them: runs of digits by value, the rest without regard to case. In
// "file2" and "file10" the letters match, then a run of one digit meets a run of two, so "file2"
// comes first.
int FolderListModel::naturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    const qsizetype na = a.size(), nb = b.size();
    while (i < na && j < nb) {
        const QChar ca = a.at(i), cb = b.at(j);
        if (ca.isDigit() && cb.isDigit()) {
            qsizetype ea = i, eb = j;
            while (ea < na && a.at(ea).isDigit())
                ++ea;
            while (eb < nb && b.at(eb).isDigit())
                ++eb;
            // Compare the runs by value: skip leading zeros, then longer is larger.
            qsizetype za = i, zb = j;
            // Stops one short of the run's end, so a run of zeros keeps a digit and "000" compares
            // as 0.
            while (za < ea - 1 && a.at(za) == u'0')
                ++za;
            while (zb < eb - 1 && b.at(zb) == u'0')
                ++zb;
            // Without leading zeros the longer run is the larger number, and equal lengths are
            // decided by the first differing digit. Nothing is converted to an integer, so long
            // runs cannot overflow.
            if (ea - za != eb - zb)
                return ea - za < eb - zb ? -1 : 1;
            for (; za < ea; ++za, ++zb)
                if (a.at(za) != b.at(zb))
                    return a.at(za) < b.at(zb) ? -1 : 1;
            i = ea;
            j = eb;
            continue;
        }
        const QChar la = ca.toCaseFolded(), lb = cb.toCaseFolded();
        if (la != lb)
            return la < lb ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is the start of the other here, and the shorter comes first.
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    // Names that differ only in case or leading zeros get here, such as "007" and "7". An exact
    // comparison settles them ("007" first), so 0 is returned for identical names only.
    return QString::compare(a, b, Qt::CaseSensitive) < 0 ? -1 : (a == b ? 0 : 1);
}

// Orders the entries by the stored column and direction. Descending tests for c > 0 and does not
// negate the ascending test: equal entries must give false both ways, or std::sort would get an
// invalid ordering.
void FolderListModel::sortEntries()
{
    const int column = m_sortColumn;
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    auto key = [&](const Entry &a, const Entry &b) {
        int c = 0;
        switch (column) {
        case SizeColumn:
            // Two folders tie on size and so fall through to their names. A folder and a file do
            // not meet here, since the comparison below separates them first.
            c = a.folder ? 0 : (sizeOf(a) < sizeOf(b) ? -1 : (sizeOf(a) > sizeOf(b) ? 1 : 0));
            break;
        case TypeColumn:
            c = QString::compare(typeOf(a), typeOf(b), Qt::CaseInsensitive);
            break;
        case ModifiedColumn: {
            const QDateTime ta = modifiedOf(a), tb = modifiedOf(b);
            c = ta < tb ? -1 : (tb < ta ? 1 : 0);
            break;
        }
        default:
            break;
        }
        // Ties in the other columns are settled by name, and the name column relies on this step
        // alone. Descending order reverses the names within a tie too.
        if (c == 0)
            c = naturalCompare(a.name, b.name);
        return c;
    };
    std::sort(m_entries.begin(), m_entries.end(), [&](const Entry &a, const Entry &b) {
        // Folders stay before files in either direction.
        if (a.folder != b.folder)
            return a.folder;
        const int c = key(a, b);
        return ascending ? c < 0 : c > 0;
    });
}

// Sorts in place without a reset, so selections and other persistent indexes survive. A column out
// of range is ignored and leaves the order alone.
void FolderListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, because views may create persistent indexes in answer to it.
    // Rows are about to move, so the indexes are remembered by name.
    const QModelIndexList before = persistentIndexList();
    QStringList names;
    for (const QModelIndex &i : before)
        names << fileName(i.row());
    m_sortColumn = column;
    m_sortOrder = order;
    sortEntries();
    // One pass builds the lookup, which spares a search through the entries for each index. A name
    // that is not found gives row -1, and so an invalid index.
    const QHash<QString, int> rows = rowsByName();
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k)
        after << index(rows.value(names.at(k), -1), before.at(k).column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A table has no children, so a valid parent has no rows.
int FolderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int FolderListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The lower-case suffix is the key, so A.TXT and b.txt share one answer. Matching goes by name
// alone and opens no file, which also lets it work for share entries.
QString FolderListModel::typeOf(const Entry &e) const
{
    if (e.folder)
        return QStringLiteral("Folder");
    const QString suffix = e.info.suffix().toLower();
    auto it = m_typeBySuffix.constFind(suffix);
    if (it != m_typeBySuffix.constEnd())
        return *it;
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(e.info, QMimeDatabase::MatchExtension);
    // The default type means nothing matched, so the text is made from the suffix: "xyz" becomes
    // "XYZ File", and no suffix gives "File".
    QString text = type.isDefault() ? QString() : type.comment();
    if (text.isEmpty())
        text = suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    m_typeBySuffix.insert(suffix, text);
    return text;
}

QIcon FolderListModel::iconOf(const Entry &e) const
{
    if (e.folder)
        return StandardItemIcon(QFileIconProvider::Folder);
    const QString suffix = e.info.suffix().toLower();
    auto it = m_iconByType.constFind(suffix);
    if (it != m_iconByType.constEnd())
        return *it;
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(e.info, QMimeDatabase::MatchExtension);
    // Kept per type is the question, not the answer: the theme is asked when a row of the
    // type is drawn, and again when the theme's answers may have changed (another theme,
    // the type's picture installed while the list is shown).
    const QIcon icon = DeferredIcon(
        [name = type.iconName(), generic = type.genericIconName()] {
            // Tries the type's own icon, then its generic one, then the plain file picture.
            return ThemeIcons::icon(name, ThemeIcons::icon(generic, StandardItemIcon(QFileIconProvider::File)));
        },
        LargestItemIconSide, DeferredIconEngine::Keep::WhileThemeSame);
    m_iconByType.insert(suffix, icon);
    return icon;
}

// Rounds up, so a file with content does not show as 0 KB: 1 byte gives 1024 / 1024 = 1, 1025
// bytes give 2048 / 1024 = 2, and 0 stays 0.
QString FolderListModel::kilobytesText(qint64 bytes)
{
    return QLocale().toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

// Uses the largest unit that gives at least 1, with one decimal above bytes: 1023 stays "1023
// bytes", while 1536 is 1536 / 1024 = 1.5 KB. The decimal sign follows the locale.
QString FolderListModel::sizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1024)
        return locale.toString(bytes) + QStringLiteral(" bytes");
    if (bytes < 1024 * 1024)
        return locale.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (bytes < 1024LL * 1024 * 1024)
        return locale.toString(bytes / (1024.0 * 1024), 'f', 1) + QStringLiteral(" MB");
    return locale.toString(bytes / (1024.0 * 1024 * 1024), 'f', 1) + QStringLiteral(" GB");
}

QString FolderListModel::objectCountText() const
{
    return QStringLiteral("%1 object(s)").arg(m_entries.size());
}

// Adds up the files listed directly here; folders count for nothing and are not entered.
qint64 FolderListModel::totalSize() const
{
    qint64 total = 0;
    for (const Entry &e : m_entries)
        if (!e.folder)
            total += sizeOf(e);
    return total;
}

QVariant FolderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const Entry &e = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return e.name;
        case SizeColumn:
            return e.folder ? QString() : kilobytesText(sizeOf(e));
        case TypeColumn:
            return typeOf(e);
        case ModifiedColumn:
        {
            const QLocale locale;
            const QDateTime when = modifiedOf(e);
            // Without this test an unknown date would show as the lone space that joins date and
            // time.
            if (!when.isValid())
                return QString();
            return locale.toString(when.date(), QLocale::ShortFormat) + u' ' + locale.toString(when.time(), QLocale::ShortFormat);
        }
        default:
            return {};
        }
    case Qt::EditRole:
        return index.column() == NameColumn ? QVariant(e.name) : QVariant();
    case Qt::DecorationRole:
        return index.column() == NameColumn ? QVariant(iconOf(e)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == SizeColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case PathRole:
        return filePath(index.row());
    case IsFolderRole:
        return e.folder;
    default:
        return {};
    }
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case SizeColumn:
        return QStringLiteral("Size");
    case TypeColumn:
        return QStringLiteral("Type");
    case ModifiedColumn:
        return QStringLiteral("Date Modified");
    default:
        return {};
    }
}

// Only the name can be edited, and not on a share; setData() refuses the same cases for callers
// that do not ask for flags.
Qt::ItemFlags FolderListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == NameColumn && !m_share)
        f |= Qt::ItemIsEditable;
    return f;
}

// Renames the file on disk and changes the entry only once that has worked, so the list does not
// show a name the disk refused. The entries are not sorted again, so the row stays put and index
// remains valid.
bool FolderListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != NameColumn || role != Qt::EditRole || m_share)
        return false;
    Entry &e = m_entries[std::size_t(index.row())];
    const QString name = value.toString().trimmed();
    // An unchanged name ends the edit quietly, before the checks that would prompt.
    if (name == e.name)
        return false;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/')) {
        LibraryHooks::prompt(QStringLiteral("A file name cannot be empty, \".\" or \"..\" and cannot contain \"/\"."),
                             LibraryHooks::Exclamation, QStringLiteral("Rename"));
        return false;
    }
    const QString target = QDir(m_folder).filePath(name);
    // Renaming never replaces another item.
    if (QFileInfo::exists(target) || !QDir(m_folder).rename(e.name, name)) {
        LibraryHooks::prompt(QStringLiteral("Cannot rename \"%1\" to \"%2\".").arg(e.name, name),
                             LibraryHooks::Exclamation, QStringLiteral("Rename"));
        return false;
    }
    e.name = name;
    e.info = QFileInfo(target);
    // The whole row is announced because a new suffix can change the type as well: report.txt
    // renamed to report.md differs in two columns.
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
    return true;
}

// A share entry has no local path, so its path is the folder, a backslash and the name; a local
// one gives its absolute path. A row out of range gives an empty string, so the -1 of rowOfName()
// can be passed straight in.
QString FolderListModel::filePath(int row) const
{
    if (row < 0 || row >= int(m_entries.size()))
        return QString();
    const Entry &e = m_entries[std::size_t(row)];
    return e.listed ? m_folder + u'\\' + e.name : e.info.absoluteFilePath();
}

QString FolderListModel::fileName(int row) const
{
    return row >= 0 && row < int(m_entries.size()) ? m_entries[std::size_t(row)].name : QString();
}

bool FolderListModel::isFolder(int row) const
{
    return row >= 0 && row < int(m_entries.size()) && m_entries[std::size_t(row)].folder;
}

// The match is exact, including case. Rows move with sorting, so callers should look the row up
// when they need it and not keep it.
int FolderListModel::rowOfName(const QString &name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return int(i);
    return -1;
}

// For looking up many names at once, as sort() does; rowOfName() walks the entries on each call.
QHash<QString, int> FolderListModel::rowsByName() const
{
    QHash<QString, int> rows;
    rows.reserve(qsizetype(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        rows.insert(m_entries[i].name, int(i));
    return rows;
}

} // namespace qv::shelvix
