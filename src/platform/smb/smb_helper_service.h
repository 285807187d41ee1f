#pragma once

#include "platform/smb/smb_client_config.h"
#include "platform/smb/smb_client_library.h"
#include "platform/smb/smb_helper_protocol.h"
#include "platform/smb/smb_replace_leftover.h"

#include <QString>

#include <chrono>
#include <sys/types.h>
#include <string>

namespace qv {

// The SMB helper process's side: serves the requests of smb_helper_protocol.h that
// come over one socket, for one server, with one library context kept for the whole
// life of the process (each new context leaves a little memory inside the library for
// good). The library is given, so that a test helper can wrap its calls with faults.
//
// Uploads read their bytes from the descriptor that comes with the request, from the
// first byte on at every attempt; an attempt after a lost connection writes under a
// fresh temporary name; the rename into place is announced first and never repeated
// without looking at what the temporary and the final name hold. A replace never
// deletes the only complete version (see ReplaceLeftover).
class SmbHelperService
{
public:
    // `library` null: every request is answered with `loadError`.
    SmbHelperService(const SmbClientLibrary *library, QString loadError);
    ~SmbHelperService();
    SmbHelperService(const SmbHelperService &) = delete;
    SmbHelperService &operator=(const SmbHelperService &) = delete;

    // Serves until the program closes its end or is gone; the process's exit code.
    int serve(int socket);

    // The credentials the library's logon callback hands over.
    struct Credentials
    {
        std::string domain;
        std::string user;
        std::string password;
        ~Credentials() { clear(); }
        void clear();
    };

    // What the library logged of the last logon's session setup.
    struct SessionLog
    {
        bool refused = false; // the server refused the session
        bool denied = false;  // ... with "access denied" (not "logon failure")
    };

private:
    using Clock = std::chrono::steady_clock;
    struct Reply;

    void handle(int socket, smbhelper::Frame &request);
    // True when the program has ended: its socket hung up, or this process was left
    // to another parent.
    bool programGone() const;
    // Ends this process as soon as the program is gone, even while the library works.
    void watchProgram();
    // Tells the program that the current request still moves bytes (now and then).
    void tellProgress();
    // The context, made on first use; null with the reason in `why`.
    SMBCCTX *context(QString *why);
    // Runs `op` (false with errno on failure); once more on a fresh connection when
    // the connection was lost. For calls that may safely run twice.
    bool attempt(SMBCCTX *c, const std::function<bool()> &op, int *error);
    // The library's stat of `url` through attempt().
    bool statOf(SMBCCTX *c, const QByteArray &url, struct stat *st, int *error);
    void purge(SMBCCTX *c);

    void logon(SMBCCTX *c, QDataStream &in, Reply &r);
    // Why a logon check to `rootUrl` was refused (EACCES), asked of the server once more.
    smbhelper::LogonRefusal refusal(SMBCCTX *c, const QByteArray &rootUrl, const QByteArray &serverUrl);
    void stat(SMBCCTX *c, QDataStream &in, Reply &r);
    void list(SMBCCTX *c, QDataStream &in, Reply &r);
    void read(SMBCCTX *c, QDataStream &in, Reply &r);
    void readEach(SMBCCTX *c, QDataStream &in, Reply &r);
    // At most `wanted` bytes of `url` from `offset` into `out`; false with `error` set.
    bool readFile(SMBCCTX *c, const QByteArray &url, qint64 offset, qint64 wanted, QByteArray *out, int *error);
    void upload(SMBCCTX *c, QDataStream &in, int fd, int socket, quint32 id, Reply &r);
    void rename(SMBCCTX *c, QDataStream &in, int socket, quint32 id, Reply &r);
    void remove(SMBCCTX *c, QDataStream &in, Reply &r);
    void makeFolder(SMBCCTX *c, QDataStream &in, Reply &r);
    void cleanup(SMBCCTX *c, QDataStream &in, Reply &r);

    // Writes the source's bytes from the first on under `temp`; 0 or errno, and
    // `sourceError` when the source could not be read.
    int writeTemporary(SMBCCTX *c, const QByteArray &temp, int fd, qint64 size, int socket, quint32 id,
                       int *sourceError);
    // Puts the complete temporary `temp` under the plan's final name without ever
    // deleting the only complete version; 0 or errno, with `unknown` set (and the plan
    // left to the next working call) when what the names hold could not be seen.
    int replace(SMBCCTX *c, const QByteArray &temp, const smbhelper::ReplaceLeftover &plan, bool *unknown,
                Reply &r);
    // Removes a temporary name of a call that failed; remembers it when it cannot.
    void dropTemporary(SMBCCTX *c, const QByteArray &temp, const QByteArray &finalUrl, Reply &r);
    // Sets right what an interrupted replace left (see ReplaceLeftover); true when
    // nothing of it is left.
    bool recover(SMBCCTX *c, const smbhelper::ReplaceLeftover &l);
    // One entry of a Cleanup request; true when nothing of it is left.
    bool tidy(SMBCCTX *c, const QByteArray &entry);
    qint64 sizeOf(SMBCCTX *c, const QByteArray &url, int *error);
    // Whether a name holds something: the size of a regular file in `size` (else -1).
    enum class Presence { There, Missing, Unknown };
    Presence presence(SMBCCTX *c, const QByteArray &url, qint64 *size = nullptr);
    // One rename, never repeated; 0 or errno (a lost connection is purged).
    int renameOnce(SMBCCTX *c, const QByteArray &from, const QByteArray &to);
    // Renames `from` onto the free name `to`; true when `to` holds it afterwards.
    bool putBack(SMBCCTX *c, const QByteArray &from, const QByteArray &to);

    const SmbClientLibrary *m_lib;
    QString m_loadError;
    SmbClientConfigFile m_config;
    SMBCCTX *m_context = nullptr;
    QString m_contextError;
    Credentials m_credentials;
    SessionLog m_session;
    int m_timeoutMs = 20000;
    int m_socket = -1;
    pid_t m_parent = 0;
    quint32 m_requestId = 0;
    Clock::time_point m_progressed; // when the program was last told of progress
};

// The main() of a helper executable: serves the socket on descriptor 3 with `library`
// (the real one when null). Returns the exit code.
int RunSmbHelper(const SmbClientLibrary *library = nullptr);

} // namespace qv
