#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// Asks for one password in a masked box ("Password Check"). The caller may change the
// caption, the prompt, the confirm button and the mask character (QVPC) before it shows
// the dialog; afterwards it reads the typed text and QVPOK. The dialog itself checks,
// stores and transforms nothing.
class PasswordCheck : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordCheck(QWidget *parent = nullptr);

    // Mask character of the input box, "*" after loading.
    QString QVPC = QStringLiteral("*");
    // True when the dialog was closed with the confirm button.
    bool QVPOK = false;

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void OKButton_Click();
    void CancelButton_Click();
    // Applies QVPC and puts the focus into the box (runs when the dialog is shown).
    void Form_Activate();

protected:
    void showEvent(QShowEvent *event) override;
};

// Modal prompt through the dialog; std::nullopt after Cancel. `prepare` may change the
// dialog before it is shown. Tests replace the prompt (see setPasswordPromptHook).
struct PasswordPromptSetup
{
    QString caption;
    QString prompt;
    QString okCaption;
    QString mask = QStringLiteral("*");
};
std::optional<QString> AskPassword(QWidget *owner, const PasswordPromptSetup &setup);

// The seam the task editor's password prompts go through; tests install a scripted
// answerer (it receives the set-up and answers the typed text or std::nullopt).
// Masks `box` with the first character of `mask`; an empty mask shows the text.
void SetPasswordChar(QLineEdit *box, const QString &mask);
bool HasPasswordChar(const QLineEdit *box);

using PasswordPromptHook = std::function<std::optional<QString>(const PasswordPromptSetup &)>;
void setPasswordPromptHook(PasswordPromptHook hook);

} // namespace qv
