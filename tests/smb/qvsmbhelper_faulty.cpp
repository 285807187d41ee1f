// The SMB helper with one fault in the client library's calls, named by its argument:
//   write        the first write fails (as on a lost connection) and writes nothing
//   close        the first close fails after closing the file (the first one a fresh
//                helper closes is its first upload's temporary file)
//   rename       every rename fails without renaming
//   rename-lies  every rename renames, then says it failed
//   rename-late  every rename is sent half a second late, as over a slow link, so that a
//                server stopped when the temporary file is complete is stopped before it
//   rename-dies  every rename renames, then the helper dies before it can answer
// Everything else is the real library.

#include "platform/smb/smb_helper_service.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <thread>
#include <cstring>

using namespace qv;

namespace {

const SmbClientLibrary *g_real = nullptr;
bool g_fired = false;

ssize_t failingWrite(SMBCCTX *c, SMBCFILE *f, const void *buffer, size_t count)
{
    if (!g_fired) {
        g_fired = true;
        errno = EIO;
        return -1;
    }
    return g_real->getFunctionWrite(c)(c, f, buffer, count);
}

int failingClose(SMBCCTX *c, SMBCFILE *f)
{
    const int closed = g_real->getFunctionClose(c)(c, f);
    if (closed == 0 && !g_fired) {
        g_fired = true;
        errno = EIO;
        return -1;
    }
    return closed;
}

int refusingRename(SMBCCTX *, const char *, SMBCCTX *, const char *)
{
    errno = EACCES;
    return -1;
}

int lyingRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    if (g_real->getFunctionRename(oc)(oc, from, nc, to) == 0)
        errno = EIO;
    return -1;
}

int lateRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return g_real->getFunctionRename(oc)(oc, from, nc, to);
}

int dyingRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    g_real->getFunctionRename(oc)(oc, from, nc, to);
    ::raise(SIGKILL);
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QString error;
    g_real = SmbClientLibrary::load(&error);
    if (!g_real)
        return RunSmbHelper(nullptr);
    static SmbClientLibrary faulty = *g_real;
    const QByteArray fault = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (fault == "write") {
        faulty.getFunctionWrite = [](SMBCCTX *) -> smbc_write_fn { return &failingWrite; };
    } else if (fault == "close") {
        faulty.getFunctionClose = [](SMBCCTX *) -> smbc_close_fn { return &failingClose; };
    } else if (fault == "rename") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &refusingRename; };
    } else if (fault == "rename-late") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &lateRename; };
    } else if (fault == "rename-dies") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &dyingRename; };
    } else if (fault == "rename-lies") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &lyingRename; };
    }
    return RunSmbHelper(&faulty);
}
