// The report viewer: lines as a text box shows them, the end of a long report at once
// and the rest read in slices, the caret, the selection and the keyboard.

#include "main_window/job_monitor/report_text.h"
#include "main_window/job_monitor/report_view.h"
#include "test_files.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace qv;

namespace {

// A report of `lines` numbered lines ending in "\r\n", as the server writes them.
QByteArray numberedReport(int lines)
{
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i)
        bytes += "Step output line " + QByteArray::number(i).rightJustified(7, '0') + "\r\n";
    return bytes;
}

QString plain(QByteArray bytes)
{
    return QString::fromLatin1(bytes.replace("\r\n", "\n"));
}

// A report read as the share reads one: its read number `waitingRead` waits in a nested
// event loop, in which a timer does `during` (what the job monitor's refresh tick or a
// deferred delete does while a real share call waits). `log` tells when the read
// returned and when the source went.
class WaitingReportSource final : public ReportSource
{
public:
    WaitingReportSource(QByteArray bytes, int waitingRead, std::function<void()> during,
                        std::shared_ptr<QStringList> log)
        : m_bytes(std::move(bytes))
        , m_waitingRead(waitingRead)
        , m_during(std::move(during))
        , m_log(std::move(log))
    {
    }
    ~WaitingReportSource() override { *m_log << QStringLiteral("source gone"); }

    qint64 size() override { return m_bytes.size(); }
    bool readAt(qint64 offset, qint64 count, QByteArray &out) override
    {
        if (++m_reads == m_waitingRead) {
            const std::shared_ptr<QStringList> log = m_log; // the source may be gone after the wait
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                m_during();
                loop.quit();
            });
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            *log << QStringLiteral("read returned");
        }
        out = m_bytes.mid(offset, count);
        return true;
    }

private:
    QByteArray m_bytes;
    int m_waitingRead;
    int m_reads = 0;
    std::function<void()> m_during;
    std::shared_ptr<QStringList> m_log;
};

} // namespace

class TestReportView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<QFile> fileWith(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("report.txt"));
        if (!test::writeAll(path, bytes))
            return nullptr;
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        return file;
    }

    static void finish(ReportView &view)
    {
        while (view.isLoading())
            view.loadNextSlice();
    }

private Q_SLOTS:
    void linesAsATextBoxShowsThem_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("longest");
        QTest::newRow("empty") << QList<QByteArray>{} << QStringList{""} << 0;
        QTest::newRow("CRLF lines") << QList<QByteArray>{"one\r\ntwo\r\n"} << QStringList{"one", "two", ""} << 3;
        QTest::newRow("no final line end") << QList<QByteArray>{"one\nthree"} << QStringList{"one", "three"} << 5;
        QTest::newRow("line end split between pieces")
            << QList<QByteArray>{"one\r", "\ntwo", "\r", "\n"} << QStringList{"one", "two", ""} << 3;
        QTest::newRow("empty lines") << QList<QByteArray>{"\r\n\n"} << QStringList{"", "", ""} << 0;
        QTest::newRow("a lone CR stays") << QList<QByteArray>{"a\rb\n"} << QStringList{"a\rb", ""} << 3;
    }
    void linesAsATextBoxShowsThem()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, lines);
        QFETCH(int, longest);
        ReportText text;
        for (const QByteArray &piece : pieces)
            text.append(piece);
        QStringList got;
        for (qsizetype i = 0; i < text.lineCount(); ++i)
            got << text.line(i);
        QCOMPARE(got, lines);
        QCOMPARE(text.longestLine(), qsizetype(longest));
        QCOMPARE(text.toPlainText(), lines.join(u'\n'));
    }

    void textIsDecodedInTheAnsiCodePage()
    {
        ReportText text;
        text.append("Gr\xFC\xDF" "e \x80\r\n");
        QCOMPARE(text.line(0), QStringLiteral(u"Grüße €"));
        QCOMPARE(text.text(0, 2, 1, 0), QStringLiteral(u"üße €\n"));
    }

    void aShortReportIsShownAtOnceWithTheCaretAtItsEnd()
    {
        ReportView view;
        view.resize(400, 200);
        const QByteArray bytes = numberedReport(100);
        view.showFile(fileWith(bytes), qint64(1) << 30, QStringLiteral("failed"));
        QVERIFY(!view.isLoading());
        QCOMPARE(view.toPlainText(), plain(bytes));
        QCOMPARE(view.caretPosition(), view.toPlainText().size());
        QCOMPARE(view.firstVisibleLine() + view.visibleLineCount(), int(view.lineCount()));
    }

    void aLongReportShowsItsEndFirstAndReadsTheRestInSlices()
    {
        ReportView view;
        view.resize(400, 200);
        // 5.2 MB: more than one slice after the first screen.
        const QByteArray bytes = numberedReport(200000);
        QSignalSpy finished(&view, &ReportView::loadFinished);
        view.showFile(fileWith(bytes), qint64(1) << 30, QStringLiteral("failed"));

        // At once: the end, with the caret after the last line, and no more than the
        // first screen's worth of lines.
        QVERIFY(view.isLoading());
        QVERIFY(view.lineCount() < 20000);
        QCOMPARE(view.caretLine(), view.lineCount() - 1);
        QVERIFY(view.toPlainText().endsWith(QStringLiteral("Step output line 0200000\n")));
        QCOMPARE(view.firstVisibleLine() + view.visibleLineCount(), int(view.lineCount()));

        // The user moves up into the shown end while the rest loads: from the empty
        // last line to the line of step output 199999.
        QTest::keyClick(&view, Qt::Key_Up);
        QTest::keyClick(&view, Qt::Key_Up);
        QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(view.selectedText(), QStringLiteral("Step output line 0199999"));

        view.loadNextSlice();
        QVERIFY(view.isLoading());
        finish(view);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(view.lineCount(), qsizetype(200001));
        QCOMPARE(view.toPlainText(), plain(bytes));
        // Caret, selection and screen stay on the same lines of the whole report.
        QCOMPARE(view.caretLine(), qsizetype(199998));
        QCOMPARE(view.selectedText(), QStringLiteral("Step output line 0199999"));
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(view.selectedText(), QStringLiteral("Step output line 0200000"));
        QVERIFY(view.firstVisibleLine() > 199900);
    }

    void aReportBeyondTheBoundShowsItsEndAndSaysSo_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("short") << 5000;  // read at once
        QTest::newRow("long") << 400000; // read in slices
    }
    void aReportBeyondTheBoundShowsItsEndAndSaysSo()
    {
        QFETCH(int, lines);
        ReportView view;
        const QByteArray bytes = numberedReport(lines);
        const qint64 bound = bytes.size() / 2 + 10; // cuts a line
        view.showFile(fileWith(bytes), bound, QStringLiteral("failed"));
        finish(view);
        const QString text = view.toPlainText();
        const qsizetype keptLines = (bytes.size() / 2) / 26; // whole 26-byte lines in the bound
        const qint64 skipped = bytes.size() - keptLines * 26;
        QCOMPARE(text.section(u'\n', 0, 0),
                 QStringLiteral("[The first %1 bytes of this report are not shown.]").arg(skipped));
        QCOMPARE(text.section(u'\n', 1), plain(bytes.right(keptLines * 26)));
    }

    void messagesReplaceTheReportAndStopALoad()
    {
        ReportView view;
        view.showFile(fileWith(numberedReport(200000)), qint64(1) << 30, QStringLiteral("failed"));
        QVERIFY(view.isLoading());
        view.setPlainText(QStringLiteral(u"File \\\\SRV\\x\\Grüße.txt needed for screen diagnostic is not available!"));
        QVERIFY(!view.isLoading());
        QCOMPARE(view.toPlainText(),
                 QStringLiteral(u"File \\\\SRV\\x\\Grüße.txt needed for screen diagnostic is not available!"));
        QCOMPARE(view.caretPosition(), 0);
        view.clear();
        QCOMPARE(view.toPlainText(), QString());
        view.moveToEnd();
        QCOMPARE(view.caretPosition(), 0);
    }

    void aViewChangedWhileItsReportIsReadKeepsTheChange_data()
    {
        QTest::addColumn<int>("waitingRead");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QString>("change");
        const qint64 all = qint64(1) << 30;
        const qint64 cut = 4'500'000; // read in slices, the first line cut
        // Read 1 shows the end, read 2 looks for the first whole line of a report cut
        // at the bound, or reads the first slice of a whole one.
        for (const QString change : {QStringLiteral("clear"), QStringLiteral("other report"), QStringLiteral("delete")}) {
            QTest::addRow("%s while the end is read", qPrintable(change)) << 1 << all << change;
            QTest::addRow("%s while a slice is read", qPrintable(change)) << 2 << all << change;
            QTest::addRow("%s while the cut line is looked for", qPrintable(change)) << 2 << cut << change;
            QTest::addRow("%s while the last slice is read", qPrintable(change)) << 3 << all << change;
        }
    }
    void aViewChangedWhileItsReportIsReadKeepsTheChange()
    {
        QFETCH(int, waitingRead);
        QFETCH(qint64, bound);
        QFETCH(QString, change);
        auto *view = new ReportView;
        const QPointer<ReportView> alive(view);
        const auto cleanup = qScopeGuard([&] { delete alive.data(); });
        view->resize(400, 200);
        const QByteArray other = "Another job's report\r\n";
        std::unique_ptr<QFile> otherFile = fileWith(other);
        auto log = std::make_shared<QStringList>();
        auto during = [&] {
            if (change == QLatin1String("clear"))
                view->clear();
            else if (change == QLatin1String("other report"))
                view->showFile(std::move(otherFile), bound, QStringLiteral("failed"));
            else
                delete view;
        };
        // 5.2 MB: the end, then two slices.
        view->showSource(std::make_unique<WaitingReportSource>(numberedReport(200000), waitingRead, during, log),
                         bound, QStringLiteral("failed"));
        QTRY_VERIFY(!alive || !alive->isLoading());

        // The source outlived its read, and the change is what the view shows.
        QCOMPARE(*log, (QStringList{QStringLiteral("read returned"), QStringLiteral("source gone")}));
        if (change == QLatin1String("delete")) {
            QVERIFY(!alive);
            return;
        }
        QCOMPARE(view->toPlainText(), change == QLatin1String("clear") ? QString() : plain(other));
    }

    void aSliceAskedForWhileItIsReadIsNotReadTwice()
    {
        ReportView view;
        const QByteArray bytes = numberedReport(200000);
        auto log = std::make_shared<QStringList>();
        // While the first slice waits, the load's timer (or anyone) asks for the next one.
        view.showSource(std::make_unique<WaitingReportSource>(bytes, 2, [&] { view.loadNextSlice(); }, log),
                        qint64(1) << 30, QStringLiteral("failed"));
        finish(view);
        QCOMPARE(view.toPlainText(), plain(bytes));
    }

    void aFileThatCannotBeReadShowsTheFailureText()
    {
        ReportView view;
        view.showFile(nullptr, 1000, QStringLiteral("not available"));
        QCOMPARE(view.toPlainText(), QStringLiteral("not available"));
    }

    void aFontSetWhileHiddenSizesTheScrollBarsWhenShown()
    {
        // A hidden view takes a new font without measuring it; showing it brings the
        // scroll bars to the new line height.
        ReportView view;
        view.resize(400, 200);
        view.setPlainText(plain(numberedReport(100)));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.hide();
        QFont big = view.font();
        big.setPixelSize(40);
        view.setFont(big);
        view.show();
        const int page = view.viewport()->height() / QFontMetrics(big).lineSpacing();
        QCOMPARE(view.verticalScrollBar()->pageStep(), std::max(1, page));
        QCOMPARE(view.verticalScrollBar()->maximum(), 101 - std::max(1, page));
    }

    void caretSelectionAndCopy()
    {
        ReportView view;
        view.resize(400, 200);
        view.showFile(fileWith("alpha\r\nbeta\r\ngamma\r\n"), 1000, QString());
        view.moveToStart();
        QCOMPARE(view.caretPosition(), 0);
        QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view.selectedText(), QStringLiteral("alpha\nb"));
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view.caretPosition(), view.toPlainText().size());
        QCOMPARE(view.selectedText(), QString());
        view.selectAll();
        QCOMPARE(view.selectedText(), QStringLiteral("alpha\nbeta\ngamma\n"));
        // A click puts the caret where it points.
        const QPoint second(6, view.fontMetrics().lineSpacing() + 2);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(view.caretLine(), qsizetype(1));
        QCOMPARE(view.selectedText(), QString());
    }
};

QTEST_MAIN(TestReportView)
#include "test_report_view.moc"
