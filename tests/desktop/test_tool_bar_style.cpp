// The application's style with the tool bars' extension pictures made once.

#include "desktop/tool_bar_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace qv;

namespace {

// Turns an icon into pixels for comparison. Icons made separately have different cache keys even
// when they look the same, so the key tells whether an icon is shared and the image tells whether
// it looks right.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

} // namespace

// Compares ToolBarStyle with a plain Fusion style made the same way. The first three tests use
// styles of their own; the last one installs the style in the application, where it stays until
// the program ends.
class TestToolBarStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The enum travels as an int, so the column needs no metatype of its own, and is cast back in
    // the test.
    void extensionPicturesAreMadeOnceAndAreTheStylesOwn_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false;
        QTest::newRow("horizontal, right to left") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true;
        QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton) << false;
    }
    void extensionPicturesAreMadeOnceAndAreTheStylesOwn()
    {
        QFETCH(int, picture);
        QFETCH(bool, rightToLeft);
        const auto sp = QStyle::StandardPixmap(picture);
        ToolBarStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        // The factory hands ownership to the caller, hence the unique_ptr.
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
        QStyleOption option;
        option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const QIcon first = style.standardIcon(sp, &option);
        const QIcon second = style.standardIcon(sp, &option);
        // Equal keys mean that the second call returned the kept icon and did not build a new one;
        // the next check makes sure it is the picture Fusion itself would give.
        QCOMPARE(second.cacheKey(), first.cacheKey());
        QCOMPARE(imageOf(first), imageOf(plain->standardIcon(sp, &option)));
    }

    // The direction has to be part of what a kept picture is found by. If only the picture's
    // number counted, the second call would return the left-to-right arrow for right-to-left.
    void theDirectionsKeepTheirOwnPictures()
    {
        ToolBarStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QStyleOption leftToRight;
        leftToRight.direction = Qt::LeftToRight;
        QStyleOption rightToLeft;
        rightToLeft.direction = Qt::RightToLeft;
        const QIcon ltr = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight);
        const QIcon rtl = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft);
        QVERIFY(ltr.cacheKey() != rtl.cacheKey());
        QVERIFY(imageOf(ltr) != imageOf(rtl));
    }

    // A picture that is not a tool bar extension has to look as the base style draws it. Only the
    // pixels are compared, and the call passes no option.
    void otherPicturesComeFromTheStyle()
    {
        ToolBarStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(imageOf(style.standardIcon(QStyle::SP_DirIcon)), imageOf(plain->standardIcon(QStyle::SP_DirIcon)));
    }

    // The program's tool bars share one extension picture.
    void theApplicationsToolBarsShareTheirExtensionPicture()
    {
        // Read before UseToolBarStyle replaces the application's style, to show afterwards that
        // the former style is still the base.
        const QString name = QApplication::style()->name();
        UseToolBarStyle();
        auto *style = dynamic_cast<ToolBarStyle *>(QApplication::style());
        QVERIFY(style);
        QCOMPARE(style->baseStyle()->name(), name);
        QToolBar first;
        QToolBar second;
        // Qt creates this button inside each QToolBar under a fixed object name, so it can be
        // found without showing the bar or making it overflow.
        const auto *a = first.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        const auto *b = second.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(a && b);
        // Two null icons have equal cache keys, so without this check the comparison below could
        // succeed with no picture at all.
        QVERIFY(!a->icon().isNull());
        QCOMPARE(a->icon().cacheKey(), b->icon().cacheKey());
    }
};

QTEST_MAIN(TestToolBarStyle)
#include "test_tool_bar_style.moc"
