#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The address of the support mailbox: the first line of every trouble ticket. Kept in
// the `Settings` section as `SupportAddress`, so that a site can send its tickets to
// its own help desk.
inline const QString SupportAddressSetting = QStringLiteral("SupportAddress");
inline const QString DefaultSupportAddress = QStringLiteral("support@quorvane.com");
QString SupportAddress();

// What the support form holds when the ticket is made.
struct TroubleTicketForm
{
    QString supportAddress;
    QString replyAddress;
    QString applicationTitle;
    QString serversExisting;
    QString serversPlanned;
    QString serverSystems; // the checked systems of the servers row joined by "-"
    QString workstationsExisting;
    QString workstationsPlanned;
    QString workstationSystems;
    QString problem; // as typed; its line ends become CR LF
};

// The ticket: lines joined by CR LF, no line end after the last.
QString TroubleTicket(const TroubleTicketForm &form);

// The captions of the checked boxes, in box order, joined by "-"; "" when none.
QString JoinCheckedSystems(const QStringList &checkedCaptions);

} // namespace qv
