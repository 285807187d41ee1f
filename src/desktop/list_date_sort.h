#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

class QTreeWidget;

namespace qv {

// Helpers of a file list with a date column (the recent-files list): column 0 holds the
// name, column 3 the date as "yyyy-mm-dd hh:mm:ss", and each item carries a number of
// its own (its "item data") in column 0 under ListItemDataRole.

inline constexpr int ListItemDataRole = Qt::UserRole;
inline constexpr int ListDateColumn = 3;

// The texts of columns 0 and 1 of the top-level item at `index` (at most 512 characters
// each); false, with both texts empty, when there is no such item.
bool GetListItemTexts(int index, const QTreeWidget *list, QString &text0, QString &text1);

// Finds the first item whose item data is `itemData`: its name (column 0, at most 32
// characters) and the date of its date column; `date` stays as it was when that column is empty or holds no date.
bool GetItemNameAndDate(qint64 itemData, const QTreeWidget *list, QString &name, QDateTime &date);

// Sort comparisons by the date column: negative when the first item's date is earlier
// (later, for the reverse), 0 when equal, positive otherwise. An item without a date
// counts as the earliest.
int CompareItemDates(qint64 itemData1, qint64 itemData2, const QTreeWidget *list);
int CompareItemDatesReverse(qint64 itemData1, qint64 itemData2, const QTreeWidget *list);

// Reorders the list's top-level items by their dates (stable for equal dates).
void SortListByDate(QTreeWidget *list, Qt::SortOrder order);

// The date of a date-column text; invalid when the text holds none.
QDateTime ParseListDate(const QString &text);

} // namespace qv
