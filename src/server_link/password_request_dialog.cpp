/*
 * Asks for a password and tries the share connection from inside the dialog. The constructor
 * builds the controls before a target is known; the setters just store the server and user, and
 * ShowLogonTarget copies them into the controls, again on each show. OK either accepts or leaves
 * the dialog open for another try, and Cancel rejects. Both buttons report through MainWindowPort.
 * An arrow pointer pushed during construction is taken off once, by done or by the destructor.
 */
#include "server_link/password_request_dialog.h"

#include "core/common_helpers.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "desktop/form_helpers.h"
#include "server_link/server_paths.h"

#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace qv {

namespace {

// Without a main window the result is dropped, so the dialog can run without one.
void setShareConnected(bool connected)
{
    if (MainWindowPort *main = MainWindowPort::instance())
        main->setServerShareConnected(connected);
}

} // namespace

QVServPassRequest::QVServPassRequest(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QVServPassRequest"));
    setWindowTitle(QStringLiteral("Password Required"));

    // The job monitor calls this while its hourglass is up; the user needs the normal
    // pointer to type. What was in force comes back when the dialog closes.
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        // Records that the top of the cursor stack belongs to this dialog, so that restorePointer
        // pops this entry and leaves the busy one below it.
        m_pointerPushed = true;
    }

    m_label3 = new QLabel(QStringLiteral("Please enter your user name and password:"), this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label1 = new QLabel(QStringLiteral("User Name:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_label2 = new QLabel(QStringLiteral("Password:"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_text2 = new QLineEdit(this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    setStarPasswordBox(m_text2);
    m_command1 = new QPushButton(QStringLiteral("OK"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setDefault(true);
    m_command2 = new QPushButton(QStringLiteral("Cancel"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    // The separators are drawn on the dialog in gaps the layout keeps free for them.
    m_gap1 = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_gap2 = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);

    auto *fields = new QGridLayout;
    fields->addWidget(m_label1, 0, 0);
    fields->addWidget(m_text1, 0, 1);
    fields->addWidget(m_label2, 1, 0);
    fields->addWidget(m_text2, 1, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_command1);
    buttons->addWidget(m_command2);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_label3);
    // The layout takes ownership of the gap items; m_gap1 and m_gap2 stay valid as long as it does
    // and must not be deleted here.
    main->addItem(m_gap1);
    main->addLayout(fields);
    main->addItem(m_gap2);
    main->addLayout(buttons);

    ApplyFormFont(this);
    // The user name is for display. The connection takes m_user, so text in this box has no effect
    // on the logon.
    m_text1->setReadOnly(true);
    QPalette locked = m_text1->palette();
    // Read-only alone leaves the box in its editable colour; the window colour shows that it takes
    // no input.
    locked.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_text1->setPalette(locked);

    connect(m_command1, &QPushButton::clicked, this, &QVServPassRequest::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &QVServPassRequest::Command2_Click);
    // Server and user are still empty here, so this gives the controls a starting state that
    // showEvent replaces.
    ShowLogonTarget();
}

void QVServPassRequest::drawSeparators()
{
    // Horizontal double lines 100 twips from the left, spanning the dialog, in the
    // middle of their gaps.
    const double perPixel = twipsPerPixelY(this);
    // Converts the gap's middle from pixels to twips. A gap at top 40 with height 8 gives 40 + 4 -
    // 1 = 43 pixels, which is 645 at 15 twips per pixel.
    const auto draw = [&](QVLine &line, const QSpacerItem *gap) {
        const QRect r = gap->geometry();
        line.InitQVLine(100, (r.top() + r.height() / 2 - 1) * perPixel, this, false, true, 0);
    };
    draw(m_qvLine1, m_gap1);
    draw(m_qvLine2, m_gap2);
}

void QVServPassRequest::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Carries out any pending layout first, because drawSeparators reads the gaps' geometry and
    // would otherwise place the lines by old positions.
    if (layout())
        layout()->activate();
    drawSeparators();
}

QVServPassRequest::~QVServPassRequest()
{
    // Covers a dialog destroyed without passing through done; after done the flag is clear and
    // this does nothing.
    restorePointer();
}

void QVServPassRequest::setServer(const QString &server)
{
    m_server = server;
}

void QVServPassRequest::setUser(const QString &user)
{
    m_user = user;
}

void QVServPassRequest::ShowLogonTarget()
{
    m_text1->setText(m_user);
    m_label3->setText(QStringLiteral("Please enter your password for connection to ") + m_server + u':');
    // Paints the new prompt at once instead of waiting for the event loop.
    m_label3->repaint();
    m_text2->setFocus();
}

void QVServPassRequest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ShowLogonTarget();
}

void QVServPassRequest::Command1_Click()
{
    // The connection waits with events running: the dialog may go with its window.
    const QPointer<QVServPassRequest> self(this);
    const int code = ConnectServerShareQuiet(m_server, m_text2->text(), m_user);
    if (code == 0) {
        // Uses no member, so the success is reported even when the dialog was destroyed during the
        // wait.
        setShareConnected(true);
        if (self)
            accept();
        return;
    }
    // With the dialog gone there is no server name or password box left to use, so the failure
    // ends here without a message.
    if (!self)
        return;
    showMessage(ConnectErrorText(m_server, code), MsgIcon::Exclamation);
    // The typed password stays in the box, ready to be corrected.
    m_text2->setFocus();
}

void QVServPassRequest::Command2_Click()
{
    // Set before the dialog closes, because the caller reads the flag as soon as the modal call
    // returns.
    setShareConnected(false);
    reject();
}

// QDialog's accept and reject both end here, so the pointer is back before the caller continues.
void QVServPassRequest::done(int result)
{
    restorePointer();
    QDialog::done(result);
}

void QVServPassRequest::restorePointer()
{
    if (m_pointerPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_pointerPushed = false;
    }
}

} // namespace qv
