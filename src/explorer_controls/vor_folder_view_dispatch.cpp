/*
 * Turns the host's member ids and call kinds into calls on a VorFolderView, through one table that
 * is built on first use and shared by every instance. invoke checks that there is a view and hands
 * it to the table, whose bound lambda calls the view and stores its answer through ok. View
 * methods that return false become DispResult::Failed.
 */
#include "explorer_controls/vor_folder_view_dispatch.h"

#include "explorer_controls/dispatch_table.h"
#include "explorer_controls/vor_folder_view.h"

namespace qv::shelvix {

namespace {

using M = DispatchTable<VorFolderView>;
using K = InvokeKind;
namespace F = VorFolderViewMember;

// Overwrites the result even when there is no value to give, so a property put or a plain method
// leaves an invalid QVariant behind and not an older value. The result pointer must not be null.
DispResult ok(QVariant *result, QVariant value = {})
{
    *result = std::move(value);
    return DispResult::Ok;
}

const M &table()
{
    // The lambdas capture nothing and get the view as an argument, which is what lets one table
    // serve all views.
    static const M t = [] {
        M m(VorFolderViewMembers);
        m.bind(F::WebFilter, K::PropertyGet, [](VorFolderView &c, const QVariantList &, QVariant *r) { return ok(r, c.WebFilter); });
        m.bind(F::WebFilter, K::PropertyPut, [](VorFolderView &c, const QVariantList &a, QVariant *r) {
            c.WebFilter = a.at(0).toString();
            return ok(r);
        });
        m.bind(F::FolderPath, K::PropertyGet, [](VorFolderView &c, const QVariantList &, QVariant *r) { return ok(r, c.FolderPath()); });
        // The new value is argument 0, so the list must not be empty here. A refused path returns
        // Failed and leaves the result as it was.
        m.bind(F::FolderPath, K::PropertyPut, [](VorFolderView &c, const QVariantList &a, QVariant *r) {
            return c.setFolderPath(a.at(0)) ? ok(r) : DispResult::Failed;
        });
        m.bind(F::GoUp, K::Method, [](VorFolderView &c, const QVariantList &, QVariant *r) {
            c.GoUp();
            return ok(r);
        });
        // Without a page to go to the browser fails the call, and so does the member.
        m.bind(F::GoBack, K::Method, [](VorFolderView &c, const QVariantList &, QVariant *r) {
            return c.GoBack() ? ok(r) : DispResult::Failed;
        });
        m.bind(F::GoForward, K::Method, [](VorFolderView &c, const QVariantList &, QVariant *r) {
            return c.GoForward() ? ok(r) : DispResult::Failed;
        });
        m.bind(F::InWebView, K::Method, [](VorFolderView &c, const QVariantList &, QVariant *r) { return ok(r, c.InWebView()); });
        m.bind(F::HwndList, K::Method, [](VorFolderView &c, const QVariantList &, QVariant *r) { return ok(r, c.HwndList()); });
        m.bind(F::View, K::PropertyGet, [](VorFolderView &c, const QVariantList &, QVariant *r) { return ok(r, c.View()); });
        m.bind(F::View, K::PropertyPut, [](VorFolderView &c, const QVariantList &a, QVariant *r) {
            // toInt gives 0 for a value that is no number, so such a put sets view mode 0.
            c.setView(a.at(0).toInt());
            return ok(r);
        });
        return m;
    }();
    return t;
}

} // namespace

VorFolderViewDispatch::VorFolderViewDispatch(QWidget *parent)
    : ViewDispatch(new VorFolderView(parent))
{
}

QString VorFolderViewDispatch::progId() const
{
    return QLatin1String(VorFolderViewProgId);
}

DispResult VorFolderViewDispatch::invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result)
{
    if (!m_view)
        return DispResult::Failed;
    return table().invoke(*m_view, member, kind, args, result);
}

} // namespace qv::shelvix
