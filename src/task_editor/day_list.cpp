/*
 * Derives the list's least width from its content and style, and passes double clicks on as a
 * signal.
 */
#include "task_editor/day_list.h"

#include <QStyle>

#include <algorithm>

namespace qv {

DayList::DayList(QWidget *parent)
    : QListWidget(parent)
{
}

QSize DayList::minimumSizeHint() const
{
    QSize least = QListWidget::minimumSizeHint();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A column of 90, a frame of 1 and a bar of 16 give 108, unless the base hint is wider.
    least.setWidth(std::max(least.width(), sizeHintForColumn(0) + 2 * frameWidth() + bar));
    return least;
}

void DayList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    Q_EMIT DblClick();
}

} // namespace qv
