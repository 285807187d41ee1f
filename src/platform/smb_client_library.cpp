/*
 * Loads the SMB client library at run time and fills a table of its functions. load() does this
 * once, on first use, and hands each caller the same table, or null when the library or one of its
 * functions cannot be found. A failure is remembered too, and is not tried again in this process.
 */
#include "platform/smb_client_library.h"

#include <QLoggingCategory>

#include <dlfcn.h>
#include <mutex>
#include <type_traits>

Q_LOGGING_CATEGORY(lcSmbClient, "qv.smb")

namespace qv {

namespace {

std::once_flag g_once;
const SmbClientLibrary *g_library = nullptr;

const SmbClientLibrary *open()
{
    // Never closed: Samba's libraries keep global state and threads of their own.
    void *handle = ::dlopen(QV_SMB_CLIENT_SONAME, RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds the library's symbols at once, so an unresolved one shows up here and not in
    // the middle of a later call.
    if (!handle) {
        qCWarning(lcSmbClient, "The SMB client library cannot be loaded: %s", ::dlerror());
        return nullptr;
    }
    static SmbClientLibrary library;
    bool complete = true;
    // The search goes on after a failure, so the log names each function that was not found.
    auto resolve = [&](auto &pointer, const char *name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(::dlsym(handle, name));
        if (!pointer) {
            qCWarning(lcSmbClient, "The SMB client library has no %s", name);
            complete = false;
        }
    };
#define QV_SMB_CLIENT_RESOLVE(name) resolve(library.name, "smbc_" #name);
    QV_SMB_CLIENT_CALLS(QV_SMB_CLIENT_RESOLVE)
#undef QV_SMB_CLIENT_RESOLVE
    return complete ? &library : nullptr;
}

} // namespace

const SmbClientLibrary *SmbClientLibrary::load()
{
    // Threads that arrive together wait for the first one to finish, so none sees a half-filled
    // table.
    std::call_once(g_once, [] { g_library = open(); });
    return g_library;
}

} // namespace qv
