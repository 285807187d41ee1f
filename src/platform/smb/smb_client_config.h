#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The client's own settings for Samba's client library (SMB2 at least, signing
// required), written where only this user can reach them: a file made exclusively,
// without following links, mode 0600, in a folder of its own (mode 0700, a fresh
// mkdtemp name) under $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp. The library reads
// the file once when it is handed over; the file and its folder go with this object.
class SmbClientConfigFile
{
public:
    SmbClientConfigFile();
    ~SmbClientConfigFile();
    SmbClientConfigFile(const SmbClientConfigFile &) = delete;
    SmbClientConfigFile &operator=(const SmbClientConfigFile &) = delete;

    // Writes the file; false with error() telling why.
    bool write();
    // The file's path while it exists (empty otherwise).
    const QByteArray &path() const { return m_file; }
    const QString &error() const { return m_error; }
    // Removes the file and its folder.
    void remove();

    // The settings the file holds.
    static QByteArray text();

private:
    QByteArray m_folder;
    QByteArray m_file;
    QString m_error;
};

} // namespace qv
