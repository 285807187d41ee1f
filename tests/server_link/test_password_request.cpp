/*
 * Drives the dialog that asks for a share password against a simulated server and checks what the
 * user sees, what reaches the logon check and what is left afterwards. A press of Command1 goes
 * through the share backend to a recording guard, which notes the request and lets the simulated
 * server decide. The outcome is read from the recorded prompts, the main window's
 * ServerShareConnected flag and the backend's connection count. The fixture, guard and main window
 * are rebuilt around each test, so the order of the tests does not matter.
 */
#include "server_link/password_request_dialog.h"

#include "core/common_helpers.h"
#include "desktop/form_helpers.h"
#include "named_child.h"
#include "recording_main_window.h"
#include "server_link_fixture.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

// Records what the share connection was asked, and answers as the simulated server.
class RecordingGuard final : public ShareLogonGuard
{
public:
    explicit RecordingGuard(ShareLogonGuard &inner) : m_inner(inner) {}
    int checkLogon(const QString &server, const QString &user, const QString &password) override
    {
        // Noted before the inner check, so a refused logon is recorded too. An empty password
        // leaves a trailing bar, as in "SRV|BERT|".
        calls << server + u'|' + user + u'|' + password;
        return m_inner.checkLogon(server, user, password);
    }
    // Passed on unrecorded, so that calls holds logon checks alone and can be compared as a whole
    // list.
    bool needsConnection(const QString &server) const override { return m_inner.needsConnection(server); }

    QStringList calls;

private:
    ShareLogonGuard &m_inner;
};

} // namespace

class TestPasswordRequest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerLinkFixture> f;
    std::unique_ptr<test::RecordingMainWindow> mainWindow;
    std::unique_ptr<RecordingGuard> guard;

    template<typename T>
    static T *child(QVServPassRequest &dlg, const char *name)
    {
        return test::namedChild<T>(dlg, name);
    }
    static void click(QVServPassRequest &dlg, const char *name)
    {
        QTest::mouseClick(child<QPushButton>(dlg, name), Qt::LeftButton);
    }
    // Fills the dialog but does not submit it; the test presses the button itself.
    static void prepare(QVServPassRequest &dlg, const QString &password)
    {
        dlg.setServer(QStringLiteral("SRV"));
        dlg.setUser(QStringLiteral("CORP\\ANNA"));
        dlg.show();
        child<QLineEdit>(dlg, "Text2")->setText(password);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::ServerLinkFixture>();
        // The two accounts cover both forms of user name: ANNA is reached as CORP\ANNA with a
        // password, BERT without a domain and with an empty password.
        f->server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        f->server->addAccount({QStringLiteral("BERT"), QString(), QString(), true});
        f->server->setNeedsConnection(true);
        guard = std::make_unique<RecordingGuard>(*f->server);
        // The backend gets a bare pointer and the guard keeps a reference to the fixture's server,
        // so neither owns the other; cleanup() depends on this.
        f->backend.setLogonGuard(guard.get());
        mainWindow = std::make_unique<test::RecordingMainWindow>();
    }

    void cleanup()
    {
        mainWindow.reset();
        // The fixture with its backend goes before the guard it points to. The guard's reference
        // then dangles for a moment, which is harmless because its destructor does not use it.
        f.reset();
        guard.reset();
        // The override cursor stack belongs to the whole application, so entries left by a test
        // that stopped midway would otherwise reach the next one.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void showsWhomItConnects()
    {
        QVServPassRequest dlg;
        prepare(dlg, QString());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Password Required"));
        QCOMPARE(child<QLabel>(dlg, "Label3")->text(),
                 QStringLiteral("Please enter your password for connection to SRV:"));
        QLineEdit *user = child<QLineEdit>(dlg, "Text1");
        QCOMPARE(user->text(), QStringLiteral("CORP\\ANNA"));
        QVERIFY(user->isReadOnly());
        QCOMPARE(user->palette().color(QPalette::Base), dlg.palette().color(QPalette::Window));
        QCOMPARE(child<QLineEdit>(dlg, "Text2")->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.focusWidget(), child<QLineEdit>(dlg, "Text2"));
        // Two separators drawn on the dialog, each the etched pair of a grey and a white
        // line 15 twips below it, from 100 twips on the left across the dialog: one
        // between the prompt and the boxes, one between the boxes and the buttons.
        dlg.resize(400, 200);
        // Strokes are measured in twips, widget geometry in pixels. At 15 twips per pixel, a
        // stroke at 1500 lies at pixel 100.
        const double perPixel = twipsPerPixelY(&dlg);
        const auto lineY = [&](const QVLine &line) { return line.strokes().constFirst().twips.y1() / perPixel; };
        for (const QVLine *line : {&dlg.QVLine1(), &dlg.QVLine2()}) {
            QVERIFY(line->isShown());
            const QList<QVLine::Stroke> strokes = line->strokes();
            // A failed comparison leaves the test function, so the indexing below never runs past
            // the list.
            QCOMPARE(strokes.size(), 2);
            QCOMPARE(strokes.at(0).color, QColor(0x84, 0x84, 0x84));
            QCOMPARE(strokes.at(1).color, QColor(0xFF, 0xFF, 0xFF));
            QCOMPARE(strokes.at(0).twips.x1(), 100.0);
            QCOMPARE(strokes.at(1).twips.y1() - strokes.at(0).twips.y1(), 15.0);
            QVERIFY(line->length() > 0);
        }
        // bottom() is the last row inside the widget: a label at 10 with height 20 ends at 29, so
        // the line must lie beyond 29.
        QVERIFY(lineY(dlg.QVLine1()) > child<QLabel>(dlg, "Label3")->geometry().bottom());
        QVERIFY(lineY(dlg.QVLine1()) < user->geometry().top());
        QVERIFY(lineY(dlg.QVLine2()) > child<QLineEdit>(dlg, "Text2")->geometry().bottom());
        QVERIFY(lineY(dlg.QVLine2()) < child<QPushButton>(dlg, "Command1")->geometry().top());
    }

    void rightPasswordConnects()
    {
        QVServPassRequest dlg;
        prepare(dlg, QStringLiteral("secret"));
        click(dlg, "Command1");
        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(mainWindow->ServerShareConnected());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(f->backend.connectionCount(QStringLiteral("SRV")), 1);
        // Comparing the whole list also proves that the server was asked just once, with domain
        // and user still joined.
        QCOMPARE(guard->calls, QStringList{QStringLiteral("SRV|CORP\\ANNA|secret")});
    }

    void emptyPasswordIsPassedEmpty()
    {
        QVServPassRequest dlg;
        dlg.setServer(QStringLiteral("SRV"));
        dlg.setUser(QStringLiteral("BERT"));
        dlg.show();
        click(dlg, "Command1");
        QCOMPARE(guard->calls, QStringList{QStringLiteral("SRV|BERT|")});
        QVERIFY(mainWindow->ServerShareConnected());
    }

    // Both starting values are needed: with false alone, a dialog that wrongly cleared the flag on
    // failure would still pass.
    void wrongPasswordKeepsTheDialogOpen_data()
    {
        QTest::addColumn<bool>("connectedBefore");
        QTest::newRow("was false") << false;
        QTest::newRow("was true") << true;
    }

    void wrongPasswordKeepsTheDialogOpen()
    {
        QFETCH(bool, connectedBefore);
        mainWindow->setServerShareConnected(connectedBefore);
        QVServPassRequest dlg;
        prepare(dlg, QStringLiteral("wrong"));
        click(dlg, "Command1");

        QCOMPARE(f->prompts.messageTexts(), QStringList{GetSystemErrorText(1326)});
        QCOMPARE(f->prompts.messages().constFirst().icon, MsgIcon::Exclamation);
        QCOMPARE(mainWindow->ServerShareConnected(), connectedBefore);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.focusWidget(), child<QLineEdit>(dlg, "Text2"));
        QCOMPARE(f->backend.connectionCount(QStringLiteral("SRV")), 0);

        // Another try with the right password.
        child<QLineEdit>(dlg, "Text2")->setText(QStringLiteral("secret"));
        // The same dialog object is used again, so nothing from the refused attempt may block the
        // next.
        click(dlg, "Command1");
        QVERIFY(mainWindow->ServerShareConnected());
        QVERIFY(!dlg.isVisible());
    }

    void unknownServerShowsTheSystemText()
    {
        QVServPassRequest dlg;
        dlg.setServer(QStringLiteral("NOWHERE"));
        dlg.setUser(QStringLiteral("ANNA"));
        dlg.show();
        click(dlg, "Command1");
        QCOMPARE(f->prompts.messageTexts(), QStringList{GetSystemErrorText(53)});
        QVERIFY(dlg.isVisible());
    }

    void cancelAfterFailureRestoresThePointer()
    {
        // Starts true so that the false found after Command2 can only come from cancelling; a
        // refused password leaves the flag alone.
        mainWindow->setServerShareConnected(true);
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        {
            QVServPassRequest dlg;
            // The arrow is already on top of the caller's wait cursor once the dialog is
            // constructed, before it is shown.
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
            prepare(dlg, QStringLiteral("wrong"));
            click(dlg, "Command1");
            QVERIFY(dlg.isVisible());
            click(dlg, "Command2");
            QVERIFY(!mainWindow->ServerShareConnected());
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            // overrideCursor() is null when the stack is empty, so this guards the dereference
            // that follows. The wait cursor must be back while the dialog object still exists.
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The dialog gone, the caller's pointer is still in force exactly once.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QGuiApplication::restoreOverrideCursor();
        // One pop must empty the stack; a second entry left by the dialog would show up here.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void noPointerIsLeftBehind()
    {
        {
            QVServPassRequest dlg;
            QVERIFY(!QGuiApplication::overrideCursor());
            prepare(dlg, QStringLiteral("secret"));
            click(dlg, "Command1");
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Unlike Command2, close() does not count as a cancel and keeps the flag as it was.
    void closingOtherwiseLeavesTheFlag()
    {
        mainWindow->setServerShareConnected(true);
        QVServPassRequest dlg;
        prepare(dlg, QString());
        QVERIFY(dlg.close());
        QVERIFY(mainWindow->ServerShareConnected());
    }

    void worksWithoutMainWindow()
    {
        // Removed before the dialog is built, so the whole connection has to work with no flag to
        // set; success shows in the connection count instead.
        mainWindow.reset();
        QVServPassRequest dlg;
        prepare(dlg, QStringLiteral("secret"));
        click(dlg, "Command1");
        QVERIFY(!dlg.isVisible());
        QCOMPARE(f->backend.connectionCount(QStringLiteral("SRV")), 1);
    }
};

QTEST_MAIN(TestPasswordRequest)
#include "test_password_request.moc"
