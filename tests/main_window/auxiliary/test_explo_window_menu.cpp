// The opened-files list and the Window menu of a loaded main window on fake child
// windows: activating, the pop-up, dragging out and dropping in, arranging, closing.

#include "explo_test.h"
#include "main_window/frame/main_panes.h"
#include "main_window/window_list/opened_files_list.h"
#include "main_window/window_list/window_arrangement.h"
#include "recording_prompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

using namespace qv;

// Each test starts from a freshly loaded window and reads results from two sides: the window's own
// list and MDI area, and the child fakes that m_factory hands out. Documents and tasks sit in
// separate lists in the factory, each indexed in the order opened, so documents[1] is the second
// document even if a task was opened in between. The factory's pointers turn null once a child is
// destroyed, which is how the tests see that a window has closed.
class TestExploWindowMenu : public test::ExploTest
{
    Q_OBJECT

private:
    // One folder serves all test functions, because QTest runs them on the same object. Files such
    // as a.txt are therefore rewritten by later tests, not created in a clean folder.
    QTemporaryDir m_dir;

    // Returns the full path of a one-byte file, or an empty string when it cannot be opened for
    // writing. The QFile closes on return, so the content is on disk before the caller opens the
    // path.
    QString makeFile(const QString &name)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("x");
        return path;
    }
    // These accessors ask the window again on every call, since unloadWindow() destroys it after
    // each test and a stored pointer would dangle.
    QTreeWidget *list() const { return m_window->panes().ListView3; }
    QMdiArea *area() const { return m_window->panes().mdiArea; }
    OpenedFilesList &opened() const { return m_window->openedFiles(); }
    // Finds the first top-level entry whose first column equals the text. A null result is
    // meaningful: the closing tests use it to show that an entry has gone.
    QTreeWidgetItem *entry(const QString &text) const
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            if (list()->topLevelItem(i)->text(0) == text)
                return list()->topLevelItem(i);
        return nullptr;
    }
    QAction *action(const char *name) const { return m_window->commands().action(QString::fromLatin1(name)); }
    // Unwraps the QMdiSubWindow frame to reach the child inside, which is the object the factory
    // recorded. Null when no child window is active.
    QWidget *activeWidget() const { return area()->activeSubWindow() ? area()->activeSubWindow()->widget() : nullptr; }
    // The viewport point of an entry.
    QPoint pointOf(const QTreeWidgetItem *item) const { return list()->visualItemRect(item).center(); }

private Q_SLOTS:
    // The window is sized, shown and exposed before a test runs, because the mouse tests take
    // click points from visualItemRect(), which needs a list that has been laid out.
    void init()
    {
        QVERIFY(m_dir.isValid());
        loadWindow(true);
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The runner is static and outlives the test, while the lambdas installed below capture
        // locals by reference. Resetting it keeps a later pop-up from calling into a finished
        // test.
        OpenedFilesList::setPopupRunner(nullptr);
        unloadWindow();
    }

    void clickBringsTheWindowToTheFront()
    {
        const QString a = makeFile(QStringLiteral("a.txt"));
        const QString b = makeFile(QStringLiteral("b.qvf"));
        m_window->LoadNewDoc(a);
        m_window->LoadNewJob(b);
        // The window opened last is the active one, so the click on a.txt below has something to
        // change.
        QCOMPARE(activeWidget(), m_factory.tasks[0].data());
        QCOMPARE(m_window->ToolInt(), quint8(avTask));

        // Selection and handler are driven separately here: the current item is set first because
        // the handler is called directly, without a mouse event to select the entry.
        list()->setCurrentItem(entry(QStringLiteral("a.txt")));
        opened().ListView3_Click();
        QCOMPARE(activeWidget(), m_factory.documents[0].data());
        // StackingOrder lists windows from bottom to top, so the last one is in front.
        QCOMPARE(area()->subWindowList(QMdiArea::StackingOrder).last()->widget(), m_factory.documents[0].data());
        QCOMPARE(m_window->ToolInt(), quint8(avDocument));

        // Through the list itself, as the user's click.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, pointOf(entry(QStringLiteral("b.qvf"))));
        QCOMPARE(activeWidget(), m_factory.tasks[0].data());
        QCOMPARE(m_window->ToolInt(), quint8(avTask));
    }

    void rightButtonPopsUpTheWindowMenuForTheItemUnderThePointer()
    {
        m_window->LoadNewDoc(makeFile(QStringLiteral("a.txt")));
        m_window->LoadNewDoc(makeFile(QStringLiteral("b.txt")));
        QStringList menus;
        QList<bool> popupFlags;
        // Takes the place of showing the menu, which would otherwise wait for the user.
        // ListPopup() is sampled inside the runner because the flag holds only while the menu is
        // up; after the press it must be false again.
        OpenedFilesList::setPopupRunner([&](QMenu &menu, const QPoint &) {
            menus << menu.objectName();
            popupFlags << opened().ListPopup();
        });
        QTest::mousePress(list()->viewport(), Qt::RightButton, {}, pointOf(entry(QStringLiteral("a.txt"))));
        QCOMPARE(menus, QStringList{QStringLiteral("mnuWindow")});
        QCOMPARE(popupFlags, QList<bool>{true});
        QVERIFY(!opened().ListPopup());
        QCOMPARE(list()->currentItem(), entry(QStringLiteral("a.txt")));

        // Empty space keeps the selection.
        opened().ListView3_MouseDown(Qt::RightButton, QPoint(5, list()->viewport()->height() - 3));
        QCOMPARE(menus.size(), 2);
        QCOMPARE(list()->currentItem(), entry(QStringLiteral("a.txt")));
    }

    void closeFromThePopupClosesTheRightClickedWindow()
    {
        m_window->LoadNewDoc(makeFile(QStringLiteral("a.txt")));
        m_window->LoadNewDoc(makeFile(QStringLiteral("b.txt")));
        // Shows that the pop-up's Close takes its own route: the count must stay 0, as File >
        // Close would act on the active window instead of the clicked entry.
        QSignalSpy fileClose(action("mnuFileClose"), &QAction::triggered);
        OpenedFilesList::setPopupRunner([&](QMenu &, const QPoint &) { action("mnuWindowClose")->trigger(); });
        QPointer<QWidget> a = m_factory.documents[0].data();
        // b.txt was opened last and is active, so only the right-clicked entry can explain why
        // a.txt is the one that closes.
        opened().ListView3_MouseDown(Qt::RightButton, pointOf(entry(QStringLiteral("a.txt"))));
        // Gone at once, its entry with it.
        QVERIFY(!a);
        QVERIFY(!entry(QStringLiteral("a.txt")));
        QVERIFY(m_factory.documents[1]);
        QCOMPARE(fileClose.count(), 0);
    }

    void closeFromTheMenuBarIsFileClose()
    {
        m_window->LoadNewDoc(makeFile(QStringLiteral("a.txt")));
        m_window->LoadNewDoc(makeFile(QStringLiteral("b.txt")));
        // Makes the list's entry (a.txt) and the active window (b.txt) differ. Setting the current
        // item alone does not activate its window.
        list()->setCurrentItem(entry(QStringLiteral("a.txt")));
        QVERIFY(action("mnuFileClose")->isEnabled());
        action("mnuWindowClose")->trigger();
        // File > Close closes the active window (the last opened), not the list's entry.
        QVERIFY(!m_factory.documents[1]);
        QVERIFY(m_factory.documents[0]);
        QVERIFY(!entry(QStringLiteral("b.txt")));

        // The same in the explorer view, where File > Close itself is disabled.
        m_window->Toolbar5_ButtonClick(QStringLiteral("Folders"));
        QVERIFY(!action("mnuFileClose")->isEnabled());
        action("mnuWindowClose")->trigger();
        QVERIFY(!m_factory.documents[0]);
        QCOMPARE(list()->topLevelItemCount(), 0);
    }

    void closeAllLeavesTheWindowWhoseUserCancels()
    {
        m_window->LoadNewDoc(makeFile(QStringLiteral("a.txt")));
        m_window->LoadNewDoc(makeFile(QStringLiteral("b.txt")));
        m_window->LoadNewJob(makeFile(QStringLiteral("c.qvf")));
        // Makes this fake refuse to close, as if the user had cancelled.
        m_factory.documents[1]->keepOpen = true;
        // The result is true even though one window stays open, so it does not tell whether all of
        // them closed.
        QVERIFY(opened().CloseAllEditors());
        // Retries while events are processed, since the closed children may be destroyed only
        // after the call has returned.
        QTRY_VERIFY(!m_factory.documents[0] && !m_factory.tasks[0]);
        QVERIFY(m_factory.documents[1]);
        // The refusing window is asked once and not again when the others have gone.
        QCOMPARE(m_factory.documents[1]->closeRequests, 1);
        QCOMPARE(list()->topLevelItemCount(), 1);
        QCOMPARE(list()->topLevelItem(0)->text(0), QStringLiteral("b.txt"));
    }

    void draggingAnItemOutOffersItsFile()
    {
        // The space in the name checks that the path survives the conversion to a URL and back.
        const QString a = makeFile(QStringLiteral("a b.txt"));
        m_window->LoadNewDoc(a);
        // The caller owns the returned data; the unique_ptr frees it.
        std::unique_ptr<QMimeData> data(opened().ListView3_OLEStartDrag());
        QVERIFY(data);
        QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(a)});
    }

    // A window without a file has only a name like "Document 1": handed over as a
    // relative name, the receiving program would resolve it in its own folder.
    void aWindowWithoutAFileOffersNothing()
    {
        m_window->LoadNewDoc();
        QCOMPARE(list()->currentItem()->text(0), QStringLiteral("Document 1"));
        QVERIFY(!opened().ListView3_OLEStartDrag());
    }

    void droppedFilesOpenInOrder()
    {
        // The upper-case QVF shows that the choice between task and document ignores the case of
        // the extension.
        const QList<QUrl> urls = {QUrl::fromLocalFile(makeFile(QStringLiteral("one.txt"))),
                                  QUrl::fromLocalFile(makeFile(QStringLiteral("two.QVF"))),
                                  QUrl::fromLocalFile(makeFile(QStringLiteral("three.rtf")))};
        QMimeData data;
        data.setUrls(urls);
        // Events go straight to the viewport, where a list receives its drags. They only point to
        // the mime data, so it has to outlive both.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(list()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(list()->viewport(), &drop);
        QCOMPARE(m_factory.documents.size(), 2);
        // urls[1] became the task, so the documents hold urls[0] and urls[2].
        QCOMPARE(m_factory.documents[0]->key(), urls[0].toLocalFile());
        QCOMPARE(m_factory.documents[1]->key(), urls[2].toLocalFile());
        QCOMPARE(m_factory.tasks.size(), 1);
        QCOMPARE(m_factory.tasks[0]->key(), urls[1].toLocalFile());
    }

    void droppedTextIsIgnored()
    {
        QMimeData data;
        // Text that looks like a path carries no URL, and only URLs are opened.
        data.setText(QStringLiteral("/etc/passwd"));
        opened().ListView3_OLEDragDrop(&data);
        QVERIFY(m_factory.documents.isEmpty());
    }

    void pasteFilesFromTheClipboard()
    {
        const QString a = makeFile(QStringLiteral("pasted.txt"));
        // Allocated with new because the clipboard takes ownership of it.
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(a)});
        QApplication::clipboard()->setMimeData(data);
        opened().mnuWindowPaste_Click();
        QCOMPARE(m_factory.documents.size(), 1);
        QCOMPARE(m_factory.documents[0]->key(), a);

        // The same path as plain text replaces the URLs, so the second paste leaves the count at
        // 1.
        QApplication::clipboard()->setText(a);
        opened().mnuWindowPaste_Click();
        QCOMPARE(m_factory.documents.size(), 1);
    }

    void arrangementsPlaceTheChildren()
    {
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            m_window->LoadNewDoc(makeFile(QString::fromLatin1(name)));
        // Front window first, the order in which tiles are handed out. It is taken once, before
        // arranging, so that index i means the same window in both tilings.
        const QList<QMdiSubWindow *> front = [this] {
            QList<QMdiSubWindow *> l;
            const auto stack = area()->subWindowList(QMdiArea::StackingOrder);
            for (auto it = stack.crbegin(); it != stack.crend(); ++it)
                l << *it;
            return l;
        }();
        const QRect viewport = area()->viewport()->rect();

        action("mnuWindowTileHorizontal")->trigger();
        QList<QRect> expected = TileRects(3, viewport, TileDirection::Horizontal);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(front[i]->geometry(), expected[i]);
        // Checked without TileRects: three horizontal tiles are stacked, so each spans the full
        // width. The vertical case below does the same with the height.
        QCOMPARE(front[0]->width(), viewport.width());

        action("mnuWindowTileVertical")->trigger();
        expected = TileRects(3, viewport, TileDirection::Vertical);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(front[i]->geometry(), expected[i]);
        QCOMPARE(front[0]->height(), viewport.height());

        action("mnuWindowCascade")->trigger();
        // Cascaded: each window a step right of and below the one behind it.
        const auto creation = area()->subWindowList(QMdiArea::StackingOrder);
        // The list runs from back to front, so window i - 1 lies directly behind window i.
        for (int i = 1; i < creation.size(); ++i) {
            QVERIFY(creation[i]->x() > creation[i - 1]->x());
            QVERIFY(creation[i]->y() > creation[i - 1]->y());
        }
    }

    void windowOpenIsFileOpen()
    {
        // Has to exist before the action is triggered, so that the file dialog is recorded instead
        // of shown.
        test::RecordingPrompts prompts;
        action("mnuWindowOpen")->trigger();
        QCOMPARE(prompts.prompts().size(), 1);
        QCOMPARE(prompts.prompts().first().kind, test::RecordingPrompts::Kind::OpenFile);
        QCOMPARE(prompts.prompts().first().text, QStringLiteral("Open"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestExploWindowMenu)
#include "test_explo_window_menu.moc"
