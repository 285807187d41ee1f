#include "explorer_controls/shell_helpers.h"

#include "desktop/deferred_icon.h"
#include "desktop/theme_icons.h"
#include "explorer_controls/library_hooks.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QUrl>

#include <functional>

namespace qv::shelvix {

int StatusPartForText(const QString &text)
{
    if (text.toLower().contains(QLatin1String("obj")))
        return 0;
    for (const char *unit : {" GB", " MB", " bytes", " KB"})
        if (text.contains(QLatin1String(unit)))
            return 1;
    return 0;
}

QString UrlUpToLastSeparator(const QString &text, const QString &separator)
{
    const qsizetype at = text.lastIndexOf(separator);
    return at < 0 ? QString() : text.left(at + separator.size());
}

QString NameAfterLastBackslash(const QString &path)
{
    const qsizetype at = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return at < 0 ? path : path.mid(at + 1);
}

bool IsPathLocation(const QString &location)
{
    return location.startsWith(u'/') || location.startsWith(u'\\')
        || location.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

bool IsShareLocation(const QString &location)
{
    const QString text = location.trimmed();
    return text.startsWith(QLatin1String("\\\\")) && text.size() > 2 && text.at(2) != u'\\';
}

QString LocationSeparator(const QString &location)
{
    return IsShareLocation(location) ? QStringLiteral("\\") : QStringLiteral("/");
}

static QString normalizedShareLocation(const QString &location)
{
    QStringList parts;
    for (const QString &part : location.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (parts.size() > 1)
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return QStringLiteral("\\\\") + parts.join(u'\\');
}

QString NormalizedLocation(const QString &location)
{
    QString text = location.trimmed();
    if (IsShareLocation(text))
        return normalizedShareLocation(text);
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        text = QUrl(text).toLocalFile();
    if (!IsPathLocation(text))
        return text;
    text.replace(u'\\', u'/');
    return QDir::cleanPath(text);
}

bool WebFilterAdmits(const QString &filter, const QString &url)
{
    if (filter.isEmpty())
        return true;
    if (!IsPathLocation(filter))
        return url.contains(filter, Qt::CaseInsensitive);
    if (!IsPathLocation(url))
        return false;
    // A share location and a local path never lie inside each other.
    if (IsShareLocation(filter) != IsShareLocation(url))
        return false;
    // Whole components only: /srv/jq/USER must not admit /srv/jq/USER2.
    const QString base = NormalizedLocation(filter);
    const QString target = NormalizedLocation(url);
    const QChar separator = LocationSeparator(base).at(0);
    if (target.compare(base, Qt::CaseInsensitive) == 0 || base == QLatin1String("/"))
        return true;
    return target.size() > base.size() && target.at(base.size()) == separator
        && target.startsWith(base, Qt::CaseInsensitive);
}

QString SystemErrorText(quint32 code)
{
    switch (code) {
    case E_FAIL_CODE:
        return QStringLiteral("Unspecified error");
    case E_INVALIDARG_CODE:
        return QStringLiteral("The parameter is incorrect.");
    case 0x80070002u:
        return QStringLiteral("The system cannot find the file specified.");
    case 0x80070005u:
        return QStringLiteral("Access is denied.");
    default:
        return QString();
    }
}

bool ReportFailedHResult(quint32 code)
{
    if (code < 0x80000000u)
        return true;
    LibraryHooks::prompt(QStringLiteral("Error: &H%1, %2")
                             .arg(QString::number(code, 16).toUpper(), SystemErrorText(code)),
                         LibraryHooks::Exclamation);
    return false;
}

QString ShellResourceString(int id)
{
    // The one caption the controls look for: the command that opens a folder.
    if (id == OpenFolderCaptionId)
        return QStringLiteral("&Open");
    return QString();
}

bool SingleClickOpens()
{
    return QApplication::style()
        && QApplication::style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick) != 0;
}

namespace {

// The library's pictures by key, one each for the whole library, kept until the
// application ends, when the pictures still may be freed; made by `make` when first asked.
QIcon keptIcon(int key, const std::function<QIcon()> &make)
{
    static QHash<int, QIcon> *made = [] {
        auto *icons = new QHash<int, QIcon>;
        qAddPostRoutine([] {
            if (made)
                made->clear();
        });
        return icons;
    }();
    auto it = made->constFind(key);
    if (it == made->constEnd())
        it = made->insert(key, make());
    return *it;
}

// Beside the kinds of QFileIconProvider::IconType.
constexpr int HomeFolderKey = -1;

} // namespace

QIcon StandardItemIcon(QFileIconProvider::IconType type)
{
    // Made when first drawn, or measured at a size over the largest they come in: the
    // style decodes several sizes of each from files, which the hidden and the not yet
    // painted views of the controls do not need while they are set up. Made again when
    // the icon theme changes: the style takes the theme's pictures where it has them.
    return keptIcon(int(type), [type] {
        return DeferredIcon([type] { return QFileIconProvider().icon(type); }, LargestItemIconSide,
                            DeferredIconEngine::Keep::WhileThemeSame);
    });
}

QIcon HomeFolderIcon()
{
    // The theme is searched when the picture is first drawn, and again when the theme's
    // answers may have changed.
    return keptIcon(HomeFolderKey, [] {
        return DeferredIcon(
            [] { return ThemeIcons::icon(QStringLiteral("user-home"), StandardItemIcon(QFileIconProvider::Folder)); },
            LargestItemIconSide, DeferredIconEngine::Keep::WhileThemeSame);
    });
}

} // namespace qv::shelvix
