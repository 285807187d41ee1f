/*
 * Filters the task's field list by parsed step number and joins the matches into one string,
 * choosing the form of each value by the field's type and format.
 */
#include "task_editor/step_environment.h"

#include "core/common_helpers.h"
#include "core/text_scramblers.h"
#include "platform/vb_number.h"

#include <exception>

namespace qv {

QString StepEnvironmentString(const EnvironRecords &fields, int stepPosition, const GeneralRecord &general)
{
    QString env;
    for (const EnvironRecord &f : fields) {
        int step = 0;
        try {
            // A step number that does not parse skips that field instead of failing the whole
            // string.
            step = vb::CLng(f.Step);
        } catch (const std::exception &) {
            continue;
        }
        if (step != stepPosition)
            continue;
        QString value = f.Value;
        if (f.Type.startsWith(QLatin1Char('2')) && f.Format == QLatin1String("True")) {
            // No separator is added after ServerPath, so it must end with its own: "S:\", D, U, T
            // and a.txt give S:\D\U\T\a.txt.
            value = general.ServerPath + general.Domain + QLatin1Char('\\') + general.User + QLatin1Char('\\')
                + general.TaskName + QLatin1Char('\\') + GetFileName(value);
        }
        if (f.Type.startsWith(QLatin1Char('0')) && !f.Format.isEmpty())
            env += QStringLiteral("SETP ") + f.Variable + QLatin1Char('=') + ScrambleValue(value, u"E")
                + QStringLiteral("; ");
        else
            env += QStringLiteral("SET ") + f.Variable + QLatin1Char('=') + value + QStringLiteral("; ");
    }
    return env;
}

} // namespace qv
