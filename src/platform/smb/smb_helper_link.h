#pragma once

#include "platform/smb/smb_helper_protocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qv {

struct SmbHelperLinkState;

// The logon a server's helper is given whenever it starts; wiped when the last holder
// lets go (the connection ended and no call uses it any more).
struct SmbLogon
{
    QByteArray domain;
    QByteArray user;
    QByteArray password;
    bool kerberos = false;
    QByteArray rootUrl;   // "smb://host[:port]/$JQ/": what a probe looks at
    QByteArray serverUrl; // "smb://host[:port]/"

    ~SmbLogon();
    // The Logon request's arguments after `header` (the request's own start, when it
    // goes out as a whole); with `check`, the helper also tries the logon. Made in one
    // buffer of the exact size: no grown copy of the password is left behind.
    QByteArray request(bool check, const QByteArray &header = {}) const;
};

// One server's SMB helper process: Debian's client library cannot be used from two
// threads at once, and a call stuck in it cannot be stopped, so each server's calls
// run in a process of their own that the program ends when it does not answer in
// time. The helper is started on first use and again after it was ended.
//
// The time limit is a limit of silence: a call is given up when its helper has sent
// nothing for that long (uploads, reads and listings tell that bytes still move), and
// only time in which the program was watching counts: on the application's thread the
// wait keeps processing events other than user input, and what those handlers take
// (another server's call, a message box) is not the server's silence. What has arrived
// is always read before a call is judged. A call given up ends the helper, and the
// server counts as not answering: further calls fail at once until a probe (at most
// one every few seconds, on a thread of its own) finds it answering again.
//
// Calls may come from any thread, also from inside another call's wait; they are
// served one after another. A call the helper had not begun when it ended (it died
// while idle, or an earlier call was given up) goes to the next helper.
class SmbHelperLink
{
public:
    struct Program
    {
        QString path;
        QStringList arguments;
    };
    enum class Status {
        Replied,      // the helper answered
        TimedOut,     // no answer in time (or the server is known not to answer)
        HelperFailed, // the helper could not be started or ended on its own
    };
    struct Result
    {
        Status status = Status::HelperFailed;
        QByteArray body;       // the reply's body (Replied)
        QByteArray pieces;     // the bytes of a read, sent ahead of the reply
        bool renaming = false; // the helper had begun a rename when the call was given up
        QString problem;       // why the helper failed (HelperFailed)
    };

    explicit SmbHelperLink(Program program);
    ~SmbHelperLink(); // ends the helper

    SmbHelperLink(const SmbHelperLink &) = delete;
    SmbHelperLink &operator=(const SmbHelperLink &) = delete;

    // The logon every new helper of this server is given first (nullptr: none). Ends a
    // refusal (see logonRefusal()).
    void setLogon(std::shared_ptr<const SmbLogon> logon);

    // The reply to the logon check of a probe that found the server answering again but
    // refusing the logon; nothing otherwise. The server then no longer counts as not
    // answering, and the refused password is not tried again: the link has no logon
    // until setLogon() gives it one the user typed.
    std::optional<QByteArray> logonRefusal() const;
    // The server refuses the logon (`reply`: the logon check's reply): the link forgets
    // its logon.
    void refuseLogon(const QByteArray &reply);

    // Ends the helper when nothing is asked of it (the connection ended): the
    // credentials it was given, and whatever the client library kept of them, go with
    // it. The next call starts a new one. False when a helper still serves a call.
    bool endIdleHelper();

    // Sends `op` with `arguments` (and `fd`, not taken) and waits for the reply.
    Result call(smbhelper::Op op, const QByteArray &arguments, int timeoutMs, int fd = -1);

    // True while the server counts as not answering.
    bool unresponsive() const;

    // Temporary names on the share that could not be removed; they are removed with
    // the first call to the server that works.
    void rememberLeftovers(const QList<QByteArray> &urls);
    QList<QByteArray> leftovers() const;

    // Lets the application's thread process events when it has not for a while (a
    // caller that prepares a long call in slices).
    static void letEventsRun();

    // Seconds between two probes of a server that does not answer.
    static constexpr int ProbeIntervalMs = 3000;

private:
    // Starts a probe of a server that does not answer, when one is due (lock held).
    void startProbe(int timeoutMs);
    // Asks the helper to remove the temporaries remembered as left behind.
    void removeLeftovers(int timeoutMs);

    std::shared_ptr<SmbHelperLinkState> m_state;
};

// The helper program: the one beside the program, else the installed one, else the
// one of the build tree.
QString SmbHelperProgramPath();

} // namespace qv
