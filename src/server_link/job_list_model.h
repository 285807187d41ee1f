#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

namespace qv {

// The job monitor's list: one row per job run, addressed by its `JobRowKey`. The
// loaders add and update rows in place, rename the column headers after the labels of
// the job information files, colour rows and mark the rows seen during one run.
class JobListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, ImageRole, MarkRole, RedRole };

    // "Task Name", "Task ID", "Task Status", "Progress", ... (eleven columns).
    static QStringList designHeaders();

    explicit JobListModel(QObject *parent = nullptr);
    ~JobListModel() override;

    void setHeaders(const QStringList &headers);
    QString headerText(int column) const;
    void setHeaderText(int column, const QString &text);

    // -1 when no row has the key.
    int rowOfKey(const QString &key) const;
    bool hasKey(const QString &key) const { return rowOfKey(key) >= 0; }
    // The image list the view shows the rows' images from: the decoration for a row's
    // image key and whether the row is drawn in red. Without one rows show no image.
    using ImageList = std::function<QVariant(const QString &imageKey, bool red)>;
    void setImageList(ImageList images);

    // Adds a row with that key, text (first column) and small image; returns its row.
    int addRow(const QString &key, const QString &text, const QString &image);
    QString key(int row) const;
    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    bool isRed(int row) const;
    void setRed(int row, bool red);
    bool isMarked(int row) const;
    void setMarked(int row, bool marked);

    // Removes the unmarked rows and clears the marks of the others; returns how many went.
    int dropUnmarked();
    void clear();

    // Sorting by the texts of one column, ignoring case. While sorting is switched
    // on, sortBy() puts the rows in order at once.
    void setSortingEnabled(bool enabled) { m_sorting = enabled; }
    bool isSortingEnabled() const { return m_sorting; }
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Row
    {
        QString key;
        QStringList texts;
        QString image;
        bool red = false;
        bool marked = false;
    };

    void rebuildKeys();

    QStringList m_headers;
    std::vector<Row> m_rows;
    QHash<QString, int> m_rowOfKey;
    bool m_sorting = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    ImageList m_images;
};

} // namespace qv
