/*
 * Keeps a flat table of text cells and shows it to Qt views, while other code reads and writes it
 * by row and column or as whole FieldCells records. Each change is wrapped in the model signals
 * that views depend on. Row numbers are only positions: once a header click has turned sorting on,
 * adding or editing a row can move it, and the row's key is what still identifies it. Sorting
 * reorders the stored rows themselves, so later reads by position see the sorted order.
 */
#include "task_editor/field_rows_model.h"

#include <QIcon>

#include <algorithm>

namespace qv {

FieldRowsModel::FieldRowsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int FieldRowsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view is asking for children of a cell; a table has none, so the count
    // must be 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FieldRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FieldRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows[index.row()].cells[index.column()];
    return {};
}

QVariant FieldRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnCaption(section);
    return {};
}

QString FieldRowsModel::columnCaption(int column)
{
    // The order must match the Column enum, since the column number is the index into this array.
    static const char *const captions[ColumnCount] = {"Step Number", "Field Caption", "Variable Name", "Field Type",
                                                      "Value",       "Help Text",     "Min",           "Max",
                                                      "Caption %",   "Additional Data"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(captions[column]) : QString();
}

int FieldRowsModel::columnWidthTwips(int column)
{
    static const int widths[ColumnCount] = {1440, 2000, 2000, 2000, 2000, 2000, 1000, 1000, 500, 1000};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

int FieldRowsModel::addRow(const FieldCells &cells)
{
    // Appending makes the old size the new row's position, so the first row goes in at 0.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    Row r;
    // The counter is raised before use, so the first key is Field1. Removing Field2 and adding
    // again gives Field3, which keeps keys unique for rowOfKey.
    r.key = QStringLiteral("Field%1").arg(++m_counter);
    fromCells(r, cells);
    m_rows.append(r);
    endInsertRows();
    if (!m_sorted)
        return row;
    // Sorting may move the new row away from the end, so its position is looked up again by key.
    keepSorted();
    return rowOfKey(r.key);
}

void FieldRowsModel::removeRowAt(int row)
{
    // An out-of-range row is ignored. Removal leaves the others in order, so no new sort is
    // needed.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void FieldRowsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString FieldRowsModel::key(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].key : QString();
}

int FieldRowsModel::rowOfKey(const QString &key) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return i;
    return -1;
}

FieldCells FieldRowsModel::toCells(const Row &r)
{
    // The values are passed by position, so this order must follow the order in which FieldCells
    // takes them.
    return FieldCells{r.cells[StepNumber], r.cells[Caption], r.cells[Variable], r.cells[Type],    r.cells[Value],
                      r.cells[Help],       r.cells[Min],     r.cells[Max],      r.cells[Percent], r.cells[Format]};
}

void FieldRowsModel::fromCells(Row &r, const FieldCells &c)
{
    r.cells[StepNumber] = c.step;
    r.cells[Caption] = c.caption;
    r.cells[Variable] = c.variable;
    r.cells[Type] = c.type;
    r.cells[Value] = c.value;
    r.cells[Help] = c.help;
    r.cells[Min] = c.min;
    r.cells[Max] = c.max;
    r.cells[Percent] = c.percent;
    r.cells[Format] = c.format;
}

FieldCells FieldRowsModel::cells(int row) const
{
    return row >= 0 && row < m_rows.size() ? toCells(m_rows[row]) : FieldCells{};
}

void FieldRowsModel::setCells(int row, const FieldCells &cells)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Only the cells are replaced; the key stays, so the row can still be found if the sort below
    // moves it.
    fromCells(m_rows[row], cells);
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    keepSorted();
}

QString FieldRowsModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return m_rows[row].cells[column];
}

void FieldRowsModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return;
    m_rows[row].cells[column] = text;
    Q_EMIT dataChanged(index(row, column), index(row, column));
    // An edit in another column cannot change the order. After an edit in the sort column, the
    // caller's row number may point to a different row.
    if (column == m_sortColumn)
        keepSorted();
}

QList<FieldCells> FieldRowsModel::allCells() const
{
    QList<FieldCells> all;
    all.reserve(m_rows.size());
    for (const Row &r : m_rows)
        all.append(toCells(r));
    return all;
}

void FieldRowsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Persistent indexes hold row numbers that go stale in the sort, so the keys are noted first
    // and turned back into positions afterwards.
    QList<QString> keysBefore;
    for (const QModelIndex &i : before)
        keysBefore.append(key(i.row()));
    // The list compares its texts without regard to case, as the list view did.
    std::stable_sort(m_rows.begin(), m_rows.end(), [column, order](const Row &a, const Row &b) {
        // Cells compare as text, not numbers: ascending, "10" comes before "9". Rows with equal
        // text keep their relative order in both directions.
        const int c = a.cells[column].compare(b.cells[column], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(index(rowOfKey(keysBefore[i]), before[i].column()));
    changePersistentIndexList(before, after);
    // The column and order are remembered, but m_sorted is not touched: a direct call sorts once,
    // and only headerClicked makes the order lasting.
    m_sortColumn = column;
    m_sortOrder = order;
    Q_EMIT layoutChanged();
}

void FieldRowsModel::keepSorted()
{
    if (m_sorted)
        sort(m_sortColumn, m_sortOrder);
}

void FieldRowsModel::headerClicked(int column)
{
    m_sorted = true;
    // The state starts as column 0 ascending, so a first click on column 0 sorts it descending.
    if (column == m_sortColumn)
        sort(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        sort(column, Qt::AscendingOrder);
}

} // namespace qv
