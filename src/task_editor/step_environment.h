#pragma once

#include "core/task_records.h"

#include <QString>

namespace qv {

// The Environment of the step at tab position `stepPosition` (from 1), as a saved task
// file holds it: for each field of that step, in list order, "SET " (or "SETP " for a
// text field with a password character), the variable, "=", the value and "; ".
// A password field's value is its stored (already scrambled) form scrambled once more;
// a file field whose format is "True" (copied to the server) names the file's place in
// the task's folder on the server. Fields of the whole task ("00") belong to no step;
// a step without fields gets "".
QString StepEnvironmentString(const EnvironRecords &fields, int stepPosition, const GeneralRecord &general);

} // namespace qv
