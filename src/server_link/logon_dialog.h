#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class LocalServerTask;
class VorLine;

// The logon dialog ("Quorvane Logon"): before a new task is edited the user says as
// whom and on which server it will run, by picking a recent logon, by typing user,
// domain and server, or by running locally as the current user. A successful OK checks
// the input, finds the server's queue folder, optionally has the server check the
// credentials, replaces the process-wide LogonSession, remembers the logon in the
// `Profiles` settings and sets the main window's LOGOK. A failed OK changes none of
// these and leaves the dialog open.
//
// The caller shows the dialog modally and reads LOGOK (or LoginSucceeded()) afterwards.
// Messages go through UiPrompts. While a connection is being attempted the dialog
// refuses to close.
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // True after a successful OK; false after Cancel or a failed OK.
    bool LoginSucceeded() const { return m_loginSucceeded; }

    // True shows the choices, the password and one separator and enables OK, Cancel and
    // the check box, hiding the "connecting" frame; false does the opposite.
    void TogCon(bool FB);

    // True while the OK handler is at work (a connection or credential check).
    bool isBusy() const { return m_busy; }

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void FillLogonChoices();
    void UpdateLogonControls();
    void ApplyRecentLogon();
    void focusOnActivation();
    // Selects an option as a click on it would, handlers included.
    void selectOption(QRadioButton *option);
    void Option1_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The two ways through OK; both return having shown their messages. False from
    // runTypedLogon() means the handler ends at once (the missing server name).
    void runLocalCurrentUser(std::unique_ptr<LocalServerTask> &object);
    bool runTypedLogon(std::unique_ptr<LocalServerTask> &object);
    void storeProfile();
    // The end of every way through OK: closes after a success, otherwise shows the
    // input controls again.
    void finishOk(std::unique_ptr<LocalServerTask> &object);

    QLabel *m_heading = nullptr;
    QFrame *m_frame3 = nullptr;
    QFrame *m_frame2 = nullptr;
    QFrame *m_frame4 = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QRadioButton *m_option3 = nullptr;
    QButtonGroup *m_options = nullptr;
    QLabel *m_label3 = nullptr;
    QComboBox *m_recent = nullptr; // ImageCombo4
    QLabel *m_userLabel = nullptr;
    QLabel *m_domainLabel = nullptr;
    QLabel *m_serverLabel = nullptr;
    QComboBox *m_user = nullptr;   // ImageCombo1
    QComboBox *m_domain = nullptr; // ImageCombo2
    QComboBox *m_server = nullptr; // ImageCombo3
    QLabel *m_label4 = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QFrame *m_connecting = nullptr; // Frame1
    VorLine *m_line1 = nullptr;
    VorLine *m_line2 = nullptr;
    VorLine *m_line3 = nullptr;

    bool m_loginSucceeded = false;
    bool m_recentWasEmpty = false;
    bool m_busy = false;
};

} // namespace qv
