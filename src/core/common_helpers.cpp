/*
 * Cuts up text and paths, probes the file system, and answers Windows-style codes for folders,
 * locale items and errors with what Qt or a fixed table provides. FindFileName, FileExists and
 * IsFileReadOnly share one search, firstMatch, so a path or pattern is resolved the same way for
 * all three. The last dialog folder and the default character set are process-wide values that
 * stay empty and 0 until their setters run. The other functions keep no state between calls apart
 * from constant tables.
 */
#include "core/common_helpers.h"

#include "platform/ansi_codec.h"
#include "platform/vb_number.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStandardPaths>

namespace qv {

namespace {

// Returns -1 when the path has neither separator, so that GetFileName, which adds 1, then starts
// at 0 and keeps the whole text. In "C:\dir/a.txt" the separators are at 2 and 6, and 6 wins.
qsizetype lastSeparator(const QString &path)
{
    return qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

// Line breaks and other white space do not count, so they stay inside a token.
bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Hands out a reference, so the getter and the setter work on the same static, which is created on
// the first call.
QString &lastDialogFolderStore()
{
    static QString folder;
    return folder;
}

qint16 &defaultCharsetStore()
{
    static qint16 charset = 0;
    return charset;
}

// The first entry that matches a path or a wildcard pattern in its last component, in
// name order (for a pattern that matches everything, "." comes first, as on the
// system the program was made for). Only '/' separates folders here: the probe asks the
// real file system, where '\' is an ordinary character of a name.
std::optional<QFileInfo> firstMatch(const QString &pathOrPattern)
{
    if (pathOrPattern.isEmpty())
        return std::nullopt;
    const qsizetype slash = pathOrPattern.lastIndexOf(u'/');
    const QString name = pathOrPattern.mid(slash + 1);
    if (name.isEmpty())
        return std::nullopt;
    // A pattern without a slash is searched in the working folder, "/a*" in the root, and "x/y/a*"
    // in "x/y".
    const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/")
                                                                          : pathOrPattern.left(slash));
    // A name without '*' or '?' is looked up directly and never becomes a name filter. Square
    // brackets, which a QDir filter would read as a character set, are therefore taken literally
    // here.
    if (!name.contains(u'*') && !name.contains(u'?')) {
        QFileInfo info(pathOrPattern);
        if (!info.exists())
            return std::nullopt;
        return info;
    }
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QStringList{name},
                                                    QDir::AllEntries | QDir::Hidden | QDir::System,
                                                    QDir::Name);
    if (entries.isEmpty())
        return std::nullopt;
    return entries.first();
}

} // namespace

// A path that ends in a separator gives an empty string.
QString GetFileName(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

// Expects a name without folders, because the last dot of the whole text is used. "a.tar.gz" gives
// "GZ"; a name ending in a dot gives an empty string, just like one with no dot.
QString GetExtensionUpper(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return fileName.mid(dot + 1).toUpper();
}

// Empty text stays empty, as a lone backslash would mean the root folder. Only a backslash counts
// as an ending, so one is also added after '/'.
QString AddBackslash(const QString &text)
{
    if (text.isEmpty() || text.endsWith(u'\\'))
        return text;
    return text + u'\\';
}

// Empty text gives 0 without reaching vb::CLng; other text, blanks included, is left to that
// function.
qint32 StrToLong(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return vb::CLng(text);
}

// Text without a NUL comes back whole, and text that starts with one gives an empty string.
QString TrimAtNull(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// The two ends are handled separately, so a quote at just one end is removed as well. Text shorter
// than three characters is left alone, which means a bare pair of quotes stays.
void StripQuotes(QString &text)
{
    if (text.size() < 3)
        return;
    if (text.startsWith(u'"'))
        text.remove(0, 1);
    if (text.endsWith(u'"'))
        text.chop(1);
}

// Moves the first token out of `line`. Quotes keep blanks together but remain part of the token:
// from `run "a b" c` the first call takes `run`, and the second takes `"a b"` with its quotes. A
// quote that is never closed runs to the end of the line. A line of blanks alone gives false and
// is left empty.
bool TakeFirstToken(QString &line, QString &token)
{
    token.clear();
    if (line.isEmpty())
        return false;
    qsizetype start = 0;
    while (start < line.size() && isBlankOrTab(line.at(start)))
        ++start;
    bool inQuotes = false;
    qsizetype pos = start;
    for (; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && isBlankOrTab(c))
            break;
        token += c;
    }
    // The blank that ended the token stays at the front of the rest; the next call skips it.
    line = line.mid(pos);
    return !token.isEmpty();
}

QString FormatTimestamp(const QDateTime &when)
{
    // A local QDateTime inside a daylight-saving gap is invalid, but its parts are not.
    return FormatTimestamp(when.date(), when.time());
}

// An invalid date or time gives an empty string instead of half a timestamp.
QString FormatTimestamp(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

int BoolToButtonValue(bool flag)
{
    return flag ? 1 : 0;
}

QString GetSystemErrorText(qint32 code)
{
    // The texts of the system's message table for the codes this program meets:
    // file probes, share connections (the mapped-folder backend reproduces them) and
    // the credential exchange.
    static const QHash<qint32, QString> texts = {
        {0, QStringLiteral("The operation completed successfully.")},
        {1, QStringLiteral("Incorrect function.")},
        {2, QStringLiteral("The system cannot find the file specified.")},
        {3, QStringLiteral("The system cannot find the path specified.")},
        {4, QStringLiteral("The system cannot open the file.")},
        {5, QStringLiteral("Access is denied.")},
        {8, QStringLiteral("Not enough memory resources are available to process this command.")},
        {15, QStringLiteral("The system cannot find the drive specified.")},
        {21, QStringLiteral("The device is not ready.")},
        {32, QStringLiteral("The process cannot access the file because it is being used by another process.")},
        {50, QStringLiteral("The request is not supported.")},
        {53, QStringLiteral("The network path was not found.")},
        {59, QStringLiteral("An unexpected network error occurred.")},
        {64, QStringLiteral("The specified network name is no longer available.")},
        {65, QStringLiteral("Network access is denied.")},
        {67, QStringLiteral("The network name cannot be found.")},
        {80, QStringLiteral("The file exists.")},
        {85, QStringLiteral("The local device name is already in use.")},
        {86, QStringLiteral("The specified network password is not correct.")},
        {87, QStringLiteral("The parameter is incorrect.")},
        {112, QStringLiteral("There is not enough space on the disk.")},
        {121, QStringLiteral("The semaphore timeout period has expired.")},
        {123, QStringLiteral("The filename, directory name, or volume label syntax is incorrect.")},
        {183, QStringLiteral("Cannot create a file when that file already exists.")},
        {1203, QStringLiteral("No network provider accepted the given network path.")},
        {1208, QStringLiteral("An extended error has occurred.")},
        {1214, QStringLiteral("The format of the specified network name is invalid.")},
        {1216, QStringLiteral("The format of the specified password is invalid.")},
        {1219, QStringLiteral("Multiple connections to a server or shared resource by the same user, using more "
                              "than one user name, are not allowed. Disconnect all previous connections to the "
                              "server or shared resource and try again.")},
        {1222, QStringLiteral("The network is not present or not started.")},
        {1326, QStringLiteral("The user name or password is incorrect.")},
        {1327, QStringLiteral("Account restrictions are preventing this user from signing in. For example: blank "
                              "passwords aren't allowed, sign-in times are limited, or a policy restriction has "
                              "been enforced.")},
        {1330, QStringLiteral("The password for this account has expired.")},
        {1331, QStringLiteral("This user can't sign in because this account is currently disabled.")},
        {2250, QStringLiteral("This network connection does not exist.")},
    };
    // A code that is not in the table gives an empty string, while 0 has a text of its own.
    return texts.value(code);
}

// Gives the name of the entry found, without its folder, so a pattern comes back as the real name
// it matched. Folders are found too, unlike in FileExists.
QString FindFileName(const QString &pathOrPattern)
{
    const std::optional<QFileInfo> info = firstMatch(pathOrPattern);
    if (!info)
        return QString();
    // QFileInfo of "dir/." names the entry ".", as the system's search does.
    const QString path = info->filePath();
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool FileExists(const QString &pathOrPattern)
{
    const std::optional<QFileInfo> info = firstMatch(pathOrPattern);
    return info && !info->isDir();
}

// Looks at the owner's write permission, whoever runs the program. False also covers a path that
// does not exist, so it does not mean that the file can be written.
bool IsFileReadOnly(const QString &path)
{
    const std::optional<QFileInfo> info = firstMatch(path);
    return info && !info->permission(QFileDevice::WriteOwner);
}

QString GetSpecialFolderPath(int specialFolder)
{
    // Has no value yet: each case must either set it and break or return by itself, or the last
    // line would read an unset variable.
    QStandardPaths::StandardLocation location;
    switch (specialFolder) {
    case 0:
    case SpecialFolder::Desktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case SpecialFolder::Documents: {
        // A fresh home often has no documents folder yet, and a file dialog started in a
        // missing folder starts in the process's working folder instead: home then.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    // The generic locations are the user's shared base folders, without the organization or
    // program name that Qt's App locations add.
    case SpecialFolder::AppData:
        location = QStandardPaths::GenericConfigLocation;
        break;
    case SpecialFolder::LocalAppData:
        location = QStandardPaths::GenericDataLocation;
        break;
    case SpecialFolder::Profile:
        location = QStandardPaths::HomeLocation;
        break;
    case SpecialFolder::Programs:
        location = QStandardPaths::ApplicationsLocation;
        break;
    case SpecialFolder::Fonts:
        location = QStandardPaths::FontsLocation;
        break;
    case SpecialFolder::Templates:
        return QDir::home().filePath(QStringLiteral("Templates"));
    default:
        return QString();
    }
    return QStandardPaths::writableLocation(location);
}

// Turns description and pattern pairs separated by '|' or NUL into Qt's form. `selectedIndex`
// counts from 1: "Text (*.txt)|*.txt|All|*.*" with index 2 becomes "All (*);;Text (*.txt)".
QString QtFileFilter(const QString &windowsFilter, int selectedIndex)
{
    QString normalised = windowsFilter;
    normalised.replace(QChar(0), u'|');
    const QStringList parts = normalised.split(u'|');
    QStringList filters;
    // Takes the parts in pairs; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        if (description.isEmpty() && parts.at(i + 1).isEmpty())
            break; // the double NUL at the end of a NUL-separated list
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            // In Qt "*.*" matches only names that contain a dot, so files without an extension
            // would be missing from the list.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // Qt reads the patterns from the last parentheses of the text: replace the
        // description's own list (which may use ',' between patterns) by the real one.
        if (description.endsWith(u')')) {
            const qsizetype open = description.lastIndexOf(u'(');
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(u' ')));
    }
    // Qt's file dialog starts with the first filter, so the chosen one is moved to the front.
    // Index 1, or one outside the list, leaves the order as it is.
    if (selectedIndex > 1 && selectedIndex <= filters.size())
        filters.move(selectedIndex - 1, 0);
    return filters.join(QStringLiteral(";;"));
}

QString LastDialogFolder()
{
    return lastDialogFolderStore();
}

void setLastDialogFolder(const QString &folder)
{
    lastDialogFolderStore() = folder;
}

// An unknown page gives 0, the same result as page 1252, so 0 does not show that the page was
// found.
int CodePageToCharset(const QString &codePage)
{
    static const QHash<QString, int> charsets = {
        {QStringLiteral("932"), 128},  {QStringLiteral("936"), 134},  {QStringLiteral("949"), 129},
        {QStringLiteral("950"), 136},  {QStringLiteral("1250"), 238}, {QStringLiteral("1251"), 204},
        {QStringLiteral("1252"), 0},   {QStringLiteral("1253"), 161}, {QStringLiteral("1254"), 162},
        {QStringLiteral("1255"), 177}, {QStringLiteral("1256"), 178}, {QStringLiteral("1257"), 186},
    };
    return charsets.value(codePage, 0);
}

QString GetLocaleString(int localeItem)
{
    QString text;
    switch (localeItem) {
    case LocaleItem::DefaultAnsiCodePage: {
        // The program's ANSI page is the one of its codec, named "windows-NNNN".
        const QString page = QString::fromLatin1(AnsiCodec::instance().codePage()).toLower();
        const QString prefix = QStringLiteral("windows-");
        // "windows-1250" gives "1250" and "cp932" gives "932". A codec name of another form leaves
        // the text empty, which CodePageToCharset turns into 0.
        if (page.startsWith(prefix))
            text = page.mid(prefix.size());
        else if (page.startsWith(QStringLiteral("cp")))
            text = page.mid(2);
        break;
    }
    case 0x0C: // LOCALE_SLIST
        // Where the comma is the decimal sign it cannot also separate list items, so the semicolon
        // does.
        text = QLocale().decimalPoint() == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
        break;
    case 0x0E: // LOCALE_SDECIMAL
        text = QLocale().decimalPoint();
        break;
    case 0x0F: // LOCALE_STHOUSAND
        text = QLocale().groupSeparator();
        break;
    default:
        break;
    }
    return text.left(254);
}

// Works the value out from the code page on each call; it neither reads nor changes what
// DefaultCharset returns.
int GetDefaultCharset()
{
    return CodePageToCharset(GetLocaleString(LocaleItem::DefaultAnsiCodePage));
}

qint16 DefaultCharset()
{
    return defaultCharsetStore();
}

void setDefaultCharset(qint16 charset)
{
    defaultCharsetStore() = charset;
}

// Lists levels 0 to 6 of one class: digit 2 with the name Normal gives "P20" and "Normal 0" up to
// "P26" and "Normal 6".
QList<PriorityItem> PriorityLevels(int classDigit, const QString &className)
{
    QList<PriorityItem> items;
    items.reserve(7);
    for (int level = 0; level <= 6; ++level) {
        items.append({QStringLiteral("P%1%2").arg(classDigit).arg(level),
                      QStringLiteral("%1 %2").arg(className).arg(level)});
    }
    return items;
}

QList<PriorityItem> PriorityList(bool allowRealTime)
{
    // A name's position is the class digit in its codes, so reordering the names would change what
    // a code such as "P23" stands for. RealTime has to stay last, as it is left out by shortening
    // the count: 5 * 7 = 35 items without it, 42 with it.
    static const char *const classNames[] = {"Low", "BelowNormal", "Normal", "AboveNormal", "High", "RealTime"};
    const int classes = allowRealTime ? 6 : 5;
    QList<PriorityItem> items;
    items.reserve(classes * 7);
    for (int c = 0; c < classes; ++c)
        items += PriorityLevels(c, QString::fromLatin1(classNames[c]));
    return items;
}

// An invalid date sorts before any valid one, and two invalid dates are equal: with only `a`
// invalid the result is 0 - 1 = -1.
int CompareDates(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    // QDateTime compares moments, so the same instant given in two time zones counts as equal.
    if (a < b)
        return -1;
    return a == b ? 0 : 1;
}

bool IsCompiled()
{
    return true;
}

void NoOperation()
{
}

} // namespace qv
