#include "task_editor/task_files_view.h"

namespace qv {

TaskFilesView::TaskFilesView(QWidget *parent)
    : QTreeWidget(parent)
{
}

// The model's drag actions, which a drag out of the view offers, follow its drop actions.
Qt::DropActions TaskFilesView::supportedDropActions() const
{
    return Qt::CopyAction;
}

} // namespace qv
