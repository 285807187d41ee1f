/*
 * Finds where a server's queue lives, connects to its share and reads the server's settings. Path
 * functions choose between two forms: the local queue folder when the name is this computer's, and
 * the share path from ShareRoot otherwise. ConnectServerShareQuiet returns a code for callers that
 * show their own message, and ConnectServerShare adds the message. The local queue path is cached
 * for the whole process and replaced by an uncached read or by setCachedServPath.
 */
#include "server_link/server_paths.h"

#include "core/common_helpers.h"
#include "core/identity.h"
#include "core/ports/ui_prompts.h"
#include "platform/qv_error.h"
#include "core/task_records.h"
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "platform/share_backend.h"
#include "server_link/queue_request.h"
#include "server_link/server_files.h"
#include "server_link/wait_cursor.h"

namespace qv {

namespace {

const QString ServerProduct = QStringLiteral("Quorvane Server");

QString &cachedServPath()
{
    static QString path;
    return path;
}

QString queueRootFailure()
{
    return QStringLiteral("Server Connection Failed Or Quorvane Server Is Not Configured!");
}

} // namespace

QString CachedServPath()
{
    return cachedServPath();
}

// An empty path clears the cache, so the next GetServerPathSetting looks the setting up again.
void setCachedServPath(const QString &path)
{
    cachedServPath() = path;
}

QString ShareRoot(const QString &server)
{
    return QStringLiteral("\\\\") + server + QStringLiteral("\\$JQ\\");
}

bool IsLocalComputer(const QString &name)
{
    // An empty name is not local here, whereas CreateLocalServer takes it to mean this computer; a
    // caller must not swap one test for the other.
    if (name.isEmpty())
        return false;
    return name.toLower() == GetComputerNameText().toLower();
}

bool CreateLocalServer(std::unique_ptr<LocalServerTask> &object, const QString &server)
{
    // False without a message means the name belongs to another computer; false after a failed
    // creation comes with a message already shown.
    if (!server.isEmpty() && !IsLocalComputer(server))
        return false;
    try {
        object = LocalServerFactory::create();
        return true;
    } catch (const QvError &e) {
        // Leaves the caller with a null object on failure, even if it passed in a live one.
        object.reset();
        const NormalPointer pointer;
        showMessage(QStringLiteral("Local Quorvane Server Is Unavailable.") + QStringLiteral("\n\n") + e.description(),
                    MsgIcon::Exclamation);
        return false;
    }
}

QString GetServerQueuePath(const QString &server, const QByteArray &password, const QString &user, bool *connected)
{
    // Becomes true only when this call makes the connection, not when the share was already
    // accessible. It stays true if reading QPath fails afterwards, so an empty result does not
    // mean that nothing was connected.
    if (connected)
        *connected = false;
    WaitCursor wait;
    try {
        std::unique_ptr<LocalServerTask> local;
        if (CreateLocalServer(local, server)) {
            const QString location = local->QueueLocation();
            local.reset();
            // Throwing without a text leads to the common message in the handler below, where an
            // empty path would otherwise be returned unexplained.
            if (location.isEmpty())
                throw QvError(QString());
            return location;
        }

        checkPathComponent(server, QStringLiteral("Server"));
        const QString share = ShareRoot(server);
        // A folder that can already be listed needs no logon, and the password is then not
        // unscrambled at all.
        if (!FolderAccessible(share + QStringLiteral("$JobQ\\"))) {
            const QString plain = AnsiCodec::instance().decode(ScrambleText(password, u"D"));
            // ConnectServerShare has already told the user why it failed; throwing here would
            // bring up a second message.
            if (!ConnectServerShare(server, plain, user))
                return QString();
            if (connected)
                *connected = true;
        }

        const QByteArray bytes = ServerFiles::read(share + QStringLiteral("$JobQ\\QPath"), ServerFiles::MaxAnswerFileBytes);
        const auto field = firstDelimitedField(AnsiCodec::instance().decode(bytes));
        // A blank file has no field and gives error 62, while a file holding just an empty pair of
        // quotes has a field and fails in the next test.
        if (!field)
            throw QvError(QStringLiteral("Input past end of file"), 62);
        if (field->text.isEmpty())
            throw QvError(QString());
        return field->text;
    } catch (const QvError &e) {
        // The wait object outlives this handler, so its hourglass is ended by hand before the
        // message appears.
        wait.restore();
        const NormalPointer pointer;
        showMessage(queueRootFailure() + QStringLiteral("\n\n") + e.description(), MsgIcon::Exclamation);
        return QString();
    }
}

int ConnectServerShareQuiet(const QString &server, const QString &password, const QString &user)
{
    WaitCursor wait;
    // Reports an unusable name as a code instead of throwing, so that callers handle it like any
    // refused connection.
    if (!isValidPathComponent(server))
        return ShareError::BadNetPath;
    return ShareBackend::instance().connect(server, password, user);
}

bool ConnectServerShare(const QString &server, const QString &password, const QString &user)
{
    const int code = ConnectServerShareQuiet(server, password, user);
    if (code == 0)
        return true;
    const NormalPointer pointer; // the caller's wait may still be on
    showMessage(ConnectErrorText(server, code), MsgIcon::Exclamation);
    return false;
}

QString ConnectErrorText(const QString &server, int code)
{
    const QString text = GetSystemErrorText(code);
    // Other codes are fully described by the system text; this one says that the details are held
    // elsewhere, so the backend is asked for them.
    if (code != ShareError::ExtendedError)
        return text;
    const QString reason = ShareBackend::instance().connectFailure(server);
    return reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason;
}

bool DisconnectServerShare(const QString &server, bool force)
{
    return ShareBackend::instance().disconnect(server, force);
}

bool FolderAccessible(const QString &path)
{
    WaitCursor wait;
    QString folder = path;
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    return ServerFiles::folderListable(folder);
}

QString InQueuePath(const QString &server, const QString &queueRoot)
{
    // queueRoot must end in a backslash, since none is added here. For another computer it is
    // ignored.
    if (IsLocalComputer(server))
        return queueRoot + QStringLiteral("$InQ\\");
    return ShareRoot(server) + QStringLiteral("$InQ\\");
}

QString JobResultPath(const QString &server, const QString &queueRoot)
{
    if (IsLocalComputer(server))
        return queueRoot + QStringLiteral("$JobR\\");
    return ShareRoot(server) + QStringLiteral("$JobR\\");
}

QString CurrentInQueuePath(const QString &server)
{
    // Uses the cached setting, so a changed queue path takes effect here only after the cache is
    // renewed.
    if (IsLocalComputer(server))
        return AddBackslash(GetServerPathSetting(true)) + QStringLiteral("$InQ\\");
    return ShareRoot(server) + QStringLiteral("$InQ\\");
}

QVariant ReadServerRegValue(const QString &section, const QString &name, const QVariant &defaultValue,
                            RegistryScope root)
{
    const RegistryStore store(root, ServerProduct);
    const auto value = store.value(section, name);
    return value ? *value : defaultValue;
}

QVariant GetServerSetting(const QString &section, const QString &name, const QVariant &defaultValue)
{
    try {
        // The local server's own answer comes before the stored value, and is returned even when
        // empty. If the server cannot be created, the user has seen a message and the search goes
        // on in the registry.
        if (section == QLatin1String("ServerSettings") && name == QLatin1String("ServPath")) {
            std::unique_ptr<LocalServerTask> local;
            if (CreateLocalServer(local, QString()))
                return local->QueueLocation();
        }
        QVariant result = ReadServerRegValue(section, name, defaultValue, RegistryScope::User);
        // A user value equal to the default counts as not set. With default 5, user value 5 and
        // machine value 9 the result is 9.
        if (result == defaultValue)
            result = ReadServerRegValue(section, name, defaultValue, RegistryScope::Machine);
        return result;
    } catch (const QvError &) {
        // A failed read looks the same to the caller as a missing value.
        return defaultValue;
    }
}

QString GetServerPathSetting(bool useCache)
{
    // An empty path is not treated as cached, so an unset path is looked up again on each call.
    if (useCache && !cachedServPath().isEmpty())
        return cachedServPath();
    // Also runs when useCache is false, so an uncached read renews the value for later cached
    // ones.
    cachedServPath() = GetServerSetting(QStringLiteral("ServerSettings"), QStringLiteral("ServPath"), QString())
                           .toString();
    return cachedServPath();
}

QString ResolveLocalServerPath(const QString &path, bool useCache)
{
    // The prefix alone comes back unchanged; at least one character must follow it.
    if (path.size() <= LocalServerPrefix.size() || !path.startsWith(LocalServerPrefix))
        return path;
    const QString setting = GetServerPathSetting(useCache);
    // Skips the prefix and the one character after it, without checking what that character is.
    const QString rest = path.mid(LocalServerPrefix.size() + 1);
    if (!setting.isEmpty())
        return AddBackslash(setting) + rest;
    // With no configured path the rest is looked for under this computer's own share.
    return ShareRoot(GetComputerNameText()) + rest;
}

// Overwrites these four fields and leaves the rest of the record as the caller filled it.
void FillClientIdentity(GeneralRecord &record)
{
    record.SubUser = GetUserNameText();
    record.SubDomain = GetUserDomain();
    record.SubServer = GetComputerNameText();
    record.SubData = GetMacAddress();
}

} // namespace qv
