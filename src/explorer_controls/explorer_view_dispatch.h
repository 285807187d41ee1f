#pragma once

#include "explorer_controls/explorer_view.h"

#include "explorer_controls/explorer_contract.h"
#include "explorer_controls/folder_tree_model.h"

#include <QPointer>

namespace qv::shelvix {


// The ExplorerView class as the host sees it: its dispatch interface by member id, its
// event interface and its property steps.
class ExplorerViewDispatch final : public DispatchControl
{
public:
    ExplorerViewDispatch(QWidget *parent, QList<FolderTreeModel::Root> roots = FolderTreeModel::defaultRoots());
    ~ExplorerViewDispatch() override;

    QWidget *widget() override;
    QString progId() const override;
    DispResult invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result) override;
    void advise(EventSink *sink) override;
    void initNewProperties() override;
    void readProperties(const QVariantMap &bag) override;
    QVariantMap writeProperties() const override;

    ExplorerView *view() const { return m_view; }

private:
    QPointer<ExplorerView> m_view;
};

} // namespace qv::shelvix
