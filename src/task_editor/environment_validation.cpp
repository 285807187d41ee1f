#include "task_editor/environment_validation.h"

#include "core/ports/environ_field_list.h"
#include "core/ports/ui_prompts.h"
#include "core/text_scramblers.h"
#include "task_controls/check_field_definition.h"

namespace qv {

bool ValidateEnvironmentFields(EnvironFieldList &EF, bool checkValues)
{
    for (int i = 0; i < EF.rowCount(); ++i) {
        const EnvironRecord r = EF.row(i);
        // The entry form or the value editor shows a password the row could not take;
        // going on would save what the row held before, "" after the field was cleared.
        const QString refused = EF.refusedValue(i);
        if (!refused.isEmpty()) {
            // Masked like any password in a message, even if the row has lost its
            // password character since.
            const QString mask = r.Format.isEmpty() ? QStringLiteral("*") : r.Format;
            showMessage(UnkeepablePasswordMessage() + FieldDetailsText(r.Type, r.Variable, refused, r.Min, r.Max, mask),
                        MsgIcon::Exclamation);
            EF.focusEntry(i);
            return false;
        }
        // The list keeps a password only scrambled; its length limits are about the
        // password itself.
        const bool password = r.Type.startsWith(QLatin1Char('0')) && !r.Format.isEmpty();
        const QString value = password ? ScrambleValue(r.Value, u"D") : r.Value;
        // A stored value that does not unscramble would go on as "".
        if (password && !r.Value.isEmpty() && value.isEmpty()) {
            showMessage(UnkeepablePasswordMessage() +
                            FieldDetailsText(r.Type, r.Variable, r.Value, r.Min, r.Max, r.Format),
                        MsgIcon::Exclamation);
            EF.selectRow(i);
            return false;
        }
        if (!CheckFieldDefinition(r.Type, r.Variable, value, r.Min, r.Max, r.Format, r.Percent, checkValues)) {
            EF.selectRow(i);
            return false;
        }
    }
    return true;
}

} // namespace qv
