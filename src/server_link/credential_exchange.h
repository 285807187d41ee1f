#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// Polls of the credential answer: 30 waits of one second.
inline constexpr int CredentialPollCount = 30;
inline constexpr int CredentialPollMilliseconds = 1000;

// Asks the server (its local object, or request and response files in its queue
// share) whether user, password and domain are valid there. `password` is the
// scrambled form. 1 when accepted; 0 after exactly one message box.
int CheckCredentials(const QString &user, const QByteArray &password, const QString &domain, const QString &server,
                     const QString &queueRoot);

// The same exchange for the submission dialog: messages go through ReportSubmitError.
int CheckServerCredentials(const QString &user, const QByteArray &password, const QString &domain,
                           const QString &server, const QString &queueRoot);

// Shows a submission error in a message box with that style (48: exclamation, OK).
void ReportSubmitError(const QString &message, int style);

// The workstation's `IdentityKey`, which names its credential request and answer.
QString WorkstationIdentityKey();

// Paths of the credential request and answer of this workstation on a server.
QString CredentialRequestFile(const QString &server, const QString &queueRoot, const QString &identityKey);
QString CredentialResponseFile(const QString &server, const QString &queueRoot, const QString &identityKey);

} // namespace qv
