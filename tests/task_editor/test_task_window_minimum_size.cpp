// The task window at its minimum size, with the program's font: every page legible.

#include "task_window_fixture.h"

#include "task_editor/field_designer.h"
#include "task_editor/field_rows_model.h"
#include "task_editor/general_page.h"
#include "task_editor/environment_settings_page.h"
#include "task_editor/steps_page.h"
#include "task_editor/task_files_list.h"

#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace qv;

namespace {

QString describe(const QWidget *w)
{
    const QRect g = w->geometry();
    return QStringLiteral("%1 %2 (%3,%4 %5x%6)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

// The window, its pages and the frames and panels on them hold controls; every other
// widget is one control, drawn inside its own rectangle by itself or by the style.
bool holdsControls(const QWidget *w)
{
    const QByteArray type = w->metaObject()->className();
    return type == "QWidget" || type == "QFrame" || type == "QGroupBox" || qobject_cast<const TabStep *>(w)
        || qobject_cast<const GeneralPage *>(w) || qobject_cast<const StepsPage *>(w)
        || qobject_cast<const FieldDesigner *>(w) || qobject_cast<const EnvironmentSettingsPage *>(w)
        || qobject_cast<const TaskFilesList *>(w) || qobject_cast<const QScrollArea *>(w);
}

// Visible sibling controls that overlap, and controls smaller than their own minimum,
// below `container` (a scroll area's panel counts as its container's content).
void collectProblems(const QWidget *container, QStringList &problems)
{
    QList<const QWidget *> shown;
    if (const auto *scroll = qobject_cast<const QScrollArea *>(container)) {
        if (scroll->widget()) {
            if (!scroll->widget()->isHidden())
                collectProblems(scroll->widget(), problems);
            return;
        }
        // The entry form moves its panel itself: it scrolls up and down, but stands
        // whole between the page's left edge and the scroll bar.
        const QWidget *viewport = scroll->viewport();
        for (const QObject *child : viewport->children()) {
            const auto *panel = qobject_cast<const QWidget *>(child);
            if (!panel || panel->isWindow() || panel->isHidden())
                continue;
            if (panel->x() < 0 || panel->x() + panel->width() > viewport->width())
                problems << QStringLiteral("%1 cut off by %2").arg(describe(panel), describe(viewport));
            collectProblems(panel, problems);
        }
        return;
    }
    for (const QObject *child : container->children()) {
        const auto *w = qobject_cast<const QWidget *>(child);
        if (w && !w->isWindow() && !w->isHidden())
            shown.append(w);
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget *w = shown.at(i);
        const QSize least = w->minimumSizeHint();
        if (least.isValid() && (w->width() < least.width() || w->height() < least.height()))
            problems << QStringLiteral("%1 smaller than %2x%3").arg(describe(w)).arg(least.width()).arg(least.height());
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (w->geometry().intersects(shown.at(j)->geometry()))
                problems << QStringLiteral("%1 over %2").arg(describe(w), describe(shown.at(j)));
        }
        if (!container->rect().contains(w->geometry()))
            problems << QStringLiteral("%1 cut off by %2").arg(describe(w), describe(container));
        if (holdsControls(w))
            collectProblems(w, problems);
    }
}

// Gives `top` and every widget in it, except those in `others`, a font of `points`,
// children before their parents, as the program gives every widget its font.
void setPoints(QWidget *top, int points, const QList<QWidget *> &others = {})
{
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        QWidget *w = *it;
        if (std::any_of(others.cbegin(), others.cend(), [w](const QWidget *o) { return o == w || o->isAncestorOf(w); }))
            continue;
        QFont font = w->font();
        font.setPointSize(points);
        w->setFont(font);
    }
}

} // namespace

class TestTaskWindowMinimumSize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh window was laid out by the design's twips, made for a narrower font than
    // the program's: at the minimum size the general page's rows lay over each other, the
    // step buttons were narrower than their captions and the server-path frame lay over
    // the separator line and the task files.
    void pagesLegibleAtTheMinimumSize_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("1 general properties") << 1;
        QTest::newRow("2 task steps") << 2;
        QTest::newRow("3 environment fields") << 3;
        QTest::newRow("4 environment settings") << 4;
    }
    void pagesLegibleAtTheMinimumSize()
    {
        QFETCH(int, page);
        test::TempSettings settings;
        test::RecordingPrompts prompts;
        test::TaskMainWindow main;
        test::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        test::setTestLogon();
        TabStep w;
        // Fields of every kind of control on the entry form, and the scheduled time.
        w.EF->addRow({"01", "Name", "NAME", "0 - vText", "x", "", "", "", "", ""});
        w.EF->addRow({"01", "Input file", "INF", "2 - vFile", "", "", "", "", "", ""});
        w.EF->addRow({"01", "Mode", "MODE", "6 - vCombo", "D", "", "1", "Weekly|W\r\nDaily|D", "40", "|"});
        w.EF->addRow({"00", "Final", "FIN", "5 - vCheck", "", "", "", "", "", ""});
        w.EF->addRow({"00", "Count", "CNT", "1 - vNumber", "5", "How many", "1", "9", "", "0"});
        w.Frame3->PMCkSch->setChecked(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(w.ShowPage(page), qPrintable(prompts.messageTexts().join(u'\n')));
        w.resize(w.minimumSize());
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), w.minimumSize());

        QStringList problems;
        collectProblems(&w, problems);
        // One line each: a long failure message would be cut off.
        for (const QString &problem : std::as_const(problems))
            qWarning("%s", qPrintable(problem));
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems at %2x%3")
                                                    .arg(problems.size()).arg(w.width()).arg(w.height())));
    }

    // Only the general page ever decided the minimum with one font for the whole window,
    // so a minimum that left out what another page needs (the step buttons' least width,
    // the field editors) went unseen. Here the pages before the deciding one have a
    // smaller font than the rest of the window.
    void anotherPageDecidesTheMinimum_data()
    {
        QTest::addColumn<int>("smallPages"); // pages 1 to this one get the small font
        QTest::addColumn<int>("smallPoints");
        QTest::addColumn<int>("windowPoints");
        QTest::addColumn<int>("formPoints"); // the entry form's
        QTest::newRow("task steps decide the width") << 1 << 4 << 10 << 8;
        QTest::newRow("environment fields decide the width") << 2 << 4 << 10 << 8;
    }
    void anotherPageDecidesTheMinimum()
    {
        QFETCH(int, smallPages);
        QFETCH(int, smallPoints);
        QFETCH(int, windowPoints);
        QFETCH(int, formPoints);
        test::TempSettings settings;
        test::RecordingPrompts prompts;
        test::TaskMainWindow main;
        test::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        test::setTestLogon();
        TabStep w;
        w.EF->addRow({"01", "Name", "NAME", "0 - vText", "x", "", "", "", "", ""});
        w.EF->addRow({"01", "Input file", "INF", "2 - vFile", "", "", "", "", "", ""});
        w.EF->addRow({"01", "Mode", "MODE", "6 - vCombo", "D", "", "1", "Weekly|W\r\nDaily|D", "40", "|"});
        w.Frame3->PMCkSch->setChecked(true);
        const QList<QWidget *> pages{w.Frame1, w.Frame2, w.Frame3};
        for (int i = 0; i < smallPages; ++i)
            setPoints(pages.at(i), smallPoints);
        setPoints(w.Frame5, formPoints);
        // The window itself last: it measures its pages again when its font changes.
        setPoints(&w, windowPoints, pages.mid(0, smallPages) << w.Frame5);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(w.minimumSize());
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), w.minimumSize());
        // The pages with the small font have room to spare: another page decided.
        for (int i = 0; i < smallPages; ++i)
            QVERIFY2(pages.at(i)->width() > pages.at(i)->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("page %1 decides the width").arg(i + 1)));

        for (int page = 1; page <= 4; ++page) {
            QVERIFY2(w.ShowPage(page), qPrintable(prompts.messageTexts().join(u'\n')));
            QCoreApplication::processEvents();
            QStringList problems;
            collectProblems(&w, problems);
            for (const QString &problem : std::as_const(problems))
                qWarning("page %d: %s", page, qPrintable(problem));
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("page %1: %2 problems at %3x%4")
                                                        .arg(page).arg(problems.size()).arg(w.width()).arg(w.height())));
        }
    }

    // A day list squeezed to the least of a plain list cut the week days' names.
    void weekDayNamesWholeAtTheMinimumSize()
    {
        test::TempSettings settings;
        test::RecordingPrompts prompts;
        test::TaskMainWindow main;
        test::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        test::setTestLogon();
        TabStep w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(w.minimumSize());
        QCoreApplication::processEvents();
        QListWidget *days = w.Frame1->ListView3;
        QVERIFY(!days->horizontalScrollBar()->isVisible());
        for (int i = 0; i < days->count(); ++i) {
            const QRect item = days->visualItemRect(days->item(i));
            QVERIFY2(item.right() < days->viewport()->width(),
                     qPrintable(QStringLiteral("%1 ends at %2, list %3 wide")
                                    .arg(days->item(i)->text()).arg(item.right()).arg(days->viewport()->width())));
        }
    }
};

QTEST_MAIN(TestTaskWindowMinimumSize)
#include "test_task_window_minimum_size.moc"
