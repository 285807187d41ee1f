#include "platform/smb/smb_share_backend.h"

#include "platform/qv_error.h"
#include "platform/share_settings_cache.h"
#include "platform/smb/smb_error_numbers.h"
#include "platform/smb/smb_leftovers_file.h"
#include "platform/smb/smb_replace_leftover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

using namespace smbhelper;
using Status = SmbHelperLink::Status;

struct SmbShareBackend::Reply
{
    Status status = Status::HelperFailed;
    qint32 error = 0;
    HelperFailure failure = HelperFailure::None;
    QString message; // why the helper cannot serve
    QByteArray data;
    bool renaming = false;
    bool outcomeUnknown = false; // the helper had begun a rename and could not see its outcome
    QString problem; // why the helper failed

    bool ok() const { return status == Status::Replied && failure == HelperFailure::None && error == 0; }
};

namespace {

const QString TimeoutText = QStringLiteral("The semaphore timeout period has expired.");

QString serverKey(const QString &server)
{
    return server.toUpper();
}

// "DOMAIN\user" or "user@domain" or "user".
void splitUser(const QString &given, QByteArray *domain, QByteArray *user)
{
    const qsizetype slash = given.indexOf(u'\\');
    const qsizetype at = given.lastIndexOf(u'@');
    if (slash > 0) {
        *domain = given.left(slash).toUtf8();
        *user = given.mid(slash + 1).toUtf8();
    } else if (at > 0) {
        *user = given.left(at).toUtf8();
        *domain = given.mid(at + 1).toUtf8();
    } else {
        *user = given.toUtf8();
    }
}

// True when the user holds a Kerberos ticket cache the library can use.
bool hasKerberosTicket()
{
    const QByteArray cache = qgetenv("KRB5CCNAME");
    if (!cache.isEmpty()) {
        if (cache.startsWith("FILE:"))
            return QFileInfo::exists(QString::fromLocal8Bit(cache.mid(5)));
        return !cache.startsWith("MEMORY:");
    }
    return QFileInfo::exists(QStringLiteral("/tmp/krb5cc_%1").arg(::getuid()));
}

// "folder/~qvNNNN.tmp" (or another ending) beside the URL's file.
QByteArray temporaryBeside(const QByteArray &url, const char *ending = ".tmp")
{
    const QByteArray folder = url.left(url.lastIndexOf('/') + 1);
    return folder + QStringLiteral("~qv%1")
                        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                        .toLatin1()
        + ending;
}

const QString MayTakeEffect = QStringLiteral(" The request may still take effect.");

// A reply that could not be read: never taken for a success.
SmbShareBackend::Reply garbled(SmbShareBackend::Reply r)
{
    r.status = Status::HelperFailed;
    r.problem = QStringLiteral("The SMB helper's reply could not be read.");
    r.error = 0;
    r.data.clear();
    return r;
}

// The one reading of a failed call: `missing` when the name does not exist, otherwise
// `other`, or with `detailed` the number that fits the library's error.
QvError failure(const SmbShareBackend::Reply &r, int missing, int other, bool detailed = false)
{
    // A rename that had begun when the call ended, or whose outcome the helper could
    // not see, may have been done.
    const bool unknown = r.outcomeUnknown || (r.renaming && r.status != Status::Replied);
    const QString mayTakeEffect = unknown ? MayTakeEffect : QString();
    if (r.status == Status::TimedOut)
        return QvError(TimeoutText + mayTakeEffect, detailed ? ShareFileError::DeviceUnavailable : other);
    if (r.status == Status::HelperFailed)
        return QvError(r.problem + mayTakeEffect, other);
    if (r.failure != HelperFailure::None)
        return QvError(r.message, other);
    if (r.error == ETIMEDOUT && !unknown) // the helper gave up before its rename, at the time limit
        return QvError(TimeoutText, detailed ? ShareFileError::DeviceUnavailable : other);
    if ((r.error == ENOENT || r.error == ENOTDIR) && !unknown)
        return QvError(fileErrorText(missing), missing);
    const int number = detailed ? fileErrorOf(r.error) : other;
    return QvError(fileErrorText(number) + (unknown ? u'.' + MayTakeEffect : QString()), number);
}

// The Windows code of a logon check.
int connectCode(const SmbShareBackend::Reply &r, LogonRefusal refusal, bool emptyPassword)
{
    if (r.status == Status::TimedOut)
        return ShareError::SemaphoreTimeout;
    if (r.status == Status::HelperFailed || r.failure != HelperFailure::None)
        return ShareError::ExtendedError;
    return logonErrorCode(r.error, refusal, emptyPassword);
}

// Reads a helper's reply into `r`; the temporary names it could not remove, or nothing
// when the reply is garbled.
std::optional<QList<QByteArray>> readReply(const QByteArray &body, SmbShareBackend::Reply &r)
{
    qint32 failed = 0;
    QList<QByteArray> leftovers;
    if (!decodeWhole(body, [&](QDataStream &in) { in >> r.error >> failed >> r.message >> leftovers >> r.data; }))
        return std::nullopt;
    r.failure = HelperFailure(failed);
    return leftovers;
}

// The Windows code of a logon check's refused reply.
int refusalCode(const QByteArray &reply)
{
    SmbShareBackend::Reply r;
    r.status = Status::Replied;
    if (!readReply(reply, r))
        return ShareError::ExtendedError;
    quint8 refusal = 0;
    if (!r.data.isEmpty())
        decode(r.data, [&](QDataStream &in) { in >> refusal; });
    return connectCode(r, LogonRefusal(refusal), false);
}

} // namespace

SmbShareBackend::SmbShareBackend(LocationLookup lookup, SmbHelperLink::Program helper)
    : m_lookup(std::move(lookup))
    , m_helper(std::move(helper))
{
    if (!m_lookup)
        m_lookup = [](const QString &server) { return SmbLocation{server, 0}; };
    if (m_helper.path.isEmpty())
        m_helper.path = SmbHelperProgramPath();
}

SmbShareBackend::~SmbShareBackend() = default;

int SmbShareBackend::settingsTimeoutMs()
{
    bool ok = false;
    const int seconds = ShareSettingsCache::instance().shareTimeout().trimmed().toInt(&ok);
    if (!ok || seconds <= 0 || seconds > 3600)
        return DefaultTimeoutSeconds * 1000;
    return seconds * 1000;
}

int SmbShareBackend::timeoutMs() const
{
    // The setting is read at each call: a change takes effect at the next one.
    return m_timeoutOverrideMs > 0 ? m_timeoutOverrideMs : settingsTimeoutMs();
}

QString SmbShareBackend::shareUrl(const SmbLocation &at, const QString &server)
{
    QString host = at.host.isEmpty() ? server : at.host;
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    QString url = QStringLiteral("smb://") + host;
    if (at.port > 0)
        url += u':' + QString::number(at.port);
    return url + QStringLiteral("/$JQ");
}

QString SmbShareBackend::shareUrl(const QString &server) const
{
    return shareUrl(m_lookup(server), server);
}

std::shared_ptr<SmbHelperLink> SmbShareBackend::linkOf(const QString &key)
{
    const QMutexLocker lock(&m_mutex);
    std::shared_ptr<SmbHelperLink> &link = m_links[key];
    if (!link)
        link = std::make_shared<SmbHelperLink>(m_helper);
    return link;
}

QList<QByteArray> SmbShareBackend::leftoverTemporaries(const QString &server) const
{
    std::shared_ptr<SmbHelperLink> link;
    {
        const QMutexLocker lock(&m_mutex);
        link = m_links.value(serverKey(server));
    }
    QList<QByteArray> names;
    if (link)
        for (const QByteArray &entry : link->leftovers())
            if (const auto l = ReplaceLeftover::decoded(entry)) {
                names += l->temporaries;
                if (!l->aside.isEmpty())
                    names.append(l->aside);
            }
    return names;
}

void SmbShareBackend::keepLeftovers(const std::shared_ptr<SmbHelperLink> &link, const QList<QByteArray> &beginning) const
{
    QString key;
    {
        const QMutexLocker lock(&m_mutex);
        for (auto it = m_links.cbegin(); it != m_links.cend(); ++it)
            if (it.value() == link)
                key = it.key();
    }
    if (key.isEmpty())
        return;
    const QList<QByteArray> now = link->leftovers() + beginning;
    {
        const QMutexLocker lock(&m_mutex);
        const auto kept = m_keptLeftovers.constFind(key);
        if (kept != m_keptLeftovers.cend() && *kept == now)
            return;
        m_keptLeftovers.insert(key, now);
    }
    SmbLeftoversFile::write(key, now);
}

SmbLocation SmbShareBackend::locationOf(const QString &path) const
{
    const auto split = splitQueueSharePath(path);
    return split ? m_lookup(split->server) : SmbLocation();
}

std::optional<SmbShareBackend::Target> SmbShareBackend::targetOf(const SmbLocation &at, const QString &path) const
{
    const auto split = splitQueueSharePath(path);
    if (!split)
        return std::nullopt;
    const auto parts = shareComponents(split->inside);
    if (!parts)
        return std::nullopt;
    QString url = shareUrl(at, split->server);
    for (const QString &p : *parts)
        url += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(p, "!$&'()*+,;=@ "));
    if (parts->isEmpty())
        url += u'/';
    const QString key = serverKey(split->server);
    const QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(key);
    const auto link = m_links.constFind(key);
    if (it == m_connections.constEnd() || it->count <= 0 || link == m_links.constEnd())
        return std::nullopt;
    return Target{url.toUtf8(), parts->isEmpty() ? QString() : parts->last(), *link};
}

SmbShareBackend::Reply SmbShareBackend::ask(const Target &t, Op op, const QByteArray &arguments, int fd) const
{
    Reply r;
    // A server that refused the logon is not asked with it again: calls fail at once
    // with the refusal until the user logs on anew.
    if (op != Op::Logon) {
        if (const std::optional<QByteArray> refusal = t.link->logonRefusal()) {
            r.status = Status::HelperFailed;
            r.problem = logonRefusalText(refusalCode(*refusal));
            return r;
        }
    }
    // A server known not to answer fails at once: the setting is not even read.
    const int limit = t.link->unresponsive() ? m_lastTimeoutMs.load() : timeoutMs();
    m_lastTimeoutMs = limit;
    const SmbHelperLink::Result result = t.link->call(op, arguments, limit, fd);
    r.status = result.status;
    r.renaming = result.renaming;
    r.problem = result.problem;
    if (result.status == Status::Replied) {
        const std::optional<QList<QByteArray>> leftovers = readReply(result.body, r);
        if (!leftovers)
            return garbled(r);
        t.link->rememberLeftovers(*leftovers);
        if (r.data.isEmpty())
            r.data = std::move(result.pieces); // a read's bytes
    }
    keepLeftovers(t.link);
    return r;
}

int SmbShareBackend::connect(const QString &server, const QString &password, const QString &user)
{
    return connect(m_lookup(server), server, password, user);
}

int SmbShareBackend::connect(const SmbLocation &at, const QString &server, const QString &password, const QString &user)
{
    if (server.isEmpty())
        return ShareError::BadNetPath;
    const QString key = serverKey(server);
    // One logon of a server at a time: the helper keeps the credentials it heard last,
    // so two at once could leave the connection with the loser's.
    const std::shared_ptr<std::recursive_mutex> turn = logonLockOf(key);
    const std::lock_guard logonTurn(*turn);
    std::shared_ptr<const SmbLogon> refusedLogon;
    std::optional<QByteArray> refusal;
    {
        const QMutexLocker lock(&m_mutex);
        auto it = m_connections.find(key);
        if (it != m_connections.end() && it->count > 0) {
            if (it->user.compare(user, Qt::CaseInsensitive) != 0)
                return ShareError::SessionCredentialConflict;
            const std::shared_ptr<SmbHelperLink> link = m_links.value(key);
            refusal = link ? link->logonRefusal() : std::nullopt;
            if (!refusal) {
                ++it->count;
                return ShareError::Success;
            }
            // The server refuses the connection's password: only a password the user
            // gives is tried, and the refusal is said until then.
            if (password.isEmpty())
                return refusalCode(*refusal);
            refusedLogon = it->logon;
        }
    }

    auto logon = std::make_shared<SmbLogon>();
    splitUser(user, &logon->domain, &logon->user);
    logon->kerberos = hasKerberosTicket();
    // Without a user name only a Kerberos ticket can log on (the library would go on
    // asking for a name until the time limit).
    if (logon->user.isEmpty() && !logon->kerberos)
        return ShareError::LogonFailure;
    logon->password = password.toUtf8();
    const QString share = shareUrl(at, server);
    logon->rootUrl = (share + u'/').toUtf8();
    logon->serverUrl = share.chopped(3).toUtf8(); // "smb://host[:port]/"

    const std::shared_ptr<SmbHelperLink> link = linkOf(key);
    // What an earlier run could not remove from this share is removed with the first
    // call that works.
    link->rememberLeftovers(SmbLeftoversFile::read(key, logon->rootUrl));
    link->setLogon(logon);
    QByteArray arguments = logon->request(true);
    const Reply r = ask(Target{logon->rootUrl, QString(), link}, Op::Logon, arguments);
    wipe(arguments);
    quint8 refusalKind = 0;
    if (r.status == Status::Replied && !r.data.isEmpty())
        decode(r.data, [&](QDataStream &in) { in >> refusalKind; });
    const int code = connectCode(r, LogonRefusal(refusalKind), password.isEmpty());
    {
        const QMutexLocker lock(&m_mutex);
        if (code == ShareError::ExtendedError)
            m_connectFailures.insert(key, r.status == Status::HelperFailed ? r.problem : r.message);
        else
            m_connectFailures.remove(key);
    }

    // What the link and its helper go back to when this logon does not become the
    // connection's: the connection's own logon (made from inside this call's wait), or
    // the refusal this logon was to end.
    const auto giveBack = [&] {
        std::shared_ptr<const SmbLogon> kept;
        std::optional<QByteArray> stillRefused;
        {
            const QMutexLocker lock(&m_mutex);
            const auto it = m_connections.constFind(key);
            if (it != m_connections.constEnd() && it->count > 0) {
                if (refusal && it->logon == refusedLogon)
                    stillRefused = refusal;
                else
                    kept = it->logon;
            }
        }
        restoreLogon(link, kept, stillRefused);
    };
    if (code != ShareError::Success) {
        giveBack();
        return code;
    }
    {
        const QMutexLocker lock(&m_mutex);
        Connection &c = m_connections[key];
        if (c.count == 0 || c.user.compare(user, Qt::CaseInsensitive) == 0) {
            if (c.count == 0) {
                c.server = server;
                c.user = user;
                c.location = share;
            }
            c.logon = logon;
            ++c.count;
            return ShareError::Success;
        }
    }
    giveBack(); // another user's logon won from inside this call's wait
    return ShareError::SessionCredentialConflict;
}

void SmbShareBackend::restoreLogon(const std::shared_ptr<SmbHelperLink> &link,
                                   const std::shared_ptr<const SmbLogon> &logon,
                                   const std::optional<QByteArray> &refusal)
{
    if (logon) {
        // The helper heard another logon since: it logs on with the connection's again
        // (anew, so that nothing made with the other one is used).
        link->setLogon(logon);
        QByteArray arguments = logon->request(true);
        link->call(Op::Logon, arguments, timeoutMs());
        wipe(arguments);
        return;
    }
    if (refusal)
        link->refuseLogon(*refusal);
    else
        link->setLogon(nullptr);
    // No connection needs the helper's credentials: it ends with them, or forgets them
    // once the calls it still serves are done.
    if (!link->endIdleHelper() && !link->unresponsive()) {
        link->call(Op::Logoff, {}, timeoutMs());
        link->endIdleHelper();
    }
}

std::shared_ptr<std::recursive_mutex> SmbShareBackend::logonLockOf(const QString &key)
{
    const QMutexLocker lock(&m_mutex);
    std::shared_ptr<std::recursive_mutex> &turn = m_logonLocks[key];
    if (!turn)
        turn = std::make_shared<std::recursive_mutex>();
    return turn;
}

QString SmbShareBackend::connectFailure(const QString &server) const
{
    const QMutexLocker lock(&m_mutex);
    return m_connectFailures.value(serverKey(server));
}

bool SmbShareBackend::disconnect(const QString &server, bool force)
{
    const QString key = serverKey(server);
    const std::shared_ptr<std::recursive_mutex> turn = logonLockOf(key);
    const std::lock_guard logonTurn(*turn);
    std::shared_ptr<SmbHelperLink> link;
    {
        const QMutexLocker lock(&m_mutex);
        auto it = m_connections.find(key);
        if (it == m_connections.end() || it->count <= 0)
            return false;
        if (!force && --it->count > 0)
            return true;
        m_connections.erase(it);
        link = m_links.value(key);
    }
    // The connection and the password go; the link stays for the next connection (it
    // remembers what the server still holds of the program's).
    if (link)
        restoreLogon(link, nullptr, std::nullopt);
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
    const QMutexLocker lock(&m_mutex);
    for (const Connection &c : m_connections)
        if (c.count > 0)
            open.append({c.server, c.user, c.count, c.location});
    return open;
}

namespace {

ShareEntry entryFrom(QDataStream &in, const QString &name)
{
    quint8 kind = 2;
    qint64 size = 0, modified = 0;
    in >> kind >> size >> modified;
    ShareEntry e;
    e.name = name;
    e.kind = kind == 0 ? ShareEntry::Kind::File : kind == 1 ? ShareEntry::Kind::Folder : ShareEntry::Kind::Other;
    e.size = e.kind == ShareEntry::Kind::File ? size : 0;
    if (modified > 0)
        e.modified = QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC);
    return e;
}

QByteArray urlArgument(const QByteArray &url)
{
    return encode([&](QDataStream &out) { out << url; });
}

} // namespace

std::optional<ShareEntry> SmbShareBackend::stat(const QString &path)
{
    return stat(locationOf(path), path);
}

std::optional<ShareEntry> SmbShareBackend::stat(const SmbLocation &at, const QString &path)
{
    const auto t = targetOf(at, path);
    if (!t)
        return std::nullopt;
    const Reply r = ask(*t, Op::Stat, urlArgument(t->url));
    if (!r.ok())
        return std::nullopt;
    std::optional<ShareEntry> entry;
    if (!decodeWhole(r.data, [&](QDataStream &in) { entry = entryFrom(in, t->name); }))
        return std::nullopt;
    return entry;
}

QList<ShareEntry> SmbShareBackend::list(const QString &folder)
{
    return list(locationOf(folder), folder);
}

QList<ShareEntry> SmbShareBackend::list(const SmbLocation &at, const QString &folder)
{
    const auto t = targetOf(at, folder);
    if (!t)
        throw QvError(fileErrorText(ShareFileError::PathNotFound), ShareFileError::PathNotFound);
    const Reply r = ask(*t, Op::List, urlArgument(t->url));
    if (!r.ok())
        throw failure(r, ShareFileError::PathNotFound, ShareFileError::PathNotFound);
    QList<ShareEntry> entries;
    const bool whole = decodeWhole(r.data, [&](QDataStream &in) {
        while (!in.atEnd() && in.status() == QDataStream::Ok) {
            QByteArray name;
            in >> name;
            entries.append(entryFrom(in, QString::fromUtf8(name)));
        }
    });
    if (!whole)
        throw failure(garbled(r), ShareFileError::PathNotFound, ShareFileError::PathNotFound);
    return entries;
}

QByteArray SmbShareBackend::read(const QString &path, qint64 offset, qint64 maxBytes)
{
    return read(locationOf(path), path, offset, maxBytes);
}

QByteArray SmbShareBackend::read(const SmbLocation &at, const QString &path, qint64 offset, qint64 maxBytes)
{
    const auto t = targetOf(at, path);
    if (!t)
        throw QvError(fileErrorText(ShareFileError::FileNotFound), ShareFileError::FileNotFound);
    const Reply r = ask(*t, Op::Read, encode([&](QDataStream &out) {
                            out << t->url << std::max<qint64>(offset, 0) << std::max<qint64>(maxBytes, 0);
                        }));
    if (!r.ok())
        throw failure(r, ShareFileError::FileNotFound, ShareFileError::PathFileAccessError);
    return r.data;
}

QList<std::optional<QByteArray>> SmbShareBackend::readEach(const QStringList &paths, qint64 maxBytes)
{
    if (paths.isEmpty())
        return {};
    return readEach(locationOf(paths.first()), paths, maxBytes);
}

QList<std::optional<QByteArray>> SmbShareBackend::readEach(const SmbLocation &at, const QStringList &paths,
                                                           qint64 maxBytes)
{
    QList<std::optional<QByteArray>> files(paths.size());
    // Files of the connected share go to its helper in groups: one exchange with the
    // helper for many, few enough that a group is quick and the window keeps painting.
    constexpr qsizetype Together = 64;
    std::optional<Target> share;
    QList<QByteArray> urls;
    QList<qsizetype> places;
    const auto fetch = [&] {
        if (urls.isEmpty())
            return;
        const Reply r = ask(*share, Op::ReadEach, encode([&](QDataStream &out) {
                                out << urls << std::max<qint64>(maxBytes, 0);
                            }));
        QList<qint32> errors;
        QList<QByteArray> contents;
        if (r.ok() && !decodeWhole(r.data, [&](QDataStream &in) { in >> errors >> contents; })) {
            errors.clear();
            contents.clear();
        }
        for (qsizetype i = 0; i < places.size() && i < errors.size() && i < contents.size(); ++i)
            if (errors[i] == 0)
                files[places[i]] = contents[i];
        urls.clear();
        places.clear();
    };
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const auto t = targetOf(at, paths[i]);
        if (!t)
            continue;
        if (share && share->link != t->link)
            fetch();
        if (!share || share->link != t->link)
            share = t;
        urls.append(t->url);
        places.append(i);
        if (urls.size() == Together)
            fetch();
    }
    fetch();
    return files;
}

void SmbShareBackend::upload(const Target &t, int fd, qint64 size, bool copying)
{
    // Two temporaries (the second for an attempt after a lost connection), then the
    // name the old file is moved aside to while the new one takes its place.
    const QList<QByteArray> names{temporaryBeside(t.url), temporaryBeside(t.url), temporaryBeside(t.url, ".old")};
    // Written down before it begins: a program killed in the middle leaves these names
    // (its helper then ends at once), and the next start's first working call removes
    // them, putting back the old file if it had been moved aside. Not the new one: its
    // upload never took effect. (ask() writes down what is left once it is answered.)
    keepLeftovers(t.link, {ReplaceLeftover{t.url, names.mid(0, 2), names[2], -1}.encoded()});
    Reply r = ask(t, Op::Upload, encode([&](QDataStream &out) { out << names << t.url << size; }), fd);
    if (r.ok())
        return;
    if (r.status != Status::Replied) {
        // A helper ended in the middle may have left any of the names behind. Once its
        // rename had begun, a complete temporary may be the only new version; before,
        // the call has failed and its temporaries only go.
        t.link->rememberLeftovers(
            {ReplaceLeftover{t.url, names.mid(0, 2), names[2], r.renaming ? size : -1}.encoded()});
        keepLeftovers(t.link);
    }
    qint32 sourceError = 0;
    if (r.status == Status::Replied && !r.data.isEmpty())
        decode(r.data, [&](QDataStream &in) { in >> sourceError >> r.outcomeUnknown; });
    if (sourceError == SourceChanged)
        throw QvError(QStringLiteral("The file changed while it was being copied; it was not copied."),
                      ShareFileError::PathFileAccessError);
    if (sourceError)
        throw QvError(QString::fromLocal8Bit(std::strerror(sourceError)), ShareFileError::PathFileAccessError);
    if (copying)
        throw failure(r, ShareFileError::PathNotFound, ShareFileError::PathFileAccessError, true);
    throw failure(r, ShareFileError::PathFileAccessError, ShareFileError::PathFileAccessError);
}

void SmbShareBackend::writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess access)
{
    // Over SMB the server's own rights decide who may read the file; `access` is
    // met by the share's settings, as a mapped folder's owner-only mode cannot be.
    Q_UNUSED(access);
    writeAtomically(locationOf(path), path, bytes);
}

void SmbShareBackend::writeAtomically(const SmbLocation &at, const QString &path, const QByteArray &bytes)
{
    const auto t = targetOf(at, path);
    if (!t)
        throw QvError(fileErrorText(ShareFileError::PathFileAccessError), ShareFileError::PathFileAccessError);
    // The bytes go to the helper as a file of their own, which it reads from the
    // first byte at every attempt.
    const int fd = ::memfd_create("qv-upload", MFD_CLOEXEC);
    if (fd < 0)
        throw QvError(QString::fromLocal8Bit(std::strerror(errno)), ShareFileError::PathFileAccessError);
    // In slices: the window keeps painting while a large file is copied.
    constexpr qsizetype Slice = 4 << 20;
    qsizetype put = 0;
    while (put < bytes.size()) {
        SmbHelperLink::letEventsRun();
        const ssize_t n = ::write(fd, bytes.constData() + put, size_t(std::min(Slice, bytes.size() - put)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            throw QvError(QString::fromLocal8Bit(std::strerror(error)), ShareFileError::PathFileAccessError);
        }
        put += n;
    }
    try {
        upload(*t, fd, bytes.size(), false);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

void SmbShareBackend::copyIn(const QString &localSource, const QString &path)
{
    copyIn(locationOf(path), localSource, path);
}

void SmbShareBackend::copyIn(const SmbLocation &at, const QString &localSource, const QString &path)
{
    const auto t = targetOf(at, path);
    if (!t)
        throw QvError(fileErrorText(ShareFileError::PathNotFound), ShareFileError::PathNotFound);
    const int fd = ::open(QFile::encodeName(localSource).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw QvError(QString::fromLocal8Bit(std::strerror(error)),
                      error == ENOENT || error == ENOTDIR ? ShareFileError::FileNotFound
                                                          : ShareFileError::PathFileAccessError);
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw QvError(QStringLiteral("Not a regular file"), ShareFileError::PathFileAccessError);
    }
    try {
        if (const auto existing = stat(at, path); existing && existing->kind == ShareEntry::Kind::Folder)
            throw QvError(QStringLiteral("A folder of that name is in the way."), ShareFileError::PathFileAccessError);
        upload(*t, fd, qint64(st.st_size), true);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

NoReplaceRenameResult SmbShareBackend::renameNoReplace(const QString &from, const QString &to)
{
    return renameNoReplace(locationOf(from), from, to);
}

NoReplaceRenameResult SmbShareBackend::renameNoReplace(const SmbLocation &at, const QString &from, const QString &to)
{
    using RenameStatus = NoReplaceRenameResult::Status;
    const auto source = targetOf(at, from);
    const auto target = targetOf(at, to);
    const auto fromSplit = splitQueueSharePath(from);
    const auto toSplit = splitQueueSharePath(to);
    if (!source || !target || serverKey(fromSplit->server) != serverKey(toSplit->server))
        return {RenameStatus::Failed, fileErrorText(ShareFileError::PathNotFound)};
    const Reply r = ask(*source, Op::Rename, encode([&](QDataStream &out) { out << source->url << target->url; }));
    // A rename that had begun when the call ended (or whose reply could not be read)
    // may have been done.
    const auto failed = [](const Reply &f) -> NoReplaceRenameResult {
        const QString why = failure(f, ShareFileError::FileNotFound, ShareFileError::PathFileAccessError).description();
        return {f.renaming && f.status != Status::Replied ? RenameStatus::OutcomeUnknown : RenameStatus::Failed, why};
    };
    if (r.status != Status::Replied || r.failure != HelperFailure::None)
        return failed(r);
    qint32 status = smbhelper::RenameFailed;
    if (!decodeWhole(r.data, [&](QDataStream &in) { in >> status; }))
        return failed(garbled(r));
    switch (status) {
    case smbhelper::Renamed:
        return {RenameStatus::Renamed, QString()};
    case smbhelper::RenameNameTaken:
        return {RenameStatus::NameTaken, QStringLiteral("File already exists")};
    case smbhelper::RenameOutcomeUnknown:
        return {RenameStatus::OutcomeUnknown, QString::fromLocal8Bit(std::strerror(r.error)) + u'.' + MayTakeEffect};
    default:
        break;
    }
    return {RenameStatus::Failed, r.error == ENOENT ? fileErrorText(ShareFileError::FileNotFound)
                                                    : QString::fromLocal8Bit(std::strerror(r.error))};
}

bool SmbShareBackend::remove(const QString &path)
{
    return remove(locationOf(path), path);
}

bool SmbShareBackend::remove(const SmbLocation &at, const QString &path)
{
    const auto t = targetOf(at, path);
    return t && ask(*t, Op::Remove, urlArgument(t->url)).ok();
}

void SmbShareBackend::makeFolder(const QString &path)
{
    makeFolder(locationOf(path), path);
}

void SmbShareBackend::makeFolder(const SmbLocation &at, const QString &path)
{
    const auto t = targetOf(at, path);
    if (!t)
        throw QvError(fileErrorText(ShareFileError::PathNotFound), ShareFileError::PathNotFound);
    QByteArray url = t->url;
    while (url.endsWith('/') && !url.endsWith("$JQ/"))
        url.chop(1);
    const Reply r = ask(*t, Op::MakeFolder, urlArgument(url));
    if (!r.ok())
        throw failure(r, ShareFileError::PathNotFound, ShareFileError::PathFileAccessError);
}

std::optional<QString> SmbShareBackend::toLocal(const QString &) const
{
    return std::nullopt; // the share has no local folder
}

} // namespace qv
