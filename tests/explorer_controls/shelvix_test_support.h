#pragma once

// Fakes for the explorer control tests: a sink that records events and property changes,
// scripted answers for the library's prompts, a recorder for opened documents, and
// temporary folders on the same file system as the test's trash.

#include "explorer_controls/explorer_contract.h"
#include "explorer_controls/library_hooks.h"
#include "permissions_bind_scope.h"

#include <QDir>
#include <QFile>
#include <QQueue>
#include <QTemporaryDir>
#include <QUrl>

#include <dirent.h>

#include <optional>

namespace qv::shelvix::test {

class RecordingSink final : public EventSink
{
public:
    struct Event
    {
        DispId id;
        QVariantList args;
    };
    void fire(DispId event, const QVariantList &args) override { events.append({event, args}); }
    void fireByRef(DispId event, QVariantList &args) override
    {
        events.append({event, args});
        if (changeByRef)
            changeByRef(event, args);
    }
    void propertyChanged(const char *name) override { properties << QString::fromLatin1(name); }

    QList<Event> of(DispId id) const
    {
        QList<Event> found;
        for (const Event &e : events)
            if (e.id == id)
                found << e;
        return found;
    }
    void clear()
    {
        events.clear();
        properties.clear();
    }

    QList<Event> events;
    QStringList properties;
    std::function<void(DispId, QVariantList &)> changeByRef;
};

// Installs itself as the library's host: prompts are recorded and answered from a
// script (unscripted: the first button), documents are recorded, never opened.
class ScriptedHost
{
public:
    struct Prompt
    {
        QString text;
        int style;
        QString title;
    };
    ScriptedHost()
    {
        HostHooks hooks;
        hooks.prompt = [this](const QString &text, int style, const QString &title) {
            prompts.append({text, style, title});
            if (!answers.isEmpty())
                return answers.dequeue();
            return (style & 0x0F) == LibraryHooks::YesNo ? int(LibraryHooks::Yes) : int(LibraryHooks::Ok);
        };
        hooks.openDocument = [this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        };
        LibraryHooks::set(hooks);
    }
    ~ScriptedHost() { LibraryHooks::set({}); }
    QStringList texts() const
    {
        QStringList list;
        for (const Prompt &p : prompts)
            list << p.text;
        return list;
    }

    QList<Prompt> prompts;
    QQueue<int> answers;
    QStringList opened;
};

// A temporary folder under the test's working folder (the build tree), which shares
// its file system with the test's trash.
class TempFolder
{
public:
    TempFolder()
        : m_dir(QDir::currentPath() + QStringLiteral("/shelvix-XXXXXX"))
    {
    }
    QString path() const { return QDir(m_dir.path()).canonicalPath(); }
    QString file(const QString &name, const QByteArray &content = "x") const
    {
        const QString p = path() + u'/' + name;
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return p;
    }
    QString folder(const QString &name) const
    {
        const QString p = path() + u'/' + name;
        QDir().mkpath(p);
        return p;
    }

private:
    QTemporaryDir m_dir;
};

// Makes a folder unreadable for its lifetime: its permissions are cleared, and a
// process that reads past permissions (run as root) gives up that right on this
// thread for as long, as an ordinary user's process is. `ok()` says whether the folder
// really cannot be opened now.
class UnreadableFolder
{
public:
    explicit UnreadableFolder(QString path)
        : m_path(std::move(path))
        , m_permissions(QFile(m_path).permissions())
    {
        QFile(m_path).setPermissions({});
        if (opens())
            m_bind.emplace();
    }
    ~UnreadableFolder()
    {
        m_bind.reset();
        QFile(m_path).setPermissions(m_permissions);
    }
    UnreadableFolder(const UnreadableFolder &) = delete;
    UnreadableFolder &operator=(const UnreadableFolder &) = delete;

    bool ok() const { return !opens(); }

private:
    bool opens() const
    {
        DIR *dir = ::opendir(QFile::encodeName(m_path).constData());
        if (dir)
            ::closedir(dir);
        return dir != nullptr;
    }

    QString m_path;
    QFile::Permissions m_permissions;
    std::optional<qv::test::PermissionsBindScope> m_bind;
};

} // namespace qv::shelvix::test
