#pragma once

#include <QFileIconProvider>
#include <QIcon>
#include <QString>

namespace qv::shelvix {

// Small pure helpers both controls share: status texts, locations and the shell's
// messages and captions.

// The status bar's first part takes object counts, its second sizes.
int StatusPartForText(const QString &text);

// The text up to and including the last `separator`; "" when there is none.
QString UrlUpToLastSeparator(const QString &text, const QString &separator);

// The last component of a path (after the last "/" or "\"); the whole text when there is none.
QString NameAfterLastBackslash(const QString &path);

// A location as the browser keeps it: "about:blank" and other non-path URLs as given, a
// path (also a file: URL or one written with "\") cleaned, absolute, without a trailing
// separator except for the root.
QString NormalizedLocation(const QString &location);
bool IsPathLocation(const QString &location);
// A server share location ("\\SERVER\share\..."), which the host lists for the controls.
// Its normalized form keeps the backslashes, drops empty and "." components and a
// trailing separator, and never goes above "\\SERVER" for a "..".
bool IsShareLocation(const QString &location);
// The separator of a location's components: "\" for a share location, else "/".
QString LocationSeparator(const QString &location);

// The navigation filter of the folder view: a path filter admits the folder itself and
// everything below it, compared component by component and ignoring case; any other
// filter (the "about:blank" lock) admits URLs that contain it, ignoring case. An empty
// filter admits everything.
bool WebFilterAdmits(const QString &filter, const QString &url);

// The system's text for a failure code, and the one warning box for failed shell calls
// ("Error: &H" + code + ", " + text). True for codes that are no failure.
QString SystemErrorText(quint32 code);
bool ReportFailedHResult(quint32 code);

inline constexpr quint32 E_FAIL_CODE = 0x80004005u;
inline constexpr quint32 E_INVALIDARG_CODE = 0x80070057u;

// The shell's own string resources that the controls compare menu captions with.
inline constexpr int OpenFolderCaptionId = 8502;
QString ShellResourceString(int id);

// The desktop opens items with a single click.
bool SingleClickOpens();

// The largest side the pictures of items are drawn at; the style's pictures and the
// theme's come in, or scale down to, every square size up to it.
constexpr int LargestItemIconSide = 128;

// The picture of a folder, a file or a drive, one for the whole library, made when it is
// first drawn: the style decodes several sizes of it from files, which every list and
// tree would otherwise repeat while the controls are set up.
QIcon StandardItemIcon(QFileIconProvider::IconType type);

// The picture of the user's home folder: the desktop's icon theme's, or the folder's.
QIcon HomeFolderIcon();

} // namespace qv::shelvix
