#pragma once

#include "explorer_controls/explorer_contract.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QIcon>

#include <optional>
#include <vector>

namespace qv::shelvix {

// The items of one folder for the folder view: its files and folders (hidden ones left
// out), read synchronously in one pass, folders first, sorted by a column. Names sort as
// people read them ("File 2" before "File 10") and ignore case. Types and icons are
// looked up only for the rows that are shown. Renaming an item in place renames it on disk.
class FolderListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, SizeColumn, TypeColumn, ModifiedColumn, ColumnCount };
    enum Role { PathRole = Qt::UserRole + 1, IsFolderRole };

    explicit FolderListModel(QObject *parent = nullptr);

    // Reads `path` (empty: no folder). Returns false when it cannot be listed.
    bool setFolder(const QString &path);
    QString folder() const { return m_folder; }
    // The folder could be listed when it was last read (an empty path counts as read).
    bool isReadable() const { return m_readable; }
    static bool CanListFolder(const QString &path);
    // The folder is a server share's, listed by the host: no item is renamed here.
    bool isShareFolder() const { return m_share; }
    // Reads the folder again, keeping the sort order.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QString filePath(int row) const;
    QString fileName(int row) const;
    bool isFolder(int row) const;
    int rowOfName(const QString &name) const;
    // Every item's row by its name, for finding many names at once.
    QHash<QString, int> rowsByName() const;
    qint64 totalSize() const;

    // Texts of the status bar: "N object(s)" and the size of the files.
    QString objectCountText() const;
    static QString sizeText(qint64 bytes);
    // The size column's text: kilobytes rounded up, as the details view shows them.
    static QString kilobytesText(qint64 bytes);

    // Orders names as people read them: case ignored, digit runs by their value.
    static int naturalCompare(const QString &a, const QString &b);

private:
    struct Entry
    {
        QFileInfo info; // of a local item; of the bare name for a share item
        QString name;
        bool folder = false;
        // A share item (listed by the host) carries its own size and time.
        bool listed = false;
        qint64 size = 0;
        QDateTime modified;
    };
    static qint64 sizeOf(const Entry &e) { return e.listed ? e.size : e.info.size(); }
    static QDateTime modifiedOf(const Entry &e) { return e.listed ? e.modified.toLocalTime() : e.info.lastModified(); }
    // Takes the entries the host listed for a share location; false when it could not.
    bool takeShareListing(const std::optional<QList<ListedEntry>> &listed);
    QString typeOf(const Entry &e) const;
    QIcon iconOf(const Entry &e) const;
    void sortEntries();

    QString m_folder;
    bool m_readable = true;
    bool m_share = false;
    std::vector<Entry> m_entries;
    // Counts the folders set: a share listing that returns to another count is stale.
    quint64 m_listings = 0;
    int m_sortColumn = NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable QHash<QString, QString> m_typeBySuffix;
    mutable QHash<QString, QIcon> m_iconByType;
};

} // namespace qv::shelvix
