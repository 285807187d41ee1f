/*
 * Checks three kinds of separator line, mostly by reading pixels back from a grabbed image of the
 * widget. VorLine and ucLNV are widgets that a host places and resizes, so their tests compare
 * Line3 and Line4 with the new size and the colours on screen. QVLine is a plain object that
 * InitQVLine attaches to a container, where its drawing appears as one child widget; Clear and
 * Refresh work on what the last InitQVLine set. Positions go in and out in twips and are converted
 * with twipsPerPixelX and twipsPerPixelY, so expectations are computed from the same factors
 * instead of a fixed screen resolution.
 */
#include "desktop/separator_line.h"
#include "desktop/separator_line_drawn.h"
#include "desktop/separator_line_vertical.h"

#include "desktop/form_helpers.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// Renders the widget with its children into an image, which also works for a widget that was never
// shown. A line drawn by a child of the form is therefore seen through the form.
QRgb pixel(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixel(x, y);
}

QRgb rgb(const QColor &c)
{
    return c.rgb();
}

// A 6000 x 4500 twip form filled blue, so that a line drawn on it and its removal show.
void paintBlue(QWidget &form)
{
    form.setAutoFillBackground(true);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, Qt::blue);
    form.setPalette(pal);
    // At 15 twips a pixel this is 400 x 300 pixels.
    form.resize(qRound(6000 / twipsPerPixelX(&form)), qRound(4500 / twipsPerPixelY(&form)));
}

} // namespace

class TestSeparatorLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- VorLine ---

    void vorLineKeepsItsHeight()
    {
        QWidget host;
        VorLine line(&host);
        const double tpp = twipsPerPixelY(&line);
        // At 15 twips a pixel the fixed height is 30 / 15 = 2 pixels, one row for each of the two
        // lines.
        const int thirtyTwips = qRound(30 / tpp);
        line.resize(400, 27);
        QCOMPARE(line.width(), 400);
        QCOMPARE(line.height(), thirtyTwips);
        QCOMPARE(line.Line3(), QLine(0, 0, 400, 0));
        QCOMPARE(line.Line4(), QLine(0, 1, 400, 1)); // one pixel below
        // A second resize, now taller than the fixed height, shows that the height is put back
        // each time while the width follows the host.
        line.resize(120, 60);
        QCOMPARE(line.height(), thirtyTwips);
        QCOMPARE(line.Line3().x2(), 120);
    }

    void vorLineDrawsDarkAboveLight()
    {
        VorLine line;
        line.resize(50, 2);
        const QPalette pal = line.palette();
        QCOMPARE(pixel(&line, 0, 0), rgb(pal.color(QPalette::Dark)));
        // Column 49 is the last of 50, so the dark line has to reach the right edge.
        QCOMPARE(pixel(&line, 49, 0), rgb(pal.color(QPalette::Dark)));
        QCOMPARE(pixel(&line, 25, 1), rgb(pal.color(QPalette::Light)));
    }

    void mouseOverPointer()
    {
        VorLine line;
        QVERIFY(!line.MouseOverPointer());
        line.setMouseOverPointer(true);
        QVERIFY(line.MouseOverPointer());
        QCOMPARE(line.cursor().shape(), Qt::SizeVerCursor);
        line.setMouseOverPointer(false);
        QVERIFY(!line.MouseOverPointer());
        QCOMPARE(line.cursor().shape(), Qt::ArrowCursor);
    }

    // The signals carry the buttons at index 0, the modifiers at 1 and x in twips at 2. At 15
    // twips a pixel the press at x = 10 is reported as 150.
    void mouseEventsAreReportedInTwips()
    {
        VorLine line;
        line.resize(200, 2);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        // The spies are attached once the window is exposed, so nothing reported while it appears
        // is counted.
        QSignalSpy down(&line, &VorLine::MouseDown);
        QSignalSpy move(&line, &VorLine::MouseMove);
        QSignalSpy up(&line, &VorLine::MouseUp);
        const double tx = twipsPerPixelX(&line);

        QTest::mousePress(&line, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 1));
        QTest::mouseMove(&line, QPoint(20, 1));
        QTest::mouseRelease(&line, Qt::LeftButton, Qt::NoModifier, QPoint(30, 1));

        QCOMPARE(down.count(), 1);
        QCOMPARE(down[0][0].value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::LeftButton));
        QCOMPARE(down[0][1].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        QCOMPARE(down[0][2].toDouble(), 10 * tx);
        // More than one move may arrive, so only the last one is compared.
        QVERIFY(move.count() >= 1);
        QCOMPARE(move.last()[2].toDouble(), 20 * tx);
        QCOMPARE(up.count(), 1);
        QCOMPARE(up[0][2].toDouble(), 30 * tx);
    }

    void vorLineReportsMovesWithoutAButton()
    {
        // The host sees the mouse pass over the line, not only drags.
        VorLine line;
        line.resize(200, 2);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        QSignalSpy move(&line, &VorLine::MouseMove);
        // Qt delivers moves without a pressed button only to widgets that have mouse tracking on,
        // so this fails if the line loses it.
        QTest::mouseMove(&line, QPoint(40, 1));
        QTest::mouseMove(&line, QPoint(60, 1));
        QVERIFY(move.count() >= 1);
        QCOMPARE(move.last()[0].value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::NoButton));
        QCOMPARE(move.last()[2].toDouble(), 60 * twipsPerPixelX(&line));
    }

    // --- ucLNV ---

    void verticalLineIsCreatedThirtyTwipsWide()
    {
        QWidget host;
        ucLNV line(&host);
        QCOMPARE(line.width(), qRound(30 / twipsPerPixelX(&line)));
    }

    // Unlike VorLine, which forces its thickness back on each resize, ucLNV takes the width its
    // host gives it. The two lines still use only the columns 0 and 1.
    void verticalLineWidenedByItsHostKeepsItsWidth()
    {
        QWidget host;
        ucLNV line(&host);
        line.resize(12, 300);
        // Changing only the height must not bring the initial width back.
        line.resize(12, 150);
        QCOMPARE(line.width(), 12);
        QCOMPARE(line.Line3(), QLine(0, 0, 0, 150));
        QCOMPARE(line.Line4(), QLine(1, 0, 1, 150)); // one pixel to the right
        const QPalette pal = line.palette();
        QCOMPARE(pixel(&line, 0, 75), rgb(pal.color(QPalette::Dark)));
        QCOMPARE(pixel(&line, 1, 75), rgb(pal.color(QPalette::Light)));
    }

    // --- QVLine ---

    void drawnLineGeometry_data()
    {
        // A requested length of 0 means automatic. In these rows the horizontal line then ends 220
        // twips before the right edge (6000 - 220 = 5780) and the vertical one 950 before the
        // bottom (4500 - 950 = 3550). A given length is added to the start: 120 + 1000 = 1120. The
        // light stroke lies 15 twips beside the dark one and stays at 615 when the dark one is
        // left out.
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("withDark");
        QTest::addColumn<double>("requested");
        QTest::addColumn<QList<QLineF>>("lines");
        // a form 6000 x 4500 twips
        QTest::newRow("horizontal, automatic, double") << false << true << 0.0
            << QList<QLineF>{QLineF(120, 600, 5780, 600), QLineF(120, 615, 5780, 615)};
        QTest::newRow("horizontal, automatic, light only") << false << false << 0.0
            << QList<QLineF>{QLineF(120, 615, 5780, 615)};
        QTest::newRow("horizontal, given length") << false << true << 1000.0
            << QList<QLineF>{QLineF(120, 600, 1120, 600), QLineF(120, 615, 1120, 615)};
        QTest::newRow("vertical, automatic") << true << true << 0.0
            << QList<QLineF>{QLineF(120, 600, 120, 3550), QLineF(135, 600, 135, 3550)};
    }
    // Compares the strokes in twips, before any rounding to pixels. Their order matters: dark
    // comes first and light last, so with a single stroke the last one is also the first.
    void drawnLineGeometry()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, withDark);
        QFETCH(double, requested);
        QFETCH(QList<QLineF>, lines);
        QWidget form;
        form.resize(qRound(6000 / twipsPerPixelX(&form)), qRound(4500 / twipsPerPixelY(&form)));
        QVLine line;
        line.InitQVLine(120, 600, &form, vertical, withDark, requested);
        const QList<QVLine::Stroke> strokes = line.strokes();
        QCOMPARE(strokes.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(strokes[i].twips, lines[i]);
        QCOMPARE(strokes.last().color, QColor(0xFF, 0xFF, 0xFF));
        if (withDark)
            QCOMPARE(strokes.first().color, QColor(0x84, 0x84, 0x84));
    }

    // Follows one line through drawing, Clear and Refresh. Refresh has to bring it back from the
    // values kept since InitQVLine, because nothing is passed in again.
    void drawnLineIsOnTheContainer()
    {
        QWidget form;
        paintBlue(form);
        const double tx = twipsPerPixelX(&form), ty = twipsPerPixelY(&form);

        QVLine line;
        line.InitQVLine(120, 600, &form, false, true, 0);
        // Ten pixels in from the start, away from the line's end. At 15 twips a pixel this is x =
        // 18, with the dark row at 600 / 15 = 40 and the light row at 41.
        const int x = qRound(120 / tx) + 10;
        const int y = qRound(600 / ty);
        QCOMPARE(pixel(&form, x, y), rgb(QColor(0x84, 0x84, 0x84)));
        QCOMPARE(pixel(&form, x, qRound(615 / ty)), rgb(QColor(Qt::white)));

        line.Clear();
        QVERIFY(!line.isShown());
        QCOMPARE(pixel(&form, x, y), rgb(QColor(Qt::blue)));
        line.Refresh();
        QCOMPARE(pixel(&form, x, y), rgb(QColor(0x84, 0x84, 0x84)));
    }

    // A repeated InitQVLine moves the line instead of adding one: the old place shows the form's
    // blue again and the form still has a single child widget.
    void drawnLineInitTwiceLeavesOnlyTheSecond()
    {
        QWidget form;
        paintBlue(form);
        const double tx = twipsPerPixelX(&form), ty = twipsPerPixelY(&form);

        QVLine line;
        line.InitQVLine(120, 600, &form, false, true, 0);
        line.InitQVLine(120, 1800, &form, false, true, 0);
        const int x = qRound(120 / tx) + 10;
        QCOMPARE(pixel(&form, x, qRound(600 / ty)), rgb(QColor(Qt::blue)));
        QCOMPARE(pixel(&form, x, qRound(1800 / ty)), rgb(QColor(0x84, 0x84, 0x84)));
        QCOMPARE(form.findChildren<QWidget *>().size(), 1);
    }

    void drawnLineMovesToAnotherContainer()
    {
        QWidget first, second;
        first.resize(400, 300);
        second.resize(400, 300);
        QVLine line;
        line.InitQVLine(120, 600, &first, false, false, 0);
        line.InitQVLine(120, 600, &second, false, false, 0);
        // Checked straight after the call, without an event loop in between, so the first form
        // must have lost its child by the time InitQVLine returns.
        QVERIFY(first.findChildren<QWidget *>().isEmpty());
        QCOMPARE(second.findChildren<QWidget *>().size(), 1);
    }

    // A null container is accepted, and Refresh and Clear may still be called afterwards.
    void drawnLineWithoutContainerDrawsNothing()
    {
        QVLine line;
        line.InitQVLine(120, 600, nullptr, false, true, 0);
        line.Refresh();
        line.Clear();
        QVERIFY(!line.isShown());
    }

    void drawnLineOutlivesItsContainer()
    {
        // Declared outside the inner block so that it outlives the form. Qt deletes child widgets
        // with their parent, so the line has to notice that its drawing is gone and must not touch
        // it in Refresh or Clear.
        QVLine line;
        {
            QWidget form;
            line.InitQVLine(0, 0, &form, true, true, 100);
        }
        line.Refresh(); // the container is gone: nothing to draw on
        line.Clear();
        QVERIFY(!line.isShown());
    }
};

// Provides main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestSeparatorLine)
#include "test_separator_line.moc"
