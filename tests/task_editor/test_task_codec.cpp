// The pure conversions of the task editor: schedule string, running time, step
// environment, names and number boxes, and the layout rules in twips.

#include "task_editor/task_codec.h"
#include "task_editor/task_layout.h"

#include <QTest>

// Qt Test needs a declared metatype for each column type, and clientMinimum uses this struct as a
// column. The macro specialises a template of Qt's in the global namespace, so it stays outside
// any namespace block and names the type in full.
Q_DECLARE_METATYPE(qv::TaskControlMinimums)

using namespace qv;

// Qt Test finds the private slots through the meta-object and runs each as a test, so a new slot
// needs no registration. A slot ending in _data is not a test itself: it fills the table for the
// slot of the same name, which then runs once per row and reads its cells with QFETCH. Column
// names and types must match between the two. A failed QCOMPARE or QVERIFY returns from the slot,
// so later checks can rely on earlier ones.
class TestTaskCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scheduleStringIsBuiltByPosition()
    {
        ScheduleValues v;
        v.repeatCount = QStringLiteral("3");
        // The first and last day test both ends of the 31 day columns. Counting from 0, the repeat
        // count fills columns 0 to 3, so day index 0 lands in column 4 and index 30 in column 34,
        // directly before the first weekday in column 35.
        v.monthDays[0] = v.monthDays[30] = true;
        v.weekDays[0] = true;
        v.hours = QStringLiteral("1");
        v.minutes = QStringLiteral("30");
        v.dayType = QStringLiteral("WD");
        const QString s = BuildTaskRepeat(v);
        // The two adjacent X are the 31st day and the first weekday. The six blanks are the other
        // weekdays, followed by hours, minutes and day type: 4 + 31 + 7 + 2 + 2 + 2 = 48
        // characters. Hours "1" is padded to "01" so that the columns after it keep their place.
        QCOMPARE(s, QStringLiteral("0003X") + QString(29, u' ') + QStringLiteral("XX      0130WD"));
        QCOMPARE(s.size(), 48);
    }

    void emptyBoxesGiveZeros()
    {
        ScheduleValues v;
        v.repeatCount.clear();
        v.hours.clear();
        v.minutes.clear();
        // The 38 blanks are the 31 month days and 7 weekdays, all unset. The day type is not
        // touched here, so the ED at the end comes from a ScheduleValues left at its default.
        QCOMPARE(BuildTaskRepeat(v), QStringLiteral("0000") + QString(38, u' ') + QStringLiteral("0000ED"));
    }

    void scheduleStringIsReadByPosition()
    {
        // 4 digits and 31 blanks put the X in column 35, the first weekday. One blank fewer would
        // make it the last day of the month, which the loop over monthDays below would catch.
        const QString s = QStringLiteral("0003") + QString(31, u' ') + QStringLiteral("X      0130WD");
        const ScheduleValues v = ParseTaskRepeat(s);
        QCOMPARE(v.repeatCount, QStringLiteral("3"));
        QVERIFY(v.weekDays[0]);
        for (int i = 1; i < 7; ++i)
            QVERIFY(!v.weekDays[i]);
        for (bool d : v.monthDays)
            QVERIFY(!d);
        // The two-digit fields come back with their padding, while the repeat count above loses
        // its leading zeros.
        QCOMPARE(v.hours, QStringLiteral("01"));
        QCOMPARE(v.minutes, QStringLiteral("30"));
        QCOMPARE(v.dayType, QStringLiteral("WD"));
    }

    void scheduleRoundTrip()
    {
        ScheduleValues v;
        v.repeatCount = QStringLiteral("12");
        v.monthDays[14] = true;
        v.weekDays[6] = true;
        // Hours and minutes have two digits here because a one-digit value would not survive the
        // trip: "1" is written as "01" and read back as "01".
        v.hours = QStringLiteral("23");
        v.minutes = QStringLiteral("59");
        // Three letters make the string 49 characters long, so the reader must take the day type
        // up to the end and not a fixed two characters.
        v.dayType = QStringLiteral("SSH");
        ScheduleValues back = ParseTaskRepeat(BuildTaskRepeat(v));
        QCOMPARE(back, v);
    }

    void maxTime_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QTime>("shown");
        // 1 * 3600 + 2 * 60 + 5 = 3725 seconds.
        QTest::newRow("3725") << "3725" << true << QTime(1, 2, 5);
        QTest::newRow("zero") << "0" << true << QTime(0, 0, 0);
        QTest::newRow("empty is zero") << "" << true << QTime(0, 0, 0);
        QTest::newRow("last second of the day") << "86399" << true << QTime(23, 59, 59);
        // 86400 seconds would be 24:00:00, which QTime cannot hold, so the range ends one second
        // earlier. In the refused rows the shown column is a mere filler and is not compared.
        QTest::newRow("24 hours") << "86400" << false << QTime();
        QTest::newRow("more") << "100000" << false << QTime();
        QTest::newRow("negative") << "-1" << false << QTime();
        QTest::newRow("no number") << "1h" << false << QTime();
    }
    void maxTime()
    {
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        QFETCH(QTime, shown);
        const std::optional<QTime> t = ParseMaxTime(stored);
        // This must come before the dereference below: if the parser refuses a value the row
        // accepts, the slot ends here and the empty optional is not read.
        QCOMPARE(t.has_value(), accepted);
        if (accepted) {
            QCOMPARE(*t, shown);
            // Writing gives the stored text back, except that an empty value, read as midnight, is
            // written as "0".
            QCOMPARE(BuildMaxTime(*t), stored.isEmpty() ? QStringLiteral("0") : stored);
        }
    }

    void stepNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        // Two digits are a minimum width, not a limit: 0 and 7 are padded, 123 and 32767 keep all
        // their digits.
        QTest::newRow("task") << 0 << "00";
        QTest::newRow("one digit") << 7 << "07";
        QTest::newRow("two digits") << 12 << "12";
        QTest::newRow("three digits") << 123 << "123";
        QTest::newRow("highest") << 32767 << "32767";
        // The sign stands before the padded digits, not in place of one of them.
        QTest::newRow("negative one digit") << -7 << "-07";
        QTest::newRow("negative two digits") << -12 << "-12";
    }
    void stepNumbers()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(FormatStepNumInEF(number), text);
    }

    void taskNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fine");
        QTest::newRow("plain") << "NewTask" << true;
        QTest::newRow("dollar and at") << "$a@b" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        // The names "." and ".." are refused as whole names, not because of the dots in them, so
        // three dots pass.
        QTest::newRow("three dots") << "..." << true;
        // Each of the nine characters gets its own row, named after the string itself, so a
        // failure shows which character slipped through.
        for (const char *bad : {"a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"})
            QTest::newRow(bad) << QString::fromLatin1(bad) << false;
        QTest::newRow("tab") << "a\tb" << false;
        // A hex escape takes in every hex digit that follows it, so \x7f has to stand last in the
        // literal.
        QTest::newRow("delete") << QStringLiteral("a\x7f") << false;
    }
    void taskNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, fine);
        // TaskNameProblem returns a text describing the problem; an empty text means the name is
        // accepted.
        QCOMPARE(TaskNameProblem(name).isEmpty(), fine);
    }

    void digitsOnly()
    {
        QCOMPARE(DigitsOnly(QStringLiteral("1a2b"), 4), QStringLiteral("12"));
        // The second argument caps the number of digits, and the leading ones are kept.
        QCOMPARE(DigitsOnly(QStringLiteral("123456"), 4), QStringLiteral("1234"));
        QCOMPARE(DigitsOnly(QStringLiteral("abc"), 2), QString());
    }

    // ---- layout -------------------------------------------------------------------

    void minimumSize_data()
    {
        QTest::addColumn<int>("outerWidth");
        QTest::addColumn<int>("outerHeight");
        QTest::addColumn<QSize>("leastClient");
        QTest::addColumn<QSize>("expected");
        // A default QSize is invalid, with -1 for both sides, so in these rows the pages ask for
        // nothing and the design's least of 8500 x 5995 outside applies. Width and height are
        // raised independently: here the 9000 stays.
        QTest::newRow("too narrow") << 6000 << 9000 << QSize() << QSize(8500, 9000);
        QTest::newRow("too low") << 9000 << 3000 + 400 << QSize() << QSize(9000, 5595 + 400);
        QTest::newRow("both") << 100 << 100 << QSize() << QSize(8500, 5995);
        QTest::newRow("large enough") << 12000 << 9000 << QSize() << QSize(12000, 9000);
        // The pages need a client of 11000 x 7000 with the window's font.
        QTest::newRow("pages need more") << 9000 << 6000 << QSize(11000, 7000) << QSize(11120, 7400);
        QTest::newRow("more than the pages need") << 12000 << 9000 << QSize(11000, 7000) << QSize(12000, 9000);
        // 5000 x 3000 would make a window of 5120 x 3400, below the design, so the design's least
        // wins.
        QTest::newRow("pages need less than the design") << 100 << 100 << QSize(5000, 3000) << QSize(8500, 5995);
    }
    void minimumSize()
    {
        QFETCH(int, outerWidth);
        QFETCH(int, outerHeight);
        QFETCH(QSize, leastClient);
        QFETCH(QSize, expected);
        TaskLayoutInput in;
        in.outerWidth = outerWidth;
        in.outerHeight = outerHeight;
        in.nonClientHeight = 400;
        // The window's side borders reach the layout as the difference between outer and client
        // width. These 120 are why a client of 11000 needs an outer width of 11120.
        in.scaleWidth = outerWidth - 120;
        in.leastClient = leastClient;
        QCOMPARE(LayoutTaskWindow(in).outerSize, expected);
    }

    void pages_data()
    {
        QTest::addColumn<int>("scaleWidth");
        QTest::addColumn<int>("clientHeight");
        QTest::addColumn<QRect>("page");
        QTest::addColumn<int>("listHeight");
        QTest::addColumn<int>("listTop");
        // Tool bar 400 high: the separator lies at 500, the pages start at 600.
        QTest::newRow("client width 10000") << 10000 << 7000 << QRect(50, 600, 9900, 6400) << 1600 << 4700;
        QTest::newRow("page 6000 high") << 10000 << 6600 << QRect(50, 600, 9900, 6000) << 1500 << 4400;
        // 8380 x 5595 is exactly the least client, so the layout does not enlarge the window. The
        // quarter is an integer division: 4995 / 4 = 1248, which gives a top of 4995 - 1248 - 100
        // = 3647.
        QTest::newRow("minimum") << 8380 << 5595 << QRect(50, 600, 8280, 4995) << 1248 << 3647;
    }
    void pages()
    {
        QFETCH(int, scaleWidth);
        QFETCH(int, clientHeight);
        QFETCH(QRect, page);
        QFETCH(int, listHeight);
        QFETCH(int, listTop);
        TaskLayoutInput in;
        in.scaleWidth = scaleWidth;
        in.outerWidth = scaleWidth + 120;
        in.nonClientHeight = 400;
        in.outerHeight = clientHeight + 400;
        in.toolbar2Height = 400;
        in.vsc1Width = 255;
        in.p1Left = 0;
        in.frame4Height = 2800;
        in.label5Width = 1000;
        in.label5Left = 100;
        in.toolbar1Width = 400;
        const TaskLayoutResult r = LayoutTaskWindow(in);
        QCOMPARE(r.toolbar2, QRect(100, 50, in.outerWidth - 300, 400));
        QCOMPARE(r.vorLine1.top(), 500);
        QCOMPARE(r.vorLine1.width(), scaleWidth - 120);
        QCOMPARE(r.page, page);
        // page 2
        QCOMPARE(r.listView1.height(), listHeight);
        QCOMPARE(r.listView1.top(), listTop);
        QCOMPARE(r.listView1.left(), 100);
        // Positions on the pages are relative to the page, not the window. For the first row the
        // height is 6400 - 700 - 1600 - 345 = 3755, where 345 is the height of the step buttons.
        QCOMPARE(r.tabStrip1, QRect(100, 240, page.width() - 200, page.height() - 700 - listHeight - 345));
        // The 430 are 375 for the row of tabs above the step controls and 55 left free below them.
        QCOMPARE(r.stepControl, QRect(180, 615, page.width() - 400, r.tabStrip1.height() - 430));
        QCOMPARE(r.ucLNH1.top(), 240 + r.tabStrip1.height() + 100);
        QCOMPARE(r.addBefore.topLeft(), QPoint(180, r.ucLNH1.top() + 160));
        QCOMPARE(r.addAfter.left(), 180 + 1425 + 50);
        QCOMPARE(r.removeStep.left(), 180 + 2 * (1425 + 50));
        QCOMPARE(r.frame12.left(), r.removeStep.left() + 1425 + 100);
        // The frame starts on the buttons' row less 150, but not on the separator line
        // (drawn 30 high), and ends just above the task files.
        QCOMPARE(r.frame12.top(), r.ucLNH1.top() + 30);
        QCOMPARE(r.frame12.top() + r.frame12.height(), listTop - 15);
        QCOMPARE(r.frame12.width(), page.width() - (3 * 1475 + 180 + 200));
        QCOMPARE(r.text2Width, r.frame12.width() - 400 - 200 - 1000);
        // The text box takes what the label and the tool bar leave, so the tool bar ends at the
        // frame's right edge. First row: the frame is 5095 wide, the box 3495, and 4695 + 400 =
        // 5095.
        QCOMPARE(r.toolbar1.x(), 100 + 1000 + 100 + r.text2Width);
        QCOMPARE(r.listView1.width(), r.tabStrip1.width() - 500 - 100);
        // QRect::right() is left + width - 1, hence the + 1 to reach the real edge before the gap
        // of 100.
        QCOMPARE(r.lvc.topLeft(), QPoint(r.listView1.right() + 1 + 100, listTop + 100));
        QCOMPARE(r.lvc.width(), 500);
        // page 3
        QCOMPARE(r.ef, QRect(120, 270, page.width() - 270, page.height() - 270 - 2800 - 150));
        QCOMPARE(r.frame4.top(), r.ef.top() + r.ef.height() + 25);
        QCOMPARE(r.frame4.width(), r.ef.width());
        // page 4
        QCOMPARE(r.vsc1, QRect(page.width() - 255, 0, 255, page.height()));
        QCOMPARE(r.p1Width, page.width() - 255 - 100);
    }

    // Controls that need more than the design with the window's font get it; what
    // stands beside or below them moves along.
    void controlsGetTheirLeast()
    {
        TaskLayoutInput in;
        in.scaleWidth = 12000;
        in.outerWidth = 12120;
        in.nonClientHeight = 400;
        in.outerHeight = 8400;
        in.toolbar2Height = 400;
        in.label5Left = 60;
        in.label5Width = 1200;
        in.toolbar1Width = 1500;
        // One side exceeds the design and the other does not (1600 over 1425, 330 under 345),
        // which shows that each side takes the larger value on its own.
        in.stepButtonLeast = QSize(1600, 330);
        in.tabRowLeast = 390;
        in.frame12Least = 700;
        const TaskLayoutResult r = LayoutTaskWindow(in);
        // Buttons 1600 wide (their own), 345 high (the design).
        QCOMPARE(r.addBefore, QRect(180, r.addBefore.top(), 1600, 345));
        QCOMPARE(r.addAfter.left(), 180 + 1650);
        QCOMPARE(r.removeStep.left(), 180 + 2 * 1650);
        QCOMPARE(r.frame12.left(), r.removeStep.left() + 1600 + 100);
        QCOMPARE(r.frame12.width(), r.page.width() - (3 * 1650 + 180 + 200));
        // The step controls start under the higher tabs and keep their bottom edge.
        QCOMPARE(r.stepControl.top(), 240 + 390);
        QCOMPARE(r.stepControl.bottom() + 1, r.tabStrip1.bottom() + 1 - 55);
        // The server-path frame holds its contents: the row of buttons takes the room.
        QCOMPARE(r.frame12.height(), 700);
        // The frame is 215 higher than the row of buttons, so a frame of 700 needs a row of 485 in
        // place of 345. The tabs give up the difference of 140, and the task files keep their
        // quarter of the page.
        QCOMPARE(r.tabStrip1.height(), r.page.height() - 700 - r.page.height() / 4 - (700 - 215));
        QCOMPARE(r.frame12.top() + r.frame12.height(), r.listView1.top() - 15);
        QVERIFY(r.ucLNH1.top() + 30 <= r.frame12.top());
    }

    void clientMinimum_data()
    {
        QTest::addColumn<TaskControlMinimums>("least");
        QTest::addColumn<QSize>("expected");
        // With nothing needed, the field page's design gives the height (270 + 150 + 2800)
        // and the steps page's row of buttons and server path the width.
        const int height = 3220 + 600;
        // The width is made up of three buttons with their gaps, 380 of margins around them, the
        // label (1200), the tool bar (1400), 200 of gaps in the frame and the 100 by which the
        // client is wider than a page. That is 7705, less than the design's 8380: this function
        // does not apply the design's least.
        QTest::newRow("design only") << TaskControlMinimums{} << QSize(3 * 1475 + 380 + 1200 + 1400 + 200 + 100, height);
        TaskControlMinimums general;
        general.generalPage = QSize(10905, 7470);
        QTest::newRow("general page") << general << QSize(11005, 7470 + 600);
        TaskControlMinimums combo;
        combo.text2Width = 3000;
        QTest::newRow("server path") << combo << QSize(3 * 1475 + 380 + 1200 + 3000 + 1400 + 200 + 100, height);
        TaskControlMinimums editors;
        editors.fieldEditors = QSize(9000, 2800);
        editors.fieldListHeight = 1050;
        QTest::newRow("field editors") << editors << QSize(120 + 9000 + 150 + 100, 270 + 1050 + 150 + 2800 + 600);
        TaskControlMinimums form;
        form.entryFormWidth = 9500;
        QTest::newRow("entry form") << form << QSize(9600, height);
        TaskControlMinimums bar;
        bar.toolbar2Width = 9000;
        // The bar is 300 narrower than the window and the client 120 narrower, so a bar of 9000
        // needs a client of 9180.
        QTest::newRow("page bar") << bar << QSize(9000 + 300 - 120, height);
        const int designWidth = 3 * 1475 + 380 + 1200 + 1400 + 200 + 100;
        TaskControlMinimums steps;
        steps.stepControlHeight = 3000;
        steps.filesHeight = 1000;
        // 700 + 345 + 375 + 55 + 3000 above the files' quarter: 5966 - 5966 / 4 = 4475.
        QTest::newRow("step control") << steps << QSize(designWidth, 5966 + 600);
        TaskControlMinimums files;
        files.filesHeight = 2000;
        // The files get a quarter of the page, so 2000 for them needs a page of 8000.
        QTest::newRow("task files") << files << QSize(designWidth, 8000 + 600);
    }
    void clientMinimum()
    {
        QFETCH(TaskControlMinimums, least);
        QFETCH(QSize, expected);
        TaskLayoutInput in;
        in.scaleWidth = 8380;
        in.outerWidth = 8500;
        in.nonClientHeight = 400;
        in.outerHeight = 5995;
        in.toolbar2Height = 400;
        in.frame4Height = 2800;
        in.label5Width = 1200;
        in.toolbar1Width = 1400;
        const QSize minimum = TaskClientMinimum(in, least);
        QCOMPARE(minimum, expected);

        // At that size every least is met.
        in.scaleWidth = minimum.width();
        in.outerWidth = minimum.width() + 120;
        in.outerHeight = minimum.height() + 400;
        const TaskLayoutResult r = LayoutTaskWindow(in);
        // Rows whose minimum lies below the design, such as the first with 7705 + 120 = 7825, are
        // still raised to 8500 x 5995 by the layout.
        QCOMPARE(r.outerSize, QSize(in.outerWidth, in.outerHeight).expandedTo(QSize(8500, 5995)));
        QVERIFY(r.page.width() >= least.generalPage.width() && r.page.height() >= least.generalPage.height());
        QVERIFY(r.text2Width >= least.text2Width);
        QVERIFY(r.stepControl.height() >= least.stepControlHeight);
        QVERIFY(r.listView1.height() >= least.filesHeight);
        QVERIFY(r.frame4.width() >= least.fieldEditors.width());
        QVERIFY(r.ef.height() >= least.fieldListHeight);
        QVERIFY(r.page.width() >= least.entryFormWidth);
        QVERIFY(r.toolbar2.width() >= least.toolbar2Width && r.page.width() + 100 - 150 >= least.toolbar2Width);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display; they use value
// types such as QRect and QSize and no widgets. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTaskCodec)
#include "test_task_codec.moc"
