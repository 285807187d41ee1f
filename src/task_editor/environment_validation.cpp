#include "task_editor/environment_validation.h"

#include "core/ports/environ_field_list.h"
#include "task_controls/check_field_definition.h"

namespace qv {

bool ValidateEnvironmentFields(EnvironFieldList &EF, bool checkValues)
{
    for (int i = 0; i < EF.rowCount(); ++i) {
        const EnvironRecord r = EF.row(i);
        if (!CheckFieldDefinition(r.Type, r.Variable, r.Value, r.Min, r.Max, r.Format, r.Percent, checkValues)) {
            EF.selectRow(i);
            return false;
        }
    }
    return true;
}

} // namespace qv
