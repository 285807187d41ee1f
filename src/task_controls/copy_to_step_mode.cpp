/*
 * Keeps one flag for the whole process. Scopes are not counted, so they must not be nested: the
 * end of an inner one switches the mode off.
 */
#include "task_controls/copy_to_step_mode.h"

namespace qv {

namespace {
bool &modeFlag()
{
    static bool on = false;
    return on;
}
} // namespace

bool CopyToStepMode()
{
    return modeFlag();
}

CopyToStepModeScope::CopyToStepModeScope()
{
    modeFlag() = true;
}

CopyToStepModeScope::~CopyToStepModeScope()
{
    modeFlag() = false;
}

void clearCopyToStepMode()
{
    modeFlag() = false;
}

} // namespace qv
