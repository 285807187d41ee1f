#include "platform/smb/smb_helper_service.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv {

using namespace smbhelper;

namespace {

constexpr qint64 Chunk = 1 << 20;
constexpr qint64 FirstRead = 64 << 10;
// How often an upload tells the program it is still moving bytes.
constexpr auto ProgressEvery = std::chrono::milliseconds(200);

// The errors after which a connection is made again.
bool connectionLost(int error)
{
    return error == ECONNRESET || error == ECONNABORTED || error == EPIPE || error == ENOTCONN || error == EIO
        || error == ENETRESET || error == EBADF;
}

// The library's own limit stays above the program's, so that the program alone decides
// that a server does not answer (and ends the helper, which counts the server as such).
int libraryTimeout(int programLimitMs)
{
    return programLimitMs + 1000;
}

// The dialects spoken: SMB1 never.
constexpr const char *LowestDialect = "SMB2_02";
constexpr const char *HighestDialect = "SMB3";

// The library's log level at which it tells the status of a refused session setup.
constexpr int SessionStatusLogLevel = 3;

// The library turns a logon refused for the account ("logon failure"), a session the
// server refuses by its own rules ("access denied") and a share refused to a good logon
// into the same EACCES; only its log line of a failed session setup tells them apart.
void noteLogLine(void *session, int level, const char *line)
{
    const std::string_view text(line ? line : "");
    if (level <= 0)
        std::fputs(line ? line : "", stderr); // what the library says unasked goes where it went before
    if (text.find("SPNEGO login failed") == std::string_view::npos)
        return;
    auto *log = static_cast<SmbHelperService::SessionLog *>(session);
    log->refused = true;
    if (text.find("{Access Denied}") != std::string_view::npos
        || text.find("NT_STATUS_ACCESS_DENIED") != std::string_view::npos)
        log->denied = true;
}

int errnoOr(int fallback)
{
    return errno ? errno : fallback;
}

void authenticate(SMBCCTX *context, const char *, const char *, char *workgroup, int workgroupLength, char *user,
                  int userLength, char *password, int passwordLength);

const SmbClientLibrary *g_authLibrary = nullptr; // the table the logon callback reads user data with

void authenticate(SMBCCTX *context, const char *, const char *, char *workgroup, int workgroupLength, char *user,
                  int userLength, char *password, int passwordLength)
{
    const auto *c = static_cast<const SmbHelperService::Credentials *>(g_authLibrary->getOptionUserData(context));
    if (!c)
        return;
    auto copy = [](char *to, int length, const std::string &from) {
        if (length <= 0)
            return;
        const size_t n = std::min<size_t>(from.size(), size_t(length) - 1);
        std::memcpy(to, from.data(), n);
        to[n] = '\0';
    };
    if (!c->domain.empty())
        copy(workgroup, workgroupLength, c->domain);
    copy(user, userLength, c->user);
    copy(password, passwordLength, c->password);
}

bool isOwnTemporary(const QByteArray &url)
{
    static const QRegularExpression pattern(QStringLiteral("^~qv[0-9a-f]{16}\\.tmp$"));
    const QByteArray name = url.mid(url.lastIndexOf('/') + 1);
    return pattern.match(QString::fromLatin1(name)).hasMatch();
}

void putStat(QDataStream &out, const struct stat &st)
{
    const quint8 kind = S_ISDIR(st.st_mode) ? 1 : S_ISREG(st.st_mode) ? 0 : 2;
    out << kind << qint64(st.st_size)
        << qint64(st.st_mtim.tv_sec > 0 ? qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000 : 0);
}

} // namespace

struct SmbHelperService::Reply
{
    qint32 error = 0;
    HelperFailure failure = HelperFailure::None;
    QString message;
    QList<QByteArray> leftovers; // temporary names that could not be removed
    QByteArray data;

    QByteArray encoded() const
    {
        return encode([&](QDataStream &out) { out << error << qint32(failure) << message << leftovers << data; });
    }
};

void SmbHelperService::Credentials::clear()
{
    for (std::string *s : {&domain, &user, &password}) {
        wipe(*s);
        s->clear();
    }
}

SmbHelperService::SmbHelperService(const SmbClientLibrary *library, QString loadError)
    : m_lib(library)
    , m_loadError(std::move(loadError))
{
    g_authLibrary = library;
}

SmbHelperService::~SmbHelperService()
{
    if (m_context)
        m_lib->free_context(m_context, 1);
}

int SmbHelperService::serve(int socket)
{
    while (std::optional<Frame> frame = readFrame(socket)) {
        m_lastHeard = Clock::now();
        handle(socket, *frame);
        if (frame->fd >= 0)
            ::close(frame->fd);
    }
    return 0;
}

SMBCCTX *SmbHelperService::context(QString *why)
{
    if (m_context)
        return m_context;
    if (!m_contextError.isEmpty()) {
        *why = m_contextError;
        return nullptr;
    }
    // The library's first context reads the network interfaces and ends the process
    // when there are none: it is made before the settings file, which is then never
    // left behind.
    SMBCCTX *c = m_lib->new_context();
    if (!c) {
        *why = QStringLiteral("The SMB client library could not make a context.");
        return nullptr;
    }
    // The settings must hold (signing required, no SMB1): without them no connection.
    if (!m_config.write()) {
        m_lib->free_context(c, 1);
        m_contextError = m_config.error();
        *why = m_contextError;
        return nullptr;
    }
    m_lib->setOptionUserData(c, &m_credentials);
    m_lib->setFunctionAuthDataWithContext(c, &authenticate);
    m_lib->setOptionNoAutoAnonymousLogin(c, true);
    m_lib->setOptionProtocols(c, LowestDialect, HighestDialect);
    if (m_lib->setLogCallback)
        m_lib->setLogCallback(c, &m_session, &noteLogLine);
    m_lib->setOptionSmbEncryptionLevel(c, SMBC_ENCRYPTLEVEL_REQUEST);
    m_lib->setOptionFallbackAfterKerberos(c, true);
    m_lib->setTimeout(c, libraryTimeout(m_timeoutMs));
    // The library reads the file here, once; it is not needed afterwards.
    const bool configured = m_lib->setConfiguration(c, m_config.path().constData()) == 0;
    const int configError = errno;
    m_config.remove();
    if (!configured) {
        m_lib->free_context(c, 1);
        *why = QStringLiteral("The SMB client library did not take its settings: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(configError)));
        return nullptr;
    }
    if (!m_lib->init_context(c)) {
        m_lib->free_context(c, 1);
        *why = QStringLiteral("The SMB client library could not start.");
        return nullptr;
    }
    m_context = c;
    return c;
}

void SmbHelperService::purge(SMBCCTX *c)
{
    m_lib->getFunctionPurgeCachedServers(c)(c);
}

bool SmbHelperService::attempt(SMBCCTX *c, const std::function<bool()> &op, int *error)
{
    for (int round = 0; round < 2; ++round) {
        errno = 0;
        if (op())
            return true;
        *error = errnoOr(EIO);
        if (!connectionLost(*error))
            return false;
        purge(c);
    }
    return false;
}

bool SmbHelperService::statOf(SMBCCTX *c, const QByteArray &url, struct stat *st, int *error)
{
    return attempt(c, [&] { return m_lib->getFunctionStat(c)(c, url.constData(), st) == 0; }, error);
}

void SmbHelperService::handle(int socket, Frame &request)
{
    Reply r;
    {
        QDataStream in(&request.body, QIODevice::ReadOnly);
        in.setVersion(QDataStream::Qt_6_4);
        quint8 op = 0;
        qint32 timeoutMs = 0;
        in >> op >> timeoutMs;
        if (timeoutMs > 0 && timeoutMs != m_timeoutMs) {
            m_timeoutMs = timeoutMs;
            if (m_context)
                m_lib->setTimeout(m_context, libraryTimeout(timeoutMs));
        }
        SMBCCTX *c = nullptr;
        QString why;
        if (!m_lib) {
            r.failure = HelperFailure::Library;
            r.message = m_loadError;
        } else if (!(c = context(&why))) {
            r.failure = HelperFailure::Settings;
            r.message = why;
        }
        if (c) {
            switch (Op(op)) {
            case Op::Logon:
                logon(c, in, r);
                break;
            case Op::Logoff:
                purge(c);
                m_credentials.clear();
                break;
            case Op::Stat:
                stat(c, in, r);
                break;
            case Op::List:
                list(c, in, r);
                break;
            case Op::Read:
                read(c, in, r);
                break;
            case Op::ReadEach:
                readEach(c, in, r);
                break;
            case Op::Upload:
                upload(c, in, request.fd, socket, request.id, r);
                break;
            case Op::Rename:
                rename(c, in, socket, request.id, r);
                break;
            case Op::Remove:
                remove(c, in, r);
                break;
            case Op::MakeFolder:
                makeFolder(c, in, r);
                break;
            case Op::Cleanup:
                cleanup(c, in, r);
                break;
            default:
                r.error = ENOSYS;
                break;
            }
        }
    }
    wipe(request.body); // a logon's password
    sendFrame(socket, request.id, FrameKind::Reply, r.encoded());
}

void SmbHelperService::logon(SMBCCTX *c, QDataStream &in, Reply &r)
{
    QByteArray domain, user, password, rootUrl, serverUrl;
    bool kerberos = false;
    in >> domain >> user >> password >> kerberos >> rootUrl >> serverUrl;
    m_credentials.clear();
    // Copied straight in: a string made on the way would leave a copy of the password
    // behind.
    m_credentials.domain.assign(domain.constData(), size_t(domain.size()));
    m_credentials.user.assign(user.constData(), size_t(user.size()));
    m_credentials.password.assign(password.constData(), size_t(password.size()));
    wipe(password);
    m_lib->setOptionUseKerberos(c, kerberos);
    if (rootUrl.isEmpty())
        return;
    // A new logon: nothing made with other credentials is reused.
    purge(c);
    struct stat st = {};
    auto refused = LogonRefusal::Account;
    m_session = {};
    const bool logged = m_lib->setLogCallback != nullptr;
    if (logged)
        m_lib->setDebug(c, SessionStatusLogLevel);
    const bool connected = statOf(c, rootUrl, &st, &r.error);
    if (logged)
        m_lib->setDebug(c, 0);
    if (!connected) {
        if (r.error == EACCES || r.error == EPERM)
            refused = refusal(c, rootUrl, serverUrl);
        purge(c);
    }
    r.data = encode([&](QDataStream &out) { out << quint8(refused); });
}

LogonRefusal SmbHelperService::refusal(SMBCCTX *c, const QByteArray &rootUrl, const QByteArray &serverUrl)
{
    if (m_session.denied) {
        // The server will not have this session. Encryption it demands on a dialect that
        // has none is the usual reason: it then speaks no SMB3 at all.
        purge(c);
        m_lib->setOptionProtocols(c, "SMB3_00", HighestDialect);
        struct stat st = {};
        errno = 0;
        const bool answered = m_lib->getFunctionStat(c)(c, rootUrl.constData(), &st) == 0;
        const int error = errno;
        m_lib->setOptionProtocols(c, LowestDialect, HighestDialect); // the caller purges what the probe made
        const bool noCommonDialect = !answered
            && (error == ENOSYS || error == ECONNABORTED || error == EPROTONOSUPPORT || error == EPROTO
                || error == ENOTSUP);
        return noCommonDialect ? LogonRefusal::SessionWithoutSmb3 : LogonRefusal::Session;
    }
    // The session itself refused: the account's logon. Not asked again, as every
    // refused logon counts against the account on a domain that locks accounts.
    if (m_session.refused)
        return LogonRefusal::Account;
    // The logon itself, or only this share? The server's share list answers a good logon.
    if (SMBCFILE *dir = m_lib->getFunctionOpendir(c)(c, serverUrl.constData())) {
        m_lib->getFunctionClosedir(c)(c, dir);
        return LogonRefusal::Share;
    }
    return LogonRefusal::Account;
}

void SmbHelperService::stat(SMBCCTX *c, QDataStream &in, Reply &r)
{
    QByteArray url;
    in >> url;
    struct stat st = {};
    if (statOf(c, url, &st, &r.error))
        r.data = encode([&](QDataStream &out) { putStat(out, st); });
}

void SmbHelperService::list(SMBCCTX *c, QDataStream &in, Reply &r)
{
    QByteArray url;
    in >> url;
    attempt(
        c,
        [&] {
            r.data.clear();
            QDataStream out(&r.data, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_4);
            SMBCFILE *dir = m_lib->getFunctionOpendir(c)(c, url.constData());
            if (!dir)
                return false;
            struct stat st = {};
            errno = 0;
            while (const libsmb_file_info *info = m_lib->getFunctionReaddirPlus2(c)(c, dir, &st)) {
                if (!info->name || std::strcmp(info->name, ".") == 0 || std::strcmp(info->name, "..") == 0)
                    continue;
                out << QByteArray(info->name);
                putStat(out, st);
            }
            m_lib->getFunctionClosedir(c)(c, dir);
            return true;
        },
        &r.error);
}

void SmbHelperService::read(SMBCCTX *c, QDataStream &in, Reply &r)
{
    QByteArray url;
    qint64 offset = 0, wanted = 0;
    in >> url >> offset >> wanted;
    readFile(c, url, offset, wanted, &r.data, &r.error);
}

void SmbHelperService::readEach(SMBCCTX *c, QDataStream &in, Reply &r)
{
    QList<QByteArray> urls;
    qint64 wanted = 0;
    in >> urls >> wanted;
    QList<qint32> errors;
    QList<QByteArray> contents;
    errors.reserve(urls.size());
    contents.reserve(urls.size());
    for (const QByteArray &url : urls) {
        QByteArray data;
        int error = 0;
        readFile(c, url, 0, wanted, &data, &error);
        data.squeeze();
        errors.append(error);
        contents.append(error ? QByteArray() : data);
    }
    r.data = encode([&](QDataStream &out) { out << errors << contents; });
}

bool SmbHelperService::readFile(SMBCCTX *c, const QByteArray &url, qint64 offset, qint64 wanted, QByteArray *out,
                                int *error)
{
    return attempt(
        c,
        [&] {
            out->clear();
            SMBCFILE *f = m_lib->getFunctionOpen(c)(c, url.constData(), O_RDONLY, 0);
            if (!f)
                return false;
            // No look at the file's size first: that would be one more exchange with
            // the server per file, and a listing reads thousands. The library reads
            // what is asked for in as many exchanges as it needs, so a short read is
            // the end of the file; a folder cannot be read at all.
            bool good = offset <= 0 || m_lib->getFunctionLseek(c)(c, f, off_t(offset), SEEK_SET) >= 0;
            qint64 got = 0;
            while (good && got < wanted) {
                // Most files asked for are small: the first read does not reserve a
                // whole chunk for them.
                const qint64 asked = std::min<qint64>(wanted - got, got == 0 ? FirstRead : Chunk);
                out->resize(got + asked);
                const ssize_t n = m_lib->getFunctionRead(c)(c, f, out->data() + got, size_t(asked));
                if (n < 0) {
                    good = false;
                    break;
                }
                got += n;
                if (n < asked)
                    break;
            }
            out->truncate(got);
            const int saved = errno;
            m_lib->getFunctionClose(c)(c, f);
            errno = saved;
            return good;
        },
        error);
}

qint64 SmbHelperService::sizeOf(SMBCCTX *c, const QByteArray &url, int *error)
{
    struct stat st = {};
    *error = 0;
    if (!statOf(c, url, &st, error))
        return -1;
    return S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
}

int SmbHelperService::writeTemporary(SMBCCTX *c, const QByteArray &temp, int fd, qint64 size, int socket, quint32 id,
                                     int *sourceError)
{
    errno = 0;
    SMBCFILE *f = m_lib->getFunctionOpen(c)(c, temp.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (!f)
        return errnoOr(EIO);
    std::vector<char> buffer(size_t(std::min<qint64>(Chunk, std::max<qint64>(size, 1))));
    int error = 0;
    qint64 at = 0;
    auto progressed = Clock::now();
    while (at < size && !error) {
        const ssize_t got = ::pread(fd, buffer.data(), size_t(std::min<qint64>(qint64(buffer.size()), size - at)), at);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            *sourceError = got < 0 ? errno : EIO; // the source ended early
            error = *sourceError;
            break;
        }
        ssize_t put = 0;
        while (put < got) {
            errno = 0;
            const ssize_t n = m_lib->getFunctionWrite(c)(c, f, buffer.data() + put, size_t(got - put));
            if (n <= 0) {
                error = errnoOr(EIO);
                break;
            }
            put += n;
        }
        at += put;
        if (const auto now = Clock::now(); now - progressed >= ProgressEvery) {
            progressed = m_lastHeard = now;
            sendFrame(socket, id, FrameKind::Progress, {});
        }
    }
    // The source grew meanwhile: what was sent is not the whole file.
    char extra = 0;
    if (!error && ::pread(fd, &extra, 1, size) > 0)
        error = *sourceError = EIO;
    errno = 0;
    if (m_lib->getFunctionClose(c)(c, f) != 0 && !error)
        error = errnoOr(EIO);
    return error;
}

void SmbHelperService::dropTemporary(SMBCCTX *c, const QByteArray &temp, Reply &r)
{
    int error = 0;
    if (!attempt(c, [&] { return m_lib->getFunctionUnlink(c)(c, temp.constData()) == 0; }, &error) && error != ENOENT)
        r.leftovers.append(temp);
}

void SmbHelperService::upload(SMBCCTX *c, QDataStream &in, int fd, int socket, quint32 id, Reply &r)
{
    QList<QByteArray> temps;
    QByteArray finalUrl;
    qint64 size = 0;
    in >> temps >> finalUrl >> size;
    if (fd < 0 || temps.size() < 2) {
        r.error = EINVAL;
        return;
    }
    int sourceError = 0;
    QByteArray temp;
    for (int round = 0; round < 2; ++round) {
        temp = temps[round];
        r.error = writeTemporary(c, temp, fd, size, socket, id, &sourceError);
        if (!r.error)
            break;
        const bool lost = connectionLost(r.error) && !sourceError;
        if (lost)
            purge(c);
        dropTemporary(c, temp, r);
        if (!lost || round == 1) {
            r.data = encode([&](QDataStream &out) { out << qint32(sourceError); });
            return;
        }
        // Lost on the way: once more from the first byte, under a fresh name.
    }
    int error = 0;
    if (const qint64 written = sizeOf(c, temp, &error); written != size) {
        r.error = error ? error : EIO;
        dropTemporary(c, temp, r);
        return;
    }
    // The program gives up a call at its time limit: past it (or too close to it)
    // nothing may take effect any more.
    const auto margin = std::chrono::milliseconds(std::max(100, m_timeoutMs / 10));
    if (Clock::now() + margin >= m_lastHeard + std::chrono::milliseconds(m_timeoutMs)) {
        r.error = ETIMEDOUT;
        dropTemporary(c, temp, r);
        return;
    }
    sendFrame(socket, id, FrameKind::Renaming, {});
    // The library's rename replaces what holds the final name.
    errno = 0;
    if (m_lib->getFunctionRename(c)(c, temp.constData(), c, finalUrl.constData()) == 0)
        return;
    int renameError = errnoOr(EIO);
    for (int look = 0; look < 2; ++look) {
        // The reply may have been lost while the rename took effect: what do the names hold?
        if (connectionLost(renameError))
            purge(c);
        int tempError = 0, finalError = 0;
        const qint64 tempSize = sizeOf(c, temp, &tempError);
        const qint64 finalSize = sizeOf(c, finalUrl, &finalError);
        if (tempSize < 0 && tempError == ENOENT && finalSize == size) {
            r.error = 0;
            return;
        }
        if (look == 1 || tempSize != size || !connectionLost(renameError))
            break;
        // The temporary is still whole and the connection was lost: the rename did
        // not happen, so it is made once more.
        errno = 0;
        if (m_lib->getFunctionRename(c)(c, temp.constData(), c, finalUrl.constData()) == 0)
            return;
        renameError = errnoOr(EIO);
    }
    r.error = renameError;
    dropTemporary(c, temp, r);
}

void SmbHelperService::rename(SMBCCTX *c, QDataStream &in, int socket, quint32 id, Reply &r)
{
    QByteArray fromUrl, toUrl;
    in >> fromUrl >> toUrl;
    // The library's rename replaces a file that holds the new name, and SMB has no
    // link to fall back on: the name is checked first, right before the rename (a
    // file another client makes in between would be replaced; the queue's names are
    // unique to the workstation that makes them).
    qint32 status = 0; // 0 renamed, 1 name taken, 2 failed
    struct stat st = {};
    int error = 0;
    if (statOf(c, toUrl, &st, &error)) {
        status = 1;
    } else if (error != ENOENT) {
        status = 2;
        r.error = error;
    } else {
        sendFrame(socket, id, FrameKind::Renaming, {});
        errno = 0;
        if (m_lib->getFunctionRename(c)(c, fromUrl.constData(), c, toUrl.constData()) != 0) {
            r.error = errnoOr(EIO);
            status = r.error == EEXIST ? 1 : 2;
            if (connectionLost(r.error)) {
                // Not repeated: the reply may be what was lost.
                purge(c);
                int fromError = 0, toError = 0;
                const bool fromGone = sizeOf(c, fromUrl, &fromError) < 0 && fromError == ENOENT;
                const bool toThere = statOf(c, toUrl, &st, &toError);
                if (fromGone && toThere) {
                    status = 0;
                    r.error = 0;
                }
            }
        }
    }
    r.data = encode([&](QDataStream &out) { out << status; });
}

void SmbHelperService::remove(SMBCCTX *c, QDataStream &in, Reply &r)
{
    QByteArray url;
    in >> url;
    if (!attempt(c, [&] { return m_lib->getFunctionUnlink(c)(c, url.constData()) == 0; }, &r.error)
        && r.error == ENOENT)
        r.error = 0;
}

void SmbHelperService::makeFolder(SMBCCTX *c, QDataStream &in, Reply &r)
{
    QByteArray url;
    in >> url;
    if (attempt(c, [&] { return m_lib->getFunctionMkdir(c)(c, url.constData(), 0755) == 0; }, &r.error))
        return;
    struct stat st = {};
    int error = 0;
    if (r.error == EEXIST
        && statOf(c, url, &st, &error)
        && S_ISDIR(st.st_mode))
        r.error = 0;
}

void SmbHelperService::cleanup(SMBCCTX *c, QDataStream &in, Reply &r)
{
    QList<QByteArray> temps;
    in >> temps;
    for (const QByteArray &temp : temps)
        if (isOwnTemporary(temp))
            dropTemporary(c, temp, r);
}

int RunSmbHelper(const SmbClientLibrary *library)
{
    std::signal(SIGPIPE, SIG_IGN);
    QString error;
    if (!library)
        library = SmbClientLibrary::load(&error);
    SmbHelperService service(library, error);
    return service.serve(3);
}

} // namespace qv
