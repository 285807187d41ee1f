#include "task_editor/task_files_view.h"

#include "task_editor/twips_geometry.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>

namespace qv {

TaskFilesView::TaskFilesView(QWidget *parent)
    : QTreeWidget(parent)
{
    // The column has the width it is given, not what is left of the list.
    header()->setStretchLastSection(false);
    setColumnCount(1);
    setColumnWidth(0, TwipsToPixelsX(this, FirstColumnTwips));
}

void TaskFilesView::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // The list's width as it stands: the event a hidden list gets when shown may carry
    // an older size.
    setColumnWidth(0, std::max(0, width() - TwipsToPixelsX(this, ColumnRoomTwips)));
}

// The model's drag actions, which a drag out of the view offers, follow its drop actions.
Qt::DropActions TaskFilesView::supportedDropActions() const
{
    return Qt::CopyAction;
}

} // namespace qv
