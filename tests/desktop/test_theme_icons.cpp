// The icon theme's answers, kept per name while the theme stays the same, and pictures
// made when first drawn.

#include "desktop/deferred_icon.h"
#include "desktop/theme_icons.h"
#include "icon_theme_folder.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

#include <memory>

using namespace qv;

class TestThemeIcons : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::IconThemeFolder> m_themes;

private Q_SLOTS:
    void initTestCase()
    {
        m_themes = std::make_unique<test::IconThemeFolder>();
        QVERIFY(m_themes->add(QStringLiteral("qvtest"), {QStringLiteral("edit-cut"), QStringLiteral("document")}));
        QVERIFY(m_themes->add(QStringLiteral("qvother"), {QStringLiteral("media-eject")}));
    }
    void init() { m_themes->use(QStringLiteral("qvtest")); }
    void cleanupTestCase() { m_themes.reset(); }

    void theAnswersAreQtsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("in the theme") << QStringLiteral("edit-cut");
        QTest::newRow("only a shorter form in the theme") << QStringLiteral("document-print");
        QTest::newRow("not in the theme") << QStringLiteral("media-eject");
    }
    void theAnswersAreQtsOwn()
    {
        QFETCH(QString, name);
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        const QIcon fallback(picture);
        for (int round = 0; round < 2; ++round) { // found, then kept
            QCOMPARE(ThemeIcons::has(name), QIcon::hasThemeIcon(name));
            QCOMPARE(ThemeIcons::icon(name).isNull(), QIcon::fromTheme(name).isNull());
            QCOMPARE(ThemeIcons::icon(name).name(), QIcon::fromTheme(name).name());
            QCOMPARE(ThemeIcons::icon(name, fallback).cacheKey() == fallback.cacheKey(),
                     QIcon::fromTheme(name, fallback).cacheKey() == fallback.cacheKey());
        }
    }

    void aNameIsSearchedForOncePerTheme()
    {
        const QString name = QStringLiteral("edit-paste");
        QVERIFY(!ThemeIcons::has(name));
        QVERIFY(ThemeIcons::icon(name).isNull());
        // The picture arrives in the theme: Qt, which searches again for what it did not
        // find, sees it; the kept answer stands while the theme is the same.
        QVERIFY(m_themes->add(QStringLiteral("qvtest"), {name}));
        QVERIFY(QIcon::hasThemeIcon(name));
        QVERIFY(!ThemeIcons::has(name));
        // Another theme, or other folders to find themes in, are searched anew.
        QIcon::setThemeName(QStringLiteral("qvother"));
        QVERIFY(ThemeIcons::has(QStringLiteral("media-eject")));
        QVERIFY(!ThemeIcons::has(name));
        QIcon::setThemeName(QStringLiteral("qvtest"));
        QVERIFY(ThemeIcons::has(name));
        QIcon::setThemeSearchPaths({m_themes->path(), QDir::tempPath()});
        QVERIFY(ThemeIcons::has(name));
        QVERIFY(!ThemeIcons::has(QStringLiteral("media-eject")));
    }

    static QColor colourOf(const QIcon &icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); }

    // The program's registration writes its file type's picture into the user's icon
    // folder while the program runs (at its first start, or when the picture changed).
    void aPictureAddedToTheUsersIconFolderIsPickedUp_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("theme"); // the theme the picture goes into
        QTest::addColumn<bool>("shownBefore"); // hicolor had the picture already
        const QString hicolor = QStringLiteral("hicolor");
        QTest::newRow("in a folder made for it") << false << true << hicolor << false;
        QTest::newRow("beside earlier pictures") << true << true << hicolor << false;
        QTest::newRow("beside earlier pictures, written just now") << true << false << hicolor << false;
        QTest::newRow("over the fallback theme's") << true << true << QStringLiteral("qvlight") << true;
    }
    void aPictureAddedToTheUsersIconFolderIsPickedUp()
    {
        QFETCH(bool, folderThere);
        QFETCH(bool, settled);
        QFETCH(QString, theme);
        QFETCH(bool, shownBefore);
        const QString typePictures = QStringLiteral("scalable/mimetypes");
        const QString name = QStringLiteral("application-x-qvtest-task");
        test::IconThemeFolder user;
        QVERIFY(user.add(QStringLiteral("qvlight"), {QStringLiteral("edit-cut")}));
        QStringList earlier;
        if (folderThere)
            earlier << QStringLiteral("application-x-qvtest-earlier");
        if (shownBefore)
            earlier << name;
        QVERIFY(user.add(QStringLiteral("hicolor"), earlier, Qt::darkGreen, typePictures));
        if (settled)
            QVERIFY(user.settle());
        user.use(QStringLiteral("qvlight"));
        QPixmap yellow(16, 16);
        yellow.fill(Qt::yellow);
        const QIcon fallback(yellow);
        const QIcon picture = DeferredIcon([&] { return ThemeIcons::icon(name, fallback); }, 0,
                                           DeferredIconEngine::Keep::WhileThemeSame);
        QCOMPARE(colourOf(picture), shownBefore ? QColor(Qt::darkGreen) : QColor(Qt::yellow));
        QCOMPARE(ThemeIcons::has(name), shownBefore);

        QVERIFY(user.add(theme, {name}, Qt::blue, typePictures));
        QVERIFY(ThemeIcons::checkFolders());
        QVERIFY(ThemeIcons::has(name));
        QCOMPARE(colourOf(picture), QColor(Qt::blue));

        // Folders that stay as they are leave the answers as they are.
        QVERIFY(user.settle());
        ThemeIcons::checkFolders();
        const quint64 generation = ThemeIcons::generation();
        QVERIFY(!ThemeIcons::checkFolders());
        QCOMPARE(ThemeIcons::generation(), generation);
        QCOMPARE(colourOf(picture), QColor(Qt::blue));
    }

    // A picture made from the theme's answer is made again with the next theme's, and
    // only then.
    void aPictureKeptWhileTheThemeStaysIsMadeAnewWithTheNext()
    {
        QVERIFY(m_themes->add(QStringLiteral("qvblue"), {QStringLiteral("edit-cut")}, Qt::blue));
        int made = 0;
        QPixmap yellow(16, 16);
        yellow.fill(Qt::yellow);
        const QIcon picture = DeferredIcon(
            [&] {
                ++made;
                return ThemeIcons::icon(QStringLiteral("edit-cut"), QIcon(yellow));
            },
            0, DeferredIconEngine::Keep::WhileThemeSame);
        QCOMPARE(colourOf(picture), QColor(Qt::darkGreen));
        QCOMPARE(colourOf(picture), QColor(Qt::darkGreen));
        QCOMPARE(made, 1);
        QIcon::setThemeName(QStringLiteral("qvblue"));
        QCOMPARE(colourOf(picture), QColor(Qt::blue));
        QCOMPARE(made, 2);
        QIcon::setThemeName(QStringLiteral("qvother"));
        QCOMPARE(colourOf(picture), QColor(Qt::yellow));
        QCOMPARE(made, 3);
    }

    void aDeferredPictureIsMadeWhenFirstDrawn_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept") << true;
        QTest::newRow("asked each time") << false;
    }
    void aDeferredPictureIsMadeWhenFirstDrawn()
    {
        QFETCH(bool, kept);
        int made = 0;
        QPixmap picture(16, 16);
        picture.fill(Qt::blue);
        const QIcon icon = DeferredIcon(
            [&] {
                ++made;
                return QIcon(picture);
            },
            32, kept ? DeferredIconEngine::Keep::Once : DeferredIconEngine::Keep::NotKept);
        QVERIFY(!icon.isNull());
        // Measured at the sizes it is known to come in: not made.
        QCOMPARE(icon.actualSize(QSize(16, 16)), QSize(16, 16));
        QCOMPARE(icon.actualSize(QSize(32, 32)), QSize(32, 32));
        QCOMPARE(made, 0);
        // Measured over them, or drawn: made.
        QCOMPARE(icon.actualSize(QSize(64, 64)), QSize(16, 16));
        QCOMPARE(made, 1);
        QCOMPARE(icon.pixmap(16, 16).toImage(), picture.toImage());
        QCOMPARE(made, kept ? 1 : 2);
    }
};

QTEST_MAIN(TestThemeIcons)
#include "test_theme_icons.moc"
