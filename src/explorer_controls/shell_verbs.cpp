/*
 * Carries out open, copy, cut, paste, delete, new folder and properties on plain path lists, with
 * no state kept between calls except the clipboard. Copied or cut paths are turned into clipboard
 * data by mimeDataFor, read back by filesFromMimeData as a ClipboardFiles value, and put in place
 * by pasteFiles, which gives the paths it created. Questions and error messages go through
 * LibraryHooks::prompt, and documents are opened through LibraryHooks::openDocument. The batch
 * commands treat items one by one, so a failing item is reported or skipped while the others go
 * on.
 */
#include "explorer_controls/shell_verbs.h"

#include "explorer_controls/library_hooks.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace qv::shelvix::ShellVerbs {

namespace {

constexpr const char GnomeCopiedFiles[] = "x-special/gnome-copied-files";
constexpr int MaxNamedItems = 10;

// True for the folder itself and for paths below it. The "/" is added before the prefix test so
// that "/a/bc" does not count as inside "/a/b"; the root already ends in "/" and is used as it is.
bool isInside(const QString &path, const QString &folder)
{
    const QString a = QDir::cleanPath(path), b = QDir::cleanPath(folder);
    return a == b || a.startsWith(b == QLatin1String("/") ? b : b + u'/');
}

// Copies a file, a link or a whole folder tree, calling itself for each folder entry. True only
// when every part was copied; what was copied before a failure stays at the target.
bool copyRecursively(const QString &source, const QString &target)
{
    const QFileInfo info(source);
    // Links are tested first because isDir() follows them: a link to a folder would otherwise be
    // copied as a full tree, and one pointing to its own parent would never end.
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), target);
    if (!info.isDir())
        return QFile::copy(source, target);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(target))
        return false;
    bool ok = true;
    const QDir dir(source);
    // Hidden and system entries must be asked for, or a move done by copy and delete would lose
    // them. The recursive call stands left of "&& ok", so the remaining entries are still copied
    // after one has failed.
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        ok = copyRecursively(entry.absoluteFilePath(), QDir(target).filePath(entry.fileName())) && ok;
    return ok;
}

bool removeRecursively(const QString &path)
{
    const QFileInfo info(path);
    // A link to a folder is removed as a single file below, which leaves the contents of the
    // folder it points to alone.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Keeps message boxes short: 12 paths give ten names and the line "and 2 more".
QString namesList(const QStringList &paths)
{
    QStringList names;
    for (qsizetype i = 0; i < paths.size() && i < MaxNamedItems; ++i)
        names << QFileInfo(paths.at(i)).fileName();
    if (paths.size() > MaxNamedItems)
        names << QStringLiteral("and %1 more").arg(paths.size() - MaxNamedItems);
    return names.join(u'\n');
}

} // namespace

// Decides by permission first and by type second, so a script without an execute permission is
// still recognized. open relies on this to refuse a file before the desktop sees it.
bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    // Folders usually carry the execute permission too, so they must be ruled out before that
    // test. A missing path also ends here.
    if (!info.isFile())
        return false;
    if (info.isExecutable())
        return true;
    // Shared by all calls, so the database object is set up once.
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(info);
    for (const char *kind : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                             "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
                             "application/x-msi", "application/vnd.microsoft.portable-executable",
                             "application/x-perl", "text/x-python", "text/x-python3", "application/x-ruby",
                             "application/x-java-archive", "application/x-csh", "application/x-executable-script",
                             "application/vnd.appimage", "application/x-appimage", "text/x-script"})
        if (type.inherits(QLatin1String(kind)))
            return true;
    return false;
}

// The checks run in a fixed order: existence, then program, then the hand-over. Each refusal shows
// its own message, so a caller needs no further one when this gives false.
bool open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        LibraryHooks::prompt(QStringLiteral("\"%1\" cannot be found.").arg(path), LibraryHooks::Exclamation,
                             QStringLiteral("Open"));
        return false;
    }
    if (isProgram(path)) {
        LibraryHooks::prompt(QStringLiteral("\"%1\" is a program or script. Programs are not run from the explorer.")
                                 .arg(info.fileName()),
                             LibraryHooks::Exclamation, QStringLiteral("Open"));
        return false;
    }
    if (!LibraryHooks::openDocument(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        LibraryHooks::prompt(QStringLiteral("No application is set up to open \"%1\".").arg(info.fileName()),
                             LibraryHooks::Exclamation, QStringLiteral("Open"));
        return false;
    }
    return true;
}

// The caller owns the returned object until it passes it on, as copyToClipboard does to the
// clipboard. For two copied files the desktop format reads "copy", a newline, the first file URL,
// a newline and the second URL, with no newline at the end.
QMimeData *mimeDataFor(const QStringList &paths, bool cut)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = cut ? "cut" : "copy";
    for (const QString &path : paths) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        urls << url;
        gnome += '\n' + url.toEncoded();
    }
    data->setUrls(urls);
    data->setData(QLatin1String(GnomeCopiedFiles), gnome);
    data->setText(paths.join(u'\n'));
    return data;
}

void copyToClipboard(const QStringList &paths, bool cut)
{
    // An empty selection leaves the present clipboard contents in place.
    if (paths.isEmpty())
        return;
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(mimeDataFor(paths, cut));
}

// Null data gives an empty list with cut false. URLs that are not local files are dropped in both
// formats.
ClipboardFiles filesFromMimeData(const QMimeData *data)
{
    ClipboardFiles files;
    if (!data)
        return files;
    // This format is preferred because it tells a cut from a copy; the plain URL list further down
    // leaves cut at false. Once it is present, the URL list is not consulted, even if no local
    // file was found.
    if (data->hasFormat(QLatin1String(GnomeCopiedFiles))) {
        const QList<QByteArray> lines = data->data(QLatin1String(GnomeCopiedFiles)).split('\n');
        files.cut = !lines.isEmpty() && lines.first().trimmed() == "cut";
        // The first line is the command, so the files start at index 1. An empty line becomes an
        // empty URL, which is not a local file and drops out.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QUrl url = QUrl::fromEncoded(lines.at(i).trimmed());
            if (url.isLocalFile())
                files.paths << url.toLocalFile();
        }
        return files;
    }
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files.paths << url.toLocalFile();
    return files;
}

ClipboardFiles clipboardFiles()
{
    return filesFromMimeData(QGuiApplication::clipboard()->mimeData());
}

// Puts the mark before the last suffix: "archive.tar.gz" becomes "archive.tar - Copy.gz". A name
// such as ".profile" has no base in front of its dot, so the whole name serves as the base and the
// result is ".profile - Copy".
QString copyNameIn(const QString &folder, const QString &name)
{
    const QFileInfo info(name);
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QDir dir(folder);
    QString candidate = base + QStringLiteral(" - Copy") + suffix;
    // Counts up from 2 until the name is free in the folder.
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate)); ++n)
        candidate = base + QStringLiteral(" - Copy (%1)").arg(n) + suffix;
    return candidate;
}

// Works on the given files alone and does not touch the clipboard; paste does that. The result
// holds the destinations that succeeded, so it may be shorter than the input, and it is empty when
// the target folder does not exist.
QStringList pasteFiles(const ClipboardFiles &files, const QString &folder)
{
    QStringList created;
    const QDir target(folder);
    if (files.paths.isEmpty() || !target.exists())
        return created;
    for (const QString &source : files.paths) {
        const QFileInfo info(source);
        // exists() follows links and is false for a link whose target is gone; the second test
        // lets such a link be pasted as well.
        if (!info.exists() && !info.isSymLink())
            continue;
        // Copying a folder below itself would keep meeting its own fresh copy, so this is stopped
        // before anything is created.
        if (info.isDir() && isInside(folder, source)) {
            LibraryHooks::prompt(QStringLiteral("Cannot paste \"%1\": the destination folder is the folder itself "
                                                "or one of its sub-folders.")
                                     .arg(info.fileName()),
                                 LibraryHooks::Exclamation, QStringLiteral("Paste"));
            continue;
        }
        // Compares the item's parent folder with the target, both cleaned, so that different
        // spellings of one path match.
        const bool sameFolder = QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(target.absolutePath());
        if (sameFolder && files.cut)
            continue; // moving an item onto itself changes nothing
        QString name = info.fileName();
        if (sameFolder) {
            // A copy beside its original gets a free name, so the replace question is needed only
            // for other folders.
            name = copyNameIn(folder, name);
        } else if (QFileInfo::exists(target.filePath(name))) {
            const int answer = LibraryHooks::prompt(
                QStringLiteral("The destination already holds an item named \"%1\".\n\n"
                               "Do you want to replace it? The item there goes to the Trash.")
                    .arg(name),
                LibraryHooks::Question + LibraryHooks::YesNo, QStringLiteral("Paste"));
            // The existing item is moved to the Trash only after a Yes. If that fails, this item
            // is skipped and the existing one stays.
            if (answer != LibraryHooks::Yes || !QFile::moveToTrash(target.filePath(name))) {
                continue;
            }
        }
        const QString destination = target.filePath(name);
        bool ok = false;
        if (files.cut) {
            // A plain rename is tried first. When it fails, as for a folder on another file
            // system, the item is copied and the source removed, but only after a complete copy,
            // so a failed copy never costs the original.
            ok = QFile::rename(source, destination) || QDir().rename(source, destination);
            if (!ok && copyRecursively(source, destination))
                ok = removeRecursively(source);
        } else {
            ok = copyRecursively(source, destination);
        }
        if (!ok) {
            // The three texts go into one arg call, so a file name containing "%3" is not taken
            // for a placeholder.
            LibraryHooks::prompt(QStringLiteral("Cannot %1 \"%2\" to \"%3\".")
                                     .arg(files.cut ? QStringLiteral("move") : QStringLiteral("copy"), info.fileName(),
                                          target.absolutePath()),
                                 LibraryHooks::Exclamation, QStringLiteral("Paste"));
            continue;
        }
        created << destination;
    }
    return created;
}

// Reads the clipboard into its own list first, so the questions asked while pasting work on a
// fixed set. When nothing was created, cut files stay on the clipboard and can be pasted again.
QStringList paste(const QString &folder)
{
    const ClipboardFiles files = clipboardFiles();
    const QStringList created = pasteFiles(files, folder);
    // Cut files are pasted once: the clipboard no longer offers them.
    if (files.cut && !created.isEmpty())
        QGuiApplication::clipboard()->clear();
    return created;
}

QString deleteConfirmationText(const QStringList &paths)
{
    if (paths.size() == 1)
        return QStringLiteral("Are you sure you want to move \"%1\" to the Trash?").arg(QFileInfo(paths.first()).fileName());
    // The count is filled in before the names, so a "%1" or "%2" within a file name stays as it
    // is.
    return QStringLiteral("Are you sure you want to move these %1 items to the Trash?\n\n%2")
        .arg(paths.size())
        .arg(namesList(paths));
}

// False for an empty list, for an answer other than Yes and when at least one item failed; the
// items moved before or after a failure remain in the Trash.
bool moveToTrash(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    if (LibraryHooks::prompt(deleteConfirmationText(paths), LibraryHooks::Question + LibraryHooks::YesNo,
                             QStringLiteral("Delete"))
        != LibraryHooks::Yes)
        return false;
    QStringList failed;
    for (const QString &path : paths)
        if (!QFile::moveToTrash(path))
            failed << path;
    if (!failed.isEmpty())
        LibraryHooks::prompt(QStringLiteral("These items could not be moved to the Trash:\n\n%1").arg(namesList(failed)),
                             LibraryHooks::Exclamation, QStringLiteral("Delete"));
    return failed.isEmpty();
}

// The name is checked against files as well as folders, since either would make mkdir fail. With
// "New Folder" and "New Folder (2)" present, the result is "New Folder (3)".
QString newFolder(const QString &folder)
{
    const QDir dir(folder);
    QString name = QStringLiteral("New Folder");
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("New Folder (%1)").arg(n);
    if (!dir.mkdir(name)) {
        LibraryHooks::prompt(QStringLiteral("Cannot create a folder in \"%1\".").arg(folder), LibraryHooks::Exclamation,
                             QStringLiteral("New Folder"));
        return QString();
    }
    return dir.filePath(name);
}

// One item gets full details; several get their number, the first item's location and a total
// size.
void showProperties(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const QLocale locale;
    QStringList lines;
    if (paths.size() == 1) {
        const QFileInfo info(paths.first());
        static const QMimeDatabase mimes;
        // The root has an empty file name, so its full path is shown instead.
        lines << QStringLiteral("Name: %1").arg(info.fileName().isEmpty() ? info.absoluteFilePath() : info.fileName())
              << QStringLiteral("Location: %1").arg(info.absolutePath())
              << QStringLiteral("Type: %1").arg(info.isDir() ? QStringLiteral("Folder") : mimes.mimeTypeForFile(info).comment());
        if (info.isDir()) {
            const QDir dir(info.absoluteFilePath());
            // Counts direct entries, hidden ones included, without going into sub-folders.
            lines << QStringLiteral("Contains: %1 item(s)")
                         .arg(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size());
        } else {
            lines << QStringLiteral("Size: %1 bytes").arg(locale.toString(info.size()));
        }
        lines << QStringLiteral("Modified: %1").arg(locale.toString(info.lastModified(), QLocale::LongFormat))
              << QStringLiteral("Read only: %1").arg(info.isWritable() ? QStringLiteral("No") : QStringLiteral("Yes"))
              << QStringLiteral("Owner: %1").arg(info.owner());
    } else {
        qint64 total = 0;
        for (const QString &path : paths)
            total += QFileInfo(path).isFile() ? QFileInfo(path).size() : 0;
        lines << QStringLiteral("%1 items").arg(paths.size())
              << QStringLiteral("Location: %1").arg(QFileInfo(paths.first()).absolutePath())
              << QStringLiteral("Size of the files: %1 bytes").arg(locale.toString(total));
    }
    LibraryHooks::prompt(lines.join(u'\n'), LibraryHooks::Information, QStringLiteral("Properties"));
}

} // namespace qv::shelvix::ShellVerbs
