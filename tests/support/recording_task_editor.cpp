/*
 * Records each line before the hook runs, so hooks see it.
 */
#include "recording_task_editor.h"

namespace qv::test {

void RecordingTaskEditor::AddActiveFRC(const QString &FTRC)
{
    frcLines << FTRC;
    if (onAddActiveFRC)
        onAddActiveFRC(FTRC);
}

} // namespace qv::test
