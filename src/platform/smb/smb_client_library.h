#pragma once

#include <QString>

#include <libsmbclient.h>

namespace qv {

// The calls of Samba's client library the SMB share backend makes, reached through the
// library loaded on first use instead of linked into the program: the library brings
// about a hundred shared libraries of its own, which every start would otherwise map
// and relocate although most sessions never open an SMB share.
#define QV_SMB_CLIENT_CALLS(X)                                                                             \
    X(new_context)                                                                                         \
    X(init_context)                                                                                        \
    X(free_context)                                                                                        \
    X(getOptionUserData)                                                                                   \
    X(setOptionUserData)                                                                                   \
    X(setFunctionAuthDataWithContext)                                                                      \
    X(setOptionNoAutoAnonymousLogin)                                                                       \
    X(setOptionProtocols)                                                                                  \
    X(setOptionSmbEncryptionLevel)                                                                         \
    X(setOptionUseKerberos)                                                                                \
    X(setOptionFallbackAfterKerberos)                                                                      \
    X(setTimeout)                                                                                          \
    X(setConfiguration)                                                                                    \
    X(setDebug)                                                                                            \
    X(getFunctionStat)                                                                                     \
    X(getFunctionFstat)                                                                                    \
    X(getFunctionOpen)                                                                                     \
    X(getFunctionRead)                                                                                     \
    X(getFunctionWrite)                                                                                    \
    X(getFunctionLseek)                                                                                    \
    X(getFunctionClose)                                                                                    \
    X(getFunctionOpendir)                                                                                  \
    X(getFunctionReaddirPlus2)                                                                             \
    X(getFunctionClosedir)                                                                                 \
    X(getFunctionRename)                                                                                   \
    X(getFunctionUnlink)                                                                                   \
    X(getFunctionMkdir)                                                                                    \
    X(getFunctionPurgeCachedServers)

// Calls that older builds of the library lack; null there, and the program does without.
#define QV_SMB_CLIENT_OPTIONAL_CALLS(X) X(setLogCallback)

struct SmbClientLibrary
{
#define QV_SMB_CLIENT_POINTER(name) decltype(&::smbc_##name) name = nullptr;
    QV_SMB_CLIENT_CALLS(QV_SMB_CLIENT_POINTER)
    QV_SMB_CLIENT_OPTIONAL_CALLS(QV_SMB_CLIENT_POINTER)
#undef QV_SMB_CLIENT_POINTER

    // The library, loaded by the first call from any thread; null when it or one of its
    // calls cannot be found (said once in the log, and in `error` when given: the
    // library's file or the call that is missing).
    static const SmbClientLibrary *load(QString *error = nullptr);
};

} // namespace qv
