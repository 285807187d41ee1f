#pragma once

#include "platform/local_server_task.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qv::peer {

class SimServer;

// What the fake local server objects share: the simulated server they act on, the
// calls they received and the answers a test sets.
struct FakeLocalServerState
{
    SimServer *server = nullptr;
    int serverType = 1;
    std::optional<QString> queueLocation;      // overrides the server's own
    std::optional<QString> credentialsAnswer;  // overrides the accounts table
    bool failCalls = false;                    // every call throws QvError
    QStringList calls;                         // "ValidateCredentials ANNA|secret|DOM|KEY", ...
    int created = 0;
    int alive = 0;
};

// Registers a factory for "QuorvaneServer.ServerTask" that makes fakes sharing
// `state` for as long as it lives.
class FakeLocalServerRegistration
{
public:
    explicit FakeLocalServerRegistration(std::shared_ptr<FakeLocalServerState> state);
    ~FakeLocalServerRegistration();
    FakeLocalServerRegistration(const FakeLocalServerRegistration &) = delete;
    FakeLocalServerRegistration &operator=(const FakeLocalServerRegistration &) = delete;

    FakeLocalServerState &state() { return *m_state; }

private:
    std::shared_ptr<FakeLocalServerState> m_state;
};

} // namespace qv::peer
