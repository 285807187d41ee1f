/*
 * Builds the plain text of a support ticket from the form's fields and finds the address it goes
 * to. TroubleTicket does no lookup itself: the address and the joined system names must already be
 * in the form.
 */
#include "documents/dialogs/trouble_ticket.h"

#include "core/settings_store.h"

namespace qv {

QString SupportAddress()
{
    // Trimmed first, so a setting of blanks only also falls back to the default address.
    const QString address =
        GetRegSetting(RegSection::Settings, SupportAddressSetting, DefaultSupportAddress).toString().trimmed();
    return address.isEmpty() ? DefaultSupportAddress : address;
}

QString TroubleTicket(const TroubleTicketForm &form)
{
    // Brings CR LF and single CR down to LF, so that the split below sees one kind of line end.
    QString problem = form.problem;
    problem.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    problem.replace(u'\r', u'\n');
    const QStringList lines = {
        form.supportAddress,
        QStringLiteral(">> Quorvane Trouble Ticket <<"),
        form.replyAddress,
        form.applicationTitle,
        QStringLiteral("Hardware:"),
        QStringLiteral("Servers: ") + form.serversExisting + QStringLiteral(", ") + form.serversPlanned
            + QStringLiteral(", ") + form.serverSystems,
        QStringLiteral("Workstations: ") + form.workstationsExisting + QStringLiteral(", ")
            + form.workstationsPlanned + QStringLiteral(", ") + form.workstationSystems,
        problem.split(u'\n').join(QStringLiteral("\r\n")),
        QStringLiteral("<< Quorvane Trouble Ticket >>"),
    };
    // Empty fields still keep their line, so the order of the lines is fixed.
    return lines.join(QStringLiteral("\r\n"));
}

QString JoinCheckedSystems(const QStringList &checkedCaptions)
{
    return checkedCaptions.join(u'-');
}

} // namespace qv
