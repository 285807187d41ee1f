#pragma once

#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QTextBrowser;

namespace qv::shelvix {

class FolderListView;

// Sent (synchronously) to the browser each time it shows a new page: the folder view of a
// folder, or none for a document. It is what a hook on the browser sees when the shell
// creates its view inside it.
class ShellViewCreatedEvent final : public QEvent
{
public:
    explicit ShellViewCreatedEvent(FolderListView *list);
    static QEvent::Type eventType();
    FolderListView *list() const { return m_list; }

private:
    FolderListView *m_list;
};

// The controls' browser: shows a folder through the folder view, an HTML or plain-text
// file in a text browser, and nothing else. Other documents are neither shown nor run:
// the page says so. Navigation happens at once, with the events a browser raises
// (BeforeNavigate2 may cancel it) and a back and forward history.
class WebBrowser final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString LocationName READ LocationName)
    Q_PROPERTY(QString LocationURL READ LocationURL)
    Q_PROPERTY(int ReadyState READ ReadyState)
public:
    enum class Page { None, Folder, Document, Blank, Notice };
    static constexpr int ReadyStateComplete = 4;
    static constexpr int ReadyStateLoading = 1;
    // Larger text files are not shown in the browser.
    static constexpr qint64 MaxDocumentBytes = 5 * 1024 * 1024;

    // `homeName`: the display name of the home folder.
    WebBrowser(QString homeName, QWidget *parent = nullptr);
    ~WebBrowser() override;

    Q_INVOKABLE void Navigate(const QString &url);
    Q_INVOKABLE void Navigate2(const QVariant &location);
    // False when there is no page to go to.
    Q_INVOKABLE bool GoBack();
    Q_INVOKABLE bool GoForward();
    Q_INVOKABLE void Stop();
    Q_INVOKABLE void Refresh2(int level = 0);

    QString LocationName() const { return m_locationName; }
    QString LocationURL() const { return m_locationUrl; }
    int ReadyState() const { return m_readyState; }

    Page page() const { return m_page; }
    // A document (or blank page) is shown rather than a folder.
    bool showsDocument() const { return m_page == Page::Document || m_page == Page::Blank || m_page == Page::Notice; }
    // The folder page and the document page; each is made when it is first needed (a
    // browser that shows no folder, or no document, never builds that page).
    FolderListView *listView() { return folderPage(); }
    QTextBrowser *documentView() { return documentPage(); }
    bool canGoBack() const { return !m_back.isEmpty(); }
    bool canGoForward() const { return !m_forward.isEmpty(); }

    // The display name a location gets.
    QString displayNameOf(const QString &location) const;
    // The notice of a folder that exists but cannot be listed.
    static QString UnreadableFolderText(const QString &path);

Q_SIGNALS:
    void BeforeNavigate2(const QString &url, bool &cancel);
    void NavigateComplete2(const QString &url);
    void DownloadBegin();
    void ProgressChange(int progress, int maximum);
    void StatusTextChange(const QString &text);
    void CommandStateChange(int command, bool enable);
    void GotFocus();

private:
    enum class HistoryMove { Push, None };
    FolderListView *folderPage();
    QTextBrowser *documentPage();
    bool load(const QString &url, HistoryMove move);
    void showNotice(const QString &text);
    // Shows a share location through the host's lister; the list when it is a folder.
    // The host's calls wait with events running; when the browser was deleted or sent
    // elsewhere meanwhile, `overtaken` is set and nothing more of the browser is touched.
    FolderListView *loadShareLocation(const QString &url, bool &overtaken);
    void reportStatus();
    void onFocusChanged(QWidget *old, QWidget *now);

    QString m_homeName;
    QStackedLayout *m_stack;
    FolderListView *m_list = nullptr;
    QTextBrowser *m_document = nullptr;
    QLabel *m_notice;
    Page m_page = Page::None;
    QString m_locationName;
    QString m_locationUrl;
    int m_readyState = ReadyStateComplete;
    QStringList m_back;
    QStringList m_forward;
    // Counts the loads started: a share load that returns to another count is stale.
    quint64 m_loads = 0;
};

} // namespace qv::shelvix
