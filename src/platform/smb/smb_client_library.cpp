/*
 * Loads Samba's client library at run time and fills a table of function pointers from it. load()
 * runs open() a single time, however many threads ask, and later calls get the same table or the
 * same stored error. A missing library or required call gives null; a missing optional call only
 * leaves its own pointer null.
 */
#include "platform/smb/smb_client_library.h"

#include <QLoggingCategory>

#include <dlfcn.h>
#include <mutex>
#include <type_traits>

Q_LOGGING_CATEGORY(lcSmbClient, "qv.smb")

namespace qv {

namespace {

std::once_flag g_once;
const SmbClientLibrary *g_library = nullptr;
QString g_error;

const SmbClientLibrary *open()
{
    // Never closed: Samba's libraries keep global state and threads of their own.
    void *handle = ::dlopen(QV_SMB_CLIENT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        g_error = QStringLiteral("The SMB client library %1 cannot be loaded: %2")
                      .arg(QStringLiteral(QV_SMB_CLIENT_SONAME), QString::fromLocal8Bit(::dlerror()));
        qCWarning(lcSmbClient, "%s", qPrintable(g_error));
        return nullptr;
    }
    static SmbClientLibrary library;
    bool complete = true;
    auto resolve = [&](auto &pointer, const char *name) {
        // The deduced type of `pointer` is a reference, which must be stripped before it can be
        // the target of the cast.
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(::dlsym(handle, name));
        if (!pointer) {
            const QString missing = QStringLiteral("The SMB client library %1 has no %2")
                                        .arg(QStringLiteral(QV_SMB_CLIENT_SONAME), QString::fromLatin1(name));
            qCWarning(lcSmbClient, "%s", qPrintable(missing));
            // The log names each missing call, the caller's error only the first.
            if (complete)
                g_error = missing;
            complete = false;
        }
    };
// For new_context this becomes resolve(library.new_context, "smbc_new_context").
#define QV_SMB_CLIENT_RESOLVE(name) resolve(library.name, "smbc_" #name);
    QV_SMB_CLIENT_CALLS(QV_SMB_CLIENT_RESOLVE)
#undef QV_SMB_CLIENT_RESOLVE
#define QV_SMB_CLIENT_RESOLVE_OPTIONAL(name)                                                               \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, "smbc_" #name));
    QV_SMB_CLIENT_OPTIONAL_CALLS(QV_SMB_CLIENT_RESOLVE_OPTIONAL)
#undef QV_SMB_CLIENT_RESOLVE_OPTIONAL
    return complete ? &library : nullptr;
}

} // namespace

const SmbClientLibrary *SmbClientLibrary::load(QString *error)
{
    // A failure is kept as well: the library is not tried again while the process runs.
    std::call_once(g_once, [] { g_library = open(); });
    if (!g_library && error)
        *error = g_error;
    return g_library;
}

} // namespace qv
