// The task-file list on its own: what a drag inside it may do.

#include "task_editor/task_files_list.h"

#include "recording_prompts.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace qv;

class TestTaskFilesList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The list takes drops of files from outside only. Qt's own drop of its rows would
    // add a second entry with a key already listed (between rows) or a hidden child
    // entry (onto a row).
    void dragInsideTheListChangesNothing_data()
    {
        QTest::addColumn<bool>("ontoRow");
        QTest::newRow("between rows") << false;
        QTest::newRow("onto a row") << true;
    }
    void dragInsideTheListChangesNothing()
    {
        QFETCH(bool, ontoRow);
        test::RecordingPrompts prompts;
        TaskFilesList list;
        list.setTaskFolderPath([] { return QStringLiteral("E:\\Q\\D\\U\\T\\"); });
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.addEntry(QStringLiteral("E:\\Q\\D\\U\\T\\a.txt"), QStringLiteral("/x/a.txt"), QStringLiteral("a.txt"), true));
        QVERIFY(list.addEntry(QStringLiteral("E:\\Q\\D\\U\\T\\b.txt"), QStringLiteral("/x/b.txt"), QStringLiteral("b.txt"), true));
        QSignalSpy changed(&list, &TaskFilesList::changed);

        QTreeWidget *view = list.ListView1;
        const QModelIndex first = view->model()->index(0, 0);
        std::unique_ptr<QMimeData> rows(view->model()->mimeData({first}));
        QVERIFY(rows);
        const QRect target = view->visualRect(view->model()->index(1, 0));
        const QPoint at = ontoRow ? target.center() : QPoint(target.center().x(), target.top() + 1);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // A drag of the list's own rows, as the view starts it, copying.
        QDragEnterEvent enter(at, actions, rows.get(), Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(Qt::CopyAction);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, actions, rows.get(), Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(Qt::CopyAction);
        QCoreApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(at, actions, rows.get(), Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::CopyAction);
        QCoreApplication::sendEvent(view->viewport(), &drop);

        // Refused at every stage: no drop indicator, no drop.
        QVERIFY(!enter.isAccepted());
        QVERIFY(!move.isAccepted());
        QVERIFY(!drop.isAccepted());
        QCOMPARE(view->topLevelItemCount(), 2);
        QCOMPARE(view->topLevelItem(0)->childCount(), 0);
        QCOMPARE(view->topLevelItem(1)->childCount(), 0);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.key(0), QStringLiteral("E:\\Q\\D\\U\\T\\a.txt"));
        QCOMPARE(list.key(1), QStringLiteral("E:\\Q\\D\\U\\T\\b.txt"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(prompts.messages().isEmpty());
    }

    // A drag out of the list offers a copy only: a move accepted by the target would
    // take the entries out of the task.
    void dragOutOfTheListOffersACopyOnly()
    {
        TaskFilesList list;
        QCOMPARE(list.ListView1->model()->supportedDragActions(), Qt::DropActions(Qt::CopyAction));
    }

    // Every check-box change shows the entry's other path and changes the task, also for
    // an entry whose key and local path read the same (one added by AddFileToList).
    void checkBoxChangeWhereBothPathsReadTheSameChangesTheTask()
    {
        TaskFilesList list;
        list.AddFileToList(QStringLiteral("E:\\Q\\D\\U\\T\\a.txt"), QStringLiteral("/x/a.txt"));
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.key(0), QStringLiteral("E:\\Q\\D\\U\\T\\a.txt"));
        QCOMPARE(list.text(0), QStringLiteral("E:\\Q\\D\\U\\T\\a.txt"));
        QCOMPARE(list.tag(0), QStringLiteral("/x/a.txt"));
        QVERIFY(!list.isChecked(0));
        QSignalSpy changed(&list, &TaskFilesList::changed);

        list.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QCOMPARE(list.text(0), QStringLiteral("E:\\Q\\D\\U\\T\\a.txt"));
        QCOMPARE(changed.count(), 1);
        list.ListView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(list.text(0), QStringLiteral("/x/a.txt"));
        QCOMPARE(changed.count(), 2);
        // Other changes of the entry are no check-box change.
        list.ListView1->topLevelItem(0)->setToolTip(0, QStringLiteral("a.txt"));
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_MAIN(TestTaskFilesList)
#include "test_task_files_list.moc"
