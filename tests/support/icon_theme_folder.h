#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::test {

// Icon themes made up for a test in a temporary folder, each a folder of 16x16 pictures of
// one colour. use() makes one of them the application's icon theme, with the folder the
// only place themes are looked for; the theme and the search folders the application had
// are put back when the object goes.
class IconThemeFolder
{
public:
    IconThemeFolder()
        : m_oldPaths(QIcon::themeSearchPaths())
        , m_oldTheme(QIcon::themeName())
    {
    }
    ~IconThemeFolder()
    {
        QIcon::setThemeSearchPaths(m_oldPaths);
        QIcon::setThemeName(m_oldTheme);
    }
    IconThemeFolder(const IconThemeFolder &) = delete;
    IconThemeFolder &operator=(const IconThemeFolder &) = delete;

    QString path() const { return m_dir.path(); }

    // Adds the pictures to the theme, which is made when it is new; false when a file
    // could not be written.
    bool add(const QString &theme, const QStringList &pictures, const QColor &colour = Qt::darkGreen)
    {
        const QString folder = m_dir.filePath(theme);
        if (!m_dir.isValid() || !QDir().mkpath(folder + QStringLiteral("/16x16")))
            return false;
        QFile index(folder + QStringLiteral("/index.theme"));
        if (!index.exists()) {
            const QByteArray text =
                "[Icon Theme]\nName=" + theme.toUtf8() + "\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n";
            if (!index.open(QIODevice::WriteOnly) || index.write(text) != text.size())
                return false;
        }
        for (const QString &name : pictures) {
            QPixmap picture(16, 16);
            picture.fill(colour);
            if (!picture.save(folder + QStringLiteral("/16x16/") + name + QStringLiteral(".png")))
                return false;
        }
        return true;
    }

    void use(const QString &theme)
    {
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setThemeName(theme);
    }

private:
    QTemporaryDir m_dir;
    QStringList m_oldPaths;
    QString m_oldTheme;
};

} // namespace qv::test
