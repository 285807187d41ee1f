#pragma once

#include "platform/local_server_task.h"
#include "platform/registry_settings.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

namespace qv {

struct GeneralRecord;

// The prefix of a job-tree path that stands for the queue folder of the server on
// this computer ("$LOCALSERVER$\DOM\USER\").
inline const QString LocalServerPrefix = QStringLiteral("$LOCALSERVER$");

// The last `ServPath` setting read (process-wide; the job monitor's refresh empties it).
QString CachedServPath();
void setCachedServPath(const QString &path);

// True when the name is this computer's name, ignoring case; false for "".
bool IsLocalComputer(const QString &name);

// For "" or this computer: a new local server object in `object` and true, or false
// after the message "Local Quorvane Server Is Unavailable." when it cannot be made.
// For another computer: false, no object, no message.
bool CreateLocalServer(std::unique_ptr<LocalServerTask> &object, const QString &server);

// The server's queue folder as it names it (`QueueRoot`), connecting its share when
// `$JobQ` cannot be read yet; "" after a message. `password` is the scrambled form.
// `connected`, when given, is set to whether this call made a connection of its own,
// which the caller then ends; a connection that was already there belongs to others.
QString GetServerQueuePath(const QString &server, const QByteArray &password, const QString &user,
                           bool *connected = nullptr);

// Connects "\\server\$JQ" with the plain password; false after the system's message.
bool ConnectServerShare(const QString &server, const QString &password, const QString &user);
// The same without a message: the Windows error code, 0 when connected.
int ConnectServerShareQuiet(const QString &server, const QString &password, const QString &user);
// The system's text for a connection's error code; for ERROR_EXTENDED_ERROR followed by
// the client's own reason (as the network provider's last error adds it).
QString ConnectErrorText(const QString &server, int code);
// Ends this caller's connection (all of them with `force`); true when one was ended.
bool DisconnectServerShare(const QString &server, bool force);

// True when the folder can be listed.
bool FolderAccessible(const QString &path);

// QueueRoot & "$InQ\" for this computer, "\\server\$JQ\$InQ\" otherwise.
QString InQueuePath(const QString &server, const QString &queueRoot);
// QueueRoot & "$JobR\" for this computer, "\\server\$JQ\$JobR\" otherwise.
QString JobResultPath(const QString &server, const QString &queueRoot);
// The local ServPath & "$InQ\" for this computer, "\\server\$JQ\$InQ\" otherwise.
QString CurrentInQueuePath(const QString &server);

// A setting of the server product (user store first, then the machine's); the
// queue path of the local server comes from its object when there is one.
QVariant GetServerSetting(const QString &section, const QString &name, const QVariant &defaultValue);
QVariant ReadServerRegValue(const QString &section, const QString &name, const QVariant &defaultValue,
                            RegistryScope root);
// The `ServPath` setting (through CachedServPath when `useCache` and it is set).
QString GetServerPathSetting(bool useCache);
// A path starting with "$LOCALSERVER$\" turned into the local queue path.
QString ResolveLocalServerPath(const QString &path, bool useCache);

// SubUser, SubDomain, SubServer and SubData of this workstation.
void FillClientIdentity(GeneralRecord &record);

// "\\" & server & "\$JQ\" (the share's root with a trailing separator).
QString ShareRoot(const QString &server);

} // namespace qv
