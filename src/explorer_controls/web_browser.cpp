/*
 * Shows one location at a time on one of three stacked pages: a folder list, a text document or a
 * notice. Every navigation, including history moves and most refreshes, goes through load, which
 * asks BeforeNavigate2, picks the page, records the location and then raises the completion
 * events. Share locations take a detour through the host's lister, whose calls can run events, so
 * a newer load or the deletion of the browser may overtake them. The location, the page kind and
 * the two history lists are the state that the methods share.
 */
#include "explorer_controls/web_browser.h"

#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/library_hooks.h"
#include "explorer_controls/shell_helpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeDatabase>
#include <QPointer>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QUrl>

namespace qv::shelvix {

ShellViewCreatedEvent::ShellViewCreatedEvent(FolderListView *list)
    : QEvent(eventType())
    , m_list(list)
{
}

// The number is registered once and kept, since each call of registerEventType would give another
// one and receivers could no longer recognise the event.
QEvent::Type ShellViewCreatedEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

WebBrowser::WebBrowser(QString homeName, QWidget *parent)
    : QWidget(parent)
    , m_homeName(std::move(homeName))
    , m_stack(new QStackedLayout(this))
    , m_notice(new QLabel(this))
{
    setObjectName(QStringLiteral("WebBrowser1"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_notice->setObjectName(QStringLiteral("NoticePage"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    // Notices quote paths and file names, so markup characters in a name must show as they are and
    // not be read as rich text.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setAutoFillBackground(true);
    m_notice->setBackgroundRole(QPalette::Base);
    m_stack->addWidget(m_notice);
    // The notice is in front from the start, but m_page stays None until the first load, so
    // Refresh2 does nothing before then.
    m_stack->setCurrentWidget(m_notice);
    connect(qApp, &QApplication::focusChanged, this, &WebBrowser::onFocusChanged);
}

FolderListView *WebBrowser::folderPage()
{
    if (m_list)
        return m_list;
    // The pages keep their order in the stack: the folder, the document, the notice.
    m_list = new FolderListView(this);
    m_stack->insertWidget(0, m_list);
    connect(m_list, &FolderListView::itemActivated, this, [this](int row) {
        // The shell's default for a folder is to open it in place; documents go to the
        // owner's open command, which never runs programs.
        if (m_list->model()->isFolder(row))
            Navigate(m_list->model()->filePath(row));
    });
    connect(m_list, &FolderListView::reloaded, this, [this] {
        // A folder that could be read before but not now shows the notice, through a
        // navigation of its own so that the status bar is cleared as for any other.
        if (m_page == Page::Folder && !m_list->model()->isReadable())
            load(m_locationUrl, HistoryMove::None);
        else
            reportStatus();
    });
    return m_list;
}

QTextBrowser *WebBrowser::documentPage()
{
    if (m_document)
        return m_document;
    m_document = new QTextBrowser(this);
    m_document->setObjectName(QStringLiteral("DocumentView"));
    // Taking the notice's index puts the document just before it, whether or not the folder page
    // exists yet. A folder page made later goes in at 0 and so still comes first.
    m_stack->insertWidget(m_stack->indexOf(m_notice), m_document);
    // Links inside a shown page come back here as navigations, never to other programs.
    m_document->setOpenLinks(false);
    m_document->setOpenExternalLinks(false);
    // A relative link is resolved against the directory of the shown file: "img/a.html" in
    // /home/u/doc/index.html leads to /home/u/doc/img/a.html. Absolute links that are not local
    // files match neither branch and do nothing.
    connect(m_document, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.isLocalFile())
            Navigate(url.toLocalFile());
        else if (url.isRelative() && IsPathLocation(m_locationUrl))
            Navigate(QFileInfo(m_locationUrl).dir().filePath(url.path()));
    });
    return m_document;
}

WebBrowser::~WebBrowser()
{
    // The pages are destroyed after this object has stopped being a WebBrowser; a page
    // giving up the focus then must not reach onFocusChanged.
    disconnect(qApp, &QApplication::focusChanged, this, &WebBrowser::onFocusChanged);
}

// The order of the tests matters: the home folder would otherwise get its plain directory name,
// and "/" would get an empty one from fileName. An ordinary path such as /home/u/docs becomes
// "docs", and a location that is no path is its own name.
QString WebBrowser::displayNameOf(const QString &location) const
{
    if (!IsPathLocation(location))
        return location;
    const QString path = NormalizedLocation(location);
    if (IsShareLocation(path))
        return NameAfterLastBackslash(path);
    if (path == QDir::homePath())
        return m_homeName;
    if (path == QLatin1String("/"))
        return QStringLiteral("File System");
    return QFileInfo(path).fileName();
}

void WebBrowser::Navigate(const QString &url)
{
    load(url, HistoryMove::Push);
}

// Byte arrays are read as UTF-8. Empty text is dropped here, before BeforeNavigate2 is raised.
void WebBrowser::Navigate2(const QVariant &location)
{
    const QString text = location.typeId() == QMetaType::QByteArray ? QString::fromUtf8(location.toByteArray())
                                                                     : location.toString();
    if (!text.isEmpty())
        Navigate(text);
}

// With A and B behind and C shown, this loads B, leaves A behind and puts C in front. The lists
// change only after load succeeds, so a cancelled move leaves the history intact. It still returns
// true then, because false means only that there was no page to go to.
bool WebBrowser::GoBack()
{
    if (m_back.isEmpty())
        return false;
    const QString target = m_back.last();
    // Copied now because load replaces m_locationUrl.
    const QString from = m_locationUrl;
    // A false answer can also mean that this browser was deleted during a share load, so no member
    // may be touched on this path.
    if (!load(target, HistoryMove::None))
        return true;
    m_back.removeLast();
    m_forward.append(from);
    // Command 1 is forward and 2 is back. load raises these only for pushed navigations, so a
    // history move does it here, once both lists are right.
    Q_EMIT CommandStateChange(1, canGoForward());
    Q_EMIT CommandStateChange(2, canGoBack());
    return true;
}

// The mirror of GoBack, with the same rules for a cancelled or overtaken load.
bool WebBrowser::GoForward()
{
    if (m_forward.isEmpty())
        return false;
    const QString target = m_forward.last();
    const QString from = m_locationUrl;
    if (!load(target, HistoryMove::None))
        return true;
    m_forward.removeLast();
    m_back.append(from);
    Q_EMIT CommandStateChange(1, canGoForward());
    Q_EMIT CommandStateChange(2, canGoBack());
    return true;
}

void WebBrowser::Stop()
{
    // Pages load at once: there is nothing under way to stop.
    m_readyState = ReadyStateComplete;
}

void WebBrowser::Refresh2(int)
{
    switch (m_page) {
    case Page::Folder:
        m_list->reload(); // reports the new status, or the notice, when it is done
        break;
    case Page::Document:
    case Page::Notice:
        // Runs the whole navigation again without a history entry, so a notice about a missing
        // folder gives way to the folder once it exists.
        load(m_locationUrl, HistoryMove::None);
        break;
    default:
        break;
    }
}

QString WebBrowser::UnreadableFolderText(const QString &path)
{
    return QStringLiteral("The folder \"%1\" cannot be read.").arg(path);
}

void WebBrowser::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_stack->setCurrentWidget(m_notice);
    m_page = Page::Notice;
}

// Returns false when a listener cancels or a share load is overtaken. A location that cannot be
// shown still counts as a success: it gets a notice, becomes the current location and enters the
// history.
bool WebBrowser::load(const QString &urlIn, HistoryMove move)
{
    bool cancel = false;
    // Asked before any state changes, so a cancelled navigation leaves page, location and ready
    // state alone. Listeners answer through the reference, so they must be connected directly, not
    // queued.
    Q_EMIT BeforeNavigate2(urlIn, cancel);
    if (cancel)
        return false;
    Q_EMIT DownloadBegin();
    // Makes any share load still waiting further up the call stack stale.
    ++m_loads;
    m_readyState = ReadyStateLoading;
    const QString from = m_locationUrl;
    const QString url = NormalizedLocation(urlIn);
    FolderListView *createdList = nullptr;
    if (url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        m_notice->clear();
        m_stack->setCurrentWidget(m_notice);
        m_page = Page::Blank;
    } else if (IsShareLocation(url)) {
        bool overtaken = false;
        createdList = loadShareLocation(url, overtaken);
        // The browser may no longer exist here, so return without touching a member; if it does
        // exist, the newer load has set its state.
        if (overtaken)
            return false;
    } else if (!IsPathLocation(url)) {
        showNotice(QStringLiteral("\"%1\" is not a folder or file of this computer.").arg(urlIn));
    } else {
        const QFileInfo info(url);
        // Must come before the plain isDir branch, which would take an unreadable folder too. The
        // list is detached from its old folder only if it was ever built.
        if (info.isDir() && !FolderListModel::CanListFolder(url)) {
            // No permission or a dropped share: say so, not an empty folder.
            if (m_list)
                m_list->setFolder(QString());
            showNotice(UnreadableFolderText(url));
        } else if (info.isDir()) {
            FolderListView *list = folderPage();
            list->setFolder(url);
            m_stack->setCurrentWidget(list);
            m_page = Page::Folder;
            createdList = list;
        } else if (!info.exists()) {
            showNotice(QStringLiteral("The folder or file \"%1\" cannot be found.").arg(url));
        } else {
            static const QMimeDatabase mimes;
            const QMimeType type = mimes.mimeTypeForFile(info);
            // Every text type inherits text/plain, HTML among them, so both flags can be true and
            // html has to be tested first when the content is set. Source files usually show as
            // plain text for the same reason.
            const bool html = type.inherits(QStringLiteral("text/html"))
                || type.inherits(QStringLiteral("application/xhtml+xml"));
            const bool text = type.inherits(QStringLiteral("text/plain"));
            if ((html || text) && info.size() <= MaxDocumentBytes) {
                QFile file(url);
                if (file.open(QIODevice::ReadOnly)) {
                    // The size was checked before opening; the limit here still bounds the read if
                    // the file has grown since.
                    const QByteArray bytes = file.read(MaxDocumentBytes);
                    QTextBrowser *document = documentPage();
                    document->clear();
                    if (html)
                        document->setHtml(QString::fromUtf8(bytes));
                    else
                        document->setPlainText(QString::fromUtf8(bytes));
                    m_stack->setCurrentWidget(document);
                    m_page = Page::Document;
                } else {
                    showNotice(QStringLiteral("\"%1\" cannot be read.").arg(url));
                }
            } else {
                showNotice(QStringLiteral("\"%1\" is not shown here. Use Open to open it with its application.")
                               .arg(info.fileName()));
            }
        }
    }
    // Set for notices as well, which lets Refresh2 try the same location again.
    m_locationUrl = url;
    m_locationName = displayNameOf(url);
    // The first navigation has nothing to go back to, and loading the current location again adds
    // no entry. Going from A to B adds A to the back list and drops whatever lay forward.
    if (move == HistoryMove::Push && !from.isEmpty() && from != url) {
        m_back.append(from);
        m_forward.clear();
    }
    // The hook on the browser learns of the new view before the navigation completes.
    ShellViewCreatedEvent created(createdList);
    // Sent and not posted, because the event is a local object. Its list is null unless a folder
    // is shown.
    QCoreApplication::sendEvent(this, &created);
    m_readyState = ReadyStateComplete;
    Q_EMIT ProgressChange(1, 1);
    Q_EMIT NavigateComplete2(url);
    if (move == HistoryMove::Push) {
        Q_EMIT CommandStateChange(1, canGoForward());
        Q_EMIT CommandStateChange(2, canGoBack());
    }
    reportStatus();
    return true;
}

// Returns the list only when a folder is shown; documents and notices are put up here too but
// return null. After each host call gone() must be asked before any member is used.
FolderListView *WebBrowser::loadShareLocation(const QString &url, bool &overtaken)
{
    const QPointer<WebBrowser> alive(this);
    const quint64 load = m_loads;
    const auto gone = [&] {
        // The pointer is tested first so that m_loads is not read from a deleted browser. If this
        // is load 7 and a nested Navigate starts load 8, the counts differ and this one stops.
        overtaken = !alive || load != m_loads;
        return overtaken;
    };
    // A server's share is listed and read by the host, over its own connection.
    FolderListView *list = folderPage();
    const bool listed = list->setFolder(url);
    if (gone())
        return nullptr;
    if (listed) {
        m_stack->setCurrentWidget(list);
        m_page = Page::Folder;
        return list;
    }
    list->setFolder(QString());
    FolderListingProvider *provider = LibraryHooks::listing();
    // Listing failed, so stat tells a file from an unreadable folder. Without a provider there is
    // no entry, and the location is reported as not found.
    const std::optional<ListedEntry> entry = provider ? provider->stat(url) : std::nullopt;
    if (gone())
        return nullptr;
    if (!entry) {
        showNotice(QStringLiteral("The folder or file \"%1\" cannot be found.").arg(url));
        return nullptr;
    }
    if (entry->kind == ListedEntry::Kind::Folder) {
        showNotice(QStringLiteral("The folder \"%1\" cannot be read.").arg(url));
        return nullptr;
    }
    static const QMimeDatabase mimes;
    // Matches by file name only, since the content is on the server and has not been read yet.
    const QMimeType type = mimes.mimeTypeForFile(entry->name, QMimeDatabase::MatchExtension);
    const bool html = type.inherits(QStringLiteral("text/html")) || type.inherits(QStringLiteral("application/xhtml+xml"));
    const bool text = type.inherits(QStringLiteral("text/plain"));
    if (!(html || text) || entry->kind != ListedEntry::Kind::File || entry->size > MaxDocumentBytes) {
        showNotice(QStringLiteral("\"%1\" is not shown here. Use Open to open it with its application.").arg(entry->name));
        return nullptr;
    }
    const std::optional<QByteArray> bytes = provider->read(url, MaxDocumentBytes);
    if (gone())
        return nullptr;
    if (!bytes) {
        showNotice(QStringLiteral("\"%1\" cannot be read.").arg(url));
        return nullptr;
    }
    QTextBrowser *document = documentPage();
    document->clear();
    if (html)
        document->setHtml(QString::fromUtf8(*bytes));
    else
        document->setPlainText(QString::fromUtf8(*bytes));
    m_stack->setCurrentWidget(document);
    m_page = Page::Document;
    return nullptr;
}

// The count goes out first and the size second, both through the same signal. Other pages send
// nothing.
void WebBrowser::reportStatus()
{
    if (m_page != Page::Folder)
        return;
    Q_EMIT StatusTextChange(m_list->countText());
    Q_EMIT StatusTextChange(m_list->sizeText());
}

void WebBrowser::onFocusChanged(QWidget *old, QWidget *now)
{
    // isAncestorOf does not count the widget itself, hence the separate comparison. Focus moving
    // between the browser's own pages is inside both before and after, so GotFocus is raised only
    // on entry from elsewhere.
    const bool inside = now && (now == this || isAncestorOf(now));
    const bool wasInside = old && (old == this || isAncestorOf(old));
    if (inside && !wasInside)
        Q_EMIT GotFocus();
}

} // namespace qv::shelvix
