// The two edit-password dialogs: what they collect and the messages they show.

#include "recording_prompts.h"
#include "task_editor/frm_change_password.h"
#include "task_editor/password_check.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

// Each slot builds its own dialogs and drives them through their public widgets. None of them
// calls exec(), so no modal loop blocks the test, and results are read from the dialog's flags and
// boxes afterwards.
class TestEditPasswordDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passwordCheckDesign()
    {
        PasswordCheck dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Password Check"));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Please enter password for verification:"));
        QCOMPARE(dialog.OKButton->text(), QStringLiteral("Check password"));
        QCOMPARE(dialog.CancelButton->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.QVPC, QStringLiteral("*"));
        // The flag must start false, so that a dialog closed without confirmation does not count
        // as confirmed.
        QVERIFY(!dialog.QVPOK);
        QVERIFY(dialog.OKButton->isDefault());
    }

    void passwordCheckMasksWithTheCallersCharacter()
    {
        PasswordCheck dialog;
        dialog.QVPC = QStringLiteral("#");
        // Called directly because this dialog is never shown; the mask has to be set before it, as
        // it is applied here.
        dialog.Form_Activate();
        QCOMPARE(dialog.Text1->echoMode(), QLineEdit::Password);
        // The style sheet holds the mask as its decimal character code, so "#" is looked for as
        // "35".
        QVERIFY(dialog.Text1->styleSheet().contains(QString::number(u'#')));
    }

    void passwordCheckOkAndCancel()
    {
        PasswordCheck dialog;
        dialog.Text1->setText(QStringLiteral("typed"));
        dialog.OKButton->click();
        QVERIFY(dialog.QVPOK);
        // A second dialog is needed because the first already has QVPOK set.
        PasswordCheck other;
        other.Text1->setText(QStringLiteral("typed"));
        other.CancelButton->click();
        QVERIFY(!other.QVPOK);
        // Cancel leaves the typed text in the box, so a caller must decide by QVPOK and not by
        // whether there is text.
        QCOMPARE(other.Text1->text(), QStringLiteral("typed"));
    }

    // An empty message marks a row where the dialog accepts and no prompt appears; icon is not
    // checked for such rows.
    void changePassword_data()
    {
        QTest::addColumn<bool>("canBeBlank");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("equal") << false << "abc" << "abc" << true << "" << 0;
        QTest::newRow("both empty, blank allowed") << true << "" << "" << true << "" << 0;
        // The boxes also differ in this row, so it pins the order of the checks: the empty
        // password is reported before the mismatch.
        QTest::newRow("empty, blank not allowed") << false << "" << "x" << false << "Password can not be empty."
                                                  << int(MsgIcon::Information);
        QTest::newRow("different") << true << "abc" << "abd" << false << "Passwords do not match!"
                                   << int(MsgIcon::Exclamation);
        // Only the case differs, which shows that the comparison is case sensitive.
        QTest::newRow("case counts") << true << "abc" << "ABC" << false << "Passwords do not match!"
                                     << int(MsgIcon::Exclamation);
    }
    void changePassword()
    {
        QFETCH(bool, canBeBlank);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(int, icon);
        // Has to exist before the click, so that a refusal is recorded as a message the test can
        // read.
        test::RecordingPrompts prompts;
        frmChangePassword dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Task Edit Password"));
        QVERIFY(!dialog.userOK);
        QVERIFY(!dialog.CanBeBlank);
        dialog.CanBeBlank = canBeBlank;
        dialog.txtPasswordNew1->setText(first);
        dialog.txtPasswordNew2->setText(second);
        // Focus starts in the second box; otherwise the later check that a mismatch moves it to
        // the first would prove little.
        dialog.txtPasswordNew2->setFocus();
        dialog.btnChangePassword->click();
        QCOMPARE(dialog.userOK, accepted);
        if (message.isEmpty()) {
            QVERIFY(prompts.messages().isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        } else {
            // Comparing with a one-element list also proves that the message appeared exactly
            // once.
            QCOMPARE(prompts.messageTexts(), QStringList{message});
            QCOMPARE(int(prompts.messages().first().icon), icon);
        }
        if (message == QLatin1String("Passwords do not match!")) {
            QVERIFY(dialog.txtPasswordNew1->text().isEmpty());
            QVERIFY(dialog.txtPasswordNew2->text().isEmpty());
            // focusWidget() gives the child that last received setFocus(), so it works although
            // the dialog was never shown.
            QCOMPARE(dialog.focusWidget(), dialog.txtPasswordNew1);
        } else if (!message.isEmpty()) {
            // Refused as empty: nothing else changes.
            QCOMPARE(dialog.txtPasswordNew1->text(), first);
            QCOMPARE(dialog.txtPasswordNew2->text(), second);
        }
    }

    // Enter in a box confirms; Esc leaves the change-password dialog as Cancel does.
    void keysOfTheChangePasswordDialog()
    {
        test::RecordingPrompts prompts;
        frmChangePassword dialog;
        // A dialog that was never shown already reports isHidden(), so without show() the check
        // after the key press would pass for no reason.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.txtPasswordNew1->setText(QStringLiteral("a"));
        dialog.txtPasswordNew2->setText(QStringLiteral("a"));
        QTest::keyClick(dialog.txtPasswordNew2, Qt::Key_Return);
        QVERIFY(dialog.userOK);
        QVERIFY(dialog.isHidden());

        frmChangePassword other;
        other.show();
        QApplication::setActiveWindow(&other);
        other.txtPasswordNew1->setText(QStringLiteral("a"));
        // The boxes differ on purpose: if Esc ran the password comparison, a mismatch message
        // would be recorded and the last check would fail.
        other.txtPasswordNew2->setText(QStringLiteral("b"));
        QTest::keyClick(other.txtPasswordNew1, Qt::Key_Escape);
        QVERIFY(!other.userOK);
        QVERIFY(other.isHidden());
        QVERIFY(other.txtPasswordNew1->text().isEmpty());
        QVERIFY(other.txtPasswordNew2->text().isEmpty());
        QVERIFY(prompts.messages().isEmpty());
    }

    void enterConfirmsThePasswordCheck()
    {
        PasswordCheck dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Typed key by key instead of with setText, so the box is shown to take keyboard input
        // before Return confirms it.
        QTest::keyClicks(dialog.Text1, QStringLiteral("typed"));
        QTest::keyClick(dialog.Text1, Qt::Key_Return);
        QVERIFY(dialog.QVPOK);
        QVERIFY(dialog.isHidden());
        // The text has to survive the closing, because the caller reads it from the box
        // afterwards.
        QCOMPARE(dialog.Text1->text(), QStringLiteral("typed"));
    }

    // The caller's mask character, set before the dialog is shown, masks the box.
    void passwordCheckShownWithAnotherMask()
    {
        PasswordCheck dialog;
        dialog.QVPC = QStringLiteral("#");
        // Form_Activate is not called by the test here, so showing the dialog must itself apply
        // the mask and put the focus in the box.
        dialog.show();
        QCOMPARE(dialog.Text1->echoMode(), QLineEdit::Password);
        QVERIFY(dialog.Text1->styleSheet().contains(QString::number(u'#')));
        QCOMPARE(dialog.focusWidget(), dialog.Text1);
    }

    void changePasswordCancelEmptiesTheBoxes()
    {
        frmChangePassword dialog;
        dialog.txtPasswordNew1->setText(QStringLiteral("a"));
        dialog.txtPasswordNew2->setText(QStringLiteral("a"));
        // QDialog turns Esc into reject(), so calling it takes the same path without showing the
        // dialog.
        dialog.reject(); // Esc
        QVERIFY(!dialog.userOK);
        // The boxes matched, so a confirmation would have been accepted; cancelling must still
        // wipe both. The password check dialog differs here, as it keeps its text.
        QVERIFY(dialog.txtPasswordNew1->text().isEmpty());
        QVERIFY(dialog.txtPasswordNew2->text().isEmpty());
        QVERIFY(dialog.btnChangePassword->isDefault());
        QCOMPARE(dialog.txtPasswordNew1->echoMode(), QLineEdit::Password);
    }
};

// Generates main() with a QApplication, which the widgets need. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestEditPasswordDialogs)
#include "test_edit_password_dialogs.moc"
