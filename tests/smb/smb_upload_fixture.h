#pragma once

// What the SMB upload tests share: the test's own Samba server with a folder "Up" on
// its share, a backend connected to it (with the real helper or the fault helper), a
// payload of a few MiB, and the names an upload leaves on the share.

#include "load_scale.h"
#include "platform/qv_error.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace qv::test {

inline const QString UploadServer = QStringLiteral("UPLOADS");
inline const QString UploadFolder = QStringLiteral("\\\\UPLOADS\\$JQ\\Up\\");
inline const QByteArray OldContent = "the old content";
inline const QString MayTakeEffect = QStringLiteral("The request may still take effect.");

inline QByteArray payload()
{
    QByteArray bytes(4 * 1024 * 1024 + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    return bytes;
}

inline QByteArray readLocal(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeLocal(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The upload's temporaries and old files set aside.
inline QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("~qv*.tmp"), QStringLiteral("~qv*.old")}, QDir::Files | QDir::Hidden);
}

enum class Upload { Write, Copy };

// Runs the upload; the exception's text, or nothing when it worked.
inline std::optional<QString> upload(SmbShareBackend &backend, Upload how, const QString &path,
                                     const QByteArray &bytes, const QString &localCopy)
{
    try {
        if (how == Upload::Write)
            backend.writeAtomically(path, bytes, ShareFileAccess::Shared);
        else
            backend.copyIn(localCopy, path);
    } catch (const QvError &e) {
        return e.description();
    }
    return std::nullopt;
}

// The server and the local folder of one test class.
struct SmbUploadShare
{
    peer::SambaServer samba;
    QTemporaryDir local;
    // Leftovers are kept beside the settings: never the user's own.
    std::unique_ptr<TempSettings> settings;

    QString shareFolder() const { return samba.shareFolder() + QStringLiteral("/Up"); }

    // A backend connected to `server` as its account, with the fault helper when a
    // fault is named; null when the logon failed (said in the log).
    static std::unique_ptr<SmbShareBackend> connected(peer::SambaServer &server, const QString &fault = QString(),
                                                      const QStringList &faultArguments = {})
    {
        SmbHelperLink::Program helper;
        if (!fault.isEmpty())
            helper = {QStringLiteral(QV_FAULTY_SMB_HELPER), QStringList{fault} + faultArguments};
        auto backend = std::make_unique<SmbShareBackend>(
            [&server](const QString &) { return SmbLocation{server.host(), server.port()}; }, helper);
        backend->setTimeoutMs(test::GenerousMs);
        const int code = backend->connect(UploadServer, server.password(), server.user());
        if (code != 0)
            qWarning("connect failed with %d: %s", code, qPrintable(server.log()));
        return code == 0 ? std::move(backend) : nullptr;
    }
    std::unique_ptr<SmbShareBackend> connected(const QString &fault = QString(), const QStringList &faultArguments = {})
    {
        return connected(samba, fault, faultArguments);
    }

    // initTestCase(): false with the reason when smbd cannot start.
    bool start() { return samba.start() && QDir().mkpath(shareFolder()); }
    // init(): an empty folder and settings of the test's own.
    bool fresh()
    {
        settings = std::make_unique<TempSettings>();
        QDir(shareFolder()).removeRecursively();
        return QDir().mkpath(shareFolder());
    }
};

} // namespace qv::test
