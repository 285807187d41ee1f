#pragma once

#include <QByteArray>
#include <QString>

namespace qv::test {

// Folder of the calling test's fixture files (tests/<subsystem>/data).
QString dataDir();
QString dataPath(const QString &name);

QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace qv::test
