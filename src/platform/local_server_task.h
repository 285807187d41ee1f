#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace qv {

// The automation object of a scheduling server on this computer ("QuorvaneServer.ServerTask").
// It belongs to the server product; the workstation only calls these members. A
// failing call throws QvError with the server's description.
class LocalServerTask
{
public:
    virtual ~LocalServerTask() = default;

    // The server's queue folder as it names it, ending in a separator; "" when it has none.
    virtual QString QueueLocation() = 0;
    // 1 (a server that requires logon) or 2 (a personal server running tasks as the current user).
    virtual int ServerType() = 0;
    // "Granted", "Denied", another text for the user, or "" on failure. The password is plain.
    virtual QString ValidateCredentials(const QString &user, const QString &password, const QString &domain,
                                        const QString &identityKey) = 0;
    // True when that level ("1", "2" or "3") of the task folder exists afterwards.
    virtual bool MkPMDir(const QString &user, const QString &domain, const QString &folder, const QString &level) = 0;
    // True when the server took the task file (a file name in its own `$InQ` folder).
    virtual bool SubmitTask(const QString &fileName) = 0;
    virtual void HoldTask(const QString &jobRowKey) = 0;
    virtual void ResumeTask(const QString &jobRowKey) = 0;
    virtual void CancelTask(const QString &jobRowKey) = 0;
};

inline constexpr char LocalServerProgId[] = "QuorvaneServer.ServerTask";

// Makes automation objects by programmatic identifier. Nothing is registered on
// Linux by default; the server product (or a test) registers its factory.
namespace LocalServerFactory {
using Factory = std::function<std::unique_ptr<LocalServerTask>()>;

// Registers (or, with an empty factory, removes) the maker of `progId`.
void registerFactory(const QString &progId, Factory factory);
bool isRegistered(const QString &progId);

// A new object; throws QvError (with the system's description) when none can be made.
std::unique_ptr<LocalServerTask> create(const QString &progId = QLatin1String(LocalServerProgId));
} // namespace LocalServerFactory

} // namespace qv
