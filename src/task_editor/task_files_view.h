#pragma once

#include <QTreeWidget>

namespace qv {

// The list view of the task's files. A drag out of it offers a copy only: the entries
// stay in the list whatever the target does with them (a move accepted elsewhere would
// otherwise remove them from the task).
class TaskFilesView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TaskFilesView(QWidget *parent = nullptr);

protected:
    Qt::DropActions supportedDropActions() const override;
};

} // namespace qv
