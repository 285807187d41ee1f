/*
 * Serves the queue share over SMB through the client library, with no mount. The connection table
 * under the mutex counts logons per server and holds their credentials; a file call first turns
 * its path into a Target with URL, key and credentials. Its library work then goes to a worker
 * thread through run(), which waits only for a limited time. On that thread SmbSessions keeps one
 * library context per server and makes it again when the connection was lost. A worker that does
 * not answer in time is replaced, so results are kept in shared objects that outlive the caller's
 * stack. A server must be connected before its paths can be used.
 */
#include "platform/smb_share_backend.h"

#include "platform/qv_error.h"
#include "platform/registry_settings.h"
#include "platform/smb_client_library.h"
#include "platform/smb_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

// The logon's credentials for one connection; the password is wiped when the last
// holder lets go (the connection ended and no call uses it any more).
struct SmbCredentials
{
    // Shared as const once connect() has filled it in. The connection table, each Target and each
    // worker session hold it, and the identity of the object, not its text, tells one logon from
    // the next.
    std::string domain;
    std::string user;
    std::string password;
    bool kerberos = false;

    ~SmbCredentials()
    {
        for (std::string *s : {&domain, &user, &password})
            if (!s->empty())
                explicit_bzero(s->data(), s->size());
    }
};

namespace {

// 1 << 20 is 1,048,576 bytes, or 1 MiB. It is the block size of uploads and also the unit by which
// their extra time is counted.
constexpr qint64 Chunk = 1 << 20;

// The client library, for calls on a context it made (so it is loaded).
const SmbClientLibrary &smb()
{
    // load() may return null, and the dereference does not check for it. SmbSessions::context()
    // tests the library before the first use, so call this only once a context has been made.
    return *SmbClientLibrary::load();
}

QString serverKey(const QString &server)
{
    // "nas" and "NAS" must share one connection and one session, so both tables use this key.
    return server.toUpper();
}

// "DOMAIN\user" or "user@domain" or "user".
void splitUser(const QString &given, std::string *domain, std::string *user)
{
    // "CORP\ann" gives domain CORP and user ann, and "ann@corp" gives the same parts the other way
    // round. The backslash is tested first, and the last @ divides, so "a@b@corp" is user "a@b" in
    // corp. A separator at the very start does not count, and the text stays whole as the user.
    const qsizetype slash = given.indexOf(u'\\');
    const qsizetype at = given.lastIndexOf(u'@');
    if (slash > 0) {
        *domain = given.left(slash).toStdString();
        *user = given.mid(slash + 1).toStdString();
    } else if (at > 0) {
        *user = given.left(at).toStdString();
        *domain = given.mid(at + 1).toStdString();
    } else {
        *user = given.toStdString();
    }
}

// True when the user holds a Kerberos ticket cache the library can use.
bool hasKerberosTicket()
{
    // "FILE:/tmp/x" is checked by looking for /tmp/x. A MEMORY: cache lives inside one process and
    // is refused, while other values are taken to be usable without a look. With no variable set,
    // user id 1000 is looked up as /tmp/krb5cc_1000.
    const QByteArray cache = qgetenv("KRB5CCNAME");
    if (!cache.isEmpty()) {
        if (cache.startsWith("FILE:"))
            return QFileInfo::exists(QString::fromLocal8Bit(cache.mid(5)));
        return !cache.startsWith("MEMORY:");
    }
    return QFileInfo::exists(QStringLiteral("/tmp/krb5cc_%1").arg(::getuid()));
}

// The client's own settings, the system's first: SMB2 at least, signing required.
// Holds no secret.
QByteArray clientConfigPath()
{
    static std::once_flag once;
    static QByteArray path;
    // The file is written once per process and its path then reused. If it cannot be written in
    // full the path stays empty, and context() goes on without a configuration of its own.
    std::call_once(once, [] {
        QString text = QStringLiteral("[global]\n");
        if (QFileInfo::exists(QStringLiteral("/etc/samba/smb.conf")))
            text += QStringLiteral("include = /etc/samba/smb.conf\n[global]\n");
        // These lines follow the include because a later value replaces an earlier one. The second
        // [global] is needed since the included file may end inside another section.
        text += QStringLiteral("client min protocol = SMB2_02\n"
                               "client signing = required\n"
                               "client ipc signing = required\n");
        const QString file = QDir::temp().filePath(QStringLiteral("qv-smbclient-%1.conf").arg(::getpid()));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size()) {
            f.close();
            path = QFile::encodeName(file);
        }
    });
    return path;
}

void authenticate(SMBCCTX *context, const char *, const char *, char *workgroup, int workgroupLength, char *user,
                  int userLength, char *password, int passwordLength)
{
    // The library calls this when it needs a logon. The pointer was set in context() and refers to
    // credentials that the session keeps alive; without one the library's buffers are left as they
    // are.
    const auto *credentials = static_cast<const SmbCredentials *>(smb().getOptionUserData(context));
    if (!credentials)
        return;
    auto copy = [](char *to, int length, const std::string &from) {
        if (length <= 0)
            return;
        // One byte is kept for the terminator, so a text that is too long is cut: with length 4,
        // "corp" becomes "cor". The buffers' sizes are the library's, which is why nothing is
        // copied without this bound.
        const size_t n = std::min<size_t>(from.size(), size_t(length) - 1);
        std::memcpy(to, from.data(), n);
        to[n] = '\0';
    };
    // Without a domain in the logon, the workgroup that the library filled in beforehand stays.
    if (!credentials->domain.empty())
        copy(workgroup, workgroupLength, credentials->domain);
    copy(user, userLength, credentials->user);
    copy(password, passwordLength, credentials->password);
}

// The errors after which a connection is made again once.
bool connectionLost(int error)
{
    // Answers about the file itself, such as ENOENT or EACCES, are not in this list, since a new
    // connection would bring the same answer. EIO is also what call() reports when a failure left
    // errno at zero.
    return error == ECONNRESET || error == ECONNABORTED || error == EPIPE || error == ENOTCONN || error == EIO
        || error == ENETRESET || error == EBADF;
}

ShareEntry entryOf(const QString &name, const struct stat &st)
{
    ShareEntry e;
    e.name = name;
    e.kind = S_ISDIR(st.st_mode) ? ShareEntry::Kind::Folder
           : S_ISREG(st.st_mode) ? ShareEntry::Kind::File
                                 : ShareEntry::Kind::Other;
    // Only files report a size; whatever number the server gives for a folder is replaced by 0.
    e.size = e.kind == ShareEntry::Kind::File ? qint64(st.st_size) : 0;
    // Seconds and nanoseconds are joined to milliseconds: 10 s and 500,000,000 ns give 10,500. A
    // time of zero or less leaves `modified` unset, not at 1970.
    if (st.st_mtim.tv_sec > 0)
        e.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                    Qt::UTC);
    return e;
}

QString lastComponent(const QString &url)
{
    QString s = url;
    while (s.endsWith(u'/'))
        s.chop(1);
    return QUrl::fromPercentEncoding(s.mid(s.lastIndexOf(u'/') + 1).toUtf8());
}

// "folder/~qvNNNN.tmp" beside the URL's file.
QString temporaryBeside(const QString &url)
{
    // The temporary file lies in the same folder so that the final rename stays within it. The
    // 64-bit random number is padded to 16 hex digits, which keeps the names the same length.
    const QString folder = url.left(url.lastIndexOf(u'/') + 1);
    return folder + QStringLiteral("~qv%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

// The worker's connections: one library context per connected server, made and
// freed on the worker thread.
class SmbSessions final : public SmbWorker::Payload
{
public:
    ~SmbSessions() override
    {
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            free(it.value());
    }

    // The server's context, made (and authenticated on first use) when missing.
    SMBCCTX *context(const SmbShareBackend::Target &t)
    {
        auto it = m_sessions.find(t.key);
        // The comparison is by pointer. After a disconnect and a new connect the credentials are
        // another object, so a context left from the earlier logon is freed and replaced even if
        // the user is the same.
        if (it != m_sessions.end() && it->credentials == t.credentials)
            return it->context;
        if (it != m_sessions.end()) {
            free(*it);
            m_sessions.erase(it);
        }
        const SmbClientLibrary *library = SmbClientLibrary::load();
        if (!library) {
            errno = ELIBACC;
            return nullptr;
        }
        SMBCCTX *context = library->new_context();
        if (!context)
            return nullptr;
        // The library gets a bare pointer and does not own it. The Session stored below holds the
        // shared pointer, so the credentials live as long as the context. These options are set
        // before init_context() so that they are in place when the context starts.
        smb().setOptionUserData(context, const_cast<SmbCredentials *>(t.credentials.get()));
        smb().setFunctionAuthDataWithContext(context, &authenticate);
        smb().setOptionNoAutoAnonymousLogin(context, true);
        smb().setOptionProtocols(context, "SMB2_02", "SMB3");
        smb().setOptionSmbEncryptionLevel(context, SMBC_ENCRYPTLEVEL_REQUEST);
        smb().setOptionUseKerberos(context, t.credentials->kerberos);
        // With a ticket cache Kerberos is tried first, and the password is still used when that
        // fails.
        smb().setOptionFallbackAfterKerberos(context, true);
        smb().setTimeout(context, m_timeoutMs);
        const QByteArray config = clientConfigPath();
        // An empty path means that the file could not be written; the options set above apply all
        // the same.
        if (!config.isEmpty())
            smb().setConfiguration(context, config.constData());
        // A context that failed to start is not in the table yet, so it must be freed here or it
        // would leak.
        if (!smb().init_context(context)) {
            smb().free_context(context, 1);
            return nullptr;
        }
        m_sessions.insert(t.key, {context, t.credentials});
        return context;
    }

    void drop(const QString &key)
    {
        auto it = m_sessions.find(key);
        if (it == m_sessions.end())
            return;
        free(*it);
        m_sessions.erase(it);
    }

    // Runs `op` (a library call, false with errno on failure) on the target's
    // connection; when the connection was lost, once more on a new one.
    bool call(const SmbShareBackend::Target &t, const std::function<bool(SMBCCTX *)> &op, int *error)
    {
        // Two rounds at most. The first lost connection drops the session, and the next round
        // makes a new context. Since `op` may run twice, it must reset whatever it collected in
        // the first round. `error` is written only on failure, so after a success it keeps its
        // earlier value.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SMBCCTX *c = context(t);
            if (!c) {
                *error = errno ? errno : EIO;
                return false;
            }
            // errno is cleared first because a library call that succeeds need not reset it; an
            // old value would otherwise be taken for this call's error.
            errno = 0;
            if (op(c))
                return true;
            *error = errno ? errno : EIO;
            if (!connectionLost(*error))
                return false;
            drop(t.key);
        }
        return false;
    }

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    struct Session
    {
        SMBCCTX *context = nullptr;
        // Keeps alive what the context's user data points to, so the context must be freed before
        // this is let go.
        std::shared_ptr<const SmbCredentials> credentials;
    };

    static void free(const Session &s)
    {
        // The 1 tells the library to close the context's files and connections even when they are
        // still busy.
        if (s.context)
            smb().free_context(s.context, 1);
    }

    QHash<QString, Session> m_sessions;
    // Read only when a context is made. A changed limit therefore does not reach a context that is
    // already open.
    int m_timeoutMs = SmbShareBackend::DefaultTimeoutSeconds * 1000;
};

SmbShareBackend::SmbShareBackend(LocationLookup lookup)
    : m_lookup(std::move(lookup))
{
    // With no lookup given, each server is reached under its own name and the default port.
    if (!m_lookup)
        m_lookup = [](const QString &server) { return SmbLocation{server, 0}; };
    // The setting is read once, here. A later change applies to backends made afterwards.
    m_settingsTimeoutMs = settingsTimeoutMs();
}

SmbShareBackend::~SmbShareBackend()
{
    bool had = false;
    {
        const QMutexLocker lock(&m_mutex);
        // The wait below is outside the lock, and is left out when no call ever needed a worker.
        had = m_worker != nullptr;
        m_worker.reset();
    }
    // Let the worker free its contexts before the library goes away; a given-up one
    // that is still stuck is not waited for long.
    if (had)
        SmbWorker::waitForIdle(2000);
}

int SmbShareBackend::settingsTimeoutMs()
{
    const RegistryStore store(RegistryScope::User, RegistryStore::WorkstationProduct);
    const auto value = store.value(QStringLiteral("Settings"), QStringLiteral("ShareTimeout"));
    bool ok = false;
    const int seconds = value ? value->toString().trimmed().toInt(&ok) : 0;
    // Whole seconds from 1 to 3600 are accepted: "30" gives 30,000 ms. An absent value, "abc", "0"
    // and "3601" all fall back to the default.
    if (!ok || seconds <= 0 || seconds > 3600)
        return DefaultTimeoutSeconds * 1000;
    return seconds * 1000;
}

int SmbShareBackend::timeoutMs() const
{
    return m_timeoutOverrideMs > 0 ? m_timeoutOverrideMs : m_settingsTimeoutMs;
}

QString SmbShareBackend::shareUrl(const QString &server) const
{
    const SmbLocation at = m_lookup(server);
    QString host = at.host.isEmpty() ? server : at.host;
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    QString url = QStringLiteral("smb://") + host;
    if (at.port > 0)
        url += u':' + QString::number(at.port);
    return url + QStringLiteral("/$JQ");
}

bool SmbShareBackend::run(const std::function<void(SmbSessions &)> &work, int extraMs)
{
    // The local shared pointer keeps the worker alive for this call even when another thread takes
    // it out of m_worker. The first call makes the worker; its sessions start empty and fill as
    // servers are used.
    std::shared_ptr<SmbWorker> worker;
    const int limit = timeoutMs();
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_worker)
            m_worker = std::make_shared<SmbWorker>([] { return std::make_unique<SmbSessions>(); });
        worker = m_worker;
    }
    // `work` is copied into the task because the task may outlive this call. For the same reason
    // callers capture shared pointers and copies, not references to their own variables. False
    // means that the time ran out, and the work may still be going on.
    const bool done = worker->run(
        [work, limit](SmbWorker::Payload &payload) {
            auto &sessions = static_cast<SmbSessions &>(payload);
            sessions.setTimeoutMs(limit);
            work(sessions);
        },
        limit + extraMs);
    if (!done) {
        // A server that stopped answering holds the worker; a new one serves the rest.
        const QMutexLocker lock(&m_mutex);
        // Another call may have given up the same worker and had it replaced already. The
        // comparison keeps that newer worker in place.
        if (m_worker == worker)
            m_worker.reset();
    }
    return done;
}

std::optional<SmbShareBackend::Target> SmbShareBackend::targetOf(const QString &path) const
{
    // No target means one of three things: the path is not a queue share path, its inner part is
    // not accepted, or the server has no counted connection. The callers turn this into their own
    // error without asking the server.
    const auto split = splitQueueSharePath(path);
    if (!split)
        return std::nullopt;
    const auto parts = shareComponents(split->inside);
    if (!parts)
        return std::nullopt;
    const QString &server = split->server;
    // The URL is built before the lock is taken, because shareUrl() runs a lookup given from
    // outside and that should not happen while the mutex is held.
    QString url = shareUrl(server);
    // Each component is encoded by itself, so a character such as # cannot act as part of the
    // URL's structure: "a#b" becomes "a%23b". The share's root gets a slash at the end instead.
    for (const QString &p : *parts)
        url += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(p, "!$&'()*+,;=@ "));
    if (parts->isEmpty())
        url += u'/';

    const QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(serverKey(server));
    if (it == m_connections.constEnd() || it->count <= 0)
        return std::nullopt;
    // The target takes its own hold on the credentials. A disconnect in the meantime does not pull
    // them away from a call under way.
    return Target{it.key(), url, it->credentials};
}

int SmbShareBackend::connect(const QString &server, const QString &password, const QString &user)
{
    if (server.isEmpty())
        return ShareError::BadNetPath;
    const QString key = serverKey(server);
    {
        const QMutexLocker lock(&m_mutex);
        auto it = m_connections.find(key);
        // Already connected: the same user only raises the count, with no call to the server, and
        // another user is refused. User names are compared without regard to case.
        if (it != m_connections.end() && it->count > 0) {
            if (it->user.compare(user, Qt::CaseInsensitive) != 0)
                return ShareError::SessionCredentialConflict;
            ++it->count;
            return ShareError::Success;
        }
    }

    auto credentials = std::make_shared<SmbCredentials>();
    splitUser(user, &credentials->domain, &credentials->user);
    credentials->password = password.toStdString();
    credentials->kerberos = hasKerberosTicket();
    // This target is built by hand because targetOf() demands a counted connection, which does not
    // exist yet.
    const Target root{key, shareUrl(server) + u'/', credentials};
    const QByteArray rootUrl = root.url.toUtf8();
    const QByteArray serverUrl = (shareUrl(server).chopped(3)).toUtf8(); // "smb://host[:port]/"

    // What the worker writes lives with the call, not on this stack: a call given up
    // on time may still finish later.
    auto result = std::make_shared<int>(ShareError::BadNetPath);
    const bool done = run([result, root, rootUrl, serverUrl](SmbSessions &sessions) {
        int &code = *result;
        int error = 0;
        struct stat st = {};
        // Asking for the share's root tests three things at once: the server answers, the logon is
        // good and the share exists.
        if (sessions.call(root, [&](SMBCCTX *c) { return smb().getFunctionStat(c)(c, rootUrl.constData(), &st) == 0; },
                          &error)) {
            code = ShareError::Success;
            return;
        }
        switch (error) {
        case EACCES:
        case EPERM: {
            // Refused: the logon itself, or only this share? The server's share list
            // answers a good logon.
            SMBCCTX *c = sessions.context(root);
            SMBCFILE *dir = c ? smb().getFunctionOpendir(c)(c, serverUrl.constData()) : nullptr;
            if (dir) {
                smb().getFunctionClosedir(c)(c, dir);
                code = ShareError::AccessDenied;
            } else {
                code = ShareError::LogonFailure;
            }
            break;
        }
        case ENOENT:
        case ENOTDIR:
            code = ShareError::BadNetName;
            break;
        default:
            code = ShareError::BadNetPath;
            break;
        }
        // After a failed connect no context stays behind with the refused logon. If another
        // thread's connection used this key, its next call makes a new context from its own
        // credentials.
        sessions.drop(root.key);
    });
    if (!done)
        return ShareError::BadNetPath;
    if (*result != ShareError::Success)
        return *result;

    const QMutexLocker lock(&m_mutex);
    // The lock was open while the server was asked, so another thread may have connected by now.
    // The table is looked at again: a different user there wins, and with the same user only the
    // count rises and the first credentials stay.
    Connection &c = m_connections[key];
    if (c.count > 0 && c.user.compare(user, Qt::CaseInsensitive) != 0)
        return ShareError::SessionCredentialConflict; // another logon won meanwhile
    if (c.count == 0) {
        c.server = server;
        c.user = user;
        c.credentials = credentials;
    }
    ++c.count;
    return ShareError::Success;
}

bool SmbShareBackend::disconnect(const QString &server, bool force)
{
    const QString key = serverKey(server);
    {
        const QMutexLocker lock(&m_mutex);
        auto it = m_connections.find(key);
        if (it == m_connections.end() || it->count <= 0)
            return false;
        // With a count of 2, a plain disconnect leaves 1 and the session open. `force` skips the
        // counting and ends the connection whatever the count.
        if (!force && --it->count > 0)
            return true;
        m_connections.erase(it); // the password goes with the last holder
    }
    // The entry is gone from the table before the session is dropped, so new calls already find no
    // connection. The answer is true even when the worker does not finish in time, because the
    // connection no longer counts here.
    run([key](SmbSessions &sessions) { sessions.drop(key); });
    return true;
}

int SmbShareBackend::connectionCount(const QString &server) const
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(serverKey(server));
    return it == m_connections.constEnd() ? 0 : it->count;
}

QList<ShareConnection> SmbShareBackend::connections() const
{
    QList<ShareConnection> open;
    // The entries are copied under the lock and their URLs built after it, since shareUrl() runs
    // the outside lookup.
    QList<Connection> copies;
    {
        const QMutexLocker lock(&m_mutex);
        for (const Connection &c : m_connections)
            if (c.count > 0)
                copies << c;
    }
    for (const Connection &c : copies)
        open.append({c.server, c.user, c.count, shareUrl(c.server)});
    return open;
}

std::optional<ShareEntry> SmbShareBackend::stat(const QString &path)
{
    const auto t = targetOf(path);
    // No connection, an unusable path, a timeout and an error from the server all look alike here:
    // no entry.
    if (!t)
        return std::nullopt;
    auto entry = std::make_shared<std::optional<ShareEntry>>();
    const QByteArray url = t->url.toUtf8();
    if (!run([entry, url, target = *t](SmbSessions &sessions) {
            int error = 0;
            struct stat st = {};
            if (sessions.call(
                    target, [&](SMBCCTX *c) { return smb().getFunctionStat(c)(c, url.constData(), &st) == 0; }, &error))
                *entry = entryOf(lastComponent(target.url), st);
        }))
        return std::nullopt;
    return *entry;
}

QList<ShareEntry> SmbShareBackend::list(const QString &folder)
{
    const auto t = targetOf(folder);
    if (!t)
        throw QvError(QStringLiteral("Path not found"), ShareFileError::PathNotFound);
    struct Listing
    {
        // `listed` tells an empty folder from a failed listing; both leave `entries` empty.
        QList<ShareEntry> entries;
        bool listed = false;
    };
    auto result = std::make_shared<Listing>();
    const QByteArray url = t->url.toUtf8();
    const bool done = run([result, url, target = *t](SmbSessions &sessions) {
        QList<ShareEntry> &entries = result->entries;
        int error = 0;
        result->listed = sessions.call(
            target,
            [&](SMBCCTX *c) {
                // The operation may run a second time on a new connection, and entries from a
                // broken first round would then appear twice.
                entries.clear();
                SMBCFILE *dir = smb().getFunctionOpendir(c)(c, url.constData());
                if (!dir)
                    return false;
                struct stat st = {};
                while (const libsmb_file_info *info = smb().getFunctionReaddirPlus2(c)(c, dir, &st)) {
                    // "." and ".." are the folder itself and its parent, not contents of the
                    // folder.
                    if (!info->name || std::strcmp(info->name, ".") == 0 || std::strcmp(info->name, "..") == 0)
                        continue;
                    entries.append(entryOf(QString::fromUtf8(info->name), st));
                }
                smb().getFunctionClosedir(c)(c, dir);
                return true;
            },
            &error);
    });
    if (!done || !result->listed)
        throw QvError(QStringLiteral("Path not found"), ShareFileError::PathNotFound);
    return result->entries;
}

QByteArray SmbShareBackend::read(const QString &path, qint64 offset, qint64 maxBytes)
{
    const auto t = targetOf(path);
    if (!t)
        throw QvError(QStringLiteral("File not found"), ShareFileError::FileNotFound);
    struct Reading
    {
        QByteArray bytes;
        int failure = 0;
    };
    auto result = std::make_shared<Reading>();
    const QByteArray url = t->url.toUtf8();
    // A negative maximum is read as 0, which gives an empty result for a file that can be opened.
    const qint64 wanted = std::max<qint64>(maxBytes, 0);
    const bool done = run([result, url, wanted, offset, target = *t](SmbSessions &sessions) {
        QByteArray &bytes = result->bytes;
        int error = 0;
        const bool ok = sessions.call(
            target,
            [&](SMBCCTX *c) {
                bytes.clear();
                SMBCFILE *f = smb().getFunctionOpen(c)(c, url.constData(), O_RDONLY, 0);
                if (!f)
                    return false;
                bool good = true;
                struct stat st = {};
                // Only regular files are read. A folder ends as EISDIR, which is not retried and
                // reaches the caller as an access error.
                if (smb().getFunctionFstat(c)(c, f, &st) != 0 || !S_ISREG(st.st_mode)) {
                    errno = EISDIR;
                    good = false;
                }
                if (good && offset > 0 && smb().getFunctionLseek(c)(c, f, off_t(offset), SEEK_SET) < 0)
                    good = false;
                if (good) {
                    // The buffer is sized by what the file still holds, so a huge maximum does not
                    // reserve huge memory. For a file of 250 bytes, offset 200 and maximum 100
                    // give 50. Offset 300 would give -50, which becomes 0.
                    const qint64 size = std::max<qint64>(0, std::min<qint64>(wanted, qint64(st.st_size) - offset));
                    bytes.resize(size);
                    qint64 got = 0;
                    while (got < size) {
                        // A read may bring less than was asked for, so the loop goes on from where
                        // it stopped.
                        const ssize_t n = smb().getFunctionRead(c)(c, f, bytes.data() + got, size_t(size - got));
                        if (n < 0) {
                            good = false;
                            break;
                        }
                        // Zero is the end of the file: it became shorter after its size was taken.
                        // The truncate below then cuts the unused part of the buffer.
                        if (n == 0)
                            break;
                        got += n;
                    }
                    bytes.truncate(got);
                }
                // Closing may change errno, yet call() reads it after this returns, so the value
                // of the failed step is put back.
                const int saved = errno;
                smb().getFunctionClose(c)(c, f);
                errno = saved;
                return good;
            },
            &error);
        if (!ok)
            result->failure = error;
    });
    if (!done)
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
    // ENOENT and ENOTDIR both mean that nothing is found at this path; other failures are reported
    // as access errors.
    if (result->failure == ENOENT || result->failure == ENOTDIR)
        throw QvError(QStringLiteral("File not found"), ShareFileError::FileNotFound);
    if (result->failure)
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
    return result->bytes;
}

void SmbShareBackend::upload(const Target &target, const std::function<bool(QByteArray *block)> &source, qint64 size,
                             const QString &failure, int missingFolderNumber)
{
    // The bytes go to a temporary name and take the final name only by a rename after a good
    // close. Readers of the final name thus see the old file or the whole new one.
    const QByteArray finalUrl = target.url.toUtf8();
    const QByteArray tempUrl = temporaryBeside(target.url).toUtf8();
    auto failed = std::make_shared<int>(0);
    // Slow links get a second per MiB on top of the limit.
    const int extraMs = int(std::min<qint64>(size / Chunk * 1000, 3600 * 1000));
    const bool done = run(
        [failed, source, target, finalUrl, tempUrl](SmbSessions &sessions) {
            int error = 0;
            const bool ok = sessions.call(
                target,
                [&](SMBCCTX *c) {
                    // O_EXCL makes the open fail if the random name is already taken, so no other
                    // file is overwritten.
                    SMBCFILE *f = smb().getFunctionOpen(c)(c, tempUrl.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                    if (!f)
                        return false;
                    bool good = true;
                    QByteArray block;
                    // The source hands out one block at a time, and an empty block marks the end.
                    // An empty file gives an empty first block, so the temporary file is renamed
                    // without a write.
                    while (good && source(&block) && !block.isEmpty()) {
                        qint64 put = 0;
                        while (put < block.size()) {
                            // A write may take only part of the block, so the rest is offered
                            // again from `put` on.
                            const ssize_t n = smb().getFunctionWrite(c)(c, f, block.constData() + put,
                                                                       size_t(block.size() - put));
                            if (n <= 0) {
                                good = false;
                                break;
                            }
                            put += n;
                        }
                    }
                    int saved = errno;
                    // Closing can report an error for data that had seemed written, so a failed
                    // close counts as a failed upload. An earlier failure keeps its own errno.
                    if (smb().getFunctionClose(c)(c, f) != 0 && good) {
                        good = false;
                        saved = errno;
                    }
                    // The server's rename replaces what holds the final name.
                    if (good && smb().getFunctionRename(c)(c, tempUrl.constData(), c, finalUrl.constData()) != 0) {
                        good = false;
                        saved = errno;
                    }
                    if (!good) {
                        smb().getFunctionUnlink(c)(c, tempUrl.constData());
                        errno = saved == EEXIST ? EIO : saved; // never retried as a lost connection twice
                    }
                    return good;
                },
                &error);
            if (!ok)
                *failed = error ? error : EIO;
        },
        extraMs);
    // The caller chooses the number for a path that is not there: copyIn() reports PathNotFound,
    // and writeAtomically() an access error in each case.
    if (!done || *failed)
        throw QvError(failure, *failed == ENOENT || *failed == ENOTDIR ? missingFolderNumber
                                                                       : ShareFileError::PathFileAccessError);
}

void SmbShareBackend::writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess access)
{
    // Over SMB the server's own rights decide who may read the file; `access` is
    // met by the share's settings, as a mapped folder's owner-only mode cannot be.
    Q_UNUSED(access);
    const auto t = targetOf(path);
    if (!t)
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
    // The source runs on the worker: it holds its own copy of the bytes (shared, not
    // copied) and its own position.
    auto at = std::make_shared<qint64>(0);
    // 2.5 MiB go out as blocks of 1, 1 and 0.5 MiB. After that mid() starts at the end of the
    // bytes and returns an empty block, which ends the upload.
    upload(
        *t,
        [bytes, at](QByteArray *block) {
            *block = bytes.mid(*at, Chunk);
            *at += block->size();
            return true;
        },
        bytes.size(), QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
}

void SmbShareBackend::copyIn(const QString &localSource, const QString &path)
{
    const auto t = targetOf(path);
    if (!t)
        throw QvError(QStringLiteral("Path not found"), ShareFileError::PathNotFound);
    auto source = std::make_shared<QFile>(localSource);
    // The source is opened here on the caller's thread, so a wrong local name is reported before
    // the server is asked for anything.
    if (!source->open(QIODevice::ReadOnly))
        throw QvError(source->errorString(),
                      source->exists() ? ShareFileError::PathFileAccessError : ShareFileError::FileNotFound);
    // Checked beforehand so that the user gets a clear message, not the error of a rename onto a
    // folder. When stat() finds nothing, or fails, the upload goes ahead and reports its own
    // error.
    if (const auto existing = stat(path); existing && existing->kind == ShareEntry::Kind::Folder)
        throw QvError(QStringLiteral("A folder of that name is in the way."), ShareFileError::PathFileAccessError);
    // The file is read on the worker, block by block; it goes with the last holder.
    auto readFailed = std::make_shared<bool>(false);
    upload(
        *t,
        [source, readFailed](QByteArray *block) {
            *block = source->read(Chunk);
            if (block->isEmpty() && source->error() != QFileDevice::NoError) {
                *readFailed = true;
                return false;
            }
            return true;
        },
        source->size(), QStringLiteral("Path not found"), ShareFileError::PathNotFound);
    if (*readFailed)
        throw QvError(source->errorString(), ShareFileError::PathFileAccessError);
}

NoReplaceRenameResult SmbShareBackend::renameNoReplace(const QString &from, const QString &to)
{
    using Status = NoReplaceRenameResult::Status;
    const auto source = targetOf(from);
    const auto target = targetOf(to);
    // One context serves one server and the rename runs on a single context, so both names must
    // have the same key. Both also need a counted connection.
    if (!source || !target || source->key != target->key)
        return {Status::Failed, QStringLiteral("Path not found")};
    const QByteArray fromUrl = source->url.toUtf8();
    const QByteArray toUrl = target->url.toUtf8();
    auto outcome = std::make_shared<NoReplaceRenameResult>(
        NoReplaceRenameResult{Status::Failed, QStringLiteral("Path/File access error")});
    const bool done = run([outcome, fromUrl, toUrl, source = *source, target = *target](SmbSessions &sessions) {
        NoReplaceRenameResult &result = *outcome;
        // The library's rename replaces a file that holds the new name, and SMB has no
        // link to fall back on: the name is checked first, on the same connection and
        // right before the rename (a file another client makes in between would be
        // replaced; the queue's names are unique to the workstation that makes them).
        int error = 0;
        struct stat st = {};
        const bool taken = sessions.call(
            target, [&](SMBCCTX *c) { return smb().getFunctionStat(c)(c, toUrl.constData(), &st) == 0; }, &error);
        if (taken) {
            result = {Status::NameTaken, QStringLiteral("File already exists")};
            return;
        }
        // ENOENT is the one answer that shows the name to be free. After another error it is
        // unknown whether something holds the name, so the rename is not tried.
        if (error != ENOENT) {
            result = {Status::Failed, QString::fromLocal8Bit(std::strerror(error))};
            return;
        }
        // A server may still refuse a name taken since the check; its EEXIST is reported as
        // NameTaken, just like the check itself.
        if (sessions.call(
                source,
                [&](SMBCCTX *c) { return smb().getFunctionRename(c)(c, fromUrl.constData(), c, toUrl.constData()) == 0; },
                &error))
            result = {Status::Renamed, QString()};
        else if (error == EEXIST)
            result = {Status::NameTaken, QStringLiteral("File already exists")};
        else
            result = {Status::Failed, error == ENOENT ? QStringLiteral("File not found")
                                                      : QString::fromLocal8Bit(std::strerror(error))};
    });
    if (!done)
        return {Status::Failed, QStringLiteral("The server did not answer in time.")};
    return *outcome;
}

bool SmbShareBackend::remove(const QString &path)
{
    const auto t = targetOf(path);
    if (!t)
        return false;
    const QByteArray url = t->url.toUtf8();
    auto gone = std::make_shared<bool>(false);
    run([gone, url, target = *t](SmbSessions &sessions) {
        // A file that is not there counts as removed, so removing it a second time also gives
        // true.
        int error = 0;
        *gone = sessions.call(target, [&](SMBCCTX *c) { return smb().getFunctionUnlink(c)(c, url.constData()) == 0; },
                             &error)
            || error == ENOENT;
    });
    return *gone;
}

void SmbShareBackend::makeFolder(const QString &path)
{
    const auto t = targetOf(path);
    if (!t)
        throw QvError(QStringLiteral("Path not found"), ShareFileError::PathNotFound);
    QByteArray url = t->url.toUtf8();
    // Folder names are sent without a slash at the end. The share's root keeps its slash, since
    // there it belongs to the URL that targetOf() built.
    while (url.endsWith('/') && !url.endsWith("$JQ/"))
        url.chop(1);
    auto failed = std::make_shared<int>(0);
    const bool done = run([failed, url, target = *t](SmbSessions &sessions) {
        int error = 0;
        if (sessions.call(target, [&](SMBCCTX *c) { return smb().getFunctionMkdir(c)(c, url.constData(), 0755) == 0; },
                          &error))
            return;
        struct stat st = {};
        // A folder that already exists counts as success. If a file holds the name, the stat
        // succeeds and leaves `error` at EEXIST, so the caller gets an access error. If the stat
        // fails, its own error is reported.
        if (error == EEXIST
            && sessions.call(target, [&](SMBCCTX *c) { return smb().getFunctionStat(c)(c, url.constData(), &st) == 0; },
                             &error)
            && S_ISDIR(st.st_mode))
            return;
        *failed = error ? error : EEXIST;
    });
    if (!done)
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
    // mkdir makes only the last component, so a parent that does not exist shows up here as
    // PathNotFound.
    if (*failed == ENOENT || *failed == ENOTDIR)
        throw QvError(QStringLiteral("Path not found"), ShareFileError::PathNotFound);
    if (*failed)
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
}

std::optional<QString> SmbShareBackend::toLocal(const QString &) const
{
    return std::nullopt; // the share has no local folder
}

} // namespace qv
