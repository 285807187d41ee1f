/*
 * Plays the queue server's automation object and keeps a record of what callers ask of it. Each
 * method first passes through call(), which notes the call and may throw; the answer then comes
 * from a value the test set or from the simulated server. The registration puts a factory under
 * the server's program id, and every object it makes shares one state, so a test can read the
 * calls and the counts of created and living objects even after those objects are gone.
 */
#include "fake_local_server.h"

#include "platform/qv_error.h"
#include "sim_server.h"

#include <QDir>

namespace qv::peer {

namespace {

class FakeLocalServer final : public LocalServerTask
{
public:
    explicit FakeLocalServer(std::shared_ptr<FakeLocalServerState> state)
        : m_state(std::move(state))
    {
        ++m_state->created;
        ++m_state->alive;
    }
    ~FakeLocalServer() override { --m_state->alive; }

    QString QueueLocation() override
    {
        call(QStringLiteral("QueueLocation"));
        if (m_state->queueLocation)
            return *m_state->queueLocation;
        return m_state->server ? m_state->server->localQueueRoot() : QString();
    }

    int ServerType() override
    {
        call(QStringLiteral("ServerType"));
        return m_state->serverType;
    }

    QString ValidateCredentials(const QString &user, const QString &password, const QString &domain,
                                const QString &identityKey) override
    {
        call(QStringLiteral("ValidateCredentials ") + QStringList{user, password, domain, identityKey}.join(u'|'));
        if (m_state->credentialsAnswer)
            return *m_state->credentialsAnswer;
        return m_state->server ? m_state->server->validate(user, password, domain) : QString();
    }

    bool MkPMDir(const QString &user, const QString &domain, const QString &folder, const QString &level) override
    {
        call(QStringLiteral("MkPMDir ") + QStringList{user, domain, folder, level}.join(u'|'));
        return m_state->server && m_state->server->makeTaskFolder(folder, level);
    }

    bool SubmitTask(const QString &fileName) override
    {
        call(QStringLiteral("SubmitTask ") + fileName);
        return m_state->server && m_state->server->submitTaskFile(fileName);
    }

    void HoldTask(const QString &key) override { control(QStringLiteral("Hold"), key); }
    void ResumeTask(const QString &key) override { control(QStringLiteral("Resume"), key); }
    void CancelTask(const QString &key) override { control(QStringLiteral("Cancel"), key); }

private:
    // The call is noted before the throw, so a test that makes calls fail can still see which ones
    // were tried.
    void call(const QString &what)
    {
        m_state->calls << what;
        if (m_state->failCalls)
            throw QvError(QStringLiteral("Automation error"), 440);
    }

    // For Hold and key 7 the record reads "HoldTask 7", while the simulated server is given "Hold"
    // and "7". A job it does not accept throws, as does having no server.
    void control(const QString &command, const QString &key)
    {
        call(command + QStringLiteral("Task ") + key);
        if (!m_state->server || !m_state->server->controlJob(command, key))
            throw QvError(QStringLiteral("No such job: ") + key, 440);
    }

    std::shared_ptr<FakeLocalServerState> m_state;
};

} // namespace

FakeLocalServerRegistration::FakeLocalServerRegistration(std::shared_ptr<FakeLocalServerState> state)
    : m_state(std::move(state))
{
    // The factory captures its own pointer to the state and not the registration, so it does not
    // depend on this object's address or lifetime.
    auto shared = m_state;
    LocalServerFactory::registerFactory(QLatin1String(LocalServerProgId),
                                        [shared] { return std::make_unique<FakeLocalServer>(shared); });
}

FakeLocalServerRegistration::~FakeLocalServerRegistration()
{
    LocalServerFactory::registerFactory(QLatin1String(LocalServerProgId), {});
}

} // namespace qv::peer
