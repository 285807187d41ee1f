#pragma once

#include <QTreeWidget>

namespace qv {

// The list view of the task's files. A drag out of it offers a copy only: the entries
// stay in the list whatever the target does with them (a move accepted elsewhere would
// otherwise remove them from the task). Its one column stays 1000 twips narrower than
// the list, which leaves room for the vertical scroll bar.
class TaskFilesView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TaskFilesView(QWidget *parent = nullptr);

    static constexpr int ColumnRoomTwips = 1000;
    static constexpr int FirstColumnTwips = 10000;

protected:
    Qt::DropActions supportedDropActions() const override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace qv
