// The task window as a child window of the main window's window area.

#include "task_window_fixture.h"

#include "task_editor/general_page.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

using namespace qv;

class TestTaskWindowInArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The child window keeps the task window's minimum size: made smaller, cascaded or
    // tiled into a small area, it makes the area scroll; the window inside is never cut
    // off or squeezed.
    void childWindowKeepsTheMinimumSize_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("resized") << "resize";
        QTest::newRow("tiled") << "tile";
        QTest::newRow("cascaded") << "cascade";
    }
    void childWindowKeepsTheMinimumSize()
    {
        QFETCH(QString, how);
        test::TempSettings settings;
        test::RecordingPrompts prompts;
        test::TaskMainWindow main;
        test::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        test::setTestLogon();
        QMdiArea area;
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area.resize(300, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto *w = new TabStep;
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->show();
        QCoreApplication::processEvents();

        if (how == QLatin1String("resize"))
            sub->resize(120, 80);
        else if (how == QLatin1String("tile"))
            area.tileSubWindows();
        else
            area.cascadeSubWindows();
        QCoreApplication::processEvents();

        QVERIFY2(sub->contentsRect().width() >= w->minimumWidth() && sub->contentsRect().height() >= w->minimumHeight(),
                 qPrintable(QStringLiteral("child %1x%2, task window minimum %3x%4")
                                .arg(sub->contentsRect().width())
                                .arg(sub->contentsRect().height())
                                .arg(w->minimumWidth())
                                .arg(w->minimumHeight())));
        QVERIFY(sub->contentsRect().contains(w->geometry()));
        QVERIFY(area.horizontalScrollBar()->isVisible() || area.verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(TestTaskWindowInArea)
#include "test_task_window_in_area.moc"
