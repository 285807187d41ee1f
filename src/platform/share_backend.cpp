#include "platform/share_backend.h"

#include "platform/smb_share_router.h"

namespace qv {

namespace {

ShareBackend *&currentBackend()
{
    static ShareBackend *backend = nullptr;
    return backend;
}

} // namespace

ShareBackend &ShareBackend::instance()
{
    if (ShareBackend *b = currentBackend())
        return *b;
    static ShareRouter defaultBackend;
    return defaultBackend;
}

void ShareBackend::setInstance(ShareBackend *backend)
{
    currentBackend() = backend;
}

} // namespace qv
