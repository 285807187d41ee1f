/*
 * Turns the program's questions to the user into modal Qt dialogs and their results into the
 * port's own answer types. Each call looks up the active window for its parent, blocks until the
 * dialog closes and keeps nothing for the next call. Message boxes are driven by a table of button
 * and answer pairs; the file and folder prompts hand over to QFileDialog's static functions, where
 * an empty result means the user cancelled.
 */
#include "desktop/qt_ui_prompts.h"

#include "core/app_info.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace qv {

namespace {

QWidget *dialogParent()
{
    // Null when no window of the application is active; the dialog then opens without a parent.
    return QApplication::activeWindow();
}

QString titleOr(const QString &title)
{
    return title.isEmpty() ? AppInfo::title() : title;
}

} // namespace

MsgAnswer QtUiPrompts::message(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title,
                               int defaultButton)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(titleOr(title));
    box.setText(text);
    switch (icon) {
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    // One list of these drives the whole box: which buttons it has, which is the default and what
    // a click returns. Its order matters, since defaultButton is an index into it and the last
    // entry is the answer of last resort.
    struct Choice
    {
        QMessageBox::StandardButton button;
        MsgAnswer answer;
    };
    QList<Choice> choices;
    // Each case must leave at least one choice, because the final return reads the list's ends; a
    // new button set needs a case here.
    switch (buttons) {
    case MsgButtons::Ok: choices = {{QMessageBox::Ok, MsgAnswer::Ok}}; break;
    case MsgButtons::OkCancel: choices = {{QMessageBox::Ok, MsgAnswer::Ok}, {QMessageBox::Cancel, MsgAnswer::Cancel}}; break;
    case MsgButtons::AbortRetryIgnore:
        choices = {{QMessageBox::Abort, MsgAnswer::Abort}, {QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Ignore, MsgAnswer::Ignore}};
        break;
    case MsgButtons::YesNoCancel:
        choices = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
        break;
    case MsgButtons::YesNo: choices = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}}; break;
    case MsgButtons::RetryCancel: choices = {{QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Cancel, MsgAnswer::Cancel}}; break;
    case MsgButtons::YesYesToAllNoCancel:
        choices = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::YesToAll, MsgAnswer::YesToAll},
                   {QMessageBox::No, MsgAnswer::No}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
        break;
    }
    // The flags carry no order: Qt arranges the buttons by the platform's habits, so the position
    // on screen can differ from the index in choices.
    QMessageBox::StandardButtons all;
    for (const Choice &c : choices)
        all |= c.button;
    box.setStandardButtons(all);
    // The index counts from 0: with YesNoCancel, 1 makes No the default. An index outside the
    // list, such as -1, leaves the default to Qt.
    if (defaultButton >= 0 && defaultButton < choices.size())
        box.setDefaultButton(choices[defaultButton].button);
    const int result = box.exec();
    // exec() gives the clicked standard button's value as an int, so it can be compared with the
    // table directly.
    for (const Choice &c : choices)
        if (c.button == result)
            return c.answer;
    // Closing the box with Escape or the window's close button.
    return choices.size() > 1 ? choices.last().answer : choices.first().answer;
}

std::optional<QString> QtUiPrompts::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(dialogParent(), titleOr(title), prompt, QLineEdit::Normal, defaultText, &ok);
    // The flag is needed to tell Cancel from OK on an empty field: the first gives nullopt, the
    // second an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtUiPrompts::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, dir, filter);
}

QStringList QtUiPrompts::openFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(dialogParent(), caption, dir, filter);
}

QString QtUiPrompts::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(dialogParent(), caption, dir, filter);
}

QString QtUiPrompts::saveFileNameUnconfirmed(const QString &caption, const QString &dir, const QString &filter)
{
    // The null pointer stands for the chosen filter, which is not wanted here. An existing file's
    // path comes back without a question, so the decision to overwrite is left to the caller.
    return QFileDialog::getSaveFileName(dialogParent(), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

UiPrompts::SaveFileAnswer QtUiPrompts::saveFileAnswer(const QString &caption, const QString &dir,
                                                      const QString &filter)
{
    SaveFileAnswer answer;
    // Qt writes the filter the user chose into answer.filter, so the caller learns the file type
    // along with the path. An empty path means cancelled, whatever the filter holds.
    answer.path = QFileDialog::getSaveFileName(dialogParent(), caption, dir, filter, &answer.filter,
                                               QFileDialog::DontConfirmOverwrite);
    return answer;
}

QString QtUiPrompts::folderName(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(dialogParent(), caption, dir);
}

bool QtUiPrompts::printSetup(QPrinter *printer)
{
    // The dialog puts the user's choices into the caller's printer object when accepted; nothing
    // is printed here.
    QPrintDialog dialog(printer, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qv
