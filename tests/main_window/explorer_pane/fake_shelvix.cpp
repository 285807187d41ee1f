/*
 * Plays the explorer and folder controls for a host, running navigation and file commands on real
 * directories. The host's calls arrive at invoke(), which checks that the member exists for that
 * kind of call and then works on the history, the selection or the disk. Both views keep a history
 * list with an index to the current place, and report a finished navigation to the sink before the
 * call returns. In the explorer, a selection in the tree starts a navigation, and the navigation
 * moves the tree along silently, so the two do not call each other in a circle.
 */
#include "fake_shelvix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace qv::test {

using namespace shelvix;

void FakeFolderTree::setSelectedFolder(const QString &folder)
{
    // Selecting the folder already shown raises nothing and so adds no second history entry.
    if (folder == m_selected)
        return;
    // Stored before the callback, so that code running inside it already reads the new folder.
    m_selected = folder;
    if (onSelect)
        onSelect(folder);
}

// ---- explorer view ---------------------------------------------------------------------

FakeExplorerView::FakeExplorerView(QWidget *parent)
    : m_widget(new QWidget(parent))
{
    tree.onSelect = [this](const QString &folder) {
        // A path that is no directory stays as the tree's selection, but the explorer does not
        // move.
        if (QFileInfo(folder).isDir())
            navigate(folder);
    };
}

FakeExplorerView::~FakeExplorerView()
{
    // The parent may have deleted the widget already. The QPointer is then null and the delete
    // does nothing.
    delete m_widget.data();
}

QWidget *FakeExplorerView::widget()
{
    return m_widget;
}

QStringList FakeExplorerView::items() const
{
    QStringList paths;
    // Before the first navigation there is no folder, and QDir with an empty path would list the
    // working directory.
    if (m_current.isEmpty())
        return paths;
    // Read from disk on every call, so files that tests or commands add or remove show at once.
    // Row numbers hold only for the listing they came from.
    const QFileInfoList entries = QDir(m_current).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &info : entries)
        paths << info.absoluteFilePath();
    return paths;
}

// Replaces the selection with the row numbers of the matching file names. Names not in the folder
// are ignored.
void FakeExplorerView::select(const QStringList &names)
{
    m_selected.clear();
    const QStringList all = items();
    for (int i = 0; i < all.size(); ++i)
        if (names.contains(QFileInfo(all.at(i)).fileName()))
            m_selected << i;
}

void FakeExplorerView::focusTree()
{
    // Set before the event, so a handler that asks for ActiveTree gets the new state.
    m_treeActive = true;
    if (m_sink)
        m_sink->fire(ExplorerViewEvent::TreeGotFocus, {});
}

void FakeExplorerView::focusList()
{
    m_treeActive = false;
    if (m_sink)
        m_sink->fire(ExplorerViewEvent::ListGotFocus, {});
}

void FakeExplorerView::navigate(const QString &path)
{
    // Drops the entries ahead of the current one. With history A, B, C and m_at 0 after going back
    // twice, navigating to D leaves A, D and m_at 1.
    if (m_at + 1 < m_history.size())
        m_history.erase(m_history.begin() + m_at + 1, m_history.end());
    m_history << path;
    m_at = int(m_history.size()) - 1;
    m_current = path;
    // The rows belonged to the previous folder and would point at unrelated entries here.
    m_selected.clear();
    // follow() instead of setSelectedFolder(), whose callback would lead back here and record the
    // path twice.
    tree.follow(path);
    fireNavigateComplete();
}

void FakeExplorerView::fireNavigateComplete()
{
    if (m_sink)
        m_sink->fire(ExplorerViewEvent::NavigateComplete, {QFileInfo(m_current).fileName(), m_current});
}

// The paths a file command acts on: the current folder itself while the tree has the focus,
// otherwise the selected rows. Rows beyond the end are skipped, because the folder may have shrunk
// since the selection was made.
QStringList FakeExplorerView::targets() const
{
    if (m_treeActive)
        return {m_current};
    QStringList paths;
    const QStringList all = items();
    for (int i : m_selected)
        if (i < all.size())
            paths << all.at(i);
    return paths;
}

bool FakeExplorerView::runVerb(const QString &caption)
{
    // Recorded before the lookup, so captions that match nothing appear too.
    exProcCalls << caption;
    const int index = captions.indexOf(caption);
    if (index < 0)
        return false; // no item with that caption: nothing runs
    // The caption's position selects the verb: "&Delete" is at index 3 and gives "delete". A test
    // that changes the captions must keep their order and add none.
    const QString verb = QStringList{QStringLiteral("cut"), QStringLiteral("copy"), QStringLiteral("paste"),
                                     QStringLiteral("delete"), QStringLiteral("properties")}.at(index);
    if (verb == QLatin1String("copy") || verb == QLatin1String("cut")) {
        // Copy and cut only remember paths; the disk changes at paste.
        m_clipboard = targets();
        m_cut = verb == QLatin1String("cut");
    } else if (verb == QLatin1String("paste")) {
        // Always into the tree's folder.
        for (const QString &source : std::as_const(m_clipboard)) {
            const QString target = QDir(m_current).filePath(QFileInfo(source).fileName());
            // QFile::copy does not overwrite, so if the target exists a cut file stays where it
            // is. Folders are skipped.
            if (QFileInfo(source).isFile() && QFile::copy(source, target) && m_cut)
                QFile::remove(source);
        }
        // Cut files can be pasted once, copied ones again and again.
        if (m_cut)
            m_clipboard.clear();
    } else if (verb == QLatin1String("delete")) {
        // The paths are collected before the first removal, so the rows cannot shift during the
        // loop.
        for (const QString &path : targets()) {
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
        m_selected.clear();
    } else {
        propertiesOf << targets();
    }
    return true;
}

DispResult FakeExplorerView::invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result)
{
    // The kind counts as well: a put on a member that can only be read, for example, is not found
    // and leaves no trace in calls.
    const MemberInfo *info = findMember(ExplorerViewMembers, member, kind);
    if (!info)
        return DispResult::MemberNotFound;
    calls << QLatin1String(info->name);
    QVariant answer;
    namespace M = ExplorerViewMember;
    switch (member) {
    case M::FolderTreeview:
        answer = QVariant::fromValue<QObject *>(&tree);
        break;
    case M::SelectedFolder:
        // A missing argument reads as an invalid QVariant, here an empty string.
        if (kind == InvokeKind::PropertyPut)
            tree.setSelectedFolder(args.value(0).toString());
        else
            answer = tree.SelectedFolder();
        break;
    case M::View:
        if (kind == InvokeKind::PropertyPut) {
            const int v = args.value(0).toInt();
            // A mode outside 0 to 3 is ignored, yet the call still returns Ok.
            if (v >= 0 && v <= 3)
                view = v;
        } else {
            answer = view;
        }
        break;
    case M::NavigateTo: {
        const QString to = args.value(0).toString();
        if (QFileInfo(to).isDir())
            navigate(QFileInfo(to).absoluteFilePath());
        break;
    }
    case M::NavigateBack:
        // Back and forward move only the index and bypass navigate(), which would cut off the
        // entries ahead.
        if (m_at > 0) {
            m_current = m_history.at(--m_at);
            tree.follow(m_current);
            fireNavigateComplete();
        }
        break;
    case M::NavigateForward:
        if (m_at + 1 < m_history.size()) {
            m_current = m_history.at(++m_at);
            tree.follow(m_current);
            fireNavigateComplete();
        }
        break;
    case M::CanNavigateBack:
        answer = m_at > 0;
        break;
    case M::CanNavigateForward:
        answer = m_at + 1 < m_history.size();
        break;
    case M::InWebView:
        answer = inWebView;
        break;
    case M::LVItemCount:
        answer = int(items().size());
        break;
    case M::LVIfSelected:
        answer = m_selected.contains(args.value(0).toInt());
        break;
    case M::LVGetPath:
        // A row out of range gives an empty string.
        answer = items().value(args.value(0).toInt());
        break;
    case M::LVSelectAll:
        m_selected.clear();
        for (int i = 0; i < items().size(); ++i)
            m_selected << i;
        break;
    case M::ActiveTree:
        answer = m_treeActive;
        break;
    case M::ExProc:
        answer = runVerb(args.value(0).toString());
        break;
    default:
        break;
    }
    // The caller may pass null when it wants no result. After a put the answer is an invalid
    // QVariant.
    if (result)
        *result = answer;
    return DispResult::Ok;
}

// ---- folder view -------------------------------------------------------------------------

FakeFolderView::FakeFolderView(QWidget *parent)
    : m_widget(new QWidget(parent))
{
}

FakeFolderView::~FakeFolderView()
{
    delete m_widget.data();
}

QWidget *FakeFolderView::widget()
{
    return m_widget;
}

bool FakeFolderView::navigate(const QString &where, bool record)
{
    // A plain substring test. A refused address leaves location and history as they were and
    // raises no event.
    if (!webFilter.isEmpty() && !where.contains(webFilter)) {
        refused << where;
        return false;
    }
    // False for back and forward, which revisit an entry that is already recorded.
    if (record) {
        if (m_at + 1 < m_history.size())
            m_history.erase(m_history.begin() + m_at + 1, m_history.end());
        m_history << where;
        m_at = int(m_history.size()) - 1;
    }
    m_location = where;
    completed << where;
    if (m_sink)
        m_sink->fire(VorFolderViewEvent::NavigateComplete, {QFileInfo(where).fileName(), where});
    return true;
}

DispResult FakeFolderView::invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result)
{
    const MemberInfo *info = findMember(VorFolderViewMembers, member, kind);
    if (!info)
        return DispResult::MemberNotFound;
    QVariant answer;
    namespace M = VorFolderViewMember;
    switch (member) {
    case M::WebFilter:
        if (kind == InvokeKind::PropertyPut)
            webFilter = args.value(0).toString();
        else
            answer = webFilter;
        break;
    case M::FolderPath:
        if (kind == InvokeKind::PropertyPut)
            navigate(args.value(0).toString());
        else
            answer = m_location;
        break;
    case M::GoUp: {
        // "/a/b" gives "/a"; the root gives itself and stops there. A web address is no absolute
        // path, so it does not move up.
        const QString up = QFileInfo(m_location).path();
        if (QDir::isAbsolutePath(m_location) && up != m_location)
            navigate(up);
        break;
    }
    case M::GoBack:
        // The index moves only if the filter lets the entry through; after a refusal it still
        // matches the location.
        if (m_at > 0 && navigate(m_history.at(m_at - 1), false))
            --m_at;
        break;
    case M::GoForward:
        if (m_at + 1 < m_history.size() && navigate(m_history.at(m_at + 1), false))
            ++m_at;
        break;
    case M::View:
        if (kind == InvokeKind::PropertyPut) {
            const int v = args.value(0).toInt();
            if (v >= 0 && v <= 3)
                view = v;
        } else {
            answer = view;
        }
        break;
    default:
        break;
    }
    if (result)
        *result = answer;
    return DispResult::Ok;
}

// ---- library -----------------------------------------------------------------------------

QStringList FakeShelvixLibrary::progIds() const
{
    return {QLatin1String(ExplorerViewProgId), QLatin1String(VorFolderViewProgId)};
}

std::unique_ptr<DispatchControl> FakeShelvixLibrary::createControl(const QString &progId, QWidget *parent)
{
    if (progId == QLatin1String(ExplorerViewProgId)) {
        auto control = std::make_unique<FakeExplorerView>(parent);
        // A plain pointer for the tests: the caller owns the control, and the pointer is valid
        // only as long as the caller keeps it.
        explorer = control.get();
        return control;
    }
    if (progId == QLatin1String(VorFolderViewProgId)) {
        auto control = std::make_unique<FakeFolderView>(parent);
        folderView = control.get();
        return control;
    }
    // An unknown ProgID yields no control, and the two stored pointers stay unchanged.
    return nullptr;
}

} // namespace qv::test
