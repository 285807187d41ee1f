#pragma once

namespace qv {

class EnvironFieldList;

// Checks every environment field of the list, in list order, with CheckFieldDefinition:
// the definitions only (checkValues false: before the entry form is shown and before a
// save) or the values too (true: before a hand-over for submission). At the first field
// that fails (its message has been shown) the row is selected and loaded into the field
// editors through EF.selectRow, and the result is false; the remaining rows are not
// checked. True when every row passes, also for an empty list. A password field is
// checked on its plain value, which the list holds scrambled.
bool ValidateEnvironmentFields(EnvironFieldList &EF, bool checkValues);

} // namespace qv
