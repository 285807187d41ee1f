#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace qv {

// Icons of the desktop's icon theme, each name looked up once while the theme stays the
// same. Qt keeps only the icons it finds: a name the theme lacks is searched for again on
// every call, through every folder of the theme and of the themes it inherits, which takes
// milliseconds where one of those folders has no icon cache (the user's own hicolor folder,
// for one, once any program put an icon there). The answers are the ones of QIcon's own
// functions. Use from the GUI thread only.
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

private:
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

    struct Cache
    {
        Theme theme;
        QHash<QString, Entry> entries;
    };

    static const Entry &entry(const QString &name)
    {
        // Made on the heap and emptied with the application, while its pictures may
        // still be freed.
        static Cache *cache = [] {
            auto *made = new Cache;
            qAddPostRoutine([] { cache->entries.clear(); });
            return made;
        }();
        // Drawing asks for every picture each time: the theme is compared piece by piece,
        // with the lists Qt shares out, so that nothing is allocated on the way.
        Theme &theme = cache->theme;
        if (QIcon::themeName() != theme.name || QIcon::themeSearchPaths() != theme.searchPaths
            || QIcon::fallbackThemeName() != theme.fallbackName || QIcon::fallbackSearchPaths() != theme.fallbackPaths) {
            cache->entries.clear();
            theme = {QIcon::themeName(), QIcon::themeSearchPaths(), QIcon::fallbackThemeName(),
                     QIcon::fallbackSearchPaths()};
        }
        auto it = cache->entries.constFind(name);
        if (it == cache->entries.constEnd()) {
            Entry found;
            found.icon = QIcon::fromTheme(name);
            found.usable = !found.icon.isNull() && !found.icon.availableSizes().isEmpty();
            found.exact = found.icon.name() == name;
            it = cache->entries.insert(name, found);
        }
        return *it;
    }
};

} // namespace qv
