#pragma once

#include <QListWidget>

namespace qv {

// A list of days to tick (the general page's month and week days). At the least it is as
// wide as its widest day with the check box and a scroll bar beside it: a list squeezed to
// the least of a plain list would cut the names of the week days.
class DayList : public QListWidget
{
    Q_OBJECT
public:
    explicit DayList(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A double click anywhere in the list, on a day or beside the days.
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace qv
