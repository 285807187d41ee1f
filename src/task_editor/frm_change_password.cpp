/*
 * Builds a small modal dialog that takes a new password twice and hands it back only when both
 * entries agree. The OK handler validates and either closes the dialog or keeps it open for
 * another try; Cancel, Esc and the close box share one path that empties both boxes. The outcome
 * travels in userOK, which RunChangePasswordDialog reads after the modal run, before the dialog
 * object is destroyed.
 */
#include "task_editor/frm_change_password.h"

#include "core/ports/ui_prompts.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line_drawn.h"
#include "task_controls/modal_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {

// Adding 0.5 before the cast rounds to the nearest pixel instead of cutting off: a quotient of
// 346.67 gives 347. The horizontal factor is used for heights as well.
int px(const QWidget *w, int twips)
{
    return int(twips / twipsPerPixelX(w) + 0.5);
}

} // namespace

frmChangePassword::frmChangePassword(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Task Edit Password"));
    setModal(true);
    resize(px(this, 5200), px(this, 1750));

    lblPasswordNew1 = new QLabel(QStringLiteral("New edit password:"), this);
    lblPasswordNew1->setObjectName(QStringLiteral("lblPasswordNew1"));
    lblPasswordNew1->setGeometry(px(this, 120), px(this, 250), px(this, 2000), px(this, 255));
    txtPasswordNew1 = new QLineEdit(this);
    txtPasswordNew1->setObjectName(QStringLiteral("txtPasswordNew1"));
    txtPasswordNew1->setGeometry(px(this, 2700), px(this, 200), px(this, 2300), px(this, 315));
    setStarPasswordBox(txtPasswordNew1);
    lblPasswordNew2 = new QLabel(QStringLiteral("Reenter new edit password:"), this);
    lblPasswordNew2->setObjectName(QStringLiteral("lblPasswordNew2"));
    lblPasswordNew2->setGeometry(px(this, 120), px(this, 760), px(this, 2500), px(this, 255));
    txtPasswordNew2 = new QLineEdit(this);
    txtPasswordNew2->setObjectName(QStringLiteral("txtPasswordNew2"));
    txtPasswordNew2->setGeometry(px(this, 2700), px(this, 710), px(this, 2300), px(this, 315));
    setStarPasswordBox(txtPasswordNew2);
    btnChangePassword = new QPushButton(QStringLiteral("OK"), this);
    btnChangePassword->setObjectName(QStringLiteral("btnChangePassword"));
    // As the default button, OK also answers Enter typed in either box.
    btnChangePassword->setDefault(true);
    btnChangePassword->setGeometry(px(this, 2500), px(this, 1250), px(this, 1200), px(this, 375));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(px(this, 3800), px(this, 1250), px(this, 1200), px(this, 375));
    connect(btnChangePassword, &QPushButton::clicked, this, &frmChangePassword::btnChangePassword_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmChangePassword::btnCancel_Click);

    for (int top : {1110, 600, 90}) {
        QVLine line;
        line.InitQVLine(60, top, this, false, true, 0);
    }
    ApplyFormFont(this);
}

void frmChangePassword::btnChangePassword_Click()
{
    // This test comes first because two empty boxes are equal and would pass the comparison below.
    if (!CanBeBlank && txtPasswordNew1->text().isEmpty()) {
        showMessage(QStringLiteral("Password can not be empty."), MsgIcon::Information);
        return;
    }
    // The comparison is exact, so "Abc" and "abc" do not match. The text stays in the boxes on
    // success, since the caller still has to read it.
    if (txtPasswordNew1->text() == txtPasswordNew2->text()) {
        userOK = true;
        accept();
        return;
    }
    showMessage(QStringLiteral("Passwords do not match!"), MsgIcon::Exclamation);
    // The dialog stays open after a mismatch, and both entries must be typed again.
    txtPasswordNew1->clear();
    txtPasswordNew2->clear();
    txtPasswordNew1->setFocus();
}

void frmChangePassword::btnCancel_Click()
{
    userOK = false;
    txtPasswordNew1->clear();
    txtPasswordNew2->clear();
    // The base class is named explicitly because this class's reject() calls this handler; a plain
    // reject() would recurse without end.
    QDialog::reject();
}

void frmChangePassword::reject()
{
    btnCancel_Click();
}

std::optional<QString> RunChangePasswordDialog(QWidget *owner, bool canBeBlank)
{
    frmChangePassword dialog(owner);
    dialog.CanBeBlank = canBeBlank;
    showModal(dialog);
    // No value means cancelled, while an accepted blank password comes back as a present but empty
    // string. Callers must keep the two apart.
    if (!dialog.userOK)
        return std::nullopt;
    return dialog.txtPasswordNew1->text();
}

} // namespace qv
