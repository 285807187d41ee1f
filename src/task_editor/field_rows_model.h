#pragma once

#include "task_editor/task_codec.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace qv {

// The environment-field list `EF`: one row per field, the step number as the row's
// text and the nine sub-items as the further columns, each row under a key that is
// never reused within a window ("Field" and a counter). The rows are the only state of
// the field designer; saving, the entry form and the checks read them in list order.
class FieldRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        StepNumber = 0,
        Caption,
        Variable,
        Type,
        Value,
        Help,
        Min,
        Max,
        Percent,
        Format,
        ColumnCount
    };

    explicit FieldRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The column captions and widths (twips) of the list.
    static QString columnCaption(int column);
    static int columnWidthTwips(int column);

    // Adds a row at the end under the next key ("Field" & counter, the counter raised
    // first); returns its position.
    int addRow(const FieldCells &cells = {});
    void removeRowAt(int row);
    void clear(); // the counter keeps running
    // The last number handed out for a key.
    int fieldCounter() const { return m_counter; }

    QString key(int row) const;
    int rowOfKey(const QString &key) const;
    FieldCells cells(int row) const;
    void setCells(int row, const FieldCells &cells);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QList<FieldCells> allCells() const;

    // The list's sort state: a click on the sort column reverses the order, a click on
    // another column sorts it ascending. From the first click on the list stays sorted:
    // a new or changed row takes its sorted place (and the saved and entry-form order,
    // which are the list's order, follow).
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    bool isSorted() const { return m_sorted; }
    void headerClicked(int column);

private:
    struct Row
    {
        QString key;
        QString cells[ColumnCount];
    };
    static FieldCells toCells(const Row &row);
    static void fromCells(Row &row, const FieldCells &cells);
    void keepSorted();

    QList<Row> m_rows;
    int m_counter = 0;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorted = false;
};

} // namespace qv
