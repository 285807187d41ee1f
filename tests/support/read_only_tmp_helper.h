#pragma once

#include "load_scale.h"
#include "platform/smb/smb_helper_link.h"

#include <QProcess>
#include <QString>

namespace qv::test {

// The SMB helper started in a mount namespace of its own whose /tmp is an empty read-only
// file system: with the runtime and temporary folders of its environment missing, no
// folder can hold the client's settings.
inline SmbHelperLink::Program readOnlyTmpHelper()
{
    return {QStringLiteral("/usr/bin/unshare"),
            {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
             QStringLiteral("/bin/sh"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs -o ro tmpfs /tmp && exec \"$0\""), SmbHelperProgramPath()}};
}

// Empty when this machine gives a process a private mount namespace, as
// readOnlyTmpHelper() needs; else why not, for the test's failure. A plain chroot, whose
// root is no mount point, cannot.
inline QString privateMountNamespaceRefused()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("/bin/true")});
    if (probe.waitForFinished(GenerousMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return {};
    return QStringLiteral("This test needs a private mount namespace for the SMB helper (unshare --mount), which "
                          "this machine refuses (%1). In a chroot, bind-mount its root onto itself first.")
        .arg(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed());
}

} // namespace qv::test
