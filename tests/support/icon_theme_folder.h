#pragma once

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace qv::test {

// Icon themes made up for a test in a temporary folder, each a folder of 16x16 pictures of
// one colour. use() makes one of them the application's icon theme, with the folder the
// only place themes are looked for; the theme and the search folders the application had
// are put back when the object goes. Pictures go into the theme's 16x16 folder, or into
// its folder of file type pictures, where a program's registration puts its own
// ("scalable/mimetypes", in hicolor).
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

    // Adds the pictures to the theme, which is made when it is new, in its `subfolder`
    // ("16x16" or "scalable/mimetypes"), which is made when it is missing; false when a
    // file could not be written.
    bool add(const QString &theme, const QStringList &pictures, const QColor &colour = Qt::darkGreen,
             const QString &subfolder = QStringLiteral("16x16"))
    {
        const QString folder = m_dir.filePath(theme);
        if (!m_dir.isValid() || !QDir().mkpath(folder))
            return false;
        QFile index(folder + QStringLiteral("/index.theme"));
        if (!index.exists()) {
            const QByteArray text = "[Icon Theme]\nName=" + theme.toUtf8()
                                    + "\nDirectories=16x16,scalable/mimetypes\n\n"
                                      "[16x16]\nSize=16\nType=Fixed\n\n"
                                      "[scalable/mimetypes]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n";
            if (!index.open(QIODevice::WriteOnly) || index.write(text) != text.size())
                return false;
        }
        if (!pictures.isEmpty() && !QDir().mkpath(folder + QLatin1Char('/') + subfolder))
            return false;
        for (const QString &name : pictures) {
            QPixmap picture(16, 16);
            picture.fill(colour);
            if (!picture.save(folder + QLatin1Char('/') + subfolder + QLatin1Char('/') + name + QStringLiteral(".png")))
                return false;
        }
        return true;
    }

    // Dates every folder an hour back, as folders made long before; a picture added
    // afterwards changes its folder's time however soon it comes.
    bool settle()
    {
        const ::timespec anHourAgo{::time(nullptr) - 3600, 0};
        const ::timespec times[2] = {anHourAgo, anHourAgo};
        QStringList folders{m_dir.path()};
        QDirIterator it(m_dir.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
        for (const QString &folder : std::as_const(folders))
            if (::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) != 0)
                return false;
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
