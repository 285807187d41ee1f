#include "server_link/credential_exchange.h"

#include "core/identity.h"
#include "core/ports/poll_waiter.h"
#include "core/ports/ui_prompts.h"
#include "platform/qv_error.h"
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "server_link/queue_request.h"
#include "server_link/server_files.h"
#include "server_link/server_paths.h"
#include "server_link/wait_cursor.h"

#include <optional>

namespace qv {

namespace {

const QString Granted = QStringLiteral("Granted");
const QString Denied = QStringLiteral("Denied");

// What one exchange ended with; the two checks word their messages differently.
struct Exchange
{
    bool timedOut = false;
    QString answer;                 // as read so far ("" when none)
    std::optional<QvError> error;   // an error that ended the exchange early
    bool granted() const { return !timedOut && !error && answer == Granted; }
};

// What one look at the answer file found.
struct AnswerLook
{
    bool exists = false;
    QByteArray bytes;
    std::optional<DelimitedField> field;
};

AnswerLook lookAtAnswer(const QString &responsePath)
{
    AnswerLook look;
    if (!ServerFiles::fileExists(responsePath))
        return look;
    try {
        look.bytes = ServerFiles::read(responsePath, ServerFiles::MaxAnswerFileBytes);
    } catch (const QvError &) {
        return look; // unreadable for now
    }
    look.exists = true;
    look.field = firstDelimitedField(AnsiCodec::instance().decode(look.bytes));
    return look;
}

// A final answer: a non-empty first field that is complete. A quoted field without its
// closing quote is still being written; a bare field running into the end of the file
// is taken once it stayed the same for one poll.
bool isFinal(const AnswerLook &look, const std::optional<AnswerLook> &previous)
{
    if (!look.exists || !look.field || look.field->text.isEmpty())
        return false;
    if (look.field->terminated)
        return true;
    const bool quoted = look.field->text.size() < look.bytes.size() && look.bytes.trimmed().startsWith('"');
    return !quoted && previous && previous->exists && previous->bytes == look.bytes;
}

Exchange exchangeWithLocalObject(LocalServerTask &server, const QString &user, const QByteArray &password,
                                 const QString &domain, const QString &identityKey)
{
    Exchange ex;
    try {
        const QString plain = AnsiCodec::instance().decode(ScrambleText(password, u"D"));
        ex.answer = server.ValidateCredentials(user, plain, domain, identityKey);
    } catch (const QvError &e) {
        ex.error = e;
    }
    return ex;
}

Exchange exchangeThroughFiles(const QString &user, const QByteArray &password, const QString &domain,
                              const QString &server, const QString &queueRoot, const QString &identityKey)
{
    Exchange ex;
    QString responsePath;
    try {
        if (!IsLocalComputer(server))
            checkPathComponent(server, QStringLiteral("Server"));
        checkPathComponent(identityKey, QStringLiteral("Workstation identity"));
        const QueueRequestRecord record = QueueRequestRecord::credentials(
            user, HexEncode(password), domain, identityKey + QStringLiteral(".urr"));
        const QByteArray request = encodeRequestFile({record});

        // An answer left over from an earlier request must never be taken for this one.
        responsePath = CredentialResponseFile(server, queueRoot, identityKey);
        if (!ServerFiles::remove(responsePath) && ServerFiles::fileExists(responsePath))
            throw QvError(QStringLiteral("Path/File access error"), ServerFiles::PathFileAccessError);

        // The request carries the scrambled password: only its owner may read it.
        ServerFiles::writeAtomically(CredentialRequestFile(server, queueRoot, identityKey), request,
                                     ServerFiles::Access::OwnerOnly);
    } catch (const QvError &e) {
        ex.error = e;
        return ex;
    }

    std::optional<AnswerLook> previous;
    std::optional<QString> answer;
    for (int poll = 0; poll < CredentialPollCount && !answer; ++poll) {
        PollWaiter::instance().wait(CredentialPollMilliseconds);
        AnswerLook look = lookAtAnswer(responsePath);
        if (isFinal(look, previous))
            answer = look.field->text;
        previous = std::move(look);
    }
    if (!answer) {
        // The deadline: an answer file that holds a finished (empty) field, or none at
        // all, is judged as it stands; one still being written counts as no answer.
        if (!previous || !previous->exists ||
            (previous->field && !previous->field->terminated && !isFinal(*previous, previous))) {
            ex.timedOut = true;
            ServerFiles::remove(responsePath);
            return ex;
        }
        if (!previous->field)
            ex.error = QvError(QStringLiteral("Input past end of file"), 62);
        answer = previous->field ? previous->field->text : QString();
    }
    ex.answer = *answer;
    if (!ServerFiles::remove(responsePath))
        ex.error = QvError(QStringLiteral("Path/File access error"), ServerFiles::PathFileAccessError);
    return ex;
}

Exchange runExchange(const QString &user, const QByteArray &password, const QString &domain, const QString &server,
                     const QString &queueRoot)
{
    const QString identityKey = WorkstationIdentityKey();
    std::unique_ptr<LocalServerTask> local;
    if (CreateLocalServer(local, server))
        return exchangeWithLocalObject(*local, user, password, domain, identityKey);
    return exchangeThroughFiles(user, password, domain, server, queueRoot, identityKey);
}

QString timeoutMessage()
{
    return QStringLiteral("There has been no response from the Quorvane Server in 30 seconds.") +
           QStringLiteral("\n\n") + QStringLiteral("Please try again later.");
}

QString deniedMessage(const QString &user, const QString &domain)
{
    return QStringLiteral("The password you specified is incorrect or your account is inactive.") +
           QStringLiteral("\n\n") +
           QStringLiteral("See your network administrator for your password or to activate your account.") +
           QStringLiteral("\n\n") + QStringLiteral("User: ") + user + QStringLiteral("\n\n") +
           QStringLiteral("Domain: ") + domain;
}

// The answer is final and not "Granted", or the exchange failed: the one message.
// An error that came after the answer (the answer file could not be removed) is
// reported as an error even when the answer was "Granted".
std::optional<QString> refusalText(const Exchange &ex, const QString &user, const QString &domain)
{
    if (ex.timedOut)
        return timeoutMessage();
    const QString answer = (ex.error && ex.answer == Granted) ? QString() : ex.answer;
    if (answer == Denied)
        return deniedMessage(user, domain);
    if (!answer.isEmpty())
        return answer;
    return std::nullopt; // an empty answer: each check words its own error message
}

} // namespace

QString WorkstationIdentityKey()
{
    return BuildIdentityKey(GetComputerNameText(), GetMacAddress(), GetUserDomain(), GetUserNameText());
}

QString CredentialRequestFile(const QString &server, const QString &queueRoot, const QString &identityKey)
{
    return InQueuePath(server, queueRoot) + identityKey + QStringLiteral(".urf");
}

QString CredentialResponseFile(const QString &server, const QString &queueRoot, const QString &identityKey)
{
    return JobResultPath(server, queueRoot) + identityKey + QStringLiteral(".urr");
}

int CheckCredentials(const QString &user, const QByteArray &password, const QString &domain, const QString &server,
                     const QString &queueRoot)
{
    const Exchange ex = runExchange(user, password, domain, server, queueRoot);
    if (ex.granted())
        return 1;
    QString text;
    if (const auto refusal = refusalText(ex, user, domain)) {
        text = *refusal;
    } else {
        const QString description = ex.error ? ex.error->description() : QString();
        const int number = ex.error ? ex.error->number() : 0;
        text = QStringLiteral("Error: ") + description + QStringLiteral(" (") + QString::number(number) +
               QStringLiteral(")");
        if (number == ServerFiles::PathFileAccessError)
            text += QStringLiteral("\r\n\r\n") + QStringLiteral("Please check '$JQ' server share write permissions.");
    }
    const NormalPointer pointer;
    showMessage(text, MsgIcon::Exclamation);
    return 0;
}

int CheckServerCredentials(const QString &user, const QByteArray &password, const QString &domain,
                           const QString &server, const QString &queueRoot)
{
    letEventsRun();
    WaitCursor wait;
    const Exchange ex = runExchange(user, password, domain, server, queueRoot);
    if (ex.granted())
        return 1;
    QString text;
    if (const auto refusal = refusalText(ex, user, domain)) {
        text = *refusal;
    } else {
        text = QStringLiteral("Unknown error has occurred while validating credentials.");
        if (ex.error && !ex.error->description().isEmpty())
            text += QStringLiteral("\n\n") + ex.error->description();
    }
    wait.restore();
    ReportSubmitError(text, 48);
    return 0;
}

void ReportSubmitError(const QString &message, int style)
{
    const MessageStyle s = MessageStyle::fromNumber(style);
    UiPrompts::instance().message(message, s.icon, s.buttons, QString(), s.defaultButton);
}

} // namespace qv
