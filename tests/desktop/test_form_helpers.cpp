/*
 * Tests the helpers that forms share: priority lists, the form font, list headers, minimum window
 * sizes, frame sizes, clipboard file lists and the focus check for child windows. Most tests build
 * a small widget tree, call one helper and read the result back from the widgets. The font test
 * instead builds the same tree twice and compares the helper's result with a plain parent-first
 * pass. Widgets need the QApplication that QTEST_MAIN creates, and the frame and focus tests also
 * wait for a real window to be shown or active.
 */
#include "core/common_helpers.h"
#include "desktop/clipboard_files.h"
#include "desktop/form_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QTest>

using namespace qv;

namespace {

// Asks FocusWentToOwnChildWindow each time the watched box loses the focus.
class FocusOutProbe : public QObject
{
public:
    explicit FocusOutProbe(QWidget *box)
        : m_box(box)
    {
        // An event filter sees the FocusOut before the box handles it, so the question is asked at
        // the very moment of the change. box must outlive any use of the probe, which keeps only a
        // plain pointer.
        box->installEventFilter(this);
    }
    QList<bool> answers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusOut)
            answers.append(FocusWentToOwnChildWindow(m_box));
        // The base class returns false here, so the box still receives the event and loses the
        // focus normally.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_box;
};

} // namespace

class TestFormHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillPriorityCombo_data()
    {
        QTest::addColumn<bool>("realTime");
        QTest::addColumn<int>("count");
        // Each level adds seven entries, 0 to 6. Five levels give 5 * 7 = 35, and the real-time
        // level brings it to 6 * 7 = 42.
        QTest::newRow("without real time") << false << 35;
        QTest::newRow("with real time") << true << 42;
    }
    void fillPriorityCombo()
    {
        QFETCH(bool, realTime);
        QFETCH(int, count);
        QComboBox combo;
        // An entry left from earlier must disappear. If it stayed, the count would be one too high
        // and item 0 would not be "Low 0".
        combo.addItem(QStringLiteral("stale"));
        FillPriorityCombo(&combo, realTime);
        QCOMPARE(combo.count(), count);
        QCOMPARE(combo.currentData().toString(), QStringLiteral("P22"));
        QCOMPARE(combo.currentText(), QStringLiteral("Normal 2"));
        QCOMPARE(combo.itemText(0), QStringLiteral("Low 0"));
        QCOMPARE(combo.itemData(0).toString(), QStringLiteral("P00"));
        // Keys are "P", the level and the step within it. P56 is level 5, step 6, so its index is
        // 5 * 7 + 6 = 41, the last entry. Without the real-time level it is not in the list and
        // the search gives -1.
        QCOMPARE(findPriorityKey(&combo, QStringLiteral("P56")), realTime ? 41 : -1);
    }

    void addPriorityLevels()
    {
        QComboBox combo;
        // Called on its own, the helper appends one level: "High 6" gets the key P46 from level 4
        // and step 6.
        AddPriorityLevels(&combo, 4, QStringLiteral("High"));
        QCOMPARE(combo.count(), 7);
        QCOMPARE(combo.itemText(6), QStringLiteral("High 6"));
        QCOMPARE(combo.itemData(6).toString(), QStringLiteral("P46"));
        FillPriorityCombo(nullptr, true); // no combo: nothing happens
    }

    void applyFormFont()
    {
        // Starts from a different value so that the later check proves ApplyFormFont sets the
        // charset itself.
        setDefaultCharset(99);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new QLabel(QStringLiteral("Name"));
        QFont big = label->font();
        big.setPointSize(17);
        big.setBold(true);
        label->setFont(big);
        layout->addWidget(label);
        layout->addWidget(new QCheckBox(QStringLiteral("Copy")));
        ApplyFormFont(&window);
        QCOMPARE(DefaultCharset(), qint16(0)); // windows-1252
        for (QWidget *w : window.findChildren<QWidget *>())
            QCOMPARE(w->font().family(), ProgramFontFamily);
        QCOMPARE(window.font().family(), ProgramFontFamily);
        // Only the family is replaced. A size or weight given to a single label has to survive, or
        // headings would lose their look.
        QCOMPARE(label->font().pointSize(), 17);
        QVERIFY(label->font().bold());
        ApplyFormFont(nullptr);
    }

    void applyFormFontEndsAsSettingEachWidgetAfterItsParent()
    {
        // The form font goes on children before their parents (so a parent's new font
        // is not handed down the whole tree again); every widget must end with the
        // font, and the same explicitly set properties, as when set parent first.
        auto form = [](QWidget &window) {
            // The frame sets a size, the label inside it sets italic, and the checkbox and edit
            // box set nothing. This mixes explicit and inherited font properties at several
            // depths, where the order of setting could make a difference.
            auto *frame = new QWidget(&window);
            frame->setObjectName(QStringLiteral("frame"));
            QFont big = frame->font();
            big.setPointSize(15);
            frame->setFont(big);
            auto *label = new QLabel(QStringLiteral("Name"), frame);
            label->setObjectName(QStringLiteral("label"));
            QFont italic = label->font();
            italic.setItalic(true);
            label->setFont(italic);
            (new QCheckBox(QStringLiteral("Copy"), label))->setObjectName(QStringLiteral("inner"));
            (new QLineEdit(&window))->setObjectName(QStringLiteral("edit"));
        };
        QWidget expected;
        form(expected);
        // findChildren lists a widget ahead of its own descendants, and the window is put in
        // front. The loop below thus sets each parent before its children, which is the reference
        // order.
        QList<QWidget *> parentFirst = expected.findChildren<QWidget *>();
        parentFirst.prepend(&expected);
        for (QWidget *w : std::as_const(parentFirst)) {
            QFont font = w->font();
            font.setFamily(ProgramFontFamily);
            w->setFont(font);
        }
        QWidget actual;
        form(actual);
        ApplyFormFont(&actual);

        auto compareAll = [&] {
            QCOMPARE(actual.font(), expected.font());
            for (QWidget *w : actual.findChildren<QWidget *>()) {
                // Widgets are paired by object name, so one without a name has no counterpart to
                // look up.
                if (w->objectName().isEmpty())
                    continue;
                auto *twin = expected.findChild<QWidget *>(w->objectName());
                QVERIFY(twin);
                QCOMPARE(w->font(), twin->font());
                // The resolve mask tells which properties were set explicitly and which are
                // inherited. Two fonts can look equal now and still react differently when the
                // parent's font changes, so the mask is compared as well.
                QCOMPARE(w->font().resolveMask(), twin->font().resolveMask());
                QCOMPARE(w->testAttribute(Qt::WA_SetFont), twin->testAttribute(Qt::WA_SetFont));
            }
        };
        compareAll();
        // A failed check inside the lambda returns only from the lambda, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        // A later change of the form's own font reaches the same widgets either way.
        for (QWidget *root : {static_cast<QWidget *>(&actual), static_cast<QWidget *>(&expected)}) {
            // Changing weight and size at the root makes Qt pass the font down again. A widget
            // whose explicit properties differed from its twin's would now end with a different
            // font.
            QFont bold = root->font();
            bold.setBold(true);
            bold.setPointSize(21);
            root->setFont(bold);
        }
        compareAll();
        QCOMPARE(actual.findChild<QLabel *>(QStringLiteral("label"))->font().family(), ProgramFontFamily);
    }

    // Each call flips the header between clickable and flat, so two calls restore the start state.
    // A null list counts as success.
    void flatColumnHeaderToggles()
    {
        QTreeWidget list;
        list.header()->setSectionsClickable(true);
        QVERIFY(SetFlatColumnHeader(&list));
        QVERIFY(!list.header()->sectionsClickable());
        QVERIFY(SetFlatColumnHeader(&list));
        QVERIFY(list.header()->sectionsClickable());
        QVERIFY(SetFlatColumnHeader(nullptr));
    }

    void minWindowSize()
    {
        QWidget window;
        window.setMinimumSize(10, 20);
        SetMinWindowSize(&window, 717, 533);
        QCOMPARE(window.minimumSize(), QSize(717, 533));
        // Qt holds a resize to the minimum size, so asking for 100 x 100 gives 717 x 533.
        window.resize(100, 100);
        QCOMPARE(window.size(), QSize(717, 533));
        // Were the second call to save the current minimum, removal would bring back 717 x 533
        // instead of the window's own 10 x 20.
        SetMinWindowSize(&window, 800, 600); // a second call keeps the first previous size
        RemoveMinWindowSize(&window);
        QCOMPARE(window.minimumSize(), QSize(10, 20));
        RemoveMinWindowSize(&window); // nothing kept any more
        QCOMPARE(window.minimumSize(), QSize(10, 20));
    }

    void nonClientSize()
    {
        QWidget window;
        window.resize(300, 200);
        window.show();
        // The frame is added by the window system, so its size can be compared only once the
        // window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int pixelsHigh = window.frameGeometry().height() - window.geometry().height();
        // With true the helper measures the height of the frame, converted from pixels to twips
        // and rounded. For example, 30 pixels at 15 twips each would give 450.
        QCOMPARE(GetNonClientSize(&window, true), int(std::lround(pixelsHigh * twipsPerPixelY(&window))));
        QVERIFY(GetNonClientSize(&window, false) >= 0);
        QCOMPARE(GetNonClientSize(nullptr, true), 0);
        QVERIFY(twipsPerPixelX(&window) > 0);
    }

    void clipboardFiles_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("files");
        // Paths are joined with CR LF between them and none after the last, and the blank in "a
        // b.txt" comes back unescaped.
        QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/a b.txt")),
                                                  QUrl::fromLocalFile(QStringLiteral("/home/u/c.qvf"))}
                                   << "/home/u/a b.txt\r\n/home/u/c.qvf";
        QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/x"))} << "/tmp/x";
        // A URL that is not a local file has no path to offer, so it is dropped without leaving an
        // empty line.
        QTest::newRow("remote skipped") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a")),
                                                       QUrl::fromLocalFile(QStringLiteral("/tmp/x"))}
                                        << "/tmp/x";
        QTest::newRow("no files") << QList<QUrl>{} << "";
    }
    void clipboardFiles()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, files);
        auto *data = new QMimeData;
        data->setUrls(urls);
        QCOMPARE(ClipboardFilesFrom(data), files);
        // The clipboard takes ownership of data, which is why it is created with new and not
        // deleted here.
        QApplication::clipboard()->setMimeData(data);
        QCOMPARE(GetClipboardFiles(), files);
    }

    void clipboardWithTextOnly()
    {
        // Text that looks like a path is not a file list; only URLs count.
        QApplication::clipboard()->setText(QStringLiteral("/home/u/a.txt"));
        QCOMPARE(GetClipboardFiles(), QString());
        QCOMPARE(ClipboardFilesFrom(nullptr), QString());
    }

    // A press on a child window's title bar gives that window the focus for a moment; a
    // move to anything else, another child window included, is a real move. Asked when
    // the box loses the focus, as the checks on leaving a box ask.
    void focusWentToOwnChildWindow()
    {
        QMdiArea area;
        auto *box = new QLineEdit;
        auto *other = new QLineEdit;
        QMdiSubWindow *own = area.addSubWindow(box);
        QMdiSubWindow *another = area.addSubWindow(other);
        area.show();
        // Qt delivers focus events only within the active window, so without this the probe would
        // never be asked.
        QApplication::setActiveWindow(&area);
        QVERIFY(QTest::qWaitForWindowActive(&area));
        FocusOutProbe probe(box);

        for (QWidget *target : {static_cast<QWidget *>(own), static_cast<QWidget *>(another),
                                static_cast<QWidget *>(other)}) {
            box->setFocus();
            QCOMPARE(QApplication::focusWidget(), box);
            // Drops what the previous round left, so the comparison below also proves that the
            // question was asked exactly once for this move.
            probe.answers.clear();
            target->setFocus(Qt::MouseFocusReason);
            QCOMPARE(probe.answers, QList<bool>{target == own});
        }
        QVERIFY(!FocusWentToOwnChildWindow(nullptr));
    }
};

QTEST_MAIN(TestFormHelpers)
#include "test_form_helpers.moc"
