/*
 * Asks for a password, either through a modal dialog or through an installed hook that answers in
 * its place. AskPassword is the entry point: it applies the caller's texts and mask to a fresh
 * dialog, runs it and turns the result into an optional string. The mask is applied again when the
 * dialog is shown, so QVPC has to be set before that. The hook is one shared setting for the whole
 * process.
 */
#include "task_editor/password_check.h"

#include "desktop/form_helpers.h"
#include "desktop/separator_line_drawn.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace qv {

namespace {

PasswordPromptHook &promptHook()
{
    // Being local and static, the hook is created on first use and starts empty, which AskPassword
    // takes as no hook.
    static PasswordPromptHook hook;
    return hook;
}

int px(const QWidget *w, int twips)
{
    return int(twips / twipsPerPixelX(w) + 0.5);
}

} // namespace

// A password box shows the mask character the caller chose for every typed character.
void SetPasswordChar(QLineEdit *box, const QString &mask)
{
    // This return also protects mask.at(0) below, which needs at least one character.
    if (mask.isEmpty()) {
        box->setEchoMode(QLineEdit::Normal);
        return;
    }
    box->setEchoMode(QLineEdit::Password);
    // The style property expects the character's code as a number, so "*" is written as 42.
    // Further characters of the mask are ignored.
    box->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(mask.at(0).unicode()));
}

bool HasPasswordChar(const QLineEdit *box)
{
    return box->echoMode() == QLineEdit::Password;
}

PasswordCheck::PasswordCheck(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordCheck"));
    setWindowTitle(QStringLiteral("Password Check"));
    setModal(true);
    resize(px(this, 4800), px(this, 1700));
    Label1 = new QLabel(QStringLiteral("Please enter password for verification:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(px(this, 150), px(this, 120), px(this, 4500), px(this, 255));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(px(this, 150), px(this, 570), px(this, 4500), px(this, 315));
    OKButton = new QPushButton(QStringLiteral("Check password"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry(px(this, 1800), px(this, 1150), px(this, 1455), px(this, 375));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(px(this, 3330), px(this, 1150), px(this, 1320), px(this, 375));
    connect(OKButton, &QPushButton::clicked, this, &PasswordCheck::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &PasswordCheck::CancelButton_Click);
    // QVPC still has its initial value here; a mask set by the caller takes effect through
    // Form_Activate.
    SetPasswordChar(Text1, QVPC);

    QVLine top;
    top.InitQVLine(100, 450, this, false, true, 0);
    QVLine bottom;
    bottom.InitQVLine(100, 1000, this, false, true, 0);
    ApplyFormFont(this);
}

void PasswordCheck::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void PasswordCheck::Form_Activate()
{
    SetPasswordChar(Text1, QVPC);
    Text1->setFocus();
}

void PasswordCheck::OKButton_Click()
{
    // An empty entry is accepted too; judging the text is left to the caller.
    QVPOK = true;
    accept();
}

void PasswordCheck::CancelButton_Click()
{
    QVPOK = false;
    reject();
}

void setPasswordPromptHook(PasswordPromptHook hook)
{
    // Installing an empty function brings the dialog back.
    promptHook() = std::move(hook);
}

std::optional<QString> AskPassword(QWidget *owner, const PasswordPromptSetup &setup)
{
    // With a hook installed no dialog is created and the owner is not used.
    if (const PasswordPromptHook &hook = promptHook())
        return hook(setup);
    PasswordCheck dialog(owner);
    // Empty texts keep the dialog's own wording. The mask has no such fallback: an empty one makes
    // the typed text visible.
    if (!setup.caption.isEmpty())
        dialog.setWindowTitle(setup.caption);
    if (!setup.prompt.isEmpty())
        dialog.Label1->setText(setup.prompt);
    if (!setup.okCaption.isEmpty())
        dialog.OKButton->setText(setup.okCaption);
    dialog.QVPC = setup.mask;
    dialog.exec();
    // Esc closes the dialog without the Cancel handler, but QVPOK starts as false, so that also
    // ends here.
    if (!dialog.QVPOK)
        return std::nullopt;
    return dialog.Text1->text();
}

} // namespace qv
