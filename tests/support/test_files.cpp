/*
 * Finds fixtures through the QV_TEST_DATA environment variable and moves whole files as raw bytes.
 * A file that cannot be opened reads as empty, just like an empty file.
 */
#include "test_files.h"

#include <QDir>
#include <QFile>

namespace qv::test {

QString dataDir()
{
    return QString::fromLocal8Bit(qgetenv("QV_TEST_DATA"));
}

QString dataPath(const QString &name)
{
    return QDir(dataDir()).filePath(name);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

} // namespace qv::test
