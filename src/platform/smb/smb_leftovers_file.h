#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv {

// What the SMB backend could not remove from a share (see smbhelper::ReplaceLeftover),
// kept across runs in one file beside the settings, by upper-case server name: a
// program that ends before its next working call to a server would otherwise leave
// them there for good, and a complete temporary may be the only new version.
namespace SmbLeftoversFile {

// Replaces the entries kept for a server (none: the server's entries go).
void write(const QString &key, const QList<QByteArray> &entries);
// The entries kept for a server whose share is at `rootUrl`.
QList<QByteArray> read(const QString &key, const QByteArray &rootUrl);

} // namespace SmbLeftoversFile

} // namespace qv
