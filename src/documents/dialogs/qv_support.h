#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

// Help > Quorvane Support: a short questionnaire that becomes a plain-text trouble
// ticket, put on the clipboard or written to a file for the user to mail. The window
// sends nothing itself.
class QVSupport : public QDialog
{
    Q_OBJECT

public:
    // The rows of the hardware table.
    enum Group { Servers = 1, Workstations = 2 };

    explicit QVSupport(QWidget *parent = nullptr);

    // "Send Trouble Ticket To Clipboard".
    void Command1_Click();
    // "Copy Trouble Ticket To File".
    void Command3_Click();
    // "Close".
    void Command2_Click();

    // The ticket, or "" after telling the user what is missing.
    QString BuildTroubleTicket();
    // The checked systems of one row (Servers, anything else the workstations).
    QString GetCheckedOsList(int group) const;
    // Writes the ticket and one CR LF; false (after a message) when it fails.
    bool WriteTicketFile(const QString &path, const QString &text);

private:
    void ShowWelcomeText();

    QLineEdit *m_reply = nullptr;          // Text1
    QList<QLineEdit *> m_numbers;          // Text2(0..3)
    QList<QCheckBox *> m_serverSystems;    // Check1(0..4)
    QList<QCheckBox *> m_workstationSystems; // Check2(0..5)
    QPlainTextEdit *m_problem = nullptr;   // Text3
    int m_problemInsertEnd = 0;            // where the box's last change ended
    QPlainTextEdit *m_welcome = nullptr;   // Text4
    QPushButton *m_close = nullptr;        // Command2
};

} // namespace qv
