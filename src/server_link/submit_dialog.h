#pragma once

#include <functional>

class QWidget;

namespace qv {

class JobSubmiter;

// The submission dialog as the main window's Submit Task command uses it (its
// TaskCommandDialogs implementation forwards here).

// Shows a new submission dialog modally over `owner` for the task handed over just now
// in SubmitGeneral and its companions; a dialog still loaded is unloaded first. The
// dialog is unloaded when the user closes it.
void ShowSubmitDialog(QWidget *owner);

// Unloads a submission dialog that is still loaded; nothing when none is (or when the
// loaded one is submitting, which cannot be interrupted).
void UnloadSubmitDialog();

// The loaded submission dialog, or null.
JobSubmiter *LoadedSubmitDialog();

// How ShowSubmitDialog runs the dialog: exec() unless replaced (tests drive the
// dialog instead of blocking on it). An empty runner restores exec().
using SubmitDialogRunner = std::function<void(JobSubmiter &dialog)>;
void setSubmitDialogRunner(SubmitDialogRunner runner);

} // namespace qv
