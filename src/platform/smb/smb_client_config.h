#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv {

// The client's own settings for Samba's client library (SMB2 at least, signing
// required), written where only this user can reach them: a file made exclusively,
// without following links, mode 0600, in a folder of its own (mode 0700, a fresh
// random name) under the first usable base folder of $XDG_RUNTIME_DIR, $TMPDIR and
// /tmp. A base is usable when this user can write in it and nobody else can move what
// is in it (its owner is this user or root, and only they may write in it unless it
// has the sticky bit); it is looked at and written in through one opened descriptor,
// so a name swapped meanwhile changes nothing. The library reads the file once when it
// is handed over; the file and its folder go with this object.
class SmbClientConfigFile
{
public:
    SmbClientConfigFile();
    ~SmbClientConfigFile();
    SmbClientConfigFile(const SmbClientConfigFile &) = delete;
    SmbClientConfigFile &operator=(const SmbClientConfigFile &) = delete;

    // Writes the file; false with error() telling why (for every base folder tried).
    bool write();
    // The file's path while it exists (empty otherwise).
    const QByteArray &path() const { return m_file; }
    const QString &error() const { return m_error; }
    // Removes the file and its folder.
    void remove();

    // The settings the file holds.
    static QByteArray text();
    // The base folders tried in turn.
    static QList<QByteArray> baseFolders();

private:
    // Writes the file in a folder of its own under `base`; false with `why`.
    bool writeUnder(const QByteArray &base, QString *why);

    int m_base = -1;   // the base folder, open while the file exists
    int m_folder = -1; // the own folder, likewise
    QByteArray m_name; // the own folder's name in the base
    QByteArray m_file;
    QString m_error;
};

} // namespace qv
