#pragma once

#include "core/settings_store.h"
#include "instant_poll_waiter.h"
#include "platform/share_backend.h"
#include "recording_prompts.h"
#include "samba_server.h"
#include "server_link_fixture.h"
#include "sim_server.h"
#include "temp_settings.h"

#include <memory>

namespace qv::test {

// The server SRV reached over SMB: a Samba server of the test's own on the loopback
// interface shares a temporary folder as `$JQ`, in which a simulated server plays the
// queue; `ShareMap` sends SRV there and the program's own backend (not a test double)
// serves every share call. The Samba account is also the queue server's account, so the
// credential exchange and the share accept the same password. Every wait gives the
// simulated server one tick. `started` is false, with `samba.error()` saying why, when
// smbd could not be started; the test then fails with that message.
struct SmbLinkFixture
{
    static inline const QString User = QStringLiteral("QVSMBTEST");
    static inline const QString Domain = QStringLiteral("QVTEST");
    static inline const QString Password = QStringLiteral("Secret-42");

    TempSettings settings;
    FixedIdentity identity;
    RecordingPrompts prompts;
    InstantPollWaiter waiter;
    peer::SambaServer samba;
    std::unique_ptr<peer::SimServer> server;
    bool started = false;

    SmbLinkFixture()
    {
        // The program's default backend chooses SMB for SRV from the settings.
        ShareBackend::setInstance(nullptr);
        started = samba.start(User.toLower(), Password, Domain);
        if (!started)
            return;
        server = std::make_unique<peer::SimServer>(samba.shareFolder());
        server->setUp();
        server->addAccount({User, Domain, Password, true});
        SaveRegSetting(QStringLiteral("ShareMap"), QStringLiteral("SRV"), samba.location());
        waiter.onWait = [this](int, int) { server->tick(); };
    }

    ~SmbLinkFixture()
    {
        // Connections made by a test end with it.
        for (const ShareConnection &c : ShareBackend::instance().connections())
            ShareBackend::instance().disconnect(c.server, true);
    }

    QString why() const { return QStringLiteral("the Samba server could not be started: ") + samba.error(); }
    QString srvFolder() const { return server->folder(); }
};

} // namespace qv::test
