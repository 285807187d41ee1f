// Every window of the program carries the program's picture, or the picture of its kind,
// never Qt's logo.

#include "desktop/program_icon.h"
#include "fake_main_window_services.h"
#include "logged_on_main_window.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/main_panes.h"
#include "main_window/frame/program_windows.h"
#include "recording_prompts.h"
#include "temp_settings.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

using namespace qv;

namespace {

// Judges icons by their pixels: each is drawn at 32 by 32 in one common format, so that equal
// pictures compare equal wherever they came from. refusal() turns down an icon that is null, draws
// nothing or matches one of Qt's logos, and verifyUsable() reports the reason. The tests put the
// program's picture, the application, a plain dialog and the windows of a logged-on main window
// through this check. Settings, prompts and services exist before a window is opened and go after
// it.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Qt's logo, which a window without a picture of its own shows in its title bar.
QList<QImage> qtLogos()
{
    QList<QImage> logos;
    // The style's own logo has to stay first, because initTestCase() looks at the first entry to
    // see whether there is anything to compare with. The two resource files are added only where
    // this Qt has them.
    logos << imageOf(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton));
    for (const char *path : {":/qt-project.org/qmessagebox/images/qtlogo-64.png",
                             ":/qt-project.org/styles/commonstyle/images/qtlogo-64.png"})
        if (QFile::exists(QString::fromLatin1(path)))
            logos << imageOf(QIcon(QString::fromLatin1(path)));
    return logos;
}

// Why `icon` will not do as a window's picture, or "" when it will.
QString refusal(const QIcon &icon)
{
    if (icon.isNull())
        return QStringLiteral("no picture");
    const QImage image = imageOf(icon);
    // An icon can be non-null and still have no pixels to give, so this is tested apart from
    // isNull() above.
    if (image.isNull())
        return QStringLiteral("a picture that draws nothing");
    for (const QImage &logo : qtLogos())
        if (image == logo)
            return QStringLiteral("Qt's logo");
    return {};
}

} // namespace

class TestWindowIcons : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::FakeMainWindowServices> m_services;
    ProgramChildWindows m_factory;
    // Declared last, so that even without cleanup() it is destroyed before the factory and the
    // services it was opened with.
    std::unique_ptr<Explo> m_window;

    QMdiArea *area() const { return m_window->panes().mdiArea; }

    void verifyUsable(const QString &what, const QIcon &icon)
    {
        const QString why = refusal(icon);
        QVERIFY2(why.isEmpty(), qPrintable(what + QStringLiteral(" shows ") + why));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A null logo would equal no real picture, and refusal() would then let Qt's logo pass
        // unnoticed.
        QVERIFY2(!qtLogos().constFirst().isNull(), "the style draws no logo to compare with");
    }
    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_services = std::make_unique<test::FakeMainWindowServices>();
    }
    void cleanup()
    {
        m_window.reset();
        m_services.reset();
        m_prompts.reset();
        m_settings.reset();
        // Icon and desktop name belong to the whole application. Left in place, they would reach
        // the "main window alone" row, which has to run without install().
        QApplication::setWindowIcon(QIcon());
        QGuiApplication::setDesktopFileName(QString());
    }

    void theDrawnPictureIsTheProgramsOwn()
    {
        verifyUsable(QStringLiteral("the drawn picture"), ProgramIcon::drawn());
        // Each size must be in the icon itself, so that none of them has to be scaled from
        // another.
        for (const int side : {16, 24, 32, 48, 64})
            QVERIFY(ProgramIcon::drawn().availableSizes().contains(QSize(side, side)));
        verifyUsable(QStringLiteral("the program's picture"), ProgramIcon::icon());
        QCOMPARE(ProgramIcon::themeName(), QStringLiteral("quorvane-workstation"));
    }

    void theStartGivesTheApplicationItsPictureAndDesktopName()
    {
        ProgramIcon::install();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("quorvane-workstation"));
        verifyUsable(QStringLiteral("the application"), QApplication::windowIcon());
        // A window with no picture of its own shows the program's.
        QDialog dialog;
        // The dialog must be shown first: windowHandle() is null until the native window has been
        // created.
        dialog.show();
        verifyUsable(QStringLiteral("a plain dialog"), dialog.windowIcon());
        verifyUsable(QStringLiteral("a plain dialog's window"), dialog.windowHandle()->icon());
    }

    void everyWindowCarriesAPicture_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("after the start") << true;
        // Here the application has no icon to hand down, so the windows must bring their pictures
        // themselves.
        QTest::newRow("main window alone") << false;
    }
    // Regression: task windows, document windows and the main window showed Qt's logo.
    void everyWindowCarriesAPicture()
    {
        QFETCH(bool, installed);
        if (installed)
            ProgramIcon::install();
        m_window = test::openLoggedOnMainWindow(*m_services, m_factory);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Two documents and one task make three children of two kinds, which the counts here and
        // at the end rely on.
        m_window->LoadNewDoc();
        m_window->LoadNewJob();
        m_window->LoadNewDoc();
        QCOMPARE(area()->subWindowList().size(), 3);
        // Lets events still in the queue run before the icons are read.
        QCoreApplication::processEvents();

        verifyUsable(QStringLiteral("the main window"), m_window->windowIcon());
        verifyUsable(QStringLiteral("the main window's window"), m_window->windowHandle()->icon());
        QCOMPARE(imageOf(m_window->windowIcon()), imageOf(ProgramIcon::icon()));
        // Hidden top-level widgets are left out, as they show no title bar to the user.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                verifyUsable(QStringLiteral("top-level window ") + top->objectName(), top->windowIcon());

        // Each child shows the picture of its kind, the one of its entry in the opened-files list.
        const QTreeWidget *list = m_window->panes().ListView3;
        for (QMdiSubWindow *sub : area()->subWindowList()) {
            const QString name = sub->widget()->objectName();
            verifyUsable(QStringLiteral("child window ") + name, sub->windowIcon());
            verifyUsable(QStringLiteral("child window ") + name, sub->widget()->windowIcon());
            const QTreeWidgetItem *entry = nullptr;
            // The entry is found by the window's title in column 0. Should two entries have the
            // same title, the later one is taken.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == sub->widget()->windowTitle())
                    entry = list->topLevelItem(i);
            QVERIFY2(entry, qPrintable(QStringLiteral("no list entry for ") + sub->widget()->windowTitle()));
            QCOMPARE(imageOf(sub->windowIcon()), imageOf(entry->icon(0)));
        }
        // The two kinds differ.
        QList<QImage> kinds;
        // Collects the distinct pictures: document, task, document adds two images, and the third
        // is already there.
        for (QMdiSubWindow *sub : area()->subWindowList())
            if (!kinds.contains(imageOf(sub->windowIcon())))
                kinds << imageOf(sub->windowIcon());
        QCOMPARE(kinds.size(), 2);
    }
};

QTEST_MAIN(TestWindowIcons)
#include "test_window_icons.moc"
