#pragma once

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <ctime>

#include <sys/stat.h>

namespace qv {

// Icons of the desktop's icon theme, each name looked up once while the theme stays the
// same. Qt keeps only the icons it finds: a name the theme lacks is searched for again on
// every call, through every folder of the theme and of the themes it inherits, which takes
// milliseconds where one of those folders has no icon cache (the user's own hicolor folder,
// for one, once any program put an icon there). The answers are the ones of QIcon's own
// functions. Use from the GUI thread only.
//
// The answers are searched anew when the theme, its search folders or its fallbacks
// change, and when the theme's folders change on disk (a program, this one among them,
// put its pictures into the user's icon folder). The folders are looked at when the
// application becomes active and, while pictures are drawn, every few seconds at most;
// a few calls to stat, no watcher. When the answers change the visible windows are drawn
// again.
//
// Header only: the explorer control library links nothing of the workstation and keeps a
// cache of its own.
class ThemeIcons
{
public:
    // QIcon::fromTheme(name): null when neither the name nor a shorter form of it (its
    // dash-separated prefixes) is in the theme.
    static QIcon icon(const QString &name) { return entry(name).icon; }

    // QIcon::fromTheme(name, fallback): the fallback when the theme gives no usable icon.
    static QIcon icon(const QString &name, const QIcon &fallback)
    {
        const Entry &found = entry(name);
        return found.usable ? found.icon : fallback;
    }

    // QIcon::hasThemeIcon(name): the theme has an icon of exactly that name.
    static bool has(const QString &name) { return entry(name).exact; }

    // Changes whenever the answers may have. Pictures made from them are made again when
    // it does.
    static quint64 generation() { return current().generation; }

    // Looks at the theme's folders now rather than when the next look is due; true when
    // they changed since the last look, and the answers are searched anew.
    static bool checkFolders() { return lookAtFolders(themeChecked()); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds FolderCheckPeriod{3};

    struct Entry
    {
        QIcon icon;
        bool usable = false;
        bool exact = false;
    };

    // What the answers were found in.
    struct Theme
    {
        QString name;
        QStringList searchPaths;
        QString fallbackName;
        QStringList fallbackPaths;
    };

    struct FolderStamp
    {
        quint64 value = 0;
        // A folder changed in the last moments: a change in the same tick of the file
        // system's clock would leave its time as it is, so the next look counts as a change.
        bool recent = false;
    };

    struct Cache
    {
        Theme theme;
        QHash<QString, Entry> entries;
        quint64 generation = 0;
        FolderStamp folders; // of the theme's folders on disk
        Clock::time_point nextFolderCheck;
        bool folderCheckQueued = false;
        bool redrawQueued = false;
    };

    static Cache &cache()
    {
        // Made on the heap and emptied with the application, while its pictures may
        // still be freed.
        static Cache *made = [] {
            auto *cache = new Cache;
            qAddPostRoutine([] { made->entries.clear(); });
            // Back in the program after installing pictures or a theme elsewhere.
            if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        checkFolders();
                });
            return cache;
        }();
        return *made;
    }

    // The cache, its answers searched anew when the theme changed.
    static Cache &themeChecked()
    {
        Cache &cache = ThemeIcons::cache();
        // Drawing asks for every picture each time: the theme is compared piece by piece,
        // with the lists Qt shares out, so that nothing is allocated on the way.
        Theme &theme = cache.theme;
        if (QIcon::themeName() != theme.name || QIcon::themeSearchPaths() != theme.searchPaths
            || QIcon::fallbackThemeName() != theme.fallbackName || QIcon::fallbackSearchPaths() != theme.fallbackPaths) {
            theme = {QIcon::themeName(), QIcon::themeSearchPaths(), QIcon::fallbackThemeName(),
                     QIcon::fallbackSearchPaths()};
            cache.folders = folderStamp(theme);
            cache.nextFolderCheck = Clock::now() + FolderCheckPeriod;
            forget(cache);
        }
        return cache;
    }

    // The cache, its answers searched anew when the theme changed, or its folders did
    // and a look at them is due.
    static Cache &current()
    {
        Cache &cache = themeChecked();
        const Clock::time_point now = Clock::now();
        if (now >= cache.nextFolderCheck) {
            lookAtFolders(cache);
        } else if (!cache.folderCheckQueued) {
            // The last pictures drawn get their look too: a change that comes while the
            // program stands idle is drawn when the look is due, not at the next drawing.
            if (auto *app = QCoreApplication::instance()) {
                cache.folderCheckQueued = true;
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(cache.nextFolderCheck - now);
                QTimer::singleShot(wait, app, [] {
                    ThemeIcons::cache().folderCheckQueued = false;
                    checkFolders();
                });
            }
        }
        return cache;
    }

    static bool lookAtFolders(Cache &cache)
    {
        const FolderStamp stamp = folderStamp(cache.theme);
        cache.nextFolderCheck = Clock::now() + FolderCheckPeriod;
        const bool same = stamp.value == cache.folders.value && !cache.folders.recent;
        if (same)
            return false;
        cache.folders = stamp;
        // Qt keeps what it found of a name until the theme or its folders are set
        // again: the same folders set again make it search anew.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
        cache.theme.searchPaths = QIcon::themeSearchPaths();
        forget(cache);
        return true;
    }

    // Drops the answers, and has the visible windows drawn again with the new ones.
    static void forget(Cache &cache)
    {
        const bool first = cache.generation == 0; // nothing drawn before
        cache.entries.clear();
        ++cache.generation;
        if (first || cache.redrawQueued || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        cache.redrawQueued = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            ThemeIcons::cache().redrawQueued = false;
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows)
                if (window->isVisible())
                    window->update();
        });
    }

    // A stamp of the folders whose change may change the answers: each search folder, the
    // folders of the theme, its fallback and hicolor in it (an installed theme or a
    // program's pictures touch these, as the icon theme rules ask), and hicolor's folders
    // of program and file type pictures, where registrations write theirs without that.
    static FolderStamp folderStamp(const Theme &theme)
    {
        FolderStamp stamp{14695981039346656037ULL, false};
        const auto mix = [&stamp](quint64 value) { stamp.value = (stamp.value ^ value) * 1099511628211ULL; };
        const ::time_t lately = ::time(nullptr) - 2;
        const auto look = [&](const QString &folder) {
            struct stat info;
            if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
                mix(0);
                return;
            }
            mix(quint64(info.st_ino));
            mix(quint64(info.st_mtim.tv_sec));
            mix(quint64(info.st_mtim.tv_nsec));
            stamp.recent = stamp.recent || info.st_mtim.tv_sec >= lately;
        };
        QStringList themes{QStringLiteral("hicolor")};
        for (const QString &name : {theme.name, theme.fallbackName})
            if (!name.isEmpty() && !themes.contains(name))
                themes << name;
        for (const QString &path : theme.searchPaths) {
            if (path.startsWith(QLatin1Char(':'))) // resources do not change
                continue;
            look(path);
            for (const QString &name : std::as_const(themes))
                look(path + QLatin1Char('/') + name);
            look(path + QStringLiteral("/hicolor/scalable/apps"));
            look(path + QStringLiteral("/hicolor/scalable/mimetypes"));
        }
        for (const QString &path : theme.fallbackPaths)
            if (!path.startsWith(QLatin1Char(':')))
                look(path);
        return stamp;
    }

    static const Entry &entry(const QString &name)
    {
        Cache &cache = current();
        auto it = cache.entries.constFind(name);
        if (it == cache.entries.constEnd()) {
            Entry found;
            found.icon = QIcon::fromTheme(name);
            found.usable = !found.icon.isNull() && !found.icon.availableSizes().isEmpty();
            found.exact = found.icon.name() == name;
            it = cache.entries.insert(name, found);
        }
        return *it;
    }
};

} // namespace qv
