/*
 * Finds the program's help folder, looks a keyword up in its pages and shows the page in a browser
 * window. A lookup reads the pages anew each time instead of keeping an index, so changed help
 * files take effect at once, at the cost of opening every page in the folder. The contents page
 * serves twice: its presence marks a folder as the help folder, and it is shown when a keyword has
 * no page. Callers reach the help through HelpProvider::instance(), which can be redirected to
 * another provider.
 */
#include "desktop/help_provider.h"

#include "core/app_info.h"
#include "platform/install_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

namespace qv {

namespace {

const QString ContentsPage = QStringLiteral("index.html");

// Which help folder the program found: off unless asked for (QT_LOGGING_RULES
// "qv.help.info=true"), for an administrator checking an installed copy.
Q_LOGGING_CATEGORY(lcHelp, "qv.help", QtWarningMsg)

HelpProvider *&installed()
{
    // Null means that no provider was installed, and instance() then uses the HTML one.
    static HelpProvider *provider = nullptr;
    return provider;
}

// Only the head of a page is looked at; the keywords stand there.
constexpr qint64 HeadBytes = 16 * 1024;

QStringList pageKeywords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString head = QString::fromUtf8(file.read(HeadBytes));
    // The tag must have `name` directly before `content`, both values in double quotes; letter
    // case does not matter. A tag cut off by the size limit before its closing quote does not
    // match.
    static const QRegularExpression meta(
        QStringLiteral(R"re(<meta\s+name\s*=\s*"keywords"\s+content\s*=\s*"([^"]*)")re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList keywords;
    // A page may carry several such tags, and their keywords are added together.
    auto it = meta.globalMatch(head);
    while (it.hasNext()) {
        for (const QString &k : it.next().captured(1).split(u';')) {
            const QString keyword = k.trimmed();
            // "Editor; ;Printing;" gives two keywords, because the blank pieces are dropped.
            if (!keyword.isEmpty())
                keywords << keyword;
        }
    }
    return keywords;
}

} // namespace

QHash<QString, QString> HelpKeywordIndex(const QString &helpFolder)
{
    QHash<QString, QString> index;
    // QDir takes an empty path as the current folder, whose pages must not be indexed as help.
    if (helpFolder.isEmpty())
        return index;
    const QDir dir(helpFolder);
    // Sorting by name settles which page comes first when two claim the same keyword. Subfolders
    // are not searched.
    const QStringList pages = dir.entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (const QString &page : pages) {
        const QString path = dir.absoluteFilePath(page);
        for (const QString &keyword : pageKeywords(path))
            if (!index.contains(keyword))
                index.insert(keyword, path);
    }
    return index;
}

QString HelpTopicPath(const QString &helpFolder, const QString &keyword)
{
    const QHash<QString, QString> index = HelpKeywordIndex(helpFolder);
    // The index keeps keywords as written, so a direct hash lookup would miss "document editor"
    // for "Document Editor"; the entries are compared one by one instead.
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        if (it.key().compare(keyword.trimmed(), Qt::CaseInsensitive) == 0)
            return it.value();
    return QString();
}

QString LocateHelpFolder()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    // The order is the order of preference: help beside the program wins over an installed copy,
    // and the source folder, present only when the build defines it, comes last.
    QStringList candidates = {programDir + QStringLiteral("/help"), InstalledHelpFolder(programDir)};
#ifdef QV_HELP_SOURCE_FOLDER
    candidates << QStringLiteral(QV_HELP_SOURCE_FOLDER);
#endif
    for (const QString &candidate : candidates) {
        // The folder alone is not enough. One without a contents page is passed over and the next
        // candidate is tried.
        const QFileInfo info(candidate + u'/' + ContentsPage);
        if (info.isFile()) {
            const QString folder = QDir::cleanPath(info.absolutePath());
            qCInfo(lcHelp).noquote() << "help folder" << folder;
            return folder;
        }
    }
    qCInfo(lcHelp).noquote() << "no help folder among" << candidates.join(QStringLiteral(", "));
    return QString();
}

HelpProvider &HelpProvider::instance()
{
    if (installed())
        return *installed();
    // Built only when first needed, so a program that installs its own provider beforehand does
    // not create it here.
    static HtmlHelpProvider html;
    return html;
}

void HelpProvider::setInstance(HelpProvider *provider)
{
    // Only the pointer is kept, so the provider must stay alive until another one or nullptr is
    // installed.
    installed() = provider;
}

HtmlHelpProvider::~HtmlHelpProvider()
{
    // The process-wide provider ends after the application object; by then the
    // window system is gone and the window is left to the end of the process.
    if (m_browser && QCoreApplication::instance())
        delete m_browser.data();
}

bool HtmlHelpProvider::showKeyword(const QString &helpFolder, const QString &keyword, QWidget *owner)
{
    Q_UNUSED(owner); // the help window stands beside the program, not over it
    QString page = HelpTopicPath(helpFolder, keyword);
    // Noted before `page` may be replaced by the contents page, so the caller still learns that
    // the keyword had no page of its own.
    const bool found = !page.isEmpty();
    if (!found) {
        const QString contents = QDir(helpFolder).absoluteFilePath(ContentsPage);
        if (helpFolder.isEmpty() || !QFileInfo(contents).isFile())
            return false;
        page = contents;
    }
    if (!m_browser) {
        m_browser = new QTextBrowser;
        m_browser->setObjectName(QStringLiteral("HelpWindow"));
        // Closing the window deletes it, which sets m_browser to null; the next lookup then builds
        // a new one.
        m_browser->setAttribute(Qt::WA_DeleteOnClose);
        // Links inside the help stay inside it; nothing is handed to other programs.
        m_browser->setOpenExternalLinks(false);
        m_browser->setOpenLinks(true);
        m_browser->resize(640, 520);
        // Connected before the first setSource(), so the first page sets the window title too. The
        // browser is also the receiver, so the connection and the captured pointer end with it.
        QObject::connect(m_browser.data(), &QTextBrowser::sourceChanged, m_browser.data(), [b = m_browser.data()] {
            const QString title = b->documentTitle();
            b->setWindowTitle((title.isEmpty() ? QString() : title + QStringLiteral(" - ")) + AppInfo::title()
                              + QStringLiteral(" Help"));
        });
    }
    // Set on every lookup because the reused window may be given a different help folder from the
    // last time.
    m_browser->setSearchPaths({helpFolder});
    m_browser->setSource(QUrl::fromLocalFile(page));
    m_browser->show();
    // A window that is already open may lie behind others; show() alone would not bring it
    // forward.
    m_browser->raise();
    m_browser->activateWindow();
    return found;
}

} // namespace qv
