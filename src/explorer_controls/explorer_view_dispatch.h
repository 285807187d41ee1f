#pragma once

#include "explorer_controls/explorer_view.h"

#include "explorer_controls/view_dispatch.h"
#include "explorer_controls/folder_tree_model.h"

namespace qv::shelvix {


// The ExplorerView class as the host sees it: its dispatch interface by member id, its
// event interface and its property steps.
class ExplorerViewDispatch final : public ViewDispatch<ExplorerView>
{
public:
    ExplorerViewDispatch(QWidget *parent, QList<FolderTreeModel::Root> roots = FolderTreeModel::defaultRoots());

    QString progId() const override;
    DispResult invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result) override;
    void initNewProperties() override;
    void readProperties(const QVariantMap &bag) override;
    QVariantMap writeProperties() const override;
};

} // namespace qv::shelvix
