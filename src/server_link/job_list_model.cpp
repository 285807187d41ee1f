/*
 * Keeps the rows of a table in a vector, with a hash that leads from a row's key to its row
 * number, and serves both rows and headers to Qt views. A refresh finds rows by key or appends
 * them, updates their cells in place and marks them; dropUnmarked() then removes the rows not
 * marked, and sortBy() puts the rest in order. Row numbers hold only until the next removal or
 * sort, so both rebuild the hash. Setters for texts, headers and the red state signal views only
 * on a real change, which keeps a refresh without news quiet.
 */
#include "server_link/job_list_model.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <numeric>

namespace qv {

namespace {

// Without a GUI application there is no system palette to ask, and nothing is drawn.
QVariant buttonTextColour()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    return QGuiApplication::palette().color(QPalette::ButtonText);
}

} // namespace

QStringList JobListModel::designHeaders()
{
    return {QStringLiteral("Task Name"),      QStringLiteral("Task ID"),        QStringLiteral("Task Status"),
            QStringLiteral("Progress"),       QStringLiteral("Next Run Time"),  QStringLiteral("Task Repetition"),
            QStringLiteral("Peak Mem Usage"), QStringLiteral("I/O Count"),      QStringLiteral("CPU Time"),
            QStringLiteral("System Units"),   QStringLiteral("Report File")};
}

JobListModel::JobListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(designHeaders())
{
}

JobListModel::~JobListModel() = default;

void JobListModel::setHeaders(const QStringList &headers)
{
    beginResetModel();
    m_headers = headers;
    // A row holds exactly one text per header, which setText() relies on when it indexes a cell
    // after checking the column against the headers alone. Fewer headers cut off the trailing
    // texts; more add empty ones.
    for (Row &r : m_rows)
        r.texts.resize(m_headers.size());
    endResetModel();
}

QString JobListModel::headerText(int column) const
{
    return m_headers.value(column);
}

void JobListModel::setHeaderText(int column, const QString &text)
{
    // Loading a job file sets the headers again for each job, so an unchanged label must return
    // here without a signal.
    if (column < 0 || column >= m_headers.size() || m_headers[column] == text)
        return;
    m_headers[column] = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int JobListModel::rowOfKey(const QString &key) const
{
    return m_rowOfKey.value(key, -1);
}

int JobListModel::addRow(const QString &key, const QString &text, const QString &image)
{
    // The new row goes to the end whatever the sort order, so the numbers already in the hash stay
    // right and one insert is enough.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    Row r;
    r.key = key;
    r.texts.resize(m_headers.size());
    if (!r.texts.isEmpty())
        r.texts[0] = text;
    r.image = image;
    m_rows.push_back(std::move(r));
    m_rowOfKey.insert(key, row);
    endInsertRows();
    return row;
}

QString JobListModel::key(int row) const
{
    return (row >= 0 && row < int(m_rows.size())) ? m_rows[size_t(row)].key : QString();
}

QString JobListModel::text(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    return m_rows[size_t(row)].texts.value(column);
}

void JobListModel::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_headers.size())
        return;
    QString &cell = m_rows[size_t(row)].texts[column];
    if (cell == text)
        return;
    cell = text;
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole});
}

bool JobListModel::isRed(int row) const
{
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].red;
}

void JobListModel::setRed(int row, bool red)
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].red == red)
        return;
    m_rows[size_t(row)].red = red;
    // Red shows in the first three columns and in the image. The last column is limited for narrow
    // tables: eleven columns give min(2, 10) = 2, two columns give min(2, 1) = 1.
    Q_EMIT dataChanged(index(row, 0), index(row, std::min(2, columnCount() - 1)), {Qt::ForegroundRole, RedRole, Qt::DecorationRole});
}

bool JobListModel::isMarked(int row) const
{
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].marked;
}

// Marks are bookkeeping between a load and dropUnmarked(), so changing one sends no dataChanged.
void JobListModel::setMarked(int row, bool marked)
{
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[size_t(row)].marked = marked;
}

void JobListModel::rebuildKeys()
{
    m_rowOfKey.clear();
    m_rowOfKey.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rowOfKey.insert(m_rows[i].key, int(i));
}

int JobListModel::dropUnmarked()
{
    int removed = 0;
    // From the last row to the first, one block of neighbouring rows at a time.
    int row = int(m_rows.size()) - 1;
    // Working backwards keeps the numbers of the rows still to be visited valid. With rows 0 to 4
    // marked yes, no, no, yes, no, it removes row 4, clears the mark of 3, removes 1 and 2 as one
    // block, clears 0 and returns 3.
    while (row >= 0) {
        if (m_rows[size_t(row)].marked) {
            m_rows[size_t(row)].marked = false;
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !m_rows[size_t(first - 1)].marked)
            --first;
        beginRemoveRows({}, first, row);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
        endRemoveRows();
        removed += row - first + 1;
        row = first - 1;
    }
    if (removed)
        rebuildKeys();
    return removed;
}

void JobListModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rowOfKey.clear();
    endResetModel();
}

void JobListModel::sortBy(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    auto less = [column, order](const Row &a, const Row &b) {
        // Cells compare as text, so "10" comes before "9" in ascending order. A column outside the
        // table gives empty texts, which are all equal and leave the order alone.
        const int c = a.texts.value(column).compare(b.texts.value(column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    // Row numbers are sorted instead of rows, which leaves a record of where each row went.
    std::vector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    auto permLess = [&](int a, int b) { return less(m_rows[size_t(a)], m_rows[size_t(b)]); };
    if (std::is_sorted(perm.begin(), perm.end(), permLess))
        return; // a refresh that changed nothing keeps its order without a relayout

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Stable, so rows with equal texts keep their present order.
    std::stable_sort(perm.begin(), perm.end(), permLess);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        // perm maps new to old, newRowOf old to new: perm {2, 0, 1} gives newRowOf {1, 2, 0}, so
        // old row 0 is now row 1.
        newRowOf[size_t(perm[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(perm[i])]));
    }
    m_rows = std::move(sorted);
    rebuildKeys();
    // Selections and the current item are held as persistent indexes; without this remapping they
    // would stay on the row number and point at another job.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newRowOf[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void JobListModel::sort(int column, Qt::SortOrder order)
{
    sortBy(column, order);
}

int JobListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JobListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

void JobListModel::setImageList(ImageList images)
{
    m_images = std::move(images);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

QVariant JobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.texts.value(index.column());
    case Qt::ForegroundRole:
        // Failed or overdue jobs stand out in their first three columns; those columns
        // of other rows take the system's button-text colour, asked each time so that a
        // changed palette is followed. The other columns keep the view's own colour.
        if (index.column() >= 3)
            return {};
        if (r.red)
            return QColor(255, 0, 0);
        return buttonTextColour();
    case KeyRole:
        return r.key;
    case ImageRole:
        return index.column() == 0 ? QVariant(r.image) : QVariant();
    case Qt::DecorationRole:
        return index.column() == 0 && m_images ? m_images(r.image, r.red) : QVariant();
    case MarkRole:
        return r.marked;
    case RedRole:
        return r.red;
    default:
        return {};
    }
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    // Vertical headers and the other roles keep Qt's defaults, such as row numbers counted from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace qv
