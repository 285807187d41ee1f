/*
 * Reads names and dates out of a tree list's top-level rows and puts the rows in date order. The
 * dates exist only as cell text, so each comparison parses the cells again. Callers that hold item
 * numbers go through findItem() to reach a row, then itemDate() and CompareDates();
 * SortListByDate() has the rows in hand and skips the search.
 */
#include "desktop/list_date_sort.h"

#include "core/common_helpers.h"

#include <QLocale>
#include <QTreeWidget>

#include <algorithm>

namespace qv {

namespace {

constexpr int MaxItemText = 512;
// The name read for a sort comparison comes through a buffer of this size.
constexpr int MaxItemName = 32;

const QTreeWidgetItem *findItem(qint64 itemData, const QTreeWidget *list)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        // A row that never got a number gives an invalid QVariant, which toLongLong() turns into
        // 0; without isValid() a search for 0 would match it.
        const QVariant data = item->data(0, ListItemDataRole);
        if (data.isValid() && data.toLongLong() == itemData)
            return item;
    }
    return nullptr;
}

QDateTime itemDate(const QTreeWidgetItem *item)
{
    return item ? ParseListDate(item->text(ListDateColumn)) : QDateTime();
}

} // namespace

QDateTime ParseListDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    // The fixed pattern comes first. "2024-03-05T14:07:00" fails it because of the T and is read
    // as ISO; the locale's short format comes last, as its reading depends on the user's settings.
    QDateTime when = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        when = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!when.isValid())
        when = QLocale().toDateTime(trimmed, QLocale::ShortFormat);
    return when;
}

bool GetListItemTexts(int index, const QTreeWidget *list, QString &text0, QString &text1)
{
    text0.clear();
    text1.clear();
    if (!list || index < 0 || index >= list->topLevelItemCount())
        return false;
    const QTreeWidgetItem *item = list->topLevelItem(index);
    text0 = item->text(0).left(MaxItemText);
    text1 = item->text(1).left(MaxItemText);
    return true;
}

bool GetItemNameAndDate(qint64 itemData, const QTreeWidget *list, QString &name, QDateTime &date)
{
    const QTreeWidgetItem *item = findItem(itemData, list);
    if (!item)
        return false;
    name = item->text(0).left(MaxItemName);
    const QDateTime when = itemDate(item);
    // A row without a readable date still counts as found.
    if (when.isValid())
        date = when;
    return true;
}

int CompareItemDates(qint64 itemData1, qint64 itemData2, const QTreeWidget *list)
{
    return CompareDates(itemDate(findItem(itemData1, list)), itemDate(findItem(itemData2, list)));
}

int CompareItemDatesReverse(qint64 itemData1, qint64 itemData2, const QTreeWidget *list)
{
    return -CompareItemDates(itemData1, itemData2, list);
}

void SortListByDate(QTreeWidget *list, Qt::SortOrder order)
{
    if (!list)
        return;
    // The list's own sorting would undo ours.
    list->setSortingEnabled(false);
    // Remembered before the rows are taken out, which changes the current item. Taken rows are not
    // deleted, so the pointer stays good.
    QTreeWidgetItem *current = list->currentItem();
    QList<QTreeWidgetItem *> items;
    while (list->topLevelItemCount() > 0)
        items.append(list->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [order](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        const int c = CompareDates(itemDate(a), itemDate(b));
        // Descending order tests c > 0 rather than reversing an ascending result, so equal dates
        // keep their order both ways: A (day 2), B (day 1), C (day 2) becomes A, C, B.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    list->addTopLevelItems(items);
    if (current)
        list->setCurrentItem(current);
}

} // namespace qv
