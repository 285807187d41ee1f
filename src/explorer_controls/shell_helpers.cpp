#include "explorer_controls/shell_helpers.h"

#include "explorer_controls/library_hooks.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QUrl>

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

// Stands for the style's picture until it is first drawn or measured: the style decodes
// several sizes of it from files, which the hidden and the not yet painted views of the
// controls do not need while they are set up.
class DeferredIconEngine final : public QIconEngine
{
public:
    explicit DeferredIconEngine(QFileIconProvider::IconType type)
        : m_type(type)
    {
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Laying items out asks for sizes long before anything is drawn; the pictures
        // are square and come in every size up to the largest, so the size asked is
        // the size given.
        if (!m_made && size.width() == size.height() && size.width() <= LargestSide)
            return size;
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

    static constexpr int LargestSide = 128;

private:
    const QIcon &icon()
    {
        if (!m_made) {
            m_icon = QFileIconProvider().icon(m_type);
            m_made = true;
        }
        return m_icon;
    }

    QFileIconProvider::IconType m_type;
    bool m_made = false;
    QIcon m_icon;
};

} // namespace

QIcon StandardItemIcon(QFileIconProvider::IconType type)
{
    // One picture per kind for the whole library, kept until the application ends,
    // when the pictures still may be freed.
    static QHash<int, QIcon> *made = [] {
        auto *icons = new QHash<int, QIcon>;
        qAddPostRoutine([] {
            if (made)
                made->clear();
        });
        return icons;
    }();
    auto it = made->constFind(int(type));
    if (it == made->constEnd())
        it = made->insert(int(type), QIcon(new DeferredIconEngine(type)));
    return *it;
}

} // namespace qv::shelvix
