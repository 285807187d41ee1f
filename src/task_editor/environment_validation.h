#pragma once

namespace qv {

class EnvironFieldList;

// Checks every environment field of the list, in list order, with CheckFieldDefinition:
// the definitions only (checkValues false: before the entry form is shown and before a
// save) or the values too (true: before a hand-over for submission). At the first field
// that fails (its message has been shown) the row is selected and loaded into the field
// editors through EF.selectRow, and the result is false; the remaining rows are not
// checked. True when every row passes, also for an empty list. A password field is
// checked on its plain value, which the list holds scrambled. A row whose entry-form
// control or value editor holds a value the row could not take (EF.refusedValue) fails
// first, with the
// message that refused it when the field was left; the caret goes back into that
// control (EF.focusEntry) instead of the row being selected.
bool ValidateEnvironmentFields(EnvironFieldList &EF, bool checkValues);

} // namespace qv
