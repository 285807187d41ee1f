#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// "Change Task Edit Password": the new edit password typed twice. OK accepts it when
// both entries are equal (an empty one only with CanBeBlank); the caller then reads
// txtPasswordNew1. The dialog keeps nothing after it is closed.
class frmChangePassword : public QDialog
{
    Q_OBJECT
public:
    explicit frmChangePassword(QWidget *parent = nullptr);

    bool userOK = false;
    bool CanBeBlank = false;

    QLabel *lblPasswordNew1 = nullptr;
    QLineEdit *txtPasswordNew1 = nullptr;
    QLabel *lblPasswordNew2 = nullptr;
    QLineEdit *txtPasswordNew2 = nullptr;
    QPushButton *btnChangePassword = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnChangePassword_Click();
    void btnCancel_Click();

public Q_SLOTS:
    // Esc and the close box act as Cancel.
    void reject() override;
};

// The dialog, modal over `owner`: the new password when it was accepted, nothing after
// Cancel. Serves the main window's Change Task Edit Password.
std::optional<QString> RunChangePasswordDialog(QWidget *owner, bool canBeBlank);

} // namespace qv
