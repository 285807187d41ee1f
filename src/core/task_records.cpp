/*
 * Defines the shared hand-over records; lists and counts start empty.
 */
#include "core/task_records.h"

namespace qv {

GeneralRecord SubmitGeneral;
StepRecords SubmitSteps;
TaskFileRecords SubmitFiles;
EnvironRecords SubmitEnviron;

} // namespace qv
