/*
 * Tests sorting and reading a four-column list whose rows are identified by a number stored in the
 * item. The comparison functions receive two such numbers, find the rows and compare the dates in
 * the last column; SortListByDate orders the whole list the same way. The text readers return
 * names and dates from the same rows, with limits on length. All tests share one list, which
 * init() refills because sorting and renaming change it.
 */
#include "desktop/list_date_sort.h"

#include <QTreeWidget>
#include <QTest>

using namespace qv;

namespace {

void addItem(QTreeWidget &list, const QString &name, qint64 data, const QString &date)
{
    // Passing the list as parent appends the row and gives the list ownership of it. The date goes
    // into column 3 as text.
    auto *item = new QTreeWidgetItem(&list, QStringList{name, QStringLiteral("/home/u"), QString(), date});
    item->setData(0, ListItemDataRole, data);
}

QStringList names(const QTreeWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(0);
    return out;
}

} // namespace

class TestListDateSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_list.clear();
        m_list.setColumnCount(4);
        // The numbers follow the order of insertion, not of date or name. Rows 11 and 15 share a
        // date on purpose, and row 14 has none.
        addItem(m_list, QStringLiteral("b.qvf"), 11, QStringLiteral("2013-11-25 14:05:09"));
        addItem(m_list, QStringLiteral("a.qvf"), 12, QStringLiteral("2012-01-01 00:00:00"));
        addItem(m_list, QStringLiteral("c.txt"), 13, QStringLiteral("2013-11-25 14:05:10"));
        addItem(m_list, QStringLiteral("d.txt"), 14, QString());
        addItem(m_list, QStringLiteral("e.txt"), 15, QStringLiteral("2013-11-25 14:05:09"));
    }

    void compare_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("second");
        QTest::addColumn<int>("sign");
        QTest::newRow("earlier") << qint64(12) << qint64(11) << -1;
        QTest::newRow("later by a second") << qint64(13) << qint64(11) << 1;
        QTest::newRow("equal") << qint64(11) << qint64(15) << 0;
        QTest::newRow("no date is earliest") << qint64(14) << qint64(12) << -1;
        // No row carries 99. It is treated like a row without a date instead of as an error.
        QTest::newRow("unknown item is earliest") << qint64(99) << qint64(12) << -1;
    }
    void compare()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, second);
        QFETCH(int, sign);
        // Only the sign of a comparison is fixed, not its size, so a result of 7 and one of 1 both
        // count as 1.
        const auto signOf = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(signOf(CompareItemDates(first, second, &m_list)), sign);
        QCOMPARE(signOf(CompareItemDatesReverse(first, second, &m_list)), -sign);
    }

    void sortBothWays()
    {
        SortListByDate(&m_list, Qt::AscendingOrder);
        QCOMPARE(names(m_list), QStringList({"d.txt", "a.qvf", "b.qvf", "e.txt", "c.txt"}));
        SortListByDate(&m_list, Qt::DescendingOrder);
        // b.qvf and e.txt have equal dates and keep their order in both directions. The descending
        // list is therefore not simply the ascending one reversed.
        QCOMPARE(names(m_list), QStringList({"c.txt", "b.qvf", "e.txt", "a.qvf", "d.txt"}));
    }

    void nameAndDate()
    {
        QString name;
        QDateTime date(QDate(2000, 1, 1), QTime(0, 0));
        QVERIFY(GetItemNameAndDate(11, &m_list, name, date));
        QCOMPARE(name, QStringLiteral("b.qvf"));
        QCOMPARE(date, QDateTime(QDate(2013, 11, 25), QTime(14, 5, 9)));
        const QDateTime kept = date;
        // The call succeeds without a date, so a caller who reuses the variable still holds the
        // earlier row's value.
        QVERIFY(GetItemNameAndDate(14, &m_list, name, date));
        QCOMPARE(name, QStringLiteral("d.txt"));
        QCOMPARE(date, kept); // empty date column: the date stays
        QVERIFY(!GetItemNameAndDate(99, &m_list, name, date));
    }

    void itemNameIsCutAt32Characters()
    {
        const QString longName = QStringLiteral("a-recent-file-with-a-name-longer-than-32.qvf");
        m_list.topLevelItem(0)->setText(0, longName);
        QString name;
        QDateTime date;
        QVERIFY(GetItemNameAndDate(11, &m_list, name, date));
        QCOMPARE(name, longName.left(32));
        // The row is found by its number, so shortening the returned name does not affect reading
        // the date.
        QCOMPARE(date, QDateTime(QDate(2013, 11, 25), QTime(14, 5, 9)));
    }

    void itemTexts()
    {
        QString t0 = QStringLiteral("x"), t1 = QStringLiteral("y");
        QVERIFY(GetListItemTexts(1, &m_list, t0, t1));
        QCOMPARE(t0, QStringLiteral("a.qvf"));
        QCOMPARE(t1, QStringLiteral("/home/u"));
        // Rows count from 0, so 5 is just past the last of the five. The call fails and also
        // empties the text left over from the previous one.
        QVERIFY(!GetListItemTexts(5, &m_list, t0, t1));
        QCOMPARE(t0, QString());
        // A text of 600 characters comes back cut to 512.
        m_list.topLevelItem(0)->setText(0, QString(600, u'n'));
        QVERIFY(GetListItemTexts(0, &m_list, t0, t1));
        QCOMPARE(t0.size(), 512);
    }

private:
    QTreeWidget m_list;
};

QTEST_MAIN(TestListDateSort)
#include "test_list_date_sort.moc"
