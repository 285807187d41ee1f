/*
 * Plays file shares in memory, with connections and files in separate maps; the file calls do not
 * ask whether a server is connected. Servers and paths are matched without regard to case, and
 * paths may use either slash. add() builds the tree that stat(), list() and read() look through:
 * stat() answers nothing for a missing path, while the other two throw QvError. The public lists
 * log requests in the caller's spelling.
 */
#pragma once

#include "platform/qv_error.h"
#include "platform/share_backend.h"

#include <QHash>
#include <QList>
#include <QMap>

namespace qv::test {

// A share backend held in memory: records every connect and disconnect, answers
// connects from a script (0 unless told otherwise; another user on a connected server
// gets 1219 as the real ones answer) and serves files and folders that exist nowhere
// on disk, so that a test shows that nothing took a local path. Installs itself as the
// process-wide backend for its lifetime.
class RecordingShareBackend final : public ShareBackend
{
public:
    struct ConnectCall
    {
        QString server;
        QString password;
        QString user;
        int result = 0;
    };
    struct DisconnectCall
    {
        QString server;
        bool force = false;
    };

    RecordingShareBackend() { ShareBackend::setInstance(this); }
    ~RecordingShareBackend() override { ShareBackend::setInstance(nullptr); }
    // The process-wide pointer refers to this one object; the destructor of a copy would clear it.
    RecordingShareBackend(const RecordingShareBackend &) = delete;
    RecordingShareBackend &operator=(const RecordingShareBackend &) = delete;

    // The code the next connects to `server` answer.
    void answerConnect(const QString &server, int code) { m_answers.insert(server.toUpper(), code); }
    // Files and folders of the shares ("\\SRV\$JQ\a\b"); parents are made as needed.
    void addFolder(const QString &path) { add(path, ShareEntry::Kind::Folder, {}, {}); }
    void addFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
    {
        add(path, ShareEntry::Kind::File, bytes, modified);
    }

    QList<ConnectCall> connects;
    QList<DisconnectCall> disconnects;
    QStringList listed; // folders listed, as asked
    QStringList read_;  // files read, as asked

    int connect(const QString &server, const QString &password, const QString &user) override
    {
        int code = m_answers.value(server.toUpper(), ShareError::Success);
        auto it = m_connections.find(server.toUpper());
        // A scripted failure comes first; the user is compared only when the script says success.
        // With "user1" connected, "USER1" passes and "user2" gets the conflict.
        if (code == 0 && it != m_connections.end() && it->user.compare(user, Qt::CaseInsensitive) != 0)
            code = ShareError::SessionCredentialConflict;
        // Logged before the return below, so refused connects are recorded too, with the code they
        // got.
        connects.append({server, password, user, code});
        if (code != 0)
            return code;
        if (it == m_connections.end())
            it = m_connections.insert(server.toUpper(), {server, user, 0, QStringLiteral("smb://%1/$JQ").arg(server.toLower())});
        ++it->count;
        return 0;
    }
    bool disconnect(const QString &server, bool force) override
    {
        disconnects.append({server, force});
        auto it = m_connections.find(server.toUpper());
        if (it == m_connections.end())
            return false;
        // After two connects, one plain disconnect leaves a count of 1 and keeps the entry, and
        // the next removes it; force removes it at once.
        if (force || --it->count <= 0)
            m_connections.erase(it);
        return true;
    }
    int connectionCount(const QString &server) const override
    {
        return m_connections.value(server.toUpper()).count;
    }
    QList<ShareConnection> connections() const override { return m_connections.values(); }

    std::optional<ShareEntry> stat(const QString &path) override
    {
        const auto it = m_items.constFind(key(path));
        if (it == m_items.constEnd())
            return std::nullopt;
        return it->entry;
    }
    QList<ShareEntry> list(const QString &folder) override
    {
        listed << folder;
        const QString k = key(folder);
        const auto it = m_items.constFind(k);
        // The folder must be an item itself: an empty one gives an empty list, a missing one or a
        // file throws.
        if (it == m_items.constEnd() || it->entry.kind != ShareEntry::Kind::Folder)
            throw QvError(QStringLiteral("Path not found"), ShareFileError::PathNotFound);
        QList<ShareEntry> entries;
        // Compares direct parents, so deeper items are left out. Entries come in the order of
        // their upper-case paths.
        for (auto i = m_items.constBegin(); i != m_items.constEnd(); ++i)
            if (parentKey(i.key()) == k)
                entries << i->entry;
        return entries;
    }
    QByteArray read(const QString &path, qint64 offset, qint64 maxBytes) override
    {
        read_ << path;
        const auto it = m_items.constFind(key(path));
        if (it == m_items.constEnd())
            throw QvError(QStringLiteral("File not found"), ShareFileError::FileNotFound);
        if (it->entry.kind != ShareEntry::Kind::File)
            throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
        // mid() clips at the end: from 10 bytes, offset 8 with a maximum of 4 gives 2 bytes, and
        // offset 10 gives none.
        return it->bytes.mid(offset, maxBytes);
    }
    void writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess) override
    {
        // Replaces an existing item whole, so an earlier modified time is lost; the access
        // argument has no effect.
        addFile(path, bytes);
    }
    // Nothing is moved; the answer is a default-made result.
    NoReplaceRenameResult renameNoReplace(const QString &, const QString &) override { return {}; }
    void copyIn(const QString &, const QString &) override
    {
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
    }
    bool remove(const QString &path) override
    {
        m_items.remove(key(path));
        // True even when nothing was stored under the path.
        return true;
    }
    void makeFolder(const QString &path) override { addFolder(path); }
    std::optional<QString> toLocal(const QString &) const override { return std::nullopt; }

private:
    struct Item
    {
        ShareEntry entry;
        QByteArray bytes;
    };

    static QString key(QString path)
    {
        // "//srv/$jq/a/" becomes "\\SRV\$JQ\A". The size limit keeps the leading pair of
        // backslashes from being trimmed away.
        path.replace(u'/', u'\\');
        while (path.size() > 2 && path.endsWith(u'\\'))
            path.chop(1);
        return path.toUpper();
    }
    static QString parentKey(const QString &k)
    {
        const qsizetype at = k.lastIndexOf(u'\\');
        // An index of 0 or 1 lies in the leading pair, so "\\SRV" has no parent, while that of
        // "\\SRV\$JQ" is "\\SRV".
        return at <= 1 ? QString() : k.left(at);
    }
    void add(const QString &path, ShareEntry::Kind kind, const QByteArray &bytes, const QDateTime &modified)
    {
        // Normalised like key() but not upper-cased, because the entry's name is cut from it and
        // keeps the given case.
        QString p = path;
        p.replace(u'/', u'\\');
        while (p.size() > 2 && p.endsWith(u'\\'))
            p.chop(1);
        // For "\\SRV\$JQ\a\b" this recurses to add "\\SRV\$JQ\a" and then "\\SRV\$JQ". It stops
        // there, since "\\SRV" has only two backslashes.
        const QString parent = parentKey(p);
        // "\\SRV\$JQ" is the share itself: the root of the listing.
        if (parent.count(u'\\') >= 3 && !m_items.contains(parent))
            addFolder(p.left(parent.size()));
        ShareEntry entry;
        entry.name = p.mid(p.lastIndexOf(u'\\') + 1);
        entry.kind = kind;
        entry.size = bytes.size();
        entry.modified = modified;
        m_items.insert(key(p), {entry, bytes});
    }

    QHash<QString, int> m_answers;
    QMap<QString, ShareConnection> m_connections; // by upper-case server
    QMap<QString, Item> m_items;                  // by upper-case path
};

} // namespace qv::test
