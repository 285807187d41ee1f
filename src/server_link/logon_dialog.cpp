/*
 * Collects a logon from the user and turns it into the process-wide LogonSession. The constructor
 * builds the controls, fills them from the stored profiles and preselects the profile in use. OK
 * then takes one of two ways: option 3 runs as the local current user, while options 1 and 2 both
 * read the user, domain and server boxes. Either way reports through m_loginSucceeded, and
 * finishOk() closes the dialog or brings the inputs back. m_busy stays set during the attempt,
 * because events run inside it and could otherwise close the dialog or start a second attempt.
 */
#include "server_link/logon_dialog.h"

#include "core/identity.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "platform/qv_error.h"
#include "core/settings_store.h"
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "platform/local_server_task.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"
#include "server_link/credential_exchange.h"
#include "server_link/logon_session.h"
#include "server_link/queue_request.h"
#include "server_link/server_paths.h"
#include "server_link/wait_cursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace qv {

namespace {

// The ScrambleText block holds at most this many characters of a password.
constexpr int MaxPasswordLength = 39;

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// With NoInsert a typed text stays in the edit field and is not added to the list, so the lists
// hold just what FillLogonChoices() put there.
QComboBox *editableCombo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A marker fills the domain part of a profile when no domain was typed, so the dialog shows such a
// domain as an empty box and does not offer it in the list.
bool isMarkerDomain(const QString &domain)
{
    return domain == LocalAccountDomain || domain == AdsDomain;
}

// An item that shows exactly this text.
bool ComboHasItem(const QComboBox *combo, const QString &text)
{
    return combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

// Without a main window port there is nobody to tell, and the call does nothing.
void setLogok(bool ok)
{
    if (MainWindowPort *main = MainWindowPort::instance())
        main->setLOGOK(ok);
}

// The scrambled form of a typed password, or nothing after a message when the
// password cannot travel in that form (a character the code page cannot hold, or
// more characters than the form can carry). Scrambling it anyway would quietly log
// the user on with a different password.
std::optional<QByteArray> scrambledPassword(const QString &plain)
{
    QChar bad;
    const auto bytes = AnsiCodec::instance().tryEncode(plain, &bad);
    if (!bytes) {
        showMessage(AnsiCodec::instance().unmappableMessage(bad), MsgIcon::Exclamation);
        return std::nullopt;
    }
    // The limit applies to the encoded bytes, not to the QString: 39 bytes pass and 40 are
    // refused, and a character that takes two bytes in the code page counts twice.
    if (bytes->size() > MaxPasswordLength) {
        showMessage(QStringLiteral("The password is too long. It may have at most %1 characters.")
                        .arg(MaxPasswordLength),
                    MsgIcon::Exclamation);
        return std::nullopt;
    }
    return ScrambleText(*bytes, u"E");
}

} // namespace

// The controls must exist before FillLogonChoices() touches them. The profiles are read here only,
// so a dialog that is already built does not pick up profiles stored later.
frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Quorvane Logon"));
    buildControls();
    FillLogonChoices();
}

frmLogin::~frmLogin() = default;

void frmLogin::buildControls()
{
    m_heading = label(this, QStringLiteral("Label1"), QStringLiteral("Logon To The Quorvane Server"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);

    // Recent logon.
    m_frame3 = new QFrame(this);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_option1 = new QRadioButton(QStringLiteral("Choose Recent Logon"), m_frame3);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_label3 = label(m_frame3, QStringLiteral("Label3"), QStringLiteral("Recent:"));
    m_recent = new QComboBox(m_frame3);
    m_recent->setObjectName(QStringLiteral("ImageCombo4"));
    // The width follows the 30 characters set below, not the longest item, so a long "Logon As
    // ..." text does not widen the dialog.
    m_recent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_recent->setMinimumContentsLength(30);
    {
        auto *grid = new QGridLayout(m_frame3);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(m_option1, 0, 0, 1, 2);
        grid->addWidget(m_label3, 1, 0);
        grid->addWidget(m_recent, 1, 1);
        grid->setColumnStretch(1, 1);
    }

    // Typed user, domain and server.
    m_frame2 = new QFrame(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_option2 = new QRadioButton(QStringLiteral("Run Task As"), m_frame2);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_userLabel = label(m_frame2, QStringLiteral("Label5"), QStringLiteral("User Name:"));
    m_domainLabel = label(m_frame2, QStringLiteral("Label6"), QStringLiteral("Domain:"));
    m_serverLabel = label(m_frame2, QStringLiteral("Label7"), QStringLiteral("Server:"));
    m_user = editableCombo(m_frame2, QStringLiteral("ImageCombo1"));
    m_domain = editableCombo(m_frame2, QStringLiteral("ImageCombo2"));
    m_server = editableCombo(m_frame2, QStringLiteral("ImageCombo3"));
    {
        auto *grid = new QGridLayout(m_frame2);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(m_option2, 0, 0, 1, 2);
        grid->addWidget(m_userLabel, 1, 0);
        grid->addWidget(m_user, 1, 1);
        grid->addWidget(m_domainLabel, 2, 0);
        grid->addWidget(m_domain, 2, 1);
        grid->addWidget(m_serverLabel, 3, 0);
        grid->addWidget(m_server, 3, 1);
        grid->setColumnStretch(1, 1);
    }

    // Local current user.
    m_frame4 = new QFrame(this);
    m_frame4->setObjectName(QStringLiteral("Frame4"));
    m_option3 = new QRadioButton(QStringLiteral("Run Local As Current User"), m_frame4);
    m_option3->setObjectName(QStringLiteral("Option3"));
    m_label4 = label(m_frame4, QStringLiteral("Label4"), QString());
    {
        auto *box = new QVBoxLayout(m_frame4);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_option3);
        box->addWidget(m_label4);
    }

    // The three options sit in frames of their own, so they are grouped explicitly.
    m_options = new QButtonGroup(this);
    m_options->addButton(m_option1, 1);
    m_options->addButton(m_option2, 2);
    m_options->addButton(m_option3, 3);

    m_passwordLabel = label(this, QStringLiteral("Label8"), QStringLiteral("Password:"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    setStarPasswordBox(m_password);

    m_check1 = new QCheckBox(QStringLiteral("Check User Name, Password And Domain"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));

    m_connecting = new QFrame(this);
    m_connecting->setObjectName(QStringLiteral("Frame1"));
    {
        auto *box = new QVBoxLayout(m_connecting);
        auto *text = label(m_connecting, QStringLiteral("Label2"), QStringLiteral("Connecting To Quorvane Server..."));
        auto *busy = new QProgressBar(m_connecting);
        busy->setObjectName(QStringLiteral("Animation1"));
        busy->setRange(0, 0); // runs on its own while events are let through
        busy->setTextVisible(false);
        box->addWidget(text);
        box->addWidget(busy);
    }

    m_line1 = new VorLine(this);
    m_line1->setObjectName(QStringLiteral("VorLine1"));
    m_line2 = new VorLine(this);
    m_line2->setObjectName(QStringLiteral("VorLine2"));
    m_line3 = new VorLine(this);
    m_line3->setObjectName(QStringLiteral("VorLine3"));

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_passwordLabel);
    passwordRow->addWidget(m_password, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_check1);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    // The connecting frame sits in the same column as the input frames, so TogCon() swaps one for
    // the other in place.
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_heading);
    main->addWidget(m_line1);
    main->addWidget(m_frame3);
    main->addWidget(m_frame2);
    main->addWidget(m_frame4);
    main->addWidget(m_connecting);
    main->addWidget(m_line2);
    main->addLayout(passwordRow);
    // While only the connecting frame shows, the height the input controls left stays
    // here, under it, not spread over the heading and the lines.
    main->addStretch(1);
    main->addWidget(m_line3);
    main->addLayout(buttons);

    // clicked and activated come from user action only. Code that checks an option or changes the
    // current item therefore triggers none of these handlers and has to call them itself, as
    // selectOption() does.
    connect(m_option1, &QRadioButton::clicked, this, &frmLogin::Option1_Click);
    connect(m_option2, &QRadioButton::clicked, this, &frmLogin::UpdateLogonControls);
    connect(m_option3, &QRadioButton::clicked, this, &frmLogin::UpdateLogonControls);
    connect(m_recent, &QComboBox::activated, this, &frmLogin::ApplyRecentLogon);
    connect(m_ok, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
}

void frmLogin::TogCon(bool FB)
{
    // What goes is hidden before what comes is shown: showing a control lays the dialog
    // out at once, and with both groups showing for that moment the dialog would grow
    // and keep the extra height.
    QWidget *const inputs[] = {m_frame3, m_frame2, m_frame4, m_password, m_passwordLabel, m_line2};
    if (FB) {
        m_connecting->setVisible(false);
        for (QWidget *w : inputs)
            w->setVisible(true);
    } else {
        for (QWidget *w : inputs)
            w->setVisible(false);
        m_connecting->setVisible(true);
    }
    m_ok->setEnabled(FB);
    m_cancel->setEnabled(FB);
    // This ignores which option is chosen. After TogCon(true) a call of UpdateLogonControls() must
    // follow, or the check box stays enabled with option 3.
    m_check1->setEnabled(FB);
    // Paints at once: the caller may go straight on to a long server call, and a queued update
    // would wait until events run again.
    repaint();
}

// Fills the lists in one pass over the stored profiles, selects option 1 or 2 depending on whether
// a recent logon was found, and lastly applies the profile in use. That order lets the profile in
// use override the default selection.
void frmLogin::FillLogonChoices()
{
    ApplyFormFont(this);
    TogCon(true);
    m_recentWasEmpty = false;
    m_user->setEditText(QString());
    m_domain->setEditText(QString());
    m_server->setEditText(QString());
    m_label4->setText(QStringLiteral("Local Quorvane Server: ") + GetComputerNameText());

    const RegSettingsTable profiles = GetAllRegSettings(RegSection::Profiles);
    if (!profiles.isEmpty()) {
        QString server;
        QString domain;
        QString user;
        for (const RegValue &entry : profiles) {
            const QString &name = entry.name;
            if (name.isEmpty())
                continue;
            // A name that does not split keeps the parts of the entry before it.
            SplitProfile(name, server, domain, user);

            // "SRV1/\CORP/\ANNA" becomes "Logon As CORP\ANNA On SRV1", and "SRV1/\$LOCALS$/\ANNA"
            // becomes "Logon As ANNA On SRV1". A profile of the local current user gets no text
            // and so no recent item, as option 3 stands for it.
            QString text;
            if (!isMarkerDomain(domain))
                text = QStringLiteral("Logon As ") + domain + u'\\' + user + QStringLiteral(" On ") + server;
            else if (user.toUpper() != LocalCurrentUser)
                text = QStringLiteral("Logon As ") + user + QStringLiteral(" On ") + server;
            // The item carries the profile name as its data, because ApplyRecentLogon() needs the
            // three parts and the shown text no longer tells which marker was used. Profiles with
            // the same text share one item, which keeps the first one's name.
            if (!text.isEmpty() && !ComboHasItem(m_recent, text))
                m_recent->addItem(text, name);

            // The server is offered even for a profile of the local current user, which adds
            // neither a recent item nor a user.
            if (!ComboHasItem(m_server, server))
                m_server->addItem(server);
            const QString shownDomain = isMarkerDomain(domain) ? QString() : domain;
            if (!shownDomain.isEmpty() && !ComboHasItem(m_domain, shownDomain))
                m_domain->addItem(shownDomain);
            if (!ComboHasItem(m_user, user) && user.toUpper() != LocalCurrentUser)
                m_user->addItem(user);
        }
        // Each list starts at its own first item, so user, domain and server need not belong
        // together yet. When there are recent logons, selecting option 1 below replaces them with
        // the parts of one profile.
        for (QComboBox *combo : {m_recent, m_user, m_domain, m_server}) {
            if (combo->count() > 0)
                combo->setCurrentIndex(0);
        }
    }

    // The list can be empty although profiles exist, namely when they all belong to the local
    // current user. m_recentWasEmpty keeps this for runLocalCurrentUser(), which must not enable
    // option 1 again with nothing to choose.
    if (m_recent->count() == 0) {
        m_recent->setCurrentIndex(-1);
        selectOption(m_option2);
        m_option1->setEnabled(false);
        m_recentWasEmpty = true;
        m_user->setFocus();
    } else {
        selectOption(m_option1);
        m_password->setFocus();
    }

    const QString current = CurrentProfileKey();
    if (!current.isEmpty()) {
        QString server;
        QString domain;
        QString user;
        SplitProfile(current, server, domain, user);
        if (user.toUpper() == LocalCurrentUser) {
            selectOption(m_option3);
        } else {
            // Changing the current item of the recent list does not emit activated(), so the three
            // boxes are filled here directly.
            m_user->setEditText(user);
            m_domain->setEditText(isMarkerDomain(domain) ? QString() : domain);
            m_server->setEditText(server);
            const int index = m_recent->findData(current);
            if (index >= 0)
                m_recent->setCurrentIndex(index);
        }
    }

    UpdateLogonControls();
}

// setChecked() emits no clicked(), so the handler that belongs to the option is called by hand.
// Option1_Click() includes UpdateLogonControls().
void frmLogin::selectOption(QRadioButton *option)
{
    option->setChecked(true);
    if (option == m_option1)
        Option1_Click();
    else
        UpdateLogonControls();
}

// Derives the enabled state of the inputs from the checked option alone, so it can be repeated
// after any change. Option 1 is the case where neither of the other two is checked.
void frmLogin::UpdateLogonControls()
{
    const bool r2 = m_option2->isChecked();
    const bool r3 = m_option3->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_userLabel, m_domainLabel, m_serverLabel, m_user, m_domain,
                                                       m_server})
        w->setEnabled(r2);
    const bool recentEnabled = !(r2 || r3);
    m_recent->setEnabled(recentEnabled);
    m_label3->setEnabled(recentEnabled);
    // The tick is set anew on each call: an untick by the user lasts until the option is clicked
    // again or a failed OK restores the controls.
    m_check1->setChecked(!r3);
    m_label4->setEnabled(r3);
    // The state of the OK button tells whether TogCon() has the inputs up. Testing it keeps the
    // check box disabled while a connection is being attempted.
    m_check1->setEnabled(!r3 && m_ok->isEnabled());
    m_password->setEnabled(!r3);
    m_passwordLabel->setEnabled(!r3);
}

// The user, domain and server boxes are greyed with this option but still get filled, because
// runTypedLogon() takes its values from them.
void frmLogin::Option1_Click()
{
    UpdateLogonControls();
    ApplyRecentLogon();
}

// A marker domain is shown as an empty box. runTypedLogon() finds the marker again from the user
// name: without "@" it is $LOCALS$, with "@" it is $ADS$. A profile that does not split leaves the
// boxes as they are.
void frmLogin::ApplyRecentLogon()
{
    if (m_recent->currentIndex() < 0)
        return;
    QString server;
    QString domain;
    QString user;
    if (SplitProfile(m_recent->currentData().toString(), server, domain, user) == QLatin1String("True")) {
        m_user->setEditText(user);
        m_domain->setEditText(isMarkerDomain(domain) ? QString() : domain);
        m_server->setEditText(server);
    }
}

void frmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focusOnActivation();
}

// A disabled control ignores setFocus(), so when option 3 is preselected this changes nothing.
void frmLogin::focusOnActivation()
{
    if (m_recent->count() == 0)
        m_user->setFocus();
    else
        m_password->setFocus();
}

// QDialog::closeEvent() ends in reject(), while Escape calls reject() directly, so both functions
// test m_busy.
void frmLogin::closeEvent(QCloseEvent *event)
{
    // The OK handler is waiting for the server inside this window.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmLogin::reject()
{
    // Escape and the window's close button end the dialog like any other means than
    // Cancel: LOGOK stays as it was. Not while a connection is being attempted.
    if (m_busy)
        return;
    QDialog::reject();
}

// Cancel is the one way out of this dialog that clears LOGOK. It calls the base class reject(), as
// the override is meant for Escape and the close button.
void frmLogin::cmdCancel_Click()
{
    m_loginSucceeded = false;
    setLogok(false);
    QDialog::reject();
}

// Runs one logon attempt. The server object is owned here and passed by reference, so it can be
// released on whichever way the attempt ends. Failures known in advance show their own message and
// return normally; exceptions end in the handler below.
void frmLogin::cmdOK_Click()
{
    if (m_busy)
        return;
    std::unique_ptr<LocalServerTask> object;
    m_busy = true;
    // The share calls and polls let events run: the dialog may go with its window.
    const QPointer<frmLogin> self(this);
    try {
        if (m_option3->isChecked()) {
            runLocalCurrentUser(object);
        } else if (!runTypedLogon(object)) {
            // The missing server name is found before TogCon(false), so the inputs are still up
            // and only the busy flag has to be taken back.
            if (self)
                m_busy = false;
            return; // no server name: the message is all
        }
        // Below this point members are used again, so a dialog deleted during the calls must leave
        // here. The server object is a local and goes with the function.
        if (!self)
            return;
    } catch (const std::exception &e) {
        // Needs no dialog, so it comes before the test of self and also happens when the dialog is
        // gone.
        object.reset();
        if (!self)
            return;
        const QString description = dynamic_cast<const QvError *>(&e)
                                        ? static_cast<const QvError &>(e).description()
                                        : QString::fromLocal8Bit(e.what());
        // m_busy is still set while this message shows, so the dialog beneath it cannot be closed.
        showMessage(QStringLiteral("Internal logon procedure error.") + QStringLiteral("\n\n") + description,
                    MsgIcon::Critical);
        // Give the user the input controls back rather than a dialog stuck on
        // "Connecting...".
        m_busy = false;
        TogCon(true);
        UpdateLogonControls();
        return;
    }
    finishOk(object);
}

// Creates the server object without a server name and builds the session from it. On each early
// return m_loginSucceeded is still false, which makes finishOk() bring the inputs back.
void frmLogin::runLocalCurrentUser(std::unique_ptr<LocalServerTask> &object)
{
    m_loginSucceeded = false;
    TogCon(false);
    if (!CreateLocalServer(object, QString()))
        return;

    // Type 1 is the server that requires a logon. The selection moves to option 2 and option 3 is
    // disabled, so that the same refusal is not met again.
    if (object->ServerType() == 1) {
        m_option2->setEnabled(true);
        m_option2->setChecked(true);
        if (!m_recentWasEmpty)
            m_option1->setEnabled(true);
        m_option3->setEnabled(false);
        UpdateLogonControls();
        object.reset();
        showMessage(QStringLiteral("You Cannot Run Task As Current User Because Quorvane Server Requires Logon.") +
                        QStringLiteral("\n\n") +
                        QStringLiteral("This Option Is Only Available On Local Quorvane Personal Server."),
                    MsgIcon::Exclamation);
        return;
    }

    LogonSession session;
    // The queue location has to be read before the object is released on the next line.
    session.LogonServerRoot = object->QueueLocation();
    object.reset();
    // LogonPassword holds the scrambled form even when there is no password, so the empty one is
    // scrambled too.
    session.LogonPassword = ScrambleText(QByteArray(), u"E");
    // With the computer name PC1 the stored profile becomes "PC1/\$LOCALS$/\$LOCALUSER$", which
    // FillLogonChoices() recognizes by its user part and answers with option 3.
    session.LogonDomain = LocalAccountDomain;
    session.LogonServer = GetComputerNameText();
    session.LogonUser = LocalCurrentUser;
    // The session must be in place before storeProfile(), which builds the profile from it.
    LogonSession::setCurrent(session);
    storeProfile();
    m_loginSucceeded = true;
    setLogok(true);
}

// Returns false only for the missing server name. True says nothing about success: refusals return
// it as well, and m_loginSucceeded holds the outcome.
bool frmLogin::runTypedLogon(std::unique_ptr<LocalServerTask> &object)
{
    // Profiles are kept in upper case, so "anna" and "ANNA" lead to the same logon.
    const QString user = m_user->currentText().toUpper();
    const QString domain = m_domain->currentText().toUpper();
    const QString server = m_server->currentText().toUpper();

    // Only a server of type 2, the Personal Server, ends the typed logon here. When the object
    // cannot be created or has another type, the logon goes on through the server's queue path.
    if (CreateLocalServer(object, server) && object->ServerType() == 2) {
        m_option2->setChecked(false);
        m_option2->setEnabled(false);
        m_option1->setChecked(false);
        m_option1->setEnabled(false);
        m_option3->setEnabled(true);
        // This call moves the selection: an exclusive button group does not let its checked button
        // be unchecked, it only lets another one take over.
        m_option3->setChecked(true);
        UpdateLogonControls();
        object.reset();
        showMessage(QStringLiteral("You Cannot Run Task As Different User Because Quorvane Personal Server Runs "
                                   "Tasks Only As Current User.") +
                        QStringLiteral("\n\n") + QStringLiteral("This Option Is Available On Quorvane Server."),
                    MsgIcon::Exclamation);
        return true;
    }

    const QString password = m_password->text();
    if (m_option1->isChecked())
        ApplyRecentLogon(); // shows the chosen logon; the values read above stay in use
    const bool checkWanted = m_check1->isChecked();

    if (server.isEmpty()) {
        object.reset();
        showMessage(QStringLiteral("Server Name Required!"), MsgIcon::Exclamation);
        return false;
    }

    const auto scrambled = scrambledPassword(password);
    if (!scrambled)
        return true;

    // Hidden only now, so the messages about the server name and the password appear with the
    // inputs still in view.
    TogCon(false);
    WaitCursor wait;
    m_loginSucceeded = false;

    // User ANNA without a domain gives $LOCALS$, ANNA@CORP without a domain gives $ADS$, and ANNA
    // with domain CORP gives CORP. An empty user, or a user with "@" together with a domain, is
    // refused as invalid syntax.
    const bool withAt = user.contains(u'@');
    QString logonDomain;
    if (!user.isEmpty() && !withAt && domain.isEmpty()) {
        logonDomain = LocalAccountDomain;
    } else if (!user.isEmpty() && withAt && domain.isEmpty()) {
        logonDomain = AdsDomain;
    } else if (!user.isEmpty() && !withAt) {
        logonDomain = domain;
    } else {
        wait.restore();
        showMessage(QStringLiteral("Invalid syntax!"), MsgIcon::Exclamation);
        return true;
    }

    // User and domain name folders on the server and the stored connection: a name
    // that is no single folder name would be remembered but never listed in the job
    // tree ("CORP\ANNA" typed as the user, for instance).
    for (const auto &[what, name] : {std::pair{QStringLiteral("User Name"), user}, std::pair{QStringLiteral("Domain"), logonDomain}}) {
        // The domain tested is the one derived above, so with an empty Domain box it is the
        // marker. The first unusable name ends the attempt, the user name being tested before the
        // domain.
        if (isValidPathComponent(name))
            continue;
        wait.restore();
        QString text = QStringLiteral("%1 \"%2\" cannot be used as a folder or file name on the server.").arg(what, name);
        if (name.contains(u'\\'))
            text += QStringLiteral("\n\nType the domain in the Domain box, or the user as user@domain.");
        showMessage(text, MsgIcon::Exclamation);
        return true;
    }

    wait.restore(); // the calls below show their own pointer and messages
    // A dialog closed while the server was asked logs nobody on.
    const QPointer<frmLogin> self(this);
    const QString root = GetServerQueuePath(server, *scrambled, user);
    // Returning true is right for a deleted dialog too: cmdOK_Click() tests its own pointer before
    // it touches a member.
    if (!self || root.isEmpty())
        return true;

    // The check gets the domain as typed, not the marker. Without the tick the result counts as 1,
    // and any result other than 0 is a success.
    const int result = checkWanted ? CheckCredentials(user, *scrambled, domain, server, root) : 1;
    if (!self)
        return true;
    if (result != 0) {
        // The new session is put together in a local and stored in one step, so a failed attempt
        // leaves the previous one whole.
        LogonSession session;
        session.LogonServerRoot = root;
        session.LogonPassword = *scrambled;
        session.LogonDomain = logonDomain;
        session.LogonServer = server;
        session.LogonUser = user;
        LogonSession::setCurrent(session);
        m_loginSucceeded = true;
        storeProfile();
        setLogok(true);
    }
    return true;
}

// Must run after LogonSession::setCurrent(). The key makes the next dialog preselect this logon,
// and the settings entry lists it among the recent ones. If the settings refuse the entry, the
// logon still stands.
void frmLogin::storeProfile()
{
    const LogonSession &session = LogonSession::current();
    const QString profile = LogonProfile(session.LogonServer, session.LogonDomain, session.LogonUser);
    setCurrentProfileKey(profile);
    RememberProfile(profile);
}

// m_busy is cleared first, since closeEvent() and reject() refuse to end the dialog while it is
// set.
void frmLogin::finishOk(std::unique_ptr<LocalServerTask> &object)
{
    object.reset();
    m_busy = false;
    if (m_loginSucceeded) {
        accept();
        return;
    }
    TogCon(true);
    // isVisibleTo() asks whether the box would show within the dialog, whether or not the dialog
    // itself is on screen.
    if (!m_option3->isChecked() && m_password->isVisibleTo(this) && m_password->isEnabled())
        m_password->setFocus();
    UpdateLogonControls();
    // Comes last because the dialog may go while events run; no member is used after it.
    letEventsRun();
}

} // namespace qv
