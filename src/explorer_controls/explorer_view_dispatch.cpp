/*
 * Answers the host's numbered member calls by running the matching ExplorerView method. One table,
 * built on first use, pairs a member id and an invoke kind with a small function that unpacks the
 * arguments by position, calls the view and stores the outcome in the result variant. invoke()
 * passes the live view and the host's request to that table, while the property steps skip it and
 * go straight to the view. The table holds no view of its own, so the instances share it, and the
 * overrides that use the view test its pointer first.
 */
#include "explorer_controls/explorer_view_dispatch.h"

#include "explorer_controls/dispatch_table.h"
#include "explorer_controls/explorer_view.h"
#include "explorer_controls/folder_treeview.h"
#include "explorer_controls/web_browser.h"

namespace qv::shelvix {

namespace {

using M = DispatchTable<ExplorerView>;
using K = InvokeKind;
namespace E = ExplorerViewMember;

// Writes through result without testing it, so a bound function must be given a real variant.
// Called without a value it stores an invalid QVariant, which clears whatever the variant held:
// that is how puts and methods with nothing to return answer.
DispResult ok(QVariant *result, QVariant value = {})
{
    *result = std::move(value);
    return DispResult::Ok;
}

// The lambda runs on the first call and its table lives until the process ends; C++ runs the
// initialisation of a local static once even when threads meet here. The bound functions capture
// nothing and get the view as a parameter, which is what lets a single table serve several views.
const M &table()
{
    static const M t = [] {
        M m(ExplorerViewMembers);
        // The pointer is stored under the type QObject *, so a reader has to take it out as
        // QObject * and cast from there. The variant does not own the control.
        m.bind(E::FolderTreeview, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) {
            return ok(r, QVariant::fromValue<QObject *>(c.FolderTreeviewControl()));
        });
        m.bind(E::WebBrowser, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) {
            return ok(r, QVariant::fromValue<QObject *>(c.WebBrowserControl()));
        });
        m.bind(E::ContextMenu, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.ContextMenu()); });
        // Puts read the new value from position 0. QList::at() requires the element to exist, so
        // the argument count has to be settled before a bound function runs.
        m.bind(E::ContextMenu, K::PropertyPut, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            c.setContextMenu(a.at(0).toBool());
            return ok(r);
        });
        m.bind(E::Enabled, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.Enabled()); });
        m.bind(E::Enabled, K::PropertyPut, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            c.setEnabledState(a.at(0).toBool());
            return ok(r);
        });
        m.bind(E::SelectedFolder, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.SelectedFolder()); });
        m.bind(E::SelectedFolder, K::PropertyPut, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            c.setSelectedFolder(a.at(0).toString());
            return ok(r);
        });
        m.bind(E::ShellVersion, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.ShellVersion()); });
        // The cast makes the variant hold a plain int, whatever narrower type the getter returns.
        m.bind(E::SplitPercent, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, int(c.SplitPercent())); });
        m.bind(E::SplitPercent, K::PropertyPut, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            c.setSplitPercent(quint8(a.at(0).toInt()));
            return ok(r);
        });
        m.bind(E::View, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.View()); });
        m.bind(E::View, K::PropertyPut, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            c.setView(a.at(0).toInt());
            return ok(r);
        });
        m.bind(E::LargeIcon, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.LargeIcon()); });
        m.bind(E::SmallIcon, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.SmallIcon()); });
        m.bind(E::CancelSplit, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) {
            c.CancelSplit();
            return ok(r);
        });
        // This query is registered as a method, while LVItemCount and LVSelItem below are property
        // gets. The kind is part of the registration, so changing it changes how the host has to
        // ask.
        m.bind(E::CanNavigateBack, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.CanNavigateBack()); });
        m.bind(E::CanNavigateForward, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.CanNavigateForward()); });
        m.bind(E::Refresh, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) {
            c.Refresh();
            return ok(r);
        });
        m.bind(E::NavigateTo, K::Method, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            c.NavigateTo(a.at(0).toString());
            return ok(r);
        });
        m.bind(E::NavigateBack, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) {
            c.NavigateBack();
            return ok(r);
        });
        m.bind(E::NavigateForward, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) {
            c.NavigateForward();
            return ok(r);
        });
        m.bind(E::NavigateStop, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) {
            c.NavigateStop();
            return ok(r);
        });
        m.bind(E::InWebView, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.InWebView()); });
        m.bind(E::LVItemCount, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.LVItemCount()); });
        m.bind(E::LVSelItem, K::PropertyGet, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.LVSelItem()); });
        m.bind(E::LVIfSelected, K::Method, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            return ok(r, c.LVIfSelected(a.at(0).toInt()));
        });
        // A property get that takes arguments: position 0 is the item's row, position 1 the
        // column.
        m.bind(E::LVGetText, K::PropertyGet, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            return ok(r, c.LVGetText(a.at(0).toInt(), a.at(1).toInt()));
        });
        m.bind(E::HwndList, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.HwndList()); });
        m.bind(E::HwndTree, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.HwndTree()); });
        m.bind(E::ActiveTree, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) { return ok(r, c.ActiveTree()); });
        m.bind(E::ResSS, K::Method, [](ExplorerView &c, const QVariantList &a, QVariant *r) { return ok(r, c.ResSS(a.at(0).toInt())); });
        // The menu handle comes first and the caption second; swapped, toInt() on a caption that
        // is not a number would give 0.
        m.bind(E::GetMenuID, K::Method, [](ExplorerView &c, const QVariantList &a, QVariant *r) {
            return ok(r, c.GetMenuID(a.at(0).toInt(), a.at(1).toString()));
        });
        m.bind(E::ExProc, K::Method, [](ExplorerView &c, const QVariantList &a, QVariant *r) { return ok(r, c.ExProc(a.at(0).toString())); });
        m.bind(E::LVGetPath, K::Method, [](ExplorerView &c, const QVariantList &a, QVariant *r) { return ok(r, c.LVGetPath(a.at(0).toInt())); });
        m.bind(E::LVSelectAll, K::Method, [](ExplorerView &c, const QVariantList &, QVariant *r) {
            c.LVSelectAll();
            return ok(r);
        });
        return m;
    }();
    return t;
}

} // namespace

// Allocates the view and hands it to the base class. The view takes the roots first and the parent
// second, the reverse of this constructor.
ExplorerViewDispatch::ExplorerViewDispatch(QWidget *parent, QList<FolderTreeModel::Root> roots)
    : ViewDispatch(new ExplorerView(std::move(roots), parent))
{
}

QString ExplorerViewDispatch::progId() const
{
    return QLatin1String(ExplorerViewProgId);
}

// Without a view the answer is Failed and result stays untouched. Otherwise the table's own status
// goes back to the host unchanged.
DispResult ExplorerViewDispatch::invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result)
{
    if (!m_view)
        return DispResult::Failed;
    return table().invoke(*m_view, member, kind, args, result);
}

// A missing view makes this step, and the reading below, do nothing and report nothing; only
// invoke() has a status to return.
void ExplorerViewDispatch::initNewProperties()
{
    if (m_view)
        m_view->InitProperties();
}

void ExplorerViewDispatch::readProperties(const QVariantMap &bag)
{
    if (m_view)
        m_view->ReadProperties(bag);
}

// Without a view the map is empty, so a caller that stores it cannot tell this from a view that
// had nothing to write.
QVariantMap ExplorerViewDispatch::writeProperties() const
{
    return m_view ? m_view->WriteProperties() : QVariantMap();
}

} // namespace qv::shelvix
