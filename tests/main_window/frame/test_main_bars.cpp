// The main window's bars: their buttons' pictures follow the desktop's icon theme.

#include "icon_theme_folder.h"
#include "main_window/frame/command_state.h"
#include "main_window/frame/main_bars.h"

#include <QAction>
#include <QImage>
#include <QTest>
#include <QToolBar>

using namespace qv;

class TestMainBars : public QObject
{
    Q_OBJECT

    // How many pixels of the picture are drawn in `colour`.
    static int pixelsIn(const QImage &picture, const QColor &colour)
    {
        const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colour ? 1 : 0;
        return count;
    }
    static int opaquePixels(const QImage &picture)
    {
        const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    // The bars kept the first answer of theme-or-own picture for good: after a theme change
    // a button kept the old theme's picture, or showed none.
    void barButtonsKeptTheFirstThemesPicture_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("picture");
        QTest::newRow("the style's picture behind") << QStringLiteral("tbToolBar") << QStringLiteral("Back")
                                                    << QStringLiteral("go-previous");
        QTest::newRow("a drawn picture behind") << QStringLiteral("tbToolBar") << QStringLiteral("Cut")
                                                << QStringLiteral("edit-cut");
        QTest::newRow("the side bar") << QStringLiteral("Toolbar5") << QStringLiteral("Folders")
                                      << QStringLiteral("folder");
    }
    void barButtonsKeptTheFirstThemesPicture()
    {
        QFETCH(QString, bar);
        QFETCH(QString, key);
        QFETCH(QString, picture);
        test::IconThemeFolder themes;
        QVERIFY(themes.add(QStringLiteral("qvdark"), {picture}, Qt::darkGreen));
        QVERIFY(themes.add(QStringLiteral("qvlight"), {picture}, Qt::blue));
        QVERIFY(themes.add(QStringLiteral("qvbare"), {QStringLiteral("media-eject")}, Qt::red));
        themes.use(QStringLiteral("qvdark"));

        QWidget window;
        CommandSet commands;
        QToolBar *toolBar = buildBar(bar, &window, commands);
        window.resize(600, 400);
        window.show();
        QAction *action = barButton(toolBar, key);
        QVERIFY(action);
        QWidget *button = toolBar->widgetForAction(action);
        QVERIFY(button);
        const int whole = 16 * 16 / 2; // at least half of a picture of one colour
        QVERIFY(pixelsIn(button->grab().toImage(), Qt::darkGreen) >= whole);

        themes.use(QStringLiteral("qvlight"));
        QImage drawn = button->grab().toImage();
        QCOMPARE(pixelsIn(drawn, Qt::darkGreen), 0);
        QVERIFY(pixelsIn(drawn, Qt::blue) >= whole);

        // A theme without the picture: the button shows the program's own, never none.
        themes.use(QStringLiteral("qvbare"));
        drawn = button->grab().toImage();
        QCOMPARE(pixelsIn(drawn, Qt::blue), 0);
        QCOMPARE(pixelsIn(drawn, Qt::darkGreen), 0);
        QVERIFY(opaquePixels(action->icon().pixmap(16, 16).toImage()) > 0);

        // And back.
        themes.use(QStringLiteral("qvdark"));
        QVERIFY(pixelsIn(button->grab().toImage(), Qt::darkGreen) >= whole);
    }
};

QTEST_MAIN(TestMainBars)
#include "test_main_bars.moc"
