#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace qv {

// The task editor's own dialogs that the main window's task commands open. The
// task editor and the submission dialog register them with the main window; until
// they do, Change Task Edit Password does nothing and Submit Task stops before the
// submission dialog.
class TaskCommandDialogs
{
public:
    virtual ~TaskCommandDialogs() = default;

    // The change-password dialog, modal over `owner`; with `canBeBlank` an empty new
    // password (which removes the protection) is accepted. The typed new password when
    // the user confirmed it, nothing when the dialog was cancelled.
    virtual std::optional<QString> changeEditPassword(QWidget *owner, bool canBeBlank) = 0;

    // Closes a submission dialog that is still loaded.
    virtual void unloadSubmitDialog() = 0;
    // The submission dialog, modal over `owner`, for the task handed over just now.
    virtual void showSubmitDialog(QWidget *owner) = 0;
};

} // namespace qv
