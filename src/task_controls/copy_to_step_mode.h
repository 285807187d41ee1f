#pragma once

namespace qv {

// True only while the copy-to-step dialog is shown from a step's FileRC list: every
// step control's AddRC then inserts the line instead of replacing the selected one.
bool CopyToStepMode();

// Sets the mode for its lifetime and clears it on every way out (an error or an early
// return must not leave it on).
class CopyToStepModeScope
{
public:
    CopyToStepModeScope();
    ~CopyToStepModeScope();
    CopyToStepModeScope(const CopyToStepModeScope &) = delete;
    CopyToStepModeScope &operator=(const CopyToStepModeScope &) = delete;
};

// Clears the mode (a button click of a step's FileRC list starts with it off).
void clearCopyToStepMode();

} // namespace qv
