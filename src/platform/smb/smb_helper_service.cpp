#include "platform/smb/smb_helper_service.h"

#include "platform/smb/smb_replace_leftover.h"

#include <algorithm>
#include <optional>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv {

using namespace smbhelper;

namespace {

constexpr qint64 Chunk = 1 << 20;
constexpr qint64 FirstRead = 64 << 10;
// How often an upload tells the program it is still moving bytes.
constexpr auto ProgressEvery = std::chrono::milliseconds(200);
// How often the helper looks whether the program that started it is still there.
constexpr auto ProgramCheckEvery = std::chrono::milliseconds(100);

// The errors after which a connection is made again.
bool connectionLost(int error)
{
    return error == ECONNRESET || error == ECONNABORTED || error == EPIPE || error == ENOTCONN || error == EIO
        || error == ENETRESET || error == EBADF;
}

// The library's own limit stays well above the program's, so that the program alone
// decides that a server does not answer (and ends the helper, which counts the server
// as such): also on a busy machine, where the program's wait may wake late.
int libraryTimeout(int programLimitMs)
{
    return 2 * programLimitMs + 1000;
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
    m_socket = socket;
    m_parent = ::getppid();
    // Nothing is asked before the program knows this helper speaks its protocol.
    if (sendFrame(socket, 0, FrameKind::Hello, encode([](QDataStream &out) { out << ProtocolVersion; }))
        != Transfer::Done)
        return 0;
    watchProgram();
    Frame frame;
    while (readFrame(socket, &frame) == Transfer::Done) {
        handle(socket, frame);
        if (frame.fd >= 0)
            ::close(frame.fd);
        if (programGone())
            break;
    }
    return 0;
}

bool SmbHelperService::programGone() const
{
    if (::getppid() != m_parent)
        return true;
    pollfd p = {m_socket, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL));
}

void SmbHelperService::watchProgram()
{
    // The serving thread may be inside the library for a long time (a server that
    // hangs); this one ends the process as soon as the program is gone, so that no
    // helper outlives it and nothing it asked for happens afterwards. A death signal
    // would not do: it comes when the thread that started the helper ends.
    const auto watch = [this] {
        for (;;) {
            pollfd p = {m_socket, POLLRDHUP, 0};
            const int n = ::poll(&p, 1, int(ProgramCheckEvery.count()));
            if ((n > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) || ::getppid() != m_parent)
                std::_Exit(0);
        }
    };
    try {
        std::thread(watch).detach();
    } catch (const std::system_error &) {
        // Without the thread the program's end is still seen between library calls.
    }
}

void SmbHelperService::tellProgress()
{
    if (const auto now = Clock::now(); now - m_progressed >= ProgressEvery) {
        m_progressed = now;
        sendFrame(m_socket, m_requestId, FrameKind::Progress, {});
    }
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
        if (op()) {
            *error = 0; // what failed before the fresh connection is no answer any more
            return true;
        }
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
    m_requestId = request.id;
    m_progressed = Clock::now();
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
                tellProgress();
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
    // The bytes go ahead of the reply in pieces: each one tells the program that bytes
    // still move, and no frame has to hold a whole large file.
    qint64 got = 0;
    QByteArray piece;
    const auto readPieces = [&] {
        SMBCFILE *f = m_lib->getFunctionOpen(c)(c, url.constData(), O_RDONLY, 0);
        if (!f)
            return false;
        const qint64 from = std::max<qint64>(offset, 0) + got;
        bool good = from <= 0 || m_lib->getFunctionLseek(c)(c, f, off_t(from), SEEK_SET) >= 0;
        while (good && got < wanted) {
            const qint64 asked = std::min<qint64>(wanted - got, Chunk);
            piece.resize(asked);
            const ssize_t n = m_lib->getFunctionRead(c)(c, f, piece.data(), size_t(asked));
            if (n < 0) {
                good = false;
                break;
            }
            if (n > 0) {
                piece.truncate(n);
                sendFrame(m_socket, m_requestId, FrameKind::Piece, piece);
                got += n;
            }
            if (n < asked)
                break; // the end of the file
        }
        const int saved = errno;
        m_lib->getFunctionClose(c)(c, f);
        errno = saved;
        return good;
    };
    // After a lost connection the read goes on from where it stopped.
    attempt(c, readPieces, &r.error);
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
        tellProgress();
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

int SmbHelperService::renameOnce(SMBCCTX *c, const QByteArray &from, const QByteArray &to)
{
    // Never repeated blindly: the reply may be what was lost. The names are looked at
    // on a fresh connection instead.
    errno = 0;
    if (m_lib->getFunctionRename(c)(c, from.constData(), c, to.constData()) == 0)
        return 0;
    const int error = errnoOr(EIO);
    if (connectionLost(error))
        purge(c);
    return error;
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
            progressed = now;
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

void SmbHelperService::dropTemporary(SMBCCTX *c, const QByteArray &temp, const QByteArray &finalUrl, Reply &r)
{
    int error = 0;
    if (!attempt(c, [&] { return m_lib->getFunctionUnlink(c)(c, temp.constData()) == 0; }, &error) && error != ENOENT) {
        // Of a call that failed: its temporary never goes into place (no size given).
        r.leftovers.append(ReplaceLeftover{finalUrl, {temp}, {}, -1}.encoded());
    }
}

namespace {

// What the source file is, to tell whether it changed while it was read: a rewrite in
// place keeps the size and inode but moves the change times.
struct SourceState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};

    static std::optional<SourceState> of(int fd)
    {
        struct stat st = {};
        if (::fstat(fd, &st) != 0)
            return std::nullopt;
        return SourceState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }

    bool operator==(const SourceState &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

} // namespace

void SmbHelperService::upload(SMBCCTX *c, QDataStream &in, int fd, int socket, quint32 id, Reply &r)
{
    QList<QByteArray> names; // two temporaries, then the name the old file is moved aside to
    QByteArray finalUrl;
    qint64 size = 0;
    in >> names >> finalUrl >> size;
    if (fd < 0 || names.size() < 3) {
        r.error = EINVAL;
        return;
    }
    const ReplaceLeftover plan{finalUrl, names.mid(0, 2), names[2], size};
    int sourceError = 0;
    bool unknown = false;
    const auto answer = [&] { r.data = encode([&](QDataStream &out) { out << qint32(sourceError) << unknown; }); };
    const std::optional<SourceState> source = SourceState::of(fd);
    if (!source || source->size != size) {
        sourceError = source ? SourceChanged : errno;
        r.error = EIO;
        answer();
        return;
    }
    QByteArray temp;
    for (int round = 0; round < 2; ++round) {
        temp = plan.temporaries[round];
        r.error = writeTemporary(c, temp, fd, size, socket, id, &sourceError);
        // A source rewritten while it was read gives a file of two versions: never copied.
        if (SourceState::of(fd) != source) {
            sourceError = SourceChanged;
            r.error = EIO;
        }
        if (!r.error)
            break;
        const bool lost = connectionLost(r.error) && !sourceError;
        if (lost)
            purge(c);
        dropTemporary(c, temp, finalUrl, r);
        if (!lost || round == 1) {
            answer();
            return;
        }
        // Lost on the way: once more from the first byte, under a fresh name.
    }
    int error = 0;
    if (const qint64 written = sizeOf(c, temp, &error); written != size) {
        r.error = error ? error : EIO;
        dropTemporary(c, temp, finalUrl, r);
        answer();
        return;
    }
    // Nothing takes effect once the program has ended. (A call the program gives up
    // ends this process, and the program reads what it said up to its end, so it
    // learns of a rename that began.)
    if (programGone()) {
        r.error = ECANCELED;
        dropTemporary(c, temp, finalUrl, r);
        answer();
        return;
    }
    sendFrame(socket, id, FrameKind::Renaming, {});
    r.error = replace(c, temp, plan, &unknown, r);
    answer();
}

int SmbHelperService::replace(SMBCCTX *c, const QByteArray &temp, const ReplaceLeftover &plan, bool *unknown,
                              Reply &r)
{
    // The library's rename over a taken name deletes that name and then renames: a
    // session lost between the two would leave neither version. So the old file is
    // moved aside under a name of its own, the temporary renamed onto the free final
    // name, and only then the old file deleted. Whatever cannot be seen to be one
    // way or the other is left to the next working call (see ReplaceLeftover).
    const auto outcomeUnknown = [&](int error) {
        *unknown = true;
        r.leftovers.append(plan.encoded());
        return error;
    };
    const QByteArray &finalUrl = plan.finalUrl;
    bool oldAside = false;
    qint64 finalSize = -1;
    struct stat st = {};
    int error = 0;
    if (statOf(c, finalUrl, &st, &error)) {
        if (!S_ISREG(st.st_mode)) {
            dropTemporary(c, temp, finalUrl, r);
            return EISDIR;
        }
        if (const int moveError = renameOnce(c, finalUrl, plan.aside)) {
            const Presence final = presence(c, finalUrl), aside = presence(c, plan.aside);
            if (final == Presence::There && aside == Presence::Missing) {
                // Not moved: nothing has changed.
                dropTemporary(c, temp, finalUrl, r);
                return moveError;
            }
            if (final != Presence::Missing || aside != Presence::There)
                return outcomeUnknown(moveError);
        }
        oldAside = true;
    } else if (error != ENOENT) {
        dropTemporary(c, temp, finalUrl, r);
        return error;
    }

    int intoPlace = renameOnce(c, temp, finalUrl);
    for (int look = 0; intoPlace && look < 2; ++look) {
        qint64 tempSize = -1;
        const Presence tempThere = presence(c, temp, &tempSize);
        const Presence final = presence(c, finalUrl, &finalSize);
        if (tempThere == Presence::Missing && final == Presence::There && finalSize == plan.size) {
            intoPlace = 0; // done; only its reply was lost
            break;
        }
        const bool notDone = tempThere == Presence::There && tempSize == plan.size && final == Presence::Missing;
        if (!notDone)
            return outcomeUnknown(intoPlace);
        if (look == 0 && connectionLost(intoPlace)) {
            // Lost before it reached the server: made once more.
            intoPlace = renameOnce(c, temp, finalUrl);
            continue;
        }
        // It did not happen: the old file goes back, the temporary goes.
        if (oldAside && !putBack(c, plan.aside, finalUrl))
            return outcomeUnknown(intoPlace);
        dropTemporary(c, temp, finalUrl, r);
        return intoPlace;
    }
    if (intoPlace)
        return outcomeUnknown(intoPlace);

    if (oldAside) {
        int unlinkError = 0;
        if (!attempt(c, [&] { return m_lib->getFunctionUnlink(c)(c, plan.aside.constData()) == 0; }, &unlinkError)
            && unlinkError != ENOENT)
            r.leftovers.append(ReplaceLeftover{finalUrl, {}, plan.aside, plan.size}.encoded());
    }
    return 0;
}

void SmbHelperService::rename(SMBCCTX *c, QDataStream &in, int socket, quint32 id, Reply &r)
{
    QByteArray fromUrl, toUrl;
    in >> fromUrl >> toUrl;
    // The library's rename replaces a file that holds the new name, and SMB has no
    // link to fall back on: the name is checked first, right before the rename (a
    // file another client makes in between would be replaced; the queue's names are
    // unique to the workstation that makes them).
    qint32 status = RenameFailed;
    struct stat st = {};
    int error = 0;
    if (statOf(c, toUrl, &st, &error)) {
        status = RenameNameTaken;
    } else if (error != ENOENT) {
        r.error = error;
    } else if (programGone()) {
        r.error = ECANCELED;
    } else {
        sendFrame(socket, id, FrameKind::Renaming, {});
        r.error = renameOnce(c, fromUrl, toUrl);
        if (!r.error) {
            status = Renamed;
        } else if (r.error == EEXIST) {
            status = RenameNameTaken;
        } else if (connectionLost(r.error)) {
            // Not repeated: the reply may be what was lost. What do the names hold?
            const Presence from = presence(c, fromUrl), to = presence(c, toUrl);
            if (from == Presence::Missing && to == Presence::There) {
                status = Renamed;
                r.error = 0;
            } else if (from != Presence::There || to != Presence::Missing) {
                status = RenameOutcomeUnknown;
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
    QList<QByteArray> entries;
    in >> entries;
    for (const QByteArray &entry : entries)
        if (!tidy(c, entry))
            r.leftovers.append(entry);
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
