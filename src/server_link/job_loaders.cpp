#include "server_link/job_loaders.h"

#include "core/common_helpers.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "platform/qv_error.h"
#include "core/settings_store.h"
#include "platform/ansi_codec.h"
#include "platform/share_backend.h"
#include "server_link/job_list_model.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/logon_session.h"
#include "server_link/queue_request.h"
#include "server_link/server_files.h"
#include "server_link/server_paths.h"
#include "server_link/wait_cursor.h"

#include <QPointer>
#include <QSet>


namespace qv {

namespace {

QString &lastJobListFolder()
{
    static QString folder;
    return folder;
}

// Counts the listings started. A share call lets timers run; a listing that finds a
// newer one ran meanwhile leaves the list to it, or the rows of two folders would mix
// and its end would drop the rows the newer one had read.
quint64 &jobListings()
{
    static quint64 count = 0;
    return count;
}

const QString JobInfoFileName = QStringLiteral("Info.pmi");

void addTreeNode(JobTreeModel &tree, const QString &parentKey, const QString &key, const QString &text,
                 const QString &image)
{
    if (!tree.addNode(parentKey, key, text, image))
        throw QvError(QStringLiteral("Element not found"), 35601);
}

// Splits text into lines at CR LF, CR or LF; a line end at the very end makes no
// empty last line.
template<typename F>
void forEachLine(const QString &text, F &&f)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    const QChar *data = text.constData();
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        f(QStringView(data + start, end - start));
        if (end < n && data[end] == u'\r' && end + 1 < n && data[end + 1] == u'\n')
            end += 2;
        else
            end += 1;
        start = end;
    }
}

// One job's Info.pmi at the server path `path`; the share matches its name ignoring
// case. Nothing when it is missing, cannot be read or is no regular file.
std::optional<QByteArray> readJobInfoBytes(const QString &path)
{
    try {
        return ServerFiles::read(path, MaxJobInfoBytes);
    } catch (const QvError &) {
        return std::nullopt;
    }
}

// Adds or updates the row of the job an Info.pmi describes.
void addJobInfo(JobListModel &list, const QByteArray &bytes)
{
    const int columns = list.columnCount();
    QStringList values(columns);
    int lines = 0;
    forEachLine(AnsiCodec::instance().decode(bytes), [&](QStringView line) {
        ++lines;
        const qsizetype dot = line.indexOf(u'.');
        if (dot < 0 || lines > columns)
            return;
        const qsizetype colon = line.indexOf(u':');
        values[lines - 1] = colon >= 0 ? line.mid(colon + 2).toString() : QString();
        list.setHeaderText(lines - 1, line.left(dot).toString());
    });

    if (lines <= 5 || columns < 2)
        return;
    const QString key = values[1] + u'-' + values[0];
    int row = list.rowOfKey(key);
    if (row < 0)
        row = list.addRow(key, values[0], JobNode::TaskImage);
    for (int c = 1; c < columns; ++c)
        list.setText(row, c, values[c]);
    const QString status = columns > 2 ? values[2] : QString();
    list.setRed(row, status.contains(QLatin1String(" > ")) || status.contains(u'-'));
    list.setMarked(row, true);
}

// User nodes whose folder is being scanned, per view. The scan lets pending events run
// after every folder; a click on the same node arriving then must not start a second
// scan, whose end would clear the marks the first one still counts on and so make it
// drop the folders it had already seen.
QSet<QString> &scansInProgress()
{
    static QSet<QString> keys;
    return keys;
}

class ScanScope
{
public:
    ScanScope(const JobMonitorView &view, const QString &key)
        : m_id(QString::number(quintptr(&view), 16) + u'|' + key)
    {
        m_owner = !scansInProgress().contains(m_id);
        if (m_owner)
            scansInProgress().insert(m_id);
    }
    ~ScanScope()
    {
        if (m_owner)
            scansInProgress().remove(m_id);
    }
    ScanScope(const ScanScope &) = delete;
    ScanScope &operator=(const ScanScope &) = delete;

    // False when a scan of the same node is already running further up the stack.
    bool owner() const { return m_owner; }

private:
    QString m_id;
    bool m_owner = false;
};

QString objectCountText(const JobListModel &list)
{
    return QString::number(list.rowCount()) + QStringLiteral(" object(s)");
}

} // namespace

QString LastJobListFolder()
{
    return lastJobListFolder();
}

void setLastJobListFolder(const QString &folder)
{
    lastJobListFolder() = folder;
}

QString JobServerKey(const QString &server, const QString &domain)
{
    const QString root = IsLocalComputer(server) ? LocalServerPrefix + u'\\' : ShareRoot(server);
    return (root + domain + u'\\').toUpper();
}

QString JobUserKey(const QString &server, const QString &domain, const QString &user)
{
    return (JobServerKey(server, domain) + user + u'\\').toUpper();
}

bool ExpJobs()
{
    JobMonitorView *view = JobMonitorView::instance();
    return view ? ExpJobs(*view) : true;
}

bool ExpJobs(JobMonitorView &view)
{
    try {
        JobTreeModel &tree = view.jobTree();
        const RegSettingsTable profiles = GetAllRegSettings(RegSection::Profiles);
        for (const RegValue &profile : profiles) {
            if (profile.name.isEmpty())
                continue;
            QString server, domain, user;
            if (SplitProfile(profile.name, server, domain, user) != QLatin1String("True"))
                continue; // not a logon profile: nothing to show for it
            // Every part becomes a folder name on the server: a part that could step
            // out of the queue share is not listed.
            if (!isValidPathComponent(server) || !isValidPathComponent(domain) || !isValidPathComponent(user))
                continue;

            const QString serverKey = JobServerKey(server, domain);
            if (!tree.exists(serverKey)) {
                addTreeNode(tree, JobTreeModel::RootKey, serverKey, server + u'(' + domain + u')',
                            JobNode::ServerImage);
                tree.setTag(serverKey, JobNode::ServerTag);
                tree.sortChildren(serverKey);
            }
            const QString userKey = JobUserKey(server, domain, user);
            if (!tree.exists(userKey)) {
                addTreeNode(tree, serverKey, userKey, user, JobNode::UserImage);
                tree.setTag(userKey, JobNode::UserTag);
                tree.sortChildren(userKey);
            }
        }
        return true;
    } catch (const QvError &e) {
        showMessage(QStringLiteral("Error detected on \"ExpJobs\" function!") + u'\n' + e.description());
        return false;
    }
}

void ExpandJobUser(const QString &key, int flag)
{
    if (JobMonitorView *view = JobMonitorView::instance())
        ExpandJobUser(*view, key, flag);
}

void ExpandJobUser(JobMonitorView &view, const QString &key, int flag)
{
    JobTreeModel &tree = view.jobTree();
    if (!tree.exists(key) || tree.tag(key) != JobNode::UserTag)
        return;
    const ScanScope scan(view, key);
    if (!scan.owner())
        return;
    // The share call and the pauses let events run: the monitor may be closed meanwhile
    // (its tree goes with it).
    const QPointer<JobTreeModel> alive(&tree);
    WaitCursor wait;
    letEventsRun();
    if (!alive || !tree.exists(key))
        return;
    tree.sortChildren(key);

    if (flag == 0) {
        const QString folder = ResolveLocalServerPath(key, true);
        QStringList names;
        try {
            names = ServerFiles::subFolders(folder);
        } catch (const QvError &) {
            // An unreadable folder lists nothing: its task nodes go below.
        }
        if (!alive || !tree.exists(key))
            return;
        for (const QString &name : names) {
            const QString taskKey = (folder + name).toUpper();
            if (!tree.exists(taskKey)) {
                if (!tree.addNode(key, taskKey, name, JobNode::TaskImage))
                    continue;
                tree.setTag(taskKey, JobNode::TaskTag);
            }
            tree.setMarked(taskKey, true);
            letEventsRun();
            if (!alive || !tree.exists(key))
                return; // the user node (or the whole tree) went away while events ran
        }
    }

    tree.sortChildren(key);
    const QStringList children = tree.childKeys(key);
    QStringList removal;
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (tree.isMarked(*it))
            tree.setMarked(*it, false);
        else
            removal << *it;
    }
    for (const QString &k : removal)
        tree.removeNode(k);
}

bool ListJobsOfProject(const QString &folder)
{
    JobMonitorView *view = JobMonitorView::instance();
    return view ? ListJobsOfProject(*view, folder) : false;
}

bool ListJobsOfProject(JobMonitorView &view, const QString &folder)
{
    JobListModel &list = view.jobList();
    MainWindowPort *window = MainWindowPort::instance();
    // Each share call waits with events running: the monitor may be closed (its models
    // go with it) or list again meanwhile. Either way this listing stops at once and
    // touches nothing more.
    const QPointer<JobListModel> alive(&list);
    const quint64 listing = ++jobListings();
    const auto overtaken = [&] { return !alive || listing != jobListings(); };
    bool result = false;
    try {
        if (window)
            window->SetLText(QString());
        list.setSortingEnabled(false);
        if (folder != lastJobListFolder())
            list.clear();

        const std::optional<ShareEntry> entry = ShareBackend::instance().stat(folder);
        if (overtaken())
            return false;
        if (entry) {
            const QStringList names =
                entry->kind == ShareEntry::Kind::Folder ? ServerFiles::subFolders(folder) : QStringList();
            if (overtaken())
                return false;
            const QString base = folder.endsWith(u'\\') ? folder : folder + u'\\';
            // Read in groups: the share may fetch a group of small files at once.
            constexpr qsizetype Together = 64;
            for (qsizetype first = 0; first < names.size(); first += Together) {
                QStringList paths;
                for (const QString &name : names.mid(first, Together))
                    paths << base + name + u'\\' + JobInfoFileName;
                const QList<std::optional<QByteArray>> infos = ShareBackend::instance().readEach(paths, MaxJobInfoBytes);
                if (overtaken())
                    return false;
                for (const std::optional<QByteArray> &info : infos)
                    if (info)
                        addJobInfo(list, *info);
            }
            lastJobListFolder() = folder;
            result = true;
        } else {
            view.stopRefreshTimer();
            list.clear();
        }
        list.dropUnmarked();
        list.sortBy(1, Qt::DescendingOrder);
        list.setSortingEnabled(true);
        view.setObjectCountText(objectCountText(list));
    } catch (const QvError &) {
        if (overtaken())
            return false;
        list.clear();
        view.setObjectCountText(objectCountText(list));
        result = false;
    }
    if (window)
        window->LoadNoItems(view.selectedNodeKey(), false);
    return result;
}

void ReadJobInfoFile(const QString &path)
{
    if (JobMonitorView *view = JobMonitorView::instance())
        ReadJobInfoFile(*view, path);
}

void ReadJobInfoFile(JobMonitorView &view, const QString &path)
{
    const QPointer<JobListModel> list(&view.jobList());
    const std::optional<QByteArray> info = readJobInfoBytes(path);
    if (list && info) // the monitor may have closed while the file was read
        addJobInfo(*list, *info);
}

QString ServerUserOfNode(const QString &fullPath, QString &server, QString &domain)
{
    JobMonitorView *view = JobMonitorView::instance();
    return view ? ServerUserOfNode(*view, fullPath, server, domain) : QStringLiteral("Err");
}

QString ServerUserOfNode(JobMonitorView &view, const QString &fullPath, QString &server, QString &domain)
{
    const QString err = QStringLiteral("Err");
    const JobTreeModel &tree = view.jobTree();
    if (!tree.exists(JobTreeModel::RootKey))
        return err;
    QString path = fullPath;
    if (!path.endsWith(u'\\'))
        path += u'\\';
    const qsizetype start = tree.fullPath(JobTreeModel::RootKey).size() + 1;
    if (start > path.size())
        return err;
    const qsizetype open = path.indexOf(u'(', start);
    if (open < 0)
        return err;
    server = path.mid(start, open - start);
    const qsizetype close = path.indexOf(u')', open + 1);
    if (close < 0)
        return err;
    domain = path.mid(open + 1, close - open - 1);
    const qsizetype userStart = close + 2;
    const qsizetype slash = userStart <= path.size() ? path.indexOf(u'\\', userStart) : -1;
    if (slash < 0)
        return err;
    return path.mid(userStart, slash - userStart);
}

bool TreeNodeExists(const QString &key)
{
    JobMonitorView *view = JobMonitorView::instance();
    return view && view->jobTree().exists(key);
}

bool JobListItemExists(const QString &key)
{
    JobMonitorView *view = JobMonitorView::instance();
    return view && view->jobList().hasKey(key);
}

bool OpenedFileItemExists(const QString &key)
{
    MainWindowPort *window = MainWindowPort::instance();
    return window && window->OpenedFileItemExists(key);
}

} // namespace qv
