#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace qv {

// Small text, path and file helpers shared by many windows. None of them shows a
// message; failures give an empty result.
//
// Paths: the workstation handles both local Linux paths ("/home/u/a.qvf") and server
// paths ("\\SRV\$JQ\DOM\"), so the path helpers split at '/' and '\' alike.
// AddBackslash appends '\' because it builds server paths.

// ---- texts and paths ------------------------------------------------------------

// The text after the last '/' or '\'; the whole text when it has neither.
QString GetFileName(const QString &path);

// The upper-cased text after the last '.' anywhere in the text (also when that dot lies
// in a folder name); "" when there is no dot.
QString GetExtensionUpper(const QString &fileName);

// The text with '\' appended, unless it is empty or already ends with '\'.
QString AddBackslash(const QString &text);

// 0 for an empty text; otherwise the text as a 32-bit integer. A text that is no number
// throws QvError "Type mismatch", one out of range QvError "Overflow" (see vb::CLng).
qint32 StrToLong(const QString &text);

// The text before its first NUL character; the whole text when it has none.
QString TrimAtNull(const QString &text);

// For a text of 3 or more characters: removes one leading '"' if present, then one
// trailing '"' if present. Shorter texts stay as they are.
void StripQuotes(QString &text);

// Skips leading blanks and tabs, then moves the characters up to the first blank or tab
// outside double quotes into `token` (quotes stay part of it); `line` keeps the rest,
// starting with that separator. False when the line is empty or no token was found.
bool TakeFirstToken(QString &line, QString &token);

// "yyyy-mm-dd hh:mm:ss" on the 24-hour clock, written from the date and the time of
// day as they stand: a wall-clock time that the local zone skips (a daylight-saving
// gap) is still written as it was given. "" without a valid date and time.
QString FormatTimestamp(const QDateTime &when);
QString FormatTimestamp(const QDate &date, const QTime &time);

// 1 for true, 0 otherwise (the value of a check box or pressed tool button).
int BoolToButtonValue(bool flag);

// The system's message text for a Windows error code, without a trailing line end;
// "" for a code the program does not know.
QString GetSystemErrorText(qint32 code);

// ---- files and folders ----------------------------------------------------------

// The name (without folder) of the first entry matching a path or a wildcard pattern
// ('*' and '?' in the last component); "" when nothing matches.
QString FindFileName(const QString &pathOrPattern);

// True when the first matching entry exists and is not a folder.
bool FileExists(const QString &pathOrPattern);

// True when the first matching entry is read-only (the owner may not write it).
bool IsFileReadOnly(const QString &path);

// Special-folder numbers the program asks for.
namespace SpecialFolder {
inline constexpr int Desktop = 16;   // CSIDL_DESKTOPDIRECTORY as the program uses it
inline constexpr int Documents = 5;  // CSIDL_PERSONAL
inline constexpr int AppData = 26;   // CSIDL_APPDATA
inline constexpr int LocalAppData = 28;
inline constexpr int Profile = 40;   // CSIDL_PROFILE
inline constexpr int Programs = 2;
inline constexpr int Fonts = 20;
inline constexpr int Templates = 21;
} // namespace SpecialFolder

// The folder's path, "" when the number stands for no folder here. Documents is the
// desktop's documents folder (XDG) when it exists, else the home folder.
QString GetSpecialFolderPath(int specialFolder);

// A file-dialog filter of description/pattern pairs separated by '|' or NUL
// ("Text (*.txt)|*.txt|All Files (*.*)|*.*") in Qt's form ("Text (*.txt);;All Files (*)").
// Patterns separated by ';' become blank-separated; "*.*" becomes "*" (on Linux "*.*"
// would miss names without a dot). The pair at the 1-based `selectedIndex` comes first,
// so that the dialog starts with it.
QString QtFileFilter(const QString &windowsFilter, int selectedIndex = 1);

// The current folder right after the last file dialog (empty at start).
QString LastDialogFolder();
void setLastDialogFolder(const QString &folder);

// ---- locale and fonts -----------------------------------------------------------

// The font character set of a code page given as decimal text ("1252" -> 0, "1251" -> 204);
// 0 for any other text.
int CodePageToCharset(const QString &codePage);

// Locale items the program reads.
namespace LocaleItem {
inline constexpr int DefaultAnsiCodePage = 0x1004; // LOCALE_IDEFAULTANSICODEPAGE
} // namespace LocaleItem

// The locale item's text for the user's language (at most 254 characters); "" when unknown.
// The ANSI code page is the page of the process-wide AnsiCodec ("windows-1252" -> "1252").
QString GetLocaleString(int localeItem);

// CodePageToCharset of the user's default ANSI code page.
int GetDefaultCharset();

// The process-wide character set of fonts the program creates (set by ApplyFormFont).
qint16 DefaultCharset();
void setDefaultCharset(qint16 charset);

// ---- priority list ----------------------------------------------------------------

struct PriorityItem
{
    QString key;  // "P" + class digit + level digit, e.g. "P22"
    QString text; // class name + " " + level digit, e.g. "Normal 2"
};

// The seven levels (0 to 6) of one priority class.
QList<PriorityItem> PriorityLevels(int classDigit, const QString &className);
// Low, BelowNormal, Normal, AboveNormal, High (and RealTime when allowed), 7 levels each.
QList<PriorityItem> PriorityList(bool allowRealTime);
// The item selected after filling the list.
inline const QString DefaultPriorityKey = QStringLiteral("P22");

// ---- list sort by date ------------------------------------------------------------

// Ascending comparison of two dates: negative when `a` is earlier, 0 when equal,
// positive when later. An invalid date counts as the earliest.
int CompareDates(const QDateTime &a, const QDateTime &b);

// ---- program ------------------------------------------------------------------------

// Always true: the steps that depend on it (help file, relay, minimum size) always run.
bool IsCompiled();
void NoOperation();

} // namespace qv
