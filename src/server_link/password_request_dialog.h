#pragma once

#include "desktop/separator_line_drawn.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;

namespace qv {

// "Password Required": asks for the password of a server's queue share after Windows
// refused the logon the job monitor tried. OK connects "\\Server\$JQ" as User with the
// typed password; on success it sets the main window's ServerShareConnected and closes,
// on failure it shows the system's text and stays open for another try. Cancel sets
// ServerShareConnected to false. The typed password is used for the connection only.
//
// The caller sets User and Server, shows the dialog modally and then reads
// ServerShareConnected.
class QVServPassRequest : public QDialog
{
    Q_OBJECT

public:
    explicit QVServPassRequest(QWidget *parent = nullptr);
    ~QVServPassRequest() override;

    // The server whose share is connected.
    QString Server() const { return m_server; }
    void setServer(const QString &server);
    // The account as the connection names it (domain\user, or the user alone).
    QString User() const { return m_user; }
    void setUser(const QString &user);

    // Shows the user and the prompt naming the server, and puts the focus into the
    // password box.
    void ShowLogonTarget();

    void done(int result) override;

    // The two separators drawn on the dialog: above the boxes and above the buttons.
    const QVLine &QVLine1() const { return m_qvLine1; }
    const QVLine &QVLine2() const { return m_qvLine2; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void restorePointer();
    void drawSeparators();

    QString m_server;
    QString m_user;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_label3 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QSpacerItem *m_gap1 = nullptr; // where the layout leaves room for the lines
    QSpacerItem *m_gap2 = nullptr;
    QVLine m_qvLine1;
    QVLine m_qvLine2;
    // The dialog put the default pointer over a busy one and must take it away again.
    bool m_pointerPushed = false;
};

} // namespace qv
