#pragma once

#include "core/settings_store.h"
#include "fake_local_server.h"
#include "instant_poll_waiter.h"
#include "no_local_path_share_backend.h"
#include "platform/share_backend.h"
#include "platform/system_identity.h"
#include "recording_prompts.h"
#include "sim_server.h"
#include "temp_settings.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <memory>

namespace qv::test {

// A workstation named WS1, used by ANNA of the domain CORP, without network adapters:
// its IdentityKey is CORP-WS1-ANNA.
class FixedIdentity final : public SystemIdentitySource
{
public:
    FixedIdentity() { SystemIdentitySource::setInstance(this); }
    ~FixedIdentity() override { SystemIdentitySource::setInstance(nullptr); }
    std::optional<QString> loginName() const override { return QStringLiteral("anna"); }
    QString environment(const char *name) const override
    {
        return qstrcmp(name, "USERDOMAIN") == 0 ? QStringLiteral("CORP") : QString();
    }
    QString hostName() const override { return QStringLiteral("ws1.example.org"); }
    std::optional<QList<NetworkAdapter>> adapters() const override { return QList<NetworkAdapter>(); }
};

// Everything a server-link test stands on: temporary settings, fixed identity,
// recorded prompts, instant polls that give the simulated server one tick each, and
// the server SRV played by a SimServer on a temporary folder mapped as its share. Under
// the global data row NoLocalPathRow the program reaches that share only through the
// backend's file calls, never through a local path.
struct ServerLinkFixture
{
    TempSettings settings;
    FixedIdentity identity;
    RecordingPrompts prompts;
    InstantPollWaiter waiter;
    QTemporaryDir dir;
    QHash<QString, QString> shareMap; // upper-case server name -> folder
    MappedFolderShareBackend backend{[this](const QString &server) { return shareMap.value(server.toUpper()); }};
    NoLocalPathShareBackend withoutLocalPaths{backend};
    std::unique_ptr<peer::SimServer> server;
    bool serverTicks = true;

    ServerLinkFixture()
    {
        const QString folder = dir.path() + QStringLiteral("/srv");
        QDir().mkpath(folder);
        shareMap.insert(QStringLiteral("SRV"), folder);
        server = std::make_unique<peer::SimServer>(folder);
        server->setUp();
        backend.setLogonGuard(server.get());
        if (runsWithoutLocalPaths())
            ShareBackend::setInstance(&withoutLocalPaths);
        else
            ShareBackend::setInstance(&backend);
        waiter.onWait = [this](int, int) {
            if (serverTicks)
                server->tick();
        };
    }

    ~ServerLinkFixture() { ShareBackend::setInstance(nullptr); }

    QString srvFolder() const { return server->folder(); }
};

} // namespace qv::test
